// objscout as its user works with it beside the service and the sample
// device: it finds device 1234 and comes back to where the user left off
// (analog output 1, present-value), writes the output at priority 8 and
// sets it back to null; then the service is stopped and started again, and
// the browser's next request succeeds without a restart of the browser.
#include <filesystem>
#include <fstream>

#include "desktop_journey.h"
#include "sample_stack.h"

namespace {

using namespace desktop;

constexpr char kBrowser[] = "^BACnet browser$";
constexpr char kWhoIs[] = "^Who is$";
constexpr char kInputReal[] = "^Input real$";
constexpr char kInputPriority[] = "^Input priority for writing$";
constexpr char kError[] = "^Error$";
// The property list's context menu, from the keyboard.
constexpr char kWrite[] = "alt+p Menu w";
constexpr char kSetNull[] = "alt+p Menu n";
// Priority 8 in the priority list (01 to 16).
constexpr char kPriorityEight[] = "Home Down Down Down Down Down Down Down";
constexpr auto kMenuWait = std::chrono::milliseconds(3s);
constexpr auto kRetryWait = std::chrono::milliseconds(60s);

// The browser's settings with the place the user left it at: the sample
// device's analog output 1 and its present-value.
void LeaveOffAtTheOutput(const std::string& folder) {
    std::ofstream(folder + "/objscout.xml")
        << "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" standalone=\"yes\"?>\n"
           "<objscout><Bookmarks><Bookmark DevInst=\""
        << kSampleDevice
        << "\" ObjType=\"1\" ObjInst=\"1\" PropId=\"85\"/></Bookmarks></objscout>\n";
}

class ObjscoutJourney {
public:
    ObjscoutJourney(DesktopSession& desktop, SampleStack& stack)
        : desktop_(desktop), stack_(stack) {}

    // Opens a command of the property menu until the dialog it leads to
    // shows: the browser reaches the device and its output in its own time.
    std::optional<std::string> Command(const std::string& browser, const std::string& keys,
                                       const std::string& dialog) {
        std::optional<std::string> shown;
        plxtest::wait_until(
            [&] {
                if (desktop_.Showing(kError))
                    return true;
                desktop_.Key(browser, "Escape");
                desktop_.Key(browser, keys);
                shown = desktop_.FindWindow(dialog, kMenuWait);
                return shown.has_value();
            },
            kRetryWait);
        return shown;
    }

    // Writes the value (empty: null) at priority 8 through the dialogs.
    void Write(const std::string& browser, const std::string& value, const std::string& step) {
        if (!value.empty()) {
            auto input = Command(browser, kWrite, kInputReal);
            ASSERT_TRUE(input) << step << ": showing " << desktop_.VisibleWindows();
            desktop_.Picture(step + "-value");
            ASSERT_TRUE(desktop_.Key(*input, "ctrl+a"));
            ASSERT_TRUE(desktop_.Type(*input, value));
            ASSERT_TRUE(desktop_.Key(*input, "Return"));
        }
        auto priority = value.empty() ? Command(browser, kSetNull, kInputPriority)
                                      : desktop_.FindWindow(kInputPriority);
        ASSERT_TRUE(priority) << step << ": showing " << desktop_.VisibleWindows();
        ASSERT_TRUE(desktop_.Key(*priority, kPriorityEight));
        desktop_.Picture(step + "-priority");
        ASSERT_TRUE(desktop_.Key(*priority, "Return"));
        ASSERT_TRUE(desktop_.WaitGone(*priority));
    }

    // What the sample device's output holds, read by another client.
    std::string Output(const std::string& property) {
        return stack_.Browse("read " + std::to_string(kSampleDevice) + " " + property);
    }
    bool OutputBecomes(const std::string& property, const std::string& value) {
        return plxtest::wait_until(
            [&] { return Output(property).find("value " + value) != std::string::npos; },
            kWindowWait);
    }

private:
    DesktopSession& desktop_;
    SampleStack& stack_;
};

TEST(ObjscoutJourney, WritesAtPriorityEightAndSurvivesARestartOfTheService) {
    DESKTOP_JOURNEY_INSIDE_NAMESPACE();
    SampleStack stack;
    ASSERT_TRUE(stack.StartService()) << stack.Failure();
    ASSERT_TRUE(stack.StartSample()) << stack.Failure();
    DesktopSession desktop("objscout");
    ASSERT_TRUE(desktop.Start()) << desktop.Failure();
    const std::string folder = desktop.Scratch("objscout");
    std::filesystem::create_directories(folder);
    LeaveOffAtTheOutput(folder);

    Process& program =
        desktop.Run("objscout", {BuiltProgram("objscout")}, stack.Environment(), folder);
    auto browser = desktop.FindWindow(kBrowser);
    ASSERT_TRUE(browser) << desktop.VisibleWindows() << plxtest::slurp(program.Err());

    // --help of a second start answers and leaves the running one alone.
    Process& help = desktop.Run("objscout-help", {BuiltProgram("objscout"), "--help"},
                                stack.Environment(), folder);
    EXPECT_EQ(help.WaitExit(kWindowWait), 0);
    EXPECT_NE(plxtest::slurp(help.Out()).find("usage: objscout"), std::string::npos)
        << plxtest::slurp(help.Out());

    // The browser asks where its first Who-Is goes; the global network.
    auto whoIs = desktop.FindWindow(kWhoIs);
    ASSERT_TRUE(whoIs) << desktop.VisibleWindows();
    desktop.Picture("who-is");
    ASSERT_TRUE(desktop.Key(*whoIs, "Return"));

    ObjscoutJourney journey(desktop, stack);
    const std::string value = "1 1 85", slotEight = "1 1 87 8";
    ASSERT_NO_FATAL_FAILURE(journey.Write(*browser, "42.5", "write"));
    EXPECT_TRUE(journey.OutputBecomes(value, "42.5")) << journey.Output(value);
    EXPECT_TRUE(journey.OutputBecomes(slotEight, "42.5")) << journey.Output(slotEight);
    ASSERT_NO_FATAL_FAILURE(journey.Write(*browser, "", "null"));
    EXPECT_TRUE(journey.OutputBecomes(slotEight, "null")) << journey.Output(slotEight);

    // The service goes and comes back; the sample device reconnects by
    // itself, and so does the browser: its next read and write succeed.
    ASSERT_TRUE(stack.StopService()) << stack.Failure();
    ASSERT_TRUE(stack.StartService()) << stack.Failure();
    ASSERT_TRUE(plxtest::wait_until(
        [&] { return journey.Output(value).find("value ") != std::string::npos; }, kWindowWait))
        << stack.Logs();
    ASSERT_NO_FATAL_FAILURE(journey.Write(*browser, "7", "after-restart"));
    EXPECT_FALSE(desktop.Showing(kError)) << "an error box after the restart";
    EXPECT_TRUE(journey.OutputBecomes(slotEight, "7")) << journey.Output(slotEight);

    EXPECT_EQ(plxtest::slurp(program.Err()).find("shown at the request of a second start"),
              std::string::npos)
        << "--help was taken as a second start";
    desktop.Picture("written-after-restart");
    ASSERT_TRUE(desktop.Key(*browser, "alt+f x"));
    EXPECT_EQ(program.WaitExit(kWindowWait), 0) << plxtest::slurp(program.Err());
}

} // namespace
