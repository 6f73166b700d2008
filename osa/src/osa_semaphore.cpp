// Counting semaphores with timed waits on the monotonic clock. The count and
// the number of sleeping waiters share one word, so a release is one atomic
// update plus a futex wake only when someone sleeps, and a waiter that finds
// the count above zero takes it without a system call. The release never
// touches the semaphore after that update, so a woken waiter may delete it at
// once (a wake of a freed private futex address is harmless).
#include <atomic>
#include <bit>
#include <cerrno>
#include <chrono>
#include <climits>
#include <ctime>

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "osa.h"
#include "osa_handles.h"

namespace {

constexpr uint32_t kMaxCount = 0x7FFFFFFF;
constexpr uint64_t kOneWaiter = uint64_t{1} << 32;

struct Semaphore {
    static constexpr uint32_t kMagic = 0x53454D41;
    uint32_t magic = kMagic;
    // Low half: the count (the futex word); high half: waiters asleep or about to be.
    std::atomic<uint64_t> state{0};

    uint32_t* futex_word() { return reinterpret_cast<uint32_t*>(&state); }
};
static_assert(std::endian::native == std::endian::little, "the count is the low half");

Semaphore* valid_semaphore(OSA_HANDLE handle) {
    return osa::live_object<Semaphore>(handle);
}

uint32_t count_of(uint64_t state) {
    return static_cast<uint32_t>(state);
}

// Takes one count when there is one.
bool try_take(Semaphore* s) {
    uint64_t state = s->state.load(std::memory_order_acquire);
    while (count_of(state) > 0)
        if (s->state.compare_exchange_weak(state, state - 1, std::memory_order_acquire))
            return true;
    return false;
}

// Sleeps while the count is 0, at most until the deadline (null: no limit);
// false once the deadline has passed.
bool sleep_while_empty(Semaphore* s, const timespec* deadline) {
    s->state.fetch_add(kOneWaiter, std::memory_order_acq_rel);
    long r = syscall(SYS_futex, s->futex_word(), FUTEX_WAIT_BITSET_PRIVATE, 0, deadline, nullptr,
                     FUTEX_BITSET_MATCH_ANY);
    int error = r == 0 ? 0 : errno;
    s->state.fetch_sub(kOneWaiter, std::memory_order_acq_rel);
    return error != ETIMEDOUT;
}

timespec deadline_after(int32_t ms) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    long long ns = now.tv_nsec + (ms % 1000) * 1000000LL;
    return timespec{now.tv_sec + ms / 1000 + static_cast<time_t>(ns / 1000000000),
                    static_cast<long>(ns % 1000000000)};
}

} // namespace

extern "C" PLX_EXPORT OSA_HANDLE OSACreateSemaphore(int32_t initial) {
    if (initial < 0)
        return nullptr;
    Semaphore* s = osa::create_counted<Semaphore>(OSA_STAT_SEMAPHORES);
    if (s != nullptr)
        s->state.store(static_cast<uint32_t>(initial));
    return s;
}

extern "C" PLX_EXPORT BOOLEAN OSADeleteSemaphore(OSA_HANDLE sem) {
    return osa::delete_counted<Semaphore>(sem, OSA_STAT_SEMAPHORES);
}

extern "C" PLX_EXPORT uint32_t OSAWaitForSemaphore(OSA_HANDLE sem, int32_t ms) {
    Semaphore* s = valid_semaphore(sem);
    if (s == nullptr)
        return OSA_WAIT_FAILED;
    const bool limited = ms != OSA_INFINITE && ms >= 0;
    const timespec deadline = limited ? deadline_after(ms) : timespec{};
    for (;;) {
        if (try_take(s))
            return OSA_WAIT_OK;
        if (ms == 0 || !sleep_while_empty(s, limited ? &deadline : nullptr))
            return try_take(s) ? OSA_WAIT_OK : OSA_WAIT_TIMEOUT;
    }
}

extern "C" PLX_EXPORT BOOLEAN OSAReleaseSemaphore(OSA_HANDLE sem, int32_t count) {
    Semaphore* s = valid_semaphore(sem);
    if (s == nullptr || count <= 0)
        return FALSE;
    const auto n = static_cast<uint32_t>(count);
    uint64_t state = s->state.load(std::memory_order_relaxed);
    do {
        if (count_of(state) > kMaxCount - n)
            return FALSE;
    } while (!s->state.compare_exchange_weak(state, state + n, std::memory_order_acq_rel));
    if (state >= kOneWaiter)
        syscall(SYS_futex, s->futex_word(), FUTEX_WAKE_PRIVATE, n == 1 ? 1 : INT_MAX, nullptr,
                nullptr, 0);
    return TRUE;
}
