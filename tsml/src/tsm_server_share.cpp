// The server transactions each requester holds, so that one requester (an
// address and port on one of the service's ports) cannot take every
// transaction of an application: a peer that asks for segmented answers and
// never acknowledges a segment would otherwise lock out every other.
#include <algorithm>
#include <array>
#include <cinttypes>
#include <cstring>
#include <map>
#include <tuple>

#include "osa.h"
#include "tsm_server.h"
#include "tsml_user.h"
#include "util_timer.h"

namespace {

constexpr uint32_t kWholePercent = 100;
// Whatever the share, a requester may always hold this many: an application
// with a handful of records serves a single client as before.
constexpr uint64_t kRequesterFloor = 4;

uint32_t g_share_percent = kServerRequesterShareDefault;

// The user, the port and the requester's address, compared octet by octet.
using RequesterKey = std::tuple<uint32_t, const NL_PORT*, std::array<uint8_t, sizeof(NADDRESS)>>;

std::map<RequesterKey, uint32_t> g_held;

RequesterKey key_of(uint32_t user_id, const APDU_PATH& path) {
    NADDRESS peer = path.peer;
    peer.form = 0;
    const size_t used = std::min<size_t>(peer.mac_len, sizeof peer.mac);
    std::fill(peer.mac + used, peer.mac + sizeof peer.mac, uint8_t{0});
    std::array<uint8_t, sizeof(NADDRESS)> octets;
    std::memcpy(octets.data(), &peer, sizeof peer);
    return {user_id, path.port, octets};
}

uint32_t share_of(const TSML_USER* user) {
    const uint64_t share = uint64_t{user->num_server_tsms} * g_share_percent / kWholePercent;
    return static_cast<uint32_t>(std::max(share, kRequesterFloor));
}

} // namespace

void ServerSetRequesterShare(uint32_t percent) {
    g_share_percent = std::clamp<uint32_t>(percent, 1, kWholePercent);
}

void ServerRequesterHolds(const TSML_TSM* tsm) {
    ++g_held[key_of(tsm->user, tsm->path)];
}

void ServerRequesterLets(const TSML_TSM* tsm) {
    auto it = g_held.find(key_of(tsm->user, tsm->path));
    if (it != g_held.end() && --it->second == 0)
        g_held.erase(it);
}

bool ServerRequesterFull(const TSML_USER* user, const APDU_PATH& path) {
    auto it = g_held.find(key_of(user->user_id, path));
    const uint32_t share = share_of(user);
    if (it == g_held.end() || it->second < share)
        return false;
    char requester[UTIL_NADDRESS_TEXT];
    UtilNAddressText(&path.peer, requester, sizeof requester);
    OSALogLimited(OSA_LOG_WARNING,
                  "TSML: Requester %s holds %" PRIu32 " server TSMs of userID=%" PRIu32
                  ", its share; request aborted",
                  requester, share, user->user_id);
    return true;
}
