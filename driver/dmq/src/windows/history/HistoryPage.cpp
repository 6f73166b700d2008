// The History page's widgets and the steps they trigger.
#include "HistoryPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimeEdit>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>

#include "ConfigConsole.h"
#include "ControlName.h"
#include "DmqManager.h"
#include "GeneralPageRules.h"
#include "HistoryPageIds.h"
#include "PleaseWaitDlg.h"
#include "transfer_wait.h"

using namespace dmq::history;
namespace ids = dmqctl::history;

namespace {

// A relative time is a span, not a time of day: 02:00:00 means two hours back. A fixed 24-hour
// format keeps a locale from showing it with AM or PM.
constexpr const char* kRelativeTimeFormat = "HH:mm:ss";
// These two are rows of the indicator combo, so they must follow the order in which
// BuildBoundGroup adds its items. GatherBound stores the row number itself as the bound's relative
// flag.
constexpr int kIndicatorAbsolute = 0;
constexpr int kIndicatorRelative = 1;
// Ten characters hold the longest unsigned 32-bit number, 4294967295.
constexpr int kDaysBackLength = 10;
// The wait between two polls of a running manual transfer, looked at in
// steps so that its end is seen at once.
constexpr int kPollSteps = 10;
constexpr const char* kNoTransfer = "History transfer not available";

// The object name set here is the one Control searches for, so a widget made without Named can't
// be found by its id.
template <typename Widget> Widget* Named(Widget* widget, int id) {
    widget->setObjectName(ControlName(id));
    return widget;
}

QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

// Reads date and time as local time, as LocalOf does on the way back, so a moment survives the
// round trip through the settings.
time_t SecondsOf(const QDate& date, const QTime& time) {
    return static_cast<time_t>(QDateTime(date, time).toSecsSinceEpoch());
}

QDateTime LocalOf(time_t moment) {
    return QDateTime::fromSecsSinceEpoch(static_cast<qint64>(moment));
}

// Signals are blocked because the toggled handler of force2001Box_ would otherwise record a change
// made by the program as the user's choice.
void SetChecked(QAbstractButton* button, bool checked) {
    QSignalBlocker quiet(button);
    button->setChecked(checked);
}

// Checks one radio of a pair, or neither.
void CheckOne(QRadioButton* first, QRadioButton* second, int which) {
    // Qt refuses to uncheck the checked button of an exclusive group, so exclusivity is switched
    // off while both are cleared. Without this, a value of -1 could not leave the pair empty.
    for (QRadioButton* radio : {first, second}) {
        radio->setAutoExclusive(false);
        SetChecked(radio, false);
    }
    if (which == 0)
        SetChecked(first, true);
    else if (which == 1)
        SetChecked(second, true);
    first->setAutoExclusive(true);
    second->setAutoExclusive(true);
}

} // namespace

// The order matters: the handlers and the first refresh use widgets that BuildWidgets creates. The
// indicators got their first row before Connect, so no signal has set the look of the bounds and
// it is set by hand here.
CHistoryPage::CHistoryPage(const HistoryPageEnv& env, HistorySettings& settings, QWidget* parent)
    : CDmqConsolePage(DmqConsoleTab::History, parent), env_(env), settings_(settings) {
    BuildWidgets();
    Connect();
    EnableEntryControls(false);
    RefreshBoundLook(start_);
    RefreshBoundLook(end_);
    uint32_t startup = 0;
    {
        // The lock covers just the read of the flags and is released before the manager is
        // started.
        CDmqManagerLock hold;
        startup = allPropPages.general.startupFlags;
    }
    // The console, and so this page, is made once per start of the driver.
    if ((startup & kStartupTransferHistory) != 0) {
        // The result is not looked at, so a refused start shows no box here. A manual transfer
        // passes true instead and reports the refusal.
        if (std::shared_ptr<CHistoryManager> manager = Manager())
            manager->Start(false, nullptr);
    }
}

// Null when the environment has no manager function or the function gives none, so callers check
// the result. The shared pointer keeps the manager alive while a caller uses it.
std::shared_ptr<CHistoryManager> CHistoryPage::Manager() const {
    return env_.manager ? env_.manager() : nullptr;
}

