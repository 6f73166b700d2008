/*
 * Edits single values in small dialogs, from strings and numbers to dates, addresses and
 * priorities. The constructor shows the caller's value; accept reads the fields and either
 * refuses, which moves the focus and keeps the dialog open, or writes through the stored reference
 * and closes. Cancel therefore leaves the caller's value alone. CInputDialogBase supplies the
 * label, grid, buttons and refusal for all but the last two dialogs. Number fields use
 * CIntegerSpin, which filters typing loosely and leaves the final judgement to accept.
 */
#include "InputDialogs.h"

#include "typed_length.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cstring>

#include "ControlName.h"
#include "InputDialogIds.h"

using namespace dmq::input;

namespace {

constexpr int kRealTextLength = 20;
constexpr int kYearTextLength = 4;
constexpr int kNetworkTextLength = 5;
constexpr int kMacTextLength = 3;
constexpr int kEnumeratedTextLength = 5;
constexpr int kNetworkMaximum = 65535;
constexpr const char* kErrorCaption = "Error";

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

std::string S(const QString& text) {
    return text.toStdString();
}

// A selected of -1 leaves the box without a current entry, as happens in the enumerated dialog for
// a value without a name.
QComboBox* DropDown(const std::vector<std::string>& choices, int selected) {
    auto* box = new QComboBox;
    for (const std::string& choice : choices)
        box->addItem(Q(choice));
    box->setCurrentIndex(selected);
    return box;
}

// An edit taking length characters; a longer preset (an exact real) is
// shown whole rather than cut.
QLineEdit* LimitedEdit(int length, const std::string& text) {
    auto* edit = new QLineEdit(Q(text));
    // setMaxLength cuts text already present, so the limit grows with the preset: 24 characters
    // against a length of 20 give 24.
    edit->setMaxLength(std::max(length, static_cast<int>(text.size())));
    return edit;
}

// OK and Cancel, wired to the dialog's accept and reject.
QDialogButtonBox* OkCancel(QDialog* dialog) {
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    // accept is virtual, so OK runs the override of the concrete dialog, with its checks.
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

} // namespace

// The bounds limit the arrows only; typed and preset text may lie outside them, so whoever reads
// Text() has to check it.
CIntegerSpin::CIntegerSpin(int64_t minimum, int64_t maximum, QWidget* parent)
    : QAbstractSpinBox(parent), m_minimum(minimum), m_maximum(maximum) {
    setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("-0000000000")) + 40);
}

void CIntegerSpin::SetText(const std::string& text) {
    lineEdit()->setText(Q(text));
}

std::string CIntegerSpin::Text() const {
    return S(lineEdit()->text());
}

// The arrows start from the number shown, or from the nearer end of the
// range when the text is none.
void CIntegerSpin::stepBy(int steps) {
    const std::string text = Text();
    int64_t value = m_minimum;
    // A signed range tries the signed reading first, then the unsigned one. If neither gives a
    // number, the step starts from m_minimum: unreadable text in a range from 0 goes up to 1.
    if (const std::optional<int32_t> shown = ParseSigned(text); shown && m_minimum < 0)
        value = *shown;
    else if (const std::optional<uint32_t> shown = ParseUnsigned(text))
        value = *shown;
    // The sum is made in 64 bits and cannot overflow at the 32-bit ends: 2147483647 + 1 becomes
    // 2147483648 and is clamped back to a maximum of 2147483647.
    value = std::clamp<int64_t>(value + steps, m_minimum, m_maximum);
    SetText(std::to_string(value));
    lineEdit()->selectAll();
}

// Invalid makes the edit drop the keystroke. An empty text, and a lone minus in a signed range,
// pass as Acceptable, so the accept methods still have to parse what they get.
QValidator::State CIntegerSpin::validate(QString& input, int&) const {
    // The minus counts towards the length limit, and is refused as a non-digit when the minimum is
    // 0.
    const bool negative = m_minimum < 0 && input.startsWith('-');
    if (input.size() > kIntegerTextLength)
        return QValidator::Invalid;
    for (qsizetype at = negative ? 1 : 0; at < input.size(); ++at)
        if (!input[at].isDigit())
            return QValidator::Invalid;
    return QValidator::Acceptable;
}

