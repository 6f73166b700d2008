// The object browser page as the console's "Object browser" tab: made with
// the console, its cache saved and reloaded with the console's settings
// steps and "Cancel", and its backup commands run over the backup flows
// with the page's password dialog, error report and the console's progress
// dialog.
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTabWidget>
#include <QTreeWidget>
#include <fstream>
#include <sstream>

#include "BrowserDialogs.h"
#include "BrowserIds.h"
#include "ConsolePageIds.h"
#include "ControlName.h"
#include "ObjectBrowserTab.h"
#include "PleaseWaitDlg.h"
#include "console_fixture.h"
#include "dialog_picture.h"
#include "fake_browser_client.h"
#include "fake_tree_client.h"
#include "plxenums.h"
#include "scripted_protocol.h"

namespace {

// The enum value doubles as the tab's index in the console's tab widget, so the tests can hand it
// to tabText(), widget() and SelectPage().
constexpr int kObjectBrowserIndex = static_cast<int>(DmqConsoleTab::ObjectBrowser);
// Instance given to the protocol double in SetUp. It also shows up in file names: backups start
// with "1001-", and file object 3 is offered as "1001.3.BFB".
constexpr uint32_t kBoiler = 1001;

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Each test gets a console whose object browser page is built by the real factory over doubles.
// The page and the test share the doubles through shared pointers, so a test can script answers
// before a command and read what was recorded after it.
class ObjectBrowserTabTest : public ConsoleFixture {
protected:
    void SetUp() override {
        ConsoleFixture::SetUp();
        // The tests rewrite the cache, so they work on a copy. copy_file throws if the target
        // exists, so the current directory must not already hold a cache file.
        std::filesystem::copy_file(std::filesystem::path(PLX_DMQ_TEST_DATA) / "browser_objtree.xml",
                                   std::filesystem::current_path() / CXmlCach::kFileName);
        protocol_->instance = kBoiler;
        // The factory lambda and the callbacks inside it capture this fixture, so TearDown has to
        // clear the factory before the fixture is gone.
        DmqInstallObjectBrowserTab([this] {
            ObjectBrowserTabServices services;
            services.client = client_;
            services.protocol = protocol_;
            services.messages = boxes_;
            services.files = files_;
            services.treeClient = treeClient_;
            services.runDialog = [this](QDialog& dialog) { return RunDialog(dialog); };
            services.backupFolder = [this] { return dir_.path().string(); };
            return services;
        });
    }
    void TearDown() override {
        ConsoleFixture::TearDown();
        DmqSetConsolePageFactory(DmqConsoleTab::ObjectBrowser, nullptr);
    }

    // The password dialog gets the scripted password; any other dialog is
    // cancelled.
    int RunDialog(QDialog& dialog) {
        auto* password = dynamic_cast<CPasswordDlg*>(&dialog);
        // The bool adds 1 for a password dialog and 0 for any other. It is counted before
        // password_ is looked at, so a cancelled request counts too.
        passwordAsked_ += password != nullptr;
        if (password == nullptr || !password_)
            return QDialog::Rejected;
        // The dialog is never executed: its edit is filled and accept() called directly, so no
        // event loop is needed. Returning result() rather than a fixed Accepted leaves the
        // dialog's own verdict in force.
        password->Edit()->setText(QString::fromStdString(*password_));
        password->accept();
        return password->result();
    }

    CObjectBrowserTab& Tab() {
        auto* tab = dynamic_cast<CObjectBrowserTab*>(Console().Page(DmqConsoleTab::ObjectBrowser));
        EXPECT_NE(tab, nullptr);
        return *tab;
    }
    // A caption alone is not enough, since a match may sit anywhere in the tree; only an item
    // directly under the named network counts. Null means the device is not shown, which the
    // removal test relies on. Callers look the item up again after a reload instead of keeping the
    // pointer.
    QTreeWidgetItem* Device(const char* network, const char* name) {
        for (QTreeWidgetItem* item :
             Tab().Page().Tree()->findItems(name, Qt::MatchExactly | Qt::MatchRecursive))
            if (item->parent() != nullptr && item->parent()->text(0) == network)
                return item;
        return nullptr;
    }
    // Chooses the action id from the device menu of the named device.
    void DeviceCommand(const char* network, const char* name, int id) {
        // The runner stands in for showing the menu and must be set before OnTreeMenu opens it. It
        // picks the action by its object name and yields null if the menu has no such action.
        Tab().Page().SetPopupRunner(
            [id](QMenu& menu) { return menu.findChild<QAction*>(ControlName(id)); });
        QTreeWidgetItem* item = Device(network, name);
        // A failed ASSERT leaves only this helper; the calling test goes on to its own checks.
        ASSERT_NE(item, nullptr);
        Tab().Page().OnTreeMenu(item);
    }
    // Captions in the order the boxes were asked, so entry i belongs to entry i of BoxTexts().
    std::vector<std::string> Captions() const {
        std::vector<std::string> captions;
        for (const auto& asked : boxes_->asked())
            captions.push_back(asked.caption);
        return captions;
    }

