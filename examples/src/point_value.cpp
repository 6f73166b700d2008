// Present-value and status-flags of an object as a notification carries them.
#include "point_value.h"

#include <cstring>

namespace sample {

namespace {

// Reads an object's present value and status flags into a PointValue and lays them out again as
// the two property values of a notification. CovDatatype derives the datatype from the object
// type, and that datatype decides whether the content helpers point at real or at number, both for
// reading and for sending. It must be set before the helpers run, and the point value must outlive
// what they return, since they hand out addresses into it.
PELORIX_PROPERTY_CONTENTS present_value_contents(PointValue& v) {
    if (v.datatype == PELORIX_DT_REAL)
        return {PELORIX_DT_REAL, &v.real, sizeof v.real, 1};
    return {static_cast<PELORIX_DATA_TYPE>(v.datatype), &v.number, sizeof v.number, 1};
}

PELORIX_PROPERTY_CONTENTS flags_contents(PointValue& v) {
    return {PELORIX_DT_BIT_STRING, &v.status_flags, sizeof v.status_flags, 1};
}

} // namespace

bool PointValue::operator==(const PointValue& other) const {
    // The number member that the datatype does not use keeps its initial 0 after ReadPointValue,
    // so comparing both does not disturb the result. A NaN real is unequal even to itself.
    return datatype == other.datatype && real == other.real && number == other.number &&
           status_flags.BitCount == other.status_flags.BitCount &&
           std::memcmp(status_flags.Bits, other.status_flags.Bits, sizeof status_flags.Bits) == 0;
}

uint32_t CovDatatype(uint32_t object_type) {
    switch (object_type) {
    case PLX_OBJ_ANALOG_INPUT:
    case PLX_OBJ_ANALOG_OUTPUT:
    case PLX_OBJ_ANALOG_VALUE:
        return PELORIX_DT_REAL;
    case PLX_OBJ_BINARY_INPUT:
    case PLX_OBJ_BINARY_OUTPUT:
    case PLX_OBJ_BINARY_VALUE:
        return PELORIX_DT_ENUMERATED;
    case PLX_OBJ_MULTISTATE_INPUT:
    case PLX_OBJ_MULTISTATE_OUTPUT:
    case PLX_OBJ_MULTISTATE_VALUE:
        return PELORIX_DT_UNSIGNED;
    default:
        return PELORIX_DT_NULL;
    }
}

bool ReadPointValue(PELORIX_HOBJECT object, PointValue* out) {
    DWORD type = 0;
    if (!PelorixGetObjectType(object, &type))
        return false;
    PointValue v;
    v.datatype = CovDatatype(type);
    if (v.datatype == PELORIX_DT_NULL)
        return false;
    PELORIX_PROPERTY_CONTENTS pv = present_value_contents(v);
    PELORIX_PROPERTY_CONTENTS flags = flags_contents(v);
    // Both buffers point into the local v, so a failure of either read leaves *out as it was.
    if (PelorixRetrievePropertyInstance(object, PLX_PROP_PRESENT_VALUE, -1, &pv) !=
            PELORIX_STATUS_OK ||
        PelorixRetrievePropertyInstance(object, PLX_PROP_STATUS_FLAGS, -1, &flags) !=
            PELORIX_STATUS_OK)
        return false;
    *out = v;
    return true;
}

std::array<PELORIX_PROPERTY_VALUE, 2> NotificationValues(PointValue& value) {
    return {PELORIX_PROPERTY_VALUE{PLX_PROP_PRESENT_VALUE, -1, present_value_contents(value), -1},
            PELORIX_PROPERTY_VALUE{PLX_PROP_STATUS_FLAGS, -1, flags_contents(value), -1}};
}

} // namespace sample
