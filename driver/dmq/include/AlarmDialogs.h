// The alarm definition dialog, its user fields dialog and its action dialog,
// opened from the alarm rules and other alarms pages.
#pragma once

#include <QDialog>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AlarmRules.h"
#include "brx_host.h"
#include "plx_prompt.h"
#include "plxtypes.h"

class QCheckBox;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class CUpDownEdit;

// What the dialogs and pages ask of the desktop; tests script each.
struct PLX_EXPORT AlarmDialogServices {
    std::shared_ptr<plxprompt::MessageBox> messages;
    std::shared_ptr<plxprompt::FileChooser> files;
    // Runs a dialog modally and gives its result; the program's runs exec().
    std::function<int(QDialog&)> runDialog;
    // The host client the host's lists and names are asked for.
    uint8_t hostClient = 0;
};

// The Qt dialogs, exec() and the manager's host client.
PLX_EXPORT AlarmDialogServices DesktopAlarmDialogServices();

class PLX_EXPORT CEditUserFieldsDlg : public QDialog {
public:
    static constexpr int kTemplate = 150;
    static constexpr int kFieldChars = 32;

    explicit CEditUserFieldsDlg(QWidget* parent = nullptr);
    void accept() override;
    // Set before the dialog runs, read after "OK".
    std::array<std::string, BRX_ADE_USER_FIELD_COUNT> m_fields;

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::array<QLineEdit*, BRX_ADE_USER_FIELD_COUNT> m_edits{};
};

class PLX_EXPORT CBrxPropPageAlertDefAction : public QDialog {
public:
    static constexpr int kTemplate = 20085;
    static constexpr int kNameChars = 63;
    static constexpr int kMacroChars = 255;

    explicit CBrxPropPageAlertDefAction(AlarmDialogServices services);
    // The record edited; set before the dialog runs. "OK" writes it,
    // "Cancel" leaves it unchanged.
    BRX_ALERT_DEF_EXP* m_record = nullptr;

    void accept() override;
    void OnGroups();
    void OnSynthesized();
    void OnPrinterFile();
    void OnVoiceFile();

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct MacroRow {
        QCheckBox* check;
        QComboBox* combo;
        std::string CAlarmDef::*field;
        uint32_t flag;
    };

    void BuildWindow();
    QGroupBox* BuildGoTo();
    QGroupBox* BuildMacros();
    QGroupBox* BuildAam();
    void FillMacroLists();
    void FillGoToLists();
    void FillZones();
    void LoadControls();
    void EnableMacroCombos();
    void OnMacroCheck(MacroRow& row);
    bool SaveMacros();
    void ChooseAlarmFile(QLineEdit* edit, const char* filter, const char* extension,
                         const char* copyFailure);

    AlarmDialogServices m_services;
    CAlarmDef m_def;
    uint32_t m_recipients = 0;
    bool m_synthesized = true;
    std::string m_appName;
    bool m_loaded = false;
    std::array<MacroRow, 3> m_rows{};
    QComboBox* m_window;
    QComboBox* m_context;
    QComboBox* m_image;
    QComboBox* m_zone;
    QLineEdit* m_printerFile;
    QLineEdit* m_voiceFile;
    QPushButton* m_voiceBrowse;
    QCheckBox* m_synthesizedBox;
};

class PLX_EXPORT CEditAlarmDlg : public QDialog {
public:
    static constexpr int kTemplate = 202;

    CEditAlarmDlg(AlarmDialogServices services, QWidget* parent = nullptr);
    // Set before the dialog runs; after "OK" it holds the result.
    CAlarmDef m_def;

    void accept() override;
    void OnUserClass();
    void OnBrowseHelp();
    void OnEditGroups();
    void OnEditUserFields();
    void OnAction();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void BuildWindow();
    QGridLayout* BuildFields();
    QGroupBox* BuildTargets();
    QGroupBox* BuildAttributes();
    QHBoxLayout* BuildCommands();
    void LoadControls();
    void ReadControls();

    AlarmDialogServices m_services;
    QLineEdit* m_text;
    QLineEdit* m_family;
    QLineEdit* m_helpFile;
    CUpDownEdit* m_severity;
    CUpDownEdit* m_zone;
    QCheckBox* m_userClass;
    QComboBox* m_classList;
    std::vector<std::pair<QCheckBox*, uint32_t>> m_targetBoxes;
    std::vector<std::pair<QCheckBox*, uint16_t>> m_attributeBoxes;
    std::vector<std::pair<QCheckBox*, uint32_t>> m_actionBoxes;
};
