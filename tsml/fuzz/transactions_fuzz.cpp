// Fuzz target of the transaction layer as peers and applications reach it:
// APDUs from the network (segments, their acknowledgements and reassembly on
// both machines), pipe-link messages of the libraries as the service's
// dispatcher takes them (management blocks included), and the passing of
// time. The input is a script of such steps; afterwards every user is
// closed and every PDU must be back in the pool, which lives as long as the
// process.
//
// The server pipe and the network layer are played here: what the layer
// writes to an application or sends to a peer is checked for its length and
// dropped.
#include <cstdlib>
#include <cstring>

#include "link_messages.h"
#include "osa.h"
#include "pipe_app.h"
#include "plx_fuzz_store.h"
#include "srv_pipe.h"
#include "tsm_apdu.h"
#include "tsml_dispatch.h"
#include "tsml_ioctl_codes.h"
#include "tsml_layer.h"
#include "tsml_net.h"
#include "tsml_user_end.h"
#include "util_tick.h"

namespace {

using tsmltest::Bytes;

constexpr uint32_t kPduCount = 48;
constexpr uint32_t kHeaderRoom = 32;
constexpr uint32_t kSlots = 2;
constexpr uint32_t kMaxPipeMessage = 4096;
constexpr uint32_t kMaxSteps = 64;

uint32_t g_now = 0;
uint32_t fuzz_clock() {
    return g_now;
}

void require(bool holds) {
    if (!holds)
        std::abort();
}

NL_PORT* the_port() {
    static int port;
    return reinterpret_cast<NL_PORT*>(&port);
}

NADDRESS station(uint8_t mac) {
    NADDRESS a{};
    a.mac_len = 1;
    a.mac[0] = mac;
    return a;
}

// The input, read step by step; reads past its end give zeros.
struct Script {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    bool done() const { return at >= size; }
    uint8_t octet() { return at < size ? data[at++] : 0; }
    Bytes take(size_t n) {
        n = std::min(n, size - std::min(at, size));
        Bytes out(data + at, data + at + n);
        at += n;
        return out;
    }
};

// Handles one message of a library as the main loop does: a refused message
// ends the connection's user.
void from_library(uint32_t slot, const Bytes& octets) {
    void* msg = OSAAllocPipeBuf(static_cast<uint32_t>(octets.size()));
    if (msg == nullptr)
        return;
    if (!octets.empty())
        std::memcpy(msg, octets.data(), octets.size());
    OSASetDataSize(msg, static_cast<uint32_t>(octets.size()));
    SRV_PIPE_EVENT event{PIPE_REQ_DATA, slot, msg};
    if (PassFromHigh(&event)) {
        OSAFreePipeBuf(event.msg);
    } else {
        OSAFreePipeBuf(event.msg);
        TsmlCloseUser(slot);
    }
}

void from_peer(uint8_t mac, uint8_t priority, const Bytes& apdu) {
    PDU_HANDLE pdu = PDUAlloc(static_cast<int32_t>(kHeaderRoom));
    if (pdu == PDU_NO_HANDLE)
        return;
    if (!PDUSetDataSize(pdu, static_cast<uint32_t>(apdu.size()))) {
        PDUDereference(pdu);
        return;
    }
    if (!apdu.empty())
        std::memcpy(PDUGetDataPtr(pdu), apdu.data(), apdu.size());
    ApduReceive(the_port(), station(mac), station(1), priority, pdu);
}

// A user on slot 0 that serves ReadProperty and Who-Is, registered as a
// library registers.
void start() {
    plxfuzz::use_private_store();
    static const bool pool_ready = OSAInit() && PDUFirstInit(kPduCount, kTsmlPduSize);
    require(pool_ready);
    plxtools::set_tick_source(fuzz_clock);
    g_now = 1000;
    g_tsml.header_room = kHeaderRoom;
    g_tsml.vendor_id = 1004;
    g_tsml.users.assign(kSlots, nullptr);
    TSML_REGISTER_MSG r = tsmltest::register_request({tsmltest::kReadProperty, tsmltest::kWhoIs});
    r.data.num_client_tsms = 2;
    r.data.num_server_tsms = 2;
    r.data.apdu_timeout = 400;
    r.data.segment_timeout = 200;
    r.data.retries = 1;
    from_library(0, tsmltest::bytes_of(r));
    require(TsmlGetUser(0) != nullptr);
}

void stop() {
    for (uint32_t slot = 0; slot < kSlots; ++slot)
        TsmlCloseUser(slot);
    UtilCancelTimerQueue(&g_tsml.timers);
    g_tsml.users.clear();
    plxtools::set_tick_source(nullptr);
    require(PDUGetFreeCount() == kPduCount);
}

// One step: the low two bits of its first octet choose it.
void step(Script& s) {
    const uint8_t op = s.octet();
    switch (op & 3) {
    case 0: {
        const uint8_t length = s.octet();
        from_peer(static_cast<uint8_t>(9 + (op >> 2 & 3)), op >> 4 & 3, s.take(length));
        break;
    }
    case 1: {
        // A message of a library; with bit 3 the octets are a management
        // block, sent in a management request.
        const uint32_t length = (s.octet() | s.octet() << 8) % kMaxPipeMessage;
        const Bytes octets = s.take(length);
        from_library(op >> 2 & 1,
                     op & 8 ? tsmltest::header_message(HIGH_REQ_IOCTL, octets) : octets);
        break;
    }
    case 2: {
        // A confirmed request of the application to a peer, to have a client
        // machine wait for segments.
        tsmltest::RequestParams p;
        p.max_apdu = 50;
        const Bytes data = s.take(s.octet());
        TSML_USER* user = TsmlGetUser(0);
        if (user != nullptr)
            from_library(0, tsmltest::transaction_request(HIGH_REQ_CONF_SERV, op >> 2 & 1, op >> 3,
                                                          user->own_addr, station(9), s.octet(),
                                                          data, p));
        break;
    }
    default:
        g_now += static_cast<uint32_t>(s.octet()) * 16;
        UtilProceedTimerQueue(&g_tsml.timers);
        break;
    }
}

} // namespace