// Both arrows stay on at the ends of the range, where stepBy's clamp keeps the number as it is.
QAbstractSpinBox::StepEnabled CIntegerSpin::stepEnabled() const {
    return StepUpEnabled | StepDownEnabled;
}

CInputDialogBase::CInputDialogBase(const char* caption, const std::string& label,
                                   plxprompt::MessageBox& errors, QWidget* parent)
    : QDialog(parent), m_errors(errors) {
    setWindowTitle(caption);
    m_label = new QLabel(label.empty() ? QStringLiteral("Value") : Q(label));
    m_label->setObjectName(ControlName(dmqctl::input::kLabel));
    m_fields = new QGridLayout;
    m_buttons = OkCancel(this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_label);
    layout->addLayout(m_fields);
    layout->addStretch();
    layout->addWidget(m_buttons);
}

// The fields join the dialog after OK and Cancel, so the focus chain meets
// the buttons first: the dialog opens on its first field instead.
void CInputDialogBase::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    QWidget* focused = focusWidget();
    // A focus already set on a field is kept; only none, or one on the buttons, is replaced.
    if (focused != nullptr && !m_buttons->isAncestorOf(focused))
        return;
    // The chain is a ring, so meeting the dialog again means that nothing fits. Disabled fields
    // are passed over: a date-time dialog opened for the time only starts on the hour.
    for (QWidget* next = nextInFocusChain(); next != this; next = next->nextInFocusChain())
        if ((next->focusPolicy() & Qt::TabFocus) != 0 && next->isEnabled() &&
            next->isVisibleTo(this) && !m_buttons->isAncestorOf(next)) {
            next->setFocus();
            return;
        }
}

// Returns the caption so that the caller can switch it off together with the field.
QLabel* CInputDialogBase::AddRow(int row, const char* caption, QWidget* field, int span) {
    auto* text = new QLabel(caption);
    // Alt with the letter after & in the caption moves the focus to the field.
    text->setBuddy(field);
    m_fields->addWidget(text, row, 0);
    m_fields->addWidget(field, row, 1, 1, span);
    return text;
}

// The dialog stays open because the callers return right after this, before QDialog::accept. With
// an empty text no message appears and the field just gets the focus.
void CInputDialogBase::Refuse(const std::string& text, QWidget* field) {
    if (!text.empty())
        m_errors.Ask(text, kErrorCaption, plxprompt::Buttons::Ok, plxprompt::Icon::Stop);
    field->setFocus();
}

// text must point to size writable bytes that stay valid until the dialog is done.
CInputStringDlg::CInputStringDlg(const std::string& label, char* text, uint32_t size,
                                 plxprompt::MessageBox& errors, QWidget* parent)
    : CInputDialogBase("Input string", label, errors, parent), m_text(text), m_size(size) {
    // strnlen stops at size, so a buffer filled to the end without a zero is not read past.
    m_edit = new QLineEdit(QString::fromUtf8(text, static_cast<qsizetype>(strnlen(text, size))));
    m_edit->setMinimumWidth(320);
    Fields()->addWidget(m_edit, 0, 0);
}

// The text is cut to the caller's room, never past a character's last byte.
void CInputStringDlg::accept() {
    QByteArray bytes = m_edit->text().toUtf8();
    // The >= keeps one byte for the closing zero. With a size of 4, "abé" takes 61 62 C3 A9: the
    // first chop drops A9, then C3, no continuation byte but with its high bit set, goes too, and
    // "ab" remains.
    while (static_cast<uint32_t>(bytes.size()) >= m_size && !bytes.isEmpty()) {
        bytes.chop(1);
        while (!bytes.isEmpty() && (static_cast<unsigned char>(bytes.back()) & 0xC0) == 0x80)
            bytes.chop(1);
        if (!bytes.isEmpty() && (static_cast<unsigned char>(bytes.back()) & 0x80) != 0)
            bytes.chop(1);
    }
    // Clearing first supplies the closing zero and wipes what is left of a longer old text.
    std::memset(m_text, 0, m_size);
    std::memcpy(m_text, bytes.constData(), static_cast<size_t>(bytes.size()));
    QDialog::accept();
}

