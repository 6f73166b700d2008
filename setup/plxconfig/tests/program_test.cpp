// The program's run: its exit code after OK and Cancel, the restart it
// offers after OK (and not with --no-restart), and a real pelorix that the
// accepted restart starts on the table just saved.
#include <QApplication>
#include <QTabWidget>
#include <QTreeWidget>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <thread>

#include "config_program.h"
#include "control_ids.h"
#include "plx_netns.h"
#include "plx_service_control.h"
#include "widget_test_support.h"

namespace {

using namespace cfgtest;
using plxprompt::Answer;
namespace ctl = plxcfg::ctl;

class Program : public OnScreen {
protected:
    // The library on a new installation's table in a run directory of the
    // test's own, on this computer (inside the namespace, with its address).
    void StartInstallation() {
        // The platform is chosen when QApplication is built, so the variable must be set before
        // that.
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        std::filesystem::copy_file(PLX_DEFAULT_TABLE, env_.registry());
        options_.rundir = env_.rundir();
        options_.program = (plxtest::build_dir() / "bin/pelorix").string();
        options_.log_file = env_.file("service.log");
        options_.systemd_dir = env_.file("no-systemd");
        // QApplication keeps using argc and argv after its constructor returns, so they are static
        // and outlive this function.
        static int argc = 1;
        static char name[] = "plxconfig";
        static char* argv[] = {name, nullptr};
        app_ = std::make_unique<QApplication>(argc, argv);
        plxcfg::Library& library = plxcfg::Library::Instance();
        library.UseService(options_);
        // The library owns the box; box_ is a plain pointer kept for scripting answers and reading
        // what was asked.
        library.UsePrompt(
            std::unique_ptr<plxprompt::MessageBox>(box_ = new plxprompt::ScriptedMessageBox));
    }
    void TearDown() override {
        plxsvc::ServiceInfo info;
        // rundir is empty until StartInstallation has run, and then there is nothing to look up.
        // The pid must be above 0, because kill takes 0 and negative numbers as process groups.
        if (!options_.rundir.empty() && plxsvc::QueryService(options_, info) && info.running &&
            info.status.pid > 0)
            kill(info.status.pid, SIGKILL);
    }
    // Taking the arguments by value gives writable strings that live until the program returns, as
    // the char pointers in argv need.
    int Run(std::vector<std::string> arguments) {
        std::vector<char*> argv;
        for (std::string& a : arguments)
            argv.push_back(a.data());
        return plxcfg::RunConfigProgram(static_cast<int>(argv.size()), argv.data());
    }
    bool Running() {
        plxsvc::ServiceInfo info;
        return plxsvc::QueryService(options_, info) && info.running &&
               info.status.state == plxsvc::State::Running;
    }

    plxtest::StackEnv env_;
    plxsvc::ControlOptions options_;
};

// Whether a socket of this namespace is bound to the UDP port.
bool udp_bound(uint16_t port) {
    char hex[8];
    // The kernel lists ports as four hex digits after a colon, so 47811 is looked for as ":BAC3 ".
    // That is six characters and the final NUL, which fits the eight of hex.
    std::snprintf(hex, sizeof hex, ":%04X ", port);
    return plxtest::slurp("/proc/net/udp").find(hex) != std::string::npos;
}

TEST_F(Program, ExitsOneAfterCancelAndOffersNoRestartWhenToldNot) {
    StartInstallation();
    // The table dialog runs inside Run, which returns only when it is closed, so the click must be
    // arranged first. The same holds for the second run.
    WhenModal([](QWidget* table) { Click(table, ctl::kCancel); });
    EXPECT_EQ(Run({"plxconfig"}), 1);
    WhenModal([](QWidget* table) { Click(table, ctl::kOk); });
    EXPECT_EQ(Run({"plxconfig", "--no-restart"}), 0);
    EXPECT_TRUE(box_->asked().empty());
    EXPECT_FALSE(Running());
}

TEST_F(Program, ASavedPortRunsAfterTheAcceptedRestart) {
    RUN_INSIDE_NAMESPACE();
    ASSERT_TRUE(use_class_c_network());
    StartInstallation();
    // The Yes to the restart question, queued before the program gets to ask it.
    box_->Script({Answer::Yes});
    WhenModal([](QWidget* table) {
        // The sheet opens from inside the Edit click below and blocks it, so its handler is set up
        // first. When that click returns, the sheet is closed and the list already shows the new
        // port.
        WhenModal([](QWidget* sheet) {
            auto* tabs = sheet->findChild<QTabWidget*>();
            Type(tabs->widget(0), ctl::kUdp, "47811");
            Click(sheet, ctl::kOk);
        });
        Click(table, ctl::kEdit);
        EXPECT_EQ(Child<QTreeWidget>(table, ctl::kPortList)->topLevelItem(0)->text(6),
                  "/UDP:47811");
        Click(table, ctl::kOk);
    });
    EXPECT_EQ(Run({"plxconfig"}), 0);
    ASSERT_EQ(box_->asked().size(), 1u);
    EXPECT_EQ(box_->asked()[0].buttons, plxprompt::Buttons::YesNo);
    EXPECT_NE(box_->asked()[0].text.find("Do you want to restart the Pelorix now?"),
              std::string::npos);
    ASSERT_TRUE(Running()) << plxtest::slurp(options_.log_file);
    // The service can report that it runs before its socket is bound, so the port is polled every
    // 50 ms for up to 20 seconds.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!udp_bound(47811) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(udp_bound(47811)) << plxtest::slurp(options_.log_file);
    // The default port staying free shows that the service started on the edited table and not on
    // the one that was copied in.
    EXPECT_FALSE(udp_bound(47808));
}

} // namespace
