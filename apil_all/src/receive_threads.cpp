// The receive threads: each takes the transactions of its queue and calls the
// API library's handler for it, one at a time, until the link closes.
#include <iterator>

#include "link_ops.h"

namespace {

using apil::ClientTsm;
using apil::Link;
using apil::Locked;
using apil::ThreadRole;

// The bound holds for each thread in turn, so stopping all four can take up to 4 * 3000 = 12000
// ms.
constexpr int32_t kReceiveThreadWaitMs = 3000;

// Only the closing link ends this loop; after a dropped indication or any other failure it waits
// again.
void unconf_body(Link& l) {
    for (;;) {
        uint32_t tsm = 0;
        APIL_RV rv = apil::wait_kind(l, apil::WAIT_UNCONF_IND, OSA_INFINITE, &tsm);
        if (rv == APIL_RV_LINK_CLOSING)
            return;
        if (rv == APIL_RV_OK)
            l.rx.unconf(tsm);
    }
}

// Stricter than unconf_body: a failed wait or a dropped indication is passed over, but any other
// failure ends the thread, as the closing link does.
void indication_loop(Link& l, int kind, AP_CONF_HANDLER handler) {
    for (;;) {
        uint32_t tsm = 0;
        APIL_RV rv = apil::wait_kind(l, kind, OSA_INFINITE, &tsm);
        if (rv == APIL_RV_OK)
            handler(tsm, APIL_RV_OK);
        else if (rv != APIL_RV_WAIT_FAILED && rv != APIL_RV_INDICATION_DROPPED)
            return;
    }
}

void conf_body(Link& l) {
    indication_loop(l, apil::WAIT_CONF_IND, l.rx.conf);
}

void multi_body(Link& l) {
    indication_loop(l, apil::WAIT_MULTI_IND, l.rx.multiple);
}

// The application state tells who asked: the API core or a management request.
void deliver_confirmation(Link& l, uint32_t tsm) {
    // Copied out under the lock so that the callbacks below run without it; a handler may then
    // call back into functions that take the client table's lock.
    uint32_t app_state;
    {
        Locked lock(l.cli_lock);
        ClientTsm* t = apil::cli_record(l, tsm);
        // The record may be gone by the time it is looked up again; there is then nobody to tell.
        if (t == nullptr)
            return;
        app_state = t->app_state;
    }
    if (app_state == TSM_ASTATE_ASYNC) {
        l.rx.confirm(APIL_RV_OK, tsm);
        return;
    }
    AP_IOR_CONFIRM_PROC ior = nullptr;
    // The pointer is read under the lock because closing clears it under the same one. A
    // confirmation with any other application state, or without a registered procedure, is
    // dropped. Note that ior takes the handle first, while confirm takes the result first.
    if (app_state == TSM_ASTATE_IOCTL) {
        Locked lock(l.rx.filter_lock);
        ior = l.rx.ior_confirm;
    }
    if (ior != nullptr)
        ior(tsm, APIL_RV_OK);
}

void confirm_body(Link& l) {
    for (;;) {
        uint32_t tsm = 0;
        APIL_RV rv = apil::wait_kind(l, apil::WAIT_CONFIRM, OSA_INFINITE, &tsm);
        if (rv == APIL_RV_LINK_CLOSING)
            return;
        if (rv == APIL_RV_OK)
            deliver_confirmation(l, tsm);
    }
}

// Ties a role to its thread function and to the name used in the log when the thread does not end.
// The role also gives the slot in rx.threads, role - 1.
struct ThreadPlan {
    ThreadRole role;
    void (*body)(Link&);
    const char* name;
};

// In the order the threads start; they stop in the opposite one.
constexpr ThreadPlan kThreads[] = {
    {apil::ROLE_UNCONF, unconf_body, "hUncReceiveThread"},
    {apil::ROLE_CONF, conf_body, "hSrvReceiveThread"},
    {apil::ROLE_MULTI, multi_body, "hMSrvReceiveThread"},
    {apil::ROLE_CONFIRM, confirm_body, "hConfirmExReceiveThread"},
};

// A thread is started only for a handler that was supplied; the default case stands for
// ROLE_CONFIRM.
bool wanted(const Link& l, ThreadRole role) {
    switch (role) {
    case apil::ROLE_UNCONF:
        return l.rx.unconf != nullptr;
    case apil::ROLE_CONF:
        return l.rx.conf != nullptr;
    case apil::ROLE_MULTI:
        return l.rx.multiple != nullptr;
    default:
        return l.rx.confirm != nullptr;
    }
}

} // namespace

