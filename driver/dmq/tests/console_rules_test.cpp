// The console's rules without its window: the login's attempts and boxes,
// the About versions text and the launcher's record.
#include <gtest/gtest.h>

#include <deque>
#include <map>

#include "AboutVersions.h"
#include "ConsoleLogin.h"
#include "LauncherSocket.h"
#include "brx_host.h"
#include "brx_sim.h"
#include "plx_prompt_doubles.h"
#include "plx_testenv.h"
#include "qt_offscreen.h"

namespace {

// A login dialog answered from a script, and a host that answers codes.
struct ScriptedLogin {
    // Answers are taken from the front, one for each dialog; std::nullopt stands for a dialog
    // closed without an entry. A test must supply as many as the login will open, since front() on
    // an empty deque is undefined.
    std::deque<std::optional<DmqLoginEntry>> entries;
    // One code is used up per password check, so a dialog closed without an entry takes none.
    std::deque<int32_t> codes;
    bool administrator = false;
    std::vector<std::string> prefilled;
    std::vector<std::string> checked;
    // Shared ownership, because the services hold the box as well while the test reads back what
    // it was asked.
    std::shared_ptr<plxprompt::ScriptedMessageBox> boxes =
        std::make_shared<plxprompt::ScriptedMessageBox>();

    // The callbacks capture this, so the script must outlive the services made from it, and
    // entries or codes set after this call still take effect.
    DmqConsoleServices Services() {
        DmqConsoleServices services;
        services.messages = boxes;
        services.askLogin = [this](QWidget*, const std::string& user) {
            prefilled.push_back(user);
            std::optional<DmqLoginEntry> entry = entries.front();
            entries.pop_front();
            return entry;
        };
        services.checkLogin = [this](const std::string& user, const std::string&) {
            checked.push_back(user);
            int32_t code = codes.front();
            codes.pop_front();
            return code;
        };
        services.isAdministrator = [this](const std::string&) { return administrator; };
        return services;
    }
    // Caption and icon are checked here for each recorded box, so the tests need to compare the
    // texts alone.
    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const auto& asked : boxes->asked()) {
            EXPECT_EQ(asked.caption, "Error");
            EXPECT_EQ(asked.icon, plxprompt::Icon::Stop);
            texts.push_back(asked.text);
        }
        return texts;
    }
};

const DmqLoginEntry kEntry{"operator", "secret"};

// Every code is UM_OK, so each refusal comes from the administrator question. Three entries feed
// exactly three rounds; a fourth dialog would find the deque empty.
TEST(ConsoleLogin, ANonAdministratorIsRefusedThreeTimes) {
    ScriptedLogin login;
    login.entries = {kEntry, kEntry, kEntry};
    login.codes = {UM_OK, UM_OK, UM_OK};
    EXPECT_FALSE(DmqRunConsoleLogin(login.Services(), nullptr, "user"));
    const std::string refused = "This user is not member of administrator group";
    EXPECT_EQ(login.Texts(), (std::vector<std::string>{refused, refused, refused}));
    // The name typed in the first dialog fills the next ones.
    EXPECT_EQ(login.prefilled, (std::vector<std::string>{"user", "operator", "operator"}));
}

TEST(ConsoleLogin, EachCodeEndsWithItsBox) {
    struct Case {
        int32_t code;
        const char* box; // null: none
    };
    // The negative codes split into two texts: -1014 counts as a failed login, while -1 and -1009,
    // like the positive 1, give the general error.
    const Case cases[] = {{UM_CANCELLED, nullptr},
                          {UM_WRONG_PASSWORD, "Login failed"},
                          {UM_UNKNOWN_USER, "Login failed"},
                          {UM_USER_DISABLED, "Login failed"},
                          {-1014, "Login failed"},
                          {-1, "Login error"},
                          {-1009, "Login error"},
                          {1, "Login error"}};
    for (const Case& c : cases) {
        ScriptedLogin login;
        // Three entries are ready but just one code: a code other than UM_OK must end the login at
        // once, which the single recorded check below confirms.
        login.entries = {kEntry, kEntry, kEntry};
        login.codes = {c.code};
        // With the right granted, the failure can come from the code alone.
        login.administrator = true;
        EXPECT_FALSE(DmqRunConsoleLogin(login.Services(), nullptr, "user")) << c.code;
        std::vector<std::string> expected;
        if (c.box != nullptr) {
            expected.push_back(c.box);
        }
        EXPECT_EQ(login.Texts(), expected) << c.code;
        EXPECT_EQ(login.checked.size(), 1u) << c.code;
    }
}

// No codes are scripted, because a closed dialog must end the login before the password check.
TEST(ConsoleLogin, ClosingTheDialogAsksTheHostNothing) {
    ScriptedLogin login;
    login.entries = {std::nullopt};
    EXPECT_FALSE(DmqRunConsoleLogin(login.Services(), nullptr, "user"));
    EXPECT_TRUE(login.checked.empty());
    EXPECT_TRUE(login.Texts().empty());
}

TEST(ConsoleLogin, AnAdministratorAfterARefusal) {
    ScriptedLogin login;
    login.entries = {kEntry, DmqLoginEntry{"admin", "pw"}};
    login.codes = {UM_OK, UM_OK};
    int asked = 0;
    DmqConsoleServices services = login.Services();
    // Replaces the scripted flag with an answer that depends on the name: "operator" is refused
    // with one box, then "admin" passes, which makes two questions in all.
    services.isAdministrator = [&](const std::string& user) {
        ++asked;
        return user == "admin";
    };
    EXPECT_TRUE(DmqRunConsoleLogin(services, nullptr, "user"));
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(login.Texts().size(), 1u);
}