CInputUnsignedDlg::CInputUnsignedDlg(const std::string& label, DWORD& value,
                                     plxprompt::MessageBox& errors, QWidget* parent)
    : CInputDialogBase("Input unsigned", label, errors, parent), m_value(value) {
    m_spin = new CIntegerSpin(0, INT32_MAX);
    // A DWORD can exceed the spin's maximum: a preset of 4000000000 is still shown whole, as
    // SetText checks no range.
    m_spin->SetText(std::to_string(value));
    Fields()->addWidget(m_spin, 0, 0);
}

void CInputUnsignedDlg::accept() {
    const std::optional<uint32_t> value = ParseUnsigned(m_spin->Text());
    // Needed because the spin lets an empty text through; m_value is untouched on a refusal.
    if (!value)
        return Refuse(kUnsignedRefused, m_spin);
    m_value = *value;
    QDialog::accept();
}

CInputSignedDlg::CInputSignedDlg(const std::string& label, int32_t& value,
                                 plxprompt::MessageBox& errors, QWidget* parent)
    : CInputDialogBase("Input signed", label, errors, parent), m_value(value) {
    // The negative minimum is what lets CIntegerSpin take a minus sign.
    m_spin = new CIntegerSpin(INT32_MIN, INT32_MAX);
    m_spin->SetText(std::to_string(value));
    Fields()->addWidget(m_spin, 0, 0);
}

void CInputSignedDlg::accept() {
    const std::optional<int32_t> value = ParseSigned(m_spin->Text());
    if (!value)
        return Refuse(kSignedRefused, m_spin);
    m_value = *value;
    QDialog::accept();
}

CInputBooleanDlg::CInputBooleanDlg(const std::string& label, BYTE& value,
                                   plxprompt::MessageBox& errors, QWidget* parent)
    : CInputDialogBase("Input boolean", label, errors, parent), m_value(value) {
    m_choice = DropDown({"false", "true"}, value != 0 ? 1 : 0);
    Fields()->addWidget(m_choice, 0, 0);
}

void CInputBooleanDlg::accept() {
    // Any non-zero byte comes back as 1: a 5 is shown as true and stored as 1.
    m_value = static_cast<BYTE>(m_choice->currentIndex() == 1 ? 1 : 0);
    QDialog::accept();
}

CInputRealDlg::CInputRealDlg(const std::string& label, double& value, plxprompt::MessageBox& errors,
                             QWidget* parent)
    : CInputDialogBase("Input real", label, errors, parent), m_value(value) {
    m_edit = LimitedEdit(kRealTextLength, RealText(value));
    Fields()->addWidget(m_edit, 0, 0);
}

void CInputRealDlg::accept() {
    // An unchanged preset is parsed again too, so what RealText writes must be readable by
    // ParseReal.
    const std::optional<double> value = ParseReal(S(m_edit->text()));
    if (!value)
        return Refuse(kInvalidReal, m_edit);
    m_value = *value;
    QDialog::accept();
}

CInputClientCovDlg::CInputClientCovDlg(const std::string& label, PELORIX_CLIENT_COV& value,
                                       plxprompt::MessageBox& errors, QWidget* parent)
    : CInputDialogBase("Input client-cov", label, errors, parent), m_value(value) {
    m_edit = LimitedEdit(kRealTextLength, ClientCovText(value));
    Fields()->addWidget(m_edit, 0, 0);
}

void CInputClientCovDlg::accept() {
    const std::optional<PELORIX_CLIENT_COV> value = ClientCovFromText(S(m_edit->text()));
    if (!value)
        return Refuse(kInvalidReal, m_edit);
    m_value = *value;
    QDialog::accept();
}

