// A listening local socket that keeps listening whatever happens to the
// connections it accepts. Qt's own local server closes and deletes its socket
// file the first time accept fails, so a process that once ran out of
// descriptors could never be reached again. This one says once that
// accepting failed and accepts again when descriptors are free; it holds a
// bounded number of connections at once (later ones wait in the kernel's
// queue, costing the process nothing) and closes a connection that has not
// delivered its request by its deadline.
//
// Thread: everything runs on the thread that created the object, which must
// run an event loop; the callbacks run there too.
#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>

class QLocalSocket;
class QSocketNotifier;
class QTimer;

namespace plxlistener {

struct ListenerLimits {
    // Connections held at once.
    int connections = 16;
    // How long a connection has to deliver its request.
    int deadlineMs = 5000;
};

class LocalListener : public QObject {
public:
    // A new connection, owned by the listener: it goes when its peer
    // disconnects or its deadline passes; the callback may abort it.
    using Accepted = std::function<void(QLocalSocket* connection)>;
    // One line for the owner's log, without its end of line.
    using Log = std::function<void(const std::string& line)>;

    LocalListener(ListenerLimits limits, Accepted accepted, Log log);
    // Stops listening and removes the socket file if it is still this one's.
    ~LocalListener() override;

    // Listens at path with the file mode given. False, with ErrorText(), when
    // it cannot; a file already at path makes it fail (whether that file is
    // stale is for the caller to decide).
    bool Listen(const QString& path, mode_t mode);
    bool IsListening() const { return fd_ >= 0; }
    const std::string& ErrorText() const { return error_; }
    // The connection's request has come: its deadline no longer applies.
    static void Settle(QLocalSocket* connection);
    // Connections held now.
    int Held() const { return held_; }

private:
    int BindAside(const std::string& aside, mode_t mode, struct stat& file);
    void AcceptWaiting();
    void Adopt(int descriptor);
    void Starved(int error);
    void Released();
    void UpdateNotifier();
    void Close();

    ListenerLimits limits_;
    Accepted accepted_;
    Log log_;
    std::string path_;
    std::string error_;
    int fd_ = -1;
    dev_t device_ = 0;
    ino_t inode_ = 0;
    int held_ = 0;
    // Accepting failed and waits for descriptors.
    bool starved_ = false;
    // The failure was said; once per spell, which lasts until no connection
    // waits any more.
    bool said_ = false;
    QSocketNotifier* notifier_ = nullptr;
    QTimer* retry_ = nullptr;
};

} // namespace plxlistener
