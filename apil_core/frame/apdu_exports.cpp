// The library's default APDU properties, one field at a time or whole.
#include "core_state.h"
#include "plxapicore.h"

namespace {

// The two masks differ only in bit 0x80, which PelorixGetDefaultAPDUProperties requests for
// version 4 and later.
constexpr uint16_t kAllBasicFields = 0x7F;
constexpr uint16_t kAllFields = 0xFF;

// The member pointer and the mask bit must name the same field, since the mask tells the link
// which member counts. The value is passed on without a range check here.
BOOLEAN set_one(uint16_t bit, DWORD PELORIX_APDU_PROP::*field, DWORD value) {
    if (!ApilIsInitialised())
        return FALSE;
    PELORIX_APDU_PROP p{};
    p.Mask = bit;
    p.*field = value;
    return TlSetAPDUProperties(&p);
}

// Failure is reported as 0xFFFFFFFF, in the place of a value, because the return type leaves no
// room for a separate status.
DWORD get_one(uint16_t bit, DWORD PELORIX_APDU_PROP::*field) {
    if (!ApilIsInitialised())
        return static_cast<DWORD>(-1);
    PELORIX_APDU_PROP p{};
    p.Mask = bit;
    if (!TlGetAPDUProperties(&p))
        return static_cast<DWORD>(-1);
    return p.*field;
}

} // namespace

extern "C" {

PLX_EXPORT BOOLEAN PelorixSetAPDURetry(DWORD value) {
    return set_one(APDU_PROP_BIT_NUMBER_OF_RETRIES, &PELORIX_APDU_PROP::NumberOfRetries, value);
}

PLX_EXPORT BOOLEAN PelorixSetAPDUTimeout(DWORD value) {
    return set_one(APDU_PROP_BIT_APDU_TIMEOUT, &PELORIX_APDU_PROP::APDUTimeout, value);
}

PLX_EXPORT BOOLEAN PelorixSetMaxAPDULength(DWORD value) {
    return set_one(APDU_PROP_BIT_MAX_APDU_LENGTH, &PELORIX_APDU_PROP::MaxAPDULength, value);
}

PLX_EXPORT DWORD PelorixGetAPDURetry(void) {
    return get_one(APDU_PROP_BIT_NUMBER_OF_RETRIES, &PELORIX_APDU_PROP::NumberOfRetries);
}

PLX_EXPORT DWORD PelorixGetAPDUTimeout(void) {
    return get_one(APDU_PROP_BIT_APDU_TIMEOUT, &PELORIX_APDU_PROP::APDUTimeout);
}

PLX_EXPORT DWORD PelorixGetMaxAPDULength(void) {
    return get_one(APDU_PROP_BIT_MAX_APDU_LENGTH, &PELORIX_APDU_PROP::MaxAPDULength);
}

// Only fields selected in Mask are checked; the others may hold anything.
PLX_EXPORT BOOLEAN PelorixSetDefaultAPDUProperties(const PELORIX_APDU_PROP* props) {
    if (!ApilIsInitialised() || props == nullptr)
        return FALSE;
    // The window must lie between 1 and 127, so 0 and 128 are both refused before anything is set.
    if ((props->Mask & APDU_PROP_BIT_SEGMENT_WINDOW_SIZE) != 0 &&
        (props->SegmentWindowSize < 1 || props->SegmentWindowSize > 127))
        return FALSE;
    // Of all values only 1 is refused here; 0 and 2 upwards are passed on.
    if ((props->Mask & APDU_PROP_BIT_MAX_SEGMENTS_TO_SEND) != 0 && props->MaxSegmentsToSend == 1)
        return FALSE;
    return TlSetAPDUProperties(props);
}

// Applications of version 4 also learn the maximum segments to send.
PLX_EXPORT BOOLEAN PelorixGetDefaultAPDUProperties(PELORIX_APDU_PROP* props) {
    if (!ApilIsInitialised() || props == nullptr)
        return FALSE;
    // The caller's Mask is overwritten, so the fields asked for depend on the version given at
    // start and not on the caller's choice.
    props->Mask = ApilCore().version_major >= 4 ? kAllFields : kAllBasicFields;
    return TlGetAPDUProperties(props);
}

} // extern "C"
