// Restarting the stack: stop, wait, start, wait, under a wait cursor, with a
// box for each failure.
#include "stack_restart.h"

#include <QCursor>
#include <QGuiApplication>

namespace plxcfg {

namespace {

// Asks whether to restart the stack service and carries the restart out. ConfirmRestart only
// returns the answer and RestartStack does not ask, so it is up to the caller to join the two.
// RestartStack keeps the first failure as a text and shows it once the wait cursor is gone.
constexpr const char* kAskRestart =
    "Pelorix Protocol Properties have changed. Do you want to restart the Pelorix now?\n\n"
    "If you choose Yes, the Pelorix protocol will be restarted immediately.\n"
    "Make sure to close all running Pelorix applications.\n\n"
    "If you choose No, changes will not take effect until the Pelorix service or the "
    "computer is restarted.";
constexpr const char* kCannotAccess = "The Pelorix service cannot be accessed";
constexpr const char* kCannotStop = "Couldn't stop the Pelorix service";
constexpr const char* kCannotStart = "Couldn't start the Pelorix service";

// The wait cursor over the caller's windows, where it has any.
class WaitCursor {
public:
    // The cast gives null without an application object and also for a plain QCoreApplication,
    // which has no cursor. The result is kept so that the destructor restores only what was set
    // here.
    WaitCursor() : shown_(qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr) {
        if (shown_)
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~WaitCursor() {
        if (shown_)
            QGuiApplication::restoreOverrideCursor();
    }
    // Qt stacks override cursors, so a copy would restore once too often and could remove someone
    // else's.
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    bool shown_;
};

void stop_box(plxprompt::MessageBox& box, const char* text) {
    box.Ask(text, kMessageCaption, plxprompt::Buttons::Ok, plxprompt::Icon::Stop);
}

} // namespace

bool ConfirmRestart(plxprompt::MessageBox& box) {
    return box.Ask(kAskRestart, kMessageCaption, plxprompt::Buttons::YesNo,
                   plxprompt::Icon::Question) == plxprompt::Answer::Yes;
}

void RestartStack(plxprompt::MessageBox& box, const plxsvc::ControlOptions& options) {
    const char* failure = nullptr;
    {
        // The block ends before the failure box opens, so the user does not answer it under a wait
        // cursor.
        WaitCursor busy;
        plxsvc::ServiceInfo info;
        if (!plxsvc::QueryService(options, info))
            failure = kCannotAccess;
        else if (info.running && !plxsvc::StopService(options))
            failure = kCannotStop;
        else if (!plxsvc::StartService(options))
            failure = kCannotStart;
    }
    if (failure != nullptr)
        stop_box(box, failure);
}

} // namespace plxcfg
