// Sending on an Ethernet or ARCNET port: the worker queues the message with
// its destination, the transmit thread sends it on the station socket and
// frees it with the outcome of the send.
#include <cstring>

#include "eth_port.h"

namespace eth {
namespace {

// Passes messages from the sending caller to the transmit thread through a fixed ring in the port.
// send() copies the destination into a ring entry and releases the semaphore; transmit_thread()
// wakes, takes the oldest entry and sends it. The ring is read and changed only under eth->lock.
// Once queued, a message is freed by transmit() or, if it is still waiting, by drop_queued().
bool take(EthPort* eth, TxItem* item) {
    std::lock_guard hold(eth->lock);
    if (eth->queued == 0)
        return false;
    *item = eth->queue[eth->head];
    eth->head = (eth->head + 1) % eth->queue.size();
    --eth->queued;
    return true;
}

void transmit(EthPort* eth, const TxItem& item) {
    SOCKADDR_PLXNIC to{
        PLXNIC_FAMILY, PLXNIC_KIND_FULL, item.sap, static_cast<uint16_t>(item.macLength), {}};
    std::memcpy(to.address, item.mac, item.macLength);
    DL_MSG* msg = item.msg;
    const ssize_t sent = PlxnicSendTo(eth->sockets[PLXNIC_STATION], msg->ops->DataPtr(msg),
                                      msg->ops->DataSize(msg), &to, sizeof to);
    msg->ops->Free(msg, sent < 0 ? DL_ST_XMT_FAILED : DL_OK);
}

} // namespace

uint32_t send(DL_MSG* msg) {
    EthPort* eth = port_of(msg->port);
    if (eth == nullptr)
        return DL_ST_REFUSED;
    if (msg->peerMacLen > DL_MAX_MAC)
        return DL_ST_BAD_ADDRESS;
    TxItem item{msg, msg->peerSap, msg->peerMacLen, {}};
    std::memcpy(item.mac, msg->peerMac, msg->peerMacLen);
    {
        std::lock_guard hold(eth->lock);
        if (eth->queued == eth->queue.size()) {
            OSALogMessage(OSA_LOG_WARNING, "NIC: %s: TX queue overflow", eth->dlPort->Label);
            return DL_ST_NO_RESOURCES;
        }
        // The tail follows from head and count: with size 8, head 6 and 3 queued, the slot is (6 +
        // 3) % 8 = 1. The full check above also keeps a ring of size zero away from this modulo.
        eth->queue[(eth->head + eth->queued) % eth->queue.size()] = item;
        ++eth->queued;
    }
    OSAReleaseSemaphore(eth->pending, 1);
    return DL_OK;
}

void transmit_thread(void* arg) {
    auto* eth = static_cast<EthPort*>(arg);
    while (!eth->stop) {
        if (OSAWaitForSemaphore(eth->pending, kWaitMs) != OSA_WAIT_OK)
            continue;
        TxItem item;
        // stop is read again because it may have been set during the wait; the entry then stays
        // queued for drop_queued().
        if (!eth->stop && take(eth, &item))
            transmit(eth, item);
    }
}

void drop_queued(EthPort* eth) {
    TxItem item;
    while (take(eth, &item))
        item.msg->ops->Free(item.msg, DL_ST_ABANDONED);
}

} // namespace eth
