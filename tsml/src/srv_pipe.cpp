// The server pipe object: its slots, the writes to them and the end of each
// event's handling. The poll that produces the events is in srv_pipe_poll.cpp.
#include <algorithm>
#include <cinttypes>
#include <new>

#include "srv_pipe_slots.h"
#include "tsml_pipelink.h"

using srvpipe::Slot;

namespace {

// GetFromSrvPipe polls one entry more than there are slots, the listener's, so the limit also
// keeps slots + 1 well inside 32 bits.
constexpr uint32_t kMaxSlots = 0x7FFFFFE;

// A null chain gives 0 octets and 0 buffers, which GetSrvPipeSlotState relies on for a slot with
// nothing unread.
void chain_size(void* chain, uint32_t& octets, uint32_t& buffers) {
    octets = 0;
    buffers = 0;
    for (void* b = chain; b != nullptr; b = OSAGetNextPipeBuffer(b)) {
        octets += OSAGetDataSize(b);
        ++buffers;
    }
}

// The chain may hold several buffers; its own links stay as they are, and just the old tail is
// changed.
void append_chain(void*& head, void* chain) {
    if (head == nullptr) {
        head = chain;
        return;
    }
    void* tail = head;
    for (void* next; (next = OSAGetNextPipeBuffer(tail)) != nullptr;)
        tail = next;
    OSASetNextPipeBuffer(tail, chain);
}

// Call it with no write running. Traffic is counted as the write starts, not as it ends, and a
// whole chain counts as one write: three single-buffer messages that waited in the queue add 1 to
// the writes and 3 to the buffers.
void start_write(Slot& s, void* chain, uint32_t octets, uint32_t buffers) {
    s.traffic[srvpipe::kWrites] += 1;
    s.traffic[srvpipe::kOctetsWritten] += octets;
    s.traffic[srvpipe::kBuffersWritten] += buffers;
    s.writing = true;
    s.in_flight_octets = octets;
    s.in_flight_buffers = buffers;
    OSASrvPipeWrite(s.conn, chain);
}

bool failing(uint32_t state) {
    return state == SLOT_FAILED || state == SLOT_FAILURE_DELIVERED ||
           state == SLOT_DELIVERED_THEN_FAILED;
}

// Marking a slot failed: the new state, or SLOT_FREE when it cannot be marked.
uint32_t failed_state(uint32_t state) {
    switch (state) {
    case SLOT_READ:
    case SLOT_DISCONNECT:
    case SLOT_FAILED:
    case SLOT_CONNECTED:
        return SLOT_FAILED;
    // The main loop still holds the request, so the failure waits in this state until PutToSrvPipe
    // ends that event.
    case SLOT_DELIVERED:
    case SLOT_DELIVERED_THEN_FAILED:
        return SLOT_DELIVERED_THEN_FAILED;
    default:
        return SLOT_FREE;
    }
}

bool mark_failed(SRV_PIPE* p, uint32_t index) {
    Slot& s = p->slots[index];
    uint32_t next = failed_state(s.state);
    if (next == SLOT_FREE)
        return false;
    // Counts a connection once, however often it is marked, and not at all when it had already
    // failed by itself.
    if (s.state != SLOT_FAILED && s.state != SLOT_DELIVERED_THEN_FAILED)
        p->counters.closed_by_service += 1;
    s.state = next;
    return true;
}

void put_answer(SRV_PIPE* p, uint32_t index, void* answer) {
    Slot& s = p->slots[index];
    // The failure that waited for this answer can now be delivered: SLOT_FAILED makes next_event
    // hand out PIPE_REQ_ERROR.
    if (s.state == SLOT_DELIVERED_THEN_FAILED) {
        OSAFreePipeBuf(answer);
        s.state = SLOT_FAILED;
        return;
    }
    // Set before the write, because write_chain may mark the slot failed when the queue is too
    // long. From SLOT_CONNECTED that gives SLOT_FAILED; from SLOT_DELIVERED it would give a state
    // that waits for an answer already put.
    s.state = SLOT_CONNECTED;
    srvpipe::write_chain(p, index, answer);
}

// The disconnect message, emptied, goes back as the CloseACK; the slot is
// freed once it is written.
bool put_close_ack(SRV_PIPE* p, uint32_t index) {
    Slot& s = p->slots[index];
    // next_event leaves the disconnect message in unread, since it moves a buffer into the event
    // for SLOT_READ alone.
    void* ack = s.unread != nullptr ? s.unread : OSAAllocPipeBuf(0);
    s.unread = nullptr;
    s.state = SLOT_CLOSING;
    if (ack == nullptr) {
        srvpipe::free_slot(p, index);
        return true;
    }
    OSASetDataSize(ack, 0);
    srvpipe::write_chain(p, index, ack);
    return true;
}

// The slot when it holds a connection that is not closing, else null.
const srvpipe::Slot* slot_in_use(const SRV_PIPE* p, uint32_t slot) {
    if (!srvpipe::is_open(p) || slot >= p->count)
        return nullptr;
    const srvpipe::Slot& s = p->slots[slot];
    return s.state == SLOT_FREE || s.state == SLOT_CLOSING ? nullptr : &s;
}

bool put_event(SRV_PIPE* p, SRV_PIPE_EVENT* e) {
    if (e->kind == PIPE_REQ_SIGNAL)
        return true;
    if (e->slot >= p->count)
        return false;
    Slot& s = p->slots[e->slot];
    switch (e->kind) {
    case PIPE_REQ_DATA:
        // On FALSE the message stays in the event and belongs to the caller; once taken, it is
        // cleared there.
        if ((s.state != SLOT_DELIVERED && s.state != SLOT_DELIVERED_THEN_FAILED) ||
            e->msg == nullptr)
            return false;
        put_answer(p, e->slot, e->msg);
        e->msg = nullptr;
        return true;
    case PIPE_REQ_GONE:
        return s.state == SLOT_DISCONNECT_DELIVERED && put_close_ack(p, e->slot);
    case PIPE_REQ_ERROR:
        // Relies on the order of the states: 3 to 6 are those with a delivered event, so an error
        // event can end any of them by closing the connection. A message in the event is not freed
        // here.
        if (s.state < SLOT_DELIVERED || s.state > SLOT_DELIVERED_THEN_FAILED)
            return false;
        srvpipe::free_slot(p, e->slot);
        return true;
    default:
        return false;
    }
}

} // namespace

