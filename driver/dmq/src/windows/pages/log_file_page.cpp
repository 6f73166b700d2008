/*
 * Edits the driver log's switches, limits and information level, and in a separate dialog the
 * filter of message types. The page passes values through rules_: ReadControls fills it from the
 * controls, Gather stores it in allPropPages, and Apply loads it and sets the controls. The dialog
 * bypasses rules_ and works on the stored filter itself. Access to the shared settings is made
 * under the DmqManager lock.
 */
#include "log_file_page.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "ConsolePageIds.h"
#include "DmqManager.h"
#include "page_widgets.h"

namespace {

// Character width handed to the three spin edits, which share it so that they look alike.
constexpr int kSizeChars = 4;

// Caption and control id of one level button; its place in the table below is the level value.
struct LevelButton {
    const char* text;
    int id;
};
// The information levels 0 to 3 in this order.
constexpr LevelButton kLevels[] = {{"&Trace", dmqctl::log_file::kTrace},
                                   {"&Normal", dmqctl::log_file::kNormal},
                                   {"&Info", dmqctl::log_file::kInfo},
                                   {"&Low info", dmqctl::log_file::kLowInfo}};

// Puts caption, edit and unit on one line. The layout makes the returned widget the parent of the
// parts, so deleting the row deletes them too. The buddy is the inner edit field, because that is
// what takes the input.
QWidget* LimitRow(CSpinEdit* edit, const char* label, const char* unit) {
    auto row = new QWidget;
    auto layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto caption = new QLabel(QString::fromUtf8(label));
    caption->setBuddy(edit->Edit());
    layout->addWidget(caption);
    layout->addWidget(edit);
    layout->addWidget(new QLabel(QString::fromUtf8(unit)));
    layout->addStretch(1);
    return row;
}

// Stacks the widgets in a titled box that becomes their parent; nested groups such as the size
// limits are built the same way.
QGroupBox* Group(const char* title, std::initializer_list<QWidget*> widgets) {
    auto group = new QGroupBox(QString::fromUtf8(title));
    auto layout = new QVBoxLayout(group);
    for (QWidget* widget : widgets)
        layout->addWidget(widget);
    return group;
}

} // namespace

CLogFilterDlg::CLogFilterDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QString::fromUtf8(kCaption));
    setObjectName(ControlName(dmqctl::log_file::kPage));
    // The filter is copied under the lock and the dialog works on the copy. The settings are not
    // written until accept, so Cancel has nothing to undo.
    DmqManager.Lock();
    const uint32_t filter = allPropPages.log.messageFilter;
    DmqManager.Unlock();
    const char* captions[] = {"Device Communication", "Brelix Communication",
                              "Brelix Communication"};
    std::array<QVBoxLayout*, 3> groups{};
    auto columns = new QHBoxLayout;
    for (size_t i = 0; i < groups.size(); ++i) {
        auto group = new QGroupBox(QString::fromUtf8(captions[i]));
        groups[i] = new QVBoxLayout(group);
        columns->addWidget(group);
    }
    QCheckBox* all = nullptr;
    // The table ties a box to its caption, id, filter bit and group. Boxes are stored by table
    // index, which accept relies on, so boxes_ needs a place for every table entry.
    const auto& table = DmqLogFilterBoxes();
    for (size_t i = 0; i < table.size(); ++i) {
        boxes_[i] = CheckBox(table[i].text, table[i].id);
        // A bit number selects one flag: bit 3 gives the mask 8, so a filter of 10 ticks the boxes
        // of bits 1 and 3.
        boxes_[i]->setChecked((filter & (1u << table[i].bit)) != 0);
        // A negative group marks the box that switches the others. It goes to the bottom row and
        // not into a column, and the table must contain it, since its pointer is used below.
        if (table[i].group < 0)
            all = boxes_[i];
        else
            groups[table[i].group]->addWidget(boxes_[i]);
    }
    auto buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("&OK"));
    buttons->button(QDialogButtonBox::Ok)->setObjectName(ControlName(dmqctl::log_file::kFilterOk));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("&Cancel"));
    buttons->button(QDialogButtonBox::Cancel)
        ->setObjectName(ControlName(dmqctl::log_file::kFilterCancel));
    // Connecting to QDialog::accept still runs the override in this class, as accept is virtual.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The clicked signal comes from the user and not from setChecked, so changing the other boxes
    // here does not trigger further rounds.
    connect(all, &QCheckBox::clicked, this, [this, all](bool on) {
        for (QCheckBox* box : boxes_) {
            if (box != all)
                box->setChecked(on);
        }
    });
    auto bottom = new QHBoxLayout;
    // Both rows of the dialog get their parent when they are added to the outer layout below.
    bottom->addWidget(all);
    bottom->addStretch(1);
    bottom->addWidget(buttons);
    auto layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addLayout(bottom);
}

