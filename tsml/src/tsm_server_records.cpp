// The server records of a user: the pool, matching, and the messages that
// hand a transaction to the application or tell it of its end.
#include <cstring>
#include <unordered_map>

#include "tsm_server.h"
#include "tsml_user.h"
#include "util_timer.h"

namespace {

// The priority travels in the first octet of params, the same place TsmServerAnswer reads it from.
constexpr uint32_t kMsgPriority = offsetof(TSML_MSG_HEADER, params);

// The running transactions of every user by requester and invoke ID, so that
// a request or segment finds its transaction without a scan of every record
// (a user may have 65,535 of them).
std::unordered_multimap<uint64_t, TSML_TSM*> g_running;

// Mixes invoke ID, network number, remote flag and MAC octets into a hash. Different requesters
// can get the same key, and user and port are not in it, so a hit is only a candidate that
// ServerFind has to compare in full.
uint64_t key_of(const APDU_PATH& path, uint8_t invoke_id) {
    constexpr uint64_t kMix = 0x100000001B3;
    const NADDRESS& peer = path.peer;
    uint64_t key = (uint64_t{invoke_id} << 32) ^ (uint64_t{peer.net} << 8) ^ peer.remote;
    for (uint32_t i = 0; i < peer.mac_len && i < sizeof peer.mac; ++i)
        key = (key ^ peer.mac[i]) * kMix;
    return key;
}

// Puts the record at the head of the free list, so the one returned last is taken first. The
// identifier is left alone, as ServerTake counts on from it.
void to_pool(TSML_TSM* tsm) {
    TSML_USER* user = TsmUser(tsm);
    std::memcpy(tsm->tag, "SRVP", sizeof tsm->tag);
    tsm->alloc = TSM_FREE;
    tsm->next_free = user->server_pool;
    user->server_pool = tsm;
}

// The parameters of a confirmed request: the response limit, what the
// requester accepts, and the record's own.
void fill_transaction(const TSML_TSM* tsm, TSML_TRANS_PARAMS* p) {
    p->apdu_timeout = tsm->params.apdu_timeout;
    p->retries = tsm->params.retries;
    p->max_apdu = tsm->response_limit;
    p->segmented_accepted = tsm->peer_accepts_segments;
    p->window_size = tsm->params.window_size;
    p->segmentation = tsm->params.segmentation;
    p->max_segments = tsm->peer_max_segments;
    p->segment_timeout = tsm->params.segment_timeout;
}

} // namespace

TSML_TSM* ServerTake(TSML_USER* user) {
    TSML_TSM* tsm = user->server_pool;
    if (tsm == nullptr)
        return nullptr;
    user->server_pool = tsm->next_free;
    tsm->next_free = nullptr;
    std::memcpy(tsm->tag, "SRVA", sizeof tsm->tag);
    tsm->alloc = TSM_ACTIVE;
    // The identifier skips 0 when it wraps: 4294967295 is followed by 1.
    tsm->id = tsm->id == UINT32_MAX ? 1 : tsm->id + 1;
    const TSML_DEFAULTS& d = user->defaults;
    tsm->params = TSM_PARAMS{user->max_apdu, d.apdu_timeout, d.retries,      0,
                             d.window_size,  d.segmentation, d.max_segments, d.segment_timeout};
    tsm->state = TSM_IDLE;
    return tsm;
}

// The key is computed again in ServerUnindex, so peer address and invoke ID must not change while
// the record is indexed.
void ServerIndex(TSML_TSM* tsm) {
    g_running.emplace(key_of(tsm->path, tsm->invoke_id), tsm);
    ServerRequesterHolds(tsm);
}

