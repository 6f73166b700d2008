/*
 * Builds a desktop for one test out of separate programs and drives it through command-line tools
 * run by the shell. Start() launches Xvfb, learns its display number through a pipe, puts it into
 * the test's own environment, where the tools find it, and then waits for openbox to manage the
 * screen. Windows are known by the id text xdotool prints, which FindWindow() hands out and the
 * other methods take back. Keys, text and clicks are sent only after Activate() has seen the
 * window become active.
 */
#include "desktop_session.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "plx_testenv.h"

namespace desktop {
namespace {

constexpr auto kSessionPoll = std::chrono::milliseconds(50);
// A tool call that hangs (an X server gone astray) ends after this.
constexpr char kToolLimit[] = "timeout 20 ";
constexpr char kScreen[] = "1280x1024x24";

// Makes the text one shell word. A single quote closes the word, adds an escaped quote and opens
// it again, so it's becomes 'it'\''s'.
std::string Quoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

std::string FirstLine(const std::string& text) {
    return text.substr(0, text.find('\n'));
}

// The display number Xvfb writes on its descriptor once it listens.
std::optional<std::string> ReadDisplayNumber(int fd, std::chrono::milliseconds limit) {
    std::string number;
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        pollfd p{fd, POLLIN, 0};
        // A timeout or an interrupted poll only leads to another look at the clock; the loop
        // condition enforces the limit.
        if (poll(&p, 1, static_cast<int>(kSessionPoll.count())) != 1)
            continue;
        char c = 0;
        // End of file arrives here when Xvfb exits without reporting a number, so a failed start
        // is noticed before the limit.
        if (read(fd, &c, 1) != 1)
            return std::nullopt;
        if (c == '\n')
            return number;
        number += c;
    }
    return std::nullopt;
}

bool Available(const char* tool) {
    return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

} // namespace

std::string BuiltProgram(const std::string& name) {
    return (plxtest::build_dir() / "bin" / name).string();
}

std::string MissingTools() {
    std::string missing;
    for (const char* tool : {"Xvfb", "openbox", "xdotool", "xprop", "xwd", "import"})
        if (!Available(tool))
            missing += std::string(missing.empty() ? "" : ", ") + tool;
    return missing.empty() ? ""
                           : "the desktop tools are missing (" + missing +
                                 "); make deps installs xvfb, openbox, xdotool, x11-utils, "
                                 "x11-apps and imagemagick";
}

DesktopSession::DesktopSession(const std::string& name)
    : pictures_(plxtest::build_dir() / "tests" / "pictures" / name) {
    std::error_code ignored;
    std::filesystem::remove_all(pictures_, ignored);
    std::filesystem::create_directories(pictures_);
    // mkdtemp replaces the X's in place, so pattern holds the real path afterwards. On failure
    // scratch_ stays empty, which Start() reports and the destructor checks before removing
    // anything.
    std::string pattern = (std::filesystem::temp_directory_path() / "plxdesktop.XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr)
        scratch_ = pattern;
}

DesktopSession::~DesktopSession() {
    // The picture has to come first, while the programs and the server still run. Without a
    // display there is nothing to capture.
    if (!display_.empty())
        Picture(::testing::Test::HasFailure() ? "failure" : "final");
    // Programs end in reverse order of their start, then the window manager, and the server last,
    // since the others are its clients. The scratch folder goes once nobody writes to it.
    while (!programs_.empty())
        programs_.pop_back();
    windowManager_.reset();
    server_.reset();
    std::error_code ignored;
    if (!scratch_.empty())
        std::filesystem::remove_all(scratch_, ignored);
}

std::string DesktopSession::Scratch(const std::string& name) const {
    return (scratch_ / name).string();
}

bool DesktopSession::Start() {
    if (scratch_.empty()) {
        failure_ = "no scratch folder";
        return false;
    }
    int ready[2];
    if (pipe2(ready, O_CLOEXEC) != 0) {
        failure_ = "no pipe for the display number";
        return false;
    }
    // -displayfd: the server takes the first free display number and says
    // which, so that tests running side by side never share one.
    server_ = std::make_unique<Process>(
        Launch{{"Xvfb", "-displayfd", "3", "-screen", "0", kScreen, "-nolisten", "tcp", "-noreset"},
               scratch_.string(),
               "",
               Scratch("xvfb.err"),
               {},
               ready[1]});
    // The server holds its own copy as descriptor 3. If this one stayed open, the read end would
    // never report end of file after the server's death.
    close(ready[1]);
    const auto number = ReadDisplayNumber(ready[0], kWindowWait);
    close(ready[0]);
    if (!server_->Started() || !number || number->empty()) {
        failure_ = "Xvfb did not start: " + plxtest::slurp(Scratch("xvfb.err"));
        return false;
    }
    display_ = ":" + *number;
    std::filesystem::create_directory(Scratch("runtime"));
    std::filesystem::permissions(Scratch("runtime"), std::filesystem::perms::owner_all);
    // Must precede openbox and the first Tool() call: both take DISPLAY from the test's
    // environment, the former through the copy made when its Process is built.
    setenv("DISPLAY", display_.c_str(), 1);
    windowManager_ = std::make_unique<Process>(
        Launch{{"openbox", "--sm-disable"},
               scratch_.string(),
               "",
               Scratch("openbox.err"),
               {"HOME=" + scratch_.string(), "XDG_CONFIG_HOME=" + Scratch("config"),
                "XDG_CACHE_HOME=" + Scratch("cache")}});
    // A running openbox process is not enough. The window manager sets this root property when it
    // takes over, and xprop prints "window id" only once it is there.
    const bool managed = plxtest::wait_until(
        [&] {
            return Tool("xprop -root _NET_SUPPORTING_WM_CHECK").find("window id") !=
                   std::string::npos;
        },
        kWindowWait);
    if (!managed) {
        failure_ = "openbox did not take the display: " + plxtest::slurp(Scratch("openbox.err"));
        return false;
    }
    return true;
}

Process& DesktopSession::Run(const std::string& label, std::vector<std::string> argv,
                             std::vector<std::string> environment, const std::string& folder) {
    // The defaults go in front because changes are applied in order and a later one replaces an
    // earlier one, so the caller can override HOME, for example. The two names without a value are
    // removed, which keeps an inherited setting from steering a Qt program to another platform.
    environment.insert(environment.begin(),
                       {"DISPLAY=" + display_, "QT_QPA_PLATFORM", "WAYLAND_DISPLAY",
                        "HOME=" + scratch_.string(), "XDG_RUNTIME_DIR=" + Scratch("runtime")});
    // Each Process is held by pointer, so references returned earlier stay valid when the vector
    // grows.
    programs_.push_back(std::make_unique<Process>(
        Launch{std::move(argv), folder.empty() ? scratch_.string() : folder,
               Scratch(label + ".out"), Scratch(label + ".err"), std::move(environment)}));
    return *programs_.back();
}

std::string DesktopSession::Tool(const std::string& command) {
    // Error output is dropped and no exit status is returned, so callers judge a call by its text
    // alone and take empty text as no answer.
    return plxtest::command_output(kToolLimit + command + " 2>/dev/null");
}

std::optional<std::string> DesktopSession::FindWindow(const std::string& name,
                                                      std::chrono::milliseconds limit) {
    std::string found;
    plxtest::wait_until(
        [&] {
            // Several windows may match, one id a line; the first is taken. The search itself does
            // not wait for a window, hence the pause before the next try.
            found = FirstLine(Tool("xdotool search --onlyvisible --name " + Quoted(name)));
            if (found.empty())
                std::this_thread::sleep_for(kSessionPoll);
            return !found.empty();
        },
        limit);
    if (found.empty())
        return std::nullopt;
    return found;
}

std::vector<std::string> DesktopSession::Windows(const std::string& name) {
    std::vector<std::string> found;
    std::istringstream lines(Tool("xdotool search --onlyvisible --name " + Quoted(name)));
    for (std::string line; std::getline(lines, line);)
        found.push_back(line);
    return found;
}

bool DesktopSession::Showing(const std::string& name) {
    return !Windows(name).empty();
}

bool DesktopSession::WaitGone(const std::string& window, std::chrono::milliseconds limit) {
    return plxtest::wait_until(
        [&] {
            // The pattern "." matches any name of at least one character. Comparing ids rather
            // than titles means that a new window with the same title does not prolong the wait.
            const std::vector<std::string> visible = Windows(".");
            if (std::find(visible.begin(), visible.end(), window) == visible.end())
                return true;
            std::this_thread::sleep_for(kSessionPoll);
            return false;
        },
        limit);
}

std::string DesktopSession::WindowName(const std::string& window) {
    return FirstLine(Tool("xdotool getwindowname " + window));
}

std::string DesktopSession::VisibleWindows() {
    std::string names;
    for (const std::string& window : Windows("."))
        names += "\"" + WindowName(window) + "\" ";
    return names.empty() ? "(no window)" : names;
}

bool DesktopSession::Activate(const std::string& window) {
    return plxtest::wait_until(
        [&] {
            // Checked before asking, so an active window costs no request. After a request the
            // next round checks again, because the window manager may act on it later or not at
            // all.
            if (FirstLine(Tool("xdotool getactivewindow")) == window)
                return true;
            Tool("xdotool windowactivate " + window);
            std::this_thread::sleep_for(kSessionPoll);
            return false;
        },
        kWindowWait);
}

bool DesktopSession::Key(const std::string& window, const std::string& keys) {
    if (!Activate(window))
        return false;
    // The keys are left unquoted on purpose: the shell splits "alt+p Menu w" into three arguments,
    // which xdotool presses one after the other.
    return std::system(
               (kToolLimit + std::string("xdotool key --clearmodifiers ") + keys).c_str()) == 0;
}

bool DesktopSession::Type(const std::string& window, const std::string& text) {
    if (!Activate(window))
        return false;
    // Unlike keys, the text is quoted, so spaces and shell characters reach the window as typed.
    // The delay is 30 ms between keystrokes.
    return std::system(
               (kToolLimit + std::string("xdotool type --delay 30 ") + Quoted(text)).c_str()) == 0;
}

std::optional<std::pair<int, int>> DesktopSession::Size(const std::string& window) {
    int width = 0, height = 0;
    std::istringstream lines(Tool("xdotool getwindowgeometry --shell " + window));
    for (std::string line; std::getline(lines, line);) {
        // The --shell form prints NAME=value lines; for "WIDTH=640" the number starts after the
        // six characters of "WIDTH=". A failed call prints neither line and leaves both at 0,
        // which gives nullopt below.
        if (line.rfind("WIDTH=", 0) == 0)
            width = std::atoi(line.c_str() + 6);
        else if (line.rfind("HEIGHT=", 0) == 0)
            height = std::atoi(line.c_str() + 7);
    }
    if (width <= 0 || height <= 0)
        return std::nullopt;
    return std::make_pair(width, height);
}

bool DesktopSession::Click(const std::string& window, int x, int y) {
    if (!Activate(window))
        return false;
    const std::string command = kToolLimit + std::string("xdotool mousemove --window ") + window +
                                " " + std::to_string(x) + " " + std::to_string(y) + " click 1";
    return std::system(command.c_str()) == 0;
}

std::string DesktopSession::Picture(const std::string& label) {
    char number[16];
    // The counter is raised first, so a session's first picture is "01-login.png" for the label
    // "login", and the files sort in the order they were taken.
    std::snprintf(number, sizeof number, "%02d-", ++pictureCount_);
    const std::string file = (pictures_ / (number + label + ".png")).string();
    Tool("import -window root " + Quoted(file));
    return file;
}

std::string DesktopSession::WindowPixels(const std::string& window) {
    return Tool("xwd -silent -id " + window);
}

double DesktopSession::Brightness(const std::string& window) {
    // ImageMagick computes the mean and prints it as text. Empty output converts to 0, the same
    // value as a black window.
    return std::atof(Tool("import -window " + window + " -format '%[fx:mean]' info:").c_str());
}

} // namespace desktop
