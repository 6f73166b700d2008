#include "LogFilePageRules.h"

namespace {

bool On(uint32_t flags, uint32_t bit) {
    return (flags & bit) != 0;
}

} // namespace

uint32_t DmqLogFilterOf(uint32_t messageFilter) {
    uint32_t filter = messageFilter & kMessageTypeBits;
    if ((messageFilter & kRecordAllMessages) != 0)
        filter |= kLogFilterRecordAll;
    return filter;
}

void CLogFilePageRules::Apply(AllPropPages& settings) {
    LogSettings& log = settings.log;
    flags = log.flags;
    onlineSize = log.onlineSizeLimit;
    historicalSize = log.historicalSizeLimit;
    sessions = log.sessionLimit;
    level = static_cast<int>(log.level);
    log.logFilter = DmqLogFilterOf(log.messageFilter);
}

void CLogFilePageRules::Gather(AllPropPages& settings) {
    LogSettings& log = settings.log;
    log.flags = flags;
    log.level = static_cast<uint32_t>(level);
    log.onlineSizeLimit = onlineSize;
    log.historicalSizeLimit = historicalSize;
    log.sessionLimit = sessions;
    layer_.EnableLog(On(flags, kLogOnline));
    layer_.SetLogSizeLimit(On(flags, kLogOnlineBySize), static_cast<int>(onlineSize));
    layer_.EnableHisLog(On(flags, kLogHistorical));
    layer_.SetHisLogSizeLimit(On(flags, kLogHistoricalBySize), static_cast<int>(historicalSize));
    layer_.SetHisLogSessionLimit(On(flags, kLogHistoricalBySessions), static_cast<int>(sessions));
    layer_.SetLevel(level);
    layer_.SetFilter(static_cast<uint16_t>(log.logFilter & 0xFFFF));
}

LogPageEnabling CLogFilePageRules::Enabling() const {
    const bool online = On(flags, kLogOnline);
    const bool historical = On(flags, kLogHistorical);
    return {online,
            online && On(flags, kLogOnlineBySize),
            historical,
            historical,
            historical && On(flags, kLogHistoricalBySize),
            historical && On(flags, kLogHistoricalBySessions)};
}

const std::array<LogFilterBox, 13>& DmqLogFilterBoxes() {
    static const std::array<LogFilterBox, 13> boxes{{
        {0, "Communication Errors", "20019", 0},
        {0, "Read Value Errors", "20020", 2},
        {0, "Write Value Errors", "20021", 1},
        {0, "Data Exchange Errors", "20022", 3},
        {1, "Communication Errors", "20023", 4},
        {1, "Get/Put Value Errors", "20024", 5},
        {1, "Brelix Operation Failures", "20025", 7},
        {1, "Data Exchange Errors", "20026", 6},
        {2, "Internal Memory Problems", "20031", 8},
        {2, "Operation Fail Messages", "20032", 9},
        {2, "Internal Database Problems", "20033", 10},
        {2, "System Errors", "20034", 11},
        {-1, "Record &All Messages", "20027", 12},
    }};
    return boxes;
}
