// The foreign-device table of a BBMD port (ANSI/ASHRAE 135 Annex J.5.2):
// registration, the time-to-live with its 30-second grace period, deletion,
// and the table in the Read-FDT-Ack form. Every entry's timer comes from one
// pool shared by all BBMD ports and runs in the distribution thread's queue.
#include <arpa/inet.h>
#include <chrono>
#include <cstring>
#include <new>

#include "bip_bbmd.h"
#include "bvll.h"

namespace bip {

// Each registered device has an FdtEntry in its port's queue and an FdtTimer from the shared pool,
// and the two point at each other while the registration lasts. fdt_register creates or renews the
// pair; expiry, fdt_delete and destroy_fdt give both back. A timer names the DL_PORT and not the
// BbmdPort, whose record moves within its array when another port is removed. init_fdt_timers must
// come before the first registration and close_fdt_timers after the last table is destroyed. There
// is no lock, so all calls belong on one thread.
struct FdtTimer;

struct FdtEntry {
    // Has to stay the first member, since first and next cast the queue's links straight to
    // FdtEntry.
    UTIL_QUEUE_SLOT slot;
    sockaddr_in address;
    // Seconds in host order, as registered, without the grace period.
    uint16_t ttl;
    int64_t registeredMs; // steady clock
    FdtTimer* timer;
};

struct FdtTimer {
    UTIL_TIMER timer;
    DL_PORT* port;
    FdtEntry* entry;
};

namespace {

constexpr int32_t kGraceSeconds = 30;

struct Timers {
    UTIL_POOL* pool = nullptr;
    UTIL_TIMER_QUEUE queue = nullptr;
};
Timers timers;

int64_t now_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

FdtEntry* first(const BbmdPort* port) {
    // port->fdt must not be null; callers check this beforehand.
    return reinterpret_cast<FdtEntry*>(port->fdt->queued.first);
}
FdtEntry* next(const FdtEntry* e) {
    return reinterpret_cast<FdtEntry*>(e->slot.link.next);
}

FdtEntry* find(const BbmdPort* port, const sockaddr_in& device) {
    if (port->fdt == nullptr)
        return nullptr;
    for (FdtEntry* e = first(port); e != nullptr; e = next(e))
        if (same_address(e->address, device))
            return e;
    return nullptr;
}

void release_timer(FdtTimer* t) {
    // The timer must leave the timer queue before its record can be handed out again from the free
    // list.
    UtilCancelTimer(&t->timer);
    ListAddFirst(&timers.pool->free, t);
}

void remove_entry(BbmdPort* port, FdtEntry* e) {
    if (e->timer != nullptr)
        release_timer(e->timer);
    QueueFreeSlot(port->fdt, e);
}

// Time-to-live and grace period passed without a new registration.
void expired(uintptr_t user) {
    auto* t = reinterpret_cast<FdtTimer*>(user);
    // The port is looked up anew through its DL_PORT; if it is gone, only the timer record is
    // given back.
    BbmdPort* port = bbmd_port(t->port);
    if (port != nullptr && port->fdt != nullptr) {
        t->entry->timer = nullptr;
        QueueFreeSlot(port->fdt, t->entry);
    }
    ListAddFirst(&timers.pool->free, t);
}

void start(FdtTimer* t, uint16_t ttl) {
    // A time-to-live of 60 fires after 90000 ms. The largest, 65535, gives 65565000 ms, which
    // still fits int32_t.
    UtilStartTimer(&t->timer, &timers.queue, (static_cast<int32_t>(ttl) + kGraceSeconds) * 1000,
                   reinterpret_cast<uintptr_t>(t), expired);
}

void refused(const char* what) {
    OSALogLimited(OSA_LOG_ERROR, "%s subDL: couldn't set up a timer %s", "BACnet/IP", what);
}

uint16_t remaining(const FdtEntry* e) {
    // Elapsed time is cut to whole seconds: 12.7 s into a time-to-live of 60 leaves 48. During the
    // grace period the result is 0 although the entry still exists.
    const int64_t elapsed = (now_ms() - e->registeredMs) / 1000;
    return elapsed >= e->ttl ? 0 : static_cast<uint16_t>(e->ttl - elapsed);
}

} // namespace

bool init_fdt_timers() {
    int32_t total = CFG_DEF_MAX_FD_TOTAL;
    CfgReadLong(CFG_DL_BIP_MAX_FD_TOTAL, &total, CFG_DEF_MAX_FD_TOTAL);
    timers.queue = nullptr;
    // A negative setting is taken as 0, since it would otherwise become a huge unsigned count.
    timers.pool = PoolInit(nullptr, sizeof(FdtTimer), total > 0 ? static_cast<uint32_t>(total) : 0);
    return timers.pool != nullptr;
}

void close_fdt_timers() {
    // Queued timers are records of the pool, so the queue is emptied before the pool's memory
    // goes.
    UtilCancelTimerQueue(&timers.queue);
    PoolClose(timers.pool);
    timers.pool = nullptr;
}

int32_t proceed_fdt_timers() {
    return UtilProceedTimerQueue(&timers.queue);
}

bool create_fdt(BbmdPort* port) {
    port->fdt = nullptr;
    // A port without an FDT is no failure: fdt stays null and fdt_register answers with a NAK.
    if (!port->bip->fdtPresent)
        return true;
    port->fdt = QueueInit(nullptr, sizeof(FdtEntry), port->maxFdt);
    return port->fdt != nullptr;
}

void destroy_fdt(BbmdPort* port) {
    if (port->fdt == nullptr)
        return;
    // Entries are removed one by one because their timers belong to the shared pool, which
    // outlives this table; a timer left queued would point at a freed entry.
    while (FdtEntry* e = first(port))
        remove_entry(port, e);
    PoolClose(&port->fdt->pool);
    port->fdt = nullptr;
}

uint16_t fdt_register(BbmdPort* port, const sockaddr_in& device, uint16_t ttl) {
    if (port->fdt == nullptr)
        return bvll::kRegisterNak;
    FdtEntry* e = find(port, device);
    if (e == nullptr) {
        e = static_cast<FdtEntry*>(QueueAllocSlot(port->fdt));
        if (e == nullptr) {
            refused("to register foreign device");
            return bvll::kRegisterNak;
        }
        auto* t = static_cast<FdtTimer*>(PoolAlloc(timers.pool));
        if (t == nullptr) {
            refused("to renew foreign device registration");
            // The slot is not yet in the table, so it must be given back here or it would be lost
            // to later registrations.
            QueueFreeSlot(port->fdt, e);
            return bvll::kRegisterNak;
        }
        *t = FdtTimer{{}, port->dlPort, e};
        e->address = device;
        e->timer = t;
        QueueAddLast(port->fdt, e);
    }
    e->ttl = ttl;
    e->registeredMs = now_ms();
    // A renewal also comes here with the timer it already has, so the device keeps its place in
    // the table and takes no second record from the pool.
    start(e->timer, ttl);
    return bvll::kResultOk;
}

uint16_t fdt_delete(BbmdPort* port, const sockaddr_in& device) {
    FdtEntry* e = find(port, device);
    if (e == nullptr)
        return bvll::kDeleteFdtNak;
    remove_entry(port, e);
    return bvll::kResultOk;
}

bool fdt_contains(const BbmdPort* port, const sockaddr_in& device) {
    return find(port, device) != nullptr;
}

uint32_t fdt_count(const BbmdPort* port) {
    return port->fdt != nullptr ? port->fdt->queued.count : 0;
}

void fdt_for_each(const BbmdPort* port, void (*f)(const sockaddr_in&, void*), void* context) {
    if (port->fdt == nullptr)
        return;
    // f must not remove the entry it is given, since the link to the next one is read after f
    // returns.
    for (FdtEntry* e = first(port); e != nullptr; e = next(e))
        f(e->address, context);
}

bool put_fdt(const BbmdPort* port, uint8_t* at, uint32_t room, uint32_t* size) {
    *size = fdt_count(port) * kFdtEntrySize;
    if (*size > room)
        return false;
    // Each entry fills 10 octets: six for address and port, then the time-to-live and the seconds
    // left, two octets each in network order.
    for (FdtEntry* e = first(port); e != nullptr; e = next(e), at += kFdtEntrySize) {
        bvll::put_address(at, e->address.sin_addr.s_addr, e->address.sin_port);
        const uint16_t ttl = htons(e->ttl);
        const uint16_t left = htons(remaining(e));
        std::memcpy(at + 6, &ttl, 2);
        std::memcpy(at + 8, &left, 2);
    }
    return true;
}

} // namespace bip
