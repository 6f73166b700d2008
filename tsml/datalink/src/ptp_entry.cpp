// The built-in point-to-point data link "PTP": its entry record, the port
// slot table, and the operations the frame calls.
#include "ptp_entry.h"

#include <cstring>
#include <new>
#include <vector>

#include "comm_port.h"
#include "ptp_port.h"

namespace ptp {
namespace {

// Maps the frame's ports to Port objects through this table, where nullptr marks a free slot.
// ptp_init() fixes its size, ptp_open_port() fills a slot and writes the slot's number into the
// port's private part, and the other operations get back to the Port through port_of(). ptp_init()
// must therefore come before any open.
std::vector<Port*> g_slots;

uint32_t slot_of(DL_PORT* port) {
    uint32_t slot;
    std::memcpy(&slot, DlPortPrivate(port), sizeof slot);
    return slot;
}

Port* port_of(DL_PORT* port) {
    // A null port becomes UINT32_MAX, which fails the range check below and so gives nullptr.
    const uint32_t slot = port != nullptr ? slot_of(port) : UINT32_MAX;
    return slot < g_slots.size() ? g_slots[slot] : nullptr;
}

uint32_t ptp_init(uint32_t* maxPorts) {
    if (maxPorts == nullptr || *maxPorts == 0)
        return DL_ST_FAILED;
    try {
        g_slots.assign(*maxPorts, nullptr);
    } catch (...) {
        return DL_ST_NO_RESOURCES;
    }
    // Reached only once the table is allocated, so a failed init leaves nothing for ptp_close() to
    // undo.
    CommInitComm();
    return DL_OK;
}

uint32_t ptp_close() {
    CommExitComm();
    g_slots.clear();
    return TRUE;
}

uint32_t ptp_is_protocol(uint32_t protocol) {
    return protocol == kProtocol ? TRUE : FALSE;
}

// Declared ahead because ptpEntry names this function, while its body needs the address of
// ptpEntry.
uint32_t ptp_open_port(DL_PORT* dlPort);

uint32_t ptp_close_port(DL_PORT* dlPort) {
    Port* port = port_of(dlPort);
    if (port == nullptr)
        return TRUE;
    // Cleared before the Port is closed and deleted, so a later lookup finds nullptr rather than a
    // dead object.
    g_slots[slot_of(dlPort)] = nullptr;
    port->close();
    delete port;
    return TRUE;
}

uint32_t ptp_send(DL_MSG* msg) {
    Port* port = port_of(msg->port);
    return port != nullptr ? port->send(msg) : DL_ST_FAILED;
}

uint32_t ptp_connect(DL_PORT* dlPort) {
    Port* port = port_of(dlPort);
    return port != nullptr ? port->request(kEvConnect, kEvDisconnect) : DL_ST_FAILED;
}

uint32_t ptp_disconnect(DL_PORT* dlPort) {
    Port* port = port_of(dlPort);
    return port != nullptr ? port->request(kEvDisconnect, kEvConnect) : DL_ST_FAILED;
}

// The private part of a port is the number of its slot; a message keeps the
// link of the transmit queue in its private part.
SubDlEntry ptpEntry = {
    DL_ENTRY_VERSION,
    0,
    DL_ENTRY_MARK,
    "PTP",
    DL_MIN_INTERFACE_LEVEL,
    0,
    static_cast<uint16_t>(DL_MSG_MIN_SIZE + sizeof(DL_MSG*)),
    static_cast<uint16_t>(DL_PORT_MIN_SIZE + sizeof(uint32_t)),
    0,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    ptp_init,
    ptp_close,
    ptp_is_protocol,
    ptp_open_port,
    ptp_close_port,
    ptp_send,
    ptp_connect,
    ptp_disconnect,
    nullptr,
    nullptr,
};

uint32_t ptp_open_port(DL_PORT* dlPort) {
    // Takes the lowest free slot: with slots 0 and 2 in use, the new port gets 1.
    uint32_t slot = 0;
    while (slot < g_slots.size() && g_slots[slot] != nullptr)
        ++slot;
    if (slot == g_slots.size())
        return DL_ST_NO_RESOURCES;
    auto* port = new (std::nothrow) Port(dlPort, &ptpEntry);
    if (port == nullptr)
        return DL_ST_NO_RESOURCES;
    if (!port->open()) {
        delete port;
        return DL_ST_NO_RESOURCES;
    }
    // The slot is filled only after open() succeeded; a failed open leaves the table unchanged.
    g_slots[slot] = port;
    std::memcpy(DlPortPrivate(dlPort), &slot, sizeof slot);
    return DL_OK;
}

} // namespace

SubDlEntry* entry() {
    return &ptpEntry;
}

} // namespace ptp
