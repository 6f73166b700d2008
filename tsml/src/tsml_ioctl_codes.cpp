// The management requests of the transaction layer (codes 0 to 63): version,
// statistics, pools, pipe connections and users.
#include <cstring>

#include "osa.h"
#include "tsml_ioctl.h"
#include "tsml_layer.h"
#include "util_pdu.h"

namespace {

// Answers the management codes that belong to the transaction layer itself. TsmlIoctlTsml checks
// the code, the number of arguments and the user, then plain_code or user_code picks the handler,
// which writes result 0 and its values through a Values chain. A refused request is a written
// result with status OK; another status means that the writer failed or that a counter source gave
// nothing. The values carry no names, so their order is the format the requester relies on.
constexpr char kBuildLabel[] = "Pelorix 4.2 for Linux x86_64";
constexpr char kPlatformText[] = "OS=LINUX;CC=GCC;ROUTER;SUBDLs=NIC,BIP,PTP;IOCTL";
// Covers the whole services field of a user, 5 octets or 40 bits.
constexpr uint32_t kServicesBytes = 5;

// The values of an answer after result 0; the writer's failure is remembered.
class Values {
public:
    Values(IO_WRITER* w, bool ok) : w_(w), ok_(ok) {}
    Values& u(uint32_t v) {
        // The test of ok_ comes first, so nothing more is written once a value failed and a chain
        // needs only one check, in status().
        ok_ = ok_ && IoPutAnyInteger(w_, sizeof v, &v, IO_TAG_UNSIGNED, FALSE);
        return *this;
    }
    Values& text(const char* s) {
        ok_ = ok_ && IoPutAsciiStr(w_, static_cast<uint32_t>(std::strlen(s)), s);
        return *this;
    }
    Values& bits(const uint8_t* octets, uint32_t count) {
        ok_ = ok_ && IoPutBitStr(w_, count, 0, octets);
        return *this;
    }
    // Writes the bare elements without their number; where the length varies, the caller writes
    // the count first.
    Values& list(const uint32_t* values, uint32_t count) {
        for (uint32_t i = 0; i < count; ++i)
            u(values[i]);
        return *this;
    }
    uint16_t status() const { return ok_ ? TSML_STATUS_OK : TSML_STATUS_NO_RESOURCES; }

private:
    IO_WRITER* w_;
    bool ok_;
};

// Returns OK for an error result too, as long as it could be written.
uint16_t result(IO_WRITER* w, uint32_t r) {
    return IoPutAnyInteger(w, sizeof r, &r, IO_TAG_ENUMERATED, FALSE) ? TSML_STATUS_OK
                                                                      : TSML_STATUS_NO_RESOURCES;
}

// Result 0 followed by the values.
Values ok(IO_WRITER* w) {
    // A failed write of the result starts the chain as failed, so no values follow.
    return Values(w, result(w, IOCTL_OK) == TSML_STATUS_OK);
}

uint16_t version(IO_WRITER* w) {
    return ok(w)
        .u(TSML_LIBRARY_VERSION_MAJOR)
        .u(TSML_LIBRARY_VERSION_MINOR)
        .text(kBuildLabel)
        .text(kPlatformText)
        .u(g_tsml.start_time)
        .text(g_tsml.pipe_name.c_str())
        .status();
}

// Uptime in seconds, then threads, then heap in units of 1024 octets rounded down: 5000 octets are
// sent as 4.
uint16_t statistics(IO_WRITER* w) {
    return ok(w)
        .u(TsmlNow() - g_tsml.start_time)
        .u(OSAGetStatus(OSA_STAT_THREADS))
        .u(OSAGetStatus(OSA_STAT_HEAP_OCTETS) / 1024)
        .status();
}

uint16_t pdu_stat(IO_WRITER* w) {
    uint32_t stat[2];
    // The counters are fetched before ok() writes, so a failure never leaves a result 0 behind in
    // the answer.
    if (!PDUGetStat(stat))
        return TSML_STATUS_IOCTL_FAILED;
    return ok(w).u(stat[0]).u(stat[1]).status();
}

uint16_t pipe_stat(IO_WRITER* w) {
    SRV_PIPE_COUNTERS c;
    GetSrvPipeCounters(g_tsml.pipe, &c);
    return ok(w)
        .u(c.accept_events)
        .u(c.accepted)
        .u(g_tsml.registrations)
        .u(g_tsml.connections_gone)
        .u(c.errors)
        .u(c.closed_by_service)
        .status();
}

uint16_t user_count(IO_WRITER* w) {
    return ok(w)
        .u(SrvPipeSlotCount(g_tsml.pipe))
        .u(TsmlUserCount())
        .u(OSAGetStatus(OSA_STAT_PIPE_OCTETS))
        .u(OSAGetStatus(OSA_STAT_PIPE_BUFFERS))
        .status();
}

uint16_t user_list(IO_WRITER* w) {
    Values v = ok(w);
    v.u(TsmlUserCount());
    // Each search starts one past the last user found: with users 2 and 5 it starts at 0, 3 and 6,
    // and the list reads 2, 2, 5 with its count in front.
    for (const TSML_USER* u = TsmlNextUser(0); u != nullptr; u = TsmlNextUser(u->user_id + 1))
        v.u(u->user_id);
    return v.status();
}

uint16_t user_pipe_stat(IO_WRITER* w, const TSML_USER* u) {
    uint32_t c[kSlotTrafficCounters];
    // The user's identifier is also its slot in the server pipe, so it selects the connection
    // here.
    if (!GetSrvPipeTraffic(g_tsml.pipe, u->user_id, c))
        return TSML_STATUS_IOCTL_FAILED;
    return ok(w).list(c, kSlotTrafficCounters).status();
}

uint16_t user_pipe_state(IO_WRITER* w, const TSML_USER* u) {
    SRV_PIPE_SLOT_STATE s;
    if (!GetSrvPipeSlotState(g_tsml.pipe, u->user_id, &s))
        return TSML_STATUS_IOCTL_FAILED;
    return ok(w)
        .u(s.wanted)
        .u(s.ready)
        .u(s.state)
        .u(s.unread_octets)
        .u(s.unread_buffers)
        .u(s.queued_octets)
        .u(s.queued_buffers)
        .status();
}

// Only marks the connection as failed; the user is not closed here, and u stays in the table when
// this returns.
uint16_t user_disconnect(IO_WRITER* w, const TSML_USER* u) {
    if (!MarkSrvPipeFailed(g_tsml.pipe, u->user_id))
        return TSML_STATUS_IOCTL_FAILED;
    return result(w, IOCTL_OK);
}

// The port identifier is sent unsigned, so the -1 of a user without a port arrives as 4294967295.
uint16_t user_info(IO_WRITER* w, const TSML_USER* u) {
    return ok(w)
        .u(u->version_major)
        .u(u->version_minor)
        .u(u->registered_at)
        .text("")
        .u(static_cast<uint32_t>(TsmlNetPortId(u->port)))
        .bits(u->services, kServicesBytes)
        .u(u->num_client_tsms)
        .u(u->num_server_tsms)
        .status();
}

uint16_t user_tsm_states(IO_WRITER* w, const TSML_USER* u) {
    uint32_t counts[kTsmStateCounts];
    TsmStateCounts(u, counts);
    return ok(w).list(counts, kTsmStateCounts).status();
}

uint16_t user_code(uint32_t code, IO_WRITER* w, const TSML_USER* u) {
    switch (code) {
    case TSML_USER_PIPE_STAT_GET:
        return user_pipe_stat(w, u);
    case TSML_USER_PIPE_STATE_GET:
        return user_pipe_state(w, u);
    case TSML_USER_DISCONNECT:
        return user_disconnect(w, u);
    case TSML_USER_INFO_GET:
        return user_info(w, u);
    case TSML_USER_COUNTERS_GET:
        return ok(w).list(u->counters, kUserCounters).status();
    case TSML_USER_PROCESS_IDS_GET:
        // The count goes first because the list holds only the identifiers in use, not the full
        // capacity.
        return ok(w).u(u->pid_count).list(u->pids, u->pid_count).status();
    default:
        // Stands for TSML_USER_TSM_STATES_GET, the one code left after the checks in
        // TsmlIoctlTsml. A new user code needs its own case, or it is answered with these counts.
        return user_tsm_states(w, u);
    }
}

uint16_t plain_code(uint32_t code, IO_WRITER* w) {
    switch (code) {
    case TSML_VERSION_GET:
        return version(w);
    case TSML_STATISTICS_GET:
        return statistics(w);
    case TSML_PDU_STAT_GET:
        return pdu_stat(w);
    case TSML_PDU_COUNT_GET:
        return ok(w).u(PDUGetCount()).u(PDUGetFreeCount()).status();
    case TSML_PIPE_STAT_GET:
        return pipe_stat(w);
    case TSML_USER_COUNT_GET:
        return user_count(w);
    default:
        // Reached for TSML_USER_LIST_GET; it relies on takes_nothing to let no unlisted code
        // through.
        return user_list(w);
    }
}

bool takes_user(uint32_t code) {
    // The list code lies inside the range of the user codes but takes no argument, so it is left
    // out here and added in takes_nothing.
    return code >= TSML_USER_PIPE_STAT_GET && code <= TSML_USER_TSM_STATES_GET &&
           code != TSML_USER_LIST_GET;
}

bool takes_nothing(uint32_t code) {
    return code <= TSML_USER_COUNT_GET || code == TSML_USER_LIST_GET;
}

} // namespace

uint16_t TsmlIoctlTsml(uint32_t code, IO_READER* args, uint32_t argc, IO_WRITER* answer) {
    // Refused before the switches, whose default cases would answer an unlisted code as if it were
    // another request.
    if (code == 4 || code > TSML_USER_TSM_STATES_GET)
        return result(answer, IOCTL_NOT_SUPPORTED);
    if (takes_nothing(code))
        return argc == 0 ? plain_code(code, answer) : result(answer, IOCTL_INVALID_NUM_ARG);
    if (!takes_user(code) || argc != 1)
        return result(answer, IOCTL_INVALID_NUM_ARG);
    uint32_t user_id;
    // The checks go from number to type to existence, so the requester learns the first thing that
    // is wrong: two arguments give IOCTL_INVALID_NUM_ARG even if neither is a valid user.
    if (!IoGetAnyInteger(args, sizeof user_id, &user_id, IO_TAG_UNSIGNED, FALSE))
        return result(answer, IOCTL_INVALID_PARAM);
    const TSML_USER* user = TsmlGetUser(user_id);
    if (user == nullptr)
        return result(answer, IOCTL_INVALID_APP_ID);
    return user_code(code, answer, user);
}
