/*
 * Runs the console as one long-lived window that is shown and hidden rather than created and
 * closed. The constructor builds the window, tray icon, pages and launcher listener; tray and
 * launcher requests then meet in OpenWithLogin, which asks for a login before it shows a hidden
 * window. Creating, destroying and gathering the pages happens under the DmqManager lock. Shutdown
 * is the one-way end: it sets endedCalled_, which later requests check, takes everything down and
 * reports through ended_.
 */
#include "ConfigConsole.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "AboutVersions.h"
#include "AlarmRules.h"
#include "AllPropPages.h"
#include "BacGeneral.h"
#include "ConsoleLogin.h"
#include "ConsolePageIds.h"
#include "ControlName.h"
#include "DmqConsoleJobs.h"
#include "DmqManager.h"
#include "LauncherSocket.h"
#include "TrayIcon.h"
#include "brx_host.h"
#include "console_factory.h"
#include "console_log.h"

namespace {

constexpr uint32_t kTrayIconId = 1;
// The user-name buffer of the login, and what it holds when the host names
// no user.
constexpr size_t kUserNameSize = 24;
constexpr char kDefaultUser[] = "user";
constexpr int kMinimumWidth = 600;
constexpr int kMinimumHeight = 440;

// The order in which the pages are destroyed at the end.
constexpr DmqConsoleTab kDestroyOrder[] = {
    DmqConsoleTab::AlarmRules,    DmqConsoleTab::Backup,      DmqConsoleTab::History,
    DmqConsoleTab::ObjectBrowser, DmqConsoleTab::OtherAlarms, DmqConsoleTab::TimeSynchronization,
    DmqConsoleTab::LogFile,       DmqConsoleTab::General};

// Falls back to the default name when the host call fails or gives an empty name.
std::string HostUserName() {
    char name[kUserNameSize] = {};
    if (BrxGetUserName(DmqManager.GetHook(), name, sizeof name) != BRX_OK || name[0] == '\0') {
        return kDefaultUser;
    }
    // Guarantees a terminator even if the host filled the whole buffer, so at most 23 characters
    // are kept.
    name[kUserNameSize - 1] = '\0';
    return name;
}

QPushButton* Button(const char* text, int id) {
    auto button = new QPushButton(QString::fromUtf8(text));
    button->setObjectName(ControlName(id));
    // Buttons in a QDialog are auto-default, so Enter would press the focused one; with this off,
    // Enter goes to OK, the default set in BuildWindow.
    button->setAutoDefault(false);
    return button;
}

} // namespace

// The tray icon is built from services_, which must therefore stay declared before trayIcon_.
// BuildWindow comes first because the pages need tabs_, and the launcher comes last so that its
// requests find a finished console.
CConfigConsole::CConfigConsole(DmqConsoleServices services, std::function<void()> ended)
    : services_(std::move(services)), ended_(std::move(ended)),
      trayIcon_(std::make_unique<CTrayIcon>(*services_.tray)) {
    BuildWindow();
    trayIcon_->SetTip(kCaption);
    trayIcon_->SetCallback([this] { OpenWithLogin(); });
    trayIcon_->SetMenuCallback([this] { ShowTrayMenu(); });
    trayIcon_->Add(kTrayIconId);
    CreatePages();
    FitTabs();
    SelectPage(0);
    launcher_ = std::make_unique<CLauncherSocket>([this] { OpenWithLogin(); });
}

// Covers a console destroyed without Shutdown. After Shutdown both steps find nothing left to do,
// and ended_ is not called from here.
CConfigConsole::~CConfigConsole() {
    launcher_.reset();
    DestroyPages();
}

