#include "contents_size.h"

#include <cstring>

#include "pelorix_records.h"

namespace plxaccess {

namespace {

// How one element of a data type is sized: a fixed number of octets, or a
// string of code units of 1, 2 or 4 octets ended by a zero unit.
struct ElementSize {
    size_t octets;
    size_t unit; // 0 for fixed-size elements
};

constexpr ElementSize fixed(size_t octets) {
    return {octets, 0};
}
constexpr ElementSize string_of(size_t unit) {
    return {0, unit};
}

// Types not listed have size 0: their values are copied with the routine of
// their record, never by the generic copy.
ElementSize element_size(PELORIX_DATA_TYPE type) {
    switch (type) {
    case PELORIX_DT_BOOLEAN:
        return fixed(1);
    case PELORIX_DT_UNSIGNED:
    case PELORIX_DT_SIGNED:
    case PELORIX_DT_ENUMERATED:
        return fixed(4);
    case PELORIX_DT_REAL:
    case PELORIX_DT_DOUBLE:
        return fixed(sizeof(double));
    case PELORIX_DT_OCTET_STRING:
        return fixed(sizeof(PELORIX_OCTET_STRING));
    case PELORIX_DT_STRING:
    case PELORIX_DT_STRING_JISC6226:
    case PELORIX_DT_STRING_88591:
        return string_of(1);
    case PELORIX_DT_STRING_UCS2:
        return string_of(2);
    case PELORIX_DT_STRING_UCS4:
        return string_of(4);
    case PELORIX_DT_BIT_STRING:
        return fixed(sizeof(PELORIX_BIT_STRING));
    case PELORIX_DT_DATE:
        return fixed(sizeof(PELORIX_DATE));
    case PELORIX_DT_TIME:
        return fixed(sizeof(PELORIX_TIME));
    case PELORIX_DT_OBJECT_ID:
        return fixed(sizeof(PELORIX_OBJECT_ID));
    case PELORIX_DT_PRI_ARRAY:
        return fixed(sizeof(PELORIX_PRI_ARRAY_ITEM));
    case PELORIX_DT_RESERVED_101:
        return fixed(14);
    case PELORIX_DT_DATE_TIME:
        return fixed(sizeof(PELORIX_DATE_TIME));
    case PELORIX_DT_OBJ_PROP_REFERENCE:
        return fixed(sizeof(PELORIX_OBJ_PROP_REFERENCE));
    case PELORIX_DT_PROP_STATES:
        return fixed(sizeof(PELORIX_PROP_STATES));
    case PELORIX_DT_EVENT_PARAMETER:
        return fixed(sizeof(PELORIX_EVENT_PARAMETER));
    case PELORIX_DT_DATE_RANGE:
        return fixed(sizeof(PELORIX_DATE_RANGE));
    case PELORIX_DT_WEEK_N_DAY:
        return fixed(sizeof(PELORIX_WEEK_N_DAY));
    case PELORIX_DT_CALENDAR_ENTRY:
        return fixed(sizeof(PELORIX_CALENDAR_ENTRY));
    case PELORIX_DT_TIME_VALUE:
        return fixed(sizeof(PELORIX_TIME_VALUE));
    case PELORIX_DT_SPECIAL_EVENT:
        return fixed(sizeof(PELORIX_SPECIAL_EVENT));
    case PELORIX_DT_PROPERTY_VALUE:
        return fixed(sizeof(PELORIX_PROPERTY_VALUE));
    case PELORIX_DT_RECIPIENT:
        return fixed(sizeof(PELORIX_RECIPIENT));
    case PELORIX_DT_SETPOINT_REF:
        return fixed(sizeof(PELORIX_SETPOINT_REF));
    case PELORIX_DT_DESTINATION:
        return fixed(sizeof(PELORIX_DESTINATION));
    case PELORIX_DT_DAILY_SCHEDULE:
        return fixed(sizeof(PELORIX_DAILY_SCHEDULE));
    case PELORIX_DT_TIME_STAMP:
        return fixed(sizeof(PELORIX_TIME_STAMP));
    case PELORIX_DT_PROP_REFERENCE:
        return fixed(sizeof(PELORIX_PROP_REFERENCE));
    case PELORIX_DT_STRING_DBCS:
        return fixed(sizeof(PELORIX_DBCS_STRING));
    case PELORIX_DT_RAW_FORM_200:
    case PELORIX_DT_RAW_ASN1:
    case PELORIX_DT_RAW_FORM_202:
        return fixed(sizeof(PELORIX_RAW_ASN1));
    default:
        return fixed(0);
    }
}

// The octets of the string at p up to and including its zero unit, or every
// octet left when no zero unit lies before the end.
size_t string_length(const unsigned char* p, size_t left, size_t unit) {
    static constexpr unsigned char kZero[4] = {};
    for (size_t at = 0; at + unit <= left; at += unit)
        if (std::memcmp(p + at, kZero, unit) == 0)
            return at + unit;
    return left;
}

size_t strings_total(const PELORIX_PROPERTY_CONTENTS* c, size_t unit) {
    const auto* p = static_cast<const unsigned char*>(c->Buffer);
    size_t left = p != nullptr ? c->BufferSize : 0;
    size_t total = 0;
    for (WORD n = 0; n < c->ElementsNum && left > 0; ++n) {
        const size_t length = string_length(p + total, left, unit);
        total += length;
        left -= length;
    }
    return total;
}

} // namespace

size_t contents_total(const PELORIX_PROPERTY_CONTENTS* c) {
    if (c == nullptr)
        return 0;
    const ElementSize size = element_size(c->Type);
    if (size.unit != 0)
        return strings_total(c, size.unit);
    return size.octets * c->ElementsNum;
}

} // namespace plxaccess
