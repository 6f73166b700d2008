// Fuzz target of the messages of the service as the link's read thread takes
// them: ReqACKs, confirmations, aborts by the peer and indications, handed to
// the dispatcher one after another on a link with two client and two server
// records in states the input chooses. The first refused message ends the
// link as the read thread does; the link's release must then free every
// buffer it kept (the leak checker watches).
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "link.h"
#include "link_ops.h"
#include "plx_fuzz_store.h"

namespace {

using apil::Link;

constexpr uint32_t kRecords = 2;
constexpr uint32_t kMaxMessages = 16;
constexpr uint32_t kMaxMessage = 4096;

// The request whose ReqACK the link awaits, as the first octet chooses it.
constexpr uint32_t kAwaited[] = {
    apil::kNothingAwaited,        HIGH_REQ_CONF_SERV,
    HIGH_REQ_UNCONF_SERV,         HIGH_REQ_ABORT_CLI,
    HIGH_REQ_SRV_RELEASE,         HIGH_REQ_UNCONF_RELEASE,
    HIGH_REQ_CONF_SERV_RESPONSE,  HIGH_REQ_IOCTL,
    HIGH_REQ_NEW_PROCESS_ID,      HIGH_REQ_GET_DCC_VALUE,
    HIGH_REQ_SET_APDU_PROPERTIES,
};
constexpr uint32_t kAwaitedCount = sizeof kAwaited / sizeof kAwaited[0];

void require(bool holds) {
    if (!holds)
        std::abort();
}

// A client record (identifier: its index + 1) taken from the pool in the
// state the octet names, asynchronous when its bit 7 is set.
void open_client(Link& l, uint8_t octet) {
    auto* t = static_cast<apil::ClientTsm*>(PoolAlloc(l.cli_pool));
    require(t != nullptr);
    std::memcpy(t->tag, apil::kCliUsedTag, 4);
    t->id = t->index + 1;
    t->state = (octet & 0x7F) % (apil::CLI_UNCONF_SENT + 1);
    t->async = (octet & 0x80) != 0;
}

void open_server(Link& l, uint32_t i, uint8_t octet) {
    apil::ServerTsm& t = l.srv[i];
    std::memcpy(t.tag, apil::kSrvUsedTag, 4);
    t.id = i + 1;
    t.state = octet % (apil::SRV_UNCONF_RELEASE_SENT + 1);
}

// The sender that waited takes the handed-over ReqACK and asks again.
void take_handover(Link& l, uint32_t awaited) {
    OSAFreePipeBuf(l.handover.exchange(nullptr));
    l.awaiting = awaited;
}

} // namespace

// The input: the awaited request, the states of the two client and the two
// server records, then messages, each a 16-bit length and its octets.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 + 2 * kRecords || size > 0xFFFF)
        return 0;
    plxfuzz::use_private_store();
    static const bool started = OSAInit();
    require(started);
    TL_INIT_DATA init{};
    init.num_cli_tsm = kRecords;
    init.num_srv_tsm = kRecords;
    init.pid_capacity = 2;
    std::shared_ptr<Link> link = apil::build_link(init);
    require(link != nullptr);
    Link& l = *link;
    const uint32_t awaited = kAwaited[data[0] % kAwaitedCount];
    l.awaiting = awaited;
    for (uint32_t i = 0; i < kRecords; ++i) {
        open_client(l, data[1 + i]);
        open_server(l, i, data[1 + kRecords + i]);
    }
    size_t at = 1 + 2 * kRecords;
    for (uint32_t n = 0; n < kMaxMessages && at + 2 <= size; ++n) {
        const size_t length =
            std::min<size_t>((data[at] | data[at + 1] << 8) % kMaxMessage, size - at - 2);
        if (length == 0) { // an unexpected CloseACK
            apil::link_loss(l);
            break;
        }
        void* msg = OSAAllocPipeBuf(static_cast<uint32_t>(length));
        require(msg != nullptr);
        std::memcpy(msg, data + at + 2, length);
        OSASetDataSize(msg, static_cast<uint32_t>(length));
        at += 2 + length;
        if (!apil::dispatch(l, msg)) {
            apil::link_loss(l);
            break;
        }
        take_handover(l, awaited);
    }
    return 0;
}
