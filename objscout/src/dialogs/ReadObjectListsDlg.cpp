/*
 * Asks how object lists are to be read: with or without names, and if with names, whether through
 * read-property-multiple in groups. The constructor loads the given options into the widgets, and
 * the two check boxes drive Enable(). accept() replaces options_ as a whole once the group size
 * has been accepted, so a refused or cancelled dialog leaves it unchanged.
 */
#include "ReadObjectListsDlg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

#include "ControlName.h"
#include "DialogRules.h"
#include "control_ids.h"

namespace objscout {

CReadObjectListsDlg::CReadObjectListsDlg(const ObjectListOptions& options,
                                         plxprompt::MessageBox& errors, QWidget* parent)
    : QDialog(parent), options_(options), errors_(errors),
      names_(new QCheckBox("&Read object names", this)),
      multiple_(new QCheckBox("&Use read-property-multiple", this)),
      groupLabel_(new QLabel("&Group reading by", this)), group_(new QSpinBox(this)) {
    setWindowTitle("Read object lists");
    setObjectName(QString::number(kTemplate));
    names_->setObjectName(ControlName(ctl::reading::kObjectNames));
    multiple_->setObjectName(ControlName(ctl::reading::kMultiple));
    groupLabel_->setObjectName(ControlName(ctl::reading::kObjectListsGroupLabel));
    group_->setObjectName(ControlName(ctl::reading::kGroup));
    groupLabel_->setBuddy(group_);
    // The range is checked on OK, so a typed 1 or 101 is refused with a
    // message rather than silently corrected.
    group_->setRange(0, 999);
    // The line edit of a QSpinBox is not public, so it is fetched as its child.
    group_->findChild<QLineEdit*>()->setMaxLength(3);
    group_->setValue(static_cast<int>(options.groupSize));
    names_->setChecked(options.readNames);
    multiple_->setChecked(options.useReadPropertyMultiple);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto* layout = new QGridLayout(this);
    layout->addWidget(names_, 0, 0, 1, 2);
    layout->addWidget(multiple_, 1, 0, 1, 2);
    layout->addWidget(groupLabel_, 2, 0);
    layout->addWidget(group_, 2, 1);
    layout->addWidget(buttons, 3, 0, 1, 2);
    connect(buttons, &QDialogButtonBox::accepted, this, &CReadObjectListsDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(names_, &QCheckBox::toggled, this, [this] { Enable(); });
    connect(multiple_, &QCheckBox::toggled, this, [this] { Enable(); });
    // The boxes were set before their signals were connected, so the initial enabled state is
    // applied here.
    Enable();
}

// The settings form a chain: names enable the multiple box, and both together enable the group
// size. Clearing names only disables the multiple box and keeps its tick, so ticking names again
// brings the earlier choice back.
void CReadObjectListsDlg::Enable() {
    multiple_->setEnabled(names_->isChecked());
    const bool grouped = names_->isChecked() && multiple_->isChecked();
    groupLabel_->setEnabled(grouped);
    group_->setEnabled(grouped);
}

void CReadObjectListsDlg::accept() {
    const std::optional<uint32_t> size = GroupSizeFrom(group_->cleanText().toStdString());
    if (!size) {
        errors_.Ask("Please enter an integer between 2 and 100.", "Error", plxprompt::Buttons::Ok,
                    plxprompt::Icon::Stop);
        // The focus returns to the field so the number can be corrected at once; the dialog stays
        // open.
        group_->setFocus();
        return;
    }
    // The values are assigned by position, so their order has to follow the fields of
    // ObjectListOptions.
    options_ = {names_->isChecked(), multiple_->isChecked(), *size};
    QDialog::accept();
}

} // namespace objscout
