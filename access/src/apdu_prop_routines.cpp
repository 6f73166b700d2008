// The APDU-properties record: its integer fields are reached by a selector,
// each with its own presence bit.
#include <cstring>
#include <iterator>

#include "plxaccess.h"

namespace {

struct IntField {
    size_t offset;
    WORD bit;
};

// Selector 0 to 6 in order; the bits do not follow the field order because
// bit 0x0002 belongs to the segmentation field.
constexpr IntField kIntFields[] = {
    {offsetof(PELORIX_APDU_PROP, MaxAPDULength), APDU_PROP_BIT_MAX_APDU_LENGTH},
    {offsetof(PELORIX_APDU_PROP, MaxSegmentsAccepted), APDU_PROP_BIT_MAX_SEGMENTS_ACCEPTED},
    {offsetof(PELORIX_APDU_PROP, SegmentWindowSize), APDU_PROP_BIT_SEGMENT_WINDOW_SIZE},
    {offsetof(PELORIX_APDU_PROP, SegmentTimeout), APDU_PROP_BIT_SEGMENT_TIMEOUT},
    {offsetof(PELORIX_APDU_PROP, APDUTimeout), APDU_PROP_BIT_APDU_TIMEOUT},
    {offsetof(PELORIX_APDU_PROP, NumberOfRetries), APDU_PROP_BIT_NUMBER_OF_RETRIES},
    {offsetof(PELORIX_APDU_PROP, MaxSegmentsToSend), APDU_PROP_BIT_MAX_SEGMENTS_TO_SEND},
};

const IntField* int_field(APDU_PROP_INT sel) {
    return sel < std::size(kIntFields) ? &kIntFields[sel] : nullptr;
}

} // namespace

extern "C" {

PLX_EXPORT BOOLEAN PelorixInitAPDUProp(PELORIX_APDU_PROP* rec) {
    if (rec == nullptr)
        return FALSE;
    std::memset(rec, 0, sizeof(*rec));
    return TRUE;
}

PLX_EXPORT BOOLEAN PelorixSetAPDUPropInt(PELORIX_APDU_PROP* rec, APDU_PROP_INT sel, DWORD value) {
    const IntField* field = int_field(sel);
    if (rec == nullptr || field == nullptr)
        return FALSE;
    std::memcpy(reinterpret_cast<BYTE*>(rec) + field->offset, &value, sizeof(value));
    rec->Mask |= field->bit;
    return TRUE;
}

PLX_EXPORT DWORD PelorixGetAPDUPropInt(const PELORIX_APDU_PROP* rec, APDU_PROP_INT sel) {
    const IntField* field = int_field(sel);
    DWORD value = 0;
    if (rec != nullptr && field != nullptr)
        std::memcpy(&value, reinterpret_cast<const BYTE*>(rec) + field->offset, sizeof(value));
    return value;
}

PLX_EXPORT BOOLEAN PelorixIsAPDUPropIntPresent(const PELORIX_APDU_PROP* rec, APDU_PROP_INT sel) {
    const IntField* field = int_field(sel);
    if (rec == nullptr || field == nullptr)
        return FALSE;
    return static_cast<BOOLEAN>(rec->Mask & field->bit);
}

// A selector beyond the table names no field, so there is nothing to remove.
PLX_EXPORT BOOLEAN PelorixRemoveAPDUPropInt(PELORIX_APDU_PROP* rec, APDU_PROP_INT sel) {
    if (rec == nullptr)
        return FALSE;
    if (const IntField* field = int_field(sel))
        rec->Mask &= static_cast<WORD>(~field->bit);
    return TRUE;
}

} // extern "C"
