// The synchronisation engine: the due rule of the cyclic synchronisation,
// the master's time, and TimeSync.bin.
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "BackupFiles.h"
#include "TimeSyncEngine.h"

namespace {

constexpr long kSecondsPerHour = 3600;
// The years a 32-bit count of seconds since 1970 can stand for.
constexpr unsigned kFirstYear = 1970;
constexpr unsigned kLastYear = 2105;
// A device sends this in a date or time field it leaves open.
constexpr BYTE kUnspecified = 0xFF;

// Returns 0 for any failure, which the engine takes as never synchronised.
std::time_t ReadLastTime(const std::string& path) {
    CBackupFile file;
    uint32_t seconds = 0;
    if (!file.Open(path) || file.Length() != 4 || !file.ReadU32(seconds))
        return 0;
    return static_cast<std::time_t>(seconds);
}

std::string ClockText(std::time_t time) {
    std::tm utc{};
    gmtime_r(&time, &utc);
    char text[40];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", &utc);
    return text;
}

// Breaks the time down in UTC or in this computer's zone, as the devices are to receive it. The
// hundredths come separately because time_t holds whole seconds; 37 becomes 370 milliseconds.
PELORIX_DATE_TIME ToPelorix(std::time_t time, bool utc, unsigned hundredths) {
    std::tm parts{};
    if (utc)
        gmtime_r(&time, &parts);
    else
        localtime_r(&time, &parts);
    SYSTEMTIME system{};
    // tm counts years from 1900 and months from 0, so 124 and 0 become 2024 and 1.
    system.wYear = static_cast<uint16_t>(parts.tm_year + 1900);
    system.wMonth = static_cast<uint16_t>(parts.tm_mon + 1);
    system.wDayOfWeek = static_cast<uint16_t>(parts.tm_wday);
    system.wDay = static_cast<uint16_t>(parts.tm_mday);
    system.wHour = static_cast<uint16_t>(parts.tm_hour);
    system.wMinute = static_cast<uint16_t>(parts.tm_min);
    system.wSecond = static_cast<uint16_t>(parts.tm_sec);
    system.wMilliseconds = static_cast<uint16_t>(hundredths * 10);
    PELORIX_DATE_TIME out{};
    SystemTimeToPelorixTime(system, out);
    return out;
}

// The broken-down time of a device's date-time when every field a clock
// needs is specified and in range; the day of week is recomputed and
// unspecified hundredths count as 0.
bool ToParts(const PELORIX_DATE_TIME& time, std::tm& parts) {
    const PELORIX_DATE& date = time.Date;
    const PELORIX_TIME& clock = time.Time;
    if (date.Year < kFirstYear || date.Year > kLastYear || date.Month < 1 || date.Month > 12 ||
        date.DayOfMonth < 1 || date.DayOfMonth > 31 || clock.Hour > 23 || clock.Minute > 59 ||
        clock.Second > 59 || (clock.Hundredths > 99 && clock.Hundredths != kUnspecified))
        return false;
    parts = std::tm{};
    parts.tm_year = date.Year - 1900;
    parts.tm_mon = static_cast<int>(date.Month) - 1;
    parts.tm_mday = date.DayOfMonth;
    parts.tm_hour = clock.Hour;
    parts.tm_min = clock.Minute;
    parts.tm_sec = clock.Second;
    // A day beyond its month's end (30 February) is not a date.
    std::tm check = parts;
    // timegm normalises its argument, hence the copy: 30 February 2023 comes back as 2 March and
    // fails the comparison. Working in UTC keeps daylight saving changes out of the check.
    const std::time_t probe = timegm(&check);
    std::tm back{};
    gmtime_r(&probe, &back);
    return back.tm_mday == parts.tm_mday && back.tm_mon == parts.tm_mon;
}

} // namespace

// The file is read through path_, since path has been moved from by then. This relies on path_
// being declared before last_.
CTimeSyncEngine::CTimeSyncEngine(IDmqProtocol& protocol, IDmqClock& clock, std::string path)
    : protocol_(protocol), clock_(clock), path_(std::move(path)), last_(ReadLastTime(path_)) {}

bool CTimeSyncEngine::IsDue(uint32_t period) {
    const long long elapsed =
        static_cast<long long>(clock_.Now()) - static_cast<long long>(last_.load());
    // Being 3599 seconds ahead gives 0 hours; 3600 gives -1, which the cast below turns into
    // 4294967295, at least any period. A period of 0 is always due.
    const long long hours = elapsed / kSecondsPerHour; // truncated toward zero
    return static_cast<uint32_t>(hours) >= period;
}

