// Building the link's tables, locks, queues and semaphores, and releasing them
// with the link.
#include <cinttypes>
#include <cstring>

#include "link.h"
#include "link_ops.h"

namespace apil {

namespace {

// Zeroing gives each record state 0, which is CLI_FREE or SRV_FREE, and null pointers, so a table
// that is only partly set up can be released. The size is computed in 32 bits, so sizeof(T) times
// count must stay below 2^32.
template <typename T> T* alloc_table(uint32_t count) {
    auto* table = static_cast<T*>(OSAAlloc(static_cast<uint32_t>(sizeof(T)) * count));
    if (table != nullptr)
        std::memset(static_cast<void*>(table), 0, sizeof(T) * count);
    return table;
}

bool build_client_table(Link& l, uint32_t count) {
    l.cli = alloc_table<ClientTsm>(count);
    if (l.cli == nullptr)
        return false;
    // Set before the loop, so that the destructor walks the table even after a failure: if the
    // semaphore of record 3 cannot be created, those of 0 to 2 are still deleted.
    l.num_cli = count;
    for (uint32_t i = 0; i < count; ++i) {
        ClientTsm& t = l.cli[i];
        std::memcpy(t.tag, kCliFreeTag, 4);
        t.index = i;
        t.sem = OSACreateSemaphore(0);
        if (t.sem == nullptr)
            return false;
    }
    // The pool runs over the table itself and item is the first member of ClientTsm, so a pool
    // item and its record share one address. Keep item first.
    l.cli_pool = PoolInit(l.cli, sizeof(ClientTsm), count);
    return l.cli_pool != nullptr;
}

bool build_server_table(Link& l, uint32_t count) {
    l.srv = alloc_table<ServerTsm>(count);
    if (l.srv == nullptr)
        return false;
    l.num_srv = count;
    for (uint32_t i = 0; i < count; ++i) {
        std::memcpy(l.srv[i].tag, kSrvFreeTag, 4);
        l.srv[i].index = i;
    }
    return true;
}

// A capacity of 0 is valid and leaves pids null. The largest capacity that passes is 1073741823,
// which makes 4294967292 bytes; one more would wrap the 32-bit size to 0.
bool build_pid_list(Link& l, uint32_t capacity) {
    l.pid_capacity = capacity;
    if (capacity == 0)
        return true;
    if (capacity > UINT32_MAX / sizeof(uint32_t))
        return false;
    l.pids = static_cast<uint32_t*>(OSAAlloc(static_cast<uint32_t>(sizeof(uint32_t)) * capacity));
    return l.pids != nullptr;
}

bool create_lock(OSA_PRIVATE_MUTEX& lock) {
    lock = OSACreatePrivateMutex();
    return lock != OSA_INVALID_HANDLE;
}

bool build_receive_side(Link& l) {
    // Slot k serves wait kind k + 1. The semaphores start at 0, so a receive thread blocks until
    // something is queued or the link ends.
    for (int k = 0; k < kQueues; ++k) {
        l.queue_sem[k] = OSACreateSemaphore(0);
        l.queue[k] = PrtySQueueInit();
        if (l.queue_sem[k] == nullptr || l.queue[k] == nullptr)
            return false;
    }
    l.reqack_sem = OSACreateSemaphore(0);
    return l.reqack_sem != nullptr && create_lock(l.link_lock);
}

// A record left in a state the close should never meet is logged.
bool client_may_remain(uint32_t state) {
    // Left out are the states with a ReqACK, a confirmation or an abort still pending: 2, 3, 5, 6,
    // 8, 9 and 11.
    return state == CLI_FREE || state == CLI_OPEN || state == CLI_CONFIRMED ||
           state == CLI_CONFIRMED_ABORTED || state == CLI_UNCONF_OPEN;
}

// Requests still queued or being handled may remain; only the states that await a ReqACK (4, 5 and
// 8) are reported.
bool server_may_remain(uint32_t state) {
    return state != SRV_ANSWER_SENT && state != SRV_RELEASE_SENT &&
           state != SRV_UNCONF_RELEASE_SENT;
}

// No lock is taken, since this runs only from the destructor, when nobody else holds the link. An
// odd state is logged but does not stop the release. If the table was never allocated, num_cli is
// 0 and the loop is skipped.
void release_client_table(Link& l) {
    for (uint32_t i = 0; i < l.num_cli; ++i) {
        ClientTsm& t = l.cli[i];
        if (!client_may_remain(t.state))
            OSALogMessage(OSA_LOG_ERROR, "TSML(High): TlIPCClose: Invalid Cli TSM state=%" PRIu32,
                          t.state);
        TlBufferFree(&t.answer);
        OSADeleteSemaphore(t.sem);
    }
    // The pool goes before the table whose records it links.
    PoolClose(l.cli_pool);
    OSAFree(l.cli);
}

void release_server_table(Link& l) {
    for (uint32_t i = 0; i < l.num_srv; ++i) {
        ServerTsm& t = l.srv[i];
        if (!server_may_remain(t.state))
            OSALogMessage(OSA_LOG_ERROR, "TSML(High): TlIPCClose: Invalid Srv TSM state=%" PRIu32,
                          t.state);
        free_srv_contents(t);
    }
    OSAFree(l.srv);
}

} // namespace

std::shared_ptr<Link> build_link(const TL_INIT_DATA& init) {
    std::shared_ptr<Link> link;
    try {
        link = std::make_shared<Link>();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    Link& l = *link;
    // The chain stops at the first step that fails. Nothing is undone here: dropping the only
    // reference runs the destructor, which must therefore cope with a link built up to any of
    // these steps.
    bool built = build_client_table(l, init.num_cli_tsm) &&
                 build_server_table(l, init.num_srv_tsm) && create_lock(l.cli_lock) &&
                 create_lock(l.srv_lock) && build_pid_list(l, init.pid_capacity) &&
                 create_lock(l.props_lock) && build_receive_side(l);
    return built ? link : nullptr;
}

Link::~Link() {
    // Threads are left and not waited for: each holds a reference, so the last one may be running
    // this destructor and would wait for itself.
    retire_thread(read_thread);
    for (OSA_HANDLE& thread : rx.threads)
        retire_thread(thread);
    if (pipe != nullptr && !OSACliPipeClose(pipe))
        OSALogMessage(OSA_LOG_ERROR, "TSML(High): PipeClose failed");
    OSAFreePipeBuf(read_ahead);
    // A ReqACK that no sender took is still owned by the link.
    OSAFreePipeBuf(handover.exchange(nullptr));
    release_client_table(*this);
    release_server_table(*this);
    for (int k = 0; k < kQueues; ++k) {
        OSADeleteSemaphore(queue_sem[k]);
        PrtySQueueClose(queue[k]);
    }
    OSADeleteSemaphore(reqack_sem);
    for (OSA_PRIVATE_MUTEX lock : {link_lock, cli_lock, srv_lock, props_lock, rx.filter_lock})
        OSADeletePrivateMutex(lock);
    OSAFree(pids);
}

} // namespace apil
