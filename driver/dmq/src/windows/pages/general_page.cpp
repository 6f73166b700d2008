/*
 * Shows the start-up options, init file buttons, working directory and network control tags, and
 * leaves the decisions to rules_. Gather carries the check boxes and rows into allPropPages, and
 * Apply brings the settings back and redraws. The tag list is refilled when the page is shown, and
 * the network list by the callback given to its combo. Connecting runs as a background task behind
 * a wait dialog, while disconnecting is a direct call.
 */
#include "general_page.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QVBoxLayout>

#include "ConsolePageIds.h"
#include "DmqManager.h"
#include "PleaseWaitDlg.h"
#include "page_widgets.h"

namespace {

constexpr int kColumnWidth = 150;

} // namespace

// Build comes first because Apply writes to the controls. Apply does not show the working
// directory, so its text is set separately, and both network buttons start disabled because no
// network is chosen yet.
CGeneralPage::CGeneralPage(DmqPageServices services, QWidget* parent)
    : CDmqConsolePage(DmqConsoleTab::General, parent), services_(std::move(services)),
      rules_(services_) {
    Build();
    rules_.ReadWorkingDirectory();
    Apply();
    workingDirectory_->setText(QString::fromStdString(rules_.workingDirectory));
    connect_->setEnabled(false);
    disconnect_->setEnabled(false);
}

// Defined here, where PleaseWaitDlg.h is included: the header only declares CPleaseWaitDlg, and
// unique_ptr needs the complete type to delete it.
CGeneralPage::~CGeneralPage() = default;

void CGeneralPage::Build() {
    QGroupBox* startup = BuildStartup();
    QGroupBox* initFile = BuildInitFile();
    workingDirectory_ = Named(new QLineEdit, dmqctl::general::kWorkingDirectory);
    workingDirectory_->setReadOnly(true);
    QGroupBox* networkBox = BuildNetworks();

    auto top = new QHBoxLayout;
    top->addWidget(startup, 1);
    top->addWidget(initFile);
    auto folder = new QHBoxLayout;
    auto folderLabel = new QLabel(QStringLiteral("Current working directory"));
    folderLabel->setBuddy(workingDirectory_);
    folder->addWidget(folderLabel);
    folder->addWidget(workingDirectory_, 1);
    auto layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(folder);
    layout->addWidget(networkBox, 1);
}

// What the console does when the driver starts.
QGroupBox* CGeneralPage::BuildStartup() {
    syncTime_ = CheckBox("&Synchronize time on startup", dmqctl::general::kSyncTimeAtStartup);
    transferHistory_ =
        CheckBox("&Transfer history on startup", dmqctl::general::kTransferHistoryAtStartup);
    refreshAlarms_ =
        CheckBox("Refresh alarms on startup", dmqctl::general::kRefreshAlarmsAtStartup);
    auto startup = new QGroupBox(QStringLiteral("Startup options"));
    auto startupLayout = new QVBoxLayout(startup);
    for (QWidget* box : {syncTime_, transferHistory_, refreshAlarms_})
        startupLayout->addWidget(box);
    // A click on any of the three boxes copies all three into the rules, so the rules are current
    // between calls of Gather. ShowRules has to block this signal.
    for (QCheckBox* box : {syncTime_, transferHistory_, refreshAlarms_})
        connect(box, &QCheckBox::toggled, this, [this] { ReadChecks(); });
    return startup;
}

QGroupBox* CGeneralPage::BuildInitFile() {
    QPushButton* exportFile = PushButton("&Export Init File", dmqctl::general::kExportFile);
    QPushButton* importFile = PushButton("&Import Init File", dmqctl::general::kImportFile);
    auto initFile = new QGroupBox(QStringLiteral("Init file Import/Export"));
    auto initLayout = new QVBoxLayout(initFile);
    initLayout->addWidget(exportFile);
    initLayout->addWidget(importFile);
    initLayout->addStretch(1);
    // Both buttons work through the rules, which ask for the path themselves; the bool they return
    // is not needed here.
    connect(exportFile, &QPushButton::clicked, this, [this] { rules_.ExportFile(); });
    connect(importFile, &QPushButton::clicked, this, [this] { rules_.ImportFile(); });
    return initFile;
}

