// The receive thread of an Ethernet or ARCNET port: it waits on both
// sockets and hands each frame to the network layer, marked as a broadcast
// when it came on the broadcast socket.
#include <poll.h>

#include <cerrno>
#include <cstring>

#include "dl_frame.h"
#include "eth_port.h"

namespace eth {
namespace {

enum class Outcome { kDelivered, kNoMessage, kNothing };

void deliver(EthPort* eth, DL_MSG* msg, const SOCKADDR_PLXNIC& from, uint16_t index) {
    msg->port = eth->dlPort;
    msg->peerMacLen =
        static_cast<uint8_t>(from.addressLength < DL_MAX_MAC ? from.addressLength : DL_MAX_MAC);
    std::memcpy(msg->peerMac, from.address, msg->peerMacLen);
    msg->broadcast = index == PLXNIC_BROADCAST ? 1 : 0;
    msg->ops->Indicate(msg);
}

Outcome receive_one(EthPort* eth, uint16_t index) {
    DL_MSG* msg = eth->entry->AllocMsg(eth->entry, 0);
    if (msg == nullptr)
        return Outcome::kNoMessage;
    const uint32_t space = msg->ops->DataSpace(msg);
    SOCKADDR_PLXNIC from{};
    size_t kept = 0;
    const ssize_t n =
        PlxnicRecvFrom(eth->sockets[index], msg->ops->DataPtr(msg), space, &from, &kept);
    const int error = errno;
    if (n >= 0) {
        msg->ops->SetDataSize(msg, static_cast<uint32_t>(n));
    } else if (error == EMSGSIZE) {
        msg->ops->SetDataSize(msg, space);
        msg->ops->MarkOverflow(msg);
        DlCountDrop(DL_CNT_TRUNCATED);
        OSALogMessage(OSA_LOG_ERROR, "%s subDL: PDU buffer overlow", "Ethernet");
    } else {
        if (error == EBADMSG)
            DlCountDrop(DL_CNT_FRAME_MALFORMED);
        else if (error != EAGAIN && error != EWOULDBLOCK)
            DlCountDrop(DL_CNT_RECV_ERROR);
        msg->ops->Free(msg, DL_OK);
        return Outcome::kNothing;
    }
    deliver(eth, msg, from, index);
    return Outcome::kDelivered;
}

} // namespace

void receive_thread(void* arg) {
    auto* eth = static_cast<EthPort*>(arg);
    pollfd fds[2];
    for (uint16_t i = 0; i < 2; ++i)
        fds[i] = {PlxnicFd(eth->sockets[i]), POLLIN, 0};
    while (!eth->stop) {
        if (poll(fds, 2, kWaitMs) <= 0)
            continue;
        for (uint16_t i = 0; i < 2 && !eth->stop; ++i) {
            if ((fds[i].revents & POLLIN) == 0)
                continue;
            // The frame stays in the socket until a message is free.
            if (receive_one(eth, i) == Outcome::kNoMessage)
                DlWaitMessageFreed(kWaitMs);
        }
    }
}

} // namespace eth