// Searches the whole widget tree below the page, so it also finds controls inside the group boxes.
// Null when no widget has that id.
QWidget* CHistoryPage::Control(int id) const {
    return findChild<QWidget*>(ControlName(id));
}

void CHistoryPage::BuildWidgets() {
    // Three columns over the two bounds, to fit the console's tab.
    auto bounds = new QHBoxLayout;
    bounds->addWidget(BuildBoundGroup("Start date and time", start_, ids::kStartDate,
                                      ids::kStartTime, ids::kStartIndicator, ids::kStartDaysBack));
    bounds->addWidget(BuildBoundGroup("End date and time", end_, ids::kEndDate, ids::kEndTime,
                                      ids::kEndIndicator, ids::kEndDaysBack));
    // Adding the groups to the page's layout makes the page their parent, which then deletes them.
    auto layout = new QGridLayout(this);
    layout->addWidget(BuildDeviceGroup(), 0, 0);
    layout->addWidget(BuildLimitGroup(), 1, 0);
    // The object list fills both upper rows of the middle column, the one that also takes the
    // spare width.
    layout->addWidget(BuildObjectsGroup(), 0, 1, 2, 1);
    layout->addWidget(BuildTransferGroup(), 0, 2, 2, 1);
    layout->addLayout(bounds, 2, 0, 1, 3);
    layout->setColumnStretch(1, 1);
    // Qt links widgets of the same window only, so this follows the layout, which has given them a
    // common parent. The pairs form one chain; a new control has to be put between two neighbours
    // by changing their pair.
    setTabOrder(devices_, force2001Box_);
    setTabOrder(force2001Box_, trendMode_);
    setTabOrder(trendMode_, dataMode_);
    setTabOrder(dataMode_, limitBox_);
    setTabOrder(limitBox_, byCount_);
    setTabOrder(byCount_, byTime_);
    setTabOrder(byTime_, limit_);
    setTabOrder(limit_, controlTag_);
    setTabOrder(controlTag_, lastTransfer_);
    setTabOrder(lastTransfer_, objects_);
    setTabOrder(objects_, selectAll_);
    setTabOrder(selectAll_, unselectAll_);
    setTabOrder(unselectAll_, start_.indicator);
    setTabOrder(start_.indicator, start_.date);
    // The date and the days-back field are both in the chain although one of them is hidden; Tab
    // skips the hidden one.
    setTabOrder(start_.date, start_.daysBack);
    setTabOrder(start_.daysBack, start_.time);
    setTabOrder(start_.time, end_.indicator);
    setTabOrder(end_.indicator, end_.date);
    setTabOrder(end_.date, end_.daysBack);
    setTabOrder(end_.daysBack, end_.time);
    setTabOrder(end_.time, getHistory_);
}

QWidget* CHistoryPage::BuildDeviceGroup() {
    auto group = new QGroupBox(QStringLiteral("Select BACnet Device"));
    devices_ = Named(new QComboBox, ids::kDevices);
    devices_->setMinimumContentsLength(10);
    force2001Box_ =
        Named(new QCheckBox(QStringLiteral("Force use of 2001 standard mode")), ids::kForce2001);
    auto modes = new QGroupBox(QStringLiteral("Definition mode"));
    trendMode_ = Named(new QRadioButton(QStringLiteral("Trend objects")), ids::kTrendObjects);
    dataMode_ = Named(new QRadioButton(QStringLiteral("Data objects")), ids::kDataObjects);
    modes->setFlat(true);
    auto modeLayout = new QHBoxLayout(modes);
    modeLayout->setContentsMargins(0, 2, 0, 0);
    modeLayout->addWidget(trendMode_);
    modeLayout->addWidget(dataMode_);
    auto layout = new QVBoxLayout(group);
    layout->addWidget(devices_);
    layout->addWidget(force2001Box_);
    layout->addWidget(modes);
    return group;
}