    std::shared_ptr<FakeBrowserClient> client_ = std::make_shared<FakeBrowserClient>();
    std::shared_ptr<CScriptedProtocol> protocol_ = std::make_shared<CScriptedProtocol>();
    std::shared_ptr<plxprompt::ScriptedFileChooser> files_ =
        std::make_shared<plxprompt::ScriptedFileChooser>();
    std::shared_ptr<FakeTreeClient> treeClient_ = std::make_shared<FakeTreeClient>();
    // An empty optional makes RunDialog reject the password dialog, as a user's cancel would.
    std::optional<std::string> password_ = std::string("secret");
    int passwordAsked_ = 0;
};

TEST_F(ObjectBrowserTabTest, TheConsoleShowsTheRealPageWithItsHelpContext) {
    CObjectBrowserTab& tab = Tab();
    EXPECT_EQ(tab.HelpContext(), 6u);
    auto* tabs = Console().findChild<QTabWidget*>(ControlName(dmqctl::console::kTabs));
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->tabText(kObjectBrowserIndex), "Object browser");
    EXPECT_EQ(tabs->widget(kObjectBrowserIndex), &tab);
    EXPECT_EQ(tab.Page().StatusText()->text(), "Total count of device: 2");
    EXPECT_NE(Device("Network 5", "Air handler"), nullptr);

    Console().SelectPage(kObjectBrowserIndex);
    Console().OnHelp();
    EXPECT_EQ(helped_, std::vector<unsigned>{6});

    Console().show();
    Tab().Page().Tree()->setCurrentItem(Device("Network 5", "Air handler"));
    Picture(Console(), "console_object_browser");
    EXPECT_TRUE(Tab().Page().isVisible());
}

// A removal first changes only the tree in memory, so Cancel brings the device back from the file.
// Once saved, the same Cancel reloads a file without it, and the count drops from 2 to 1.
TEST_F(ObjectBrowserTabTest, CancelDropsUnsavedChangesAndSaveNowKeepsThem) {
    const std::string cacheFile = CXmlCach::kFileName;
    // One Yes for each of the two removals below.
    boxes_->Script({plxprompt::Answer::Yes, plxprompt::Answer::Yes});
    Tab().Page().Tree()->setCurrentItem(Device("Network 5", "Air handler"));
    Tab().Page().RemoveDevice();
    EXPECT_EQ(Device("Network 5", "Air handler"), nullptr);

    Console().OnCancel();
    EXPECT_NE(Device("Network 5", "Air handler"), nullptr);
    // The file still names the device, which shows that the removal alone wrote nothing.
    EXPECT_NE(ReadFile(cacheFile).find("Air handler"), std::string::npos);

    Tab().Page().Tree()->setCurrentItem(Device("Network 5", "Air handler"));
    Tab().Page().RemoveDevice();
    Console().OnSaveNow();
    EXPECT_EQ(ReadFile(cacheFile).find("Air handler"), std::string::npos);
    // Cancel here must not undo the save: it reloads what OnSaveNow has just written.
    Console().OnCancel();
    EXPECT_EQ(Device("Network 5", "Air handler"), nullptr);
    EXPECT_EQ(Tab().Page().StatusText()->text(), "Total count of device: 1");
}

