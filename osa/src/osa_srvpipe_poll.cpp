// The poll of the server pipes: waits on the epoll set of the pipe signal, does
// the accepting, reading and writing that epoll reports possible, and tells
// which of the caller's entries have what they want.
#include <chrono>

#include <sys/epoll.h>
#include <unistd.h>

#include "osa_internal.h"
#include "osa_srvpipe.h"

using osa::SrvConnection;

namespace {

constexpr int kEventBatch = 64;
constexpr uint16_t kAllEvents = OSA_PIPE_EV_READY | OSA_PIPE_EV_IDLE | OSA_PIPE_EV_BROKEN;

// The socket events the pipe waits for: a listener for a client unless one is
// already waiting; a connection for input, and for room to write while it has
// frames to send. A connection is watched edge-triggered, also while a
// message waits to be taken, so that its registration does not change with
// every message: it remembers the input it was told of and reads it once the
// message is taken.
uint32_t wanted_io(const OSA_SRV_PIPE* p) {
    if ((p->flags & OSA_PIPE_EV_BROKEN) != 0)
        return 0;
    if (p->kind != osa::kConnectionKind)
        return (p->flags & OSA_PIPE_EV_READY) != 0 ? 0u : uint32_t{EPOLLIN};
    uint32_t io = EPOLLIN | EPOLLRDHUP | EPOLLET;
    if (static_cast<const SrvConnection*>(p)->out_chain != nullptr)
        io |= uint32_t{EPOLLOUT};
    return io;
}

bool valid_poll(const OSA_POLL_ENTRY* entries, uint32_t count, const OSA_PIPE_SIG* sig,
                int32_t ms) {
    if (sig == nullptr || (entries == nullptr && count > 0) || ms < 0)
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        OSA_SRV_PIPE* p = entries[i].pipe;
        if ((entries[i].wanted & ~kAllEvents) != 0)
            return false;
        if (p != nullptr && osa::as_listener(p) == nullptr && osa::as_connection(p) == nullptr)
            return false;
    }
    return true;
}

// The wanted events present now; an entry without a pipe stands for a broken one.
uint16_t present(const OSA_POLL_ENTRY& e) {
    uint16_t flags = e.pipe != nullptr ? e.pipe->flags : uint16_t{OSA_PIPE_EV_BROKEN};
    return e.wanted & flags;
}

// Clears the results and takes the pipes into this signal's epoll set. True
// when some entry has what it wants already.
bool prepare(OSA_POLL_ENTRY* entries, uint32_t count, OSA_PIPE_SIG* sig) {
    bool ready = false;
    for (uint32_t i = 0; i < count; ++i) {
        entries[i].result = 0;
        if (entries[i].pipe != nullptr)
            osa::srvpipe_join(entries[i].pipe, sig);
        ready = ready || present(entries[i]) != 0;
    }
    return ready;
}

int32_t collect(OSA_POLL_ENTRY* entries, uint32_t count) {
    int32_t hits = 0;
    for (uint32_t i = 0; i < count; ++i) {
        entries[i].result = present(entries[i]);
        hits += entries[i].result != 0 ? 1 : 0;
    }
    return hits;
}

void dispatch(const epoll_event& ev, OSA_PIPE_SIG* sig, bool& signalled) {
    if (ev.data.ptr == sig) {
        // The wake-up is consumed; the raises stay counted until lowered.
        uint64_t pending;
        [[maybe_unused]] ssize_t n = read(sig->event_fd, &pending, sizeof pending);
        sig->drained.store(true, std::memory_order_relaxed);
        signalled = true;
        return;
    }
    auto* p = static_cast<OSA_SRV_PIPE*>(ev.data.ptr);
    if (SrvConnection* c = osa::as_connection(p)) {
        osa::srvconn_progress(c, ev.events);
        return;
    }
    p->flags |= OSA_PIPE_EV_READY; // a client waits to be accepted
    osa::srvpipe_update_interest(p);
}

int32_t elapsed_ms(std::chrono::steady_clock::time_point since) {
    auto elapsed = std::chrono::steady_clock::now() - since;
    return static_cast<int32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

} // namespace

namespace osa {

void srvpipe_leave(OSA_SRV_PIPE* p) {
    if (p->interest != 0)
        epoll_ctl(p->poller->epoll_fd, EPOLL_CTL_DEL, p->fd, nullptr);
    p->interest = 0;
}

void srvpipe_join(OSA_SRV_PIPE* p, OSA_PIPE_SIG* sig) {
    if (sig == nullptr)
        return;
    if (p->poller != sig) {
        srvpipe_leave(p);
        p->poller = sig;
    }
    srvpipe_update_interest(p);
}

void srvpipe_update_interest(OSA_SRV_PIPE* p) {
    if (p->poller == nullptr)
        return;
    uint32_t want = wanted_io(p);
    if (want == p->interest)
        return;
    epoll_event ev{};
    ev.events = want;
    ev.data.ptr = p;
    int op = p->interest == 0 ? EPOLL_CTL_ADD : want == 0 ? EPOLL_CTL_DEL : EPOLL_CTL_MOD;
    if (epoll_ctl(p->poller->epoll_fd, op, p->fd, &ev) == 0) {
        p->interest = want;
    } else if (p->kind == kConnectionKind) {
        // A connection that cannot be watched could never make progress.
        p->flags |= OSA_PIPE_EV_BROKEN;
        srvpipe_leave(p);
    }
}

} // namespace osa

extern "C" PLX_EXPORT int32_t OSASrvPipePoll(OSA_POLL_ENTRY* entries, uint32_t count,
                                             OSA_PIPE_SIG* sig, int32_t ms) {
    if (!valid_poll(entries, count, sig, ms))
        return osa::invalid_argument<int32_t>(-1);
    if (sig->raises.load() != 0)
        return 0;
    // What is ready at entry is answered at once; the events it may hide
    // are taken by the next call, which finds nothing ready at entry.
    if (prepare(entries, count, sig))
        return collect(entries, count);
    int32_t remaining = ms;
    bool signalled = false;
    epoll_event events[kEventBatch];
    for (;;) {
        auto start = std::chrono::steady_clock::now();
        int n = epoll_wait(sig->epoll_fd, events, kEventBatch,
                           remaining == OSA_INFINITE ? -1 : remaining);
        if (n < 0 && errno != EINTR)
            return -1;
        if (n == 0)
            return 0;
        for (int i = 0; i < n; ++i)
            dispatch(events[i], sig, signalled);
        int32_t hits = collect(entries, count);
        if (hits > 0)
            return hits;
        if (signalled)
            return 0;
        if (ms == OSA_INFINITE)
            continue;
        remaining -= elapsed_ms(start);
        if (remaining <= 0)
            return 0;
    }
}
