// The client transaction table: requests of the application, from their
// opening to their close.
#include <cinttypes>
#include <cstring>

#include "link_ops.h"
#include "plxenums.h"
#include "tsm_access.h"

namespace {

using apil::ApduValues;
using apil::ClientTsm;
using apil::Link;
using apil::Locked;

// An unconfirmed request takes no segment count from the properties, so a zero count is refused
// for confirmed requests only.
APIL_RV check_props(const Link& l, const PELORIX_APDU_PROP* p, bool confirmed) {
    if (p == nullptr)
        return APIL_RV_OK;
    if ((p->Mask & APDU_PROP_BIT_MAX_APDU_LENGTH) != 0 &&
        (p->MaxAPDULength < apil::kMinApdu || p->MaxAPDULength > l.port_max_apdu))
        return APIL_RV_BAD_APDU_CONFIG;
    if (confirmed && (p->Mask & APDU_PROP_BIT_MAX_SEGMENTS_ACCEPTED) != 0 &&
        p->MaxSegmentsAccepted == 0)
        return APIL_RV_INVALID_ARGUMENT;
    return APIL_RV_OK;
}

// The own address must name one station; the peer a station of the own MAC
// kind when it is on the local network, or, for an unconfirmed request, a
// broadcast.
APIL_RV check_addresses(const Link& l, const NADDRESS* own, const NADDRESS* peer, bool confirmed) {
    if (peer == nullptr)
        return APIL_RV_INVALID_ARGUMENT;
    // Tested ahead of the general MAC checks so that this mistake gets its own result code.
    if (peer->remote != 0 && peer->net == NADDRESS_GLOBAL_NET && peer->mac_len != 0)
        return APIL_RV_BROADCAST_WITH_MAC;
    // Without an own address the link's address stands in, and it passes through the same checks.
    const NADDRESS& o = own != nullptr ? *own : l.own_addr;
    if (!apil::naddress_valid(o) || apil::naddress_broadcast(o))
        return APIL_RV_INVALID_ARGUMENT;
    // A MAC length of 0 means a broadcast, which a confirmed request cannot use since it needs one
    // station to answer.
    if (peer->mac_len > NADDRESS_MAX_MAC || (confirmed && peer->mac_len == 0))
        return APIL_RV_INVALID_ARGUMENT;
    // Equal MAC lengths stand for the same kind of network: an own MAC of 6 octets with a local
    // peer of 1 is refused. A remote peer lies on another network and may differ.
    if (peer->remote == 0 && peer->mac_len != 0 && o.mac_len != 0 && peer->mac_len != o.mac_len)
        return APIL_RV_INVALID_ARGUMENT;
    return APIL_RV_OK;
}

// Call with cli_lock held. The record comes back tagged as used but without a new state, so the
// caller sets the state and remaining fields before it lets go of the lock.
ClientTsm* take_record(Link& l, const NADDRESS* own, const NADDRESS& peer, uint8_t priority,
                       uint8_t service_choice) {
    auto* t = static_cast<ClientTsm*>(PoolAlloc(l.cli_pool));
    if (t == nullptr) {
        OSALogMessage(OSA_LOG_ERROR, "TSML: Cannot allocate client TSM userID=%" PRIu32, l.user_id);
        return nullptr;
    }
    std::memcpy(t->tag, apil::kCliUsedTag, 4);
    // The identifier changes with each use of the record, while the handle stays index + 1. After
    // UINT32_MAX it continues at 1, leaving out 0.
    t->id = t->id == UINT32_MAX ? 1 : t->id + 1;
    t->own = own != nullptr ? *own : l.own_addr;
    t->peer = peer;
    t->priority = priority;
    t->service_choice = service_choice;
    t->term_code = 0;
    return t;
}

void set_apdu_values(ClientTsm& t, const ApduValues& v) {
    t.max_apdu = v.max_apdu;
    t.segmentation = v.segmentation;
    t.max_segs = v.max_segs;
    t.max_segs_send = v.max_segs_send;
    t.window_size = static_cast<uint8_t>(v.window_size);
    t.seg_timeout = v.seg_timeout;
    t.apdu_timeout = v.apdu_timeout;
    t.retries = v.retries;
    // Only the receiving direction counts: support for both or for receiving gives 1, transmitting
    // alone or none gives 0.
    t.segmented_accepted = v.segmentation == PLX_SEGMENTATION_SEGMENTED_BOTH ||
                                   v.segmentation == PLX_SEGMENTATION_SEGMENTED_RECEIVE
                               ? 1
                               : 0;
}

void hand_out(const ClientTsm& t, uint32_t* handle, TSM_INFO* info) {
    *handle = t.index + 1;
    if (info != nullptr)
        apil::fill_cli_info(t, *info);
}

APIL_RV check_open(const Link& l, const NADDRESS* own, const NADDRESS* peer,
                   const PELORIX_APDU_PROP* props, const uint32_t* handle, bool confirmed) {
    if (handle == nullptr)
        return APIL_RV_INVALID_ARGUMENT;
    APIL_RV rv = check_props(l, props, confirmed);
    return rv != APIL_RV_OK ? rv : check_addresses(l, own, peer, confirmed);
}

} // namespace

