// The data type of a property of an object type: the property's fixed type,
// refined by the object type for the properties whose type depends on it.
#include <algorithm>
#include <iterator>

#include "BacTexts.h"
#include "bacnet_numbers.h"
#include "property_data_types.h"

namespace bacnet = brxlink::bacnet;

namespace {

// The answer for property identifiers outside the standard range. A standard property with no
// matching row does not get this value but its entry in kPropertyDataTypes.
constexpr PELORIX_DATA_TYPE kUnknown = PELORIX_DT_RAW_BUFFER;
// Wildcard for the objectType of a row. BACnet object types are 10-bit numbers, at most 1023, so
// it cannot be mistaken for a real type.
constexpr uint32_t kAnyObjectType = UINT32_MAX;

// One exception to the fixed type of a property: when property and objectType both match, type
// replaces the entry in kPropertyDataTypes. A property may have several rows, one per object type,
// with a wildcard row last if the remaining types share a type.
struct TypedByObject {
    PELORIX_PROPERTY_ID property;
    PELORIX_OBJECT_TYPE objectType; // kAnyObjectType: every type not listed before
    PELORIX_DATA_TYPE type;
};

// Rows of one property are searched in order; the first matching row holds.
constexpr TypedByObject kTypedByObject[] = {
    {bacnet::kAction, bacnet::kCommand, PELORIX_DT_ACTION_LIST},
    {bacnet::kAction, bacnet::kLoop, PELORIX_DT_ENUMERATED},
    {bacnet::kAlarmValues, bacnet::kMultistateInput, PELORIX_DT_UNSIGNED},
    {bacnet::kAlarmValues, bacnet::kMultistateValue, PELORIX_DT_UNSIGNED},
    {bacnet::kAlarmValues, bacnet::kLifeSafetyPoint, PELORIX_DT_ENUMERATED},
    {bacnet::kAlarmValues, bacnet::kLifeSafetyZone, PELORIX_DT_ENUMERATED},
    {bacnet::kFaultValues, bacnet::kMultistateInput, PELORIX_DT_UNSIGNED},
    {bacnet::kFaultValues, bacnet::kMultistateValue, PELORIX_DT_UNSIGNED},
    {bacnet::kFaultValues, bacnet::kLifeSafetyPoint, PELORIX_DT_ENUMERATED},
    {bacnet::kFaultValues, bacnet::kLifeSafetyZone, PELORIX_DT_ENUMERATED},
    {bacnet::kFeedbackValue, bacnet::kBinaryOutput, PELORIX_DT_ENUMERATED},
    {bacnet::kFeedbackValue, bacnet::kMultistateOutput, PELORIX_DT_UNSIGNED},
    {bacnet::kHighLimit, bacnet::kAccumulator, PELORIX_DT_UNSIGNED},
    {bacnet::kHighLimit, kAnyObjectType, PELORIX_DT_REAL},
    {bacnet::kLowLimit, bacnet::kAccumulator, PELORIX_DT_UNSIGNED},
    {bacnet::kLowLimit, kAnyObjectType, PELORIX_DT_REAL},
    {bacnet::kMaxPresValue, bacnet::kAccumulator, PELORIX_DT_UNSIGNED},
    {bacnet::kMaxPresValue, kAnyObjectType, PELORIX_DT_REAL},
    {bacnet::kPresentValue, bacnet::kAnalogInput, PELORIX_DT_REAL},
    {bacnet::kPresentValue, bacnet::kAnalogOutput, PELORIX_DT_REAL},
    {bacnet::kPresentValue, bacnet::kAnalogValue, PELORIX_DT_REAL},
    {bacnet::kPresentValue, bacnet::kLoop, PELORIX_DT_REAL},
    {bacnet::kPresentValue, bacnet::kPulseConverter, PELORIX_DT_REAL},
    {bacnet::kPresentValue, bacnet::kBinaryInput, PELORIX_DT_ENUMERATED},
    {bacnet::kPresentValue, bacnet::kBinaryOutput, PELORIX_DT_ENUMERATED},
    {bacnet::kPresentValue, bacnet::kBinaryValue, PELORIX_DT_ENUMERATED},
    {bacnet::kPresentValue, bacnet::kLifeSafetyPoint, PELORIX_DT_ENUMERATED},
    {bacnet::kPresentValue, bacnet::kLifeSafetyZone, PELORIX_DT_ENUMERATED},
    {bacnet::kPresentValue, bacnet::kCalendar, PELORIX_DT_BOOLEAN},
    {bacnet::kPresentValue, bacnet::kCommand, PELORIX_DT_UNSIGNED},
    {bacnet::kPresentValue, bacnet::kMultistateInput, PELORIX_DT_UNSIGNED},
    {bacnet::kPresentValue, bacnet::kMultistateOutput, PELORIX_DT_UNSIGNED},
    {bacnet::kPresentValue, bacnet::kMultistateValue, PELORIX_DT_UNSIGNED},
    {bacnet::kPresentValue, bacnet::kAccumulator, PELORIX_DT_UNSIGNED},
    {bacnet::kPresentValue, bacnet::kGroup, PELORIX_DT_READ_ACCESS_RESULT},
    {bacnet::kPresentValue, bacnet::kSchedule, PELORIX_DT_ANY_PRIMITIVE},
    {bacnet::kPriority, bacnet::kEventEnrollment, PELORIX_DT_UNSIGNED},
    {bacnet::kPriority, bacnet::kNotificationClass, PELORIX_DT_UNSIGNED},
    {bacnet::kRelinquishDefault, bacnet::kAnalogInput, PELORIX_DT_REAL},
    {bacnet::kRelinquishDefault, bacnet::kAnalogOutput, PELORIX_DT_REAL},
    {bacnet::kRelinquishDefault, bacnet::kAnalogValue, PELORIX_DT_REAL},
    {bacnet::kRelinquishDefault, bacnet::kLoop, PELORIX_DT_REAL},
    {bacnet::kRelinquishDefault, bacnet::kBinaryInput, PELORIX_DT_ENUMERATED},
    {bacnet::kRelinquishDefault, bacnet::kBinaryOutput, PELORIX_DT_ENUMERATED},
    {bacnet::kRelinquishDefault, bacnet::kBinaryValue, PELORIX_DT_ENUMERATED},
    {bacnet::kRelinquishDefault, bacnet::kLifeSafetyPoint, PELORIX_DT_ENUMERATED},
    {bacnet::kRelinquishDefault, bacnet::kLifeSafetyZone, PELORIX_DT_ENUMERATED},
    {bacnet::kRelinquishDefault, bacnet::kCalendar, PELORIX_DT_BOOLEAN},
    {bacnet::kRelinquishDefault, bacnet::kCommand, PELORIX_DT_UNSIGNED},
    {bacnet::kRelinquishDefault, bacnet::kMultistateInput, PELORIX_DT_UNSIGNED},
    {bacnet::kRelinquishDefault, bacnet::kMultistateOutput, PELORIX_DT_UNSIGNED},
    {bacnet::kRelinquishDefault, bacnet::kMultistateValue, PELORIX_DT_UNSIGNED},
    {bacnet::kRelinquishDefault, bacnet::kGroup, PELORIX_DT_READ_ACCESS_RESULT},
    {bacnet::kMaintenanceRequired, bacnet::kLifeSafetyPoint, PELORIX_DT_ENUMERATED},
    {bacnet::kMaintenanceRequired, bacnet::kLifeSafetyZone, PELORIX_DT_BOOLEAN},
};

} // namespace

