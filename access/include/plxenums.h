/* The enumeration types that every stack library, application and generated
 * device template shares: BACnet property identifiers, object types and the
 * API's data-type codes. Each is defined here and nowhere else, so a generated
 * template compiles beside any public header of the stack. */
#ifndef PLXENUMS_H
#define PLXENUMS_H

#include "plxtypes.h"

/* A BACnet property identifier (ANSI/ASHRAE 135 clause 21, BACnetPropertyIdentifier). */
typedef uint32_t PELORIX_PROPERTY_ID;

/* A BACnet object type (BACnetObjectType), 0 to 1023. */
typedef uint32_t PELORIX_OBJECT_TYPE;

/* The type of a typed value descriptor: an application tag shifted left by
 * four, 256 and up for API records, and the negative codes -1 (raw buffer)
 * and -2 (any primitive), hence signed. */
typedef int32_t PELORIX_DATA_TYPE;

#endif
