// The B/IP sheet: each page fills itself when shown and merges its part into
// the working copy when left; OK gives the port the working copy.
#include "bip_sheet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "control_ids.h"
#include "dialog_builder.h"
#include "library_state.h"
#include "messages.h"
#include "port.h"
#include "port_forms.h"
#include "widget_controls.h"

namespace plxcfg {

namespace {

// Builds the three tabs, ties the signals of their controls to the page rules and passes values
// between the pages and one working copy. On a tab change the page being left is merged before the
// new one is filled, so the new page sees what was just entered. The caller's port is written only
// in accept(), once the current page has passed its check; closing the sheet in any other way
// leaves the port as it was.
constexpr int kIpLength = 23;
constexpr int kUdpLength = 6;
constexpr const char* kBdtColumns[] = {"IP Address", "UDP Port", "Subnet Mask"};
constexpr int kBdtWidths[] = {110, 95, 110};

// Reverses NewPage: the object name "503" gives BipPage::Bbmd. A name that is no number would give
// 0, which is no page, so this is only for widgets made by NewPage.
BipPage PageOf(QWidget* page) {
    return static_cast<BipPage>(page->objectName().toUInt());
}

QWidget* NewPage(BipPage page) {
    auto* widget = new QWidget;
    widget->setObjectName(QString::number(static_cast<uint32_t>(page)));
    return widget;
}

// The name carries the control id under which the enable rules address the group, such as
// kBdtGroup.
QGroupBox* Group(QWidget* page, uint32_t id, const char* title) {
    auto* group = new QGroupBox(QString::fromUtf8(title), page);
    group->setObjectName(QString::number(id));
    return group;
}

} // namespace

// The sheet keeps a reference to the port as well as a copy, so the port must outlive the sheet.
BipSheet::BipSheet(BipPort& port, QWidget* parent)
    : QDialog(parent), port_(port), working_(port), tabs_(new QTabWidget(this)) {
    setWindowTitle(QString::fromStdString(MessageText(kMessageSheetTitle)));
    tabs_->addTab(MakePortPage(), QStringLiteral("Port"));
    tabs_->addTab(MakeBbmdPage(), QStringLiteral("BBMD"));
    tabs_->addTab(MakeForeignDevicePage(), QStringLiteral("Foreign Device"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_);
    layout->addWidget(ui::MakeOkCancel(this));
    // The first page is filled by hand and the signal is connected last. QTabWidget emits
    // currentChanged when its first tab is added, and OnTabChanged must not run on a sheet that is
    // only half built. The other pages are filled when they are entered.
    WidgetControls first(tabs_->widget(0));
    FillBipPage(BipPage::Port, working_, first, Library::Instance().host());
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) { OnTabChanged(index); });
}

// The tab bar has already moved when it says so; a page whose values fail
// takes it back. Its message waits until the tab bar's click has been handled
// whole: a box that runs its own event loop from inside that click is left
// unpainted and cannot be answered.
void BipSheet::OnTabChanged(int index) {
    Library& library = Library::Instance();
    // The tab widget already shows the new page, so the one to check is found through current_,
    // which still holds the old index.
    QWidget* leaving = tabs_->widget(current_);
    const WidgetControls old_controls(leaving);
    if (const std::optional<Problem> problem =
            MergeBipPage(PageOf(leaving), working_, old_controls, library.host())) {
        // Without the blocker, moving back would emit currentChanged and run this method again on
        // the page that has just failed.
        const QSignalBlocker block(tabs_);
        tabs_->setCurrentIndex(current_);
        // The problem is copied into the lambda because the local one is gone when the timer
        // fires. With the sheet as context object, Qt drops the call if the sheet is destroyed
        // first.
        QTimer::singleShot(0, this, [this, shown = *problem] { ShowPageProblem(shown); });
        return;
    }
    // Moves on only after the merge has succeeded, so current_ names the page whose values are
    // still unmerged.
    current_ = index;
    QWidget* entering = tabs_->widget(index);
    WidgetControls controls(entering);
    FillBipPage(PageOf(entering), working_, controls, library.host());
}

