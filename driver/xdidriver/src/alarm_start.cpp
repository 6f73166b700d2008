/*
 * Picks the function that raises an alarm by looking for BrxStartAlarmEx among the symbols loaded
 * in the process at run time. Code built this way also loads where that symbol is absent, and then
 * uses the fallback with the same signature.
 */
#include "alarm_start.h"

#include <dlfcn.h>

namespace xdi {

AlarmStartFn ChooseAlarmStart() {
    void* found = ::dlsym(RTLD_DEFAULT, "BrxStartAlarmEx");
    if (found != nullptr)
        return reinterpret_cast<AlarmStartFn>(found);
    return StartAlarmFallback;
}

uint16_t StartAlarmFallback(uint8_t client, const BRX_ALARM_START* start, uint32_t* alertId) {
    if (start == nullptr)
        return BRX_ERR_PARAM;
    // Local copies give the call its own blocks, separate from the caller's constant record.
    const BRX_ALARM_ACTIONS actions = start->actions;
    const BRX_ALARM_MESSAGING messaging = start->messaging;
    return BrxStartAlarm(client, start->family, start->text, start->severity, start->targets,
                         start->zone, start->helpFile, start->attributes, start->startTime,
                         start->milliseconds, start->value38, start->value40, &actions,
                         start->accessList, start->value88, &messaging, start->image,
                         start->zoneName, start->userFieldCount, start->userFields, alertId);
}

} // namespace xdi
