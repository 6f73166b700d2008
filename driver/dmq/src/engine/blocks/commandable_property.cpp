#include "CommandableProperty.h"

#include "plxenums.h"

bool IsCommandableProperty(uint32_t objectType, uint32_t propertyId) {
    if (propertyId != PLX_PROP_PRESENT_VALUE) {
        return false;
    }
    switch (objectType) {
    case PLX_OBJ_ANALOG_OUTPUT:
    case PLX_OBJ_ANALOG_VALUE:
    case PLX_OBJ_BINARY_OUTPUT:
    case PLX_OBJ_BINARY_VALUE:
    case PLX_OBJ_MULTISTATE_OUTPUT:
    case PLX_OBJ_MULTISTATE_VALUE:
        return true;
    default:
        return false;
    }
}