void BipSheet::ShowPageProblem(const Problem& problem) {
    // After a failed change current_ still names the page with the problem, so its controls are
    // the ones to search.
    WidgetControls controls(tabs_->widget(current_));
    ShowProblem(problem, controls, Library::Instance().prompt());
}

// Only the current page is checked here, as the others were merged when they were left. A page
// that was never opened is not read; its values come from the working copy. Returning without
// QDialog::accept keeps the sheet open.
void BipSheet::accept() {
    Library& library = Library::Instance();
    QWidget* page = tabs_->widget(current_);
    WidgetControls controls(page);
    if (!LeaveBipPage(PageOf(page), working_, controls, library.host(), library.prompt()))
        return;
    // The working copy began as a copy of port_, flags included, so every part the port carries is
    // copied back.
    port_.Assign(working_);
    QDialog::accept();
}

QWidget* BipSheet::MakePortPage() {
    QWidget* page = NewPage(BipPage::Port);
    auto* layout = new QVBoxLayout(page);
    auto* form = new QFormLayout;
    auto* id = ui::MakeEdit(page, ctl::kPortId, kPortIdLength, true);
    form->addRow(ui::MakeLabel(page, "&Port ID (1..255):", id), id);
    auto* dnet = ui::MakeEdit(page, ctl::kDnet, kDnetLength);
    form->addRow(ui::MakeLabel(page, "&Network Number (1..65534):", dnet), dnet);
    auto* ip = ui::MakeDropDown(page, ctl::kIpList);
    ip->setMinimumContentsLength(15);
    form->addRow(ui::MakeLabel(page, "&IP Address:", ip), ip);
    auto* udp = ui::MakeEdit(page, ctl::kUdp, kUdpLength);
    form->addRow(ui::MakeLabel(page, "&UDP Port:", udp), udp);
    layout->addLayout(form);
    auto* mask = ui::MakeEdit(page, ctl::kMask, kIpLength);
    QLabel* mask_label = ui::MakeLabel(
        page, "&Subnet Mask (this value must be the same as in the TCP/IP Properties):", mask, 544);
    mask_label->setWordWrap(true);
    layout->addWidget(mask_label);
    layout->addWidget(mask);
    layout->addWidget(ui::MakeCheck(page, ctl::kAttached, "&Attached"));
    layout->addStretch();
    return page;
}

