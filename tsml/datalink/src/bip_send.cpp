// BipSend: the BVLL header in front of the NPDU, the datagram to its
// destination: the peer, the port's local broadcast address, or for a
// foreign device its BBMD.
#include "bip_internal.h"
#include "bvll.h"

namespace bip {
namespace {

// The destination and BVLC function of a message; false for a MAC that is no
// B/IP address.
bool destination(const BipPort* bip, const DL_MSG* msg, sockaddr_in* to, uint8_t* function) {
    if (msg->peerMacLen != 0) {
        if (msg->peerMacLen != kMacSize)
            return false;
        to->sin_family = AF_INET;
        bvll::get_address(msg->peerMac, &to->sin_addr.s_addr, &to->sin_port);
        *function = bvll::kOriginalUnicast;
    } else if (bip->foreignDevice) {
        *to = bip->fdBbmd;
        *function = bvll::kDistributeBroadcast;
    } else {
        *to = bip->localBroadcast;
        *function = bvll::kOriginalBroadcast;
    }
    return true;
}

// A BBMD's own broadcast goes on to its peers and foreign devices from the
// distribution thread, which frees it. It has gone out on the subnet, so a
// failure here costs only the forwarding.
void forward_own_broadcast(BipPort* bip, DL_MSG* msg) {
    const DistribItem item{bip->dlPort, bvll::kOriginalBroadcast, msg, bip->own, nullptr};
    if (!make_forwarded(msg, bip->own) || !queue_item(item, false)) {
        DlCountDrop(DL_CNT_XMT_FAILED);
        msg->ops->Free(msg, DL_OK);
    }
}

} // namespace

uint32_t send(DL_MSG* msg) {
    BipPort* bip = msg->port != nullptr ? port_of(msg->port) : nullptr;
    if (bip == nullptr)
        return DL_ST_REFUSED;
    if (bip->foreignDevice && !bip->registered.load())
        return DL_ST_NOT_REGISTERED;
    sockaddr_in to{};
    uint8_t function = 0;
    if (!destination(bip, msg, &to, &function)) {
        OSALogLimited(OSA_LOG_ERROR, "B/IP subDL: no B/IP address of %u octets", msg->peerMacLen);
        return DL_ST_XMT_FAILED;
    }
    uint8_t* frame = msg->ops->PushHeader(msg, bvll::kHeaderSize);
    if (frame == nullptr)
        return DL_ST_XMT_FAILED;
    const uint32_t size = msg->ops->DataSize(msg);
    if (size > bvll::kMaxLength) {
        msg->ops->PullHeader(msg, bvll::kHeaderSize);
        return DL_ST_XMT_FAILED;
    }
    bvll::put_header(frame, function, static_cast<uint16_t>(size));
    if (!send_datagram(bip, frame, size, to)) {
        msg->ops->PullHeader(msg, bvll::kHeaderSize);
        return DL_ST_XMT_FAILED;
    }
    if (function == bvll::kOriginalBroadcast && bip->bbmd)
        forward_own_broadcast(bip, msg);
    else
        msg->ops->Free(msg, DL_OK);
    return DL_OK;
}

} // namespace bip