QWidget* CHistoryPage::BuildLimitGroup() {
    auto group = new QGroupBox;
    limitBox_ =
        Named(new QCheckBox(QStringLiteral("Limit history transfer session")), ids::kLimitSession);
    byCount_ = Named(new QRadioButton(QStringLiteral("by record count")), ids::kByRecordCount);
    byTime_ = Named(new QRadioButton(QStringLiteral("by transfer time")), ids::kByTransferTime);
    limitLabel_ = new QLabel(QStringLiteral("Limit to"));
    limit_ = Named(new QSpinBox, ids::kLimit);
    // GatherEntry and ApplyEntry clamp to the same maximum before they set a value; the range
    // itself lifts a value that is too small.
    limit_->setRange(kLimitMinimum, kLimitMaximum);
    limit_->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    limit_->findChild<QLineEdit*>()->setMaxLength(kLimitLength);
    limitLabel_->setBuddy(limit_);
    unit_ = Named(new QLabel, ids::kLimitUnit);
    // Room for "seconds" is reserved so that the row doesn't shift when SetLimitKind changes or
    // empties the unit.
    unit_->setMinimumWidth(unit_->fontMetrics().horizontalAdvance(QStringLiteral("seconds")));
    auto kinds = new QHBoxLayout;
    kinds->addWidget(byCount_);
    kinds->addWidget(byTime_);
    auto amount = new QHBoxLayout;
    amount->addWidget(limitLabel_);
    amount->addWidget(limit_);
    amount->addWidget(unit_);
    amount->addStretch(1);
    auto layout = new QVBoxLayout(group);
    layout->addWidget(limitBox_);
    layout->addLayout(kinds);
    layout->addLayout(amount);
    return group;
}

QWidget* CHistoryPage::BuildTransferGroup() {
    auto group = new QWidget;
    controlTag_ = Named(new QComboBox, ids::kControlTag);
    controlTag_->setMinimumContentsLength(14);
    lastTransfer_ = Named(new QLineEdit, ids::kLastTransfer);
    lastTransfer_->setReadOnly(true);
    lastTransfer_->setMinimumWidth(
        lastTransfer_->fontMetrics().horizontalAdvance(QStringLiteral("00/00/0000 00:00:00  ")));
    test_ = Named(new QPushButton(QStringLiteral("Test")), ids::kTest);
    test_->setVisible(false);
    getHistory_ = Named(new QPushButton(QStringLiteral("Get history")), ids::kGetHistory);
    // In a dialog, push buttons are auto-default and Enter could press them; a transfer has to be
    // started on purpose.
    getHistory_->setAutoDefault(false);
    auto tagLabel = new QLabel(QStringLiteral("Select tag for history log"));
    tagLabel->setBuddy(controlTag_);
    auto lastLabel = new QLabel(QStringLiteral("Last history transfer"));
    lastLabel->setBuddy(lastTransfer_);
    auto layout = new QVBoxLayout(group);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tagLabel);
    layout->addWidget(controlTag_);
    layout->addSpacing(8);
    layout->addWidget(lastLabel);
    layout->addWidget(lastTransfer_);
    layout->addWidget(test_);
    layout->addStretch(1);
    layout->addWidget(getHistory_, 0, Qt::AlignRight);
    return group;
}

QWidget* CHistoryPage::BuildObjectsGroup() {
    auto group = new QGroupBox(QStringLiteral("Select objects"));
    objects_ = Named(new QListWidget, ids::kObjects);
    // A click toggles one row and leaves the others alone, so several objects can be chosen
    // without a modifier key.
    objects_->setSelectionMode(QAbstractItemView::MultiSelection);
    // Sorting means that a row number says nothing about the order in which names were added, so
    // the stored selection is matched by text.
    objects_->setSortingEnabled(true);
    objects_->setToolTip(QStringLiteral("List of objects"));
    selectAll_ = Named(new QPushButton(QStringLiteral("Select all")), ids::kSelectAll);
    unselectAll_ = Named(new QPushButton(QStringLiteral("Unselect all")), ids::kUnselectAll);
    for (QPushButton* button : {selectAll_, unselectAll_})
        button->setAutoDefault(false);
    auto buttons = new QHBoxLayout;
    buttons->addWidget(selectAll_);
    buttons->addWidget(unselectAll_);
    buttons->addStretch(1);
    auto layout = new QVBoxLayout(group);
    layout->addWidget(objects_, 1);
    layout->addLayout(buttons);
    return group;
}

