// What the manager drives: the console, created on the GUI thread, and the
// ordered list of settings pages whose gather and apply steps run together.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "pelorix_records_actions.h"
#include "plxtypes.h"

// The console. Every member is called on the GUI thread, from a queued call,
// never while the manager lock is held by the caller.
class IDmqConsole {
public:
    virtual ~IDmqConsole() = default;
    // Ends the console, and whatever it started; it calls the ended function
    // given to its factory once all of that is over (possibly later).
    virtual void Shutdown() = 0;
    // A history transfer of one object, or of the configured set when null;
    // the console owns the reference.
    virtual void HistoryTransfer(std::unique_ptr<PELORIX_DEV_OBJ_REFERENCE> reference) = 0;
    virtual void StartBackup() = 0;
    // The launcher's tray request, with the mouse message it carries.
    virtual void TrayRequest(uint32_t mouseMessage) = 0;
};

// Creates the console on the GUI thread after dmq.ini was loaded; the
// console builds and applies its pages before it returns. ended may be
// called on the GUI thread only, at most once. Without a factory set (or
// after null) the manager creates the library's configuration console.
using DmqConsoleFactory = std::function<std::unique_ptr<IDmqConsole>(std::function<void()> ended)>;
PLX_EXPORT void DmqSetConsoleFactory(DmqConsoleFactory factory);

// A settings page's widget-free steps: copy its controls into the settings
// record, and fill them from it.
class IDmqPage {
public:
    virtual ~IDmqPage() = default;
    virtual void Gather() = 0;
    virtual void Apply() = 0;
};

// The pages in the order their steps run.
enum class DmqPageSlot {
    LogFile,
    TimeSynchronization,
    ObjectBrowser,
    OtherAlarms,
    History,
    General,
    Backup,
    Count
};

// Registers (or with null, removes) the page of a slot; the page outlives
// its registration.
PLX_EXPORT void DmqRegisterPage(DmqPageSlot slot, IDmqPage* page);
PLX_EXPORT void GatherAllPages();
PLX_EXPORT void ApplyAllPages();
