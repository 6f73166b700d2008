/*
 * Shows the clock and the time synchronisation settings, and starts synchronisations at startup,
 * on the button and from a one-second timer. Settings pass from the controls through rules_ into
 * allPropPages under the manager lock, and back the same way. A synchronisation works from a copy
 * of the stored settings, so control changes count only after Gather. The engine's work runs on
 * the task's thread, while the widgets are touched on the GUI thread alone. The device dialog
 * edits its part of allPropPages directly.
 */
#include "time_sync_page.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QShortcut>
#include <QVBoxLayout>

#include "ConsolePageIds.h"
#include "DmqManager.h"
#include "GeneralPageRules.h"
#include "page_widgets.h"

namespace {

constexpr int kTimerMs = 1000;

QLabel* Text(int id) {
    auto label = Named(new QLabel, id);
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // Wide enough for a zone text with a six-letter name, so the label does not shrink around
    // shorter texts.
    label->setMinimumWidth(
        label->fontMetrics().horizontalAdvance(QStringLiteral("(GMT+00:00) MMMMMM")));
    return label;
}

} // namespace

CSelectDevicesDlg::CSelectDevicesDlg(IDmqPageLayer& layer, QWidget* parent)
    : QDialog(parent), list_(ReportList(dmqctl::time_sync::kDevices,
                                        {QStringLiteral("List of available devices")}, true)),
      all_(CheckBox("Synchronize &all", dmqctl::time_sync::kAll)) {
    setWindowTitle(QString::fromUtf8(kCaption));
    setObjectName(ControlName(dmqctl::time_sync::kPage));
    // Replaces the extended selection that ReportList set: a plain click now toggles one row and
    // leaves the others as they are.
    list_->setSelectionMode(QAbstractItemView::MultiSelection);
    // Only the copy is made under the lock; layer.Devices() is called after it is released.
    DmqManager.Lock();
    const std::vector<std::string> chosen = allPropPages.timeSync.devices;
    DmqManager.Unlock();
    rows_ = DmqTimeSyncDeviceRows(layer.Devices(), chosen);
    for (const TimeSyncDeviceRow& row : rows_) {
        auto item = new QTreeWidgetItem({QString::fromStdString(row.text)});
        list_->addTopLevelItem(item);
        // These initial selections happen before the signals are connected, so they do not touch
        // the "Synchronize all" box, which starts unchecked.
        item->setSelected(row.selected);
    }
    QPushButton* ok = PushButton("&OK", dmqctl::time_sync::kOk);
    QPushButton* cancel = PushButton("&Cancel", dmqctl::time_sync::kCancel);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Connected to clicked, which setChecked does not emit. So when a deselected row clears the
    // box below, the remaining selection survives.
    connect(all_, &QCheckBox::clicked, this, [this](bool on) {
        if (on)
            list_->selectAll();
        else
            list_->clearSelection();
    });
    // A row the user deselects clears "Synchronize all".
    connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection&, const QItemSelection& deselected) {
                if (!deselected.isEmpty())
                    all_->setChecked(false);
            });
    auto selectAll = new QShortcut(QKeySequence::SelectAll, list_);
    // The shortcut works only while the list itself has the focus.
    selectAll->setContext(Qt::WidgetShortcut);
    connect(selectAll, &QShortcut::activated, list_, &QTreeWidget::selectAll);
    auto buttons = new QHBoxLayout;
    buttons->addWidget(all_);
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto layout = new QVBoxLayout(this);
    layout->addWidget(list_, 1);
    layout->addLayout(buttons);
}

void CSelectDevicesDlg::accept() {
    // Row i of rows_ is item i of the list, because the constructor filled both in one loop and
    // the list is not sorted. Sorting the list would break this match.
    for (size_t i = 0; i < rows_.size(); ++i)
        rows_[i].selected = list_->topLevelItem(static_cast<int>(i))->isSelected();
    DmqManager.Lock();
    // Replaces the whole stored list, so a device without a row here is dropped from it.
    allPropPages.timeSync.devices = DmqSelectedTimeSyncDevices(rows_);
    DmqManager.Unlock();
    QDialog::accept();
}

// The order of steps matters: Build creates the controls the rest uses, and the masters must be in
// rules_ and in the combo box before Apply looks up the stored master and selects it. rules_ and
// engine_ are built from services_, which must stay declared before them.
CTimeSyncPage::CTimeSyncPage(DmqPageServices services, QWidget* parent)
    : CDmqConsolePage(DmqConsoleTab::TimeSynchronization, parent), services_(std::move(services)),
      rules_(*services_.layer),
      engine_(*services_.protocol, *services_.clock, services_.timeSyncFile) {
    Build();
    rules_.RefillMasters();
    ShowMasters();
    Apply();
    ShowClock();
    connect(&timer_, &QTimer::timeout, this, [this] { OnTimer(); });
    timer_.start(kTimerMs);
    DmqManager.Lock();
    const bool atStartup = (allPropPages.general.startupFlags & kStartupSyncTime) != 0;
    DmqManager.Unlock();
    // Passing false skips the cyclic switch and the period, so a startup synchronisation runs even
    // with cyclic mode off.
    if (atStartup)
        StartSynchronisation(false);
}

