// The rules of pcnode's window, without widgets: the settings, the first
// start, Start and Stop with the running state the controls show, Shutdown,
// the tray icon and the end. The window (CServerDlg) lays out and forwards.
#pragma once

#include <filesystem>
#include <string>

#include "ServerSettings.h"
#include "ServerStack.h"
#include "plx_prompt.h"

namespace pcnode {

constexpr char kTitle[] = "Brelix BACnet server";
constexpr char kStarted[] = "Server started";
constexpr char kStopped[] = "Server stopped";
constexpr char kShutdownQuestion[] = "Do you confirm the shutdown ?";
constexpr char kShutdownCaption[] = "Confirmation";
constexpr char kRefused[] =
    "The device did not start: another BACnet server application already serves a device on "
    "the Pelorix service's port, and a port serves one server application only.\n\n"
    "End that application, then press Start.";
// The tray images of the two states (Qt resources).
constexpr char kRunningIcon[] = ":/pcnode/133.png";
constexpr char kStoppedIcon[] = ":/pcnode/132.png";

// What the controls show in a running state.
struct RunningControls {
    bool identityEnabled; // instance, its spin, name
    bool startEnabled;
    bool stopEnabled;
    bool stopIsDefault; // else Start is
    const char* status;
};

class ServerView {
public:
    virtual ~ServerView() = default;
    virtual void ShowRunningState(const RunningControls& controls) = 0;
    virtual bool IsShown() const = 0;
    virtual void ShowToFront() = 0;
    virtual void HideWindow() = 0;
    // Ends the program once the window has gone.
    virtual void Quit() = 0;
};

class ServerPresenter {
public:
    // Reads folder/pcnode.xml; the INT file is looked for in folder too.
    ServerPresenter(ServerStack& stack, plxprompt::MessageBox& box, plxprompt::Tray& tray,
                    std::filesystem::path folder);

    static RunningControls ControlsFor(bool running);

    // The window shows the state and the settings; with a saved ShowIcon
    // of 1 the icon is added where a tray exists. Without a tray the window
    // is shown: nothing else could ever show it but a second start.
    void Attach(ServerView& view);
    // The window goes: nothing is shown any more.
    void Detach() { view_ = nullptr; }
    const ServerSettings& Settings() const { return settings_; }
    bool Running() const { return running_; }
    bool IconShown() const { return iconShown_; }

    // The timer's first start, with the settings as read. Like Start, a
    // refusal by the service is explained in a box; other failures stay
    // silent.
    void FirstStart();
    // Start with the identity in the controls; a bad instance is refused
    // with the range message and nothing starts.
    void StartClicked(const std::string& instanceText, const std::string& name);
    void StopClicked();
    // Asks; on Yes the program ends.
    void ShutdownClicked();
    void ShowIconToggled(bool on);
    // A click on the tray icon: hides the shown window, shows the hidden.
    void TrayClicked();
    // The window's end: the device stops and the settings are written.
    void Finish();

private:
    void Start();
    void SetRunning(bool running);
    void ShowIcon();

    ServerStack& stack_;
    plxprompt::MessageBox& box_;
    plxprompt::Tray& tray_;
    std::filesystem::path folder_;
    ServerSettings settings_;
    ServerView* view_ = nullptr;
    bool running_ = false;
    bool iconShown_ = false;
    bool finished_ = false;
};

} // namespace pcnode