namespace apil {

// Valid handles run from 1 to num_cli, so handle 1 is l.cli[0]. The tag then rejects a record that
// is in range but free.
ClientTsm* cli_record(Link& l, uint32_t handle) {
    if (handle == 0 || handle > l.num_cli)
        return nullptr;
    ClientTsm& t = l.cli[handle - 1];
    return std::memcmp(t.tag, kCliUsedTag, 4) == 0 ? &t : nullptr;
}

// Releases an answer still held by the record, then returns the record to the pool. It is listed
// last, once its fields are reset. The identifier is left alone because take_record counts on from
// it.
void free_cli(Link& l, ClientTsm& t) {
    std::memcpy(t.tag, kCliFreeTag, 4);
    t.state = CLI_FREE;
    t.app_state = 0;
    t.user_data = 0;
    t.async = false;
    TlBufferFree(&t.answer);
    ListAddFirst(&l.cli_pool->free, &t);
}

// Returns the semaphore to release without releasing it. A synchronous request has a waiter on the
// record's own semaphore; an asynchronous one is first queued by priority for the confirmation
// thread, so that the entry is there when that thread wakes.
OSA_HANDLE queue_for_client(Link& l, ClientTsm& t, uint8_t priority) {
    if (!t.async)
        return t.sem;
    PrtySQueueAdd(l.queue[WAIT_CONFIRM - 1], &t, priority);
    return l.queue_sem[WAIT_CONFIRM - 1];
}

void wake_client(Link& l, ClientTsm& t, uint8_t priority) {
    OSAReleaseSemaphore(queue_for_client(l, t, priority), 1);
}

} // namespace apil

extern "C" PLX_EXPORT APIL_RV TSMClientOpen(const NADDRESS* own, const NADDRESS* peer,
                                            uint8_t priority, uint8_t service_choice,
                                            const PELORIX_APDU_PROP* props, uintptr_t user_data,
                                            BOOLEAN async, uint32_t app_state, uint32_t* tsm,
                                            TSM_INFO* info) {
    std::shared_ptr<Link> link = apil::live_link();
    if (!link)
        return APIL_RV_NOT_INITIALIZED;
    APIL_RV rv = check_open(*link, own, peer, props, tsm, true);
    if (rv != APIL_RV_OK)
        return rv;
    // Fetched before cli_lock is taken: props_lock may be held for a whole exchange with the
    // service, and waiting for it under cli_lock would stall the table.
    ApduValues values = apil::apdu_values(*link, props);
    // 0 means as many as are accepted: with max_segs 16 and no own limit, 16 is stored.
    if (values.max_segs_send == 0)
        values.max_segs_send = values.max_segs;
    // Held until the return, so the record is complete and its handle written before another
    // holder of the lock can see it.
    Locked lock(link->cli_lock);
    ClientTsm* t = take_record(*link, own, *peer, priority, service_choice);
    if (t == nullptr)
        return APIL_RV_NO_RESOURCES;
    t->async = async != 0;
    t->app_state = app_state;
    t->user_data = user_data;
    set_apdu_values(*t, values);
    t->state = apil::CLI_OPEN;
    hand_out(*t, tsm, info);
    return APIL_RV_OK;
}

