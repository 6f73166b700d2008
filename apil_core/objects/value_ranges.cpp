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
#include "plxenums.h"
#include "property_storage.h"
#include "tag_lengths.h"
#include "value_classes.h"

namespace {

constexpr uint32_t kBinaryActive = 1;
constexpr uint32_t kFirstState = 1;

enum class PointKind { Other, Binary, MultiState, Analog };

PointKind kind_of(uint32_t object_type) {
    switch (object_type) {
    case PLX_OBJ_BINARY_INPUT:
    case PLX_OBJ_BINARY_OUTPUT:
    case PLX_OBJ_BINARY_VALUE:
        return PointKind::Binary;
    case PLX_OBJ_MULTISTATE_INPUT:
    case PLX_OBJ_MULTISTATE_OUTPUT:
    case PLX_OBJ_MULTISTATE_VALUE:
        return PointKind::MultiState;
    case PLX_OBJ_ANALOG_INPUT:
    case PLX_OBJ_ANALOG_OUTPUT:
    case PLX_OBJ_ANALOG_VALUE:
        return PointKind::Analog;
    default:
        return PointKind::Other;
    }
}

bool holds_point_value(uint32_t property) {
    return property == PLX_PROP_PRESENT_VALUE || property == PLX_PROP_RELINQUISH_DEFAULT ||
           property == PLX_PROP_PRIORITY_ARRAY;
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
    if (p.tag == PLX_TAG_UNSIGNED || p.tag == PLX_TAG_ENUMERATED) {
        for (uint32_t i = 0; i < content; ++i)
            p.number = p.number * 256 + value[header + i];
    } else if (p.tag == PLX_TAG_REAL) {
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
    if (!p || (p->tag != PLX_TAG_UNSIGNED && p->tag != PLX_TAG_REAL))
        return std::nullopt;
    return p->number;
}

bool in_range(ApilObjectRecord* object, PointKind kind, const Primitive& p) {
    switch (kind) {
    case PointKind::Binary:
        return p.tag != PLX_TAG_ENUMERATED || p.number <= kBinaryActive;
    case PointKind::MultiState: {
        if (p.tag != PLX_TAG_UNSIGNED)
            return true;
        const std::optional<double> states = stored_number(object, PLX_PROP_NUMBER_OF_STATES);
        return p.number >= kFirstState && (!states || p.number <= *states);
    }
    case PointKind::Analog: {
        if (p.tag != PLX_TAG_REAL)
            return true;
        const std::optional<double> least = stored_number(object, PLX_PROP_MIN_PRES_VALUE);
        const std::optional<double> most = stored_number(object, PLX_PROP_MAX_PRES_VALUE);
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
            return ApilDbError(area, PLX_ERR_CLASS_PROPERTY, PLX_ERR_VALUE_OUT_OF_RANGE);
        at += p->length;
    }
    return APIL_RV_OK;
}
