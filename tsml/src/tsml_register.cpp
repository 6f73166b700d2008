// Registration: the checks of the register request, the user's tables, its
// port in the network layer, and the services it serves on that port.
#include "tsml_register.h"

#include <cinttypes>
#include <cstring>
#include <new>

#include "osa.h"
#include "plxenums.h"
#include "tsml_layer.h"
#include "tsml_limits.h"

namespace {

constexpr uint32_t kMaxTsms = 65535;
constexpr uint32_t kMaxPids = 65535;

// Bits of the services field that one application per port may serve.
constexpr uint8_t kExclusiveServices[5] = {0x9F, 0xFF, 0xFF, 0xC0, 0x17};

bool request_valid(const TSML_REGISTER_DATA* r) {
    return r->reserved1[0] == 0 && r->reserved1[1] == 0 && r->reserved1[2] == 0 &&
           in_range(r->num_client_tsms, 1, kMaxTsms) && in_range(r->num_server_tsms, 1, kMaxTsms) &&
           in_range(r->apdu_timeout, 1, kMaxTimeoutMs) && r->retries <= kMaxRetries &&
           r->segmentation <= PLX_SEGMENTATION_LAST && in_range(r->window_size, 1, kMaxWindowSize) &&
           in_range(r->max_segments, 2, kMaxSegments) &&
           in_range(r->segment_timeout, 1, kMaxTimeoutMs) && r->pid_capacity <= kMaxPids;
}

// A second server application on a port would never see the requests the
// first one takes, so it is refused, and the service says why: a refused
// application may not say it itself.
bool conflicts_on_port(const TSML_USER* user) {
    for (const TSML_USER* u = TsmlNextUser(0); u != nullptr; u = TsmlNextUser(u->user_id + 1)) {
        if (u == user || u->port != user->port)
            continue;
        const int bit = TsmlServicesConflict(u->services, user->services);
        if (bit < 0)
            continue;
        OSALogLimited(OSA_LOG_WARNING,
                      "TSML: Runtime: register refused, userID=%" PRIu32 ": userID=%" PRIu32
                      " already serves its services on the port (services-supported bit %d); "
                      "one server application per port",
                      user->user_id, u->user_id, bit);
        return true;
    }
    return false;
}

// Binds the user to its port: the process-identifier list and the services.
uint16_t bind_to_port(TSML_USER* user, const TSML_REGISTER_DATA* req) {
    user->pids = new (std::nothrow) uint32_t[req->pid_capacity == 0 ? 1 : req->pid_capacity];
    if (user->pids == nullptr)
        return TSML_STATUS_NO_RESOURCES;
    user->pid_capacity = req->pid_capacity;
    std::memcpy(user->services, req->services, sizeof user->services);
    return conflicts_on_port(user) ? TSML_STATUS_REGISTER_REFUSED : TSML_STATUS_OK;
}

void take_defaults(TSML_USER* user, const TSML_REGISTER_DATA* req) {
    user->defaults = TSML_DEFAULTS{req->apdu_timeout, req->retries,      req->segmentation,
                                   req->window_size,  req->max_segments, req->segment_timeout};
    std::memset(user->counters, 0, sizeof user->counters);
    user->registered_at = TsmlNow();
}

} // namespace

int TsmlServicesConflict(const uint8_t a[5], const uint8_t b[5]) {
    constexpr int kBitsPerOctet = 8;
    for (int i = 0; i < 5; ++i) {
        const unsigned shared = a[i] & b[i] & kExclusiveServices[i];
        for (int bit = 0; bit < kBitsPerOctet; ++bit)
            if ((shared & (0x80u >> bit)) != 0)
                return i * kBitsPerOctet + bit;
    }
    return -1;
}

uint16_t TsmlRegister(TSML_USER* user, const TSML_REGISTER_DATA* req, TSML_REGISTER_ACK_DATA* ack) {
    if (!request_valid(req))
        return TSML_STATUS_INVALID;
    user->version_major = req->version_major;
    user->version_minor = req->version_minor;
    OSALogLimited(OSA_LOG_INFO,
                  "TSML: Runtime: register request from a Pelorix v%u.%u application, "
                  "userID=%" PRIu32,
                  req->version_major, req->version_minor, user->user_id);
    if (!TsmTablesCreate(user, req->num_client_tsms, req->num_server_tsms))
        return TSML_STATUS_NO_RESOURCES;
    uint32_t status =
        TsmlNetOpenPort(req->port_id, &user->port, &user->own_addr, &user->port_max_apdu);
    if (status != 0)
        return static_cast<uint16_t>(status);
    user->max_apdu = user->port_max_apdu;
    uint16_t bound = bind_to_port(user, req);
    if (bound != TSML_STATUS_OK)
        return bound;
    take_defaults(user, req);
    ack->max_apdu = user->port_max_apdu;
    ack->own_addr = user->own_addr;
    ack->user_id = user->user_id;
    return TSML_STATUS_OK;
}
