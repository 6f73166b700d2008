// The values a point can hold. A binary point has the states 0 and 1, a
// multi-state point the states 1 to its Number_Of_States, an analog point
// the values between its Min_Pres_Value and Max_Pres_Value where it carries
// them. A value beyond them written to present-value, relinquish-default or
// a slot of the priority-array is data the object cannot hold: it is refused
// with value-out-of-range before anything changes. A value of another
// datatype is left to the datatype check.
#include <cstring>
#include <optional>

#include "object_database.h"
#include "property_storage.h"
#include "tag_lengths.h"
#include "value_classes.h"

namespace {

constexpr uint32_t kAnalogInput = 0, kAnalogOutput = 1, kAnalogValue = 2;
constexpr uint32_t kBinaryInput = 3, kBinaryOutput = 4, kBinaryValue = 5;
constexpr uint32_t kMultiStateInput = 13, kMultiStateOutput = 14, kMultiStateValue = 19;

constexpr uint32_t kPropMaxPresValue = 65, kPropMinPresValue = 69, kPropNumberOfStates = 74;
constexpr uint32_t kPropPresentValue = 85, kPropPriorityArray = 87, kPropRelinquishDefault = 104;

constexpr uint8_t kTagUnsigned = 2, kTagReal = 4, kTagEnumerated = 9;
constexpr uint32_t kBinaryActive = 1;
constexpr uint32_t kFirstState = 1;

enum class PointKind { Other, Binary, MultiState, Analog };

PointKind kind_of(uint32_t object_type) {
    switch (object_type) {
    case kBinaryInput:
    case kBinaryOutput:
    case kBinaryValue:
        return PointKind::Binary;
    case kMultiStateInput:
    case kMultiStateOutput:
    case kMultiStateValue:
        return PointKind::MultiState;
    case kAnalogInput:
    case kAnalogOutput:
    case kAnalogValue:
        return PointKind::Analog;
    default:
        return PointKind::Other;
    }
}

bool holds_point_value(uint32_t property) {
    return property == kPropPresentValue || property == kPropRelinquishDefault ||
           property == kPropPriorityArray;
}

// One application-tagged primitive: its tag number, its length and, for an
// unsigned, an enumerated or a real, its number.
struct Primitive {
    uint8_t tag = 0;
    uint32_t length = 0;
    double number = 0;
};

std::optional<Primitive> read_primitive(const uint8_t* value, uint32_t avail) {
    const int32_t used = ApilCheckPrimitive(value, avail, kApilAnyTag, kApilAnyTag);
    if (used < 0)
        return std::nullopt;
    Primitive p{static_cast<uint8_t>(value[0] >> 4), static_cast<uint32_t>(used), 0};
    uint32_t content = 0;
    const uint32_t header = ApilTagHeaderLength(value, avail, &content);
    if (p.tag == kTagUnsigned || p.tag == kTagEnumerated) {
        for (uint32_t i = 0; i < content; ++i)
            p.number = p.number * 256 + value[header + i];
    } else if (p.tag == kTagReal) {
        uint32_t bits = 0;
        for (uint32_t i = 0; i < content; ++i)
            bits = bits << 8 | value[header + i];
        float real = 0;
        std::memcpy(&real, &bits, sizeof real);
        p.number = real;
    }
    return p;
}

// The number a property of the object holds, when it holds one.
std::optional<double> stored_number(ApilObjectRecord* object, uint32_t property) {
    uint8_t value[16];
    uint32_t length = 0;
    if (ApilRetrievePropertyValue(object, property, -1, value, sizeof value, &length, nullptr) !=
        APIL_RV_OK)
        return std::nullopt;
    const std::optional<Primitive> p = read_primitive(value, length);
    if (!p || (p->tag != kTagUnsigned && p->tag != kTagReal))
        return std::nullopt;
    return p->number;
}

bool in_range(ApilObjectRecord* object, PointKind kind, const Primitive& p) {
    switch (kind) {
    case PointKind::Binary:
        return p.tag != kTagEnumerated || p.number <= kBinaryActive;
    case PointKind::MultiState: {
        if (p.tag != kTagUnsigned)
            return true;
        const std::optional<double> states = stored_number(object, kPropNumberOfStates);
        return p.number >= kFirstState && (!states || p.number <= *states);
    }
    case PointKind::Analog: {
        if (p.tag != kTagReal)
            return true;
        const std::optional<double> least = stored_number(object, kPropMinPresValue);
        const std::optional<double> most = stored_number(object, kPropMaxPresValue);
        return !(least && p.number < *least) && !(most && p.number > *most);
    }
    default:
        return true;
    }
}

} // namespace

APIL_RV ApilCheckValueRange(ApilObjectRecord* object, uint32_t property, int32_t index,
                            const uint8_t* value, uint32_t length, uint8_t* area) {
    const PointKind kind = kind_of(ApilObjectType(object));
    if (kind == PointKind::Other || !holds_point_value(property) || index == 0 || value == nullptr)
        return APIL_RV_OK;
    // A whole priority-array is a run of slots, each checked alike.
    for (uint32_t at = 0; at < length;) {
        const std::optional<Primitive> p = read_primitive(value + at, length - at);
        if (!p)
            return APIL_RV_OK;
        if (!in_range(object, kind, *p))
            return ApilDbError(area, APIL_EC_PROPERTY, APIL_ERR_VALUE_OUT_OF_RANGE);
        at += p->length;
    }
    return APIL_RV_OK;
}
