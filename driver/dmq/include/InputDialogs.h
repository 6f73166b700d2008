// The value input dialogs of the primitive values, and the two small numeric
// dialogs of the object browser. Each writes the caller's value only on OK;
// a refused entry shows an error box through the prompt interface and sends
// the focus back to its field. Their rules live in InputRules.h.
#pragma once

#include <QAbstractSpinBox>
#include <QDialog>
#include <optional>
#include <string>

#include "InputRules.h"
#include "ObjectRefRules.h"
#include "plx_prompt.h"

class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QGridLayout;
class QLabel;
class QLineEdit;

// An integer edit with arrows over a range wider than QSpinBox's int: the
// text is what the user typed (at most ten characters), the arrows step
// within minimum to maximum.
class CIntegerSpin : public QAbstractSpinBox {
public:
    CIntegerSpin(int64_t minimum, int64_t maximum, QWidget* parent = nullptr);
    void SetText(const std::string& text);
    std::string Text() const;
    QLineEdit* Edit() const { return lineEdit(); }
    void stepBy(int steps) override;
    QValidator::State validate(QString& input, int& pos) const override;

protected:
    StepEnabled stepEnabled() const override;

private:
    int64_t m_minimum;
    int64_t m_maximum;
};

// What the dialogs have in common: the caption, the label above the input
// (dmqctl::input::kLabel), the fields and OK and Cancel.
class CInputDialogBase : public QDialog {
public:
    QLabel* Label() const { return m_label; }

protected:
    CInputDialogBase(const char* caption, const std::string& label, plxprompt::MessageBox& errors,
                     QWidget* parent);
    // The grid the fields go into, under the label.
    QGridLayout* Fields() const { return m_fields; }
    // Adds a caption with its buddy in row; returns the caption.
    QLabel* AddRow(int row, const char* caption, QWidget* field, int span = 1);
    // Shows text in an error box and sends the focus back to field.
    void Refuse(const std::string& text, QWidget* field);
    void showEvent(QShowEvent* event) override;

private:
    plxprompt::MessageBox& m_errors;
    QLabel* m_label;
    QGridLayout* m_fields;
    QDialogButtonBox* m_buttons;
};

class CInputStringDlg : public CInputDialogBase {
public:
    static constexpr int kTemplate = 20029;
    // text holds size bytes, zero-terminated.
    CInputStringDlg(const std::string& label, char* text, uint32_t size,
                    plxprompt::MessageBox& errors, QWidget* parent = nullptr);
    QLineEdit* Edit() const { return m_edit; }
    void accept() override;

private:
    char* m_text;
    uint32_t m_size;
    QLineEdit* m_edit;
};

class CInputUnsignedDlg : public CInputDialogBase {
public:
    static constexpr int kTemplate = 20030;
    CInputUnsignedDlg(const std::string& label, DWORD& value, plxprompt::MessageBox& errors,
                      QWidget* parent = nullptr);
    CIntegerSpin* Spin() const { return m_spin; }
    void accept() override;

private:
    DWORD& m_value;
    CIntegerSpin* m_spin;
};

class CInputSignedDlg : public CInputDialogBase {
public:
    static constexpr int kTemplate = 20049;
    CInputSignedDlg(const std::string& label, int32_t& value, plxprompt::MessageBox& errors,
                    QWidget* parent = nullptr);
    CIntegerSpin* Spin() const { return m_spin; }
    void accept() override;

private:
    int32_t& m_value;
    CIntegerSpin* m_spin;
};

class CInputBooleanDlg : public CInputDialogBase {
public:
    static constexpr int kTemplate = 20031;
    CInputBooleanDlg(const std::string& label, BYTE& value, plxprompt::MessageBox& errors,
                     QWidget* parent = nullptr);
    QComboBox* Choice() const { return m_choice; }
    void accept() override;

private:
    BYTE& m_value;
    QComboBox* m_choice;
};

class CInputRealDlg : public CInputDialogBase {
public:
    static constexpr int kTemplate = 20032;
    CInputRealDlg(const std::string& label, double& value, plxprompt::MessageBox& errors,
                  QWidget* parent = nullptr);
    QLineEdit* Edit() const { return m_edit; }
    void accept() override;

private:
    double& m_value;
    QLineEdit* m_edit;
};

class CInputClientCovDlg : public CInputDialogBase {
public:
    static constexpr int kTemplate = 20035;
    CInputClientCovDlg(const std::string& label, PELORIX_CLIENT_COV& value,
                       plxprompt::MessageBox& errors, QWidget* parent = nullptr);
    QLineEdit* Edit() const { return m_edit; }
    void accept() override;

private:
    PELORIX_CLIENT_COV& m_value;
    QLineEdit* m_edit;
};

