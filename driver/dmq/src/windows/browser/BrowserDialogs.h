// The dialogs of the object browser and its commands: the property viewer,
// communication control, password and new object. Each keeps its result in
// members the caller reads after OK; their rules live in ObjectBrowserRules.h
// and DeviceCommandRules.h.
#pragma once

#include <QDialog>
#include <memory>
#include <string>
#include <vector>

#include "PropertyContents.h"
#include "ValueEditor.h"
#include "plx_prompt.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTableWidget;

// "View property value": the value text, copied whole or laid out.
class PLX_EXPORT CViewValueDlg : public QDialog {
public:
    static constexpr int kTemplate = 20021;
    CViewValueDlg(const std::string& label, const std::string& value, QWidget* parent = nullptr);
    QPlainTextEdit* Text() const { return m_text; }
    void OnCopy();
    void OnFormat();

private:
    QPlainTextEdit* m_text;
};

// "Device Communication Control": indefinite, or a number of minutes.
class PLX_EXPORT CDccDlg : public QDialog {
public:
    static constexpr int kTemplate = 20023;
    explicit CDccDlg(QWidget* parent = nullptr);
    uint32_t GetDuration() const { return m_minutes; }
    bool IsIndefinite() const { return m_indefinite; }
    QRadioButton* Indefinite() const { return m_indefiniteButton; }
    QRadioButton* Minutes() const { return m_minutesButton; }
    QSpinBox* MinutesSpin() const { return m_spin; }
    void accept() override;

private:
    void OnRadio();

    uint32_t m_minutes = 1;
    bool m_indefinite = true;
    QRadioButton* m_indefiniteButton;
    QRadioButton* m_minutesButton;
    QSpinBox* m_spin;
};

// "Password": a masked edit of at most the client layer's 20 characters.
class PLX_EXPORT CPasswordDlg : public QDialog {
public:
    static constexpr int kTemplate = 20024;
    explicit CPasswordDlg(QWidget* parent = nullptr);
    std::string GetPassword() const;
    QLineEdit* Edit() const { return m_edit; }

private:
    QLineEdit* m_edit;
};

// "New object": the properties to create an object of a given type with,
// and its instance when the user gives one. Rows keep their values while
// the dialog reopens after a refused creation.
class PLX_EXPORT CNewObjectDlg : public QDialog {
public:
    static constexpr int kTemplate = 20028;
    CNewObjectDlg(uint32_t objectType, plxprompt::MessageBox& errors, QWidget* parent = nullptr);
    ~CNewObjectDlg() override;

    const PELORIX_OBJECT_SPECIFIER& GetObjectSpecifier() const { return m_specifier; }
    const PELORIX_PROPERTY_VALUE* GetPropertyValues() const { return m_values.data(); }
    unsigned GetCount() const { return static_cast<unsigned>(m_values.size()); }
    // The property value the device refused (index into the values); its
    // row is selected when the dialog opens again.
    void SetRefusedIndex(int index);

    QComboBox* Type() const { return m_type; }
    QLineEdit* Instance() const { return m_instance; }
    QTableWidget* Properties() const { return m_list; }
    QPushButton* EditButton() const { return m_edit; }
    void SetChecked(int row, bool checked);
    void EditRow(int row);
    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct Row {
        std::unique_ptr<CValueEditor> editor;
        std::unique_ptr<CPropertyContents> value;
        PELORIX_PROPERTY_ID property;
    };
    void OnItemChanged(int row);
    void ShowValue(int row);
    void UpdateEditButton();

    plxprompt::MessageBox& m_errors;
    PELORIX_OBJECT_SPECIFIER m_specifier{};
    std::vector<Row> m_rows;
    std::vector<PELORIX_PROPERTY_VALUE> m_values;
    std::vector<std::unique_ptr<CPropertyContents>> m_valueCopies;
    int m_refused = -1;
    bool m_filling = false;
    QComboBox* m_type;
    QLineEdit* m_instance;
    QTableWidget* m_list;
    QPushButton* m_edit;
};
