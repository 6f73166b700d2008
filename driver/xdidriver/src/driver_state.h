// The plug-in-wide state that the host's calls and the plug-in's threads
// share: one copy per process, from the library's load to its unload.
#pragma once

#include <atomic>
#include <cstdint>

#include "brx_host.h"

class CTagList;
class CBacGeneral;

namespace xdi {

// The host function that raises a device alarm: BrxStartAlarmEx, or the
// plug-in's fallback over BrxStartAlarm when the host lacks it.
using AlarmStartFn = uint16_t (*)(uint8_t client, const BRX_ALARM_START* start, uint32_t* alertId);

struct DriverState {
    // Set once by the shutdown signal; every loop of the plug-in ends on it.
    std::atomic<bool> shutdown{false};
    // The host client the plug-in's threads use; BRX_NO_CLIENT when none.
    std::atomic<uint8_t> hostClient{BRX_NO_CLIENT};
    // The tag list of the running driver, read by the threads.
    std::atomic<CTagList*> tags{nullptr};
    // The context whose cold start holds the single-instance lock: only its
    // end touches the state above.
    std::atomic<XDI_DRIVER_CONTEXT*> owner{nullptr};
    std::atomic<AlarmStartFn> alarmStart{nullptr};
};

DriverState& State();

// The driver of this context runs: its cold start went through every step,
// so its client and tag list exist.
bool Started(const XDI_DRIVER_CONTEXT* context);
void MarkStarted(const XDI_DRIVER_CONTEXT* context, bool started);

} // namespace xdi
