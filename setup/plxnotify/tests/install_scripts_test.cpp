// The installation scripts, run as a package would run them against a
// staging install (DESTDIR), with a store of the test's own and a systemctl
// that only notes its calls; and the default table they write, loaded by
// plxconfig and run by a real pelorix in a network namespace of the test's
// own.
#include <arpa/inet.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "plx_netns.h"
#include "plx_process.h"
#include "plx_service.h"
#include "plx_testenv.h"
#include "plxconfig_fixture.h"
#include "port_table.h"

namespace fs = std::filesystem;

namespace {

// The staging install is made once for the suite, while store, stub and logs are new for each
// test. What the scripts change below root_, such as the group file, stays for later tests in the
// same process.
class InstallScripts : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        root_ = new plxtest::TempDir;
        const std::string command = "DESTDIR=" + root_->path().string() + " cmake --install " +
                                    plxtest::build_dir().string() + " >" +
                                    root_->file("install.log") + " 2>&1";
        // The outcome is only noted here; SetUp asserts it, so each test fails with the install
        // log as its message.
        installed_ = std::system(command.c_str()) == 0;
    }
    static void TearDownTestSuite() {
        delete root_;
        root_ = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(installed_) << plxtest::slurp(root_->file("install.log"));
        fs::create_directories(scratch_.path() / "bin");
        const std::string stub = scratch_.file("bin/systemctl");
        // The stub adds its arguments as one line per call, so the log shows both the calls and
        // their order.
        std::ofstream(stub) << "#!/bin/sh\necho \"$*\" >>" << scratch_.file("systemctl.log")
                            << "\n";
        // The file needs the execute bit, or the shell would pass over it and look for another
        // systemctl.
        fs::permissions(stub, fs::perms::owner_all);
    }

    // Runs an installed script with its arguments; its output goes to
    // scripts.log.
    int run(const std::string& script, const std::string& args) {
        // The stub's folder comes first in PATH, so the scripts find it before a real systemctl.
        // The arguments go in unquoted, so "configure 4.1" reaches the script as two.
        const std::string command = "DESTDIR=" + root_->path().string() +
                                    " PELORIX_REGISTRY=" + store() +
                                    " PATH=" + scratch_.file("bin") + ":$PATH " +
                                    root_->path().string() + PLX_SCRIPTS_DIR "/" + script + " " +
                                    args + " >>" + scratch_.file("scripts.log") + " 2>&1";
        const int status = std::system(command.c_str());
        // std::system gives a wait status, not an exit code. A shell ended by a signal becomes -1,
        // which no script can return.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // Standard error is read as well, so an error message breaks the comparison instead of passing
    // unseen. Keys are put in single quotes by the callers because the shell would eat their
    // backslashes.
    std::string plxreg(const std::string& args) {
        return plxtest::command_output("PELORIX_REGISTRY=" + store() + " " +
                                       root_->path().string() + "/usr/bin/plxreg " + args +
                                       " 2>&1");
    }
    // Its folder does not exist at first; each test makes "etc" before the first postinst.
    std::string store() const { return scratch_.file("etc/pelorix.reg"); }
    std::string systemctl_calls() const { return plxtest::slurp(scratch_.file("systemctl.log")); }
    std::string log() const { return plxtest::slurp(scratch_.file("scripts.log")); }

    static plxtest::TempDir* root_;
    static bool installed_;
    plxtest::TempDir scratch_;
};

plxtest::TempDir* InstallScripts::root_ = nullptr;
bool InstallScripts::installed_ = false;

TEST_F(InstallScripts, InstallWritesTheTableAndVersionsAndStartsTheUnit) {
    fs::create_directories(scratch_.path() / "etc");
    ASSERT_EQ(run("postinst", "configure"), 0) << log();
    EXPECT_EQ(plxreg("get 'Nl\\Port_Table' Num_Entries"), "1\n");
    EXPECT_EQ(plxreg("get 'Nl\\Port_Table\\Entry0' Secondary_Info"), "/UDP:47808\n");
    const std::string version = "'HKEY_LOCAL_MACHINE\\SOFTWARE\\Ostrelan\\Pelorix\\CurrentVersion'";
    EXPECT_EQ(plxreg("get " + version + " MajorVersion"), "4\n");
    EXPECT_EQ(plxreg("get " + version + " MinorVersion"), "2\n");
    // Without an old version as second argument, postinst enables and starts the unit, after
    // systemd has read its unit files again.
    EXPECT_EQ(systemctl_calls(), "daemon-reload\nenable --now pelorix.service\n");

    // The user and group of the staging root, and the folder for them only.
    EXPECT_NE(plxtest::slurp(root_->file("etc/group")).find("pelorix:"), std::string::npos);
    struct stat st {};
    ASSERT_EQ(stat((root_->path().string() + PLX_CONFIG_DIR).c_str(), &st), 0);
    // The mask takes in the setuid, setgid and sticky bits too, so the folder must be exactly
    // 0750.
    EXPECT_EQ(st.st_mode & 07777, 0750u);
    ASSERT_EQ(stat(store().c_str(), &st), 0);
    // Group may read and others get nothing; the owner's bits are masked out and not checked.
    EXPECT_EQ(st.st_mode & 077, 040u);
}

