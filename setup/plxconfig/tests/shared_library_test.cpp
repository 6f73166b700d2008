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

TEST(SharedLibrary, LoadedByAHostItStartsOnTheFirstCallAndEndsAtUnload) {
    plxtest::TempDir dir;
    plxtest::write_store(dir.file("pelorix.reg"), "", "");
    const std::string output =
        plxtest::command_output("PELORIX_REGISTRY=" + dir.file("pelorix.reg") + " " +
                                (plxtest::build_dir() / "tests/plxconfig_host").string() + " " +
                                (plxtest::build_dir() / "lib/libplxconfig.so").string() + " 2>&1");
    EXPECT_EQ(output, "loaded\nPLXCONFIG: Hosting platform is Linux.\ncode 7: 0\ncode 2: 1\n"
                      "PLXCONFIG: cleaning up...\nunloaded\n");
}

} // namespace