namespace srvpipe {

// Takes the lowest free slot, which keeps the polled range short: with slots 0 and 2 in use the
// new connection gets 1 and high_water stays 3. On false the connection still belongs to the
// caller.
bool occupy_slot(SRV_PIPE* p, OSA_SRV_PIPE* conn, int32_t process) {
    for (uint32_t i = 0; i < p->count; ++i) {
        Slot& s = p->slots[i];
        if (s.state != SLOT_FREE)
            continue;
        s = Slot{};
        s.state = SLOT_CONNECTED;
        s.conn = conn;
        s.accepted = std::chrono::steady_clock::now();
        s.peer_process = process;
        if (i + 1 > p->high_water)
            p->high_water = i + 1;
        return true;
    }
    return false;
}

void free_slot(SRV_PIPE* p, uint32_t index) {
    Slot& s = p->slots[index];
    OSAFreePipeBuf(s.unread);
    OSAFreePipeBuf(s.queue);
    if (s.conn != nullptr)
        OSASrvPipeClose(s.conn);
    s = Slot{};
    // Otherwise the next connection in this slot would report the old poll result until the next
    // round.
    p->poll[1 + index] = OSA_POLL_ENTRY{nullptr, 0, 0};
    // high_water is one past the last slot in use. With 0 and 2 in use and 1 free, freeing 2
    // lowers it from 3 to 1.
    while (p->high_water > 0 && p->slots[p->high_water - 1].state == SLOT_FREE)
        --p->high_water;
}

void write_chain(SRV_PIPE* p, uint32_t index, void* chain) {
    Slot& s = p->slots[index];
    uint32_t octets, buffers;
    chain_size(chain, octets, buffers);
    // One write runs per connection; what comes meanwhile is queued, and write_finished sends the
    // whole queue as the next write.
    if (!s.writing) {
        start_write(s, chain, octets, buffers);
        return;
    }
    append_chain(s.queue, chain);
    s.queued_octets += octets;
    s.queued_buffers += buffers;
    // The running write does not count, and exactly 8,388,608 waiting octets are still allowed.
    // The chain stays queued even when the slot is marked; free_slot frees it later.
    if (s.queued_octets > kSrvPipeMaxQueued) {
        OSALogLimited(OSA_LOG_WARNING,
                      "TSML(Low): userID=%u does not read its messages; connection closed", index);
        mark_failed(p, index);
    }
}

void fail_slot(SRV_PIPE* p, uint32_t index) {
    Slot& s = p->slots[index];
    p->counters.errors += 1;
    // A closing slot has no event left to deliver, so it is freed at once; others go through
    // PIPE_REQ_ERROR first.
    if (s.state == SLOT_CLOSING) {
        free_slot(p, index);
        return;
    }
    // A message read in the same poll round as the break is dropped here, undelivered.
    OSAFreePipeBuf(s.unread);
    s.unread = nullptr;
    s.state = SLOT_FAILED;
}

} // namespace srvpipe