TEST_F(ObjectBrowserTabTest, DeviceBackupRunsUnderTheConsolesProgressDialog) {
    const std::string path = dir_.file("boiler.BDB");
    files_->Script({path});
    bool progressOverConsole = false;
    // The progress dialog exists only while the backup runs, so it has to be looked for from
    // inside a protocol call. One visible sighting in any call is enough, hence the |=.
    protocol_->onCall = [&](const std::string&) {
        for (auto* wait : Console().findChildren<CPleaseWaitDlg*>())
            progressOverConsole |= wait->isVisible();
        return PELORIX_STATUS_OK;
    };
    DeviceCommand("Network 7", "Boiler", dmqctl::browser_command::kBackup);
    EXPECT_TRUE(progressOverConsole);
    EXPECT_EQ(passwordAsked_, 1);
    ASSERT_EQ(files_->asked().size(), 1u);
    // rfind with position 0 returns 0 only for a prefix, so this checks the folder and "1001-" and
    // leaves the rest of the suggested name open.
    EXPECT_EQ(files_->asked()[0].start.rfind(dir_.path().string() + "/1001-", 0), 0u);
    EXPECT_EQ(protocol_->Reinits(),
              (std::vector<uint32_t>{PLX_REINIT_STARTBACKUP, PLX_REINIT_ENDBACKUP}));
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Backup succeeded"});
    // No progress dialog may be left as a child of the console once the command has returned.
    EXPECT_TRUE(Console().findChildren<CPleaseWaitDlg*>().isEmpty());
}

TEST_F(ObjectBrowserTabTest, AFailedServiceIsReportedAsThePageReportsIt) {
    files_->Script({dir_.file("boiler.BDB")});
    // Only this one call times out, the one the error box names REINIT_STARTBACKUP; every other
    // call succeeds.
    protocol_->onCall = [](const std::string& call) {
        return call == "ReinitializeDevice 2" ? PELORIX_STATUS_TIMEOUT : PELORIX_STATUS_OK;
    };
    DeviceCommand("Network 7", "Boiler", dmqctl::browser_command::kBackup);
    const std::vector<std::string> texts = BoxTexts();
    // Fatal, because the lines below index both entries.
    ASSERT_EQ(texts.size(), 2u);
    std::ostringstream expected;
    expected << "ReinitializeDevice:REINIT_STARTBACKUP\r\n"
             << CBacGeneral::GetStatusString(PELORIX_STATUS_TIMEOUT) << " ("
             << static_cast<int>(PELORIX_STATUS_TIMEOUT) << ")";
    // The failed service is reported first with its status text and number, then the outcome of
    // the whole backup.
    EXPECT_EQ(texts[0], expected.str());
    EXPECT_EQ(texts[1], "Backup failed");
    EXPECT_EQ(Captions(), (std::vector<std::string>{"Error", "Backup"}));
}

TEST_F(ObjectBrowserTabTest, ACancelledPasswordSendsNothing) {
    // A path is ready for each command, so a missing file choice cannot be what stops them.
    files_->Script({dir_.file("boiler.BDB"), dir_.file("boiler.BDB")});
    password_.reset();
    DeviceCommand("Network 7", "Boiler", dmqctl::browser_command::kBackup);
    DeviceCommand("Network 7", "Boiler", dmqctl::browser_command::kRestore);
    EXPECT_EQ(passwordAsked_, 2);
    EXPECT_TRUE(protocol_->Calls().empty());
    // A cancel is not an error: neither command shows a box.
    EXPECT_TRUE(boxes_->asked().empty());
}

TEST_F(ObjectBrowserTabTest, FileObjectContentsAreSavedAndRestored) {
    protocol_->files[3].octets = {1, 2, 3};
    const std::string path = dir_.file("1001.3.BFB");
    // The first path answers the save, the second the restore, so the restore reads the file just
    // written.
    files_->Script({path, path});
    Tab().Backup().SaveFileObject(kBoiler, 3);
    EXPECT_EQ(files_->asked()[0].start, "1001.3.BFB");
    // The literal ends at its first zero byte, so this comparison works only because none of the
    // octets is 0.
    EXPECT_EQ(ReadFile(path), std::string("\x01\x02\x03"));

    // Emptied so that the three octets found after the restore can only have come from the file.
    protocol_->files[3].octets.clear();
    Tab().Backup().RestoreFileObject(kBoiler, 3);
    EXPECT_EQ(protocol_->files[3].octets.size(), 3u);
    EXPECT_TRUE(boxes_->asked().empty());

    // The protocol double was given instance 1001, so device 77 cannot be reached. The chooser
    // count stays at 2 because the failure comes before a file is asked for.
    Tab().Backup().SaveFileObject(77, 3);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Can not access device 77: Invalid Handle"});
    EXPECT_EQ(files_->asked().size(), 2u);
}

} // namespace
