// Frames in both directions between the network layer and the data links:
// DlSend hands a PDU to a port's data link, DlReceiveFrom takes the oldest
// message of the receive queue; and the connection requests of a port.
#include <cstring>

#include "dl_internal.h"

namespace dl {
namespace {

DL_ADDRESS address_of(uint8_t sap, uint32_t macLen, const uint8_t* mac) {
    DL_ADDRESS a{};
    a.sap = sap;
    a.macLen = macLen <= DL_MAX_MAC ? macLen : 0;
    std::memcpy(a.mac, mac, a.macLen);
    return a;
}

void fill_data(DL_MSG* msg, DL_RCV_DATA* data) {
    DL_PORT* port = msg->port;
    data->pdu = prefix_of(msg)->pdu;
    const uint32_t macLen = msg->peerMacLen <= port->subDl->maxMAC ? msg->peerMacLen : 0;
    data->source = address_of(msg->peerSap, macLen, msg->peerMac);
    data->destination = msg->broadcast ? address_of(port->ownSap, 0, port->ownMac)
                                       : address_of(port->ownSap, port->ownMacLen, port->ownMac);
    data->priority = msg->priority;
    data->expectingReply = msg->expectingReply;
}

} // namespace
} // namespace dl

extern "C" PLX_EXPORT uint32_t DlSend(DL_PORT* port, const DL_ADDRESS* destination, PDU_HANDLE pdu,
                                      uint8_t priority, uint8_t expectingReply) {
    if (!dl::port_is_open(port))
        return DL_ST_REFUSED;
    if (destination != nullptr && destination->macLen > port->subDl->maxMAC)
        return DL_ST_BAD_ADDRESS;
    // The message holds a reference of its own, so that whatever the data link
    // does with it (a private copy on locking the header included) the
    // caller's reference stays valid until the send is taken.
    if (!PDUReference(pdu))
        return DL_ST_REFUSED;
    DL_MSG* msg = dl::alloc_transmit(port, pdu);
    if (msg == nullptr) {
        PDUDereference(pdu);
        return DL_ST_NO_RESOURCES;
    }
    msg->priority = priority;
    msg->expectingReply = expectingReply;
    msg->peerSap = destination != nullptr ? destination->sap : DL_SAP;
    msg->peerMacLen = destination != nullptr ? static_cast<uint8_t>(destination->macLen) : 0;
    msg->broadcast = msg->peerMacLen == 0 ? 1 : 0;
    if (msg->peerMacLen > 0)
        std::memcpy(msg->peerMac, destination->mac, msg->peerMacLen);
    uint32_t status = port->subDl->Send(msg);
    if (status != DL_OK) {
        msg->ops->Free(msg, 0);
        return status;
    }
    PDUDereference(pdu);
    return DL_OK;
}

extern "C" PLX_EXPORT uint32_t DlReceiveFrom(DL_PORT** port, uint32_t* kind,
                                             DL_RCV_RECORD* record) {
    dl::Frame& f = dl::frame();
    if (port == nullptr || kind == nullptr || record == nullptr || !f.started)
        return DL_ST_REFUSED;
    auto* p = static_cast<dl::MsgPrefix*>(PoolAndListMtRemoveFirst(&f.received));
    if (p == nullptr)
        return DL_ST_QUEUE_EMPTY;
    DL_MSG* msg = dl::handle_of(p);
    if (!dl::port_is_open(msg->port) ||
        (p->kind != DL_RCV_KIND_DATA && p->kind != DL_RCV_KIND_EVENT)) {
        OSALogMessage(OSA_LOG_WARNING, "DlReceiveFrom: Message from unknown port");
        DlCountDrop(DL_CNT_UNKNOWN_PORT);
        msg->ops->Free(msg, 0);
        return DL_ST_FAILED;
    }
    *port = msg->port;
    *kind = p->kind;
    std::memset(record, 0, sizeof *record);
    if (p->kind == DL_RCV_KIND_DATA)
        dl::fill_data(msg, &record->data);
    else
        record->event = DL_RCV_EVENT{p->eventCode, p->reserved};
    dl::release_message(msg);
    return DL_OK;
}

extern "C" PLX_EXPORT uint32_t DlConnect(DL_PORT* port) {
    if (!dl::port_is_open(port))
        return DL_ST_REFUSED;
    return port->subDl->Connect != nullptr ? port->subDl->Connect(port) : DL_ST_ALREADY;
}

extern "C" PLX_EXPORT uint32_t DlDisconnect(DL_PORT* port) {
    if (!dl::port_is_open(port))
        return DL_ST_REFUSED;
    return port->subDl->Disconnect != nullptr ? port->subDl->Disconnect(port) : DL_ST_ALREADY;
}
