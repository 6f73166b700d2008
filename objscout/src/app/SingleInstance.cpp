/*
 * Lets one browser run per user over a local socket. A later start connects to the path and sends
 * a short request, and the first start's event loop reads it and runs the callback. Ask before
 * listening, because Listen removes whatever socket stands at the path.
 */
#include "SingleInstance.h"

#include <QLocalSocket>
#include <unistd.h>

#include "plx_rundir.h"

namespace objscout {
namespace {

const QByteArray kShow = "show\n";
// The longest request a client may send; more closes the connection.
constexpr qint64 kMaxRequest = 64;

} // namespace

QString SingleInstance::SocketPath() {
    return QString::fromStdString(plxrun::RunDirectory()) + "/objscout-" +
           QString::number(::getuid());
}

bool SingleInstance::AskFirstToShow(const QString& path, int timeoutMs) {
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(kShow);
    // Waits for the bytes to leave, since success means the request was written, not that a window
    // appeared.
    const bool sent = socket.waitForBytesWritten(timeoutMs);
    socket.disconnectFromServer();
    return sent;
}

bool SingleInstance::Listen(const QString& path, std::function<void()> showRequested) {
    showRequested_ = std::move(showRequested);
    QLocalServer::removeServer(path);
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_.listen(path))
        return false;
    connect(&server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* client = server_.nextPendingConnection()) {
            connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
            connect(client, &QLocalSocket::readyRead, this, [this, client] {
                const QByteArray request = client->read(kMaxRequest);
                // Compared without the line break, so "show" with or without one counts; other
                // requests just end the connection.
                if (request.startsWith(kShow.trimmed()) && showRequested_)
                    showRequested_();
                client->disconnectFromServer();
            });
        }
    });
    return true;
}

} // namespace objscout
