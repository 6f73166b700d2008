// The driver's configuration console as its user meets it: the host
// stand-in brxhost runs the driver plug-in xdidriver.so against the service
// on a display; drvconsole brings up the login, a wrong password is refused
// ("Login failed"), and the next drvconsole brings the login back, where the
// right password opens the console.
#include <filesystem>
#include <fstream>

#include "desktop_journey.h"
#include "host_connection.h"
#include "sample_stack.h"

namespace {

using namespace desktop;

constexpr char kUser[] = "operator";
constexpr char kPassword[] = "Right-Word-7";
constexpr char kWrongPassword[] = "wrong-word";
constexpr char kLogin[] = "^Login$";
constexpr char kLoginFailed[] = "^Error$";
constexpr char kConsole[] = "^BACnet configuration console$";
constexpr auto kHostAnswer = std::chrono::milliseconds(60s);

// The host's working folder: the plug-in (only its owner may write it), its
// INT file and the host's configuration with the logged-in user.
std::string PrepareHostFolder(const DesktopSession& desktop) {
    const std::filesystem::path folder = desktop.Scratch("host");
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(BuiltProgram("xdidriver.so"), folder / "xdidriver.so");
    std::filesystem::permissions(folder / "xdidriver.so", std::filesystem::perms::owner_all);
    std::ofstream(folder / "XDIBCN01.INT") << "WHOISTIMEOUT 1\n";
    std::ofstream(folder / "host.cfg") << "user " << kUser << "\n";
    return folder.string();
}

TEST(ConsoleJourney, AWrongPasswordLeavesTheConsoleForTheNextLogin) {
    DESKTOP_JOURNEY_INSIDE_NAMESPACE();
    SampleStack stack;
    ASSERT_TRUE(stack.StartService()) << stack.Failure();
    DesktopSession desktop("console");
    ASSERT_TRUE(desktop.Start()) << desktop.Failure();

    const std::string folder = PrepareHostFolder(desktop);
    const std::string commands = desktop.Scratch("host.socket");
    Process& host = desktop.Run("brxhost",
                                {BuiltProgram("brxhost"), "--workdir", folder, "--plugin",
                                 folder + "/xdidriver.so", "--config", folder + "/host.cfg",
                                 "--socket", commands},
                                stack.Environment());
    ASSERT_TRUE(plxtest::wait_until([&] { return std::filesystem::exists(commands); }, kWindowWait))
        << plxtest::slurp(host.Err());
    HostConnection operatorDesk(commands);
    ASSERT_TRUE(operatorDesk.Connected());
    ASSERT_EQ(operatorDesk
                  .Ask(std::string("users add ") + kUser + " " + kPassword + " admin", kHostAnswer)
                  .rfind("OK", 0),
              0u);
    ASSERT_EQ(operatorDesk.Ask("coldstart", kHostAnswer), "OK 0 parsed=0 rejected=0")
        << plxtest::slurp(host.Err());
    const std::string launcherSocket = stack.Env().rundir() + "/dmq-console";
    ASSERT_TRUE(
        plxtest::wait_until([&] { return std::filesystem::exists(launcherSocket); }, kWindowWait))
        << "the console did not come up in the host\n"
        << plxtest::slurp(host.Err());

    // A wrong password: the login refuses it, and OK ends that login.
    Process& first = desktop.Run("drvconsole-1", {BuiltProgram("drvconsole")}, stack.Environment());
    auto login = desktop.FindWindow(kLogin);
    ASSERT_TRUE(login) << desktop.VisibleWindows() << plxtest::slurp(first.Err());
    desktop.Picture("login");
    ASSERT_TRUE(desktop.Type(*login, kWrongPassword));
    ASSERT_TRUE(desktop.Key(*login, "Return"));
    auto refused = desktop.FindWindow(kLoginFailed);
    ASSERT_TRUE(refused) << desktop.VisibleWindows();
    desktop.Picture("login-failed");
    ASSERT_TRUE(desktop.Key(*refused, "Return"));
    EXPECT_TRUE(desktop.WaitGone(*refused));
    EXPECT_EQ(first.WaitExit(kWindowWait), 0) << plxtest::slurp(first.Err());
    EXPECT_FALSE(desktop.Showing(kConsole));

    // The console is still there: the next start brings the login back.
    Process& second =
        desktop.Run("drvconsole-2", {BuiltProgram("drvconsole")}, stack.Environment());
    login = desktop.FindWindow(kLogin);
    ASSERT_TRUE(login) << "no login after a failed one; showing " << desktop.VisibleWindows()
                       << "\nhost: " << plxtest::slurp(host.Err());
    ASSERT_TRUE(desktop.Type(*login, kPassword));
    ASSERT_TRUE(desktop.Key(*login, "Return"));
    auto console = desktop.FindWindow(kConsole);
    ASSERT_TRUE(console) << desktop.VisibleWindows();
    desktop.Picture("console");
    EXPECT_EQ(second.WaitExit(kWindowWait), 0) << plxtest::slurp(second.Err());

    EXPECT_EQ(operatorDesk.Ask("shutdown", kHostAnswer).rfind("OK", 0), 0u);
    EXPECT_EQ(operatorDesk.Ask("quit", kHostAnswer).rfind("OK", 0), 0u);
    EXPECT_EQ(host.WaitExit(kHostAnswer), 0) << plxtest::slurp(host.Err());
    const std::string hostErrors = plxtest::slurp(host.Err());
    EXPECT_EQ(hostErrors.find("Timers cannot be stopped from another thread"), std::string::npos)
        << hostErrors;
}

} // namespace
