#include "LauncherSocket.h"

#include <QFile>
#include <QLocalSocket>
#include <QPointer>
#include <QVariant>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include "BacGeneral.h"
#include "console_log.h"
#include "plx_local_listener.h"
#include "plx_rundir.h"

namespace {

constexpr char kSocketName[] = "dmq-console";
constexpr char kSocketGroup[] = "pelorix";
constexpr mode_t kSocketMode = 0660;
// How long a look at an existing socket waits for its owner to answer.
constexpr int kProbeMs = 500;
// One launcher at a time is the rule; a few more wait their turn, and a
// connection has five seconds to deliver its record.
constexpr plxlistener::ListenerLimits kLimits{8, 5000};

uint32_t ReadLe32(const uint8_t* data) {
    return static_cast<uint32_t>(data[0]) | static_cast<uint32_t>(data[1]) << 8 |
           static_cast<uint32_t>(data[2]) << 16 | static_cast<uint32_t>(data[3]) << 24;
}

// True when a live console serves the socket at path.
bool Served(const QString& path) {
    QLocalSocket probe;
    probe.connectToServer(path);
    bool served = probe.waitForConnected(kProbeMs);
    probe.abort();
    return served;
}

// Gives the socket to the installation's group where that group exists.
void SetGroup(const std::string& path) {
    if (group* entry = getgrnam(kSocketGroup); entry != nullptr) {
        if (chown(path.c_str(), static_cast<uid_t>(-1), entry->gr_gid) != 0) {
            DmqConsoleLogError("Console launcher socket: cannot give " + path + " to the group " +
                               kSocketGroup);
        }
    }
}

} // namespace

bool DmqIsLauncherRecord(const uint8_t* data, size_t size) {
    return size == kLauncherRecordSize && ReadLe32(data) == kDmqTrayMessage &&
           ReadLe32(data + 4) == 0 && ReadLe32(data + 8) == kTrayLeftButtonUp;
}

std::string DmqLauncherSocketPath() {
    return plxrun::RunDirectory() + "/" + kSocketName;
}

CLauncherSocket::CLauncherSocket(std::function<void()> onRequest)
    : onRequest_(std::move(onRequest)),
      listener_(new plxlistener::LocalListener(
          kLimits, [this](QLocalSocket* connection) { Accept(connection); },
          [](const std::string& line) { DmqConsoleLogError("Console launcher socket: " + line); })),
      path_(DmqLauncherSocketPath()) {
    listener_->setParent(this);
    QString path = QString::fromStdString(path_);
    if (QFile::exists(path)) {
        if (Served(path)) {
            DmqConsoleLogError("Console launcher socket: " + path_ +
                               " is served by another console");
            return;
        }
        QFile::remove(path);
    }
    if (!listener_->Listen(path, kSocketMode)) {
        DmqConsoleLogError("Console launcher socket: cannot listen: " + listener_->ErrorText());
        return;
    }
    SetGroup(path_);
}

CLauncherSocket::~CLauncherSocket() = default;

bool CLauncherSocket::IsListening() const {
    return listener_->IsListening();
}

void CLauncherSocket::Accept(QLocalSocket* connection) {
    connect(connection, &QLocalSocket::readyRead, this, [this, connection] { Read(connection); });
}

void CLauncherSocket::Read(QLocalSocket* connection) {
    if (connection->property("handled").toBool()) {
        connection->abort();
        return;
    }
    qint64 available = connection->bytesAvailable();
    if (available < static_cast<qint64>(kLauncherRecordSize)) {
        return;
    }
    QByteArray record = connection->readAll();
    if (!DmqIsLauncherRecord(reinterpret_cast<const uint8_t*>(record.constData()),
                             static_cast<size_t>(record.size()))) {
        connection->abort();
        return;
    }
    connection->setProperty("handled", true);
    plxlistener::LocalListener::Settle(connection);
    // The request may run a modal login, so it runs after this signal's
    // handling, and the connection, which can go meanwhile, is watched.
    QPointer<QLocalSocket> alive(connection);
    QMetaObject::invokeMethod(
        this,
        [this, alive] {
            onRequest_();
            if (alive && alive->state() == QLocalSocket::ConnectedState) {
                const char answer[4] = {static_cast<char>(kLauncherAnswer), 0, 0, 0};
                alive->write(answer, sizeof answer);
                alive->flush();
                alive->disconnectFromServer();
            }
        },
        Qt::QueuedConnection);
}