SRV_PIPE* CreateSrvPipe(const char* name, uint32_t slots) {
    if (name == nullptr || slots == 0 || slots > kMaxSlots)
        return nullptr;
    auto* p = new (std::nothrow) SRV_PIPE;
    if (p == nullptr)
        return nullptr;
    try {
        p->slots.resize(slots);
        // Entry 0 is the listener and entry 1 + i belongs to slot i.
        p->poll.resize(size_t{slots} + 1, OSA_POLL_ENTRY{nullptr, 0, 0});
    } catch (const std::bad_alloc&) {
        delete p;
        return nullptr;
    }
    p->count = slots;
    p->sig = OSAPipeSigCreate();
    p->listener = p->sig != nullptr ? OSACreateSrvPipe(name) : nullptr;
    if (p->listener == nullptr || !OSASrvPipeSetMaxFrame(p->listener, TSML_PIPE_MAX_FRAME)) {
        if (p->listener != nullptr)
            OSASrvPipeClose(p->listener);
        delete p;
        return nullptr;
    }
    return p;
}

BOOLEAN CloseSrvPipe(SRV_PIPE* pipe) {
    if (!srvpipe::is_open(pipe))
        return FALSE;
    pipe->magic.store(srvpipe::kMagicClosed);
    // Connections end without a CloseACK; their queued messages and undelivered events go with
    // them.
    for (uint32_t i = 0; i < pipe->count; ++i)
        if (pipe->slots[i].state != SLOT_FREE)
            srvpipe::free_slot(pipe, i);
    // The object is gone even when this gives FALSE.
    BOOLEAN closed = OSASrvPipeClose(pipe->listener);
    pipe->magic.store(srvpipe::kMagicFreed);
    delete pipe;
    return closed;
}

// GetFromSrvPipe turns the raise into PIPE_REQ_SIGNAL, after the slot events already pending.
BOOLEAN SignalSrvPipe(SRV_PIPE* pipe) {
    return srvpipe::is_open(pipe) && OSAPipeSigUp(pipe->sig);
}

BOOLEAN PutToSrvPipe(SRV_PIPE* pipe, SRV_PIPE_EVENT* event) {
    return srvpipe::is_open(pipe) && event != nullptr && put_event(pipe, event);
}