class CInputEnumeratedDlg : public CInputDialogBase {
public:
    static constexpr int kTemplate = 20038;
    CInputEnumeratedDlg(const std::string& label, DWORD& value, PELORIX_PROPERTY_ID property,
                        plxprompt::MessageBox& errors, QWidget* parent = nullptr);
    QComboBox* Choice() const { return m_choice; }
    void accept() override;

private:
    DWORD& m_value;
    dmq::input::CEnumeratedRules m_rules;
    QComboBox* m_choice;
};

class CInputDateTimeDlg : public CInputDialogBase {
public:
    static constexpr int kTemplate = 20050;
    CInputDateTimeDlg(const std::string& label, PELORIX_DATE& date, PELORIX_TIME& time,
                      bool dateShown, bool timeShown, plxprompt::MessageBox& errors,
                      QWidget* parent = nullptr);
    QComboBox* DayOfWeek() const { return m_dayOfWeek; }
    QComboBox* Day() const { return m_day; }
    QComboBox* Month() const { return m_month; }
    QLineEdit* Year() const { return m_year; }
    QComboBox* Hour() const { return m_hour; }
    QComboBox* Minute() const { return m_minute; }
    QComboBox* Second() const { return m_second; }
    QComboBox* Hundredths() const { return m_hundredths; }
    void accept() override;

private:
    PELORIX_DATE& m_date;
    PELORIX_TIME& m_time;
    bool m_dateShown;
    bool m_timeShown;
    QComboBox* m_dayOfWeek;
    QComboBox* m_day;
    QComboBox* m_month;
    QLineEdit* m_year;
    QComboBox* m_hour;
    QComboBox* m_minute;
    QComboBox* m_second;
    QComboBox* m_hundredths;
};

class CInputAddressDlg : public CInputDialogBase {
public:
    static constexpr int kTemplate = 20054;
    CInputAddressDlg(const std::string& label, PELORIX_ADDRESS& value,
                     plxprompt::MessageBox& errors, QWidget* parent = nullptr);
    QCheckBox* Remote() const { return m_remote; }
    CIntegerSpin* Network() const { return m_network; }
    QLineEdit* Mac(int index) const { return m_mac[index]; }
    void accept() override;

private:
    PELORIX_ADDRESS& m_value;
    QCheckBox* m_remote;
    CIntegerSpin* m_network;
    std::array<QLineEdit*, dmq::input::kMacEdits> m_mac{};
};

// A device, object and property reference; the caller's flags hide the
// device and the property fields.
class CInputObjectRefDlg : public CInputDialogBase {
public:
    static constexpr int kTemplate = 20034;
    CInputObjectRefDlg(const std::string& label, PELORIX_DEV_OBJ_PROP_REFERENCE& value,
                       bool deviceShown, bool propertyShown, plxprompt::MessageBox& errors,
                       QWidget* parent = nullptr);
    QLineEdit* Device() const { return m_device; }
    QComboBox* Type() const { return m_type; }
    QLineEdit* Instance() const { return m_instance; }
    QComboBox* Property() const { return m_property; }
    QLineEdit* Index() const { return m_index; }
    void accept() override;

private:
    void FillProperties(DWORD type, const std::string& property);
    void OnTypeChanged();

    PELORIX_DEV_OBJ_PROP_REFERENCE& m_value;
    dmq::input::CObjectRefRules m_rules;
    DWORD m_shownType = 0;
    QLineEdit* m_device;
    QComboBox* m_type;
    QLineEdit* m_instance;
    QComboBox* m_property;
    QLineEdit* m_index;
};

// A whole number within a range, with its unit: label 1031, edit 1033 with
// arrows 1030 (one control here), unit 1032. A number outside the range keeps it open.
class CInputDlg : public QDialog {
public:
    static constexpr int kTemplate = 20020;
    CInputDlg(int32_t& value, int32_t minimum, int32_t maximum, const std::string& label,
              const std::string& unit, QWidget* parent = nullptr);
    CIntegerSpin* Spin() const { return m_spin; }
    void accept() override;

private:
    int32_t& m_value;
    dmq::input::RangeRules m_range;
    CIntegerSpin* m_spin;
};

// The write priority, 1 to 16.
class CInputPriorityDlg : public QDialog {
public:
    static constexpr int kTemplate = 20045;
    CInputPriorityDlg(int& priority, QWidget* parent = nullptr);
    QComboBox* Choice() const { return m_choice; }
    void accept() override;

private:
    int& m_priority;
    QComboBox* m_choice;
};

struct ValueDialogRequest;

// Runs the input dialog the request names over its value; false on Cancel
// or for a value smaller than its record.
bool RunInputDialog(QWidget* parent, ValueDialogRequest& request, plxprompt::MessageBox& errors);