// Stores the control values while the widgets still exist. Afterwards task_, the last member
// declared, is destroyed first and joins its thread, so engine_ and services_ outlive the running
// work. Closing the page may therefore wait for a synchronisation to end.
CTimeSyncPage::~CTimeSyncPage() {
    timer_.stop();
    Gather();
}

void CTimeSyncPage::Build() {
    date_ = Text(dmqctl::time_sync::kDate);
    time_ = Text(dmqctl::time_sync::kTime);
    zone_ = Text(dmqctl::time_sync::kZone);
    cyclic_ = CheckBox("&Enable cyclic synchronization", dmqctl::time_sync::kCyclic);
    // The range binds only the arrows; a larger typed period stays in the edit.
    period_ = new CSpinEdit(dmqctl::time_sync::kPeriod, dmqctl::time_sync::kPeriodArrows,
                            CTimeSyncPageRules::kPeriodMinimum, CTimeSyncPageRules::kPeriodMaximum,
                            CTimeSyncPageRules::kPeriodChars);
    utc_ = CheckBox("Use &UTC time synchronization", dmqctl::time_sync::kUtc);
    localMaster_ = RadioButton("Use local system as time master", dmqctl::time_sync::kLocalMaster);
    deviceMaster_ =
        RadioButton("Use BACnet device as time master", dmqctl::time_sync::kDeviceMaster);
    masterLabel_ =
        Named(new QLabel(QStringLiteral("Master BACnet device")), dmqctl::time_sync::kMasterLabel);
    master_ = Named(new QComboBox, dmqctl::time_sync::kMaster);
    masterLabel_->setBuddy(master_);
    now_ = PushButton("Synchronize &now", dmqctl::time_sync::kNow);
    QPushButton* select = PushButton("Select &device", dmqctl::time_sync::kSelectDevice);
    last_ = Text(dmqctl::time_sync::kLast);
    // The build functions place controls that must already exist, so they come after all of them
    // are created. The layouts they return have no parent until they are added below.
    QGridLayout* clock = BuildClock();
    QHBoxLayout* columns = BuildColumns(select);
    auto layout = new QVBoxLayout(this);
    layout->addLayout(clock);
    layout->addLayout(columns, 1);
    ConnectControls(select);
}

// The local date, time and UTC offset, one to a row.
QGridLayout* CTimeSyncPage::BuildClock() {
    auto clock = new QGridLayout;
    const std::pair<const char*, QLabel*> texts[] = {
        {"Date", date_}, {"Time", time_}, {"UTC Offset", zone_}};
    int row = 0;
    for (const auto& [caption, label] : texts) {
        clock->addWidget(new QLabel(QString::fromUtf8(caption)), row, 0);
        clock->addWidget(label, row++, 1);
    }
    // The empty third column takes the spare width and keeps captions and values together on the
    // left.
    clock->setColumnStretch(2, 1);
    return clock;
}

// Cyclic synchronisation and mode on the left; the time master, the
// buttons and the last synchronisation on the right.
QHBoxLayout* CTimeSyncPage::BuildColumns(QPushButton* select) {
    auto cyclicGroup = new QGroupBox(QStringLiteral("Cyclic synchronization"));
    auto cyclicLayout = new QVBoxLayout(cyclicGroup);
    cyclicLayout->addWidget(cyclic_);
    auto periodRow = new QHBoxLayout;
    auto periodLabel = new QLabel(QStringLiteral("Synchronize each"));
    // The buddy is the inner edit, since that is the part that takes the typed number.
    periodLabel->setBuddy(period_->Edit());
    periodRow->addWidget(periodLabel);
    periodRow->addWidget(period_);
    periodRow->addWidget(new QLabel(QStringLiteral("hours")));
    periodRow->addStretch(1);
    cyclicLayout->addLayout(periodRow);

    auto modeGroup = new QGroupBox(QStringLiteral("Syncronization mode"));
    auto modeLayout = new QVBoxLayout(modeGroup);
    modeLayout->addWidget(utc_);

    auto masterGroup = new QGroupBox(QStringLiteral("Select time master"));
    auto masterLayout = new QVBoxLayout(masterGroup);
    masterLayout->addWidget(localMaster_);
    masterLayout->addWidget(deviceMaster_);
    auto masterRow = new QHBoxLayout;
    masterRow->addWidget(masterLabel_);
    masterRow->addWidget(master_, 1);
    masterLayout->addLayout(masterRow);

    auto lastGroup = new QGroupBox(QStringLiteral("Last synchronization time"));
    auto lastLayout = new QVBoxLayout(lastGroup);
    lastLayout->addWidget(last_);

    auto left = new QVBoxLayout;
    left->addWidget(cyclicGroup);
    left->addWidget(modeGroup);
    left->addStretch(1);
    auto right = new QVBoxLayout;
    right->addWidget(masterGroup);
    auto buttons = new QHBoxLayout;
    buttons->addWidget(now_);
    buttons->addWidget(select);
    right->addLayout(buttons);
    right->addWidget(lastGroup);
    right->addStretch(1);
    auto columns = new QHBoxLayout;
    columns->addLayout(left, 1);
    columns->addLayout(right, 1);
    return columns;
}