CInputEnumeratedDlg::CInputEnumeratedDlg(const std::string& label, DWORD& value,
                                         PELORIX_PROPERTY_ID property,
                                         plxprompt::MessageBox& errors, QWidget* parent)
    : CInputDialogBase("Input enumerated", label, errors, parent), m_value(value),
      m_rules(property) {
    // PresetIndex is negative for a value without a name; its text is then put in the edit below,
    // for which the box must already be editable.
    m_choice = DropDown(m_rules.Names(), m_rules.PresetIndex(value));
    m_choice->setEditable(true);
    // Typed text must not become a list entry, as the entries' indexes are passed to the rules.
    m_choice->setInsertPolicy(QComboBox::NoInsert);
    m_choice->setMinimumWidth(260);
    if (m_rules.PresetIndex(value) < 0)
        m_choice->setEditText(Q(m_rules.PresetText(value)));
    CTypedLength::Limit(m_choice, kEnumeratedTextLength);
    Fields()->addWidget(m_choice, 0, 0);
}

void CInputEnumeratedDlg::accept() {
    // Looks the text up again instead of using currentIndex, which can still point to the earlier
    // entry while other text is typed. No match gives -1, and the rules get the text to judge.
    const int chosen = m_choice->findText(m_choice->currentText(), Qt::MatchExactly);
    const std::optional<DWORD> value = m_rules.Accept(chosen, S(m_choice->currentText()));
    if (!value)
        return Refuse(kInvalidValue, m_choice);
    m_value = *value;
    QDialog::accept();
}

CInputDateTimeDlg::CInputDateTimeDlg(const std::string& label, PELORIX_DATE& date,
                                     PELORIX_TIME& time, bool dateShown, bool timeShown,
                                     plxprompt::MessageBox& errors, QWidget* parent)
    : CInputDialogBase("Input date-time", label, errors, parent), m_date(date), m_time(time),
      m_dateShown(dateShown), m_timeShown(timeShown) {
    // For the drop-downs, fields carries positions in the choice lists, both here and in accept.
    const DateTimeFields fields = DateTimeFieldsOf(date, time);
    m_dayOfWeek = DropDown(DayOfWeekChoices(), fields.dayOfWeek);
    m_day = DropDown(DayChoices(), fields.day);
    m_month = DropDown(MonthChoices(), fields.month);
    m_year = LimitedEdit(kYearTextLength, fields.year);
    m_hour = DropDown(TimeChoices(23), fields.hour);
    m_minute = DropDown(TimeChoices(59), fields.minute);
    m_second = DropDown(TimeChoices(59), fields.second);
    m_hundredths = DropDown(TimeChoices(99), fields.hundredths);
    const std::pair<const char*, QWidget*> dateRows[] = {
        {"Day of &week", m_dayOfWeek}, {"&Day", m_day}, {"&Month", m_month}, {"&Year", m_year}};
    const std::pair<const char*, QWidget*> timeRows[] = {
        {"&Hour", m_hour}, {"Mi&n.", m_minute}, {"&Sec.", m_second}, {"H&und.", m_hundredths}};
    int row = 0;
    for (const auto& [caption, field] : dateRows) {
        // A half not asked for is still shown, but its captions and fields are disabled.
        AddRow(row, caption, field)->setEnabled(dateShown);
        field->setEnabled(dateShown);
        ++row;
    }
    for (const auto& [caption, field] : timeRows) {
        AddRow(row, caption, field)->setEnabled(timeShown);
        field->setEnabled(timeShown);
        ++row;
    }
}

void CInputDateTimeDlg::accept() {
    DateTimeFields fields;
    fields.dayOfWeek = m_dayOfWeek->currentIndex();
    fields.day = m_day->currentIndex();
    fields.month = m_month->currentIndex();
    fields.year = S(m_year->text());
    fields.hour = m_hour->currentIndex();
    fields.minute = m_minute->currentIndex();
    fields.second = m_second->currentIndex();
    fields.hundredths = m_hundredths->currentIndex();
    // The two flags tell ApplyDateTime which halves were open to editing. A refusal goes to the
    // year, the dialog's only typed field.
    if (const std::optional<Rejection> refused =
            ApplyDateTime(fields, m_dateShown, m_timeShown, m_date, m_time))
        return Refuse(refused->text, m_year);
    QDialog::accept();
}

