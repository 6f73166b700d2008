// The configuration console's window on the offscreen platform: its tabs and
// keys, its commands, the login from the tray and its menu, and About.
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <algorithm>
#include <fstream>
#include <sys/stat.h>

#include "AboutVersions.h"
#include "AlarmRules.h"
#include "AllPropPages.h"
#include "ConsolePageIds.h"
#include "ControlName.h"
#include "DmqManager.h"
#include "console_fixture.h"
#include "dialog_picture.h"

namespace {

using ConsoleWindow = ConsoleFixture;

// Looks the widget up by the object name derived from its control id; the result is null when the
// console has no such child, which the first test checks.
QTabWidget* Tabs(CConfigConsole& console) {
    return console.findChild<QTabWidget*>(ControlName(dmqctl::console::kTabs));
}

QPushButton* ButtonOf(CConfigConsole& console, int id) {
    return console.findChild<QPushButton*>(ControlName(id));
}

TEST_F(ConsoleWindow, EightTabsInOrderWithTheirHelp) {
    CConfigConsole& console = Console();
    EXPECT_EQ(console.windowTitle(), "BACnet configuration console");
    EXPECT_FALSE(console.isVisible());
    QTabWidget* tabs = Tabs(console);
    ASSERT_NE(tabs, nullptr);
    // Tab title and help number in tab order. The two orders differ: the second tab, Log file, has
    // help 5, so the help number cannot be derived from the index.
    const std::vector<std::pair<QString, unsigned>> expected{
        {"General", 1},     {"Log file", 5},     {"Time synchronization", 4},
        {"Alarm rules", 8}, {"Other alarms", 2}, {"Object browser", 6},
        {"History", 3},     {"Backup", 7}};
    ASSERT_EQ(tabs->count(), 8);
    for (int i = 0; i < tabs->count(); ++i) {
        EXPECT_EQ(tabs->tabText(i), expected[i].first);
        // The static_cast relies on each tab holding a CDmqConsolePage directly, not wrapped in
        // another widget.
        auto page = static_cast<CDmqConsolePage*>(tabs->widget(i));
        EXPECT_EQ(page->HelpContext(), expected[i].second) << i;
        console.SelectPage(i);
        ButtonOf(console, dmqctl::console::kHelp)->click();
        // One click must add one entry, so after tab i the list holds i + 1. The assertion also
        // keeps back() from being called on an empty list.
        ASSERT_EQ(helped_.size(), static_cast<size_t>(i + 1));
        EXPECT_EQ(helped_.back(), expected[i].second);
    }
    for (int id : {dmqctl::console::kOk, dmqctl::console::kCancel, dmqctl::console::kSaveNow,
                   dmqctl::console::kHelp}) {
        EXPECT_NE(ButtonOf(console, id), nullptr) << id;
    }
    EXPECT_EQ(ButtonOf(console, dmqctl::console::kSaveNow)->text(), "Save now");
    EXPECT_TRUE(tray_->shown());
    EXPECT_EQ(tray_->tool_tip(), "BACnet configuration console");
}

TEST_F(ConsoleWindow, KeysCycleThePagesAndOpenTheirHelp) {
    CConfigConsole& console = Console();
    console.show();
    console.activateWindow();
    // Key handling can depend on which window is active, so no key is sent before the console has
    // become the active one.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&console));
    QTabWidget* tabs = Tabs(console);
    // Starts on the last page, so that Ctrl+Tab has to wrap from 7 to 0 and the step back from 0
    // to 7.
    console.SelectPage(7);
    QTest::keyClick(&console, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(tabs->tabText(tabs->currentIndex()), "General");
    // Qt reports Tab with Shift held as Key_Backtab, so the backward step is sent as that key.
    QTest::keyClick(&console, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(tabs->tabText(tabs->currentIndex()), "Backup");
    // Two steps from Backup: the first wraps to General, the second reaches Log file.
    QTest::keyClick(&console, Qt::Key_Tab, Qt::ControlModifier);
    QTest::keyClick(&console, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(tabs->tabText(tabs->currentIndex()), "Log file");
    console.SelectPage(6);
    QTest::keyClick(&console, Qt::Key_F1);
    // F1 asks for the help of the visible page: index 6 is History, whose help number is 3.
    EXPECT_EQ(helped_, std::vector<unsigned>{3});
    // Out of range, or the visible page: nothing changes.
    console.SelectPage(8);
    console.SelectPage(-2);
    EXPECT_EQ(console.VisiblePage(), 6);
    Picture(console, "dmq_config_console");
}

// The General, Log file, Time synchronization and Backup tabs carry their
// own pages, each whole in the console.
TEST_F(ConsoleWindow, TheFourSettingsPagesTakeTheirTabs) {
    CConfigConsole& console = Console();
    console.show();
    const std::pair<DmqConsoleTab, int> pages[] = {
        {DmqConsoleTab::General, dmqctl::general::kSyncTimeAtStartup},
        {DmqConsoleTab::LogFile, dmqctl::log_file::kOnline},
        {DmqConsoleTab::TimeSynchronization, dmqctl::time_sync::kNow},
        {DmqConsoleTab::Backup, dmqctl::backup::kEnabled}};
    for (const auto& [tab, control] : pages) {
        CDmqConsolePage* page = console.Page(tab);
        // The control belongs to the real page of that tab, so finding it shows that the tab holds
        // its own page and not an empty one.
        ASSERT_NE(page->findChild<QWidget*>(ControlName(control)), nullptr) << control;
        console.SelectPage(static_cast<int>(tab));
        // The page is selected first, then its size is compared with the least its layout needs; a
        // smaller page would have its controls cut off.
        EXPECT_GE(page->width(), page->minimumSizeHint().width()) << control;
        EXPECT_GE(page->height(), page->minimumSizeHint().height()) << control;
        const std::string name = std::string("dmq_console_") + DmqConsoleTabInfoOf(tab).text;
        // Tab titles can contain spaces, which become underscores: "Time synchronization" gives
        // dmq_console_Time_synchronization.
        Picture(console, QString::fromStdString(name).replace(' ', '_').toUtf8().constData());
    }
}

TEST_F(ConsoleWindow, TheLoginOpensTheConsoleForAnAdministratorOnly) {
    CConfigConsole& console = Console();
    // One login takes all three answers, because a user without the right is asked again up to
    // three times.
    logins_ = {As("guest"), As("guest"), As("guest")};
    tray_->Activate();
    EXPECT_FALSE(console.isVisible());
    const std::string refused = "This user is not member of administrator group";
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{refused, refused, refused}));
    EXPECT_EQ(prefilled_.front(), "user");
    for (const auto& asked : boxes_->asked()) {
        EXPECT_EQ(asked.caption, "Error");
    }

    logins_ = {[](const std::string&) { return std::optional<DmqLoginEntry>(); }};
    tray_->Activate(); // closed: nothing shown
    // A wrong password is not asked for again, so one scripted answer is enough here.
    logins_ = {[](const std::string&) { return DmqLoginEntry{"admin", "wrong"}; }};
    tray_->Activate();
    // Three refusals, none for the closed dialog and one for the wrong password make four boxes.
    EXPECT_EQ(boxes_->asked().size(), 4u);
    EXPECT_EQ(BoxTexts().back(), "Login failed");
    EXPECT_FALSE(console.isVisible());

    logins_ = {As("admin")};
    tray_->Activate();
    EXPECT_TRUE(console.isVisible());
    EXPECT_TRUE(console.isEnabled());
    // Visible: a click only brings it forward.
    tray_->Activate();
    // Six dialogs in all: three for guest, one closed, one with the wrong password and one for
    // admin. The last click on the visible console adds none.
    EXPECT_EQ(prefilled_.size(), 6u);
}

TEST_F(ConsoleWindow, TheConsoleIsDisabledWhileTheLoginIsOpen) {
    CConfigConsole& console = Console();
    bool enabledDuringLogin = true;
    // This runs inside the login that the request below starts, so the calls in it reach the
    // console while its dialog is still open.
    logins_ = {[&](const std::string&) {
        enabledDuringLogin = console.isEnabled();
        console.ShowAbout();        // nothing while disabled
        console.TrayRequest(0x202); // a second click: nothing
        // Action 1 is About, so the menu must be as inactive as the direct call.
        console.TrayMenu()->actions()[1]->trigger();
        return std::optional<DmqLoginEntry>();
    }};
    // The outer request: all checks after it see the state once the login has ended. A second
    // login started from inside would have raised the dialog count to 2.
    console.TrayRequest(0x202);
    EXPECT_FALSE(enabledDuringLogin);
    EXPECT_TRUE(abouts_.empty());
    EXPECT_EQ(prefilled_.size(), 1u);
    EXPECT_TRUE(console.isEnabled());
    // The same call that did nothing during the login now works, so the login's end has enabled
    // the console again.
    console.ShowAbout();
    ASSERT_EQ(abouts_.size(), 1u);
    // The heading and this library's line are compared, not the whole text, since the other lines
    // depend on which components the process has loaded.
    EXPECT_TRUE(abouts_[0].starts_with("Versions:\r\n\r\n"));
    EXPECT_NE(abouts_[0].find("libdmq.so: " PLX_PROJECT_VERSION "\r\n"), std::string::npos);
}

TEST_F(ConsoleWindow, TheTrayMenuOpensWithALoginOrShowsAbout) {
    CConfigConsole& console = Console();
    tray_->RequestMenu();
    QMenu* menu = console.TrayMenu();
    EXPECT_TRUE(menu->isVisible());
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions()[0]->text(), "&Open...");
    EXPECT_EQ(menu->actions()[1]->text(), "&About...");
    Picture(*menu, "dmq_tray_menu");
    // Hidden before each further request, so that a visible menu afterwards can be due to that
    // request alone.
    menu->hide();
    console.TrayRequest(0x205); // the launcher's right click shows it too
    EXPECT_TRUE(menu->isVisible());
    menu->hide();
    console.TrayRequest(0x201); // another mouse message: nothing
    EXPECT_FALSE(menu->isVisible());
    // Opening the menu asks for no login; the login belongs to its Open action, triggered next.
    EXPECT_TRUE(prefilled_.empty());

    logins_ = {As("admin")};
    menu->actions()[0]->trigger();
    EXPECT_EQ(prefilled_.size(), 1u);
    EXPECT_TRUE(console.isVisible());
    menu->actions()[1]->trigger();
    EXPECT_EQ(abouts_.size(), 1u);
}

TEST_F(ConsoleWindow, OkSavesAndHidesCloseOnlyHides) {
    CConfigConsole& console = Console();
    console.show();
    // The backup folder as the user types it on the Backup page.
    auto folder = console.findChild<QLineEdit*>(ControlName(dmqctl::backup::kFolder));
    ASSERT_NE(folder, nullptr);
    // A value that must not reach the disk: closing hides the window without writing the settings
    // file.
    folder->setText("/srv/closed");
    console.close();
    EXPECT_FALSE(console.isVisible());
    EXPECT_FALSE(std::filesystem::exists(WorkFile("dmq.ini")));
    // Hiding is not the console's end, so the end callback has not run and the window can be shown
    // again.
    EXPECT_EQ(ended_, 0);

    console.show();
    folder->setText("/srv/saved");
    ButtonOf(console, dmqctl::console::kOk)->click();
    EXPECT_FALSE(console.isVisible());
    // Read from the file into a fresh object, so the check proves what was written and not what
    // the shared settings hold in memory.
    AllPropPages stored;
    ASSERT_TRUE(loadAllProps(WorkFile("dmq.ini").c_str(), stored));
    EXPECT_EQ(stored.backup.folder, "/srv/saved");
    EXPECT_TRUE(std::filesystem::exists(dir_.file(CAlarmRules::DefaultFileName)));

    console.show();
    ButtonOf(console, dmqctl::console::kCancel)->click();
    EXPECT_FALSE(console.isVisible());
    console.show();
    QTest::keyClick(&console, Qt::Key_Escape); // Cancel
    EXPECT_FALSE(console.isVisible());
}

// Records the object browser's reload and the order of destruction.
class RecordingPage : public CDmqConsolePage {
public:
    // Keeps a reference to the list, so the list must outlive the page; even the destructor writes
    // to it.
    RecordingPage(DmqConsoleTab tab, QWidget* parent, std::vector<std::string>& events)
        : CDmqConsolePage(tab, parent), events_(events) {}
    ~RecordingPage() override { events_.push_back(std::string("destroyed ") + Title()); }
    void Gather() override { events_.push_back(std::string("gather ") + Title()); }
    void Apply() override { events_.push_back(std::string("apply ") + Title()); }
    void ReloadCache() override { events_.push_back(std::string("reload ") + Title()); }

private:
    // The title comes from the tab's table entry, so events read like "gather Backup" and can be
    // compared as plain text.
    const char* Title() const { return DmqConsoleTabInfoOf(Tab()).text; }
    std::vector<std::string>& events_;
};

class ConsolePages : public ConsoleFixture {
protected:
    void SetUp() override {
        // The factories are set after the common setup but before a test calls Console(), because
        // the console's pages are created from whatever factories are in place then.
        ConsoleFixture::SetUp();
        for (int i = 0; i < static_cast<int>(DmqConsoleTab::Count); ++i) {
            auto tab = static_cast<DmqConsoleTab>(i);
            // One factory per tab, with the tab captured by value so that each page knows which
            // one it is, while events_ is reached through this.
            DmqSetConsolePageFactory(tab, [this, tab](QWidget* parent) {
                return std::make_unique<RecordingPage>(tab, parent, events_);
            });
        }
    }
    void TearDown() override {
        // The console goes first, while events_ still exists for its pages' destructors. The
        // factories are then cleared, because they capture this fixture and would otherwise
        // outlive it.
        ConsoleFixture::TearDown();
        for (int i = 0; i < static_cast<int>(DmqConsoleTab::Count); ++i) {
            DmqSetConsolePageFactory(static_cast<DmqConsoleTab>(i), nullptr);
        }
    }
    std::vector<std::string> events_;
};

TEST_F(ConsolePages, CreatedAppliedGatheredAndReloaded) {
    CConfigConsole& console = Console();
    // Creation applies the settings to each page once, in tab order, from General to Backup.
    ASSERT_EQ(events_.size(), 8u);
    EXPECT_EQ(events_.front(), "apply General");
    EXPECT_EQ(events_.back(), "apply Backup");
    events_.clear();
    console.OnSaveNow();
    // Every page but the alarm rules serves a settings slot.
    EXPECT_EQ(events_.size(), 7u);
    EXPECT_EQ(std::count(events_.begin(), events_.end(), "gather Alarm rules"), 0);
    events_.clear();
    // Cancel gathers nothing and applies nothing; its one call to a page is the object browser's
    // reload.
    console.OnCancel();
    EXPECT_EQ(events_, std::vector<std::string>{"reload Object browser"});
}

TEST_F(ConsolePages, DestroyedInTheirOrderAtTheEnd) {
    CConfigConsole& console = Console();
    // Drops the eight "apply" entries from creation, so that what follows is the shutdown alone.
    events_.clear();
    console.Shutdown();
    // Alarm rules goes first although it is the fourth tab; the others follow in reverse tab
    // order, from Backup down to General.
    EXPECT_EQ(events_,
              (std::vector<std::string>{"destroyed Alarm rules", "destroyed Backup",
                                        "destroyed History", "destroyed Object browser",
                                        "destroyed Other alarms", "destroyed Time synchronization",
                                        "destroyed Log file", "destroyed General"}));
    EXPECT_EQ(ended_, 1);
    EXPECT_FALSE(tray_->shown());
    EXPECT_FALSE(std::filesystem::exists(WorkFile("dmq.ini")));
    // The pages are gone from the settings steps too.
    GatherAllPages();
    // Still just the eight destructions: gathering after the end reached no page, so no pointer to
    // a destroyed one was used.
    EXPECT_EQ(events_.size(), 8u);
}

TEST_F(ConsoleWindow, SaveNowFailuresReachTheDriverLog) {
    CConfigConsole& console = Console();
    // A folder in place of each file makes both writes fail.
    std::filesystem::create_directory(WorkFile("dmq.ini"));
    // Both targets are blocked, so both messages in the log also show that the failure of one save
    // does not keep the other from being tried.
    std::filesystem::create_directory(dir_.file(CAlarmRules::DefaultFileName));
    console.OnSaveNow();
    std::string log = plxtest::slurp(dir_.file("BACnet.log"));
    EXPECT_NE(log.find("ERR"), std::string::npos) << log;
    EXPECT_NE(log.find("AlarmRules: Failed to save file AlarmRules.csv"), std::string::npos) << log;
    EXPECT_NE(log.find("Save now: Failed to save file " + WorkFile("dmq.ini")), std::string::npos)
        << log;
}

TEST_F(ConsoleWindow, LoginAndAboutDialogsRendered) {
    DmqConsoleServices desktop = DmqDesktopConsoleServices();
    // The console is disabled while the login is open; its dialog is not.
    CConfigConsole& console = Console();
    // Sets by hand the state the console has during a login, since askLogin is called here
    // directly and not through the console.
    console.setEnabled(false);
    bool typed = false;
    // Set up before askLogin, because that call does not return until the modal dialog is closed;
    // the handler has to act from within it.
    auto login = plxtest::answer_modals(
        [&](QWidget& modal) {
            auto dialog = qobject_cast<QDialog*>(&modal);
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->windowTitle(), "Login");
            auto password = dialog->findChild<QLineEdit*>("password");
            ASSERT_NE(password, nullptr);
            EXPECT_TRUE(password->isEnabled());
            EXPECT_EQ(password->echoMode(), QLineEdit::Password);
            QTest::keyClicks(password, "typed-pw");
            // A failed ASSERT in the handler leaves just the handler, so this flag tells the test
            // whether the dialog was really found and filled in.
            typed = true;
            Picture(*dialog, "dmq_login_dialog");
            dialog->accept();
        },
        std::chrono::milliseconds(kSpinBoundMs));
    std::optional<DmqLoginEntry> entry = desktop.askLogin(&console, "operator");
    // Ends the first handler before the one for About is set up, so that each dialog has its own.
    login.reset();
    ASSERT_TRUE(typed);
    ASSERT_TRUE(entry);
    // The user name was not typed in the dialog: it is the one passed to askLogin, returned
    // unchanged beside the typed password.
    EXPECT_EQ(entry->user, "operator");
    EXPECT_EQ(entry->password, "typed-pw");
    console.setEnabled(true);

    auto about = plxtest::answer_modals(
        [](QWidget& modal) {
            auto dialog = qobject_cast<QDialog*>(&modal);
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->windowTitle(), "About");
            Picture(*dialog, "dmq_about_dialog");
            // About returns no result, so closing it by reject is enough to let showAbout return.
            dialog->reject();
        },
        std::chrono::milliseconds(kSpinBoundMs));
    desktop.showAbout(&console, DmqAboutVersionsText(DmqLoadedComponentVersion));
}

} // namespace
