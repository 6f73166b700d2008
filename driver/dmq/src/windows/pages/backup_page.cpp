/*
 * Shows the automatic backup settings and moves them between the controls, the rules object and
 * the shared allPropPages. Gather goes from controls to rules to settings, and Apply goes the
 * other way; both hold the DmqManager lock while the settings are touched. Tree items and
 * rules_.devices are matched by position, so a refill of the rows has to be followed by
 * ShowDevices before either of them runs.
 */
#include "backup_page.h"

#include <QHeaderView>
#include <QLabel>
#include <QVBoxLayout>

#include "ConsolePageIds.h"
#include "DmqManager.h"
#include "page_widgets.h"

namespace {

// The instance column fits a seven-digit instance; the name takes the rest.
constexpr int kInstanceColumnWidth = 110;

} // namespace

// The order matters: Build makes the controls, the refills give the rules their tags and devices,
// the Show calls put these on screen, and Apply then selects what the settings name. Gather is not
// called here, since the still empty controls would overwrite the stored settings.
CBackupPage::CBackupPage(DmqPageServices services, QWidget* parent)
    : CDmqConsolePage(DmqConsoleTab::Backup, parent), services_(std::move(services)),
      rules_(services_) {
    Build();
    rules_.RefillTags();
    rules_.RefillDevices();
    ShowTags();
    ShowDevices();
    Apply();
}

CBackupPage::~CBackupPage() {
    // The controls can still be read here, because Qt deletes child widgets later, in the QWidget
    // destructor.
    Gather();
}

void CBackupPage::Build() {
    enabled_ = CheckBox("&Enable automatic device backup", dmqctl::backup::kEnabled);
    // A device is picked by its name, but the column that says "Instance"
    // holds the instance, so the name has a column of its own.
    devices_ = ReportList(dmqctl::backup::kDevices,
                          {QStringLiteral("Instance"), QStringLiteral("Name")}, true);
    devices_->header()->resizeSection(0, kInstanceColumnWidth);
    tags_ = Named(new QComboBox, dmqctl::backup::kTags);
    folder_ = Named(new QLineEdit, dmqctl::backup::kFolder);
    QPushButton* browse = PushButton("...", dmqctl::backup::kBrowse);
    // The width follows the font: the caption has three dots, and the button gets room for four
    // plus 16 pixels.
    browse->setFixedWidth(browse->fontMetrics().horizontalAdvance(QStringLiteral("....")) + 16);

    auto devicesLabel = new QLabel(QStringLiteral("&Devices to backup"));
    devicesLabel->setBuddy(devices_);
    auto tagLabel = new QLabel(QStringLiteral("&Control tag to trigger backup"));
    tagLabel->setBuddy(tags_);
    auto folderLabel = new QLabel(QStringLiteral("&Folder where to store backup files"));
    folderLabel->setBuddy(folder_);
    auto folderRow = new QHBoxLayout;
    folderRow->addWidget(folder_, 1);
    folderRow->addWidget(browse);

    auto layout = new QVBoxLayout(this);
    layout->addWidget(enabled_);
    layout->addWidget(devicesLabel);
    layout->addWidget(devices_, 1);
    layout->addWidget(tagLabel);
    layout->addWidget(tags_);
    layout->addWidget(folderLabel);
    layout->addLayout(folderRow);
    connect(browse, &QPushButton::clicked, this, [this] { ChooseFolder(); });
}

void CBackupPage::ChooseFolder() {
    const auto chosen = services_.chooseFolder(window(), CBackupPageRules::kFolderTitle,
                                               folder_->text().toStdString());
    if (chosen)
        folder_->setText(QString::fromStdString(*chosen));
}

void CBackupPage::ShowTags() {
    FillCombo(tags_, rules_.tags, rules_.tagIndex);
}

void CBackupPage::ShowDevices() {
    devices_->clear();
    for (const BackupDeviceRow& row : rules_.devices) {
        auto item =
            new QTreeWidgetItem({QString::number(row.instance), QString::fromStdString(row.name)});
        item->setData(0, Qt::UserRole, row.instance);
        devices_->addTopLevelItem(item);
        // Selection belongs to the tree, so the item must be added before it can be selected.
        item->setSelected(row.selected);
    }
}

void CBackupPage::Gather() {
    rules_.enabled = enabled_->isChecked();
    rules_.folder = folder_->text().toStdString();
    rules_.tagIndex = tags_->currentIndex();
    // Item i stands for row i. The at() call throws if the tree ever holds more items than there
    // are rows.
    for (int i = 0; i < devices_->topLevelItemCount(); ++i)
        rules_.devices.at(i).selected = devices_->topLevelItem(i)->isSelected();
    // The lock covers the settings alone; the controls are read before it is taken.
    DmqManager.Lock();
    rules_.Gather(allPropPages);
    DmqManager.Unlock();
}

void CBackupPage::Apply() {
    DmqManager.Lock();
    rules_.Apply(allPropPages);
    DmqManager.Unlock();
    enabled_->setChecked(rules_.enabled);
    folder_->setText(QString::fromStdString(rules_.folder));
    tags_->setCurrentIndex(rules_.tagIndex);
    for (int i = 0; i < devices_->topLevelItemCount(); ++i)
        devices_->topLevelItem(i)->setSelected(rules_.devices.at(i).selected);
}

// The lists are filled anew; what was chosen is gathered first and applied
// again, so the selections survive.
void CBackupPage::showEvent(QShowEvent* event) {
    CDmqConsolePage::showEvent(event);
    // This must come before the refills: RefillDevices creates its rows unselected, and the
    // closing Apply restores the selection from the settings written here.
    Gather();
    rules_.RefillTags();
    rules_.RefillDevices();
    ShowTags();
    ShowDevices();
    Apply();
}