CInputAddressDlg::CInputAddressDlg(const std::string& label, PELORIX_ADDRESS& value,
                                   plxprompt::MessageBox& errors, QWidget* parent)
    : CInputDialogBase("Input address", label, errors, parent), m_value(value) {
    const AddressFields fields = AddressFieldsOf(value);
    m_remote = new QCheckBox("&Remote network");
    m_remote->setChecked(fields.remote);
    m_network = new CIntegerSpin(0, kNetworkMaximum);
    m_network->Edit()->setMaxLength(kNetworkTextLength);
    m_network->SetText(fields.network);
    Fields()->addWidget(m_remote, 0, 0, 1, 2);
    AddRow(1, "&Network number", m_network);
    auto* mac = new QHBoxLayout;
    for (int at = 0; at < kMacEdits; ++at) {
        m_mac[at] = LimitedEdit(kMacTextLength, fields.mac[at]);
        m_mac[at]->setFixedWidth(m_mac[at]->fontMetrics().horizontalAdvance("0000") + 12);
        mac->addWidget(m_mac[at]);
    }
    // Made by hand because AddRow takes a single widget, while this caption stands before a row of
    // edits; its shortcut leads to the first.
    auto* macCaption = new QLabel("&MAC address");
    macCaption->setBuddy(m_mac[0]);
    Fields()->addWidget(macCaption, 2, 0);
    Fields()->addLayout(mac, 2, 1);
}

void CInputAddressDlg::accept() {
    AddressFields fields;
    fields.remote = m_remote->isChecked();
    fields.network = m_network->Text();
    for (int at = 0; at < kMacEdits; ++at)
        fields.mac[at] = S(m_mac[at]->text());
    // There is no refusal here: AddressOf has to make an address of whatever the fields hold,
    // empty edits included.
    m_value = AddressOf(fields);
    QDialog::accept();
}

// Stands on QDialog directly and has no message box, so a bad number is answered by focus alone.
CInputDlg::CInputDlg(int32_t& value, int32_t minimum, int32_t maximum, const std::string& label,
                     const std::string& unit, QWidget* parent)
    : QDialog(parent), m_value(value), m_range{minimum, maximum} {
    setWindowTitle("Input");
    auto* caption = new QLabel(Q(label));
    caption->setObjectName(ControlName(dmqctl::input::kNumberCaption));
    m_spin = new CIntegerSpin(minimum, maximum);
    m_spin->setObjectName(ControlName(dmqctl::input::kNumber));
    m_spin->SetText(std::to_string(m_range.Preset(value)));
    caption->setBuddy(m_spin);
    auto* unitText = new QLabel(Q(unit));
    unitText->setObjectName(ControlName(dmqctl::input::kNumberUnit));
    auto* row = new QHBoxLayout;
    row->addWidget(caption);
    row->addWidget(m_spin, 1);
    row->addWidget(unitText);
    auto* buttons = OkCancel(this);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(buttons);
}

void CInputDlg::accept() {
    const std::optional<int32_t> position = ParseSigned(m_spin->Text());
    // The spin does not hold typed numbers to its range: with 1 to 100, a typed 250 gets as far as
    // this test.
    if (!position || !m_range.Accepts(*position)) {
        m_spin->setFocus();
        return;
    }
    m_value = *position;
    QDialog::accept();
}

CInputPriorityDlg::CInputPriorityDlg(int& priority, QWidget* parent)
    : QDialog(parent), m_priority(priority) {
    setWindowTitle("Input priority for writing");
    auto* caption = new QLabel("Priority level");
    caption->setObjectName(ControlName(dmqctl::input::kLabel));
    m_choice = new QComboBox;
    for (const char* choice : PriorityChoices())
        m_choice->addItem(choice);
    m_choice->setCurrentIndex(PriorityIndex(priority));
    caption->setBuddy(m_choice);
    auto* buttons = OkCancel(this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(caption);
    layout->addWidget(m_choice);
    layout->addWidget(buttons);
}

void CInputPriorityDlg::accept() {
    // Priorities count from 1 and the entries from 0, so the third entry gives 3.
    m_priority = m_choice->currentIndex() + 1;
    QDialog::accept();
}
