// The rules of the console's Log file page and its message-type filter
// dialog without their widgets.
#pragma once

#include <array>
#include <cstdint>

#include "AllPropPages.h"
#include "ConsolePages.h"
#include "plxtypes.h"

// Bits of LogSettings::flags.
inline constexpr uint32_t kLogOnline = 1;
inline constexpr uint32_t kLogOnlineBySize = 2;
inline constexpr uint32_t kLogHistorical = 4;
inline constexpr uint32_t kLogHistoricalBySize = 8;
inline constexpr uint32_t kLogHistoricalBySessions = 16;

// Bit 12 of the message-type filter, "Record all messages", sits at bit 31
// of the log filter; bits 0 to 11 stay where they are.
inline constexpr uint32_t kRecordAllMessages = 1u << 12;
inline constexpr uint32_t kLogFilterRecordAll = 1u << 31;
inline constexpr uint32_t kMessageTypeBits = 0x0FFF;
PLX_EXPORT uint32_t DmqLogFilterOf(uint32_t messageFilter);

struct LogLimitRange {
    int minimum;
    int maximum;
};
inline constexpr LogLimitRange kOnlineSizeRange{1, 10};
inline constexpr LogLimitRange kHistoricalSizeRange{1, 100};
inline constexpr LogLimitRange kSessionRange{1, 1000};

// What the enabling rules allow.
struct LogPageEnabling {
    bool onlineBySize;
    bool onlineSize;
    bool historicalBySize;
    bool historicalBySessions;
    bool historicalSize;
    bool sessions;
};

class PLX_EXPORT CLogFilePageRules {
public:
    explicit CLogFilePageRules(IDmqPageLayer& layer) : layer_(layer) {}

    // The controls from settings; the log filter is derived here.
    void Apply(AllPropPages& settings);
    // The controls into settings, then to the driver log.
    void Gather(AllPropPages& settings);
    LogPageEnabling Enabling() const;

    uint32_t flags = 0;
    unsigned onlineSize = 0;
    unsigned historicalSize = 0;
    unsigned sessions = 0;
    int level = 0; // 0 trace, 1 normal, 2 info, 3 low info

private:
    IDmqPageLayer& layer_;
};

// One check box of the filter dialog: its control id and its bit.
struct LogFilterBox {
    int group; // 0 to 2; -1 for "Record &All Messages"
    const char* text;
    int id;
    unsigned bit;
};
PLX_EXPORT const std::array<LogFilterBox, 13>& DmqLogFilterBoxes();
