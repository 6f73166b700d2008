// The transaction records of a user: one table of client records and one of
// server records, indexed as the library indexes its own, and the pool of the
// free server records.
#pragma once

#include <cstdint>

#include "tsm_apdu.h"
#include "tsm_segment.h"
#include "util_timer.h"

struct TSML_USER;

// States of a transaction machine; the server's AWAIT_RESPONSE and
// SEGMENTED_RESPONSE share the values of the client's AWAIT_CONFIRMATION and
// SEGMENTED_CONFIRMATION.
enum : uint32_t {
    TSM_IDLE = 16,
    TSM_SEGMENTED_REQUEST = 32,
    TSM_AWAIT = 48,
    TSM_SEGMENTED_ANSWER = 64,
};

// Who holds a record.
enum : uint32_t {
    TSM_FREE = 0,      // the library may start a transaction on it
    TSM_ACTIVE = 1,    // the service runs a transaction on it (server: allocated)
    TSM_DELIVERED = 2, // server: the application has the request and owes an answer
};

// The parameters of a transaction: a client's from its request message, a
// server's from the user's defaults when the record is allocated.
struct TSM_PARAMS {
    uint32_t max_apdu; // client: to send and accepted; server: own maximum
    uint32_t apdu_timeout;
    uint32_t retries;
    uint8_t accepts_segments; // client: segmented response accepted
    uint8_t window_size;      // own proposed window size
    uint16_t segmentation;    // 0 both, 1 transmit, 2 receive, 3 none
    uint32_t max_segments;    // own maximum segments accepted
    uint32_t segment_timeout;
};

struct TSML_TSM {
    char tag[4]; // "CLIP"/"CLIA" client free/active, "SRVP"/"SRVA" server
    uint32_t index;
    uint32_t id;
    uint32_t user;
    uint32_t state;
    uint32_t alloc;
    TSML_TSM* next_free;   // server records in the pool
    TSML_TSM* next_active; // client records on the active list
    TSML_TSM* prev_active;
    APDU_PATH path;
    uint8_t service_choice;
    uint8_t invoke_id;
    TSM_PARAMS params;
    // Server: what the request head said of the requester.
    uint32_t response_limit; // the smaller of its maximum APDU and the own
    uint32_t peer_max_segments;
    uint8_t peer_accepts_segments;
    TSM_STORE data;
    uint32_t retry_count;
    uint32_t segment_retry_count;
    uint32_t initial_seq; // counted beyond 255, so that it addresses the data
    uint8_t last_seq;
    uint8_t actual_window;
    bool all_sent;
    uint32_t final_count; // offset of the last segment from initial_seq
    UTIL_TIMER timer;
};

// Whether the transaction runs between the port, own address and peer of the path.
inline bool TsmSamePath(const TSML_TSM* tsm, const APDU_PATH& path) {
    return tsm->path.port == path.port && UtilCompNAddress(&tsm->path.peer, &path.peer) &&
           UtilCompNAddress(&tsm->path.own, &path.own);
}

// Allocates both tables with every record free and IDLE; false without memory.
bool TsmTablesCreate(TSML_USER* user, uint32_t clients, uint32_t servers);
// Ends every transaction of the user without a word to the peers or the
// application, and frees the tables.
void TsmTablesFree(TSML_USER* user);

// Management code 14: client count, IDLE twice, SEGMENTED_REQUEST,
// AWAIT_CONFIRMATION, SEGMENTED_CONFIRMATION; server count, free, IDLE,
// SEGMENTED_REQUEST, AWAIT_RESPONSE, SEGMENTED_RESPONSE.
constexpr uint32_t kTsmStateCounts = 12;
void TsmStateCounts(const TSML_USER* user, uint32_t counts[kTsmStateCounts]);

// The transaction requests 0x0C00, 0x0D00, 0x0D01 and 0x0E00 to 0x0E05 of a
// user, their length and TSM index already checked; returns the status of
// the ReqACK. A handler may keep the request buffer: *msg then holds a new
// one with the request's first 12 octets, for the ReqACK.
uint16_t TsmRequest(TSML_USER* user, uint16_t code, void** msg);
