// Waiting for what the read thread hands on: a caller's own confirmation, or
// the next transaction of a receive queue.
#include "link_ops.h"

namespace {

using apil::ClientTsm;
using apil::Link;
using apil::Locked;
using apil::ServerTsm;

// Takes a confirmation out of its transaction; the caller holds the client
// table's lock.
APIL_RV take_confirmed(ClientTsm& t) {
    switch (t.state) {
    case apil::CLI_CONFIRMED:
    case apil::CLI_CONFIRMED_ABORTED:
        t.state = apil::CLI_OPEN;
        return APIL_RV_OK;
    case apil::CLI_CONFIRMED_ABORTING:
        t.state = apil::CLI_TAKEN_ABORTING;
        return APIL_RV_OK;
    default:
        return APIL_RV_UNEXPECTED;
    }
}

OSA_HANDLE own_semaphore(Link& l, uint32_t handle) {
    Locked lock(l.cli_lock);
    ClientTsm* t = apil::cli_record(l, handle);
    return t != nullptr ? t->sem : nullptr;
}

APIL_RV take_own(Link& l, uint32_t handle) {
    Locked lock(l.cli_lock);
    ClientTsm* t = apil::cli_record(l, handle);
    return t != nullptr ? take_confirmed(*t) : APIL_RV_UNEXPECTED;
}

APIL_RV take_queued_confirmation(Link& l, uint32_t* handle) {
    Locked lock(l.cli_lock);
    auto* t = static_cast<ClientTsm*>(PrtySQueueRemoveFirst(l.queue[apil::WAIT_CONFIRM - 1]));
    if (t == nullptr)
        return APIL_RV_UNEXPECTED;
    *handle = t->index + 1;
    return take_confirmed(*t);
}

// A transaction the peer aborted while it was queued is released here and
// never reaches a handler; when the link is gone the record is freed.
APIL_RV release_aborted(Link& l, uint32_t index, uint32_t id) {
    if (apil::send_srv_release(l, index, id) != APIL_RV_OK) {
        Locked lock(l.srv_lock);
        ServerTsm& t = l.srv[index];
        if (t.id == id && t.state == apil::SRV_RELEASE_SENT)
            apil::free_srv(t);
    }
    return APIL_RV_INDICATION_DROPPED;
}

APIL_RV take_queued_indication(Link& l, int kind, uint32_t* handle) {
    uint32_t index, id;
    {
        Locked lock(l.srv_lock);
        auto* t = static_cast<ServerTsm*>(PrtySQueueRemoveFirst(l.queue[kind - 1]));
        if (t == nullptr)
            return APIL_RV_INDICATION_DROPPED;
        if (t->state == apil::SRV_QUEUED || t->state == apil::SRV_UNCONF_QUEUED) {
            t->state =
                t->state == apil::SRV_QUEUED ? apil::SRV_HANDLING : apil::SRV_UNCONF_HANDLING;
            *handle = t->index + 1;
            return APIL_RV_OK;
        }
        if (t->state != apil::SRV_QUEUED_ABORTED)
            return APIL_RV_UNEXPECTED;
        t->state = apil::SRV_RELEASE_SENT;
        index = t->index;
        id = t->id;
    }
    return release_aborted(l, index, id);
}

} // namespace

namespace apil {

APIL_RV wait_kind(Link& l, int kind, int32_t ms, uint32_t* tsm) {
    OSA_HANDLE sem = kind == WAIT_OWN ? own_semaphore(l, *tsm) : l.queue_sem[kind - 1];
    if (sem == nullptr)
        return APIL_RV_INVALID_ARGUMENT;
    uint32_t result = OSAWaitForSemaphore(sem, ms);
    if (l.closing) {
        OSAReleaseSemaphore(sem, 1); // so that every other waiter wakes too
        return APIL_RV_LINK_CLOSING;
    }
    if (result != OSA_WAIT_OK)
        return APIL_RV_WAIT_FAILED;
    switch (kind) {
    case WAIT_OWN:
        return take_own(l, *tsm);
    case WAIT_CONFIRM:
        return take_queued_confirmation(l, tsm);
    default:
        return take_queued_indication(l, kind, tsm);
    }
}

} // namespace apil

extern "C" PLX_EXPORT APIL_RV ApWaitForConfirm(uint32_t* tsm, int32_t ms) {
    std::shared_ptr<apil::Link> link = apil::live_link();
    if (!link)
        return APIL_RV_UNEXPECTED;
    if (tsm == nullptr)
        return APIL_RV_INVALID_ARGUMENT;
    APIL_RV rv = apil::wait_kind(*link, apil::WAIT_OWN, ms, tsm);
    switch (rv) {
    case APIL_RV_OK:
    case APIL_RV_WAIT_FAILED:
    case APIL_RV_INVALID_ARGUMENT:
        return rv;
    case APIL_RV_LINK_CLOSING:
        return APIL_RV_CLOSING;
    default:
        return APIL_RV_UNEXPECTED;
    }
}
