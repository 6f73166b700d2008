// The Log file page and its message-type filter dialog.
#pragma once

#include <QDialog>
#include <array>

#include "DmqConsolePage.h"
#include "LogFilePageRules.h"

class QCheckBox;
class QRadioButton;
class CSpinEdit;

// The modal filter dialog: OK writes its boxes into the message-type filter
// of allPropPages, under the manager lock; Cancel leaves it.
class CLogFilterDlg : public QDialog {
public:
    static constexpr const char* kCaption = "Filter of Messge Types to Log";

    explicit CLogFilterDlg(QWidget* parent);
    void accept() override;

private:
    std::array<QCheckBox*, 13> boxes_{};
};

class CLogFilePage : public CDmqConsolePage {
public:
    CLogFilePage(DmqPageServices services, QWidget* parent);
    ~CLogFilePage() override;

    void Gather() override;
    void Apply() override;

private:
    void Build();
    void ReadControls();
    void ShowEnabling();

    DmqPageServices services_;
    CLogFilePageRules rules_;
    QCheckBox* online_;
    QCheckBox* onlineBySize_;
    CSpinEdit* onlineSize_;
    QCheckBox* historical_;
    QCheckBox* historicalBySize_;
    CSpinEdit* historicalSize_;
    QCheckBox* bySessions_;
    CSpinEdit* sessions_;
    std::array<QRadioButton*, 4> levels_{};
};
