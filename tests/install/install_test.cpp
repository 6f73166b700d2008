// `make install` into a scratch DESTDIR: every file in its place with its
// mode, a unit that names what was installed, programs that find the
// installed libraries, and a configuration store that a second install keeps.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "plx_testenv.h"

namespace fs = std::filesystem;

namespace {

// Names without the "lib" prefix and the ".so" suffix, which the test adds. A library that was not
// built is not expected in the install either.
const char* const kLibraries[] = {"plxsystem",  "plxtools",   "plxparser", "plxaccess",
                                  "plxcommon",  "plxcontrol", "plxserver", "plxclient",
                                  "plxgateway", "plxconfig"};
// Relative to the source root; the headers are taken from the include folder inside each, and a
// folder without one is passed over.
const char* const kHeaderFolders[] = {"osa",      "utils",    "parser",    "access",
                                      "apil_all", "ioctl",    "apil_core", "apil_srv",
                                      "apil_cli", "apil_gtw", "tsml",      "setup/plxconfig"};

// Each test gets a fixture of its own and with it an empty scratch root, so every test has to
// install before it looks at anything.
class Install : public ::testing::Test {
protected:
    // Runs the install into the scratch root; its output goes to install.log.
    int install() {
        // The output is appended, so after a second install the log holds both runs. The result is
        // the raw status from std::system: 0 means success, but another value is not the plain
        // exit code.
        const std::string command = "DESTDIR=" + root_.string() + " cmake --install " +
                                    plxtest::build_dir().string() + " >>" +
                                    scratch_.file("install.log") + " 2>&1";
        return std::system(command.c_str());
    }
    // The leading slash has to go, because joining a path with an absolute one discards the left
    // side. "/etc/passwd" becomes root/etc/passwd, where keeping the slash would name the
    // machine's own file.
    fs::path at(const std::string& absolute) const { return root_ / absolute.substr(1); }
    std::string log() const { return plxtest::slurp(scratch_.file("install.log")); }

    plxtest::TempDir scratch_;
    // Initialised from scratch_, so it must stay declared after it.
    fs::path root_ = scratch_.path() / "root";
};

// The mask drops the file type and keeps the permissions with the setuid, setgid and sticky bits:
// 0100644 gives 0644. A file that cannot be examined gives 0, which matches no expected mode.
unsigned mode_of(const fs::path& file) {
    struct stat st {};
    if (stat(file.c_str(), &st) != 0)
        return 0;
    return st.st_mode & 07777;
}

// The key must start a line and be followed directly by "=", so "RuntimeDirectory" does not pick
// up the RuntimeDirectoryMode line. The first match counts, and a missing key reads the same as an
// empty value.
std::string unit_value(const std::string& unit, const std::string& key) {
    std::smatch m;
    const std::regex line("(^|\n)" + key + "=([^\n]*)");
    return std::regex_search(unit, m, line) ? m[2].str() : "";
}

} // namespace

TEST_F(Install, EveryFileInItsPlaceWithItsMode) {
    ASSERT_EQ(install(), 0) << log();

    struct Expected {
        fs::path file;
        unsigned mode;
    };
    std::vector<Expected> expected = {
        {at(PLX_INSTALL_SBINDIR "/pelorix"), 0755},
        {at(PLX_INSTALL_BINDIR "/plxreg"), 0755},
        {at(PLX_INSTALL_BINDIR "/plxconfig"), 0755},
        {at(PLX_INSTALL_PREFIX "/lib/systemd/system/pelorix.service"), 0644},
        {at(PLX_INSTALL_PREFIX "/lib/sysusers.d/pelorix.conf"), 0644},
        {at(PLX_CONFIG_DIR), 0750},
        {at(PLX_CONFIG_DIR "/pelorix.reg"), 0640},
    };
    // Shared libraries are not programs: 0644, as Debian installs them.
    const fs::path built_libs = plxtest::build_dir() / "lib";
    // The build tree decides what is expected, so a partial build is checked for just the
    // libraries it has.
    for (const char* library : kLibraries)
        if (fs::exists(built_libs / ("lib" + std::string(library) + ".so")))
            expected.push_back(
                {at(PLX_INSTALL_LIBDIR "/lib" + std::string(library) + ".so"), 0644});
    // The headers of all folders land in one flat directory, so a name found in two folders is one
    // installed file and counts once here.
    std::set<std::string> headers;
    for (const char* folder : kHeaderFolders) {
        const fs::path include = fs::path(PLX_SOURCE_DIR) / folder / "include";
        if (!fs::exists(include))
            continue;
        for (const auto& entry : fs::directory_iterator(include)) {
            headers.insert(entry.path().filename().string());
            expected.push_back(
                {at(PLX_INSTALL_INCLUDEDIR "/" + entry.path().filename().string()), 0644});
        }
    }
    // Guards the loop itself: if the source folders were not found, no header would be expected
    // and the test would pass without checking one.
    EXPECT_GE(headers.size(), 20u);
    // Expectations rather than assertions, so one run reports every missing file and wrong mode.
    for (const Expected& e : expected) {
        EXPECT_TRUE(fs::exists(e.file)) << e.file;
        EXPECT_EQ(mode_of(e.file), e.mode)
            << e.file << " (octal modes " << std::oct << mode_of(e.file) << ", " << e.mode << ")";
    }
    // The installed store comes from setup/plxnotify, not from the config/pelorix.reg that the
    // desktop tests copy.
    EXPECT_EQ(plxtest::slurp(at(PLX_CONFIG_DIR "/pelorix.reg")),
              plxtest::slurp(PLX_SOURCE_DIR "/setup/plxnotify/pelorix.reg"));
}