// Looks for a row for this pair first and falls back to the property's fixed type. The high limit
// of an accumulator is unsigned by its own row; that of an analog input passes over this row and
// becomes real by the wildcard. The action property of a binary input matches neither of its rows
// and takes the fixed entry.
PELORIX_DATA_TYPE CBacGeneral::GetPropertyDataType(PELORIX_OBJECT_TYPE type,
                                                   PELORIX_PROPERTY_ID property) {
    // This bound also protects the index into kPropertyDataTypes at the end, which has exactly
    // kStandardProperties entries. It comes before the search, so a row for a property above the
    // range would have no effect.
    if (property >= brxlink::kStandardProperties)
        return kUnknown;
    // find_if stops at the first match, so the order of the rows is part of the result. If the
    // wildcard row for the low limit stood before the accumulator's, an accumulator would get real
    // instead of unsigned.
    const auto* row = std::find_if(
        std::begin(kTypedByObject), std::end(kTypedByObject), [=](const TypedByObject& r) {
            // The property has to match in either case; the wildcard frees only the object type.
            // For the maintenance property of a life safety zone, the point's row fails on the
            // object type and the next row gives boolean.
            return r.property == property &&
                   (r.objectType == type || r.objectType == kAnyObjectType);
        });
    // The fixed entry is returned as it stands, including the -1 that marks a type decided by the
    // object. A caller can therefore receive -1 for a pair that has no row, such as the present
    // value of an object type not listed above.
    return row != std::end(kTypedByObject) ? row->type : brxlink::kPropertyDataTypes[property];
}
