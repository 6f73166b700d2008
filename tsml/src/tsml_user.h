// The process table: one user per registered application, indexed by its user
// ID, which is the connection slot of the server pipe.
#pragma once

#include <cstdint>

#include "tsml_net.h"
#include "tsml_pipelink.h"
#include "tsml_tsm.h"

// Defaults of new transactions: from the registration, changed by 0x0801.
struct TSML_DEFAULTS {
    uint32_t apdu_timeout;
    uint32_t retries;
    uint16_t segmentation;
    uint8_t window_size;
    uint32_t max_segments;
    uint32_t segment_timeout;
};

// Traffic counters of a user, in the order management code 12 reports them.
constexpr uint32_t kUserCounters = 21;

struct TSML_USER {
    uint32_t user_id;
    NL_PORT* port; // null until the port is opened
    NADDRESS own_addr;
    uint32_t port_max_apdu; // fixed at registration
    uint32_t max_apdu;      // changed by 0x0801
    uint8_t services[5];    // most significant bit first
    uint8_t version_major;
    uint8_t version_minor;
    uint32_t pid_capacity;
    uint32_t pid_count;
    uint32_t* pids;
    TSML_DEFAULTS defaults;
    uint32_t num_client_tsms;
    uint32_t num_server_tsms;
    TSML_TSM* client_tsms;
    TSML_TSM* server_tsms;
    TSML_TSM* server_pool;
    uint32_t registered_at; // seconds since 1970
    uint32_t counters[kUserCounters];
};

// The link version that made the rules strict: answers and aborts carry their
// priority, unused MAC octets must be 0, and the communication-control value
// 2 (initiation disabled) is known. Libraries before it keep the old rules.
constexpr int kStrictLinkVersion = 0x0401;

inline bool UserFollowsStrictLink(const TSML_USER* u) {
    return (u->version_major << 8 | u->version_minor) >= kStrictLinkVersion;
}

inline bool UserServes(const TSML_USER* u, uint32_t bit) {
    return bit < 40 && (u->services[bit / 8] & (0x80u >> (bit % 8))) != 0;
}

// The table of users sits below the transaction machines, which find their
// user here: it calls nothing above it. Ending a user's transactions and what
// else it holds is tsml_user_end.h's part.

// A blank entry for the slot; null without memory.
TSML_USER* TsmlUserCreate(uint32_t slot);
// Releases the port of an entry that is not installed and frees it; its
// transaction tables are already freed.
void TsmlUserDelete(TSML_USER* user);

TSML_USER* TsmlGetUser(uint32_t user_id);
// The next user from user_id on (inclusive), or null.
TSML_USER* TsmlNextUser(uint32_t user_id);
void TsmlInstallUser(TSML_USER* user);
// Takes the user of the slot out of the table; null when the slot has none.
TSML_USER* TsmlTakeUser(uint32_t user_id);
uint32_t TsmlUserCount(void);