QWidget* BipSheet::MakeBbmdPage() {
    QWidget* page = NewPage(BipPage::Bbmd);
    auto* layout = new QVBoxLayout(page);
    QCheckBox* bbmd = ui::MakeCheck(page, ctl::kBbmd, "BACnet Broadcast &Management Device");
    layout->addWidget(bbmd);

    QGroupBox* bdt = Group(page, ctl::kBdtGroup, "&Broadcast Distribution Table");
    auto* bdt_layout = new QGridLayout(bdt);
    bdt_layout->addWidget(ui::MakeCheck(page, ctl::kTwoHops, "&Two-Hop Forwarding"), 0, 0, 1, 4);
    QTreeWidget* list = ui::MakeReportList(page, ctl::kBdtList, kBdtColumns, kBdtWidths, 3);
    // Room for all three columns plus a small margin: 110 + 95 + 110 + 8 = 323 pixels.
    list->setMinimumWidth(kBdtWidths[0] + kBdtWidths[1] + kBdtWidths[2] + 8);
    list->setMinimumHeight(110);
    bdt_layout->addWidget(list, 1, 0, 1, 4);
    const std::tuple<uint32_t, uint32_t, const char*> edits[] = {
        {ctl::kIpLabel, ctl::kIp, "&IP Address:"},
        {ctl::kUdpLabel, ctl::kUdp, "&UDP  Port:"},
        {ctl::kMaskLabel, ctl::kBdtMask, "&Subnet Mask:"}};
    // Rows 0 and 1 hold the check box and the list, so the edits take rows 2 to 4. Labels use
    // column 0 and edits columns 1 and 2, which leaves column 3 for the buttons.
    int row = 2;
    for (auto [label_id, edit_id, text] : edits) {
        // The limits are the same 6 and 23 characters to which OnBdtAdd cuts the texts.
        auto* edit = ui::MakeEdit(page, edit_id, edit_id == ctl::kUdp ? kUdpLength : kIpLength);
        bdt_layout->addWidget(ui::MakeLabel(page, text, edit, label_id), row, 0);
        bdt_layout->addWidget(edit, row, 1, 1, 2);
        // Add depends on all three edits, so each change runs the rule again. The signal also
        // comes when code sets the text, as OnBdtSelected does; the rule itself sets no text and
        // so cannot set itself off.
        connect(edit, &QLineEdit::textChanged, page, OnControls(page, BbmdEnableRule));
        ++row;
    }
    QPushButton* add = ui::MakeButton(page, ctl::kBdtAdd, "&Add");
    QPushButton* remove = ui::MakeButton(page, ctl::kBdtRemove, "&Remove");
    bdt_layout->addWidget(add, 2, 3);
    bdt_layout->addWidget(remove, 3, 3);
    layout->addWidget(bdt);

    QGroupBox* fdt = Group(page, ctl::kFdtGroup, "Foreign Device Table");
    auto* fdt_layout = new QHBoxLayout(fdt);
    QCheckBox* enable = ui::MakeCheck(page, ctl::kFdtPresent, "&Enable");
    fdt_layout->addWidget(enable);
    auto* entries = ui::MakeEdit(page, ctl::kFdtEntries, 0, true);
    fdt_layout->addWidget(ui::MakeLabel(page, "Max &FDT Entries:", entries, ctl::kFdtEntriesLabel));
    fdt_layout->addWidget(entries);
    layout->addWidget(fdt);
    // Uses clicked rather than toggled, because clicked is not emitted when code sets the box.
    // Filling the page therefore does not run OnBbmdClicked, which would clear the foreign device
    // flag.
    connect(bbmd, &QCheckBox::clicked, page,
            OnControls(page, [this](Controls& c) { OnBbmdClicked(working_, c); }));
    connect(enable, &QCheckBox::clicked, page, OnControls(page, BbmdEnableRule));
    connect(add, &QPushButton::clicked, page,
            OnControls(page, [](Controls& c) { OnBdtAdd(c, Library::Instance().prompt()); }));
    connect(remove, &QPushButton::clicked, page, OnControls(page, OnBdtRemove));
    // The edits are filled first, since the rule then decides by their texts whether Add is
    // enabled.
    connect(list, &QTreeWidget::itemSelectionChanged, page, OnControls(page, [](Controls& c) {
                OnBdtSelected(c);
                BbmdEnableRule(c);
            }));
    return page;
}

QWidget* BipSheet::MakeForeignDevicePage() {
    QWidget* page = NewPage(BipPage::ForeignDevice);
    auto* layout = new QVBoxLayout(page);
    QCheckBox* fd = ui::MakeCheck(page, ctl::kForeignDevice, "&Foreign Device");
    layout->addWidget(fd);
    layout->addWidget(ui::MakeCheck(page, ctl::kPermanentFd, "&Permanent"));
    QGroupBox* remote = Group(page, ctl::kRemoteGroup, "Remote BBMD");
    auto* form = new QFormLayout(remote);
    auto* ip = ui::MakeEdit(page, ctl::kIp, kIpLength);
    form->addRow(ui::MakeLabel(page, "&IP Address:", ip, ctl::kIpLabel), ip);
    auto* udp = ui::MakeEdit(page, ctl::kUdp, kUdpLength);
    form->addRow(ui::MakeLabel(page, "&UDP Port:", udp, ctl::kUdpLabel), udp);
    auto* ttl = ui::MakeEdit(page, ctl::kTimeToLive, 0, true);
    form->addRow(ui::MakeLabel(page, "&Time To Live, sec", ttl, ctl::kTtlLabel), ttl);
    layout->addWidget(remote);
    // This box is in no layout and is never shown, but it must exist on the page: it holds the
    // stored flag, which is read back while the visible box is disabled.
    ui::MakeCheck(page, ctl::kHiddenForeignDevice, "Hidden FD Check")->hide();
    layout->addStretch();
    // A click changes only which remote fields are enabled; the new state reaches the working copy
    // when the page is left or OK is pressed.
    connect(fd, &QCheckBox::clicked, page,
            OnControls(page, [this](Controls& c) { ForeignDeviceEnableRule(working_, c); }));
    return page;
}

} // namespace plxcfg