// Rebuilds the filter from the ticked boxes, stores it and then closes the dialog. The base call
// comes last, after the lock is released.
void CLogFilterDlg::accept() {
    uint32_t filter = 0;
    const auto& table = DmqLogFilterBoxes();
    for (size_t i = 0; i < table.size(); ++i) {
        if (boxes_[i]->isChecked())
            filter |= 1u << table[i].bit;
    }
    DmqManager.Lock();
    // The bits this dialog manages are cleared before the new ones are set, otherwise an unticked
    // box would keep its old bit. Bits outside the two masks stay as they were.
    allPropPages.log.messageFilter =
        (allPropPages.log.messageFilter & ~(kMessageTypeBits | kRecordAllMessages)) | filter;
    DmqManager.Unlock();
    QDialog::accept();
}

// The rules take the layer from the services_ member, since the parameter has already been moved
// from. The layer must be set, because it is dereferenced here.
CLogFilePage::CLogFilePage(DmqPageServices services, QWidget* parent)
    : CDmqConsolePage(DmqConsoleTab::LogFile, parent), services_(std::move(services)),
      rules_(*services_.layer) {
    Build();
    Apply();
}

// The page hands its settings to the driver log once more as it goes.
CLogFilePage::~CLogFilePage() {
    // Qt deletes the child controls later, in the QWidget destructor, so they can still be read at
    // this point.
    Gather();
}

void CLogFilePage::Build() {
    // The controls are made before the groups that take them in; until then they have no parent.
    online_ = CheckBox("Enable online log", dmqctl::log_file::kOnline);
    onlineBySize_ = CheckBox("Limit online log file size", dmqctl::log_file::kOnlineBySize);
    onlineSize_ = new CSpinEdit(dmqctl::log_file::kOnlineSize, dmqctl::log_file::kOnlineSizeArrows,
                                kOnlineSizeRange.minimum, kOnlineSizeRange.maximum, kSizeChars);
    historical_ = CheckBox("Enable historical log", dmqctl::log_file::kHistorical);
    historicalBySize_ =
        CheckBox("Limit historical log file by size ", dmqctl::log_file::kHistoricalBySize);
    historicalSize_ =
        new CSpinEdit(dmqctl::log_file::kHistoricalSize, dmqctl::log_file::kHistoricalSizeArrows,
                      kHistoricalSizeRange.minimum, kHistoricalSizeRange.maximum, kSizeChars);
    bySessions_ = CheckBox("Limit historical log file by sessions", dmqctl::log_file::kBySessions);
    sessions_ = new CSpinEdit(dmqctl::log_file::kSessions, dmqctl::log_file::kSessionsArrows,
                              kSessionRange.minimum, kSessionRange.maximum, kSizeChars);

    QGroupBox* onlineLimit =
        Group("Limit by size", {onlineBySize_, LimitRow(onlineSize_, "Size limit", "MB")});
    QGroupBox* historicalLimit =
        Group("Limit by size", {historicalBySize_, LimitRow(historicalSize_, "Size limit", "MB")});
    QGroupBox* sessionLimit =
        Group("Limit by number of sessions",
              {bySessions_, LimitRow(sessions_, "Session limit", "Sessions")});
    QGroupBox* onlineGroup = Group("Online log file", {online_, onlineLimit});
    QGroupBox* historicalGroup =
        Group("Historical log file", {historical_, historicalLimit, sessionLimit});

    auto levelGroup = new QGroupBox(QStringLiteral("Information level"));
    auto levelLayout = new QVBoxLayout(levelGroup);
    // Button i stands for level i, so levels_ and kLevels must keep the same length and order.
    // Placing the buttons in one group box also makes them exclude each other.
    for (size_t i = 0; i < levels_.size(); ++i) {
        levels_[i] = RadioButton(kLevels[i].text, kLevels[i].id);
        levelLayout->addWidget(levels_[i]);
    }
    QPushButton* filter = PushButton("&Filter", dmqctl::log_file::kFilter);
    levelLayout->addStretch(1);
    levelLayout->addWidget(filter);

    auto grid = new QGridLayout(this);
    grid->addWidget(onlineGroup, 0, 0);
    // The level group spans rows 0 and 1, beside the two log groups. Row 2 is empty and takes the
    // spare height, which keeps the groups at the top.
    grid->addWidget(levelGroup, 0, 1, 2, 1);
    grid->addWidget(historicalGroup, 1, 0);
    grid->setRowStretch(2, 1);
    grid->setColumnStretch(0, 1);

    // The controls are read first because the enabling is worked out from the rules and not from
    // the boxes. A click that ticks a limit can so enable its size field at once.
    for (QCheckBox* box : {online_, onlineBySize_, historical_, historicalBySize_, bySessions_})
        connect(box, &QCheckBox::clicked, this, [this] {
            ReadControls();
            ShowEnabling();
        });
    connect(filter, &QPushButton::clicked, this, [this] {
        // The dialog runs modally and stores its own result on OK, so the page has nothing to
        // collect afterwards.
        CLogFilterDlg dialog(this);
        dialog.exec();
    });
}

