// The dialogs of values shown as parts (CFieldRules): the field row widget,
// the dialog that lays the parts out, the named dialogs of each value and
// the bit-string and prescale dialogs.
#pragma once

#include <functional>
#include <memory>

#include "ConstructedRules.h"
#include "InputDialogs.h"

class QHBoxLayout;
class QPushButton;
class QTreeWidget;

// A caption, the field's rendered text (read-only) and "...": the button
// edits the field in its dialog, and the text is refreshed in any case.
class CFieldRow : public QWidget {
public:
    CFieldRow(const dmq::input::FieldRow& row, QWidget* parent = nullptr);
    QLabel* Caption() const { return m_caption; }
    QLineEdit* Text() const { return m_text; }
    QPushButton* Button() const { return m_button; }
    // Reads the text and the button's state anew; the constructor calls it too, for the first
    // display.
    void Refresh();

private:
    // Refers to an entry of the rules. Inside a CFieldsDlg those are freed before the base class
    // deletes the child widgets, so a destructor here must not touch it.
    const dmq::input::FieldRow& m_row;
    QLabel* m_caption;
    QLineEdit* m_text;
    QPushButton* m_button;
};

// Lays out a rules' drop-downs, check boxes, field rows and buttons; every
// change refreshes all rows. commit hands the working value back on OK.
class CFieldsDlg : public CInputDialogBase {
public:
    // rules must not be null, as the caption is read from it at once. commit runs after the rules
    // have accepted, and must leave the caller's value finished.
    CFieldsDlg(std::unique_ptr<dmq::input::CFieldRules> rules, std::function<void()> commit,
               const std::string& label, plxprompt::MessageBox& errors, QWidget* parent);
    // index counts within the part's own kind, in the order the widgets were added; one out of
    // range throws std::out_of_range.
    QComboBox* Choice(size_t index) const { return m_choices.at(index); }
    QCheckBox* Check(size_t index) const { return m_checks.at(index); }
    CFieldRow* Row(size_t index) const { return m_rows.at(index); }
    QPushButton* Action(size_t index) const { return m_actions.at(index); }
    // Shows the working value again in every drop-down and row.
    void Refresh();
    // Asks the rules first; a refusal leaves the dialog open and commit uncalled.
    void accept() override;

protected:
    // Derived dialogs cast this, inside their commit, to the rules type they passed in.
    dmq::input::CFieldRules& FieldRules() const { return *m_rules; }

private:
    void AddChoice(const dmq::input::KindChoice& choice, int line);
    void AddCheck(const dmq::input::CheckOption& option, int line);
    void AddAction(const dmq::input::ActionButton& action, QHBoxLayout& buttons);

    // Holds the working value until OK, and the entries that the widgets' handlers refer to.
    std::unique_ptr<dmq::input::CFieldRules> m_rules;
    // In the dialogs below it refers to the caller's record, which must therefore outlive the
    // dialog.
    std::function<void()> m_commit;
    // Qt's parent links own these widgets; the vectors only find them again. m_choices[n] must
    // stand for Choices()[n].
    std::vector<QComboBox*> m_choices;
    std::vector<QCheckBox*> m_checks;
    std::vector<CFieldRow*> m_rows;
    std::vector<QPushButton*> m_actions;
};

// A dialog over Rules, writing Rules::Value() to the caller's record on OK.
template <typename Rules, typename Record> class CValueFieldsDlg : public CFieldsDlg {
public:
    // Makes the rules from the record and hands them to the private constructor, which adds the
    // commit. parent has no default, so the dialogs inheriting this constructor need it spelled
    // out as well.
    CValueFieldsDlg(const std::string& label, Record& value, plxprompt::MessageBox& errors,
                    QWidget* parent)
        : CValueFieldsDlg(std::make_unique<Rules>(value), label, value, errors, parent) {}

private:
    // The commit's cast to Rules fits because the constructor above, the only caller, passes an
    // object of just that type.
    CValueFieldsDlg(std::unique_ptr<Rules> rules, const std::string& label, Record& value,
                    plxprompt::MessageBox& errors, QWidget* parent)
        : CFieldsDlg(
              std::move(rules),
              [this, &value] { value = static_cast<Rules&>(FieldRules()).Value(); }, label, errors,
              parent) {}
};

