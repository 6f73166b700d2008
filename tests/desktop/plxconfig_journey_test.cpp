// plxconfig as an installer meets it. On the table we ship, the table opens
// without a warning, the B/IP port's three tabs can each be visited, and OK
// saves the change made on the way and nothing else. On a table whose port
// holds an invalid network number, leaving the Port tab opens a message
// that is painted and answered, and the tab stays for the number to be
// corrected.
#include <filesystem>
#include <fstream>
#include <regex>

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
// The least mean brightness of a message box that has been drawn.
constexpr double kPainted = 0.3;

// A value of the shipped port's entry in the store, as plxreg prints it.
std::string EntryValue(const std::string& store, const std::string& name) {
    return plxtest::command_output("PELORIX_REGISTRY=" + store + " " + BuiltProgram("plxreg") +
                                   " get '" + plxtest::kParametersKey + "\\" + kEntry + "' " +
                                   name + " 2>&1");
}

struct Plxconfig {
    Process& program;
    std::optional<std::string> table;
};

// Starts plxconfig on the store and waits for its table.
Plxconfig OpenTable(DesktopSession& desktop, const plxtest::StackEnv& env) {
    Process& program =
        desktop.Run("plxconfig", {BuiltProgram("plxconfig"), "--no-restart"},
                    {"PELORIX_REGISTRY=" + env.registry(), "PELORIX_RUNDIR=" + env.rundir()});
    auto table = desktop.FindWindow(kTable);
    if (!table)
        ADD_FAILURE() << desktop.VisibleWindows() << plxtest::slurp(program.Err());
    return {program, table};
}

// The one port, chosen in the list and edited.
std::optional<std::string> OpenPortSheet(DesktopSession& desktop, const std::string& table) {
    if (!desktop.Key(table, "Home") || !desktop.Key(table, "alt+e"))
        return std::nullopt;
    return desktop.FindWindow(kSheet);
}

TEST(PlxconfigJourney, TheShippedTableOpensItsTabsCanBeVisitedAndOkSaves) {
    DESKTOP_JOURNEY_INSIDE_NAMESPACE();
    DesktopSession desktop("plxconfig-shipped");
    ASSERT_TRUE(desktop.Start()) << desktop.Failure();
    plxtest::StackEnv env;
    std::filesystem::copy_file(PLX_SOURCE_DIR "/config/pelorix.reg", env.registry());
    const std::string shippedNetwork = EntryValue(env.registry(), "Dnet");
    const std::string shippedLabel = EntryValue(env.registry(), "Label");

    auto [program, table] = OpenTable(desktop, env);
    ASSERT_TRUE(table);
    desktop.Picture("table");
    const std::string title = desktop.WindowName(*table);
    EXPECT_EQ(title.find("  "), std::string::npos) << "a gap in the title: " << title;
    EXPECT_FALSE(desktop.Showing(kMessage)) << "a warning on opening the shipped table";

    auto sheet = OpenPortSheet(desktop, *table);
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

TEST(PlxconfigJourney, AnInvalidFieldKeepsItsTabWithAMessagePaintedAndAnsweredTillCorrected) {
    DESKTOP_JOURNEY_INSIDE_NAMESPACE();
    DesktopSession desktop("plxconfig-invalid");
    ASSERT_TRUE(desktop.Start()) << desktop.Failure();
    plxtest::StackEnv env;
    // The shipped table, its port on network 65535: every network's
    // broadcast, no port's own.
    const std::regex network("\"Dnet\"=dword:[0-9a-f]{8}");
    std::ofstream(env.registry()) << std::regex_replace(
        plxtest::slurp(PLX_SOURCE_DIR "/config/pelorix.reg"), network, "\"Dnet\"=dword:0000ffff");

    auto [program, table] = OpenTable(desktop, env);
    ASSERT_TRUE(table);
    auto sheet = OpenPortSheet(desktop, *table);
    ASSERT_TRUE(sheet) << desktop.VisibleWindows();
    ASSERT_TRUE(desktop.Key(*sheet, "ctrl+Tab"));
    auto message = desktop.FindWindow(kMessage);
    ASSERT_TRUE(message) << "the invalid network went unnoticed: " << desktop.VisibleWindows();
    // Painted: a box that was never drawn stays black.
    double brightness = 0;
    EXPECT_TRUE(plxtest::wait_until(
        [&] {
            brightness = desktop.Brightness(*message);
            return brightness > kPainted;
        },
        kWindowWait))
        << "brightness " << brightness;
    desktop.Picture("message");
    ASSERT_TRUE(desktop.Key(*message, "Return"));
    ASSERT_TRUE(desktop.WaitGone(*message)) << "the message cannot be answered";

    // The Port tab kept the focus on the invalid field: the number typed
    // there is saved with OK on the sheet and on the table.
    ASSERT_TRUE(desktop.Type(*sheet, "5"));
    desktop.Picture("corrected");
    ASSERT_TRUE(desktop.Key(*sheet, "Return"));
    ASSERT_TRUE(desktop.WaitGone(*sheet)) << desktop.VisibleWindows();
    ASSERT_FALSE(desktop.Showing(kMessage));
    const auto size = desktop.Size(*table);
    ASSERT_TRUE(size);
    ASSERT_TRUE(desktop.Click(*table, size->first - kOkFromRight, kOkFromTop));
    ASSERT_EQ(program.WaitExit(kWindowWait), 0) << "showing " << desktop.VisibleWindows();
    EXPECT_EQ(EntryValue(env.registry(), "Dnet"), "5\n") << plxtest::slurp(env.registry());
}

} // namespace
