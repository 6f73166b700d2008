// The console launcher: its record and outcome against a stub console, the
// program as a process with and without a console, and against the real
// console window in the host stand-in, where the request opens the login,
// also after descriptor exhaustion.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "ConsoleLauncher.h"
#include "plx_descriptors.h"
#include "plx_process.h"
#include "plx_prompt_doubles.h"
#include "plx_testenv.h"
#include "stub_console.h"

namespace {

const std::vector<uint8_t> kRecord{0xC8, 0x04, 0, 0, 0, 0, 0, 0, 0x02, 0x02, 0, 0};
const std::vector<uint8_t> kAccepted{0, 0, 0, 0};
constexpr auto kWait = std::chrono::seconds(10);

class Launcher : public ::testing::Test {
protected:
    std::string Socket() const { return dir_.rundir() + "/dmq-console"; }
    // The program with the test's run directory; its standard error is kept.
    int RunProgram(const std::string& environment = "") {
        const std::string program = (plxtest::build_dir() / "bin" / "drvconsole").string();
        plxtest::ChildProcess run({"/bin/sh", "-c",
                                   "exec env " + environment + " PELORIX_RUNDIR=" + dir_.rundir() +
                                       " " + program + " 2>> " + dir_.file("stderr.txt")});
        return run.wait_exit(std::chrono::seconds(30));
    }
    std::string Stderr() const { return plxtest::slurp(dir_.file("stderr.txt")); }
    std::unique_ptr<plxtest::ChildProcess> StartHostWithConsole();
    void ExpectLoginOpenedAndHostEnded(plxtest::ChildProcess& running);

