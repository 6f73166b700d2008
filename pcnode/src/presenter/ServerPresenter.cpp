/*
 * Decides what the window's and the tray's clicks do and holds whether the device runs. Clicks
 * come in from the view, and starts and stops go out to the server stack. A change of state passes
 * through SetRunning, which updates the view and then the icon. Attach supplies the view, and
 * without one the view's updates are skipped. Finish stops the device and saves the settings, and
 * does so once.
 */
#include "ServerPresenter.h"

#include <charconv>

namespace pcnode {
namespace {

constexpr char kNotANumber[] = "Please enter an integer.";
constexpr char kOutOfRange[] = "Please enter an integer between 0 and 4194303.";

} // namespace

// Members are initialised in the order the class declares them, so folder_ has to be declared
// before settings_, which is loaded from it.
ServerPresenter::ServerPresenter(ServerStack& stack, plxprompt::MessageBox& box,
                                 plxprompt::Tray& tray, std::filesystem::path folder)
    : stack_(stack), box_(box), tray_(tray), folder_(std::move(folder)),
      settings_(LoadSettings(folder_ / kSettingsFile)) {
    tray_.OnActivated([this] { TrayClicked(); });
    // The context click does nothing.
    tray_.OnMenuRequested([] {});
}

RunningControls ServerPresenter::ControlsFor(bool running) {
    return RunningControls{!running, !running, running, running, running ? kStarted : kStopped};
}

void ServerPresenter::Attach(ServerView& view) {
    view_ = &view;
    view_->ShowRunningState(ControlsFor(running_));
    // Without a tray the window is shown at once, and the icon's setting stays as loaded.
    if (!tray_.Available())
        view_->ShowToFront();
    else if (settings_.showIcon == 1)
        ShowIcon();
}

void ServerPresenter::FirstStart() {
    Start();
}

void ServerPresenter::StartClicked(const std::string& instanceText, const std::string& name) {
    uint32_t instance = 0;
    const char* end = instanceText.data() + instanceText.size();
    const auto [at, error] = std::from_chars(instanceText.data(), end, instance);
    // For 12a the parse stops before end, so it counts as no integer. 99999999999 is read to its
    // end but does not fit 32 bits, so it gets the range message below.
    if (instanceText.empty() || at != end || error == std::errc::invalid_argument) {
        box_.Ask(kNotANumber, kTitle, plxprompt::Buttons::Ok, plxprompt::Icon::Warning);
        return;
    }
    if (error == std::errc::result_out_of_range || instance > kMaxInstance) {
        box_.Ask(kOutOfRange, kTitle, plxprompt::Buttons::Ok, plxprompt::Icon::Warning);
        return;
    }
    settings_.instance = instance;
    settings_.name = name;
    Start();
}

void ServerPresenter::StopClicked() {
    if (!running_)
        return;
    stack_.Stop();
    SetRunning(false);
}

void ServerPresenter::ShutdownClicked() {
    if (box_.Ask(kShutdownQuestion, kShutdownCaption, plxprompt::Buttons::YesNoCancel,
                 plxprompt::Icon::Question) != plxprompt::Answer::Yes)
        return;
    if (view_ != nullptr)
        view_->Quit();
}

void ServerPresenter::ShowIconToggled(bool on) {
    settings_.showIcon = on ? 1 : 0;
    if (on) {
        ShowIcon();
    } else {
        tray_.Hide();
        iconShown_ = false;
    }
}

void ServerPresenter::TrayClicked() {
    if (view_ == nullptr)
        return;
    if (view_->IsShown())
        view_->HideWindow();
    else
        view_->ShowToFront();
}

void ServerPresenter::Finish() {
    if (finished_)
        return;
    finished_ = true;
    // Stopping goes through SetRunning, which shows the icon while iconShown_ is true, so the icon
    // is hidden only afterwards.
    StopClicked();
    if (iconShown_)
        tray_.Hide();
    iconShown_ = false;
    SaveSettings(folder_ / kSettingsFile, settings_);
}

void ServerPresenter::Start() {
    if (running_)
        return;
    const StartOutcome outcome = stack_.Start(StartRequest{
        settings_.instance, settings_.name, settings_.vendorId, settings_.vendorName, folder_});
    // The state is set before the refusal is shown, so the controls already match it. Failed gives
    // no message box.
    SetRunning(outcome == StartOutcome::Started);
    if (outcome == StartOutcome::Refused)
        box_.Ask(kRefused, kTitle, plxprompt::Buttons::Ok, plxprompt::Icon::Stop);
}

void ServerPresenter::SetRunning(bool running) {
    running_ = running;
    if (view_ != nullptr)
        view_->ShowRunningState(ControlsFor(running));
    // The icon's image follows the state.
    if (iconShown_)
        ShowIcon();
}

void ServerPresenter::ShowIcon() {
    tray_.Show(running_ ? kRunningIcon : kStoppedIcon, kTitle);
    iconShown_ = true;
}

} // namespace pcnode
