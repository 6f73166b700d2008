/*
 * Holds the time synchronisation page's logic without any widgets: conversion between stored
 * settings and page values, the list of possible masters, and the displayed texts. Devices are
 * handled as decimal text, and a master is remembered by that text, as its index changes when the
 * list is refilled. Apply searches the current masters, so RefillMasters has to run before it.
 * Gather also corrects the period and writes the result back to periodText for display.
 */
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "TimeSyncPageRules.h"

namespace {

constexpr long kSecondsPerMinute = 60;
constexpr long kMinutesPerHour = 60;

std::string Formatted(const char* format, std::time_t time) {
    std::tm parts{};
    // Fills the caller's own structure, unlike localtime, whose shared buffer another thread could
    // overwrite.
    localtime_r(&time, &parts);
    char text[128] = {};
    std::strftime(text, sizeof text, format, &parts);
    return text;
}

} // namespace

void CTimeSyncPageRules::RefillMasters() {
    // Saved as text before the list is cleared. With masters 10 and 20 and index 1, a refill with
    // 5, 10 and 20 moves the index to 2; if 20 is gone, it becomes -1.
    const std::string chosen = masterIndex >= 0 && masterIndex < static_cast<int>(masters.size())
                                   ? masters[masterIndex]
                                   : std::string();
    masters.clear();
    for (uint32_t instance : layer_.Devices())
        masters.push_back(std::to_string(instance));
    const auto found = std::find(masters.begin(), masters.end(), chosen);
    masterIndex =
        !chosen.empty() && found != masters.end() ? static_cast<int>(found - masters.begin()) : -1;
}

void CTimeSyncPageRules::Apply(const AllPropPages& settings) {
    const TimeSyncSettings& sync = settings.timeSync;
    cyclic = (sync.flags & kTimeSyncCyclic) != 0;
    deviceMaster = (sync.flags & kTimeSyncDeviceMaster) != 0;
    utc = (sync.flags & kTimeSyncUtc) != 0;
    periodText = std::to_string(sync.period);
    const auto found = std::find(masters.begin(), masters.end(), sync.masterDevice);
    masterIndex = !sync.masterDevice.empty() && found != masters.end()
                      ? static_cast<int>(found - masters.begin())
                      : -1;
}

void CTimeSyncPageRules::Gather(AllPropPages& settings) {
    TimeSyncSettings& sync = settings.timeSync;
    // Clears only the three bits this page owns, so other flags in the settings survive.
    uint32_t flags = sync.flags & ~(kTimeSyncCyclic | kTimeSyncDeviceMaster | kTimeSyncUtc);
    flags |= cyclic ? kTimeSyncCyclic : 0;
    flags |= deviceMaster ? kTimeSyncDeviceMaster : 0;
    flags |= utc ? kTimeSyncUtc : 0;
    sync.flags = flags;
    // With no valid index the stored master becomes empty, which Apply reads as none chosen.
    sync.masterDevice = masterIndex >= 0 && masterIndex < static_cast<int>(masters.size())
                            ? masters[masterIndex]
                            : std::string();
    // Text without a number gives 0 and is raised to 1. Where unsigned long has 64 bits,
    // 5000000000 is cut to 4294967295, so the cast below loses nothing.
    unsigned long period = std::strtoul(periodText.c_str(), nullptr, 10);
    if (period == 0 || period > UINT32_MAX)
        period = period == 0 ? 1 : UINT32_MAX;
    sync.period = static_cast<uint32_t>(period);
    periodText = std::to_string(sync.period);
}

std::string CTimeSyncPageRules::DateText(std::time_t now) {
    return Formatted("%x", now);
}

std::string CTimeSyncPageRules::TimeText(std::time_t now) {
    return Formatted("%X", now);
}

// The zone's standard offset and name, whatever the season: west of UTC
// counts as '-'.
std::string CTimeSyncPageRules::ZoneText() {
    // Sets timezone and tzname from the environment before they are read.
    tzset();
    // timezone counts seconds west of UTC, so its sign is the reverse of the one shown: -19800
    // gives -330 minutes and the text "(GMT+05:30)", while 18000 gives "(GMT-05:00)", each
    // followed by the zone's name.
    const long westMinutes = timezone / kSecondsPerMinute;
    const char sign = westMinutes <= 0 ? '+' : '-';
    const long minutes = std::labs(westMinutes);
    char text[96] = {};
    std::snprintf(text, sizeof text, "(GMT%c%02ld:%02ld) %s", sign, minutes / kMinutesPerHour,
                  minutes % kMinutesPerHour, tzname[0]);
    return text;
}

// A time of 0 means no synchronisation yet and gives an empty text rather than the date of the
// epoch.
std::string CTimeSyncPageRules::LastSyncText(std::time_t last) {
    return last == 0 ? std::string() : Formatted("%c", last);
}

// Makes one row for each known device, in the order of known. A chosen device that is not known
// gets no row.
std::vector<TimeSyncDeviceRow> DmqTimeSyncDeviceRows(const std::vector<uint32_t>& known,
                                                     const std::vector<std::string>& chosen) {
    std::vector<TimeSyncDeviceRow> rows;
    for (uint32_t instance : known) {
        std::string text = std::to_string(instance);
        // Worked out before text is moved into the row. The comparison is by exact text, so device
        // 12 matches "12" but not "012".
        const bool selected = std::find(chosen.begin(), chosen.end(), text) != chosen.end();
        rows.push_back({std::move(text), selected});
    }
    return rows;
}

// Keeps the row order; with no row selected the result is an empty list.
std::vector<std::string> DmqSelectedTimeSyncDevices(const std::vector<TimeSyncDeviceRow>& rows) {
    std::vector<std::string> texts;
    for (const TimeSyncDeviceRow& row : rows) {
        if (row.selected)
            texts.push_back(row.text);
    }
    return texts;
}
