#include "plx_single_instance.h"

#include <QLocalSocket>

#include "plx_rundir.h"

namespace plxinstance {
namespace {

const QByteArray kShow = "show\n";
// The longest request a client may send; more closes the connection.
constexpr qint64 kMaxRequest = 64;

} // namespace

QString SingleInstance::SocketPath(const QString& name) {
    return QString::fromStdString(plxrun::RunDirectory()) + "/" + name;
}

bool SingleInstance::FoundRunning(const QString& path, bool askToShow, int timeoutMs) {
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    if (askToShow) {
        socket.write(kShow);
        socket.waitForBytesWritten(timeoutMs);
    }
    socket.disconnectFromServer();
    return true;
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
                if (request == kShow && showRequested_)
                    showRequested_();
                client->disconnectFromServer();
            });
        }
    });
    return true;
}

} // namespace plxinstance
