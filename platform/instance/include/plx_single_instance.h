// One running copy of a tool: the first start listens on a local socket in
// the run directory; a later start finds it there, may ask it to show its
// window, and ends.
#pragma once

#include <QLocalServer>
#include <functional>

namespace plxinstance {

class SingleInstance : public QObject {
public:
    // <run directory>/<name>.
    static QString SocketPath(const QString& name);
    // True when a running copy answers at path within timeoutMs; with
    // askToShow it is asked to show its window.
    static bool FoundRunning(const QString& path, bool askToShow, int timeoutMs = 1000);

    // Listens at path, only for the user, replacing a socket nobody serves;
    // showRequested runs on this thread for each request to show. False when
    // it cannot listen.
    bool Listen(const QString& path, std::function<void()> showRequested);

private:
    QLocalServer server_;
    std::function<void()> showRequested_;
};

} // namespace plxinstance