void CConfigConsole::BuildWindow() {
    setWindowTitle(QString::fromUtf8(kCaption));
    setWindowIcon(QApplication::style()->standardIcon(QStyle::SP_ComputerIcon));
    setMinimumSize(kMinimumWidth, kMinimumHeight);
    tabs_ = new QTabWidget;
    tabs_->setObjectName(ControlName(dmqctl::console::kTabs));
    // Without scroll buttons or shortened texts the tab row asks for its full width, which FitTabs
    // measures.
    tabs_->setUsesScrollButtons(false);
    tabs_->setElideMode(Qt::ElideNone);
    QPushButton* ok = Button("OK", dmqctl::console::kOk);
    QPushButton* cancel = Button("Cancel", dmqctl::console::kCancel);
    QPushButton* saveNow = Button("Save now", dmqctl::console::kSaveNow);
    QPushButton* help = Button("Help", dmqctl::console::kHelp);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, [this] { OnOk(); });
    connect(cancel, &QPushButton::clicked, this, [this] { OnCancel(); });
    connect(saveNow, &QPushButton::clicked, this, [this] { OnSaveNow(); });
    connect(help, &QPushButton::clicked, this, [this] { OnHelp(); });
    auto buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton* button : {ok, cancel, saveNow, help}) {
        buttons->addWidget(button);
    }
    auto layout = new QVBoxLayout(this);
    layout->addWidget(tabs_, 1);
    layout->addLayout(buttons);

    auto next = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Tab), this);
    // Qt usually reports Shift+Tab as Backtab, so the backward shortcut is registered in both
    // forms.
    auto previous = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), this);
    auto previousTab = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), this);
    auto helpKey = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(next, &QShortcut::activated, this, [this] { NextPage(); });
    connect(previous, &QShortcut::activated, this, [this] { PreviousPage(); });
    connect(previousTab, &QShortcut::activated, this, [this] { PreviousPage(); });
    connect(helpKey, &QShortcut::activated, this, [this] { OnHelp(); });
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) {
        // The index is -1, and the page null, once the last tab is gone.
        if (QWidget* page = tabs_->widget(index)) {
            page->setFocus();
        }
    });

    trayMenu_ = new QMenu(this);
    trayMenu_->setObjectName(ControlName(dmqctl::console::kTrayMenu));
    QAction* open = trayMenu_->addAction(QStringLiteral("&Open..."));
    QAction* about = trayMenu_->addAction(QStringLiteral("&About..."));
    open->setObjectName(ControlName(dmqctl::console::kTrayOpen));
    about->setObjectName(ControlName(dmqctl::console::kTrayAbout));
    connect(open, &QAction::triggered, this, [this] { OpenWithLogin(); });
    connect(about, &QAction::triggered, this, [this] { ShowAbout(); });
}

void CConfigConsole::CreatePages() {
    DmqManager.Lock();
    // Tabs are added in enum order, so a tab's index equals its DmqConsoleTab value; OnHelp casts
    // one to the other.
    for (size_t i = 0; i < pages_.size(); ++i) {
        auto tab = static_cast<DmqConsoleTab>(i);
        pages_[i] = DmqCreateConsolePage(tab, tabs_);
        const DmqConsoleTabInfo& info = DmqConsoleTabInfoOf(tab);
        if (info.slot) {
            DmqRegisterPage(*info.slot, pages_[i].get());
        }
        pages_[i]->Apply();
        tabs_->addTab(pages_[i].get(), QString::fromUtf8(info.text));
    }
    DmqManager.Unlock();
}

// Every tab stays in sight: the window is at least as wide as the tab row,
// and large enough for every page whole.
void CConfigConsole::FitTabs() {
    QMargins margins = layout()->contentsMargins();
    // For example, a tab row of 700 with margins of 9 and a frame of 1 needs 700 + 18 + 2 = 720,
    // which beats the minimum of 600 unless the pages ask for more.
    int width = tabs_->tabBar()->sizeHint().width() + margins.left() + margins.right() +
                2 * style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
    // This is the minimum of the whole layout, so the button row and the margins are already
    // included.
    const QSize pages = layout()->minimumSize();
    setMinimumSize(std::max({kMinimumWidth, width, pages.width()}),
                   std::max(kMinimumHeight, pages.height()));
    resize(minimumSize());
}

void CConfigConsole::DestroyPages() {
    DmqManager.Lock();
    for (DmqConsoleTab tab : kDestroyOrder) {
        auto& page = pages_.at(static_cast<size_t>(tab));
        if (!page) {
            continue;
        }
        const DmqConsoleTabInfo& info = DmqConsoleTabInfoOf(tab);
        if (info.slot) {
            // The registered pointer is cleared before the page is freed, so it never points to a
            // destroyed page.
            DmqRegisterPage(*info.slot, nullptr);
        }
        // Deleting the page also takes its tab out of tabs_, so indexes and enum values no longer
        // match from here on.
        page.reset();
    }
    DmqManager.Unlock();
}

// Runs once; a second call returns at once, so ended_ is not reported twice.
void CConfigConsole::Shutdown() {
    if (endedCalled_) {
        return;
    }
    // Set before the jobs are stopped, so that HistoryTransfer and StartBackup cannot start them
    // again during the teardown.
    endedCalled_ = true;
    // The jobs may wait for the manager lock, so they end before it is taken.
    // The job logs its own stop when it has a thread to stop.
    if (auto backup = DmqBackupJob()) {
        backup->Stop();
    }
    if (auto history = DmqHistoryJob(); history && history->IsRunning()) {
        history->Cancel();
    }
    DestroyPages();
    trayIcon_->Delete();
    launcher_.reset();
    hide();
    // Comes last because the owner answers by destroying the console. CDmqThread queues that step,
    // so this method still returns on a live object.
    ended_();
}

// Takes ownership of the reference; without a job, or after Shutdown, it is simply freed on
// return.
void CConfigConsole::HistoryTransfer(std::unique_ptr<PELORIX_DEV_OBJ_REFERENCE> reference) {
    if (auto history = DmqHistoryJob(); history && !endedCalled_) {
        history->Start(std::move(reference));
    }
}

void CConfigConsole::StartBackup() {
    if (auto backup = DmqBackupJob(); backup && !endedCalled_) {
        backup->Start();
    }
}

