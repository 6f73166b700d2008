// One browser per user: the first start listens on a local socket
// "objscout-<uid>" in the run directory; a later start asks it to show its
// window and ends.
#pragma once

#include <QLocalServer>
#include <functional>

namespace objscout {

class SingleInstance : public QObject {
public:
    // <run directory>/objscout-<uid>.
    static QString SocketPath();
    // True when a running browser took the request to show itself within
    // timeoutMs.
    static bool AskFirstToShow(const QString& path, int timeoutMs = 1000);

    // Listens at path, replacing a socket nobody serves; showRequested runs
    // on this thread for each request. False when it cannot listen.
    bool Listen(const QString& path, std::function<void()> showRequested);

private:
    QLocalServer server_;
    std::function<void()> showRequested_;
};

} // namespace objscout
