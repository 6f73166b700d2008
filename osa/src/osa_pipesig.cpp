// Pipe signals: an eventfd and the number of raises since the last lowering.
// They let data links and timers wake the thread that polls the server pipes,
// and live until the process ends: the system layer keeps every one it made,
// so one whose user has gone is still owned rather than lost.
#include <atomic>
#include <new>

#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include "osa_internal.h"
#include "osa_srvpipe.h"

namespace {

std::atomic<OSA_PIPE_SIG*> g_newest{nullptr};

void keep(OSA_PIPE_SIG* sig) {
    sig->older = g_newest.load();
    while (!g_newest.compare_exchange_weak(sig->older, sig)) {
    }
}

bool open_descriptors(OSA_PIPE_SIG* sig) {
    sig->event_fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    sig->epoll_fd = epoll_create1(EPOLL_CLOEXEC);
    if (sig->event_fd < 0 || sig->epoll_fd < 0)
        return false;
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.ptr = sig;
    return epoll_ctl(sig->epoll_fd, EPOLL_CTL_ADD, sig->event_fd, &ev) == 0;
}

void close_descriptors(OSA_PIPE_SIG* sig) {
    if (sig->event_fd >= 0)
        close(sig->event_fd);
    if (sig->epoll_fd >= 0)
        close(sig->epoll_fd);
}

} // namespace

extern "C" PLX_EXPORT OSA_PIPE_SIG* OSAPipeSigCreate(void) {
    auto* sig = new (std::nothrow) OSA_PIPE_SIG{-1, -1, {0}, nullptr};
    if (sig == nullptr) {
        errno = ENOMEM;
        return nullptr;
    }
    if (!open_descriptors(sig)) {
        int err = errno;
        close_descriptors(sig);
        delete sig;
        errno = err;
        return nullptr;
    }
    keep(sig);
    osa::count(OSA_STAT_PIPE_SIGNALS, 1);
    return sig;
}

extern "C" PLX_EXPORT BOOLEAN OSAPipeSigUp(OSA_PIPE_SIG* sig) {
    if (sig == nullptr)
        return osa::invalid_argument<BOOLEAN>(FALSE);
    if (sig->raises.fetch_add(1) != 0)
        return TRUE;
    uint64_t one = 1;
    return write(sig->event_fd, &one, sizeof one) == sizeof one ? TRUE : FALSE;
}

extern "C" PLX_EXPORT int32_t OSAPipeSigDown(OSA_PIPE_SIG* sig) {
    if (sig == nullptr)
        return osa::invalid_argument<int32_t>(-1);
    // The eventfd holds a wake-up only after a raise from zero, and none
    // when the poll took it already. A raise between the exchange and the
    // read may lose its wake-up to the read, but not its count, which the
    // poll looks at before it sleeps.
    int32_t raised = sig->raises.exchange(0);
    if (raised != 0 && !sig->drained.load(std::memory_order_relaxed)) {
        uint64_t pending;
        [[maybe_unused]] ssize_t n = read(sig->event_fd, &pending, sizeof pending);
    }
    sig->drained.store(false, std::memory_order_relaxed);
    return raised;
}
