// A desktop of the test's own: an X server (Xvfb) on a display number it
// picks itself, a bare window manager (openbox), the programs started on it
// as separate processes, and a user's keyboard and mouse from outside them
// (xdotool, through the X test extension). Every wait is bounded. Pictures of
// the screen go to build/tests/pictures/<test>/; the last one is taken when
// the session ends, named "failure" when the test has failed.
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "desktop_process.h"

namespace desktop {

using namespace std::chrono_literals;

// A generous bound for a window to appear or go on a loaded machine.
inline constexpr auto kWindowWait = std::chrono::milliseconds(30s);

// The path of a program of the build (build/bin/NAME).
std::string BuiltProgram(const std::string& name);

// What the desktop needs and this machine lacks, in words; empty when
// nothing is missing.
std::string MissingTools();

class DesktopSession {
public:
    // name: the folder of the pictures, below build/tests/pictures.
    explicit DesktopSession(const std::string& name);
    ~DesktopSession();
    DesktopSession(const DesktopSession&) = delete;
    DesktopSession& operator=(const DesktopSession&) = delete;

    // Starts the X server and the window manager; false with Failure() set.
    bool Start();
    const std::string& Failure() const { return failure_; }
    // ":N", once started.
    const std::string& Display() const { return display_; }

    // Starts a program on this display, in the folder (the session's own
    // scratch folder when empty); its standard output and error go to
    // <label>.out and <label>.err there.
    Process& Run(const std::string& label, std::vector<std::string> argv,
                 std::vector<std::string> environment = {}, const std::string& folder = "");
    std::string Scratch(const std::string& name) const;

    // The first visible window whose name matches the regular expression,
    // waited for within the limit.
    std::optional<std::string> FindWindow(const std::string& name,
                                          std::chrono::milliseconds limit = kWindowWait);
    // Every visible window whose name matches, now.
    std::vector<std::string> Windows(const std::string& name);
    // Whether a visible window matches now.
    bool Showing(const std::string& name);
    // Waits until the window is no longer visible.
    bool WaitGone(const std::string& window, std::chrono::milliseconds limit = kWindowWait);
    std::string WindowName(const std::string& window);
    // The names of every visible window, for a test's failure message.
    std::string VisibleWindows();

    // Makes the window the active one, then presses the keys (xdotool's
    // names, e.g. "Return", "ctrl+Tab") or types the text on it.
    bool Key(const std::string& window, const std::string& keys);
    bool Type(const std::string& window, const std::string& text);
    // The window's width and height; nullopt when it cannot be asked.
    std::optional<std::pair<int, int>> Size(const std::string& window);
    // A click of the left button at x, y inside the window.
    bool Click(const std::string& window, int x, int y);

    // Saves a picture of the whole screen as NN-label.png; returns its path.
    std::string Picture(const std::string& label);
    // The window's pixels now (to see that what it shows has changed).
    std::string WindowPixels(const std::string& window);
    // The mean brightness of the window's pixels, 0 (black) to 1 (white); a
    // window that was never painted stays black.
    double Brightness(const std::string& window);

private:
    std::string Tool(const std::string& command);
    bool Activate(const std::string& window);

    std::filesystem::path pictures_;
    std::filesystem::path scratch_;
    std::string display_;
    std::string failure_;
    int pictureCount_ = 0;
    std::unique_ptr<Process> server_;
    std::unique_ptr<Process> windowManager_;
    std::vector<std::unique_ptr<Process>> programs_;
};

} // namespace desktop
