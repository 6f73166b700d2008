/*
 * Moves the log settings between the shared settings and this object's working copy, and passes
 * them on to layer_. Apply loads the copy and derives the stored log filter; Gather writes the
 * copy back, then hands layer_ the switches, limits, level and filter. Neither locks the settings
 * itself, so a caller sharing them with other threads must hold the lock.
 */
#include "ConsolePageIds.h"
#include "LogFilePageRules.h"

namespace {

bool On(uint32_t flags, uint32_t bit) {
    return (flags & bit) != 0;
}

} // namespace

// Keeps the message-type bits and translates the separate record-all bit into the log filter's
// own; other bits are dropped.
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
    // A limit travels as a switch and a number, so one that is switched off still passes its
    // stored size.
    layer_.SetLogSizeLimit(On(flags, kLogOnlineBySize), static_cast<int>(onlineSize));
    layer_.EnableHisLog(On(flags, kLogHistorical));
    layer_.SetHisLogSizeLimit(On(flags, kLogHistoricalBySize), static_cast<int>(historicalSize));
    layer_.SetHisLogSessionLimit(On(flags, kLogHistoricalBySessions), static_cast<int>(sessions));
    layer_.SetLevel(level);
    layer_.SetFilter(static_cast<uint16_t>(log.logFilter & 0xFFFF));
}

// A limit's edit needs both its own bit and its log's bit: with kLogOnlineBySize set but
// kLogOnline clear, the first two results are false. The values are positional and must follow the
// field order of LogPageEnabling.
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

// Captions repeat between groups, so a caption alone does not identify a box. The last numbers run
// from 0 to 12 without repeats, but not in row order.
const std::array<LogFilterBox, 13>& DmqLogFilterBoxes() {
    static const std::array<LogFilterBox, 13> boxes{{
        {0, "Communication Errors", dmqctl::log_file::kDriverCommunication, 0},
        {0, "Read Value Errors", dmqctl::log_file::kDriverReadValue, 2},
        {0, "Write Value Errors", dmqctl::log_file::kDriverWriteValue, 1},
        {0, "Data Exchange Errors", dmqctl::log_file::kDriverDataExchange, 3},
        {1, "Communication Errors", dmqctl::log_file::kHostCommunication, 4},
        {1, "Get/Put Value Errors", dmqctl::log_file::kHostGetPutValue, 5},
        {1, "Brelix Operation Failures", dmqctl::log_file::kHostOperation, 7},
        {1, "Data Exchange Errors", dmqctl::log_file::kHostDataExchange, 6},
        {2, "Internal Memory Problems", dmqctl::log_file::kInternalMemory, 8},
        {2, "Operation Fail Messages", dmqctl::log_file::kOperationFail, 9},
        {2, "Internal Database Problems", dmqctl::log_file::kInternalDatabase, 10},
        {2, "System Errors", dmqctl::log_file::kSystemErrors, 11},
        {-1, "Record &All Messages", dmqctl::log_file::kAllMessages, 12},
    }};
    return boxes;
}
