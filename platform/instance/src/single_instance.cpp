#include "plx_single_instance.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocalSocket>
#include <cstdio>
#include <unistd.h>

#include "plx_rundir.h"

namespace plxinstance {
namespace {

const QByteArray kShow = "show\n";
// The longest request a client may send; more closes the connection.
constexpr qint64 kMaxRequest = 64;
constexpr mode_t kUserOnly = 0600;
// How long a look at an existing socket waits for its owner to answer.
constexpr int kProbeMs = 500;
// A start asks once; a handful at once is plenty, and a silent one goes
// after the deadline.
constexpr plxlistener::ListenerLimits kLimits{16, 5000};

void Say(const std::string& line) {
    std::fprintf(stderr, "%s: %s\n", qPrintable(QCoreApplication::applicationName()), line.c_str());
}

} // namespace

SingleInstance::SingleInstance()
    : listener_(
          kLimits,
          [this](QLocalSocket* client) {
              connect(client, &QLocalSocket::readyRead, this, [this, client] {
                  if (!client->canReadLine() && client->bytesAvailable() < kMaxRequest)
                      return;
                  const QByteArray request = client->read(kMaxRequest);
                  if (request == kShow && showRequested_)
                      showRequested_();
                  client->disconnectFromServer();
              });
          },
          Say) {}

QString SingleInstance::SocketPath(const QString& name) {
    return QString::fromStdString(plxrun::RunDirectory()) + "/" + name + "-" +
           QString::number(::getuid());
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

std::optional<int> SingleInstance::Take(const QString& path, bool askToShow,
                                        std::function<void()> showRequested) {
    if (FoundRunning(path, askToShow))
        return 0;
    if (Listen(path, std::move(showRequested)))
        return std::nullopt;
    // A copy that started at the same moment may hold it now.
    if (FoundRunning(path, askToShow))
        return 0;
    Say("no other copy can find this one, so it ends");
    return kCannotListen;
}

bool SingleInstance::Listen(const QString& path, std::function<void()> showRequested) {
    showRequested_ = std::move(showRequested);
    if (listener_.Listen(path, kUserOnly))
        return true;
    // A socket nobody serves is what a copy that died leaves behind.
    if (!FoundRunning(path, false, kProbeMs) && QFile::remove(path) &&
        listener_.Listen(path, kUserOnly))
        return true;
    Say("cannot listen: " + listener_.ErrorText());
    return false;
}

} // namespace plxinstance