// Creates the controls of one bound and hands them back through bound. The two labels stay empty
// until RefreshBoundLook gives them their texts.
QWidget* CHistoryPage::BuildBoundGroup(const char* title, BoundControls& bound, int dateId,
                                       int timeId, int indicatorId, int daysId) {
    auto group = new QGroupBox(QString::fromUtf8(title));
    bound.indicator = Named(new QComboBox, indicatorId);
    bound.indicator->addItems({QStringLiteral("Absolute"), QStringLiteral("Relative")});
    bound.date = Named(new QDateEdit(QDate::currentDate()), dateId);
    bound.date->setCalendarPopup(true);
    bound.daysBack = Named(new QLineEdit, daysId);
    bound.daysBack->setMaxLength(kDaysBackLength);
    bound.time = Named(new QTimeEdit(QTime::currentTime()), timeId);
    bound.dateLabel = new QLabel;
    bound.timeLabel = new QLabel;
    auto indicator = new QLabel(QStringLiteral("Indicator"));
    indicator->setBuddy(bound.indicator);
    auto layout = new QGridLayout(group);
    layout->addWidget(indicator, 0, 0);
    layout->addWidget(bound.indicator, 0, 1);
    layout->addWidget(bound.dateLabel, 1, 0);
    layout->addWidget(bound.date, 1, 1);
    // Shares the grid cell with the date field; RefreshBoundLook shows one of the two at a time.
    layout->addWidget(bound.daysBack, 1, 1);
    layout->addWidget(bound.timeLabel, 1, 2);
    layout->addWidget(bound.time, 1, 3);
    layout->setColumnStretch(1, 1);
    return group;
}

// The radios and the limit box use clicked, which comes from the user alone, so the setters can
// change them without calling themselves again. The combos and force2001Box_ also signal changes
// made by the program, which is why code that sets devices_ or that box blocks signals first.
void CHistoryPage::Connect() {
    connect(devices_, &QComboBox::currentIndexChanged, this,
            [this] { SelectDevice(devices_->currentText().toStdString()); });
    connect(force2001Box_, &QCheckBox::toggled, this, [this](bool on) { force2001_ = on ? 1 : 0; });
    connect(trendMode_, &QRadioButton::clicked, this, [this] { SetDefinitionMode(kTrendObjects); });
    connect(dataMode_, &QRadioButton::clicked, this, [this] { SetDefinitionMode(kDataObjects); });
    connect(limitBox_, &QCheckBox::clicked, this, [this](bool on) { SetLimitSession(on ? 1 : 0); });
    connect(byCount_, &QRadioButton::clicked, this, [this] { SetLimitKind(kByRecordCount); });
    connect(byTime_, &QRadioButton::clicked, this, [this] { SetLimitKind(kByTransferTime); });
    connect(selectAll_, &QPushButton::clicked, this, [this] { SelectAll(true); });
    connect(unselectAll_, &QPushButton::clicked, this, [this] { SelectAll(false); });
    connect(start_.indicator, &QComboBox::currentIndexChanged, this,
            [this] { RefreshBoundLook(start_); });
    connect(end_.indicator, &QComboBox::currentIndexChanged, this,
            [this] { RefreshBoundLook(end_); });
    connect(getHistory_, &QPushButton::clicked, this, [this] { OnGetHistory(); });
}

// The lists are read anew at each showing, so devices and tags that came or went meanwhile are
// taken into account.
void CHistoryPage::showEvent(QShowEvent* event) {
    CDmqConsolePage::showEvent(event);
    RefreshLists();
}

void CHistoryPage::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        // An ignored key would travel up to the surrounding dialog, where Escape closes it and
        // Enter presses its default button.
        event->accept();
        return;
    default:
        CDmqConsolePage::keyPressEvent(event);
    }
}

