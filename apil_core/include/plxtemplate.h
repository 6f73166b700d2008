/* Device templates and the start record of the server library.
 *
 * A device template is a constant description of one device: its objects,
 * their properties and the initial value of each property in its stored
 * form. Templates are C source written by devtplc and compiled into the
 * application. The generated source defines the same three records under the
 * same guard, so it compiles alone and beside this header in either order.
 * The records are byte-packed with native pointers. */
#ifndef PLXTEMPLATE_H
#define PLXTEMPLATE_H

#include "plxenums.h"
#include "plxtypes.h"

#ifndef PELORIX_TEMPLATE_RECORDS
#define PELORIX_TEMPLATE_RECORDS

#pragma pack(push, 1)

typedef uint32_t PELORIX_PROPERTY_COUNT;
typedef uint32_t PROP_VALUE_SIZE;
typedef WORD NUMBER_OF_OBJECTS;
typedef WORD PELORIX_ARRAY_SIZE;
typedef BYTE TEMPLATE_P_FLAGS;

#define PROP_VALUE_SIZE_MAX ((PROP_VALUE_SIZE)(-1))
#define NUMBER_OF_OBJECTS_MAX 0xFFFF
#define PELORIX_ARRAY_SIZE_MAX 0xFFFF

typedef struct TEMPLATE_PROPERTY {
    PELORIX_PROPERTY_ID propertyID;
    TEMPLATE_P_FLAGS f;
    PROP_VALUE_SIZE valueSize;
    BYTE* value;
} TEMPLATE_PROPERTY;

typedef struct TEMPLATE_OBJECT {
    PELORIX_PROPERTY_COUNT numberOfProperties;
    TEMPLATE_PROPERTY* property;
} TEMPLATE_OBJECT;

typedef struct TEMPLATE_DEVICE {
    char version[20];
    BYTE pelorixVersionMajor;
    BYTE pelorixVersionMinor;
    NUMBER_OF_OBJECTS maxOfNumberOfObjects;
    TEMPLATE_OBJECT* object;
} TEMPLATE_DEVICE;

#define CHARACTER_STRING_L_DEFAULT 32

#pragma pack(pop)

#endif /* PELORIX_TEMPLATE_RECORDS */

/* Bits of TEMPLATE_PROPERTY.f as the library reads them. */
#define TEMPLATE_P_REQUIRED 0x01u
#define TEMPLATE_P_WRITABLE 0x02u
#define TEMPLATE_P_COMMANDABLE 0x04u
#define TEMPLATE_P_READ_CALLBACK 0x08u
#define TEMPLATE_P_WRITE_CALLBACK 0x10u

#pragma pack(push, 1)

/* The start record of PelorixServerInit. */
typedef struct SrvInit {
    BYTE versionMajor; /* 3 or 4: the library version the application expects */
    BYTE versionMinor; /* 0 to 2 */
    TEMPLATE_DEVICE* device;
    DWORD instanceNumber; /* at most 4194303 */
    WORD maxObjects;      /* object capacity of the local device, at least 1 */
} SrvInit;

#pragma pack(pop)

#if defined(__cplusplus)
static_assert(sizeof(TEMPLATE_PROPERTY) == 9 + sizeof(void*), "TEMPLATE_PROPERTY is packed");
static_assert(sizeof(TEMPLATE_OBJECT) == 4 + sizeof(void*), "TEMPLATE_OBJECT is packed");
static_assert(sizeof(TEMPLATE_DEVICE) == 24 + sizeof(void*), "TEMPLATE_DEVICE is packed");
static_assert(sizeof(SrvInit) == 8 + sizeof(void*), "SrvInit is packed");
#endif

PLX_BEGIN_C

/* Field access of SrvInit; none checks its arguments and every setter
 * returns TRUE. Init fills every field and sets maxObjects to 32. */
PLX_EXPORT BOOLEAN PelorixInitSrvInit(SrvInit* init, BYTE major, BYTE minor,
                                      TEMPLATE_DEVICE* device, DWORD instance);
PLX_EXPORT BOOLEAN PelorixSetSrvInitDevice(SrvInit* init, TEMPLATE_DEVICE* device);
PLX_EXPORT TEMPLATE_DEVICE* PelorixGetSrvInitDevice(SrvInit* init);
PLX_EXPORT BOOLEAN PelorixSetSrvInitInstNumber(SrvInit* init, DWORD instance);
PLX_EXPORT DWORD PelorixGetSrvInitInstNumber(SrvInit* init);
PLX_EXPORT BOOLEAN PelorixSetSrvInitMaxObjects(SrvInit* init, WORD maxObjects);
PLX_EXPORT WORD PelorixGetSrvInitMaxObjects(SrvInit* init);

PLX_END_C

#endif