// Like the other dialogs on this template, it adds only a name and kTemplate; what is shown and
// checked comes from the rules class.
class CInputWeekNDayDlg : public CValueFieldsDlg<dmq::input::CWeekNDayRules, PELORIX_WEEK_N_DAY> {
public:
    static constexpr int kTemplate = 20057;
    using CValueFieldsDlg::CValueFieldsDlg;
};

class CInputDateRangeDlg : public CValueFieldsDlg<dmq::input::CDateRangeRules, PELORIX_DATE_RANGE> {
public:
    static constexpr int kTemplate = 20036;
    using CValueFieldsDlg::CValueFieldsDlg;
};

class CInputCalendarEntryDlg
    : public CValueFieldsDlg<dmq::input::CCalendarEntryRules, PELORIX_CALENDAR_ENTRY> {
public:
    static constexpr int kTemplate = 20055;
    using CValueFieldsDlg::CValueFieldsDlg;
};

class CInputRecipientDlg : public CValueFieldsDlg<dmq::input::CRecipientRules, PELORIX_RECIPIENT> {
public:
    static constexpr int kTemplate = 20053;
    using CValueFieldsDlg::CValueFieldsDlg;
};

class CInputScaleDlg : public CValueFieldsDlg<dmq::input::CScaleRules, PELORIX_SCALE> {
public:
    static constexpr int kTemplate = 20059;
    using CValueFieldsDlg::CValueFieldsDlg;
};

class CInputDestinationDlg
    : public CValueFieldsDlg<dmq::input::CDestinationRules, PELORIX_DESTINATION> {
public:
    static constexpr int kTemplate = 20052;
    using CValueFieldsDlg::CValueFieldsDlg;
};

class CInputSetpointRefDlg
    : public CValueFieldsDlg<dmq::input::CSetpointRefRules, PELORIX_SETPOINT_REF> {
public:
    static constexpr int kTemplate = 20062;
    using CValueFieldsDlg::CValueFieldsDlg;
};

class CInputPropertyStateDlg
    : public CValueFieldsDlg<dmq::input::CPropertyStateRules, PELORIX_PROP_STATES> {
public:
    static constexpr int kTemplate = 20073;
    using CValueFieldsDlg::CValueFieldsDlg;
};

// Any primitive value: a whole CPropertyContents.
class CInputAnyPrimitiveDlg : public CFieldsDlg {
public:
    static constexpr int kTemplate = 20060;
    // On OK value is replaced through its own CopyFrom, not by assignment.
    CInputAnyPrimitiveDlg(const std::string& label, CPropertyContents& value,
                          plxprompt::MessageBox& errors, QWidget* parent = nullptr);
};

// The time-value: the caller's value, its buffer included, changes on OK only;
// the new buffer is kept in parts.
class CInputTimeValueDlg : public CFieldsDlg {
public:
    static constexpr int kTemplate = 20063;
    // parts must live as long as the caller uses value, because the accepted value's buffer stays
    // there.
    CInputTimeValueDlg(const std::string& label, PELORIX_TIME_VALUE& value,
                       dmq::input::Parts& parts, plxprompt::MessageBox& errors,
                       QWidget* parent = nullptr);
};

// Does not use CValueFieldsDlg, since OK must also fill parts after assigning the record.
class CInputSpecialEventDlg : public CFieldsDlg {
public:
    static constexpr int kTemplate = 20064;
    CInputSpecialEventDlg(const std::string& label, PELORIX_SPECIAL_EVENT& value,
                          dmq::input::Parts& parts, plxprompt::MessageBox& errors,
                          QWidget* parent = nullptr);
};

class CInputEventParameterDlg : public CFieldsDlg {
public:
    static constexpr int kTemplate = 20061;
    CInputEventParameterDlg(const std::string& label, PELORIX_EVENT_PARAMETER2& value,
                            dmq::input::Parts& parts, plxprompt::MessageBox& errors,
                            QWidget* parent = nullptr);
};

