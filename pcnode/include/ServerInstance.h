// One pcnode per run directory: the first start listens on the local socket
// "pcnode" there; a later start asks it to show its window, or, asked to
// stay hidden, leaves it alone.
#pragma once

#include <QLocalServer>
#include <functional>

namespace pcnode {

class ServerInstance : public QObject {
public:
    // <run directory>/pcnode.
    static QString SocketPath();
    // True when a running pcnode answers at path within timeoutMs; with
    // askToShow it is asked to show its window.
    static bool FoundRunning(const QString& path, bool askToShow, int timeoutMs = 1000);

    // Listens at path, replacing a socket nobody serves; showRequested runs
    // on this thread for each request. False when it cannot listen.
    bool Listen(const QString& path, std::function<void()> showRequested);

private:
    QLocalServer server_;
    std::function<void()> showRequested_;
};

} // namespace pcnode
