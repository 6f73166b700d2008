// The service's end of the pipe link: one listening pipe, a fixed number of
// connection slots, and one stream of events for the worker's main loop.
//
// Thread: everything here runs on the protocol worker, except SignalSrvPipe,
// which any thread may call while the object is open.
#pragma once

#include <cstdint>

#include "plxtypes.h"
#include "util_timer.h"

// Event kinds handed to the main loop.
enum : uint32_t {
    PIPE_REQ_DATA = 0,   // slot, message: a request of the connection
    PIPE_REQ_GONE = 1,   // slot: the library sent the disconnect message
    PIPE_REQ_ERROR = 2,  // slot: the connection failed or the service dropped it
    PIPE_REQ_SIGNAL = 3, // the pipe signal was raised
};

// Slot states, as management code 8 reports them.
enum : uint32_t {
    SLOT_READ = 0,                  // a message was read and waits for delivery
    SLOT_DISCONNECT = 1,            // the peer sent the disconnect message
    SLOT_FAILED = 2,                // failed, or the service decided to close it
    SLOT_DELIVERED = 3,             // a message was delivered and waits for its answer
    SLOT_DISCONNECT_DELIVERED = 4,  // the disconnect was delivered
    SLOT_FAILURE_DELIVERED = 5,     // the failure was delivered
    SLOT_DELIVERED_THEN_FAILED = 6, // a delivered message waits, and a failure came
    SLOT_FREE = 7,
    SLOT_CONNECTED = 8, // nothing pending
    SLOT_CLOSING = 9,   // the CloseACK is being written
};

struct SRV_PIPE_EVENT {
    uint32_t kind;
    uint32_t slot;
    // PIPE_REQ_DATA: the request, owned by the main loop until PutToSrvPipe,
    // which takes the answer from here (the request buffer reused or replaced).
    void* msg;
};

struct SRV_PIPE_COUNTERS {
    uint32_t accept_events;
    uint32_t accepted;
    uint32_t errors;
    uint32_t closed_by_service;
};

// Traffic of one connection: octets written, octets read, buffers written,
// buffers read, writes, reads.
constexpr uint32_t kSlotTrafficCounters = 6;

struct SRV_PIPE_SLOT_STATE {
    uint32_t wanted;
    uint32_t ready;
    uint32_t state;
    uint32_t unread_octets;
    uint32_t unread_buffers;
    uint32_t queued_octets;
    uint32_t queued_buffers;
};

// Octets a connection may have waiting behind the write that runs; a library
// that stops reading is dropped when its messages pile up beyond this.
constexpr uint32_t kSrvPipeMaxQueued = 8u << 20;

struct SRV_PIPE;

// Creates the listening pipe and the signal, all slots free; null on failure
// (slots must be 1 to 0x7FFFFFE).
SRV_PIPE* CreateSrvPipe(const char* name, uint32_t slots);
// Closes every slot, the signal and the listener; FALSE when not open.
BOOLEAN CloseSrvPipe(SRV_PIPE* pipe);
// Wakes the worker; FALSE when not open or the signal failed.
BOOLEAN SignalSrvPipe(SRV_PIPE* pipe);
// Waits for the next event, running the due timers of the queue (which may be
// null) meanwhile; FALSE when polling failed.
BOOLEAN GetFromSrvPipe(SRV_PIPE* pipe, SRV_PIPE_EVENT* event, UTIL_TIMER_QUEUE* timers);
// Ends the handling of an event; FALSE when it does not match the slot.
BOOLEAN PutToSrvPipe(SRV_PIPE* pipe, SRV_PIPE_EVENT* event);
// Queues a message (a pipe buffer, or the head of a chain) to the slot; the
// buffers belong to the pipe in every case. A slot that is failing drops
// them; FALSE only for a slot that is free or closing.
BOOLEAN WriteToSrvPipe(SRV_PIPE* pipe, uint32_t slot, void* msg);
// The service gives up a connection; FALSE for a slot that cannot be marked
// (free, closing, or its end already delivered).
BOOLEAN MarkSrvPipeFailed(SRV_PIPE* pipe, uint32_t slot);

uint32_t SrvPipeSlotCount(const SRV_PIPE* pipe);
void GetSrvPipeCounters(const SRV_PIPE* pipe, SRV_PIPE_COUNTERS* counters);
// FALSE for a slot that is free or closing.
BOOLEAN GetSrvPipeTraffic(const SRV_PIPE* pipe, uint32_t slot,
                          uint32_t counters[kSlotTrafficCounters]);
BOOLEAN GetSrvPipeSlotState(const SRV_PIPE* pipe, uint32_t slot, SRV_PIPE_SLOT_STATE* state);
// Milliseconds since the slot's connection was accepted; FALSE for a slot
// that is free or closing.
BOOLEAN GetSrvPipeSlotAge(const SRV_PIPE* pipe, uint32_t slot, uint32_t* ms);
// Closes a connection that has nothing pending (no event, no write) without
// an event, as the service gives up a connection that never spoke; FALSE
// when the slot is not in that state.
BOOLEAN CloseIdleSrvPipeSlot(SRV_PIPE* pipe, uint32_t slot);
// Tells the pipe which slots hold a registered client (called on the polling
// thread). With it set, a process may hold one connection that is not
// registered: a further one of that process is closed as it comes, so that
// a client reconnecting in a loop cannot take every slot.
using SRV_PIPE_REGISTERED = bool (*)(uint32_t slot);
void SetSrvPipeRegisteredCheck(SRV_PIPE* pipe, SRV_PIPE_REGISTERED registered);