// Fills the combos first, then selects the stored device, which must already be in the list to be
// found.
void CHistoryPage::RefreshLists() {
    FillDeviceCombo();
    FillTagCombo();
    // From here on the combos show real choices and Gather may store them. It is set after both
    // are filled, so a Gather before the first showing can't replace the stored device and tag
    // with empty names.
    listed_ = true;
    ShowLastTransfer();
    std::string selected;
    {
        // The name is copied so that the lock is free again before SelectDevice fills widgets and
        // takes the lock itself.
        CDmqManagerLock hold;
        selected = settings_.selectedDevice;
    }
    SelectDevice(selected);
    // Needed even after SelectDevice, which returns early when the device is unchanged and doesn't
    // touch the bounds or the control tag.
    Apply();
}

void CHistoryPage::FillDeviceCombo() {
    const std::vector<std::string> names = KnownDeviceNames(*env_.protocol);
    {
        // Clearing the combo and adding its first item both change the current row. Unblocked,
        // those signals would switch the page to the first device.
        QSignalBlocker quiet(devices_);
        devices_->clear();
        for (const std::string& name : names)
            devices_->addItem(Text(name));
        // The stored device is looked up whole: a prefix would let "12"
        // stand for device 120.
        devices_->setCurrentIndex(devices_->findText(Text(currentDevice_), Qt::MatchFixedString));
    }
    // The current device is no longer known, so the page falls back to none. The value "?" is left
    // alone: it differs from an empty name, so a following SelectDevice with an empty name still
    // does its work instead of returning early.
    if (devices_->currentIndex() < 0 && currentDevice_ != "?") {
        currentDevice_.clear();
        EnableEntryControls(false);
    }
    CDmqManagerLock hold;
    DropUnknownEntries(settings_, names);
}

void CHistoryPage::FillTagCombo() {
    controlTag_->clear();
    if (env_.hostClient == kNoHostClient)
        env_.messages->Ask("Brxpro is not Active", CConfigConsole::kCaption, plxprompt::Buttons::Ok,
                           plxprompt::Icon::Stop);
    // Reached without a host client too: the box above informs the user but doesn't end the
    // method.
    std::vector<std::string> names = DigitalTagNames(*env_.host, env_.hostClient);
    // This compares bytes, so capitals come before small letters: "Zone" stands before "alarm".
    std::sort(names.begin(), names.end());
    for (const std::string& name : names)
        controlTag_->addItem(Text(name));
    // Adding the first item to an empty combo selects it. No tag may look chosen until Apply looks
    // up the stored one.
    controlTag_->setCurrentIndex(-1);
}

void CHistoryPage::ShowLastTransfer() {
    const std::shared_ptr<CHistoryManager> manager = Manager();
    lastTransfer_->setText(manager ? Text(LastTransferText(manager->GetLastTransferTime()))
                                   : QString());
}

// Switches the page to another device: saves the old device's entry, resets the state, then loads
// the new entry, creating it if needed. An empty or unknown name leaves no device selected.
void CHistoryPage::SelectDevice(const std::string& name) {
    if (name == currentDevice_)
        return;
    // Must run before the state and currentDevice_ change, since it stores what the widgets show
    // under the old name.
    GatherEntry();
    objects_->clearSelection();
    // -1 means not set. It also keeps SetDefinitionMode from returning early: if the old and new
    // devices both use mode 1, the list must still be refilled with the new device's objects.
    force2001_ = definitionMode_ = limitSession_ = limitKind_ = -1;
    const int index = name.empty() ? -1 : devices_->findText(Text(name), Qt::MatchFixedString);
    {
        // The handler of the combo calls this method, so its signal is held back here.
        QSignalBlocker quiet(devices_);
        devices_->setCurrentIndex(index);
    }
    // Takes the combo's spelling, as the search ignores case: a stored "plant a" becomes "Plant A"
    // when the list has it so.
    currentDevice_ = index >= 0 ? devices_->itemText(index).toStdString() : std::string();
    if (!currentDevice_.empty()) {
        CDmqManagerLock hold;
        // Makes sure that ApplyEntry below and later GatherEntry calls find an entry to work with.
        FindOrAddEntry(settings_, currentDevice_);
    }
    EnableEntryControls(!currentDevice_.empty());
    ApplyEntry();
}

