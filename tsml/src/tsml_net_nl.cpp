// The transaction layer's calls into the network layer.
#include "nl_api.h"
#include "tsm_apdu.h"
#include "tsml_net.h"

namespace {

// The upward path of received APDUs: the APDU layer takes the PDU over.
void receive_apdu(const NL_DATA_UNIT* unit, void* context) {
    ApduReceive(unit->port, unit->source, unit->destination, unit->priority, unit->pdu);
}

} // namespace

uint32_t TsmlNetStart(TsmlWakeFunc wake, UTIL_TIMER_QUEUE* timers, uint32_t* header_room) {
    uint32_t status = NlInit(wake, timers, -1, header_room);
    // Set only after a successful start; received APDUs are handed up later, when the worker calls
    // TsmlNetProcess.
    if (status == 0)
        NlSetApduReceiver(receive_apdu, nullptr);
    return status;
}

void TsmlNetStop(void) {
    NlClose();
}

uint32_t TsmlNetOpenPort(uint32_t port_id, NL_PORT** port, NADDRESS* own_addr, uint32_t* max_apdu) {
    // Opening into a local keeps a failed call from leaving a stray pointer: the caller then gets
    // null and has no port to release. The header room is dropped, as TsmlNetStart already
    // supplied it.
    NL_PORT* opened = nullptr;
    uint32_t header_room;
    uint32_t status = NlOpenPort(port_id, &opened, own_addr, max_apdu, &header_room);
    *port = status == 0 ? opened : nullptr;
    return status;
}

void TsmlNetReleasePort(NL_PORT* port) {
    NlReleasePort(port);
}

int32_t TsmlNetPortId(NL_PORT* port) {
    return NlGetPortId(port);
}

NADDRESS TsmlNetPeerHost(NL_PORT* port, const NADDRESS& peer) {
    return NlPeerHost(port, &peer);
}

void TsmlNetProcess(void) {
    NlProcess();
}

uint32_t TsmlNetTransmit(NL_PORT* port, const NADDRESS* source, const NADDRESS* destination,
                         PDU_HANDLE pdu, uint8_t priority, bool expecting_reply) {
    // Starts zeroed, so a field not set below goes out as 0.
    NL_DATA_UNIT unit{};
    unit.port = port;
    unit.source = *source;
    unit.destination = *destination;
    unit.pdu = pdu;
    unit.priority = priority;
    unit.expectingReply = expecting_reply ? 1 : 0;
    // The status also decides who owns the PDU: after anything but 0 the caller must still free or
    // reuse it.
    return NlTransmit(&unit);
}

uint32_t TsmlNetIoctl(uint32_t code, IO_READER* request, IO_WRITER* answer, uint32_t argc) {
    // Folds every failure of the network layer into one status, which make_reply turns into its
    // no-memory octet.
    return NlIoctl(code, request, answer, argc) == 0 ? TSML_STATUS_OK : TSML_STATUS_NO_RESOURCES;
}
