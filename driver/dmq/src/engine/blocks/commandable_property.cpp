/*
 * Treats only the present value of commandable object types as commandable.
 */
#include "CommandableProperty.h"

#include "plxenums.h"

bool IsCommandableProperty(uint32_t objectType, uint32_t propertyId) {
    return propertyId == PLX_PROP_PRESENT_VALUE && PlxIsCommandableObjectType(objectType);
}
