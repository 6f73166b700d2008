// Starting the link: the check of the start record, registration with the
// service, the version check and the defaults of new transactions.
#include <cinttypes>
#include <cstring>

#include "link.h"
#include "link_ops.h"

namespace {

using apil::Link;

constexpr uint32_t kMaxTsms = 65535;
// Services before 4.2 do not speak this link's dialect.
constexpr uint32_t kOldestRefusedVersion = 0x401;

// A max_apdu of 0 passes and stands for the service's own maximum; otherwise 49 is refused and 50
// accepted. A zero max_segs has its own result code, reported only when the other values are in
// order.
APIL_RV check_init(const TL_INIT_DATA* init) {
    if (init == nullptr || init->num_cli_tsm < 1 || init->num_cli_tsm > kMaxTsms ||
        init->num_srv_tsm < 1 || init->num_srv_tsm > kMaxTsms ||
        (init->max_apdu != 0 && init->max_apdu < apil::kMinApdu))
        return APIL_RV_INVALID_ARGUMENT;
    if (init->max_segs == 0)
        return APIL_RV_BAD_APDU_CONFIG;
    return APIL_RV_OK;
}

// The maximum APDU length is not part of this message; send_max_apdu sends it once the link is
// registered. Segmentation is narrowed to 16 bits here, while the link's defaults keep the full
// value.
TSML_REGISTER_MSG register_request(const TL_INIT_DATA& init) {
    TSML_REGISTER_MSG m{};
    m.code = HIGH_REQ_REGISTER;
    TSML_REGISTER_DATA& d = m.data;
    d.version_major = TSML_LIBRARY_VERSION_MAJOR;
    d.version_minor = TSML_LIBRARY_VERSION_MINOR;
    d.port_id = init.port_id;
    std::memcpy(d.services, init.services, sizeof d.services);
    d.num_client_tsms = init.num_cli_tsm;
    d.num_server_tsms = init.num_srv_tsm;
    d.apdu_timeout = init.apdu_timeout;
    d.retries = init.retries;
    d.segmentation = static_cast<uint16_t>(init.segmentation);
    d.window_size = init.window_size;
    d.max_segments = init.max_segs;
    d.segment_timeout = init.seg_timeout;
    d.pid_capacity = init.pid_capacity;
    return m;
}

// Must run before the read thread starts, because that thread reads these defaults. The remote and
// net parts of the own address are cleared whatever the service sent.
void keep_registration(Link& l, const TL_INIT_DATA& init, const TSML_REGISTER_ACK_DATA& ack) {
    l.user_id = ack.user_id;
    l.own_addr = ack.own_addr;
    l.own_addr.remote = 0;
    l.own_addr.net = 0;
    l.port_max_apdu = ack.max_apdu;
    apil::ApduDefaults& d = l.defaults;
    // The smaller value wins, and 0 means no wish: with 480 from the service, a configured 1024
    // gives 480, 206 gives 206 and 0 gives 480.
    d.max_apdu = init.max_apdu != 0 && init.max_apdu < ack.max_apdu ? init.max_apdu : ack.max_apdu;
    d.retries = init.retries;
    d.apdu_timeout = init.apdu_timeout;
    d.segmentation = init.segmentation;
    d.max_segs = init.max_segs;
    d.max_segs_send = init.max_segs_send;
    d.window_size = init.window_size;
    d.seg_timeout = init.seg_timeout;
}

bool version_accepted(const TSML_REGISTER_ACK_DATA& ack) {
    // Major and minor form one number, so 4.1 is 4 * 256 + 1 = 0x401 and refused, while 4.2 is
    // 0x402 and accepted. There is no upper limit.
    uint32_t version = ack.version_major * 256u + ack.version_minor;
    if (version > kOldestRefusedVersion)
        return true;
    OSALogMessage(OSA_LOG_ERROR,
                  "TSML: Inconsistent versions: Library is v%u.%u, Runtime is v%u.%u",
                  TSML_LIBRARY_VERSION_MAJOR, TSML_LIBRARY_VERSION_MINOR, ack.version_major,
                  ack.version_minor);
    return false;
}

// A configured maximum APDU length becomes the service's default too.
bool send_max_apdu(Link& l) {
    // Only the property named in Mask is meant to change; the others stay zero. The value sent is
    // the default already capped by keep_registration, not the raw configured one.
    PELORIX_APDU_PROP props{};
    props.Mask = APDU_PROP_BIT_MAX_APDU_LENGTH;
    props.MaxAPDULength = l.defaults.max_apdu;
    return apil::set_apdu_properties(l, props);
}

} // namespace

// The link stays local until the last step, so a failed start never becomes visible to other
// calls. Before the read thread runs, returning is enough to release it; afterwards that thread
// holds a reference too, and the failure paths must disconnect to end it.
extern "C" PLX_EXPORT APIL_RV TlInit(const TL_INIT_DATA* init) {
    apil::reap_threads();
    APIL_RV rv = check_init(init);
    if (rv != APIL_RV_OK)
        return rv;
    if (apil::current_link())
        return APIL_RV_NOT_INITIALIZED; // a link is up already
    std::shared_ptr<Link> link = apil::build_link(*init);
    if (!link)
        return APIL_RV_NO_RESOURCES;
    TSML_REGISTER_ACK_DATA ack{};
    rv = apil::connect_and_register(*link, register_request(*init), ack);
    if (rv != APIL_RV_OK)
        return rv;
    // The order matters: the read thread may use the defaults at once, and the two steps after it,
    // the disconnect and the property request, need it to receive their answers.
    keep_registration(*link, *init, ack);
    rv = apil::start_reading(link);
    if (rv != APIL_RV_OK)
        return rv;
    OSALogMessage(OSA_LOG_INFO,
                  "TSML: Library: registered with Pelorix runtime v%u.%u, userID=%" PRIu32,
                  ack.version_major, ack.version_minor, ack.user_id);
    if (!version_accepted(ack)) {
        apil::disconnect(*link);
        return APIL_RV_INCONSISTENT_VERSIONS;
    }
    // With max_apdu 0 the default is the service's own value, so there is nothing to tell it.
    if (init->max_apdu != 0 && !send_max_apdu(*link)) {
        apil::disconnect(*link);
        return APIL_RV_UNEXPECTED;
    }
    // Set before the link is installed, so that live_link accepts it from the moment other threads
    // can find it.
    link->initialised = true;
    apil::install_link(std::move(link));
    return APIL_RV_OK;
}
