// The server transactions each requester and each host holds, so that one
// peer cannot take every transaction of an application: a peer that asks for
// segmented answers and never acknowledges a segment would otherwise lock out
// every other, and one that does so from many sockets of one host is bounded
// by what its host may hold.
#include <algorithm>
#include <array>
#include <cinttypes>
#include <cstring>
#include <map>
#include <tuple>

#include "osa.h"
#include "tsm_server.h"
#include "tsml_net.h"
#include "tsml_user.h"
#include "util_timer.h"

namespace {

constexpr uint32_t kWholePercent = 100;
// Whatever the share, a requester may always hold this many: an application
// with a handful of records serves a single client as before.
constexpr uint64_t kRequesterFloor = 4;

uint32_t g_requester_percent = kServerRequesterShareDefault;
uint32_t g_host_percent = kServerHostShareDefault;

// The user, the port and an address (the requester's or its host's),
// compared octet by octet.
using HolderKey = std::tuple<uint32_t, const NL_PORT*, std::array<uint8_t, sizeof(NADDRESS)>>;
using Holdings = std::map<HolderKey, uint32_t>;

Holdings g_by_requester;
Holdings g_by_host;

HolderKey key_of(uint32_t user_id, const NL_PORT* port, NADDRESS address) {
    address.form = 0;
    const size_t used = std::min<size_t>(address.mac_len, sizeof address.mac);
    std::fill(address.mac + used, address.mac + sizeof address.mac, uint8_t{0});
    std::array<uint8_t, sizeof(NADDRESS)> octets;
    std::memcpy(octets.data(), &address, sizeof address);
    return {user_id, port, octets};
}

HolderKey requester_key(uint32_t user_id, const APDU_PATH& path) {
    return key_of(user_id, path.port, path.peer);
}

HolderKey host_key(uint32_t user_id, const APDU_PATH& path) {
    return key_of(user_id, path.port, TsmlNetPeerHost(path.port, path.peer));
}

uint32_t share_of(const TSML_USER* user, uint32_t percent) {
    const uint64_t share = uint64_t{user->num_server_tsms} * percent / kWholePercent;
    return static_cast<uint32_t>(std::max(share, kRequesterFloor));
}

// A host may always hold what one of its requesters may.
uint32_t host_share_of(const TSML_USER* user) {
    return std::max(share_of(user, g_host_percent), share_of(user, g_requester_percent));
}

void let(Holdings& holdings, const HolderKey& key) {
    auto it = holdings.find(key);
    if (it != holdings.end() && --it->second == 0)
        holdings.erase(it);
}

bool holds(const Holdings& holdings, const HolderKey& key, uint32_t share) {
    auto it = holdings.find(key);
    return it != holdings.end() && it->second >= share;
}

void log_refusal(const char* holder, const APDU_PATH& path, uint32_t share, uint32_t user_id) {
    char requester[UTIL_NADDRESS_TEXT];
    UtilNAddressText(&path.peer, requester, sizeof requester);
    OSALogLimited(OSA_LOG_WARNING,
                  "TSML: %s %s holds %" PRIu32 " server TSMs of userID=%" PRIu32
                  ", its share; request aborted",
                  holder, requester, share, user_id);
}

} // namespace

void ServerSetRequesterShare(uint32_t percent) {
    g_requester_percent = std::clamp<uint32_t>(percent, 1, kWholePercent);
}

void ServerSetHostShare(uint32_t percent) {
    g_host_percent = std::clamp<uint32_t>(percent, 1, kWholePercent);
}

void ServerRequesterHolds(const TSML_TSM* tsm) {
    ++g_by_requester[requester_key(tsm->user, tsm->path)];
    ++g_by_host[host_key(tsm->user, tsm->path)];
}

void ServerRequesterLets(const TSML_TSM* tsm) {
    let(g_by_requester, requester_key(tsm->user, tsm->path));
    let(g_by_host, host_key(tsm->user, tsm->path));
}

bool ServerRequesterFull(const TSML_USER* user, const APDU_PATH& path) {
    const uint32_t share = share_of(user, g_requester_percent);
    if (holds(g_by_requester, requester_key(user->user_id, path), share)) {
        log_refusal("Requester", path, share, user->user_id);
        return true;
    }
    const uint32_t host_share = host_share_of(user);
    if (holds(g_by_host, host_key(user->user_id, path), host_share)) {
        log_refusal("Host of requester", path, host_share, user->user_id);
        return true;
    }
    return false;
}
