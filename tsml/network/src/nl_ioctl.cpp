// Management requests of the network layer (codes 64 and up): its ports,
// routes, counters and timers, the point-to-point connections and their
// performance index, and the data-link codes of one port passed to the
// data-link frame.
#include <cstring>
#include <vector>

#include "nl_ioctl_codes.h"
#include "nl_ptp_foreign_hooks.h"
#include "nl_routes.h"
#include "nl_state.h"
#include "port_entry_check.h"

namespace nl {
namespace {

// The layer's requests beyond those of its ports (nl_ioctl_codes.h).
enum Code : uint32_t {
    kTimersGet = 72,
    kPtpPerfGet = 74,
    kPtpPerfSet = 75,
    // Requests from this code up skip the argument table: the first argument picks the port and
    // the remaining ones go to its data link unread.
    kFirstDataLinkCode = 128,
};

// Results, the first value of every answer.
enum Result : uint32_t {
    kOk = 0,
    kInvalidNumArg = 2,
    kInvalidPortId = 4,
    kInvalidPortType = 5,
    kInvalidParam = 6,
    kNotSupported = 7,
    kConnectFailed = 15,
};
// Connection state answered for a port that is not point-to-point, in place of its conn_state.
constexpr uint32_t kPermanent = 3;
constexpr uint32_t kVirtualProtocol = 7;
constexpr uint32_t kMaxIdleSeconds = 255;

// An answer: the result, then the values; the first refusal of the writer is
// remembered and ends the writing.
class Answer {
public:
    explicit Answer(IO_WRITER* w) : w_(w) {}
    Answer& result(uint32_t r) { return enumerated(r); }
    // ok_ is tested before the write, so once one write fails the later ones are skipped and a
    // whole chain of calls needs a single check, at status().
    Answer& enumerated(uint32_t v) {
        ok_ = ok_ && IoPutAnyInteger(w_, sizeof v, &v, IO_TAG_ENUMERATED, FALSE);
        return *this;
    }
    Answer& unsigned_value(uint32_t v) {
        ok_ = ok_ && IoPutAnyInteger(w_, sizeof v, &v, IO_TAG_UNSIGNED, FALSE);
        return *this;
    }
    // The value travels in the tag itself, so no content follows it.
    Answer& boolean(bool v) {
        const uint8_t b = v ? 1 : 0;
        ok_ = ok_ && IoPutTag(w_, IO_TAG_BOOLEAN, b);
        return *this;
    }
    // Null is written as an empty string, which keeps the number and order of the values fixed for
    // the reader.
    Answer& text(const char* s) {
        const char* t = s != nullptr ? s : "";
        ok_ = ok_ && IoPutAsciiStr(w_, static_cast<uint32_t>(std::strlen(t)), t);
        return *this;
    }
    // Tells only whether the answer could be written. A refused request still returns DL_OK, with
    // the refusal as the first value of the answer.
    uint32_t status() const { return ok_ ? DL_OK : NL_ST_NO_RESOURCES; }

private:
    IO_WRITER* w_;
    bool ok_ = true;
};

uint32_t only_result(IO_WRITER* w, uint32_t r) {
    return Answer(w).result(r).status();
}

// The number of arguments each code with a fixed list takes; -1 for codes
// this layer does not answer.
int expected_args(uint32_t code) {
    // The table also decides which codes are known: a new request must be entered here, or NlIoctl
    // answers kNotSupported before port_code sees it. The port id counts as an argument, so
    // kPtpPerfSet takes 2, the port and the index.
    switch (code) {
    case PORT_LIST_GET:
    case kTimersGet:
        return 0;
    case PORT_TO_NETS:
    case PORT_INFO_GET:
    case PORT_STATS_GET:
    case NL_PORT_STATE_GET:
    case NL_PORT_DISCONNECT:
    case kPtpPerfGet:
        return 1;
    case NL_PORT_CONNECT:
    case kPtpPerfSet:
        return 2;
    default:
        return -1;
    }
}

// NlIoctl checks this before port_code runs, so the handlers of these four codes can rely on a
// point-to-point port. NL_PORT_STATE_GET is left out because it has an answer for other ports too.
bool needs_ptp(uint32_t code) {
    return code == NL_PORT_CONNECT || code == NL_PORT_DISCONNECT || code == kPtpPerfGet ||
           code == kPtpPerfSet;
}

uint32_t port_list(IO_WRITER* w) {
    // The ids are gathered first because their count has to be written ahead of them.
    std::vector<uint32_t> ids;
    for (NL_PORT* p = first_port(); p != nullptr; p = next_port(p))
        ids.push_back(p->id);
    Answer a(w);
    a.result(kOk).unsigned_value(static_cast<uint32_t>(ids.size()));
    for (uint32_t id : ids)
        a.unsigned_value(id);
    return a.status();
}

uint32_t port_to_nets(IO_WRITER* w, const NL_PORT* port) {
    Answer a(w);
    a.result(kOk);
    // A port that is down answers a count of 0 and leaves out even its own network.
    if (!port->up)
        return a.unsigned_value(0).status();
    const std::vector<uint16_t> nets = listed_networks(port);
    // The count includes the port's own network, which goes first: with 5 and 9 listed on a port
    // of network 2, the values are 3, 2, 5, 9.
    a.unsigned_value(static_cast<uint32_t>(nets.size() + 1)).unsigned_value(port->net);
    for (uint16_t net : nets)
        a.unsigned_value(net);
    return a.status();
}

uint32_t port_info(IO_WRITER* w, const NL_PORT* port) {
    Answer a(w);
    a.result(kOk).boolean(port->up != 0).enumerated(port->type).unsigned_value(port->net);
    const DL_PORT* dl = port->dl;
    // A port without a data link still gives the same eight values, the last two texts empty, so a
    // reader needs no second layout.
    if (dl == nullptr)
        return a.enumerated(kVirtualProtocol).text("Virtual").text("").text("").status();
    return a.enumerated(dl->Protocol)
        .text(dl->Nic)
        .text(dl->Secondary_Info)
        .text(dl->Label)
        .status();
}

// The values carry no names, so their order is what the reader depends on.
uint32_t timers(IO_WRITER* w) {
    const NlConfig& c = g_nl.cfg;
    return Answer(w)
        .result(kOk)
        .unsigned_value(c.ptp_term_time)
        .unsigned_value(c.keep_alive_s)
        .unsigned_value(c.readvertise_s)
        .unsigned_value(c.find_dnet_timeout)
        .unsigned_value(c.connect_timeout)
        .unsigned_value(c.connect_ack_timeout)
        .unsigned_value(c.router_busy_timeout)
        .unsigned_value(c.router_broadcast_period)
        .status();
}

uint32_t connect(IO_READER* r, IO_WRITER* w, NL_PORT* port) {
    uint32_t idle = 0;
    // The range is checked before the cast to uint8_t below, where 256 would turn into 0.
    if (!IoGetAnyInteger(r, sizeof idle, &idle, IO_TAG_UNSIGNED, FALSE) || idle > kMaxIdleSeconds)
        return only_result(w, kInvalidParam);
    // The request names a port but no network, so the global network is passed.
    const bool started = ptp_connect(port, NADDRESS_GLOBAL_NET, static_cast<uint8_t>(idle));
    return only_result(w, started ? kOk : kConnectFailed);
}

uint32_t set_performance(IO_READER* r, IO_WRITER* w, NL_PORT* port) {
    uint8_t index = 0;
    // The port keeps its old index when the argument cannot be read as an unsigned value that fits
    // one byte.
    if (!IoGetAnyInteger(r, sizeof index, &index, IO_TAG_UNSIGNED, FALSE))
        return only_result(w, kInvalidParam);
    port->performance = index;
    return only_result(w, kOk);
}

uint32_t port_code(uint32_t code, IO_READER* r, IO_WRITER* w, NL_PORT* port) {
    // Only kPtpPerfSet reaches the default: NlIoctl has already refused the codes missing from
    // expected_args and answered the two that name no port.
    switch (code) {
    case PORT_TO_NETS:
        return port_to_nets(w, port);
    case PORT_INFO_GET:
        return port_info(w, port);
    case PORT_STATS_GET:
        return Answer(w)
            .result(kOk)
            .unsigned_value(port->dl_received)
            .unsigned_value(port->frames_sent)
            .status();
    case NL_PORT_STATE_GET:
        return Answer(w)
            .result(kOk)
            .enumerated(ptp_port(port) ? port->conn_state : kPermanent)
            .status();
    case NL_PORT_CONNECT:
        return connect(r, w, port);
    case NL_PORT_DISCONNECT:
        ptp_disconnect(port);
        return only_result(w, kOk);
    case kPtpPerfGet:
        return Answer(w).result(kOk).unsigned_value(port->performance).status();
    default:
        return set_performance(r, w, port);
    }
}

// The port named by the first argument, or the result that refuses it.
NL_PORT* read_port(IO_READER* r, uint32_t* refusal) {
    uint32_t id = 0;
    // This consumes the first argument, so it must run before connect or set_performance reads the
    // second from the same reader.
    if (!IoGetAnyInteger(r, sizeof id, &id, IO_TAG_UNSIGNED, FALSE)) {
        *refusal = kInvalidParam;
        return nullptr;
    }
    NL_PORT* port = port_by_id(id);
    if (port == nullptr)
        *refusal = kInvalidPortId;
    return port;
}

uint32_t data_link_code(uint32_t code, IO_READER* r, IO_WRITER* w, uint32_t argc) {
    if (argc == 0)
        return only_result(w, kInvalidNumArg);
    uint32_t refusal = kOk;
    NL_PORT* port = read_port(r, &refusal);
    if (port == nullptr)
        return only_result(w, refusal);
    if (port->dl == nullptr)
        return only_result(w, kInvalidPortType);
    // The port id is already consumed and is taken off the count: a request with 3 arguments hands
    // on 2. No result is written here, and any failure of DlIoctl is returned as
    // NL_ST_NO_RESOURCES.
    return DlIoctl(port->dl, code, r, w, argc - 1) == DL_OK ? DL_OK : NL_ST_NO_RESOURCES;
}

} // namespace
} // namespace nl

uint32_t NlIoctl(uint32_t code, IO_READER* request, IO_WRITER* answer, uint32_t argc) {
    using namespace nl;
    if (code >= kFirstDataLinkCode)
        return data_link_code(code, request, answer, argc);
    const int expected = expected_args(code);
    if (expected < 0)
        return only_result(answer, kNotSupported);
    // The count must match exactly, extra arguments being refused too. The cast is harmless
    // because negative values were turned away above.
    if (argc != static_cast<uint32_t>(expected))
        return only_result(answer, kInvalidNumArg);
    // This request and the timers take no arguments, so they are answered before read_port would
    // look for a port id.
    if (code == PORT_LIST_GET)
        return port_list(answer);
    if (code == kTimersGet)
        return timers(answer);
    uint32_t refusal = kOk;
    NL_PORT* port = read_port(request, &refusal);
    if (port == nullptr)
        return only_result(answer, refusal);
    if (needs_ptp(code) && !ptp_port(port))
        return only_result(answer, kInvalidPortType);
    return port_code(code, request, answer, port);
}
