// The texts and times of device alarms: the names of event states and event
// types, the placeholders of alarm texts, and the host time of a stamp.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

#include "pelorix_records_constructed.h"

namespace xdi {

// Names of event states and event types; numbers outside the tables
// (negative ones too) give "UNKNOWN_STATE" and "UNKNOWN_TYPE".
const char* EventStateName(int64_t state);
const char* EventTypeName(int64_t type);

// Every "%EventTypeName%" and "%EventStateName%" of text replaced.
std::string ReplacePlaceholders(const std::string& text, int64_t eventType, int64_t toState);

// The host start time of a stamp: calendar seconds and milliseconds. A time
// stamp sets the time of today, a date-time stamp date and time; a field
// left unspecified keeps the current local time's field. Other stamps give
// the current time with 0 milliseconds.
struct StampTime {
    int64_t seconds = 0;
    uint16_t milliseconds = 0;
};
StampTime TimeOfStamp(const PELORIX_TIME_STAMP& stamp, std::time_t now);

} // namespace xdi
