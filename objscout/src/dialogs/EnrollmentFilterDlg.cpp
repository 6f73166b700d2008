/*
 * Turns an enrollment filter record into controls and back. The constructor fills the controls
 * from the record, four check boxes decide which criteria count and enable their fields, and
 * Filter builds a new record from what the controls hold. Combo box positions are the record's
 * numbers, so the text lists and the record must keep the same order.
 */
#include "EnrollmentFilterDlg.h"

#include "ControlName.h"
#include "control_ids.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

namespace objscout {
namespace {

// The position is the value stored in Ack: "not acked" is 2. Inserting or sorting entries would
// change what is requested.
const QStringList kAcks = {"all", "acked", "not acked"};
const QStringList kStates = {"off normal", "fault", "normal", "all", "active"};
const QStringList kTypes = {
    "change of bitstring",   "change of state", "change of value", "command failure",
    "floating limit",        "out of range",    "complex",         "buffer ready",
    "change of life safety", "extended",        "buffer ready 2",  "unsigned range"};
// The largest value a BYTE holds, so the casts in Filter lose nothing.
constexpr int kMaxPriority = 255;
// Matches the validator's upper bound of 9999999, which has seven digits.
constexpr int kClassDigits = 7;

// A number beyond the list selects the first entry: with the twelve event types, 11 is kept and 12
// becomes 0. The comparison is unsigned and comes before the cast, so a huge number cannot turn
// into a negative index.
QComboBox* Choices(QWidget* parent, int id, const QStringList& texts, uint32_t chosen) {
    auto* combo = new QComboBox(parent);
    combo->setObjectName(ControlName(id));
    combo->addItems(texts);
    combo->setCurrentIndex(chosen < static_cast<uint32_t>(texts.size()) ? static_cast<int>(chosen)
                                                                        : 0);
    return combo;
}

QSpinBox* Priority(QWidget* parent, int id, BYTE value) {
    auto* spin = new QSpinBox(parent);
    spin->setObjectName(ControlName(id));
    spin->setRange(0, kMaxPriority);
    spin->setValue(value);
    return spin;
}

QCheckBox* Check(QWidget* parent, int id, const char* text, bool on) {
    auto* check = new QCheckBox(text, parent);
    check->setObjectName(ControlName(id));
    check->setChecked(on);
    return check;
}

} // namespace

CEnrollmentFilterDlg::CEnrollmentFilterDlg(const PELORIX_ENRL_FILTER& f, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle("Enrollment summary filter");
    setObjectName(QString::number(kTemplate));
    const PELORIX_ENRL_FILTER filter = f;
    ack_ = Choices(this, ctl::enrollment::kAck, kAcks, filter.Ack);
    // The mask bit sets just the check box; the field beside it gets its stored value even when
    // the bit is clear.
    stateOn_ = Check(this, ctl::enrollment::kStateOn, "Event &state",
                     filter.Mask & PELORIX_ENRL_EVENT_STATE);
    state_ = Choices(this, ctl::enrollment::kState, kStates, filter.EventState);
    typeOn_ =
        Check(this, ctl::enrollment::kTypeOn, "Event &type", filter.Mask & PELORIX_ENRL_EVENT_TYPE);
    type_ = Choices(this, ctl::enrollment::kType, kTypes, filter.EventType);
    priorityOn_ = Check(this, ctl::enrollment::kPriorityOn, "&Priority from",
                        filter.Mask & PELORIX_ENRL_PRIORITY);
    minPriority_ = Priority(this, ctl::enrollment::kMinPriority, filter.MinPriority);
    maxPriority_ = Priority(this, ctl::enrollment::kMaxPriority, filter.MaxPriority);
    classOn_ = Check(this, ctl::enrollment::kClassOn, "&Notif. class",
                     filter.Mask & PELORIX_ENRL_NOT_CLASS);
    notClass_ = new QLineEdit(QString::number(filter.NotClass), this);
    notClass_->setObjectName(ControlName(ctl::enrollment::kNotificationClass));
    notClass_->setMaxLength(kClassDigits);
    notClass_->setValidator(new QIntValidator(0, 9999999, notClass_));

    auto* ackLabel = new QLabel("&Acknowledgement", this);
    ackLabel->setBuddy(ack_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto* layout = new QGridLayout(this);
    layout->addWidget(ackLabel, 0, 0);
    layout->addWidget(ack_, 0, 1, 1, 3);
    layout->addWidget(stateOn_, 1, 0);
    layout->addWidget(state_, 1, 1, 1, 3);
    layout->addWidget(typeOn_, 2, 0);
    layout->addWidget(type_, 2, 1, 1, 3);
    layout->addWidget(priorityOn_, 3, 0);
    layout->addWidget(minPriority_, 3, 1);
    layout->addWidget(new QLabel("to", this), 3, 2);
    layout->addWidget(maxPriority_, 3, 3);
    layout->addWidget(classOn_, 4, 0);
    layout->addWidget(notClass_, 4, 1, 1, 3);
    layout->addWidget(buttons, 5, 0, 1, 4);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Each check box with the field that takes the focus when it is ticked. Priority has two
    // fields and names the lower bound; Enable handles both.
    const std::pair<QCheckBox*, QWidget*> checks[] = {
        {stateOn_, state_}, {typeOn_, type_}, {priorityOn_, minPriority_}, {classOn_, notClass_}};
    for (const auto& [check, first] : checks)
        connect(check, &QCheckBox::toggled, this, [this, first](bool on) {
            // Must come before setFocus, because a disabled widget cannot take the focus.
            Enable();
            if (on)
                first->setFocus();
        });
    // Each call continues from the widget the last one ended with, giving one chain down the rows
    // and from each check box to its fields.
    setTabOrder(ack_, stateOn_);
    setTabOrder(stateOn_, state_);
    setTabOrder(state_, typeOn_);
    setTabOrder(typeOn_, type_);
    setTabOrder(type_, priorityOn_);
    setTabOrder(priorityOn_, minPriority_);
    setTabOrder(minPriority_, maxPriority_);
    setTabOrder(maxPriority_, classOn_);
    setTabOrder(classOn_, notClass_);
    // The check boxes were set before their signals were connected, so the starting state has to
    // be applied here.
    Enable();
}

// Disabling a field keeps its content, so unticking and ticking again brings the earlier value
// back.
void CEnrollmentFilterDlg::Enable() {
    state_->setEnabled(stateOn_->isChecked());
    type_->setEnabled(typeOn_->isChecked());
    minPriority_->setEnabled(priorityOn_->isChecked());
    maxPriority_->setEnabled(priorityOn_->isChecked());
    notClass_->setEnabled(classOn_->isChecked());
}

// Fields of unticked criteria are copied too, and Mask alone tells which ones count. A dialog
// opened again with this record therefore shows the same values. Ack has no bit and no check box.
PELORIX_ENRL_FILTER CEnrollmentFilterDlg::Filter() const {
    PELORIX_ENRL_FILTER filter{};
    const std::pair<QCheckBox*, DWORD> bits[] = {{stateOn_, PELORIX_ENRL_EVENT_STATE},
                                                 {typeOn_, PELORIX_ENRL_EVENT_TYPE},
                                                 {priorityOn_, PELORIX_ENRL_PRIORITY},
                                                 {classOn_, PELORIX_ENRL_NOT_CLASS}};
    DWORD mask = 0;
    // With state and class ticked, the mask is PELORIX_ENRL_EVENT_STATE | PELORIX_ENRL_NOT_CLASS.
    for (const auto& [check, bit] : bits)
        mask |= check->isChecked() ? bit : 0;
    filter.Mask = mask;
    filter.Ack = static_cast<DWORD>(ack_->currentIndex());
    filter.EventState = static_cast<DWORD>(state_->currentIndex());
    filter.EventType = static_cast<DWORD>(type_->currentIndex());
    filter.MinPriority = static_cast<BYTE>(minPriority_->value());
    filter.MaxPriority = static_cast<BYTE>(maxPriority_->value());
    // An emptied field gives 0, as toUInt does for text that is not a number.
    filter.NotClass = notClass_->text().toUInt();
    return filter;
}

} // namespace objscout