// Enabling leaves the limit controls as they are, because they depend on the entry's own flag,
// which ApplyEntry sets afterwards. Disabling switches them off through SetLimitSession.
void CHistoryPage::EnableEntryControls(bool enable) {
    for (QWidget* control :
         {static_cast<QWidget*>(force2001Box_), static_cast<QWidget*>(trendMode_),
          static_cast<QWidget*>(dataMode_), static_cast<QWidget*>(limitBox_)})
        control->setEnabled(enable);
    if (!enable)
        SetLimitSession(-1);
}

void CHistoryPage::SetDefinitionMode(int mode) {
    // A click on the mode already active ends here, so it doesn't refill the list and lose the
    // selected objects.
    if (mode == definitionMode_)
        return;
    definitionMode_ = mode;
    // The mode is also the position in the pair: 0 checks trendMode_, 1 checks dataMode_ and -1
    // neither.
    CheckOne(trendMode_, dataMode_, mode);
    // The old names go before the device number is looked at, so the list stays empty when the
    // name yields none.
    objects_->clear();
    uint32_t instance = 0;
    if (!DeviceInstanceOf(currentDevice_, instance))
        return;
    for (const std::string& name : ObjectNamesOf(*env_.protocol, instance, mode))
        objects_->addItem(Text(name));
}

// Keeps the flag as given, with -1 for not set, but treats anything other than 1 as off for the
// widgets.
void CHistoryPage::SetLimitSession(int flag) {
    limitSession_ = flag;
    const bool on = flag == 1;
    SetChecked(limitBox_, on);
    for (QWidget* control : {static_cast<QWidget*>(limitLabel_), static_cast<QWidget*>(byCount_),
                             static_cast<QWidget*>(byTime_), static_cast<QWidget*>(limit_),
                             static_cast<QWidget*>(unit_)})
        control->setEnabled(on);
}

void CHistoryPage::SetLimitKind(int kind) {
    limitKind_ = kind;
    CheckOne(byCount_, byTime_, kind);
    unit_->setText(Text(LimitUnitText(kind)));
}

void CHistoryPage::SelectAll(bool select) {
    if (select)
        objects_->selectAll();
    else
        objects_->clearSelection();
}

// Writes the widgets into the settings entry of the current device. Does nothing without a device
// or when the settings hold no entry for it; it doesn't create one.
void CHistoryPage::GatherEntry() {
    if (currentDevice_.empty() || currentDevice_ == "?")
        return;
    const uint32_t limit = ParseLimitText(limit_->text().toStdString());
    // The minimum is taken on unsigned values, before the conversion: 3000000000 would otherwise
    // become a negative int and end up as the smallest limit.
    limit_->setValue(static_cast<int>(std::min<uint32_t>(limit, kLimitMaximum)));
    std::vector<std::string> names;
    for (int row = 0; row < objects_->count(); ++row) {
        if (objects_->item(row)->isSelected())
            names.push_back(objects_->item(row)->text().toStdString());
    }
    CDmqManagerLock hold;
    HistoryDeviceItem* entry = FindEntry(settings_, currentDevice_);
    if (entry == nullptr)
        return;
    // Pairs the state with the field it belongs to. States of -1 leave the stored value alone:
    // with 1, 0, -1 and -1, the first two fields are written and the limit fields keep what they
    // had.
    for (auto [state, field] : {std::pair{force2001_, &entry->force2001},
                                {definitionMode_, &entry->definitionMode},
                                {limitSession_, &entry->limitSession},
                                {limitKind_, &entry->limitKind}}) {
        if (state >= 0)
            *field = static_cast<uint32_t>(state);
    }
    entry->limit = limit;
    entry->objectNames = std::move(names);
}

