// One running copy of a tool per user: the first start listens on a local
// socket in the run directory; a later start finds it there, may ask it to
// show its window, and ends.
#pragma once

#include <QObject>
#include <functional>
#include <optional>

#include "plx_local_listener.h"

namespace plxinstance {

// The exit code of a start that can neither find a running copy nor listen.
constexpr int kCannotListen = 1;

class SingleInstance : public QObject {
public:
    SingleInstance();

    // <run directory>/<name>-<user id>: each user has a copy of their own,
    // and another user's copy never answers for them.
    static QString SocketPath(const QString& name);
    // True when a running copy answers at path within timeoutMs; with
    // askToShow it is asked to show its window.
    static bool FoundRunning(const QString& path, bool askToShow, int timeoutMs = 1000);

    // Takes the socket for this process. Nothing when this process now
    // listens (showRequested then runs on this thread for each request to
    // show); 0 when a running copy answered (asked to show with askToShow);
    // kCannotListen, said on standard error, when neither: a copy that later
    // starts cannot find must not run, or they would run side by side.
    std::optional<int> Take(const QString& path, bool askToShow,
                            std::function<void()> showRequested);
    // Listens at path, only for the user, replacing a socket nobody serves;
    // false, said on standard error, when it cannot.
    bool Listen(const QString& path, std::function<void()> showRequested);

private:
    plxlistener::LocalListener listener_;
    std::function<void()> showRequested_;
};

} // namespace plxinstance