    plxtest::StackEnv dir_;
};

TEST_F(Launcher, EachRequestDeliversOneRecordAndTheAnswerIsDelivery) {
    StubConsole console(Socket(), kAccepted);
    plxprompt::ScriptedMessageBox box;
    EXPECT_EQ(drvconsole::LaunchConsole(Socket(), kWait, box), 0);
    EXPECT_EQ(drvconsole::LaunchConsole(Socket(), kWait, box), 0);
    EXPECT_TRUE(box.asked().empty());
    EXPECT_EQ(console.Received(), (std::vector<std::vector<uint8_t>>{kRecord, kRecord}));
}

TEST_F(Launcher, WithoutAConsoleTheStopBoxIsShownAndTheCodeIsOne) {
    plxprompt::ScriptedMessageBox box;
    EXPECT_EQ(drvconsole::LaunchConsole(Socket(), kWait, box), 1);
    ASSERT_EQ(box.asked().size(), 1u);
    EXPECT_EQ(box.asked()[0].text,
              "Brelix supervisor is not running or\nBACnet driver is not started.");
    EXPECT_EQ(box.asked()[0].caption, "Error opening DMQ");
    EXPECT_EQ(box.asked()[0].icon, plxprompt::Icon::Stop);
    EXPECT_EQ(box.asked()[0].buttons, plxprompt::Buttons::Ok);
}

// A console that goes away, answers otherwise or stays silent has not
// taken the request: no box (a console is there), and not a success.
TEST_F(Launcher, AConsoleThatDoesNotConfirmIsNotADelivery) {
    for (const std::vector<uint8_t>& answer :
         {std::vector<uint8_t>{}, std::vector<uint8_t>{1, 0, 0, 0}, std::vector<uint8_t>{0, 0}}) {
        std::filesystem::remove(Socket());
        StubConsole console(Socket(), answer);
        plxprompt::ScriptedMessageBox box;
        EXPECT_EQ(drvconsole::LaunchConsole(Socket(), std::chrono::seconds(2), box), 1)
            << answer.size();
        EXPECT_TRUE(box.asked().empty());
    }
}

TEST_F(Launcher, TheProgramDeliversExactlyOneRecordPerStart) {
    StubConsole console(Socket(), kAccepted);
    EXPECT_EQ(RunProgram(), 0) << Stderr();
    EXPECT_EQ(RunProgram(), 0) << Stderr();
    EXPECT_EQ(console.Received(), (std::vector<std::vector<uint8_t>>{kRecord, kRecord}));
}

TEST_F(Launcher, TheProgramWithoutConsoleAndDisplayWritesTheBoxToStandardError) {
    EXPECT_EQ(RunProgram("-u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM"), 1);
    const std::string text = Stderr();
    EXPECT_NE(text.find("Error opening DMQ"), std::string::npos) << text;
    EXPECT_NE(text.find("Brelix supervisor is not running or\nBACnet driver is not started."),
              std::string::npos)
        << text;
}

// The host stand-in with the real console, once its socket is there; the
// host's script waits for the login that a launcher's request opens. Null
// when the host or the console plug-in is not built.
std::unique_ptr<plxtest::ChildProcess> Launcher::StartHostWithConsole() {
    const auto host = plxtest::build_dir() / "bin" / "brxhost";
    const auto plugin = plxtest::build_dir() / "tests" / "libdmqconsoleplugin.so";
    if (!std::filesystem::exists(host) || !std::filesystem::exists(plugin))
        return nullptr;
    std::filesystem::create_directory(dir_.file("work"));
    std::ofstream(dir_.file("work/dmq.ini")) << "\n";
    std::ofstream(dir_.file("config.txt")) << "user operator\n";
    std::ofstream(dir_.file("script.txt"))
        << "coldstart\nwait errlog login-open:operator 60000\nshutdown\nquit\n";
    auto running = std::make_unique<plxtest::ChildProcess>(std::vector<std::string>{
        "/bin/sh", "-c",
        "exec env QT_QPA_PLATFORM=offscreen PELORIX_RUNDIR=" + dir_.rundir() + " " + host.string() +
            " --workdir " + dir_.file("work") + " --plugin " + plugin.string() + " --config " +
            dir_.file("config.txt") + " --script " + dir_.file("script.txt") + " --reply " +
            dir_.file("replies.txt") + " > " + dir_.file("trace.txt") + " 2> " +
            dir_.file("host.txt")});
    EXPECT_TRUE(plxtest::wait_until([&] { return std::filesystem::exists(Socket()); },
                                    std::chrono::seconds(60)));
    return running;
}

// The host ends by its script once the login opened.
void Launcher::ExpectLoginOpenedAndHostEnded(plxtest::ChildProcess& running) {
    EXPECT_EQ(running.wait_exit(std::chrono::seconds(90)), 0)
        << plxtest::slurp(dir_.file("host.txt")) << plxtest::slurp(dir_.file("replies.txt"));
    const std::string errors = plxtest::slurp(dir_.file("work/host-error.log"));
    EXPECT_NE(errors.find("login-open:operator"), std::string::npos) << errors;
}

// The real console in the host: the request is handled as a click on its
// tray icon, which opens the login.
TEST_F(Launcher, TheRealConsoleOpensTheLoginAndConfirms) {
    auto running = StartHostWithConsole();
    if (!running)
        GTEST_SKIP() << "the host stand-in or the console plug-in is not built";
    EXPECT_EQ(RunProgram("QT_QPA_PLATFORM=offscreen"), 0) << Stderr();
    ExpectLoginOpenedAndHostEnded(*running);
}

// Idle connections take every descriptor the host has left: the console's
// socket stays, the failure is logged once, and once they go (and the host
// has room again) the launcher is served.
TEST_F(Launcher, TheRealConsoleServesTheLauncherAfterDescriptorExhaustion) {
    auto running = StartHostWithConsole();
    if (!running)
        GTEST_SKIP() << "the host stand-in or the console plug-in is not built";
    constexpr char kStarved[] = "Console launcher socket: cannot accept a connection on";
    // The driver's log lines go to the host's standard error too.
    const auto log = [&] { return plxtest::slurp(dir_.file("host.txt")); };
    ASSERT_TRUE(plxtest::leave_descriptors(running->pid(), 4));
    {
        plxtest::IdleClients idle(Socket(), 80);
        ASSERT_EQ(idle.size(), 80u);
        ASSERT_TRUE(plxtest::wait_until([&] { return log().find(kStarved) != std::string::npos; },
                                        std::chrono::seconds(10)))
            << log();
        EXPECT_TRUE(std::filesystem::exists(Socket()));
    }
    ASSERT_TRUE(plxtest::leave_descriptors(running->pid(), 256));
    EXPECT_EQ(RunProgram("QT_QPA_PLATFORM=offscreen"), 0) << Stderr();
    ExpectLoginOpenedAndHostEnded(*running);
    const std::string text = log();
    EXPECT_EQ(text.find(kStarved), text.rfind(kStarved)) << "said once\n" << text;
}

} // namespace