// Shows the stored entry of the current device, or the unset state when there is none.
void CHistoryPage::ApplyEntry() {
    std::optional<HistoryDeviceItem> entry;
    if (!currentDevice_.empty()) {
        CDmqManagerLock hold;
        // The entry is copied, so nothing below depends on a pointer into the settings after this
        // lock is released.
        if (const HistoryDeviceItem* found = FindEntry(settings_, currentDevice_))
            entry = *found;
    }
    if (!entry) {
        SetChecked(force2001Box_, false);
        SetDefinitionMode(-1);
        SetLimitSession(-1);
        SetLimitKind(-1);
        return;
    }
    // Set by hand, because SetChecked silences the handler that would normally update it.
    force2001_ = static_cast<int>(entry->force2001);
    SetChecked(force2001Box_, entry->force2001 != 0);
    // Comes before the objects are selected, since a change of mode empties and refills the list.
    SetDefinitionMode(static_cast<int>(entry->definitionMode));
    SetLimitSession(static_cast<int>(entry->limitSession));
    SetLimitKind(static_cast<int>(entry->limitKind));
    limit_->setValue(static_cast<int>(std::min<uint32_t>(entry->limit, kLimitMaximum)));
    // When the mode was unchanged the list kept its old selection, which would otherwise mix with
    // the stored one.
    objects_->clearSelection();
    // A stored name that the list doesn't have is passed over. As GatherEntry stores the selected
    // rows alone, its next run drops that name from the entry.
    for (const std::string& name : entry->objectNames) {
        for (int row = 0; row < objects_->count(); ++row) {
            if (SameName(objects_->item(row)->text().toStdString(), name)) {
                objects_->item(row)->setSelected(true);
                break;
            }
        }
    }
}

// Stores the absolute and the relative fields alike, whichever the indicator shows, so switching
// it back later finds the other values again.
void CHistoryPage::GatherBound(const BoundControls& controls, HistoryBound& bound) const {
    // A combo without a current row gives -1, which becomes 0, absolute.
    bound.relative = static_cast<uint32_t>(std::max(0, controls.indicator->currentIndex()));
    bound.relativeDay = ParseLimitText(controls.daysBack->text().toStdString());
    // Local midnight of the chosen day; the time of day is kept apart from it.
    bound.date = SecondsOf(controls.date->date(), QTime(0, 0));
    // A full moment built on the time editor's own date. Its day has no meaning: ApplyBound reads
    // back just the clock part, so 14:30 returns as 14:30.
    bound.timeOfDay = SecondsOf(controls.time->date(), controls.time->time());
}

void CHistoryPage::ApplyBound(const BoundControls& controls, const HistoryBound& bound) {
    // A stored value other than 1 counts as absolute.
    controls.indicator->setCurrentIndex(bound.relative == 1 ? kIndicatorRelative
                                                            : kIndicatorAbsolute);
    controls.daysBack->setText(QString::number(bound.relativeDay));
    controls.date->setDate(LocalOf(bound.date).date());
    controls.time->setTime(LocalOf(bound.timeOfDay).time());
}

void CHistoryPage::RefreshBoundLook(const BoundControls& controls) {
    const bool relative = controls.indicator->currentIndex() == kIndicatorRelative;
    controls.date->setVisible(!relative);
    controls.daysBack->setVisible(relative);
    // A temporary editor supplies the locale's default format, since the relative format has
    // replaced the one this editor started with.
    controls.time->setDisplayFormat(relative ? QString::fromUtf8(kRelativeTimeFormat)
                                             : QTimeEdit().displayFormat());
    controls.dateLabel->setText(relative ? QStringLiteral("Days back") : QStringLiteral("Date"));
    controls.timeLabel->setText(relative ? QStringLiteral("Time back") : QStringLiteral("Time"));
}

void CHistoryPage::Gather() {
    // Held throughout so that the settings change as one step. GatherEntry takes the lock again on
    // the same thread, which it has to allow.
    CDmqManagerLock hold;
    // Before the first showing the combo is empty, which must not be mistaken for "no device
    // chosen".
    if (listed_)
        settings_.selectedDevice =
            devices_->currentIndex() < 0 ? std::string() : devices_->currentText().toStdString();
    GatherEntry();
    GatherBound(start_, settings_.start);
    GatherBound(end_, settings_.end);
    if (listed_)
        settings_.controlTag = controlTag_->currentIndex() < 0
                                   ? std::string()
                                   : controlTag_->currentText().toStdString();
    // Runs after the tag name is stored, and also when the lists were never filled; the stored
    // name is used then. The returned id replaces the old one.
    settings_.controlTagId = ResubscribeControlTag(*env_.host, env_.hostClient,
                                                   settings_.controlTagId, settings_.controlTag);
}

