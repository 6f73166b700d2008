// 0x0801: the APDU properties an application sets for its later transactions.
#include "plxenums.h"
#include "tsml_limits.h"
#include "tsml_requests.h"
#include "tsml_user.h"

namespace {

// The loop in TsmlSetApduProperties stops at this bit, so a mask bit above it is ignored rather
// than refused.
constexpr uint16_t kLastBit = TSML_PROP_RETRIES; // 0x80 (segments to send) stays with the library

// Checks the property of one mask bit and stores it; false when out of range.
bool apply(TSML_USER* u, const TSML_APDU_PROPERTIES* p, uint16_t bit) {
    TSML_DEFAULTS& d = u->defaults;
    switch (bit) {
    case TSML_PROP_MAX_APDU:
        // The upper bound is the port's own limit, so the same value can pass on one port and fail
        // on another.
        if (!in_range(p->max_apdu, kMinApdu, u->port_max_apdu))
            return false;
        u->max_apdu = p->max_apdu;
        return true;
    case TSML_PROP_SEGMENTATION:
        if (p->segmentation > PLX_SEGMENTATION_LAST)
            return false;
        d.segmentation = p->segmentation;
        return true;
    case TSML_PROP_MAX_SEGMENTS:
        if (!in_range(p->max_segments, 2, kMaxSegments))
            return false;
        d.max_segments = p->max_segments;
        return true;
    case TSML_PROP_WINDOW_SIZE:
        // The range is checked before the cast below: 257 cast to eight bits first would become 1
        // and pass.
        if (!in_range(p->window_size, 1, kMaxWindowSize))
            return false;
        d.window_size = static_cast<uint8_t>(p->window_size);
        return true;
    case TSML_PROP_SEGMENT_TIMEOUT:
        if (!in_range(p->segment_timeout, 1, kMaxTimeoutMs))
            return false;
        d.segment_timeout = p->segment_timeout;
        return true;
    case TSML_PROP_APDU_TIMEOUT:
        if (!in_range(p->apdu_timeout, 1, kMaxTimeoutMs))
            return false;
        d.apdu_timeout = p->apdu_timeout;
        return true;
    // Any bit up to kLastBit without a case of its own lands here, so a new property needs its
    // case before this one.
    default: // TSML_PROP_RETRIES
        if (p->retries > kMaxRetries)
            return false;
        d.retries = p->retries;
        return true;
    }
}

} // namespace

// Properties are stored one at a time from the lowest bit up. When one is out of range, those of
// lower bits are already in force and those of higher bits are not looked at. A mask of 0 changes
// nothing and returns OK.
uint16_t TsmlSetApduProperties(TSML_USER* user, const TSML_APDU_PROPERTIES* props) {
    for (uint16_t bit = TSML_PROP_MAX_APDU; bit <= kLastBit; bit = static_cast<uint16_t>(bit << 1))
        if ((props->mask & bit) != 0 && !apply(user, props, bit))
            return TSML_STATUS_INVALID;
    return TSML_STATUS_OK;
}
