// BipDistribThread: one thread for all B/IP ports that are BBMDs. It owns
// their broadcast-management state and takes its work from the distribution
// queue: frames the receive thread hands on and management requests of the
// worker, which waits for them.
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "bip_bbmd.h"
#include "dl_ioctl_result.h"

namespace bip {
namespace {

struct Distributor {
    OSA_HANDLE semaphore = nullptr;
    UTIL_POOL_AND_LIST queue{};
    uint32_t limit = 0;
    // Owned by the thread while it runs.
    BbmdPort* ports = nullptr;
    uint32_t count = 0;
    // Completion of management requests.
    std::mutex mgmtLock;
    std::condition_variable mgmtDone;
    bool running = false;
};

Distributor dx;

void wake_distributor() {
    OSAReleaseSemaphore(dx.semaphore, 1);
}

} // namespace

BbmdPort* bbmd_port(DL_PORT* port) {
    for (uint32_t i = 0; i < dx.count; ++i)
        if (dx.ports[i].dlPort == port)
            return &dx.ports[i];
    return nullptr;
}

namespace {

// A BBMD port with its table from the registry and, when it keeps one, an
// empty foreign-device table.
uint32_t add_bbmd_port(DL_PORT* port, uint32_t entry) {
    BipPort* bip = port != nullptr ? port_of(port) : nullptr;
    if (dx.count >= dx.limit || bip == nullptr || !bip->bbmd)
        return DL_ST_REFUSED;
    BbmdPort added{port, bip, entry, 0, nullptr, bip->maxFdt, nullptr};
    const uint32_t status = load_bdt(&added);
    if (status != DL_OK)
        return status;
    if (!create_fdt(&added)) {
        free_bdt(&added);
        return DL_ST_NO_RESOURCES;
    }
    dx.ports[dx.count++] = added;
    return DL_OK;
}

uint32_t remove_bbmd_port(DL_PORT* port) {
    BbmdPort* found = bbmd_port(port);
    if (found == nullptr)
        return DL_ST_REFUSED;
    destroy_fdt(found);
    free_bdt(found);
    for (BbmdPort* e = found + 1; e < dx.ports + dx.count; ++e)
        e[-1] = *e;
    --dx.count;
    return DL_OK;
}

bool serve_distributor_command() {
    uint32_t command, entry;
    DL_PORT* port;
    if (!distributor().take(&command, &port, &entry))
        return true;
    if (command == kStop) {
        distributor().answer(DL_OK);
        return false;
    }
    uint32_t result = command == kAddPort      ? add_bbmd_port(port, entry)
                      : command == kRemovePort ? remove_bbmd_port(port)
                                               : DL_ST_REFUSED;
    distributor().answer(result);
    return true;
}

void complete(MgmtRequest* request) {
    std::lock_guard l(dx.mgmtLock);
    request->done = true;
    dx.mgmtDone.notify_all();
}

void process(DistribItem& item) {
    BbmdPort* port = bbmd_port(item.port);
    if (port != nullptr)
        bbmd_process(port, item);
    else if (item.mgmt != nullptr)
        item.mgmt->result = dl::kIoctlNotFound;
    else
        item.msg->ops->Free(item.msg, 0);
    if (item.mgmt != nullptr)
        complete(item.mgmt);
}

// Items left when the thread ends: frames are freed, waiting requests
// released.
void drain_queue() {
    DistribItem* item;
    while ((item = static_cast<DistribItem*>(PoolAndListMtRemoveFirst(&dx.queue))) != nullptr) {
        if (item->mgmt != nullptr) {
            item->mgmt->result = dl::kIoctlNotFound;
            complete(item->mgmt);
        } else if (item->msg != nullptr)
            item->msg->ops->Free(item->msg, 0);
        PoolAndListMtFree(&dx.queue, item);
    }
}

void set_running(bool running) {
    std::lock_guard l(dx.mgmtLock);
    dx.running = running;
    dx.mgmtDone.notify_all();
}

void remove_all_ports() {
    while (dx.count > 0)
        remove_bbmd_port(dx.ports[0].dlPort);
}

void distrib_thread(void*) {
    dx.count = 0;
    dx.ports = static_cast<BbmdPort*>(OSAAlloc(sizeof(BbmdPort) * dx.limit));
    if (dx.ports == nullptr) {
        OSALogMessage(OSA_LOG_ERROR, "%s: Cannot allocate memory", "BipDistribThread");
        distributor().started(false);
        return;
    }
    if (!init_fdt_timers()) {
        OSALogMessage(OSA_LOG_ERROR, "%s: InitFdtTimer failed", "BipDistribThread");
        OSAFree(dx.ports);
        dx.ports = nullptr;
        distributor().started(false);
        return;
    }
    set_running(true);
    distributor().started(true);
    // The thread sleeps until an item or a command releases the semaphore or
    // the next FDT timer is due; after an item it looks again at once, since
    // the item may have started a timer.
    int32_t wait = 0;
    for (;;) {
        const bool signalled = OSAWaitForSemaphore(dx.semaphore, wait) == OSA_WAIT_OK;
        if (!serve_distributor_command())
            break;
        wait = proceed_fdt_timers();
        auto* item =
            signalled ? static_cast<DistribItem*>(PoolAndListMtRemoveFirst(&dx.queue)) : nullptr;
        if (item != nullptr) {
            process(*item);
            PoolAndListMtFree(&dx.queue, item);
            wait = 0;
        }
    }
    set_running(false);
    drain_queue();
    remove_all_ports();
    close_fdt_timers();
    OSAFree(dx.ports);
    dx.ports = nullptr;
    distributor().ended();
}

} // namespace

Commander& distributor() {
    static Commander commander(wake_distributor);
    return commander;
}

uint32_t start_distributor(uint32_t portLimit, uint32_t queueSize) {
    dx.limit = portLimit;
    dx.semaphore = OSACreateSemaphore(0);
    if (dx.semaphore == nullptr)
        return DL_ST_NO_RESOURCES;
    if (!PoolAndListMtInit(&dx.queue, sizeof(DistribItem), queueSize)) {
        OSADeleteSemaphore(dx.semaphore);
        dx.semaphore = nullptr;
        return DL_ST_NO_RESOURCES;
    }
    if (!distributor().start(distrib_thread)) {
        PoolAndListMtClose(&dx.queue);
        OSADeleteSemaphore(dx.semaphore);
        dx.semaphore = nullptr;
        return DL_ST_NO_RESOURCES;
    }
    return DL_OK;
}

void stop_distributor() {
    if (!distributor().stop())
        return;
    drain_queue();
    PoolAndListMtClose(&dx.queue);
    OSADeleteSemaphore(dx.semaphore);
    dx.semaphore = nullptr;
}

bool queue_item(const DistribItem& item, bool front) {
    auto* slot = static_cast<DistribItem*>(PoolAndListMtAlloc(&dx.queue, nullptr));
    if (slot == nullptr)
        return false;
    *slot = item;
    if (front)
        PoolAndListMtAddFirst(&dx.queue, slot);
    else
        PoolAndListMtAddLast(&dx.queue, slot);
    OSAReleaseSemaphore(dx.semaphore, 1);
    return true;
}

bool run_management(DL_PORT* port, uint32_t kind, MgmtRequest* request) {
    request->done = false;
    {
        std::lock_guard l(dx.mgmtLock);
        if (!dx.running)
            return false;
    }
    if (!queue_item(DistribItem{port, kind, nullptr, sockaddr_in{}, request}, true))
        return false;
    std::unique_lock l(dx.mgmtLock);
    // Only the worker stops the thread, and the thread completes every queued
    // request before it ends, so this wait ends.
    dx.mgmtDone.wait(l, [request] { return request->done; });
    return true;
}

} // namespace bip
