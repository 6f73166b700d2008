// Dates, times and records of the history transfer: the text form of
// BAC_Hist.ini, the comparison of time stamps, and the conversion of a
// trend log's record into the host's history record.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

#include "AllPropPages.h"
#include "brx_host.h"
#include "plxaccess.h"

// A local date and time with milliseconds, as the last transfer time is kept.
struct PLX_EXPORT HistorySystemTime {
    uint16_t year = 0;
    uint16_t month = 0;
    uint16_t dayOfWeek = 0;
    uint16_t day = 0;
    uint16_t hour = 0;
    uint16_t minute = 0;
    uint16_t second = 0;
    uint16_t milliseconds = 0;
};

// Orders two time stamps by date, then time to the hundredth: negative,
// 0 or positive as a is earlier, equal or later. The day of week is not
// compared.
PLX_EXPORT int CompareDateTime(const PELORIX_DATE_TIME& a, const PELORIX_DATE_TIME& b);

// "dd/mm/yyyy hh:mm:ss.mmm"; a time stamp's hundredths are written as
// milliseconds. A stamp of year 0 gives an empty text.
PLX_EXPORT std::string FormatHistoryTime(const PELORIX_DATE_TIME& stamp);
PLX_EXPORT std::string FormatHistoryTime(const HistorySystemTime& time);
// The text form read back; none for an empty or malformed text.
PLX_EXPORT std::optional<PELORIX_DATE_TIME> ParseHistoryTime(const std::string& text);
PLX_EXPORT std::optional<HistorySystemTime> ParseHistorySystemTime(const std::string& text);

// The local date and time of a moment, hundredths 0 (day of week set).
PLX_EXPORT PELORIX_DATE_TIME LocalDateTime(time_t moment);
PLX_EXPORT HistorySystemTime LocalSystemTime(time_t moment, uint16_t milliseconds);
// A local date and time as seconds since 1970, daylight saving decided by
// the system; 0 when it cannot be represented.
PLX_EXPORT uint32_t LocalSecondsSince1970(const PELORIX_DATE_TIME& stamp);

// A bound of the manual window at the moment now: absolute, the bound's date
// with its time of day; relative, now less its days back and its time of
// day taken as a duration.
PLX_EXPORT PELORIX_DATE_TIME HistoryBoundTime(const HistoryBound& bound, time_t now);

// The value a trend log's record carries, as the host's double.
PLX_EXPORT double LogRecordValue(const PELORIX_LOG_RECORD& record);
// The host history record of a trend log's record.
PLX_EXPORT BRX_HIST_REC ToHostRecord(const PELORIX_LOG_RECORD& record, uint32_t tagId);