// Copies the controls into rules_ without touching the shared settings. A disabled box keeps its
// tick and is read like the others, so a limit is remembered while its log is switched off.
void CLogFilePage::ReadControls() {
    // Clears the five bits that have a box here and keeps the rest. Starting from zero would lose
    // flags this page does not show.
    uint32_t flags = rules_.flags & ~(kLogOnline | kLogOnlineBySize | kLogHistorical |
                                      kLogHistoricalBySize | kLogHistoricalBySessions);
    const std::pair<QCheckBox*, uint32_t> boxes[] = {{online_, kLogOnline},
                                                     {onlineBySize_, kLogOnlineBySize},
                                                     {historical_, kLogHistorical},
                                                     {historicalBySize_, kLogHistoricalBySize},
                                                     {bySessions_, kLogHistoricalBySessions}};
    for (const auto& [box, bit] : boxes)
        flags |= box->isChecked() ? bit : 0;
    rules_.flags = flags;
    rules_.onlineSize = onlineSize_->Value();
    rules_.historicalSize = historicalSize_->Value();
    rules_.sessions = sessions_->Value();
    // If no button is checked, the level stays as it was.
    for (size_t i = 0; i < levels_.size(); ++i) {
        if (levels_[i]->isChecked())
            rules_.level = static_cast<int>(i);
    }
}

// Changes which controls can be used, not their values. It depends on current rules, so call it
// after ReadControls or rules_.Apply.
void CLogFilePage::ShowEnabling() {
    const LogPageEnabling enabling = rules_.Enabling();
    onlineBySize_->setEnabled(enabling.onlineBySize);
    onlineSize_->SetEnabled(enabling.onlineSize);
    historicalBySize_->setEnabled(enabling.historicalBySize);
    bySessions_->setEnabled(enabling.historicalBySessions);
    historicalSize_->SetEnabled(enabling.historicalSize);
    sessions_->SetEnabled(enabling.sessions);
}

// The controls are read before the lock is taken, and the lock is held while the rules store the
// values.
void CLogFilePage::Gather() {
    ReadControls();
    DmqManager.Lock();
    rules_.Gather(allPropPages);
    DmqManager.Unlock();
}

void CLogFilePage::Apply() {
    DmqManager.Lock();
    rules_.Apply(allPropPages);
    DmqManager.Unlock();
    // Setting the boxes from code sends no clicked signal, so ReadControls cannot run halfway
    // through and copy old controls back over the new rules. The enabling is therefore refreshed
    // by hand at the end.
    online_->setChecked((rules_.flags & kLogOnline) != 0);
    onlineBySize_->setChecked((rules_.flags & kLogOnlineBySize) != 0);
    historical_->setChecked((rules_.flags & kLogHistorical) != 0);
    historicalBySize_->setChecked((rules_.flags & kLogHistoricalBySize) != 0);
    bySessions_->setChecked((rules_.flags & kLogHistoricalBySessions) != 0);
    onlineSize_->SetText(QString::number(rules_.onlineSize));
    historicalSize_->SetText(QString::number(rules_.historicalSize));
    sessions_->SetText(QString::number(rules_.sessions));
    for (QRadioButton* button : levels_) {
        // An exclusive radio button that is checked cannot be unchecked by itself, so exclusivity
        // is lifted for the moment of clearing.
        button->setAutoExclusive(false);
        button->setChecked(false);
        button->setAutoExclusive(true);
    }
    // A stored level outside the table, such as 7, checks no button; ReadControls then leaves that
    // value unchanged until the user picks one.
    if (rules_.level >= 0 && rules_.level < static_cast<int>(levels_.size()))
        levels_[rules_.level]->setChecked(true);
    ShowEnabling();
}