// The desktop's services ask the host's user management.
TEST(ConsoleLogin, TheHostChecksPasswordAndRight) {
    plxtest::TempDir dir;
    // The users file lies in the temporary directory and is set before users are added, so the
    // accounts belong to this test.
    ASSERT_EQ(BrxSimSetUsersFile(dir.file("users").c_str()), BRX_OK);
    // The last argument is the administrator right: 1 for admin and 0 for guest, as the
    // isAdministrator checks below expect.
    ASSERT_EQ(BrxSimAddUser("admin", "right", 1), BRX_OK);
    ASSERT_EQ(BrxSimAddUser("guest", "guest-pw", 0), BRX_OK);
    DmqConsoleServices host = DmqDesktopConsoleServices();
    EXPECT_EQ(host.checkLogin("admin", "right"), UM_OK);
    EXPECT_EQ(host.checkLogin("admin", "wrong"), UM_WRONG_PASSWORD);
    EXPECT_EQ(host.checkLogin("nobody", "x"), UM_UNKNOWN_USER);
    EXPECT_TRUE(host.isAdministrator("admin"));
    EXPECT_FALSE(host.isAdministrator("guest"));

    ScriptedLogin login;
    DmqConsoleServices services = login.Services();
    // The dialog stays scripted while both checks go to the host, so this runs the whole login
    // against the accounts added above.
    services.checkLogin = host.checkLogin;
    services.isAdministrator = host.isAdministrator;
    login.entries = {DmqLoginEntry{"admin", "wrong"}};
    EXPECT_FALSE(DmqRunConsoleLogin(services, nullptr, "user"));
    // The box list keeps growing across logins, so it is compared before the second, successful
    // one.
    EXPECT_EQ(login.Texts(), std::vector<std::string>{"Login failed"});
    login.entries = {DmqLoginEntry{"admin", "right"}};
    EXPECT_TRUE(DmqRunConsoleLogin(services, nullptr, "user"));
}

TEST(AboutVersions, OneLinePerComponentWithAVersion) {
    std::map<std::string, std::string> versions{
        {"xdidriver.so", "1.2.0"}, {"libbrxlink.so", "1.2.1"}, {"libdmq.so", "1.2.2"}};
    // Captures the map by reference, so the version emptied further down is seen without building
    // a new callback.
    auto of = [&](const std::string& name) { return versions[name]; };
    EXPECT_EQ(DmqAboutVersionsText(of), "Versions:\r\n\r\nxdidriver.so: 1.2.0\r\n"
                                        "libbrxlink.so: 1.2.1\r\nlibdmq.so: 1.2.2\r\n");
    // An empty version drops the component's whole line, not just the number; with all of them
    // empty the heading and its blank line remain.
    versions["xdidriver.so"] = "";
    EXPECT_EQ(DmqAboutVersionsText(of),
              "Versions:\r\n\r\nlibbrxlink.so: 1.2.1\r\nlibdmq.so: 1.2.2\r\n");
    EXPECT_EQ(DmqAboutVersionsText([](const std::string&) { return std::string(); }),
              "Versions:\r\n\r\n");
}

// The two libraries loaded in this process must report the version this test was built with; one
// that is not loaded gives an empty string rather than an error.
TEST(AboutVersions, TakenWhereTheProcessLoadedTheLibraries) {
    EXPECT_EQ(DmqLoadedComponentVersion("libdmq.so"), PLX_PROJECT_VERSION);
    EXPECT_EQ(DmqLoadedComponentVersion("libbrxlink.so"), PLX_PROJECT_VERSION);
    EXPECT_EQ(DmqLoadedComponentVersion("xdidriver.so"), ""); // not loaded here
}

TEST(LauncherRecord, OnlyTheExactRecord) {
    const std::vector<uint8_t> record{0xC8, 4, 0, 0, 0, 0, 0, 0, 2, 2, 0, 0};
    EXPECT_TRUE(DmqIsLauncherRecord(record.data(), record.size()));
    // Changes a single byte of a fresh copy, so each refusal below is due to that byte and not to
    // the length.
    auto with = [&](size_t at, uint8_t value) {
        std::vector<uint8_t> changed = record;
        changed[at] = value;
        return DmqIsLauncherRecord(changed.data(), changed.size());
    };
    EXPECT_FALSE(with(0, 0xC9)); // another message
    EXPECT_FALSE(with(4, 1));    // a parameter
    EXPECT_FALSE(with(8, 0x05)); // the right button
    EXPECT_FALSE(with(11, 1));   // high byte of the mouse message
    std::vector<uint8_t> longer = record;
    longer.push_back(0);
    EXPECT_FALSE(DmqIsLauncherRecord(longer.data(), longer.size()));
    // The same bytes with a length of 11 instead of 12: the length passed in counts, not what lies
    // behind the pointer.
    EXPECT_FALSE(DmqIsLauncherRecord(record.data(), record.size() - 1));
    EXPECT_FALSE(DmqIsLauncherRecord(nullptr, 0));
}

} // namespace