namespace apil {

// A thread that does not end in time, or the one calling, is left to end on
// its own with the link it holds.
void stop_receive_threads(Link& l) {
    // The index is signed so that the loop can end below 0: it runs 3, 2, 1, 0.
    for (int i = static_cast<int>(std::size(kThreads)) - 1; i >= 0; --i) {
        const ThreadPlan& plan = kThreads[i];
        OSA_HANDLE& thread = l.rx.threads[plan.role - 1];
        if (thread == OSA_INVALID_HANDLE)
            continue;
        // A handler may close the link from its own receive thread. Waiting for itself could only
        // run into the timeout.
        if (apil::running_as(l, plan.role)) {
            apil::retire_thread(thread);
            continue;
        }
        // The handle is cleared whether or not the thread ended, so a second stop skips this slot.
        uint32_t result = apil::end_thread(thread, kReceiveThreadWaitMs);
        if (result != OSA_WAIT_OK)
            OSALogMessage(OSA_LOG_ERROR, "APIL: Wait for %s returns %s", plan.name,
                          result == OSA_WAIT_TIMEOUT ? "timeout" : "failure");
    }
}

} // namespace apil

namespace {

// On failure the threads already started keep running; the caller has to stop them.
bool start_threads(const std::shared_ptr<Link>& link) {
    for (const ThreadPlan& plan : kThreads) {
        if (!wanted(*link, plan.role))
            continue;
        OSA_HANDLE& thread = link->rx.threads[plan.role - 1];
        thread = apil::start_link_thread(link, plan.role, plan.body);
        if (thread == OSA_INVALID_HANDLE)
            return false;
    }
    link->rx.filter_lock = OSACreatePrivateMutex();
    return link->rx.filter_lock != OSA_INVALID_HANDLE;
}

bool threads_started(const Link& l) {
    for (OSA_HANDLE thread : l.rx.threads)
        if (thread != OSA_INVALID_HANDLE)
            return true;
    // With four null handlers no thread exists, yet the start succeeded; running covers that case.
    return l.rx.running;
}

} // namespace

extern "C" PLX_EXPORT BOOLEAN ApReceiveThreadsInit(AP_UNCONF_HANDLER unconf, AP_CONF_HANDLER conf,
                                                   AP_CONF_HANDLER multiple,
                                                   AP_CONFIRM_HANDLER confirm) {
    std::shared_ptr<Link> link = apil::live_link();
    if (!link || threads_started(*link) || link->rx.filter_lock != OSA_INVALID_HANDLE)
        return FALSE;
    // Stored before any thread starts, since wanted and the thread bodies read them.
    link->rx.unconf = unconf;
    link->rx.conf = conf;
    link->rx.multiple = multiple;
    link->rx.confirm = confirm;
    if (!start_threads(link)) {
        // Disconnecting comes first because the threads wait without a time limit and leave their
        // loops when the link closes.
        if (link->initialised)
            apil::disconnect(*link);
        apil::stop_receive_threads(*link);
        return FALSE;
    }
    link->rx.running = true;
    return TRUE;
}

extern "C" PLX_EXPORT void ApReceiveThreadsClose(void) {
    // Takes current_link rather than live_link, so that threads of a link no longer initialised
    // are still stopped.
    std::shared_ptr<Link> link = apil::current_link();
    if (link) {
        link->rx.running = false;
        if (link->initialised)
            apil::disconnect(*link);
        apil::stop_receive_threads(*link);
        AP_IOR_CLOSE_PROC ior_close;
        {
            // Fetching and clearing under one lock means a second close finds null and does not
            // call the procedure again. The call itself is made after the lock is left.
            Locked lock(link->rx.filter_lock);
            ior_close = link->rx.ior_close;
            link->rx.ior_confirm = nullptr;
            link->rx.ior_close = nullptr;
            link->rx.filter = nullptr;
            link->rx.app_filter = nullptr;
        }
        if (ior_close != nullptr)
            ior_close();
    }
    // Runs even without a link, to release the handles of threads that were left behind earlier
    // and have ended since.
    apil::reap_threads();
}