// Finding no entry is normal: unconfirmed requests are never indexed, and a record freed while
// delivered comes here a second time on its release. The requester's share is given back only
// together with an erased entry, so it cannot be returned twice.
void ServerUnindex(TSML_TSM* tsm) {
    auto [first, last] = g_running.equal_range(key_of(tsm->path, tsm->invoke_id));
    for (auto it = first; it != last; ++it) {
        if (it->second == tsm) {
            g_running.erase(it);
            ServerRequesterLets(tsm);
            return;
        }
    }
}

void ServerFree(TSML_TSM* tsm) {
    ServerUnindex(tsm);
    TsmStopTimer(tsm);
    StoreFree(&tsm->data);
    tsm->state = TSM_IDLE;
    if (tsm->alloc == TSM_ACTIVE)
        to_pool(tsm);
}

void ServerRelease(TSML_TSM* tsm) {
    // The application gives up its hold, and ServerFree then puts the record into the pool.
    tsm->alloc = TSM_ACTIVE;
    ServerFree(tsm);
}

TSML_TSM* ServerFind(TSML_USER* user, const APDU_PATH& path, uint8_t invoke_id) {
    auto [first, last] = g_running.equal_range(key_of(path, invoke_id));
    for (auto it = first; it != last; ++it) {
        TSML_TSM* t = it->second;
        // A record aborted towards the application stays indexed in TSM_IDLE until its release, so
        // the state has to be tested; otherwise a new request could be matched to a finished
        // transaction.
        if (t->user == user->user_id && t->alloc != TSM_FREE && t->state != TSM_IDLE &&
            t->invoke_id == invoke_id && TsmSamePath(t, path))
            return t;
    }
    return nullptr;
}

// An unconfirmed request carries no transaction parameters.
void ServerDeliver(TSML_TSM* tsm, uint16_t code, void* msg) {
    if (msg == nullptr) {
        TsmAllocFailed(tsm);
        ServerFree(tsm);
        return;
    }
    const bool confirmed = code == LOW_REQ_CONF_SERV_IND;
    TsmSetMessageHead(msg, tsm, code);
    TSML_TRANS_PARAMS p{};
    p.priority = tsm->path.priority;
    p.service_choice = tsm->service_choice;
    // The application sees the state as it is now, so callers set TSM_AWAIT before they deliver a
    // confirmed request.
    p.tsm_state = static_cast<uint16_t>(tsm->state);
    p.own_addr = tsm->path.own;
    p.peer_addr = tsm->path.peer;
    if (confirmed)
        fill_transaction(tsm, &p);
    std::memcpy(static_cast<TSML_MSG_HEADER*>(msg)->params, &p, sizeof p);
    if (!TsmWriteToUser(tsm, msg)) {
        if (confirmed)
            TsmSendAbort(tsm, PLX_ABORT_PREEMPTED_BY_HIGHER_PRIORITY_TASK);
        ServerFree(tsm);
        return;
    }
    // Set only after the message was written. In the failure paths above the record is still
    // TSM_ACTIVE, so ServerFree returns it to the pool.
    tsm->alloc = TSM_DELIVERED;
    TsmCount(tsm, CNT_SRV_INDICATIONS);
}
// The record stays TSM_DELIVERED but goes to TSM_IDLE, so a late answer gets
// TSML_STATUS_NO_TRANSACTION and either release code is accepted.
void ServerAbortToApp(TSML_TSM* tsm, uint8_t reason) {
    TsmStopTimer(tsm);
    tsm->state = TSM_IDLE;
    void* msg = TsmNewMessage(tsm, LOW_REQ_ABORT, 1);
    if (msg == nullptr) {
        TsmAllocFailed(tsm);
        // The application cannot be told, so the record goes back to the pool at once. A later
        // answer or release from the application fails on the allocation state, or on the
        // identifier if the record was taken again.
        ServerRelease(tsm);
        return;
    }
    auto* octets = static_cast<uint8_t*>(msg);
    octets[kMsgPriority] = tsm->path.priority;
    octets[TSML_MSG_HEADER_SIZE] = reason;
    TsmWriteToUser(tsm, msg);
}
