// A windowed program started where the toolkit finds no display ends with
// one line on standard error and the code for it, whatever the toolkit said
// on the way; where a display is, it starts, and what the toolkit said while
// it started is passed on.
#include <filesystem>

#include <gtest/gtest.h>

#include "plx_display.h"
#include "plx_testenv.h"

namespace {

struct Outcome {
    int code;
    std::string out, err;
};

// The probe with no display in its environment but the settings given, and
// the toolkit's plugin loader telling every step (so that there is something
// to hold back). A probe that started a window it cannot have is killed.
Outcome run_probe(const std::string& settings) {
    plxtest::TempDir dir;
    const std::string out = dir.file("out.txt"), err = dir.file("err.txt");
    const std::string command =
        "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u XDG_SESSION_TYPE "
        "QT_LOGGING_RULES='qt.core.plugin.factoryloader.debug=true' " +
        settings + " timeout -s KILL 60 " DISPLAY_PROBE " >" + out + " 2>" + err + "; echo $?";
    const int code = std::atoi(plxtest::command_output(command).c_str());
    return {code, plxtest::slurp(out), plxtest::slurp(err)};
}

TEST(OpenApplication, WithoutADisplayOneLineSaysWhy) {
    struct Case {
        const char* settings;
        const char* why;
    };
    // A display number nobody serves: its socket would be in this folder.
    const Case cases[] = {
        {"", "DISPLAY is not set"},
        {"DISPLAY=:4093", "the X display \":4093\" does not answer"},
        {"WAYLAND_DISPLAY=wayland-4093", "DISPLAY is not set"},
        {"QT_QPA_PLATFORM=no_such_platform", "the platform \"no_such_platform\" did not start"},
    };
    ASSERT_FALSE(std::filesystem::exists("/tmp/.X11-unix/X4093"));
    for (const Case& c : cases) {
        const Outcome o = run_probe(c.settings);
        EXPECT_EQ(o.code, plxdisplay::kNoDisplay) << c.settings << "\n" << o.err;
        EXPECT_EQ(o.err,
                  std::string("display_probe: no display to open a window on (") + c.why + ")\n")
            << c.settings;
        EXPECT_EQ(o.out, "") << c.settings;
    }
}

TEST(OpenApplication, WithADisplayItStartsAndPassesOnWhatTheToolkitSaid) {
    const Outcome o = run_probe("QT_QPA_PLATFORM=offscreen");
    EXPECT_EQ(o.code, 0) << o.err;
    EXPECT_EQ(o.out, "opened\n");
    EXPECT_NE(o.err.find("qt.core.plugin.factoryloader"), std::string::npos) << o.err;
}

} // namespace
