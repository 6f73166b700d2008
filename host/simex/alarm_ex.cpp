// The extended alarm start, in a library of its own so that a host can run
// with or without it: the plug-in looks it up among the loaded libraries.
#include "brx_sim.h"

extern "C" uint16_t BrxStartAlarmEx(uint8_t id, const BRX_ALARM_START* start, uint32_t* alertId) {
    return BrxSimStartAlarm(id, start, 1, alertId);
}