TEST_F(InstallScripts, ASecondInstallKeepsTheTableAndAnUpgradeRestarts) {
    fs::create_directories(scratch_.path() / "etc");
    ASSERT_EQ(run("postinst", "configure"), 0) << log();
    // A value the default table does not have, so a table written anew by a later run would be
    // noticed.
    plxreg("set 'Nl\\Port_Table\\Entry0' Dnet dword 77");
    ASSERT_EQ(run("postinst", "configure"), 0) << log();
    // The old version as second argument marks an upgrade, which leads to try-restart, a command
    // that leaves a stopped unit stopped.
    ASSERT_EQ(run("postinst", "configure 4.1"), 0) << log();
    EXPECT_EQ(plxreg("get 'Nl\\Port_Table\\Entry0' Dnet"), "77\n");
    // The log collects all three runs. Equal first and last positions mean the line does not occur
    // twice.
    EXPECT_EQ(log().find("writing the default port table"),
              log().rfind("writing the default port table"));
    EXPECT_EQ(systemctl_calls(), "daemon-reload\nenable --now pelorix.service\n"
                                 "daemon-reload\nenable --now pelorix.service\n"
                                 "daemon-reload\ntry-restart pelorix.service\n");
}

TEST_F(InstallScripts, RemovalStopsAndDisablesAndPurgeRemovesTheConfiguration) {
    fs::create_directories(scratch_.path() / "etc");
    ASSERT_EQ(run("postinst", "configure"), 0) << log();
    // The scripts run in the order of a package's life: an upgrade's prerm, then removal, then
    // purge.
    ASSERT_EQ(run("prerm", "upgrade 4.3"), 0) << log();
    ASSERT_EQ(run("prerm", "remove"), 0) << log();
    ASSERT_EQ(run("postrm", "remove"), 0) << log();
    // Removal alone keeps the store; only the purge below takes it, along with the configuration
    // folder and the group.
    EXPECT_TRUE(fs::exists(store()));
    EXPECT_NE(systemctl_calls().find("disable --now pelorix.service\n"), std::string::npos);
    ASSERT_EQ(run("postrm", "purge"), 0) << log();
    EXPECT_FALSE(fs::exists(store()));
    EXPECT_FALSE(fs::exists(root_->path().string() + PLX_CONFIG_DIR));
    EXPECT_EQ(plxtest::slurp(root_->file("etc/group")).find("pelorix:"), std::string::npos);
}

// The table a new installation gets is valid here and runs: the service takes
// the namespace's first address for "Default" and opens its B/IP port there.
TEST(DefaultTable, LoadsValidAndARealServiceOpensItsPort) {
    RUN_INSIDE_NAMESPACE();
    ASSERT_TRUE(cfgtest::use_class_c_network());
    plxtest::StackEnv env;
    fs::copy_file(PLX_DEFAULT_TABLE, env.registry());

    plxcfg::SystemHost host;
    plxcfg::PortTable table(host);
    plxreg::Store store(env.registry());
    ASSERT_TRUE(table.Load(store));
    ASSERT_EQ(table.ports().size(), 1u);
    // The table is first judged by the library's own rules, before the service is started on the
    // same file.
    EXPECT_EQ(table.GetPortState(0), plxcfg::kPortAttached);

    plxtest::ChildProcess service({(plxtest::build_dir() / "bin/pelorix").string()});
    ASSERT_TRUE(service.started());
    // The status file may be missing or not yet readable as a status; both count as not running
    // and are tried again for up to 10 seconds.
    const bool running = plxtest::wait_until(
        [&] {
            std::string text = plxtest::slurp(plxsvc::StatusFilePath(env.rundir()));
            plxsvc::Status status;
            return plxsvc::ParseStatus(text, status) && status.state == plxsvc::State::Running;
        },
        std::chrono::seconds(10));
    ASSERT_TRUE(running);
    // The port holds 192.168.77.1:47808: a second socket cannot bind it.
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(47808);
    inet_pton(AF_INET, "192.168.77.1", &a.sin_addr);
    EXPECT_NE(bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    // The error matters: an address missing from the namespace would also make bind fail, but with
    // EADDRNOTAVAIL. Only EADDRINUSE shows that the port is held.
    EXPECT_EQ(errno, EADDRINUSE);
    close(fd);
    // SIGTERM must lead to an orderly end with exit code 0, not to death by the signal.
    kill(service.pid(), SIGTERM);
    EXPECT_EQ(service.wait_exit(), 0);
}

} // namespace
