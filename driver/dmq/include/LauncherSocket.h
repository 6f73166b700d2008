// The console's local socket "dmq-console" in the run directory, through
// which the console launcher asks for the console as a click on the tray
// icon does.
#pragma once

#include <QObject>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "plxtypes.h"

class QLocalSocket;

namespace plxlistener {
class LocalListener;
}

// The launcher's record: three little-endian u32, the tray message, 0 and
// the mouse message of a left click.
constexpr size_t kLauncherRecordSize = 12;
constexpr uint32_t kDmqTrayMessage = 0x4C8;
constexpr uint32_t kTrayLeftButtonUp = 0x202;
constexpr uint32_t kTrayRightButtonUp = 0x205;
constexpr uint32_t kLauncherAnswer = 0;

// True when data is exactly the launcher's record.
PLX_EXPORT bool DmqIsLauncherRecord(const uint8_t* data, size_t size);
// The socket's path: the run directory and "dmq-console".
PLX_EXPORT std::string DmqLauncherSocketPath();

class PLX_EXPORT CLauncherSocket : public QObject {
public:
    // Serves the socket until destroyed; onRequest runs for each record
    // (the answer follows its return). A failure is logged; so is a spell
    // without descriptors, through which the socket keeps listening.
    explicit CLauncherSocket(std::function<void()> onRequest);
    ~CLauncherSocket() override;
    bool IsListening() const;

private:
    void Accept(QLocalSocket* connection);
    void Read(QLocalSocket* connection);

    std::function<void()> onRequest_;
    plxlistener::LocalListener* listener_;
    std::string path_;
};