bool CTimeSyncEngine::Tick(const TimeSyncSettings& settings) {
    if ((settings.flags & kTimeSyncCyclic) == 0 || !IsDue(settings.period))
        return false;
    return Synchronise(settings);
}

bool CTimeSyncEngine::Synchronise(const TimeSyncSettings& settings) {
    // Tries the lock instead of waiting, so a second caller returns false at once. It is held to
    // the end and thus also covers Record.
    std::unique_lock<std::mutex> hold(lock_, std::try_to_lock);
    if (!hold.owns_lock())
        return false;
    std::vector<uint32_t> devices;
    // Device numbers are parsed as decimal text; text that does not start with a number gives 0.
    for (const std::string& text : settings.devices)
        devices.push_back(static_cast<uint32_t>(std::strtoul(text.c_str(), nullptr, 10)));
    const bool utc = (settings.flags & kTimeSyncUtc) != 0;
    PELORIX_DATE_TIME time{};
    if ((settings.flags & kTimeSyncDeviceMaster) == 0)
        time = ToPelorix(clock_.Now(), utc, 0);
    else if (!DeviceMasterTime(settings, time))
        return false;
    if (!devices.empty())
        protocol_.SynchronizeTime(utc, time, devices.data(), static_cast<int>(devices.size()));
    // Reads the clock again, because DeviceMasterTime may have set it: the due rule must compare
    // times of the same clock. An empty device list is recorded too.
    Record(clock_.Now());
    return true;
}

// Reads the master, checks its fields, converts them to seconds and back into the form to send,
// then sets the computer's clock. Each false return comes before the clock is touched.
bool CTimeSyncEngine::DeviceMasterTime(const TimeSyncSettings& settings, PELORIX_DATE_TIME& time) {
    const uint32_t master =
        static_cast<uint32_t>(std::strtoul(settings.masterDevice.c_str(), nullptr, 10));
    const std::string name = "Time synchronisation: master device " + std::to_string(master);
    PELORIX_DATE_TIME read{};
    if (!protocol_.ReadDeviceTime(master, read)) {
        protocol_.LogErr((name + " cannot be read").c_str());
        return false;
    }
    std::tm parts{};
    if (!ToParts(read, parts)) {
        protocol_.LogErr((name + " sent a date or time that is not fully specified").c_str());
        return false;
    }
    const bool utc = (settings.flags & kTimeSyncUtc) != 0;
    std::time_t when = 0;
    if (utc) {
        // utc-offset is in minutes west of UTC: UTC = local + offset.
        int32_t offset = 0;
        // The minutes may leave 0 to 59 because timegm carries them over: 23:30 with an offset of
        // 300 becomes minute 330, which is 04:30 the next day.
        if (protocol_.ReadUTCOffset(master, offset))
            parts.tm_min += offset;
        when = timegm(&parts);
    } else {
        // -1 lets mktime work out whether daylight saving time applies on that date.
        parts.tm_isdst = -1;
        when = std::mktime(&parts);
    }
    const unsigned hundredths = read.Time.Hundredths == kUnspecified ? 0 : read.Time.Hundredths;
    time = ToPelorix(when, utc, hundredths);
    // A refused clock change is only logged; the master's time still goes to the devices.
    SetComputerClock(when);
    return true;
}

void CTimeSyncEngine::SetComputerClock(std::time_t time) {
    // Taken before Set, as the old time cannot be read afterwards.
    const std::string old = ClockText(clock_.Now());
    std::string reason;
    if (clock_.Set(time, reason)) {
        protocol_.LogInf(
            ("Time synchronisation: computer clock set from " + old + " to " + ClockText(time))
                .c_str());
        return;
    }
    protocol_.LogErr(("Time synchronisation: computer clock not set from " + old + " to " +
                      ClockText(time) + ": " + reason)
                         .c_str());
}

void CTimeSyncEngine::Record(std::time_t time) {
    // Atomic, so LastSynchronisation and IsDue can read it without lock_.
    last_ = time;
    // The record only saves a synchronisation across a restart: a failed
    // write is not worth stopping for.
    CBackupFile file;
    if (file.Create(path_))
        file.WriteU32(static_cast<uint32_t>(time));
}