// ---- The seams, played here ---------------------------------------------

BOOLEAN WriteToSrvPipe(SRV_PIPE*, uint32_t slot, void* msg) {
    require(slot < kSlots);
    while (msg != nullptr) {
        require(OSAGetDataSize(msg) >= sizeof(TSML_SHORT_MSG));
        void* next = OSAGetNextPipeBuffer(msg);
        OSAFreePipeBuf(msg);
        msg = next;
    }
    return TRUE;
}

BOOLEAN MarkSrvPipeFailed(SRV_PIPE*, uint32_t) {
    return TRUE;
}

uint32_t SrvPipeSlotCount(const SRV_PIPE*) {
    return kSlots;
}

void GetSrvPipeCounters(const SRV_PIPE*, SRV_PIPE_COUNTERS* counters) {
    *counters = SRV_PIPE_COUNTERS{};
}

BOOLEAN GetSrvPipeTraffic(const SRV_PIPE*, uint32_t, uint32_t counters[kSlotTrafficCounters]) {
    std::memset(counters, 0, kSlotTrafficCounters * sizeof counters[0]);
    return TRUE;
}

BOOLEAN GetSrvPipeSlotState(const SRV_PIPE*, uint32_t, SRV_PIPE_SLOT_STATE* state) {
    *state = SRV_PIPE_SLOT_STATE{};
    return TRUE;
}

uint32_t TsmlNetOpenPort(uint32_t, NL_PORT** port, NADDRESS* own_addr, uint32_t* max_apdu) {
    *port = the_port();
    *own_addr = station(1);
    *max_apdu = 1476;
    return 0;
}

void TsmlNetReleasePort(NL_PORT*) {}

NADDRESS TsmlNetPeerHost(NL_PORT*, const NADDRESS& peer) {
    return peer;
}

int32_t TsmlNetPortId(NL_PORT* port) {
    return port == nullptr ? -1 : 1;
}

uint32_t TsmlNetTransmit(NL_PORT*, const NADDRESS*, const NADDRESS*, PDU_HANDLE pdu, uint8_t,
                         bool) {
    require(PDUGetDataSize(pdu) > 0);
    PDUDereference(pdu);
    return 0;
}

uint32_t TsmlNow(void) {
    return g_now / 1000;
}

// The network layer's codes answer "not supported", as for a code it lacks.
uint32_t TsmlNetIoctl(uint32_t, IO_READER*, IO_WRITER* answer, uint32_t) {
    const uint32_t result = IOCTL_NOT_SUPPORTED;
    return IoPutAnyInteger(answer, sizeof result, &result, IO_TAG_ENUMERATED, FALSE) ? 0 : 6;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0xFFFF)
        return 0;
    start();
    Script s{data, size};
    for (uint32_t n = 0; n < kMaxSteps && !s.done(); ++n)
        step(s);
    stop();
    return 0;
}
