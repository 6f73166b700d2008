// The data type a host tag's value is written as. The property's own type
// decides wherever it is a primitive one; the lists below cover properties
// whose type the type table leaves to the object, and the rest goes as
// enumerated.
#include <algorithm>
#include <initializer_list>

#include "BacGeneral.h"
#include "contents_elements.h"
#include "plxenums.h"

namespace {

constexpr std::initializer_list<PELORIX_PROPERTY_ID> kStringProperties = {
    3, 4, 12, 28, 31, 43, 44, 46, 58, 70, 77, 110, 121};
constexpr std::initializer_list<PELORIX_PROPERTY_ID> kUnsignedProperties = {
    7,  10, 11, 15,  17,  33,  39,  40,  42,  62,  66,  67,  73,  74,  86, 88,
    89, 95, 98, 113, 118, 120, 124, 126, 134, 140, 141, 145, 146, 153, 155};
constexpr std::initializer_list<PELORIX_PROPERTY_ID> kRealProperties = {
    14, 21, 22, 25, 26, 34, 45, 49, 59, 61, 65, 68, 69, 93, 106, 108};
constexpr std::initializer_list<PELORIX_PROPERTY_ID> kBooleanProperties = {24, 51, 81};

bool among(std::initializer_list<PELORIX_PROPERTY_ID> list, PELORIX_PROPERTY_ID property) {
    return std::find(list.begin(), list.end(), property) != list.end();
}

bool is_primitive(PELORIX_DATA_TYPE type) {
    return brxlink::HasNumber(type) || type == PELORIX_DT_STRING;
}

// present-value and relinquish-default of object types the type table does
// not settle.
PELORIX_DATA_TYPE commanded_value_type(PELORIX_OBJECT_TYPE type) {
    switch (type) {
    case PLX_OBJ_BINARY_INPUT:
    case PLX_OBJ_BINARY_OUTPUT:
    case PLX_OBJ_BINARY_VALUE:
        return PELORIX_DT_ENUMERATED;
    case PLX_OBJ_CALENDAR:
        return PELORIX_DT_BOOLEAN;
    case PLX_OBJ_COMMAND:
    case PLX_OBJ_MULTISTATE_INPUT:
    case PLX_OBJ_MULTISTATE_OUTPUT:
    case PLX_OBJ_MULTISTATE_VALUE:
        return PELORIX_DT_UNSIGNED;
    default:
        return PELORIX_DT_REAL;
    }
}

} // namespace

PELORIX_DATA_TYPE CBacGeneral::GetWriteDataType(PELORIX_OBJECT_TYPE type,
                                                PELORIX_PROPERTY_ID property) {
    const PELORIX_DATA_TYPE own = GetPropertyDataType(type, property);
    if (is_primitive(own))
        return own;
    if (property == PLX_PROP_STATUS_FLAGS)
        return PELORIX_DT_BIT_STRING;
    if (property == PLX_PROP_PRESENT_VALUE || property == PLX_PROP_RELINQUISH_DEFAULT)
        return commanded_value_type(type);
    if (among(kStringProperties, property))
        return PELORIX_DT_STRING;
    if (among(kUnsignedProperties, property))
        return PELORIX_DT_UNSIGNED;
    if (among(kRealProperties, property))
        return PELORIX_DT_REAL;
    if (among(kBooleanProperties, property))
        return PELORIX_DT_BOOLEAN;
    if (type == PLX_OBJ_CALENDAR || type == PLX_OBJ_SCHEDULE)
        return PELORIX_DT_RAW_BUFFER; // an element of a list, read, changed and written back
    return PELORIX_DT_ENUMERATED;
}
