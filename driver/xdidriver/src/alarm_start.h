// The choice of the host function that raises a device alarm.
#pragma once

#include "driver_state.h"

namespace xdi {

// BrxStartAlarmEx when the host's runtime exports it, else the fallback.
AlarmStartFn ChooseAlarmStart();
// The fallback: the record's fields passed to BrxStartAlarm one by one
// (window and context are not passed).
uint16_t StartAlarmFallback(uint8_t client, const BRX_ALARM_START* start, uint32_t* alertId);

} // namespace xdi
