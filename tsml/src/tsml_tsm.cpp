// The transaction tables of a user and the requests that act on them.
#include "tsml_tsm.h"

#include <cstring>
#include <new>

#include "tsm_client.h"
#include "tsm_server.h"
#include "tsml_layer.h"
#include "tsml_user.h"

namespace {

// Gives a user its two arrays of transaction records, tears them down again, counts their states
// and hands requests to the client or server code. TsmTablesCreate makes every record IDLE and
// free and chains each array through next_free, but only the server chain gets a head,
// server_pool. TsmTablesFree relies on the counts in the user matching the arrays, because it ends
// each record before the memory goes. TsmRequest checks the worker first, then picks the handler
// by request code.
void init_records(TSML_TSM* table, uint32_t count, const char* tag, uint32_t user) {
    for (uint32_t i = 0; i < count; ++i) {
        TSML_TSM& t = table[i];
        std::memcpy(t.tag, tag, sizeof t.tag);
        t.index = i;
        t.id = 0;
        t.user = user;
        t.state = TSM_IDLE;
        t.alloc = TSM_FREE;
        t.next_free = i + 1 < count ? &table[i + 1] : nullptr;
    }
}

// Ends a record's transaction without a word to anyone.
void drop_record(TSML_TSM& t) {
    // The timer sits inside the record, so it has to stop before the table is deleted; idle
    // records pass through here too.
    TsmStopTimer(&t);
    StoreFree(&t.data);
    if (TsmIsClient(&t))
        ClientDeactivate(&t);
    else
        ServerUnindex(&t);
}

// Counts a record in the four counters IDLE, SEGMENTED_REQUEST, AWAIT and
// SEGMENTED_ANSWER.
void count_state(uint32_t* idle_first, uint32_t state) {
    // A value that is none of the four states is left uncounted. TSM_AWAIT, 48, gives 48 / 16 - 1
    // = 2, the third counter.
    if (state >= TSM_IDLE && state <= TSM_SEGMENTED_ANSWER && state % TSM_IDLE == 0)
        idle_first[state / TSM_IDLE - 1] += 1;
}

} // namespace

bool TsmTablesCreate(TSML_USER* user, uint32_t clients, uint32_t servers) {
    user->client_tsms = new (std::nothrow) TSML_TSM[clients]();
    user->server_tsms = new (std::nothrow) TSML_TSM[servers]();
    // The counts of a blank user are still zero here, so TsmTablesFree walks no records and just
    // deletes whichever array was allocated.
    if (user->client_tsms == nullptr || user->server_tsms == nullptr) {
        TsmTablesFree(user);
        return false;
    }
    user->num_client_tsms = clients;
    user->num_server_tsms = servers;
    init_records(user->client_tsms, clients, "CLIP", user->user_id);
    init_records(user->server_tsms, servers, "SRVP", user->user_id);
    user->server_pool = user->server_tsms;
    return true;
}

void TsmTablesFree(TSML_USER* user) {
    for (uint32_t i = 0; i < user->num_client_tsms; ++i)
        drop_record(user->client_tsms[i]);
    for (uint32_t i = 0; i < user->num_server_tsms; ++i)
        drop_record(user->server_tsms[i]);
    delete[] user->client_tsms;
    delete[] user->server_tsms;
    user->client_tsms = nullptr;
    user->server_tsms = nullptr;
    user->server_pool = nullptr;
    user->num_client_tsms = 0;
    user->num_server_tsms = 0;
}

void TsmStateCounts(const TSML_USER* user, uint32_t counts[kTsmStateCounts]) {
    std::memset(counts, 0, sizeof(uint32_t) * kTsmStateCounts);
    counts[0] = user->num_client_tsms;
    for (uint32_t i = 0; i < user->num_client_tsms; ++i)
        count_state(counts + 2, user->client_tsms[i].state);
    // Clients report IDLE a second time in place of a free count; for servers the free count is
    // taken from the pool, not from the states.
    counts[1] = counts[2];
    counts[6] = user->num_server_tsms;
    for (const TSML_TSM* t = user->server_pool; t != nullptr; t = t->next_free)
        counts[7] += 1;
    for (uint32_t i = 0; i < user->num_server_tsms; ++i)
        count_state(counts + 8, user->server_tsms[i].state);
}

uint16_t TsmRequest(TSML_USER* user, uint16_t code, void** msg) {
    g_tsml.worker.check();
    switch (code) {
    case HIGH_REQ_CONF_SERV:
        return TsmConfServRequest(user, msg);
    case HIGH_REQ_UNCONF_SERV:
        return TsmUnconfServRequest(user, *msg);
    case HIGH_REQ_ABORT_CLI:
        return TsmAbortCliRequest(user, *msg);
    case HIGH_REQ_SRV_RELEASE:
    case HIGH_REQ_UNCONF_RELEASE:
        return TsmServerRelease(user, code, *msg);
    default:
        return TsmServerAnswer(user, code, msg);
    }
}
