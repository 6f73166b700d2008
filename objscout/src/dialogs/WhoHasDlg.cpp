/*
 * Asks what object to search for, either by type and instance or by name. Two radio buttons select
 * the kind, and KindChanged() enables only the fields that belong to it. The constructor loads a
 * WhoHasChoice into the widgets, and Choice() builds a new one from them, so the caller's original
 * is not altered.
 */
#include "WhoHasDlg.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QIntValidator>
#include <QLineEdit>
#include <QRadioButton>

#include "BrowserNames.h"
#include "ControlName.h"
#include "control_ids.h"

namespace objscout {
namespace {

// The standard object types offered; the list index is the type.
constexpr int kOfferedTypes = 25;
// The largest instance, 4194303 or 2^22 - 1, has exactly seven digits, so the length limit cuts
// off no valid number.
constexpr int kInstanceDigits = 7;
constexpr int kMaxInstance = 4194303;

} // namespace

CWhoHasDlg::CWhoHasDlg(const WhoHasChoice& choice, QWidget* parent)
    : QDialog(parent), byId_(new QRadioButton("By &id", this)),
      byName_(new QRadioButton("By &name", this)), type_(new QComboBox(this)),
      instance_(new QLineEdit(this)), name_(new QLineEdit(this)) {
    setWindowTitle("Who has");
    setObjectName(QString::number(kTemplate));
    byId_->setObjectName(ControlName(ctl::who_has::kById));
    byName_->setObjectName(ControlName(ctl::who_has::kByName));
    type_->setObjectName(ControlName(ctl::who_has::kObjectType));
    instance_->setObjectName(ControlName(ctl::who_has::kInstance));
    name_->setObjectName(ControlName(ctl::who_has::kName));
    for (int type = 0; type < kOfferedTypes; ++type)
        type_->addItem(QString::fromStdString(ObjectTypeText(type)));
    // A type beyond the offered ones falls back to the first entry: 24 is still selected as such,
    // while 25 becomes 0.
    type_->setCurrentIndex(choice.objectType < kOfferedTypes ? static_cast<int>(choice.objectType)
                                                             : 0);
    instance_->setMaxLength(kInstanceDigits);
    instance_->setValidator(new QIntValidator(0, kMaxInstance, instance_));
    instance_->setText(QString::number(choice.objectInstance));
    name_->setText(QString::fromStdString(choice.name));
    (choice.kind == 1 ? byName_ : byId_)->setChecked(true);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto* layout = new QGridLayout(this);
    layout->addWidget(byId_, 0, 0);
    layout->addWidget(type_, 0, 1);
    layout->addWidget(instance_, 0, 2);
    layout->addWidget(byName_, 1, 0);
    layout->addWidget(name_, 1, 1, 1, 2);
    layout->addWidget(buttons, 2, 0, 1, 3);
    layout->setColumnMinimumWidth(1, 180);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Switching the kind toggles both buttons and so calls KindChanged() twice. That is harmless,
    // as it derives everything from the current state of byName_.
    connect(byId_, &QRadioButton::toggled, this, [this] { KindChanged(); });
    connect(byName_, &QRadioButton::toggled, this, [this] { KindChanged(); });
    setTabOrder(byId_, type_);
    setTabOrder(type_, instance_);
    setTabOrder(instance_, byName_);
    setTabOrder(byName_, name_);
    KindChanged();
}

// Fields are enabled before the focus moves, because a disabled widget cannot take it. The cast
// gives both branches of the conditional a common pointer type.
void CWhoHasDlg::KindChanged() {
    const bool byName = byName_->isChecked();
    type_->setEnabled(!byName);
    instance_->setEnabled(!byName);
    name_->setEnabled(byName);
    (byName ? static_cast<QWidget*>(name_) : type_)->setFocus();
}

// Every field is filled whichever kind is chosen, so the values of the disabled fields are kept as
// well; kind tells which ones count.
WhoHasChoice CWhoHasDlg::Choice() const {
    WhoHasChoice choice;
    choice.kind = byName_->isChecked() ? 1 : 0;
    // The combo box was filled in type order from 0, so the index is the type itself.
    choice.objectType = static_cast<uint32_t>(type_->currentIndex());
    // An empty instance field converts to 0.
    choice.objectInstance = instance_->text().toUInt();
    choice.name = name_->text().toStdString();
    return choice;
}

} // namespace objscout
