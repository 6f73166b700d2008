// The event stream of the server pipe: accepts connections, reads one message
// per connection at a time, finishes writes, runs the due timers, and turns
// all of it into one event for the main loop.

#include "srv_pipe_slots.h"

using srvpipe::Slot;

namespace {

constexpr uint16_t kReady = OSA_PIPE_EV_READY;
constexpr uint16_t kIdle = OSA_PIPE_EV_IDLE;
constexpr uint16_t kBroken = OSA_PIPE_EV_BROKEN;

// A connection is read only while nothing of it is pending: a second request
// sent before the first is answered stays in the socket until then, and a
// connection whose write runs reads nothing until its queue is written.
uint16_t wanted_events(const Slot& s) {
    if (s.state == SLOT_CLOSING || (s.state == SLOT_CONNECTED && s.writing))
        return kIdle | kBroken;
    if (s.state == SLOT_CONNECTED)
        return kReady | kBroken;
    return 0;
}

// True when the process holds a connection that has not registered yet.
bool holds_unregistered(const SRV_PIPE* p, int32_t process) {
    if (process < 0 || p->registered == nullptr)
        return false;
    for (uint32_t i = 0; i < p->high_water; ++i) {
        const Slot& s = p->slots[i];
        if (s.state != SLOT_FREE && s.state != SLOT_CLOSING && s.peer_process == process &&
            !p->registered(i))
            return true;
    }
    return false;
}

void accept_client(SRV_PIPE* p) {
    p->counters.accept_events += 1;
    OSA_SRV_PIPE* conn = OSASrvPipeAccept(p->listener);
    if (conn == nullptr) {
        OSALogLimited(OSA_LOG_ERROR, "OSASrvPipeAccept failed");
        return;
    }
    const int32_t process = OSASrvPipePeerProcess(conn);
    if (holds_unregistered(p, process)) {
        OSALogLimited(OSA_LOG_WARNING,
                      "TSML: Connection of process %d closed: it has one that is not registered",
                      static_cast<int>(process));
        OSASrvPipeClose(conn);
        return;
    }
    if (!srvpipe::occupy_slot(p, conn, process)) {
        OSALogLimited(OSA_LOG_WARNING, "Too many clients");
        OSASrvPipeClose(conn);
        return;
    }
    p->counters.accepted += 1;
}

// The first slot, from the scan index round, with something to deliver.
bool next_event(SRV_PIPE* p, SRV_PIPE_EVENT* e) {
    for (uint32_t n = 0; n < p->high_water; ++n) {
        uint32_t i = (p->scan + n) % p->high_water;
        Slot& s = p->slots[i];
        if (s.state > SLOT_FAILED)
            continue;
        *e = SRV_PIPE_EVENT{s.state, i, nullptr};
        if (s.state == SLOT_READ) {
            e->msg = s.unread;
            s.unread = nullptr;
        }
        s.state += SLOT_DELIVERED; // 0, 1, 2 become 3, 4, 5
        p->scan = i + 1;
        return true;
    }
    return false;
}

void read_message(SRV_PIPE* p, uint32_t index) {
    Slot& s = p->slots[index];
    void* msg = OSASrvPipeRead(s.conn);
    if (msg == nullptr) {
        srvpipe::fail_slot(p, index);
        return;
    }
    uint32_t size = OSAGetDataSize(msg);
    s.traffic[srvpipe::kReads] += 1;
    s.traffic[srvpipe::kBuffersRead] += 1;
    s.traffic[srvpipe::kOctetsRead] += size;
    s.unread = msg;
    s.state = size != 0 ? SLOT_READ : SLOT_DISCONNECT;
}

void write_finished(SRV_PIPE* p, uint32_t index) {
    Slot& s = p->slots[index];
    s.writing = false;
    s.in_flight_octets = 0;
    s.in_flight_buffers = 0;
    if (s.queue != nullptr) {
        void* chain = s.queue;
        s.queue = nullptr;
        s.queued_octets = 0;
        s.queued_buffers = 0;
        srvpipe::write_chain(p, index, chain);
    } else if (s.state == SLOT_CLOSING) {
        srvpipe::free_slot(p, index);
    }
}

void handle_result(SRV_PIPE* p, uint32_t index, uint16_t result) {
    Slot& s = p->slots[index];
    if ((result & kReady) != 0 && s.state == SLOT_CONNECTED && !s.writing)
        read_message(p, index);
    if ((result & kIdle) != 0 && s.state != SLOT_FREE)
        write_finished(p, index);
    if ((result & kBroken) != 0 && s.state != SLOT_FREE)
        srvpipe::fail_slot(p, index);
}

void prepare_poll(SRV_PIPE* p) {
    p->poll[0] = OSA_POLL_ENTRY{p->listener, kReady | kBroken, 0};
    for (uint32_t i = 0; i < p->high_water; ++i) {
        const Slot& s = p->slots[i];
        p->poll[1 + i] = OSA_POLL_ENTRY{s.conn, wanted_events(s), 0};
    }
}

// One poll round; false when the poll failed.
bool poll_once(SRV_PIPE* p, int32_t timeout_ms) {
    prepare_poll(p);
    int32_t ready = OSASrvPipePoll(p->poll.data(), 1 + p->high_water, p->sig, timeout_ms);
    if (ready < 0)
        return false;
    if (ready == 0)
        return true;
    p->scan = 0;
    // Slots first: a connection whose CloseACK went out frees its slot for
    // the client that waits to be accepted.
    for (uint32_t i = 0; i < p->high_water; ++i)
        if (p->poll[1 + i].result != 0)
            handle_result(p, i, p->poll[1 + i].result);
    if ((p->poll[0].result & kReady) != 0)
        accept_client(p);
    return true;
}

} // namespace

// The signal is lowered before the poll, so that a steady stream of raises
// from the data links cannot keep the pipes from being served.
BOOLEAN GetFromSrvPipe(SRV_PIPE* pipe, SRV_PIPE_EVENT* event, UTIL_TIMER_QUEUE* timers) {
    if (!srvpipe::is_open(pipe) || event == nullptr)
        return FALSE;
    for (;;) {
        if (next_event(pipe, event))
            return TRUE;
        int32_t timeout = timers != nullptr ? UtilProceedTimerQueue(timers) : OSA_INFINITE;
        if (next_event(pipe, event))
            return TRUE; // a timer gave a connection up
        bool raised = OSAPipeSigDown(pipe->sig) > 0;
        if (!poll_once(pipe, raised ? 0 : timeout))
            return FALSE;
        if (raised || OSAPipeSigDown(pipe->sig) > 0) {
            *event = SRV_PIPE_EVENT{PIPE_REQ_SIGNAL, 0, nullptr};
            return TRUE;
        }
    }
}
