// State of the data-link frame shared by its source files: the data-link
// list, the message pools with the receive queue, the port pool and the
// frame's private prefix of every message.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "dl_frame.h"
#include "plxtools.h"

namespace dl {

// Frame-private part in front of every message handle.
struct MsgPrefix {
    uint32_t kind;      // DL_RCV_KIND_DATA or DL_RCV_KIND_EVENT
    uint32_t pool;      // PoolKind
    PDU_HANDLE pdu;     // data messages
    uint32_t reserved;  // data to send: link-header octets reserved; event: value
    uint32_t eventCode; // events
    uint32_t padding;
    SubDlEntry* subDl; // data messages
};
static_assert(sizeof(MsgPrefix) % 8 == 0, "handles stay 8-aligned behind the prefix");

enum PoolKind : uint32_t { kReceivedData = 0, kEvent = 1, kTransmit = 2 };

// Messages an event may take beyond the receive-queue size, so a queue full of
// frames never costs a connect or disconnect event.
constexpr uint32_t kEventReserve = 4 * DL_MAX_PORTS;

struct Frame {
    bool started = false;
    SubDlEntry* first = nullptr; // the data-link list, in bind-search order
    uint32_t nlHeaderReserve = DL_NL_HEADER_RESERVE;
    uint32_t maxSizeofMsg = 0;
    uint32_t maxSizeofPort = 0;
    int32_t defXmtQueue = 0;
    uint32_t rcvQueueSize = 0;
    DL_WAKEUP_FUNC wakeup = nullptr;
    UTIL_POOL_AND_LIST received{}; // received messages and events; its list is the queue
    UTIL_POOL_AND_LIST transmit{}; // messages handed to Send
    UTIL_POOL_AND_LIST ports{};    // DL_PORT records; its list holds the open ports
    std::atomic<uint32_t> dataInUse{0};
    // Raised by every received message or event given back to its pool, so
    // a data link's thread can wait for one (DlWaitMessageFreed).
    std::mutex freedLock;
    std::condition_variable freedSignal;
    std::atomic<uint64_t> freedCount{0}; // changed only with freedLock held
    // One log line per run of failures (see message_log_*).
    std::atomic<bool> pduFailLogged{false};
    std::atomic<bool> msgFailLogged{false};
};

Frame& frame();

inline MsgPrefix* prefix_of(DL_MSG* msg) {
    return reinterpret_cast<MsgPrefix*>(reinterpret_cast<uint8_t*>(msg) - sizeof(MsgPrefix));
}
inline DL_MSG* handle_of(MsgPrefix* prefix) {
    return reinterpret_cast<DL_MSG*>(reinterpret_cast<uint8_t*>(prefix) + sizeof(MsgPrefix));
}

// Message pools (dl_messages.cpp).
bool open_message_pools(uint32_t rcvQueueSize);
void close_message_pools();
DL_MSG* alloc_received(SubDlEntry* entry, uint32_t extra, bool logFailure);
DL_MSG* alloc_transmit(DL_PORT* port, PDU_HANDLE pdu);
// Returns a message to its pool without touching its PDU.
void release_message(DL_MSG* msg);
// Drops every queued message of the port (all of them for NULL).
uint32_t purge_queue(DL_PORT* port);
DL_ALLOC_MSG_FUNC alloc_msg_upcall();
DL_POST_EVENT_FUNC post_event_upcall();
extern const DL_MSG_OPS kReceiveOps;
extern const DL_MSG_OPS kTransmitOps;

// Data-link list (dl_subdl_list.cpp).
// Builds the list: the built-in data links, then the loadable libraries.
void build_list();
bool entry_is_usable(const SubDlEntry* entry);
// Unlinks the entry and frees its library.
void drop_entry(SubDlEntry* entry);

// Ports (dl_bind.cpp).
bool port_is_open(const DL_PORT* port);

} // namespace dl
