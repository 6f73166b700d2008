// The systemd unit that ships in the tree is one systemd accepts.
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>

#include <gtest/gtest.h>
#include <unistd.h>

#include "plx_testenv.h"

TEST(ServiceUnit, SystemdAcceptsIt) {
    const char* analyze = "/usr/bin/systemd-analyze";
    if (access(analyze, X_OK) != 0)
        GTEST_SKIP() << "systemd-analyze is not installed";
    std::ifstream in(PLX_SERVICE_UNIT);
    std::stringstream text;
    text << in.rdbuf();
    std::string unit = text.str();
    ASSERT_TRUE(std::regex_search(unit, std::regex("\nExecStart=/[^\n]+\n")));
    // The installed program is not here; any executable stands in for it.
    unit = std::regex_replace(unit, std::regex("\nExecStart=[^\n]*"), "\nExecStart=/bin/true");
    plxtest::TempDir dir;
    {
        std::ofstream out(dir.file("pelorix.service"));
        out << unit;
    }
    std::string command = std::string(analyze) + " verify --man=no '" +
                          dir.file("pelorix.service") + "' >'" + dir.file("verify.log") + "' 2>&1";
    int status = std::system(command.c_str());
    std::ifstream log(dir.file("verify.log"));
    std::stringstream said;
    said << log.rdbuf();
    EXPECT_EQ(status, 0) << said.str();
    EXPECT_EQ(said.str(), "");
}