TEST_F(Install, UnitNamesTheInstalledServiceAndItsUser) {
    ASSERT_EQ(install(), 0) << log();
    const std::string unit =
        plxtest::slurp(at(PLX_INSTALL_PREFIX "/lib/systemd/system/pelorix.service"));
    const std::string exec = unit_value(unit, "ExecStart");
    // The unit must name the final path without the scratch root, while the file itself is looked
    // up below that root.
    EXPECT_EQ(exec, PLX_INSTALL_SBINDIR "/pelorix");
    EXPECT_TRUE(fs::exists(at(exec))) << exec;
    EXPECT_EQ(unit_value(unit, "User"), "pelorix");
    EXPECT_EQ(unit_value(unit, "Group"), "pelorix");
    // The leading 1 of the mode checked below is the sticky bit: members of the group can create
    // files there but not remove one another's.
    EXPECT_EQ(unit_value(unit, "RuntimeDirectory"), "pelorix");
    // The group may create its own files there, and a restart keeps them.
    EXPECT_EQ(unit_value(unit, "RuntimeDirectoryMode"), "1770");
    EXPECT_EQ(unit_value(unit, "RuntimeDirectoryPreserve"), "restart");

    // The sysusers.d entry creates that user with that group.
    const std::string users = plxtest::slurp(at(PLX_INSTALL_PREFIX "/lib/sysusers.d/pelorix.conf"));
    EXPECT_TRUE(std::regex_search(users, std::regex("(^|\n)g pelorix ")));
    // The "-" leaves the user number to the system and the part after the colon names the primary
    // group.
    EXPECT_TRUE(std::regex_search(users, std::regex("(^|\n)u pelorix -:pelorix ")));
    // Where the tool is not installed, the test ends here, having checked the text of the entry
    // only.
    if (plxtest::command_output("command -v systemd-sysusers").empty())
        return;
    // Applied to the scratch root, it adds the user and the group there.
    fs::create_directories(root_ / "etc");
    const std::string applied = plxtest::command_output(
        "systemd-sysusers --root=" + root_.string() + " " +
        at(PLX_INSTALL_PREFIX "/lib/sysusers.d/pelorix.conf").string() + " 2>&1; echo rc=$?");
    EXPECT_NE(applied.find("rc=0"), std::string::npos) << applied;
    // The numbers are picked when the entry is applied, so the pattern accepts whatever digits
    // stand there.
    EXPECT_TRUE(std::regex_search(plxtest::slurp(at("/etc/passwd")),
                                  std::regex("(^|\n)pelorix:x:[0-9]+:[0-9]+:")));
    EXPECT_TRUE(
        std::regex_search(plxtest::slurp(at("/etc/group")), std::regex("(^|\n)pelorix:x:[0-9]+:")));
}

// The installed programs carry no path into the build tree and find every
// library they need among the installed ones.
TEST_F(Install, ProgramsFindTheInstalledLibraries) {
    ASSERT_EQ(install(), 0) << log();
    const std::string build = plxtest::build_dir().string();
    for (const char* program : {PLX_INSTALL_SBINDIR "/pelorix", PLX_INSTALL_BINDIR "/plxreg",
                                PLX_INSTALL_BINDIR "/plxconfig"}) {
        const std::string file = at(program).string();
        const std::string dynamic = plxtest::command_output("readelf -d " + file + " 2>&1");
        // Shows that readelf could read the file; an error message would contain no build path
        // either and pass the next check.
        EXPECT_NE(dynamic.find("Dynamic section"), std::string::npos) << dynamic;
        EXPECT_EQ(dynamic.find(build), std::string::npos) << dynamic;
        // The libraries lie below the scratch root instead of their final directory, so the loader
        // has to be pointed there. ldd also follows the libraries' own dependencies and prints
        // "not found" for each one it cannot resolve.
        const std::string libs = plxtest::command_output(
            "LD_LIBRARY_PATH=" + at(PLX_INSTALL_LIBDIR).string() + " ldd " + file + " 2>&1");
        EXPECT_EQ(libs.find("not found"), std::string::npos) << libs;
        // A library resolved from the build tree would hide one that is missing from the install.
        EXPECT_EQ(libs.find(build), std::string::npos) << libs;
    }
}

TEST_F(Install, SecondInstallKeepsAnEditedStore) {
    ASSERT_EQ(install(), 0) << log();
    const fs::path store = at(PLX_CONFIG_DIR "/pelorix.reg");
    {
        // Appending keeps the shipped content, and the enclosing block closes the stream, so the
        // edit is on disk before it is read back and before the second install.
        std::ofstream out(store, std::ios::app);
        out << "\n; edited by the administrator\n";
    }
    const std::string edited = plxtest::slurp(store);
    ASSERT_EQ(install(), 0) << log();
    EXPECT_EQ(plxtest::slurp(store), edited);
    EXPECT_EQ(mode_of(store), 0640u);
    // The message names the store with the scratch root in front, as the install script sees it.
    EXPECT_NE(log().find("Keeping: " + store.string()), std::string::npos) << log();
}
