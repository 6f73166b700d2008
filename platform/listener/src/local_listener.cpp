#include "plx_local_listener.h"

#include <QLocalSocket>
#include <QSocketNotifier>
#include <QTimer>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace plxlistener {
namespace {

// The name of the timer that ends a connection at its deadline.
constexpr char kDeadline[] = "plx-deadline";
// How often accepting is tried again while descriptors are short.
constexpr int kRetryMs = 250;

std::string SystemError(const std::string& what, int error) {
    return what + ": " + std::strerror(error);
}

} // namespace

LocalListener::LocalListener(ListenerLimits limits, Accepted accepted, Log log)
    : limits_(limits), accepted_(std::move(accepted)), log_(std::move(log)),
      retry_(new QTimer(this)) {
    retry_->setSingleShot(true);
    retry_->setInterval(kRetryMs);
    connect(retry_, &QTimer::timeout, this, [this] { AcceptWaiting(); });
}

LocalListener::~LocalListener() {
    Close();
    // The connections go before the members their release touches.
    qDeleteAll(findChildren<QLocalSocket*>(Qt::FindDirectChildrenOnly));
}

// A socket bound under a temporary name beside `path`, listening with its
// mode set; -1 with `error` set where that fails.
int LocalListener::BindAside(const std::string& aside, mode_t mode, struct stat& file) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    aside.copy(address.sun_path, aside.size());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error_ = SystemError("socket", errno);
        return -1;
    }
    ::unlink(aside.c_str());
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        error_ = SystemError("bind " + aside, errno);
        ::close(fd);
        return -1;
    }
    if (::chmod(aside.c_str(), mode) != 0 || ::stat(aside.c_str(), &file) != 0 ||
        ::listen(fd, SOMAXCONN) != 0) {
        error_ = SystemError("listen on " + aside, errno);
        ::unlink(aside.c_str());
        ::close(fd);
        return -1;
    }
    return fd;
}

bool LocalListener::Listen(const QString& path, mode_t mode) {
    if (IsListening()) {
        error_ = "already listening on " + path_;
        return false;
    }
    path_ = path.toStdString();
    // A client that finds the path connects at once, so the path appears
    // only when the socket already listens: it is bound under another name
    // and moved into place, never over a file that is there.
    const std::string aside = path_ + ".listening." + std::to_string(::getpid());
    if (path_.empty() || aside.size() >= sizeof(sockaddr_un::sun_path)) {
        error_ = "the socket path " + path_ + " is empty or too long";
        return false;
    }
    struct stat file {};
    const int fd = BindAside(aside, mode, file);
    if (fd < 0)
        return false;
    if (::renameat2(AT_FDCWD, aside.c_str(), AT_FDCWD, path_.c_str(), RENAME_NOREPLACE) != 0) {
        error_ = SystemError("bind " + path_, errno);
        ::unlink(aside.c_str());
        ::close(fd);
        return false;
    }
    fd_ = fd;
    device_ = file.st_dev;
    inode_ = file.st_ino;
    notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { AcceptWaiting(); });
    error_.clear();
    return true;
}

void LocalListener::Settle(QLocalSocket* connection) {
    delete connection->findChild<QTimer*>(kDeadline, Qt::FindDirectChildrenOnly);
}

// Takes the waiting connections up to the bound; the rest stay queued.
void LocalListener::AcceptWaiting() {
    while (IsListening() && held_ < limits_.connections) {
        const int descriptor = ::accept4(fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (descriptor >= 0) {
            starved_ = false;
            Adopt(descriptor);
            continue;
        }
        if (errno == EINTR || errno == ECONNABORTED)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            said_ = false; // every waiting connection got in: the spell is over
        else
            Starved(errno);
        break;
    }
    UpdateNotifier();
}

void LocalListener::Adopt(int descriptor) {
    auto* connection = new QLocalSocket(this);
    if (!connection->setSocketDescriptor(descriptor)) {
        ::close(descriptor);
        delete connection;
        return;
    }
    ++held_;
    connect(connection, &QObject::destroyed, this, [this] { Released(); });
    connect(connection, &QLocalSocket::disconnected, connection, &QObject::deleteLater);
    auto* deadline = new QTimer(connection);
    deadline->setObjectName(kDeadline);
    deadline->setSingleShot(true);
    connect(deadline, &QTimer::timeout, connection, [connection] {
        connection->abort();
        connection->deleteLater();
    });
    deadline->start(limits_.deadlineMs);
    accepted_(connection);
}

// Accepting failed, most likely for want of a descriptor: the socket keeps
// listening, the queued connections wait, and accepting is tried again.
void LocalListener::Starved(int error) {
    starved_ = true;
    if (!said_) {
        said_ = true;
        log_(SystemError("cannot accept a connection on " + path_, error) +
             "; still listening, accepting again once descriptors are free");
    }
    retry_->start();
}

void LocalListener::Released() {
    --held_;
    UpdateNotifier();
}

void LocalListener::UpdateNotifier() {
    if (notifier_ != nullptr)
        notifier_->setEnabled(!starved_ && held_ < limits_.connections);
}

void LocalListener::Close() {
    if (!IsListening())
        return;
    delete notifier_;
    notifier_ = nullptr;
    retry_->stop();
    ::close(fd_);
    fd_ = -1;
    // Only the file this listener made: a later owner's stays.
    struct stat file {};
    if (::stat(path_.c_str(), &file) == 0 && file.st_dev == device_ && file.st_ino == inode_)
        ::unlink(path_.c_str());
}

} // namespace plxlistener