// Only controls that change what is enabled need a handler here. The UTC box, the period and the
// chosen master are picked up by the next ReadControls.
void CTimeSyncPage::ConnectControls(QPushButton* select) {
    connect(cyclic_, &QCheckBox::clicked, this, [this] {
        ReadControls();
        ShowEnabling();
    });
    for (QRadioButton* button : {localMaster_, deviceMaster_})
        connect(button, &QRadioButton::clicked, this, [this] {
            ReadControls();
            ShowEnabling();
        });
    connect(now_, &QPushButton::clicked, this, [this] { SynchronizeNow(); });
    connect(select, &QPushButton::clicked, this, [this] {
        // The dialog stores its result itself on OK, so nothing is read back from it.
        CSelectDevicesDlg dialog(*services_.layer, this);
        dialog.exec();
    });
}

void CTimeSyncPage::ReadControls() {
    rules_.cyclic = cyclic_->isChecked();
    rules_.utc = utc_->isChecked();
    rules_.deviceMaster = deviceMaster_->isChecked();
    // Taken over as typed; rules_.Gather turns it into a valid number.
    rules_.periodText = period_->Edit()->text().toStdString();
    rules_.masterIndex = master_->currentIndex();
}

// Must follow each refill of rules_.masters, because masterIndex is used both as an index into
// that list and as the combo box row.
void CTimeSyncPage::ShowMasters() {
    FillCombo(master_, rules_.masters, rules_.masterIndex);
}

// Disabled controls keep their values, so switching an option off and on again loses nothing.
void CTimeSyncPage::ShowEnabling() {
    master_->setEnabled(rules_.deviceMaster);
    masterLabel_->setEnabled(rules_.deviceMaster);
    period_->SetEnabled(rules_.cyclic);
}

void CTimeSyncPage::Gather() {
    ReadControls();
    DmqManager.Lock();
    rules_.Gather(allPropPages);
    DmqManager.Unlock();
    // Shows the period as it was stored: an empty edit or a 0 comes back as 1.
    period_->SetText(QString::fromStdString(rules_.periodText));
}

// Expects rules_.masters to match the combo box, since the stored master is found by its text in
// that list. The lock covers only the copy into rules_; the controls are set after it is released.
void CTimeSyncPage::Apply() {
    DmqManager.Lock();
    rules_.Apply(allPropPages);
    DmqManager.Unlock();
    cyclic_->setChecked(rules_.cyclic);
    utc_->setChecked(rules_.utc);
    (rules_.deviceMaster ? deviceMaster_ : localMaster_)->setChecked(true);
    period_->SetText(QString::fromStdString(rules_.periodText));
    master_->setCurrentIndex(rules_.masterIndex);
    ShowEnabling();
}

void CTimeSyncPage::showEvent(QShowEvent* event) {
    CDmqConsolePage::showEvent(event);
    // Brings the combo box's current choice into rules_ first, because RefillMasters keeps the
    // master that masterIndex points to. Otherwise a choice made but not yet gathered would be
    // lost.
    ReadControls();
    rules_.RefillMasters();
    ShowMasters();
    ShowClock();
}

void CTimeSyncPage::SynchronizeNow() {
    // StartSynchronisation uses the stored settings, so what the controls show has to be stored
    // first.
    Gather();
    StartSynchronisation(false);
}

// Synchronisation goes on while the page is hidden; only the clock labels wait until it is
// visible.
void CTimeSyncPage::OnTimer() {
    StartSynchronisation(true);
    if (isVisible())
        ShowClock();
}

void CTimeSyncPage::StartSynchronisation(bool cyclic) {
    // A request made during a running synchronisation is dropped, not queued. A cyclic one gets
    // its next chance at the following tick.
    if (task_.Running())
        return;
    // The work captures this copy by value, so its thread does not read allPropPages while the
    // console changes it.
    const TimeSyncSettings settings = DmqManager.CopyTimeSyncSettings();
    // Checked before the button is disabled, so ticks that are not due leave the page untouched.
    if (cyclic && ((settings.flags & kTimeSyncCyclic) == 0 || !engine_.IsDue(settings.period)))
        return;
    now_->setEnabled(false);
    // Start cannot refuse here, because Running was checked on the same thread and no other method
    // starts the task. The second function runs back on the GUI thread, where it may enable the
    // button and show the new synchronisation time.
    task_.Start([this, settings] { engine_.Synchronise(settings); },
                [this] {
                    now_->setEnabled(true);
                    ShowClock();
                });
}

void CTimeSyncPage::ShowClock() {
    const std::time_t now = services_.clock->Now();
    date_->setText(QString::fromStdString(CTimeSyncPageRules::DateText(now)));
    time_->setText(QString::fromStdString(CTimeSyncPageRules::TimeText(now)));
    zone_->setText(QString::fromStdString(CTimeSyncPageRules::ZoneText()));
    last_->setText(
        QString::fromStdString(CTimeSyncPageRules::LastSyncText(engine_.LastSynchronisation())));
}
