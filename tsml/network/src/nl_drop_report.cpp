// The counters of dropped frames, by reason, written to the log when the
// layer stops: one INFO line for the network layer and one for the data
// links, each naming only the counters that are not zero.
#include <string>

#include "nl_drop_report.h"
#include "nl_state.h"

namespace nl {
namespace {

constexpr const char* kNlNames[NL_DROP_COUNT] = {
    "short",     "version",   "ptp_down",   "hop_count",   "no_application", "bad_address",
    "port_down", "same_port", "queue_full", "no_pdu",      "malformed",      "loop",
    "rejected",  "ignored",   "too_long",   "send_failed", "abandoned"};

constexpr const char* kDlNames[DL_CNT_COUNT] = {
    "rcv_queue_full", "no_pdu",        "event_lost",      "unknown_port",   "purged",
    "bvll_short",     "bvll_type",     "bvll_function",   "bvll_length",    "bvll_nak",
    "bvll_ignored",   "own_broadcast", "other_subnet",    "not_registered", "recv_error",
    "truncated",      "xmt_failed",    "frame_malformed", "socket_dropped"};

template <size_t N>
void log_counters(const char* prefix, const char* const (&names)[N], uint32_t (*read)(uint32_t)) {
    std::string line;
    for (uint32_t i = 0; i < N; ++i) {
        const uint32_t value = read(i);
        if (value != 0)
            line += " " + std::string(names[i]) + "=" + std::to_string(value);
    }
    if (!line.empty())
        OSALogMessage(OSA_LOG_INFO, "%s dropped:%s", prefix, line.c_str());
}

} // namespace

void log_drop_counters() {
    log_counters("NL:", kNlNames, NlGetDropCount);
    log_counters("DL:", kDlNames, DlGetCounter);
}

} // namespace nl