void CHistoryPage::Apply() {
    CDmqManagerLock hold;
    ApplyEntry();
    ApplyBound(start_, settings_.start);
    ApplyBound(end_, settings_.end);
    // A stored tag that the list lacks gives -1 and leaves the combo without a choice.
    controlTag_->setCurrentIndex(
        controlTag_->findText(Text(settings_.controlTag), Qt::MatchFixedString));
    // The subscription held so far goes first: the tag may have been
    // renamed or imported since, and the host keeps every subscription.
    CancelControlTag(*env_.host, env_.hostClient, settings_.controlTagId);
    // Overwrites the id just cancelled, so the two calls can't change places.
    settings_.controlTagId = SubscribeControlTag(*env_.host, env_.hostClient, settings_.controlTag);
    // The indicator signals only when its row changes, so the look is refreshed here for the case
    // that it didn't.
    RefreshBoundLook(start_);
    RefreshBoundLook(end_);
}

void CHistoryPage::OnGetHistory() {
    // The message pump below may deliver a second click.
    if (transferring_)
        return;
    transferring_ = true;
    // Puts what the page shows into the settings before the manager is asked to start.
    Gather();
    // Held for the whole transfer, so that the driver's jobs ending meanwhile
    // leave the object this handler polls.
    if (const std::shared_ptr<CHistoryManager> manager = Manager())
        RunManualTransfer(*manager);
    else
        env_.messages->Ask(kNoTransfer, "Error", plxprompt::Buttons::Ok, plxprompt::Icon::Stop);
    ShowLastTransfer();
    // RunManualTransfer comes back here from its early returns as well, so the button works again
    // after a refused or stopped transfer.
    transferring_ = false;
}

// Starts a transfer and stays in this loop until it ends, pumping messages so that the console
// keeps reacting. The progress dialog is local and goes away on every return.
void CHistoryPage::RunManualTransfer(CHistoryManager& manager) {
    CPleaseWaitDlg progress(window());
    progress.SetProgress("Transfer in progress...", 0);
    if (!manager.Start(true, nullptr)) {
        env_.messages->Ask("Transfer already running", "Error", plxprompt::Buttons::Ok,
                           plxprompt::Icon::Stop);
        return;
    }
    while (manager.IsRunning()) {
        // The console is ending: the transfer ends with this handler, and no
        // report opens a box the ending console would wait for.
        if (!PumpMessages()) {
            manager.Stop();
            return;
        }
        const ProgressView view = ProgressViewOf(manager.GetProgress());
        progress.SetProgress(view.text, view.percent);
        if (progress.IsCancelled()) {
            // The click is used up before the question is asked; otherwise a "No" would bring the
            // same question back in the next round.
            progress.ResetCancel();
            // Only "Yes" cancels. The loop then goes on until the manager stops running, so a
            // cancelled transfer also reaches the final report.
            if (env_.messages->Ask("Do you want to abort history transfer?", "Confirmation",
                                   plxprompt::Buttons::YesNoCancel,
                                   plxprompt::Icon::Question) == plxprompt::Answer::Yes)
                manager.Cancel();
        }
        WaitForTransferStep([&manager] { return manager.IsRunning(); }, kPollMs, kPollSteps);
    }
    // Read once more, as the transfer may have moved on after the last look in the loop. The bar
    // and the report use this one copy and so agree.
    const HistoryProgress done = manager.GetProgress();
    const ProgressView view = ProgressViewOf(done);
    progress.SetProgress(view.text, view.percent);
    env_.messages->Ask(EndOfTransferText(done), "End of transfer", plxprompt::Buttons::Ok,
                       plxprompt::Icon::Question);
}
