// Forwarding of broadcasts at a BBMD port (ANSI/ASHRAE 135 Annex J.4.5), on
// the distribution thread. Every frame arrives here as a Forwarded-NPDU that
// names its originator; the same octets go to every destination.
#include "bip_bbmd.h"
#include "bvll.h"

namespace bip {
namespace {

struct Sending {
    BipPort* bip;
    const uint8_t* data;
    uint32_t size;
    const sockaddr_in* except; // a device that must not get its own broadcast back
};

void send_to(const sockaddr_in& to, void* context) {
    const auto* s = static_cast<const Sending*>(context);
    if (s->except == nullptr || !same_address(to, *s->except))
        send_datagram(s->bip, s->data, s->size, to);
}

void to_peers(const BbmdPort* port, Sending& s) {
    for (uint32_t i = 0; i < port->bdtCount; ++i)
        send_to(port->bdt[i].forward, &s);
}

void to_local_subnet(Sending& s) {
    send_to(s.bip->localBroadcast, &s);
}

// A copy for this port's own network layer; a copy that cannot be had is
// counted by the clone, by its reason.
void deliver_copy(DL_MSG* msg, const sockaddr_in& sender) {
    DL_MSG* copy = msg->ops->Clone(msg);
    if (copy != nullptr)
        deliver(copy, bvll::kForwardedNpdu, sender);
}

bool from_peer(const BbmdPort* port, const sockaddr_in& sender) {
    for (uint32_t i = 0; i < port->bdtCount; ++i)
        if (port->bdt[i].ip == sender.sin_addr.s_addr && port->bdt[i].udp == sender.sin_port)
            return true;
    return false;
}

} // namespace

void forward(BbmdPort* port, DistribItem& item) {
    DL_MSG* msg = item.msg;
    Sending s{port->bip, msg->ops->DataPtr(msg), msg->ops->DataSize(msg), nullptr};
    switch (item.kind) {
    case bvll::kOriginalBroadcast:
        // The port's own broadcasts reach its network layer no more.
        if (!same_address(item.sender, port->bip->own))
            deliver_copy(msg, item.sender);
        to_peers(port, s);
        fdt_for_each(port, send_to, &s);
        break;
    case bvll::kForwardedNpdu:
        deliver_copy(msg, item.sender);
        // Only a peer's broadcasts go on: one from any other BBMD on this
        // subnet would be sent back and forth between the two for ever.
        if (!from_peer(port, item.sender))
            break;
        if (port->bip->twoHops)
            to_local_subnet(s);
        fdt_for_each(port, send_to, &s);
        break;
    case bvll::kDistributeBroadcast:
        if (!fdt_contains(port, item.sender)) {
            DlCountDrop(DL_CNT_BVLL_NAK);
            send_result(port->bip, bvll::kDistributeNak, item.sender);
            break;
        }
        deliver_copy(msg, item.sender);
        s.except = &item.sender;
        to_local_subnet(s);
        to_peers(port, s);
        fdt_for_each(port, send_to, &s);
        break;
    default:
        break;
    }
    msg->ops->Free(msg, 0);
}

} // namespace bip
