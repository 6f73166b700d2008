// The B/IP data link's entry record, its start and stop, and the protocol it
// serves.
#include "bip_entry.h"

#include "bip_internal.h"

namespace bip {
namespace {

// The frame reaches the data link through bipEntry, whose function pointers lead to the start, the
// stop and the port operations. bip_init brings up the platform layer, the port pool, the
// distributor and the receiver in that order, and a failure undoes the steps already made.
// bip_close takes them down in reverse. The State they share is reached through state().
const DL_IOCTL_RANGE kIoctlRanges[] = {{256, 259}, {0, 0}};

// Declared ahead because bipEntry holds their addresses while bip_init stores the address of
// bipEntry.
uint32_t bip_init(uint32_t* maxPorts);
uint32_t bip_close();
uint32_t bip_is_protocol(uint32_t protocol) {
    return protocol == kProtocol ? TRUE : FALSE;
}

} // namespace

// Operations of the other files.
uint32_t open_port(DL_PORT* port);
uint32_t close_port(DL_PORT* port);
uint32_t send(DL_MSG* msg);
uint32_t connect(DL_PORT* port);
uint32_t disconnect(DL_PORT* port);
uint32_t ioctl(DL_PORT* port, uint32_t code, IO_READER* request, IO_WRITER* answer, uint32_t argc);

namespace {

SubDlEntry bipEntry = {
    DL_ENTRY_VERSION,
    0,
    DL_ENTRY_MARK,
    "B/IP",
    DL_MIN_INTERFACE_LEVEL,
    DL_MAX_MAC,
    static_cast<uint16_t>(DL_MSG_MIN_SIZE + DL_MAX_MAC),
    static_cast<uint16_t>(DL_PORT_MIN_SIZE + DL_MAX_MAC + sizeof(BipPort*)),
    0,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    bip_init,
    bip_close,
    bip_is_protocol,
    open_port,
    close_port,
    send,
    connect,
    disconnect,
    kIoctlRanges,
    ioctl,
};

uint32_t bip_init(uint32_t* maxPorts) {
    State& s = state();
    if (maxPorts == nullptr || *maxPorts == 0)
        return DL_ST_FAILED;
    if (!OSAInit())
        return DL_ST_FAILED;
    s.portLimit = *maxPorts;
    s.entry = &bipEntry;
    if (!PoolAndListMtInit(&s.ports, sizeof(BipPort), s.portLimit)) {
        OSAClose();
        return DL_ST_NO_RESOURCES;
    }
    int32_t queueSize = CFG_DEF_BBMD_QUEUE;
    CfgReadLong(CFG_DL_BIP_BBMD_QUEUE, &queueSize, CFG_DEF_BBMD_QUEUE);
    // Zero or a negative setting becomes 1, since a negative value would turn into a huge unsigned
    // queue size.
    uint32_t status = start_distributor(s.portLimit, queueSize > 0 ? queueSize : 1);
    if (status == DL_OK) {
        status = start_receiver(s.portLimit);
        if (status != DL_OK)
            stop_distributor();
    }
    if (status != DL_OK) {
        PoolAndListMtClose(&s.ports);
        OSAClose();
    }
    return status;
}

uint32_t bip_close() {
    // The receiver stops first because it hands frames to the distributor, whose queue is closed
    // in the next step.
    stop_receiver();
    stop_distributor();
    PoolAndListMtClose(&state().ports);
    OSAClose();
    return TRUE;
}

} // namespace

State& state() {
    // Built on the first call, so it does not depend on the order in which static objects are
    // initialized.
    static State instance;
    return instance;
}

SubDlEntry* entry() {
    return &bipEntry;
}

} // namespace bip
