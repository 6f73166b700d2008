// plxconfig on the table we ship, as an installer meets it: the table opens
// without a warning, the B/IP port's three tabs can each be visited, and
// OK saves the change made on the way and nothing else.
#include <filesystem>

#include "desktop_journey.h"
#include "plx_testenv.h"

namespace {

using namespace desktop;

constexpr char kTable[] = "Port Table$";
constexpr char kSheet[] = "^BACnet/IP Port Properties$";
constexpr char kMessage[] = "^Pelorix Message$";
constexpr char kEntry[] = "Nl\\Port_Table\\Entry0";
// Where the table's OK button lies, from its window's top right corner.
constexpr int kOkFromRight = 50;
constexpr int kOkFromTop = 20;

// A value of the shipped port's entry in the store, as plxreg prints it.
std::string EntryValue(const std::string& store, const std::string& name) {
    return plxtest::command_output("PELORIX_REGISTRY=" + store + " " + BuiltProgram("plxreg") +
                                   " get '" + plxtest::kParametersKey + "\\" + kEntry + "' " +
                                   name + " 2>&1");
}

TEST(PlxconfigJourney, TheShippedTableOpensItsTabsCanBeVisitedAndOkSaves) {
    DESKTOP_JOURNEY_INSIDE_NAMESPACE();
    DesktopSession desktop("plxconfig");
    ASSERT_TRUE(desktop.Start()) << desktop.Failure();
    plxtest::StackEnv env;
    std::filesystem::copy_file(PLX_SOURCE_DIR "/config/pelorix.reg", env.registry());
    const std::string shippedNetwork = EntryValue(env.registry(), "Dnet");
    const std::string shippedLabel = EntryValue(env.registry(), "Label");

    Process& program =
        desktop.Run("plxconfig", {BuiltProgram("plxconfig"), "--no-restart"},
                    {"PELORIX_REGISTRY=" + env.registry(), "PELORIX_RUNDIR=" + env.rundir()});
    auto table = desktop.FindWindow(kTable);
    ASSERT_TRUE(table) << desktop.VisibleWindows() << plxtest::slurp(program.Err());
    desktop.Picture("table");
    const std::string title = desktop.WindowName(*table);
    EXPECT_EQ(title.find("  "), std::string::npos) << "a gap in the title: " << title;
    EXPECT_FALSE(desktop.Showing(kMessage)) << "a warning on opening the shipped table";

    // The one port, chosen in the list and edited.
    ASSERT_TRUE(desktop.Key(*table, "Home"));
    ASSERT_TRUE(desktop.Key(*table, "alt+e"));
    auto sheet = desktop.FindWindow(kSheet);
    ASSERT_TRUE(sheet) << desktop.VisibleWindows();

    // Each tab in turn, each shown (its picture differs from the one
    // before) without a message in the way.
    std::string shown = desktop.WindowPixels(*sheet);
    desktop.Picture("tab-port");
    for (const char* tab : {"bbmd", "foreign-device", "port-again"}) {
        ASSERT_TRUE(desktop.Key(*sheet, "ctrl+Tab")) << tab;
        std::string now;
        const bool changed = plxtest::wait_until(
            [&] {
                now = desktop.WindowPixels(*sheet);
                return now != shown || desktop.Showing(kMessage);
            },
            kWindowWait);
        desktop.Picture(std::string("tab-") + tab);
        ASSERT_FALSE(desktop.Showing(kMessage)) << "a message on the way to the tab " << tab;
        ASSERT_TRUE(changed) << "the tab " << tab << " did not show";
        shown = now;
    }

    // The UDP port changed on the Port tab, then OK on the sheet and on the
    // table: the program ends and the store holds the change.
    ASSERT_TRUE(desktop.Key(*sheet, "alt+u"));
    ASSERT_TRUE(desktop.Key(*sheet, "ctrl+a"));
    ASSERT_TRUE(desktop.Type(*sheet, "47809"));
    ASSERT_TRUE(desktop.Key(*sheet, "Return"));
    ASSERT_TRUE(desktop.WaitGone(*sheet)) << desktop.VisibleWindows();
    desktop.Picture("table-after-edit");
    ASSERT_FALSE(desktop.Showing(kMessage));
    // The list takes Return for Edit, so OK is clicked: the first button of
    // the column at the table's right edge.
    const auto size = desktop.Size(*table);
    ASSERT_TRUE(size);
    ASSERT_TRUE(desktop.Click(*table, size->first - kOkFromRight, kOkFromTop));
    const int code = program.WaitExit(kWindowWait);
    if (code != 0)
        desktop.Picture("not-ended");
    ASSERT_EQ(code, 0) << "showing " << desktop.VisibleWindows() << plxtest::slurp(program.Err());

    EXPECT_NE(EntryValue(env.registry(), "Secondary_Info").find("47809"), std::string::npos)
        << plxtest::slurp(env.registry());
    EXPECT_EQ(EntryValue(env.registry(), "Dnet"), shippedNetwork);
    EXPECT_EQ(EntryValue(env.registry(), "Label"), shippedLabel);
}

} // namespace