// The networks with their control tags, and enabling a network by hand.
QGroupBox* CGeneralPage::BuildNetworks() {
    list_ = ReportList(dmqctl::general::kControlTags,
                       {QStringLiteral("Network"), QStringLiteral("Control tag")}, false);
    list_->header()->resizeSection(0, kColumnWidth);
    QPushButton* add = PushButton("Add", dmqctl::general::kAdd);
    QPushButton* remove = PushButton("Delete", dmqctl::general::kDelete);
    // The callback reads the networks again and drops the previous choice, so the list reflects
    // what the layer knows at that time.
    networks_ = Named(new COpeningCombo([this] {
                          rules_.RefillNetworks();
                          ShowNetworks();
                      }),
                      dmqctl::general::kNetworks);
    connect_ = PushButton("Co&nnect", dmqctl::general::kConnect);
    disconnect_ = PushButton("&Disconnect", dmqctl::general::kDisconnect);
    tags_ = Named(new QComboBox, dmqctl::general::kTags);
    auto networksLabel = new QLabel(QStringLiteral("BACnet networks"));
    auto tagsLabel = new QLabel(QStringLiteral("Connection by control tag"));
    networksLabel->setBuddy(networks_);
    tagsLabel->setBuddy(tags_);

    auto networkBox = new QGroupBox(QStringLiteral("Networks"));
    auto grid = new QGridLayout(networkBox);
    // The list spans rows 0 to 5 of column 0, beside the labels, combos and buttons that fill the
    // same six rows of column 1. A new row on the right needs a larger span here.
    grid->addWidget(list_, 0, 0, 6, 1);
    grid->addWidget(networksLabel, 0, 1);
    grid->addWidget(networks_, 1, 1);
    auto connectRow = new QHBoxLayout;
    connectRow->addWidget(connect_);
    connectRow->addWidget(disconnect_);
    grid->addLayout(connectRow, 2, 1);
    grid->addWidget(tagsLabel, 3, 1);
    grid->addWidget(tags_, 4, 1);
    auto editRow = new QHBoxLayout;
    editRow->addWidget(add);
    editRow->addWidget(remove);
    grid->addLayout(editRow, 5, 1, Qt::AlignTop);
    grid->setColumnStretch(0, 1);

    // Reacts to changes made by code as well as by the user, which is why ShowNetworks blocks the
    // signal while it refills the combo.
    connect(networks_, &QComboBox::currentIndexChanged, this, [this](int index) {
        rules_.SelectNetwork(index);
        connect_->setEnabled(rules_.CanConnect());
        disconnect_->setEnabled(rules_.CanConnect());
    });
    // Unlike currentIndexChanged, activated is sent only for a choice by the user. Refilling the
    // combo therefore does not replace the tag name the rules remember.
    connect(tags_, &QComboBox::activated, this, [this](int index) { rules_.SelectTag(index); });
    connect(connect_, &QPushButton::clicked, this, [this] { Connect(); });
    connect(disconnect_, &QPushButton::clicked, this, [this] { rules_.Disconnect(); });
    // The rows are redrawn whether or not one was added. The new row reaches the settings and the
    // host with the next Gather.
    connect(add, &QPushButton::clicked, this, [this] {
        rules_.Add();
        ShowRows();
    });
    connect(remove, &QPushButton::clicked, this, [this] {
        const QList<QTreeWidgetItem*> selected = list_->selectedItems();
        if (!selected.isEmpty())
            rules_.Delete(list_->indexOfTopLevelItem(selected.front()));
        ShowRows();
    });
    return networkBox;
}

void CGeneralPage::ReadChecks() {
    rules_.syncTime = syncTime_->isChecked();
    rules_.transferHistory = transferHistory_->isChecked();
    rules_.refreshAlarms = refreshAlarms_->isChecked();
}

// The check boxes are read before the lock is taken. The rows need no reading, since Add and
// Delete change them in the rules directly.
void CGeneralPage::Gather() {
    ReadChecks();
    DmqManager.Lock();
    rules_.Gather(allPropPages);
    DmqManager.Unlock();
}

void CGeneralPage::Apply() {
    // The lock stays held while the rules register host tags and possibly disable networks, so it
    // covers more than copying fields.
    DmqManager.Lock();
    rules_.Apply(allPropPages);
    DmqManager.Unlock();
    ShowRules();
}

void CGeneralPage::ShowRules() {
    // Without the blockers the first setChecked would fire ReadChecks, which copies all three
    // boxes. If the rules say on, on, on and the boxes are still off, ticking the first would turn
    // the other two rules off before they were shown.
    QSignalBlocker a(syncTime_), b(transferHistory_), c(refreshAlarms_);
    syncTime_->setChecked(rules_.syncTime);
    transferHistory_->setChecked(rules_.transferHistory);
    refreshAlarms_->setChecked(rules_.refreshAlarms);
    ShowRows();
}

void CGeneralPage::ShowRows() {
    list_->clear();
    for (const GeneralNetworkRow& row : rules_.rows) {
        auto item = new QTreeWidgetItem({QString::fromStdString(rules_.NetworkText(row.network)),
                                         QString::fromStdString(row.tagName)});
        // The number is kept beside the text, so the item can be identified without parsing
        // "Network 5".
        item->setData(0, Qt::UserRole, row.network);
        list_->addTopLevelItem(item);
    }
}

void CGeneralPage::ShowNetworks() {
    // Clearing and filling change the current index; blocked, these steps do not reach
    // SelectNetwork and alter the choice in the rules.
    QSignalBlocker quiet(networks_);
    networks_->clear();
    for (uint16_t network : rules_.networks)
        networks_->addItem(QString::fromStdString(rules_.NetworkText(network)), network);
    // Qt makes the first item added to an empty combo current, so the index is set afterwards; -1
    // shows no network. The buttons are updated by hand because their usual signal is blocked.
    networks_->setCurrentIndex(rules_.networkIndex);
    connect_->setEnabled(rules_.CanConnect());
    disconnect_->setEnabled(rules_.CanConnect());
}

void CGeneralPage::ShowTags() {
    FillCombo(tags_, rules_.tags, rules_.tagIndex);
}

void CGeneralPage::showEvent(QShowEvent* event) {
    CDmqConsolePage::showEvent(event);
    // The rules first look for the remembered tag in the new list, then the combo shows the index
    // they found.
    rules_.RefillTags();
    ShowTags();
}

// The discovery of the network runs on a thread of its own; the please-wait
// dialog keeps the console disabled meanwhile.
void CGeneralPage::Connect() {
    unsigned network = 0;
    // Nothing happens without a valid choice or while an earlier connect is running, so there is
    // one task and one wait dialog at a time.
    if (!rules_.SelectedNetwork(network) || task_.Running())
        return;
    wait_ = std::make_unique<CPleaseWaitDlg>(window());
    wait_->SetProgress("Connecting " + rules_.NetworkText(network), 0);
    // The worker gets its own copies of the layer pointer and the number and does not touch the
    // page. The dialog is made before the start, so the completion callback has something to
    // close.
    auto layer = services_.layer;
    task_.Start([layer, network] { layer->EnableNetwork(network); }, [this] { wait_.reset(); });
}