// Acts on the release of a button; other mouse messages are ignored.
void CConfigConsole::TrayRequest(uint32_t mouseMessage) {
    if (mouseMessage == kTrayLeftButtonUp) {
        OpenWithLogin();
    } else if (mouseMessage == kTrayRightButtonUp) {
        ShowTrayMenu();
    }
}

void CConfigConsole::OnOk() {
    OnSaveNow();
    hide();
}

void CConfigConsole::OnCancel() {
    // The page is null once DestroyPages has run.
    if (CDmqConsolePage* browser = Page(DmqConsoleTab::ObjectBrowser)) {
        browser->ReloadCache();
    }
    hide();
}

// QDialog calls this for the Escape key, which thus acts like Cancel.
void CConfigConsole::reject() {
    OnCancel();
}

// The event is refused so that the window is only hidden. Unlike Cancel, this does not reload the
// browser's cache.
void CConfigConsole::closeEvent(QCloseEvent* event) {
    event->ignore();
    hide();
}

void CConfigConsole::OnSaveNow() {
    std::string path = DmqIniPath();
    // One lock spans gathering and storing, so no other holder of it can change the settings in
    // between. Logging waits until it is released.
    DmqManager.Lock();
    GatherAllPages();
    bool stored = storeAllProp(path.c_str(), allPropPages);
    DmqManager.Unlock();
    if (!stored) {
        DmqConsoleLogError("Save now: Failed to save file " + path);
    }
    // The alarm rules have their own file and are saved even when the settings could not be.
    // Either failure is only logged, and OnOk hides the window regardless.
    if (!AlarmRules.Save(CAlarmRules::DefaultFileName)) {
        DmqConsoleLogError(std::string("AlarmRules: Failed to save file ") +
                           CAlarmRules::DefaultFileName);
    }
}

void CConfigConsole::OnHelp() {
    int visible = VisiblePage();
    if (visible >= 0) {
        services_.showHelp(DmqConsoleTabInfoOf(static_cast<DmqConsoleTab>(visible)).helpContext);
    }
}

// A window already on screen is brought to the front without a new login.
void CConfigConsole::OpenWithLogin() {
    if (isVisible()) {
        showNormal();
        raise();
        activateWindow();
        return;
    }
    // A disabled window means that a login or the About dialog is open, so a further tray click or
    // launcher request is dropped instead of stacking a second dialog.
    if (!isEnabled() || endedCalled_) {
        return;
    }
    setEnabled(false);
    bool loggedIn = DmqRunConsoleLogin(services_, this, HostUserName());
    setEnabled(true);
    // Checked again because a Shutdown during the login has already destroyed the pages.
    if (loggedIn && !endedCalled_) {
        showNormal();
        raise();
        activateWindow();
    }
}

void CConfigConsole::ShowTrayMenu() {
    if (!endedCalled_) {
        trayMenu_->popup(QCursor::pos());
    }
}

// Shares the enabled state with OpenWithLogin as a guard, so the two dialogs exclude each other.
void CConfigConsole::ShowAbout() {
    if (!isEnabled() || endedCalled_) {
        return;
    }
    setEnabled(false);
    services_.showAbout(this, DmqAboutVersionsText(DmqLoadedComponentVersion));
    setEnabled(true);
}

void CConfigConsole::SelectPage(int index) {
    if (index < -1 || index >= tabs_->count() || index == VisiblePage()) {
        return;
    }
    tabs_->setCurrentIndex(index);
}

void CConfigConsole::NextPage() {
    int count = tabs_->count();
    if (count > 0) {
        // With eight tabs, page 7 leads to (7 + 1) % 8 = 0; with no current tab, -1 leads to 0.
        SelectPage((VisiblePage() + 1) % count);
    }
}

void CConfigConsole::PreviousPage() {
    int count = tabs_->count();
    if (count > 0) {
        // Adding count keeps the operand from going negative: from page 0, (0 + 8 - 1) % 8 = 7.
        SelectPage((VisiblePage() + count - 1) % count);
    }
}

// Gives the current tab even while the window is hidden, and -1 when there are no tabs.
int CConfigConsole::VisiblePage() const {
    return tabs_->currentIndex();
}

// The console keeps ownership; the result is null before the page is created and after
// DestroyPages.
CDmqConsolePage* CConfigConsole::Page(DmqConsoleTab tab) const {
    return pages_.at(static_cast<size_t>(tab)).get();
}

// The desktop services are fetched when a console is created, not when the factory is made.
DmqConsoleFactory DmqConfigConsoleFactory() {
    return [](std::function<void()> ended) -> std::unique_ptr<IDmqConsole> {
        return std::make_unique<CConfigConsole>(DmqDesktopConsoleServices(), std::move(ended));
    };
}

namespace {
// The manager creates this console unless a factory is set.
const bool g_builtIn = (SetBuiltInConsoleFactory(DmqConfigConsoleFactory()), true);
} // namespace
