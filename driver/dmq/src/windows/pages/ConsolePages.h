// The console's General, Log file, Time synchronization and Backup pages,
// and what they ask of the protocol layer, the host and the desktop. The
// pages plug into the console through its page factories; tests give them
// services of their own.
#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "DmqProtocol.h"
#include "TimeSyncEngine.h"
#include "plx_prompt.h"
#include "plxtypes.h"

// The protocol layer's calls the pages make besides those of the device
// procedures. EnableNetwork runs a whole discovery and blocks for it, so the
// pages call it off the GUI thread; the others return at once.
class PLX_EXPORT IDmqPageLayer {
public:
    virtual ~IDmqPageLayer() = default;
    // The network numbers the layer knows, in its order.
    virtual std::vector<uint16_t> NetworkNumbers() = 0;
    virtual bool EnableNetwork(unsigned network) = 0;
    virtual bool DisableNetwork(unsigned network) = 0;
    // The device instances the layer knows, and a device's name.
    virtual std::vector<uint32_t> Devices() = 0;
    virtual std::string DeviceName(uint32_t instance) = 0;

    // The driver log's settings.
    virtual void EnableLog(bool on) = 0;
    virtual void SetLogSizeLimit(bool on, int megabytes) = 0;
    virtual void EnableHisLog(bool on) = 0;
    virtual void SetHisLogSizeLimit(bool on, int megabytes) = 0;
    virtual void SetHisLogSessionLimit(bool on, int count) = 0;
    virtual void SetLevel(int level) = 0;
    virtual void SetFilter(uint16_t filter) = 0;
};

struct DmqPageServices {
    std::shared_ptr<plxprompt::MessageBox> messages;
    std::shared_ptr<plxprompt::FileChooser> files;
    // The folder browser: a folder, or nothing when the user cancels.
    std::function<std::optional<std::string>(QWidget* owner, const std::string& title,
                                             const std::string& start)>
        chooseFolder;
    std::shared_ptr<IDmqPageLayer> layer;
    // The device procedures' interface, which the time synchronisation uses.
    std::shared_ptr<IDmqProtocol> protocol;
    // The computer's clock, which a device master sets.
    std::shared_ptr<IDmqClock> clock;
    // The host client of the pages' host calls.
    std::function<uint8_t()> hook;
    std::string timeSyncFile = CTimeSyncEngine::kDefaultFile;
};

// The client layer of this process, the Qt dialogs, the system clock and
// the manager's hook.
PLX_EXPORT DmqPageServices DmqDesktopPageServices();
// Sets the page factories of the four tabs to pages with these services.
PLX_EXPORT void DmqInstallConsolePages(DmqPageServices services);
