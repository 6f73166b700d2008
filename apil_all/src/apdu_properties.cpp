// The default APDU properties of new transactions, kept here and in the
// service alike: a change counts only once the service took it.
#include <cstddef>
#include <cstring>

#include "link_ops.h"

namespace {

using apil::ApduDefaults;
using apil::ApduValues;
using apil::Link;

bool has(const PELORIX_APDU_PROP& p, uint16_t bit) {
    return (p.Mask & bit) != 0;
}

// Only values whose mask bit is set are looked at, so a caller may leave the other fields of the
// record unfilled.
bool acceptable(const Link& l, const PELORIX_APDU_PROP& p) {
    if (has(p, APDU_PROP_BIT_MAX_APDU_LENGTH) &&
        (p.MaxAPDULength < apil::kMinApdu || p.MaxAPDULength > l.port_max_apdu))
        return false;
    if (has(p, APDU_PROP_BIT_MAX_SEGMENTS_ACCEPTED) && p.MaxSegmentsAccepted == 0)
        return false;
    // The service gets 16 bits: a wider value must not pass as another one.
    return !has(p, APDU_PROP_BIT_SEGMENTATION) || p.Segmentation <= UINT16_MAX;
}

// Copies the values whether or not their bits are set; the mask sent along tells which of them
// count. MaxSegmentsToSend is not copied, so its value is kept on this side alone.
TSML_APDU_PROPERTIES service_record(const PELORIX_APDU_PROP& p) {
    TSML_APDU_PROPERTIES r{};
    r.mask = p.Mask;
    r.segmentation = static_cast<uint16_t>(p.Segmentation);
    r.max_apdu = p.MaxAPDULength;
    r.max_segments = p.MaxSegmentsAccepted;
    r.window_size = p.SegmentWindowSize;
    r.segment_timeout = p.SegmentTimeout;
    r.apdu_timeout = p.APDUTimeout;
    r.retries = p.NumberOfRetries;
    return r;
}

// Each value with its presence bit, its field of the record and where it is
// kept.
struct Field {
    uint16_t bit;
    size_t offset; // of the DWORD in the packed record
    std::atomic<uint32_t> ApduDefaults::*kept;
    uint32_t ApduValues::*taken;
};

// The record is packed: its fields are copied, never referenced.
uint32_t field_of(const PELORIX_APDU_PROP& p, const Field& f) {
    uint32_t value;
    std::memcpy(&value, reinterpret_cast<const uint8_t*>(&p) + f.offset, sizeof value);
    return value;
}

void set_field(PELORIX_APDU_PROP& p, const Field& f, uint32_t value) {
    std::memcpy(reinterpret_cast<uint8_t*>(&p) + f.offset, &value, sizeof value);
}

constexpr Field kFields[] = {
    {APDU_PROP_BIT_MAX_APDU_LENGTH, offsetof(PELORIX_APDU_PROP, MaxAPDULength),
     &ApduDefaults::max_apdu, &ApduValues::max_apdu},
    {APDU_PROP_BIT_SEGMENTATION, offsetof(PELORIX_APDU_PROP, Segmentation),
     &ApduDefaults::segmentation, &ApduValues::segmentation},
    {APDU_PROP_BIT_MAX_SEGMENTS_ACCEPTED, offsetof(PELORIX_APDU_PROP, MaxSegmentsAccepted),
     &ApduDefaults::max_segs, &ApduValues::max_segs},
    {APDU_PROP_BIT_SEGMENT_WINDOW_SIZE, offsetof(PELORIX_APDU_PROP, SegmentWindowSize),
     &ApduDefaults::window_size, &ApduValues::window_size},
    {APDU_PROP_BIT_SEGMENT_TIMEOUT, offsetof(PELORIX_APDU_PROP, SegmentTimeout),
     &ApduDefaults::seg_timeout, &ApduValues::seg_timeout},
    {APDU_PROP_BIT_APDU_TIMEOUT, offsetof(PELORIX_APDU_PROP, APDUTimeout),
     &ApduDefaults::apdu_timeout, &ApduValues::apdu_timeout},
    {APDU_PROP_BIT_NUMBER_OF_RETRIES, offsetof(PELORIX_APDU_PROP, NumberOfRetries),
     &ApduDefaults::retries, &ApduValues::retries},
    {APDU_PROP_BIT_MAX_SEGMENTS_TO_SEND, offsetof(PELORIX_APDU_PROP, MaxSegmentsToSend),
     &ApduDefaults::max_segs_send, &ApduValues::max_segs_send},
};

} // namespace

namespace apil {

// The lock is held across the request to the service, so two callers cannot store their values
// here in another order than the service took them. Readers of the defaults wait for that answer
// too.
bool set_apdu_properties(Link& l, const PELORIX_APDU_PROP& p) {
    Locked lock(l.props_lock);
    if (!acceptable(l, p))
        return false;
    TSML_APDU_PROPERTIES r = service_record(p);
    // A request that fails returns before the loop, which leaves every default as it was.
    if (request_fixed(l, HIGH_REQ_SET_APDU_PROPERTIES, &r, sizeof r, nullptr, 0) != APIL_RV_OK)
        return false;
    for (const Field& f : kFields)
        if (has(p, f.bit))
            (l.defaults.*f.kept) = field_of(p, f);
    return true;
}

// Merges the caller's values with the defaults, field by field: with only the APDU timeout bit
// set, that timeout comes from p and the other seven values from the link. A null p gives the
// defaults alone. Nothing is checked here, so callers validate p first. The lock keeps a
// half-stored change from being read.
ApduValues apdu_values(Link& l, const PELORIX_APDU_PROP* p) {
    ApduValues v{};
    Locked lock(l.props_lock);
    for (const Field& f : kFields)
        v.*f.taken = p != nullptr && has(*p, f.bit) ? field_of(*p, f) : (l.defaults.*f.kept).load();
    return v;
}

} // namespace apil

extern "C" PLX_EXPORT BOOLEAN TlSetAPDUProperties(const PELORIX_APDU_PROP* props) {
    std::shared_ptr<Link> link = apil::live_link();
    return link && props != nullptr && apil::set_apdu_properties(*link, *props) ? TRUE : FALSE;
}

// The mask is input here: it selects the fields to fill, and the others keep what the caller had
// in them. An empty mask writes nothing and still returns TRUE.
extern "C" PLX_EXPORT BOOLEAN TlGetAPDUProperties(PELORIX_APDU_PROP* props) {
    std::shared_ptr<Link> link = apil::live_link();
    if (!link || props == nullptr)
        return FALSE;
    apil::Locked lock(link->props_lock);
    for (const Field& f : kFields)
        if (has(*props, f.bit))
            set_field(*props, f, link->defaults.*f.kept);
    return TRUE;
}

extern "C" PLX_EXPORT uint32_t TlGetBlockMax(void) {
    std::shared_ptr<Link> link = apil::live_link();
    if (!link)
        return 0;
    // Keeps the defaults from changing while block_max works on them.
    apil::Locked lock(link->props_lock);
    return apil::block_max(link->defaults);
}
