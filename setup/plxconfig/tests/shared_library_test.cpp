// libplxconfig.so as a host loads it: its three entry points alone, and its
// start and end lines on standard error.
#include <gtest/gtest.h>

#include "plx_testenv.h"

namespace {

TEST(SharedLibrary, ExportsOnlyItsEntryPoints) {
    const std::string exported = plxtest::command_output(
        "nm -D --defined-only " + (plxtest::build_dir() / "lib/libplxconfig.so").string() +
        " | awk '$2 ~ /^[TDBR]$/ {print $3}'");
    EXPECT_EQ(exported,
              "DisplayPropertiesDlg\nPelorixPropertiesIoctl\nPelorixPropertiesThroughRunDll32\n");
}

// What the host prints for one round of loading, two calls and unloading.
constexpr const char* kOneRound = "loaded\nPLXCONFIG: Hosting platform is Linux.\ncode 7: 0\n"
                                  "code 2: 1\nPLXCONFIG: cleaning up...\nunloaded\n";

// Everything the host says on standard error, and the sanitizers' reports.
std::string host_output(const std::string& rounds) {
    plxtest::TempDir dir;
    plxtest::write_store(dir.file("pelorix.reg"), "", "");
    return plxtest::command_output("PELORIX_REGISTRY=" + dir.file("pelorix.reg") + " " +
                                   (plxtest::build_dir() / "tests/plxconfig_host").string() + " " +
                                   (plxtest::build_dir() / "lib/libplxconfig.so").string() + " " +
                                   rounds + " 2>&1");
}

TEST(SharedLibrary, LoadedByAHostItStartsOnTheFirstCallAndEndsAtUnload) {
    EXPECT_EQ(host_output(""), kOneRound);
}

// A host that loads it again starts it afresh, and nothing is lost per round.
TEST(SharedLibrary, LoadedAgainAfterUnloadItStartsAfresh) {
    EXPECT_EQ(host_output("3"), std::string(kOneRound) + kOneRound + kOneRound);
}

} // namespace
