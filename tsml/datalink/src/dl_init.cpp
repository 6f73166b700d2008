// Starting and stopping the frame: the data-link list, the PDU pool, the
// message pools with the receive queue, the port pool and each data link.
#include "dl_internal.h"

namespace dl {

// Brings the data-link frame up and down around one shared Frame object, created on first use.
// DlInit builds and checks the list of data links first, because the largest record sizes found
// there set the pool sizes, then makes the pools and finally starts each data link. DlClose goes
// the other way: ports, data links, pools. The started flag guards both, so a second DlInit is
// refused and a second DlClose does nothing.
Frame& frame() {
    static Frame instance;
    return instance;
}

namespace {

// Both limits are exclusive: the largest receive queue accepted is 119304646.
constexpr int32_t kMaxRcvQueue = 119304647;
constexpr int32_t kMaxXmtQueue = 1073741823;

// Drops the entries that fail their checks; records the largest records.
void check_entries() {
    Frame& f = frame();
    // Starting from the minimum sizes keeps the records large enough for the common fields even if
    // no entry survives.
    f.maxSizeofMsg = DL_MSG_MIN_SIZE + DL_MAX_MAC;
    f.maxSizeofPort = DL_PORT_MIN_SIZE + DL_MAX_MAC;
    for (SubDlEntry* e = f.first; e != nullptr;) {
        // Fetched first, since drop_entry may free the entry.
        SubDlEntry* next = e->next;
        if (!entry_is_usable(e)) {
            drop_entry(e);
        } else {
            f.maxSizeofMsg = e->sizeofMsg > f.maxSizeofMsg ? e->sizeofMsg : f.maxSizeofMsg;
            f.maxSizeofPort = e->sizeofPort > f.maxSizeofPort ? e->sizeofPort : f.maxSizeofPort;
        }
        e = next;
    }
}

void free_all_libraries() {
    while (frame().first != nullptr)
        drop_entry(frame().first);
}

uint32_t receive_queue_size(int32_t requested, uint32_t* size) {
    int32_t value = requested;
    if (value == -1)
        CfgReadLong(CFG_DL_DEF_RCV_QUEUE, &value, CFG_DEF_RCV_QUEUE);
    // Zero and negative values are refused, including a -1 that comes from the configuration
    // itself.
    if (value < 1 || value >= kMaxRcvQueue)
        return DL_ST_BAD_CONFIG;
    *size = static_cast<uint32_t>(value);
    return DL_OK;
}

uint32_t read_xmt_queue_default() {
    int32_t value = CFG_DEF_XMT_QUEUE;
    CfgReadLong(CFG_DL_DEF_XMT_QUEUE, &value, CFG_DEF_XMT_QUEUE);
    // Unlike the receive queue, -1 is a valid setting here and is passed on to the ports by
    // DlBind.
    if (value != -1 && (value < 1 || value >= kMaxXmtQueue))
        return DL_ST_BAD_CONFIG;
    frame().defXmtQueue = value;
    return DL_OK;
}

// Steps that only make resources; on failure what was made is undone.
uint32_t make_resources(int32_t requested) {
    if (!PDUOpen())
        return DL_ST_NO_RESOURCES;
    uint32_t size = 0;
    uint32_t status = receive_queue_size(requested, &size);
    if (status != DL_OK) {
        PDUClose();
        return status;
    }
    if (!open_message_pools(size)) {
        PDUClose();
        return DL_ST_NO_RESOURCES;
    }
    status = read_xmt_queue_default();
    // The port pool is the last resource made, so a failure here or in the setting above leaves
    // the message pools and the PDU pool to undo, newest first.
    if (status == DL_OK && !PoolAndListMtInit(&frame().ports, frame().maxSizeofPort, DL_MAX_PORTS))
        status = DL_ST_NO_RESOURCES;
    if (status != DL_OK) {
        close_message_pools();
        PDUClose();
    }
    return status;
}

void start_entries() {
    for (SubDlEntry* e = frame().first; e != nullptr;) {
        SubDlEntry* next = e->next;
        // The upcalls are set before Init so that a data link can use them from its first moment.
        e->AllocMsg = alloc_msg_upcall();
        e->PostEvent = post_event_upcall();
        uint32_t maxPorts = DL_MAX_PORTS;
        uint32_t status = e->Init(&maxPorts);
        if (status != 0) {
            OSALogMessage(OSA_LOG_ERROR, "DL: subDL(\"%s\").Init() failed: %u", e->name, status);
            // One failing data link is dropped without Close and the others go on; DlInit still
            // returns DL_OK, even with an empty list.
            drop_entry(e);
        }
        e = next;
    }
}

} // namespace
} // namespace dl

extern "C" PLX_EXPORT uint32_t DlInit(DL_WAKEUP_FUNC wakeup, uint32_t nlHeaderReserve,
                                      int32_t rcvQueueSize) {
    dl::Frame& f = dl::frame();
    if (f.started)
        return DL_ST_ALREADY;
    dl::build_list();
    dl::check_entries();
    f.nlHeaderReserve = nlHeaderReserve;
    f.wakeup = wakeup;
    uint32_t status = dl::make_resources(rcvQueueSize);
    if (status != DL_OK) {
        dl::free_all_libraries();
        return status;
    }
    dl::start_entries();
    f.started = true;
    return DL_OK;
}

extern "C" PLX_EXPORT uint32_t DlClose(void) {
    dl::Frame& f = dl::frame();
    if (!f.started)
        return DL_OK;
    DL_PORT* port;
    // DlUnbind takes the port off the list, so the first one is fetched anew each time. Ports go
    // before the data links because unbinding calls the data link's ClosePort.
    while ((port = static_cast<DL_PORT*>(PoolAndListMtGetFirst(&f.ports))) != nullptr)
        DlUnbind(port);
    PoolAndListMtClose(&f.ports);
    while (f.first != nullptr) {
        SubDlEntry* e = f.first;
        // Close must run before drop_entry, which frees the library holding its code.
        e->Close();
        dl::drop_entry(e);
    }
    // The pools outlast the data links, which may allocate or post messages until Close returns.
    dl::close_message_pools();
    PDUClose();
    f.wakeup = nullptr;
    f.started = false;
    return DL_OK;
}