// The parameters of one event type; dialog names which (20065 to 20072).
class CInputEpDlg : public CFieldsDlg {
public:
    // dialog is passed on to CEpRules; the eight classes below fix it at compile time.
    CInputEpDlg(ValueDialog dialog, const std::string& label, PELORIX_EVENT_PARAMETER2& value,
                dmq::input::Parts& parts, plxprompt::MessageBox& errors, QWidget* parent = nullptr);
};

template <ValueDialog Dialog> class CEpDlgOf : public CInputEpDlg {
public:
    // Taken from the same template argument as the dialog passed to the base, so the two cannot
    // disagree.
    static constexpr int kTemplate = static_cast<int>(Dialog);
    CEpDlgOf(const std::string& label, PELORIX_EVENT_PARAMETER2& value, dmq::input::Parts& parts,
             plxprompt::MessageBox& errors, QWidget* parent = nullptr)
        : CInputEpDlg(Dialog, label, value, parts, errors, parent) {}
};

// Each class from here to the unsigned range only names one Dialog value and inherits the
// constructor, which takes no dialog argument.
class CInputEpChangeOfBitStringDlg : public CEpDlgOf<ValueDialog::EpChangeOfBitString> {
public:
    using CEpDlgOf::CEpDlgOf;
};
class CInputEpChangeOfStateDlg : public CEpDlgOf<ValueDialog::EpChangeOfState> {
public:
    using CEpDlgOf::CEpDlgOf;
};
class CInputEpChangeOfValueDlg : public CEpDlgOf<ValueDialog::EpChangeOfValue> {
public:
    using CEpDlgOf::CEpDlgOf;
};
class CInputEpCommandFailureDlg : public CEpDlgOf<ValueDialog::EpCommandFailure> {
public:
    using CEpDlgOf::CEpDlgOf;
};
class CInputEpFloatingLimitDlg : public CEpDlgOf<ValueDialog::EpFloatingLimit> {
public:
    using CEpDlgOf::CEpDlgOf;
};
class CInputEpOutOfRangeDlg : public CEpDlgOf<ValueDialog::EpOutOfRange> {
public:
    using CEpDlgOf::CEpDlgOf;
};
class CInputEpBufferReadyDlg : public CEpDlgOf<ValueDialog::EpBufferReady> {
public:
    using CEpDlgOf::CEpDlgOf;
};
class CInputEpUnsignedRangeDlg : public CEpDlgOf<ValueDialog::EpUnsignedRange> {
public:
    using CEpDlgOf::CEpDlgOf;
};

// Built straight on the input base, as its rows are check marks rather than fields with dialogs of
// their own.
class CInputBitStringDlg : public CInputDialogBase {
public:
    static constexpr int kTemplate = 20040;
    CInputBitStringDlg(const std::string& label, PELORIX_BIT_STRING& value,
                       PELORIX_PROPERTY_ID property, plxprompt::MessageBox& errors,
                       QWidget* parent = nullptr);
    QTreeWidget* List() const { return m_list; }
    QComboBox* Length() const { return m_length; }
    void accept() override;

private:
    // Rebuilds the list from m_rules; item pointers taken earlier are dead afterwards.
    void FillRows();

    // The caller's record, which must outlive the dialog; the edits gather in m_rules until OK.
    PELORIX_BIT_STRING& m_value;
    dmq::input::CBitStringRules m_rules;
    QTreeWidget* m_list;
    QComboBox* m_length;
};

// Edits two whole numbers that stay text until OK, so accept is the one place that has to deal
// with a bad one.
class CInputPrescaleDlg : public CInputDialogBase {
public:
    static constexpr int kTemplate = 20058;
    CInputPrescaleDlg(const std::string& label, PELORIX_PRESCALE& value,
                      plxprompt::MessageBox& errors, QWidget* parent = nullptr);
    CIntegerSpin* Multiplier() const { return m_multiplier; }
    CIntegerSpin* ModuloDivide() const { return m_moduloDivide; }
    void accept() override;

private:
    PELORIX_PRESCALE& m_value;
    CIntegerSpin* m_multiplier;
    CIntegerSpin* m_moduloDivide;
};
