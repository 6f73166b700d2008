// The rules of the time synchronisation dialog: the clock text it shows
// and the date-time record sent to the device.
#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "plxaccess.h"

namespace objscout {

// The clock the browser reads: the system's, replaced in tests.
using BrowserClock = std::function<std::chrono::system_clock::time_point()>;

// The locale's date and time, a line break and the time zone's name
// ("%c\r\n%Z"), local or UTC; empty when it does not fit 128 characters.
std::string ClockText(std::chrono::system_clock::time_point now, bool utc);
// The record of now, local or UTC: day of week 1 Monday .. 7 Sunday,
// hundredths from the milliseconds.
PELORIX_DATE_TIME DateTimeRecord(std::chrono::system_clock::time_point now, bool utc);

} // namespace objscout
