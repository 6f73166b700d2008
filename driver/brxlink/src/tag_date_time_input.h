// Dates and times a host enters for calendar and schedule elements.
#pragma once

#include <string>

#include "plxclient.h"

namespace brxlink {

inline constexpr const char* kDateTextError = "BAC ERROR: needs numbers in Date string";
inline constexpr const char* kTimeTextError = "BAC ERROR: needs numbers in Time string";

// "day.month.year", up to the first blank; day of week unspecified. False
// on a text without a full stop (error untouched) or one that does not parse
// (error set).
bool ReadDateStr(const char* text, PELORIX_DATE& date, std::string& error);
// "start end" or one date for both; needEnd refuses the one-date form.
bool ReadDateRangeStr(const char* text, PELORIX_DATE_RANGE& range, std::string& error,
                      bool needEnd);
// "day of week.week of month.month".
bool ReadWeekNDayStr(const char* text, PELORIX_WEEK_N_DAY& day, std::string& error);
// "hour:minute:second:hundredths"; fields after the last colon but the
// hundredths are ignored, and 24:00:00.00 is the end of the day.
bool ReadTimeStr(const char* text, PELORIX_TIME& time, std::string& error);
// Day 1 is 1 January 1980, counted in local dates at noon so that no
// daylight-saving change moves it.
PELORIX_DATE ReadDateInt(WORD day);
// Minutes since midnight.
PELORIX_TIME ReadTimeInt(WORD minutes);
// BACnet has no hour 24: the end of a day is its last hundredth.
PELORIX_TIME EndOfDay();
PELORIX_DATE UnspecifiedDate();

} // namespace brxlink
