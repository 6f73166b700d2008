/*
 * Lets the user tick the properties offered for an object type and choose grouped access through
 * read/write-property-multiple. The constructor copies the given selection into the widgets, and
 * edits stay there until OK. accept() then checks the ticks and the group size, and writes the
 * result to selection_ only when both pass. Cancel goes straight to reject() and stores nothing.
 */
#include "PropertiesSelectionDlg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTreeWidget>
#include <algorithm>

#include "BacGeneral.h"
#include "ControlName.h"
#include "DialogRules.h"
#include "control_ids.h"

namespace objscout {
namespace {

// Holds the numeric property identifier of a row; the visible text is only its name, and accept()
// reads the number back from here.
constexpr int kPropertyRole = Qt::UserRole;
constexpr int kNameWidth = 190;

} // namespace

CPropertiesSelectionDlg::CPropertiesSelectionDlg(PropertySelection& selection,
                                                 plxprompt::MessageBox& errors, QWidget* parent)
    : QDialog(parent), selection_(selection), errors_(errors), list_(new QTreeWidget(this)),
      multiple_(new QCheckBox("&Use read/write-property-multiple", this)),
      groupLabel_(new QLabel("&Group reading/writing by", this)), group_(new QSpinBox(this)) {
    setWindowTitle("Properties selection");
    setObjectName(QString::number(kTemplate));
    auto* label = new QLabel("&Properties", this);
    label->setBuddy(list_);
    list_->setObjectName(ControlName(ctl::reading::kPropertyChoices));
    list_->setRootIsDecorated(false);
    list_->setHeaderLabels({"Name"});
    list_->setColumnWidth(0, kNameWidth);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setMinimumWidth(kNameWidth + 40);
    // Only offered properties get a row. A ticked property that is not offered is therefore not
    // shown, and is gone from the selection after OK.
    for (uint32_t property : OfferedProperties(selection.objectType, selection.available)) {
        auto* item = new QTreeWidgetItem(list_, {CBacGeneral::GetPropIDString(property)});
        item->setData(0, kPropertyRole, property);
        const bool ticked = std::find(selection.ticked.begin(), selection.ticked.end(), property) !=
                            selection.ticked.end();
        item->setCheckState(0, ticked ? Qt::Checked : Qt::Unchecked);
        // Preselection highlights the row and scrolls to it, independently of its tick.
        if (selection.preselected == property) {
            list_->setCurrentItem(item);
            list_->scrollToItem(item);
        }
    }
    multiple_->setObjectName(ControlName(ctl::reading::kMultiple));
    multiple_->setChecked(selection.useMultiple);
    groupLabel_->setObjectName(ControlName(ctl::reading::kPropertiesGroupLabel));
    groupLabel_->setBuddy(group_);
    group_->setObjectName(ControlName(ctl::reading::kGroup));
    // The range is checked on OK, so a typed 1 or 101 is refused with a
    // message rather than silently corrected.
    group_->setRange(0, 999);
    // QSpinBox keeps its line edit protected, so it is looked up as a child. Three characters
    // match the upper bound of 999.
    group_->findChild<QLineEdit*>()->setMaxLength(3);
    group_->setValue(static_cast<int>(selection.groupSize));

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto* layout = new QGridLayout(this);
    layout->addWidget(label, 0, 0, 1, 2);
    layout->addWidget(list_, 1, 0, 1, 2);
    layout->addWidget(multiple_, 2, 0, 1, 2);
    layout->addWidget(groupLabel_, 3, 0);
    layout->addWidget(group_, 3, 1);
    layout->addWidget(buttons, 4, 0, 1, 2);
    connect(buttons, &QDialogButtonBox::accepted, this, &CPropertiesSelectionDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(multiple_, &QCheckBox::toggled, this, [this](bool on) {
        // Enabling comes first, because a disabled widget cannot take the focus.
        Enable();
        if (on)
            group_->setFocus();
    });
    // The box was set before its signal was connected, so the initial state has to be applied by
    // hand. This also keeps the focus from jumping to the group size on opening.
    Enable();
}

void CPropertiesSelectionDlg::Enable() {
    groupLabel_->setEnabled(multiple_->isChecked());
    group_->setEnabled(multiple_->isChecked());
}

void CPropertiesSelectionDlg::accept() {
    // Ticks are collected into a local list in display order, so a refused OK leaves the stored
    // selection as it was.
    std::vector<uint32_t> ticked;
    for (int i = 0; i < list_->topLevelItemCount(); ++i)
        if (list_->topLevelItem(i)->checkState(0) == Qt::Checked)
            ticked.push_back(list_->topLevelItem(i)->data(0, kPropertyRole).toUInt());
    if (ticked.empty()) {
        errors_.Ask("No property selected", "Error", plxprompt::Buttons::Ok, plxprompt::Icon::Stop);
        return;
    }
    const std::optional<uint32_t> size = GroupSizeFrom(group_->cleanText().toStdString());
    // A bad group size blocks OK only while grouping is on. With the box cleared, a leftover 1
    // closes the dialog without a message.
    if (multiple_->isChecked() && !size) {
        errors_.Ask("Please enter an integer between 2 and 100.", "Error", plxprompt::Buttons::Ok,
                    plxprompt::Icon::Stop);
        group_->setFocus();
        return;
    }
    selection_.ticked = std::move(ticked);
    selection_.useMultiple = multiple_->isChecked();
    // A valid size is stored even with grouping off, and an invalid one leaves the previous size
    // in place.
    if (size)
        selection_.groupSize = *size;
    QDialog::accept();
}

} // namespace objscout