BOOLEAN WriteToSrvPipe(SRV_PIPE* pipe, uint32_t slot, void* msg) {
    if (!srvpipe::is_open(pipe) || slot >= pipe->count || msg == nullptr) {
        OSAFreePipeBuf(msg);
        return FALSE;
    }
    uint32_t state = pipe->slots[slot].state;
    if (state == SLOT_FREE || state == SLOT_CLOSING || failing(state)) {
        OSAFreePipeBuf(msg);
        return failing(state);
    }
    // A slot whose request or disconnect is still being handled takes messages too; they go out
    // ahead of its answer or CloseACK. TRUE does not promise delivery, as the write may overflow
    // the queue and fail the slot.
    srvpipe::write_chain(pipe, slot, msg);
    return TRUE;
}

// Closes nothing itself: the slot is freed when the main loop puts back the PIPE_REQ_ERROR event.
BOOLEAN MarkSrvPipeFailed(SRV_PIPE* pipe, uint32_t slot) {
    return srvpipe::is_open(pipe) && slot < pipe->count && mark_failed(pipe, slot);
}

uint32_t SrvPipeSlotCount(const SRV_PIPE* pipe) {
    return srvpipe::is_open(pipe) ? pipe->count : 0;
}

void GetSrvPipeCounters(const SRV_PIPE* pipe, SRV_PIPE_COUNTERS* counters) {
    *counters = srvpipe::is_open(pipe) ? pipe->counters : SRV_PIPE_COUNTERS{};
}

BOOLEAN GetSrvPipeTraffic(const SRV_PIPE* pipe, uint32_t slot,
                          uint32_t counters[kSlotTrafficCounters]) {
    const Slot* s = slot_in_use(pipe, slot);
    if (s == nullptr)
        return FALSE;
    for (uint32_t i = 0; i < kSlotTrafficCounters; ++i)
        counters[i] = s->traffic[i];
    return TRUE;
}

BOOLEAN GetSrvPipeSlotState(const SRV_PIPE* pipe, uint32_t slot, SRV_PIPE_SLOT_STATE* state) {
    const Slot* s = slot_in_use(pipe, slot);
    if (s == nullptr)
        return FALSE;
    // Wanted and ready are as of the last poll round. The queued figures below include the running
    // write, so they may exceed kSrvPipeMaxQueued on a healthy connection.
    const OSA_POLL_ENTRY& e = pipe->poll[1 + slot];
    uint32_t unread_octets, unread_buffers;
    chain_size(s->unread, unread_octets, unread_buffers);
    *state = SRV_PIPE_SLOT_STATE{e.wanted,
                                 e.result,
                                 s->state,
                                 unread_octets,
                                 unread_buffers,
                                 s->queued_octets + s->in_flight_octets,
                                 s->queued_buffers + s->in_flight_buffers};
    return TRUE;
}

BOOLEAN GetSrvPipeSlotAge(const SRV_PIPE* pipe, uint32_t slot, uint32_t* ms) {
    const Slot* s = slot_in_use(pipe, slot);
    if (s == nullptr)
        return FALSE;
    // The steady clock is unaffected by changes of the system time. After about 49.7 days the age
    // stays at UINT32_MAX instead of wrapping to a small value.
    auto age = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - s->accepted);
    *ms = static_cast<uint32_t>(std::min<int64_t>(age.count(), UINT32_MAX));
    return TRUE;
}

BOOLEAN CloseIdleSrvPipeSlot(SRV_PIPE* pipe, uint32_t slot) {
    if (!srvpipe::is_open(pipe) || slot >= pipe->count)
        return FALSE;
    const Slot& s = pipe->slots[slot];
    // The main loop is not told of this close, so a slot with an event pending or delivered must
    // be refused.
    if (s.state != SLOT_CONNECTED || s.writing || s.queue != nullptr)
        return FALSE;
    pipe->counters.closed_by_service += 1;
    srvpipe::free_slot(pipe, slot);
    return TRUE;
}

// A null check lifts the limit on unregistered connections per process.
void SetSrvPipeRegisteredCheck(SRV_PIPE* pipe, SRV_PIPE_REGISTERED registered) {
    if (srvpipe::is_open(pipe))
        pipe->registered = registered;
}