extern "C" PLX_EXPORT APIL_RV TSMCliUnconfOpen(const NADDRESS* own, const NADDRESS* peer,
                                               uint8_t priority, uint8_t service_choice,
                                               const PELORIX_APDU_PROP* props, uint32_t* tsm,
                                               TSM_INFO* info) {
    std::shared_ptr<Link> link = apil::live_link();
    if (!link)
        return APIL_RV_NOT_INITIALIZED;
    APIL_RV rv = check_open(*link, own, peer, props, tsm, false);
    if (rv != APIL_RV_OK)
        return rv;
    // An unconfirmed request is one APDU: only its length matters.
    ApduValues values{};
    // Everything but the length stays zero in the record, whatever the properties or defaults say.
    values.max_apdu = apil::apdu_values(*link, props).max_apdu;
    Locked lock(link->cli_lock);
    ClientTsm* t = take_record(*link, own, *peer, priority, service_choice);
    if (t == nullptr)
        return APIL_RV_NO_RESOURCES;
    t->async = false;
    t->app_state = 0;
    t->user_data = 0;
    set_apdu_values(*t, values);
    // The zeroed segmentation value reads as support for both directions, for which
    // set_apdu_values has just stored 1, so it is cleared afterwards.
    t->segmented_accepted = 0;
    t->state = apil::CLI_UNCONF_OPEN;
    hand_out(*t, tsm, info);
    return APIL_RV_OK;
}

// An open request is freed at once. One whose abort is still unanswered only changes state, and
// its record stays in use after TRUE is returned. Any other state is refused and left unchanged.
extern "C" PLX_EXPORT BOOLEAN TSMClientClose(uint32_t tsm) {
    return apil::with_client(tsm, [](Link& l, ClientTsm& t) {
        if (t.state == apil::CLI_OPEN)
            apil::free_cli(l, t);
        else if (t.state == apil::CLI_TAKEN_ABORTING)
            t.state = apil::CLI_CLOSE_ABORTING; // freed when the abort is answered
        else
            return false;
        return true;
    });
}

extern "C" PLX_EXPORT BOOLEAN TSMCliUnconfClose(uint32_t tsm) {
    return apil::with_client(tsm, [](Link& l, ClientTsm& t) {
        // Once the request has left this state, closing it here is refused, as is closing a
        // confirmed request.
        if (t.state != apil::CLI_UNCONF_OPEN)
            return false;
        apil::free_cli(l, t);
        return true;
    });
}

extern "C" PLX_EXPORT BOOLEAN TlGetCliTsmInfo(uint32_t tsm, TSM_INFO* info) {
    return info != nullptr && apil::with_client(tsm, [info](Link&, ClientTsm& t) {
               apil::fill_cli_info(t, *info);
               return true;
           });
}

extern "C" PLX_EXPORT BOOLEAN TlSetCliTsmAstate(uint32_t tsm, uint32_t app_state) {
    return apil::with_client(tsm, [app_state](Link&, ClientTsm& t) {
        t.app_state = app_state;
        return true;
    });
}

// Moves the answer to the caller, who must free it from then on. Whatever out held before is
// overwritten, not freed.
extern "C" PLX_EXPORT BOOLEAN TlReleaseCliTsmData(uint32_t tsm, TL_BUFFER* out) {
    return out != nullptr && apil::with_client(tsm, [out](Link&, ClientTsm& t) {
               *out = t.answer;
               // Without this reset free_cli would free the buffer the caller now owns.
               TlBufferInit(&t.answer);
               return true;
           });
}
