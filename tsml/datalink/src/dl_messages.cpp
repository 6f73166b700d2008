// Messages of the frame: the pools they come from, the locked receive queue,
// the up-calls AllocMsg and PostEvent, and the operations of received
// messages and of messages to send.
#include <chrono>
#include <cstring>

#include "dl_internal.h"

namespace dl {
namespace {

uint32_t item_size() {
    return static_cast<uint32_t>(sizeof(MsgPrefix)) + frame().maxSizeofMsg;
}

void log_pdu_failure(const char* name) {
    if (!frame().pduFailLogged.exchange(true))
        OSALogMessage(OSA_LOG_WARNING, "%s : cannot alloc PDU", name);
}

// The three "can't alloc RcvMsg" lines share one flag: after one of them none
// is logged until a message can be had again.
bool message_log_due() {
    return !frame().msgFailLogged.exchange(true);
}

// A data link loaded from a library drops its frame when no message or PDU
// is free; the built-in ones keep it in their socket or on their line and try
// again once a message is freed, which loses nothing. Only the drops count.
bool drops_when_full(const SubDlEntry* entry) {
    return entry->module != nullptr;
}

// The count of freed received items this thread saw before its last failed
// take: DlWaitMessageFreed waits for the count to move past it, so a message
// freed between the failure and the wait is not missed.
thread_local uint64_t seenBeforeFailure = 0;

// A received-message item, within the receive-queue size for data.
MsgPrefix* take_item(bool data) {
    Frame& f = frame();
    const uint64_t seen = f.freedCount.load();
    if (data && f.dataInUse.fetch_add(1) >= f.rcvQueueSize) {
        f.dataInUse.fetch_sub(1);
        seenBeforeFailure = seen;
        return nullptr;
    }
    auto* prefix = static_cast<MsgPrefix*>(PoolAndListMtAlloc(&f.received, nullptr));
    if (prefix == nullptr) {
        if (data)
            f.dataInUse.fetch_sub(1);
        seenBeforeFailure = seen;
        return nullptr;
    }
    f.msgFailLogged.store(false);
    std::memset(prefix, 0, item_size());
    prefix->kind = data ? DL_RCV_KIND_DATA : DL_RCV_KIND_EVENT;
    prefix->pool = data ? kReceivedData : kEvent;
    prefix->pdu = PDU_NO_HANDLE;
    return prefix;
}

uint8_t* frame_start(MsgPrefix* p) {
    uint8_t* data = PDUGetDataPtr(p->pdu);
    return data == nullptr ? nullptr : data - p->reserved;
}

// ---- operations of received messages ----

uint32_t rcv_free(DL_MSG* msg, uint32_t) {
    MsgPrefix* p = prefix_of(msg);
    if (p->pdu != PDU_NO_HANDLE)
        PDUDereference(p->pdu);
    release_message(msg);
    return 0;
}

uint32_t rcv_indicate(DL_MSG* msg) {
    PoolAndListMtAddLast(&frame().received, prefix_of(msg));
    if (frame().wakeup != nullptr)
        frame().wakeup();
    return 0;
}

DL_MSG* clone_message(DL_MSG* msg) {
    MsgPrefix* from = prefix_of(msg);
    MsgPrefix* to = take_item(true);
    if (to == nullptr) {
        DlCountDrop(DL_CNT_RCV_QUEUE_FULL);
        if (message_log_due())
            OSALogMessage(OSA_LOG_ERROR, "MsgClone : can't alloc RcvMsg");
        return nullptr;
    }
    DL_MSG* copy = handle_of(to);
    to->pdu = PDUClone(from->pdu);
    if (to->pdu == PDU_NO_HANDLE) {
        DlCountDrop(DL_CNT_NO_PDU);
        release_message(copy);
        return nullptr;
    }
    // The link header reserved in front of a message to send travels with the
    // copy as ordinary header.
    if (from->reserved > 0) {
        uint8_t* start = PDUAddHeader(to->pdu, from->reserved);
        std::memcpy(start, frame_start(from), from->reserved);
    }
    to->subDl = from->subDl;
    std::memcpy(copy, msg, from->subDl->sizeofMsg);
    copy->ops = &kReceiveOps;
    return copy;
}

uint32_t rcv_reset(DL_MSG* msg, uint32_t n) {
    MsgPrefix* p = prefix_of(msg);
    const uint64_t room = static_cast<uint64_t>(frame().nlHeaderReserve) + n;
    if (room > INT32_MAX || !PDUMakePrivate(&p->pdu) ||
        !PDUReAlloc(p->pdu, static_cast<int32_t>(room)))
        return DL_ST_REFUSED;
    return 0;
}

uint8_t* rcv_push(DL_MSG* msg, uint32_t n) {
    return PDUAddHeader(prefix_of(msg)->pdu, n);
}
uint8_t* rcv_pull(DL_MSG* msg, uint32_t n) {
    return PDURemoveHeader(prefix_of(msg)->pdu, n);
}

uint32_t rcv_space(DL_MSG* msg) {
    int32_t space = PDUGetDataSpace(prefix_of(msg)->pdu);
    return space > 0 ? static_cast<uint32_t>(space) : 0;
}

uint8_t* rcv_data(DL_MSG* msg) {
    return PDUGetDataPtr(prefix_of(msg)->pdu);
}

uint32_t rcv_size(DL_MSG* msg) {
    int32_t size = PDUGetDataSize(prefix_of(msg)->pdu);
    return size > 0 ? static_cast<uint32_t>(size) : 0;
}

uint32_t rcv_set_size(DL_MSG* msg, uint32_t n) {
    return PDUSetDataSize(prefix_of(msg)->pdu, n) ? 0 : DL_ST_REFUSED;
}

uint32_t rcv_mark_overflow(DL_MSG* msg) {
    PDUSetOverflowFlag(prefix_of(msg)->pdu);
    return 0;
}

uint32_t rcv_overflow(DL_MSG* msg) {
    return PDUGetOverflowFlag(prefix_of(msg)->pdu);
}

// ---- operations of messages to send ----

uint32_t xmt_free(DL_MSG* msg, uint32_t status) {
    MsgPrefix* p = prefix_of(msg);
    if (status != 0)
        DlCountDrop(DL_CNT_XMT_FAILED);
    if (p->reserved > 0)
        PDUUnlockHdr(p->pdu);
    PDUDereference(p->pdu);
    release_message(msg);
    return 0;
}

// The link header goes into the header room in front of the NPDU; the NPDU
// itself (and so any other holder's view of the PDU) stays as it is. The
// first reservation locks the header, which gives this message a private copy
// when another holder has it locked.
uint8_t* xmt_reserve(DL_MSG* msg, uint32_t n) {
    MsgPrefix* p = prefix_of(msg);
    if (p->reserved == 0 && !PDULockHdr(&p->pdu))
        return nullptr;
    const int32_t room = PDUGetHeaderSpace(p->pdu);
    if (room < 0 || n > static_cast<uint32_t>(room) - p->reserved ||
        PDUGetDataPtr(p->pdu) == nullptr) {
        if (p->reserved == 0)
            PDUUnlockHdr(p->pdu);
        return nullptr;
    }
    p->reserved += n;
    return frame_start(p);
}

uint8_t* xmt_release(DL_MSG* msg, uint32_t n) {
    MsgPrefix* p = prefix_of(msg);
    if (n > p->reserved)
        return nullptr;
    p->reserved -= n;
    if (p->reserved == 0)
        PDUUnlockHdr(p->pdu);
    return frame_start(p);
}

uint8_t* xmt_frame(DL_MSG* msg) {
    return frame_start(prefix_of(msg));
}

uint32_t xmt_frame_size(DL_MSG* msg) {
    return rcv_size(msg) + prefix_of(msg)->reserved;
}

// ---- up-calls ----

DL_MSG* up_alloc_msg(SubDlEntry* entry, uint32_t extra) {
    return entry == nullptr ? nullptr : alloc_received(entry, extra, true);
}

BOOLEAN up_post_event(DL_PORT* port, uint32_t code, uint32_t value) {
    MsgPrefix* p = take_item(false);
    if (p == nullptr) {
        DlCountDrop(DL_CNT_EVENT_LOST);
        if (message_log_due())
            OSALogMessage(OSA_LOG_ERROR, "%s %s : can't alloc RcvMsg",
                          port != nullptr ? port->subDl->name : "?",
                          port != nullptr ? port->Label : "?");
        return FALSE;
    }
    p->eventCode = code;
    p->reserved = value;
    DL_MSG* msg = handle_of(p);
    msg->ops = &kReceiveOps;
    msg->port = port;
    rcv_indicate(msg);
    return TRUE;
}

} // namespace

const DL_MSG_OPS kReceiveOps = {rcv_free, rcv_indicate, clone_message,     rcv_reset,
                                rcv_push, rcv_pull,     rcv_space,         rcv_data,
                                rcv_size, rcv_set_size, rcv_mark_overflow, rcv_overflow};

const DL_MSG_OPS kTransmitOps = {xmt_free,       nullptr,     clone_message, nullptr,
                                 xmt_reserve,    xmt_release, nullptr,       xmt_frame,
                                 xmt_frame_size, nullptr,     nullptr,       nullptr};

bool open_message_pools(uint32_t rcvQueueSize) {
    Frame& f = frame();
    f.rcvQueueSize = rcvQueueSize;
    f.dataInUse = 0;
    if (!PoolAndListMtInit(&f.received, item_size(), rcvQueueSize + kEventReserve))
        return false;
    if (!PoolAndListMtInit(&f.transmit, item_size(), rcvQueueSize)) {
        PoolAndListMtClose(&f.received);
        return false;
    }
    return true;
}

void close_message_pools() {
    purge_queue(nullptr);
    PoolAndListMtClose(&frame().transmit);
    PoolAndListMtClose(&frame().received);
}

DL_MSG* alloc_received(SubDlEntry* entry, uint32_t extra, bool logFailure) {
    MsgPrefix* p = take_item(true);
    if (p == nullptr) {
        if (drops_when_full(entry))
            DlCountDrop(DL_CNT_RCV_QUEUE_FULL);
        if (logFailure && message_log_due())
            OSALogMessage(OSA_LOG_ERROR, "%s : can't alloc RcvMsg", entry->name);
        return nullptr;
    }
    const uint64_t room = static_cast<uint64_t>(frame().nlHeaderReserve) + extra;
    p->pdu = room > INT32_MAX ? PDU_NO_HANDLE : PDUAlloc(static_cast<int32_t>(room));
    if (p->pdu == PDU_NO_HANDLE) {
        if (drops_when_full(entry))
            DlCountDrop(DL_CNT_NO_PDU);
        if (logFailure)
            log_pdu_failure(entry->name);
        release_message(handle_of(p));
        // Only a message freed after this one may bring a PDU back.
        seenBeforeFailure = frame().freedCount.load();
        return nullptr;
    }
    frame().pduFailLogged.store(false);
    p->subDl = entry;
    DL_MSG* msg = handle_of(p);
    msg->ops = &kReceiveOps;
    msg->peerSap = DL_SAP;
    return msg;
}

DL_MSG* alloc_transmit(DL_PORT* port, PDU_HANDLE pdu) {
    auto* p = static_cast<MsgPrefix*>(PoolAndListMtAlloc(&frame().transmit, nullptr));
    if (p == nullptr)
        return nullptr;
    std::memset(p, 0, item_size());
    p->kind = DL_RCV_KIND_DATA;
    p->pool = kTransmit;
    p->pdu = pdu;
    p->subDl = port->subDl;
    DL_MSG* msg = handle_of(p);
    msg->ops = &kTransmitOps;
    msg->port = port;
    return msg;
}

void release_message(DL_MSG* msg) {
    MsgPrefix* p = prefix_of(msg);
    Frame& f = frame();
    if (p->pool == kTransmit) {
        PoolAndListMtFree(&f.transmit, p);
        return;
    }
    if (p->pool == kReceivedData)
        f.dataInUse.fetch_sub(1);
    PoolAndListMtFree(&f.received, p);
    {
        std::lock_guard lock(f.freedLock);
        f.freedCount.fetch_add(1);
    }
    f.freedSignal.notify_all();
}

uint32_t purge_queue(DL_PORT* port) {
    Frame& f = frame();
    uint32_t purged = 0;
    PoolAndListMtLock(&f.received);
    auto* p = static_cast<MsgPrefix*>(PoolAndListMtGetFirst(&f.received));
    while (p != nullptr) {
        auto* next = static_cast<MsgPrefix*>(PoolAndListMtGetNext(&f.received, p));
        if (port == nullptr || handle_of(p)->port == port) {
            PoolAndListMtRemove(&f.received, p);
            if (p->pdu != PDU_NO_HANDLE)
                PDUDereference(p->pdu);
            release_message(handle_of(p));
            DlCountDrop(DL_CNT_PURGED);
            ++purged;
        }
        p = next;
    }
    PoolAndListMtUnlock(&f.received);
    return purged;
}

DL_ALLOC_MSG_FUNC alloc_msg_upcall() {
    return up_alloc_msg;
}
DL_POST_EVENT_FUNC post_event_upcall() {
    return up_post_event;
}

} // namespace dl

extern "C" PLX_EXPORT BOOLEAN DlWaitMessageFreed(uint32_t ms) {
    dl::Frame& f = dl::frame();
    std::unique_lock lock(f.freedLock);
    const uint64_t seen = dl::seenBeforeFailure;
    return f.freedSignal.wait_for(lock, std::chrono::milliseconds(ms),
                                  [&f, seen] { return f.freedCount != seen; })
               ? TRUE
               : FALSE;
}
