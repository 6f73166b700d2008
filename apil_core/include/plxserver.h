/* The server library: the process as one BACnet device, built from a device
 * template, with an object database that the application fills and that
 * incoming requests read and write.
 *
 * PelorixServerInit returns with the data lock held by the caller, so the
 * application can complete its database before any request reads it; it
 * then calls PelorixUnlockData. Every database export takes the lock itself
 * (the lock may be taken again by the thread that holds it). */
#ifndef PLXSERVER_H
#define PLXSERVER_H

#include "plxapicore.h"
#include "plxtemplate.h"

PLX_BEGIN_C

/* Results of the database exports. */
#define PELORIX_DB_DONE 0
#define PELORIX_DB_BAD_ARGUMENTS 1
#define PELORIX_DB_NO_VALUE_NOW 3
#define PELORIX_DB_BACNET_ERROR 4
#define PELORIX_DB_FAILURE 5

/* Results of a property callback. */
#define PELORIX_CB_DONE 0
#define PELORIX_CB_FAILURE 1
#define PELORIX_CB_NOT_HANDLED 2
#define PELORIX_CB_NO_VALUE_NOW 3
#define PELORIX_CB_DEVICE_BUSY 4
#define PELORIX_CB_OPERATIONAL_PROBLEM 5
#define PELORIX_CB_VALUE_OUT_OF_RANGE 6
#define PELORIX_CB_NO_SPACE 7

/* Callback kinds. */
#define PELORIX_CALLBACK_READ 0u
#define PELORIX_CALLBACK_WRITE 1u

/* A property callback: called with the data lock held on the thread that
 * reads or writes the property; it must not wait for a thread that needs
 * the lock. A read callback fills value (its buffer is the library's); a
 * write callback accepts or refuses the decoded value. */
typedef int (*PelorixPropertyProc)(PELORIX_HOBJECT object, DWORD property, int32_t index,
                                   PELORIX_PROPERTY_CONTENTS* value);

#pragma pack(push, 1)

/* One property of PelorixConstructObject. */
typedef struct PELORIX_PROPERTY_DESC {
    DWORD PropID;
    DWORD Access; /* 1 writable over the network */
    BYTE ReadCallback;
    BYTE WriteCallback;
    PELORIX_PROPERTY_CONTENTS Value;
} PELORIX_PROPERTY_DESC;

#pragma pack(pop)

/* Start and stop. */
PLX_EXPORT PELORIX_STATUS PelorixServerInit(const SrvInit* init, void* reserved);
PLX_EXPORT int PelorixClose(void);

/* The local device. */
PLX_EXPORT PELORIX_HDEVICE PelorixGetLocalDeviceHandle(void);
PLX_EXPORT BOOLEAN PelorixGetDeviceList(PELORIX_HDEVICE* handles, DWORD capacity, DWORD* count);
PLX_EXPORT BOOLEAN PelorixGetLocalBACnetAddress(PELORIX_ADDRESS* out);
PLX_EXPORT BOOLEAN PelorixSynchDeviceTSMParams(PELORIX_HDEVICE device);
PLX_EXPORT BOOLEAN PelorixSetDCCValue(PELORIX_HDEVICE device, int32_t value);
PLX_EXPORT BOOLEAN PelorixGetDCCValue(PELORIX_HDEVICE device, DWORD* value);

/* Objects and property values. */
PLX_EXPORT PELORIX_STATUS PelorixConstructObject(PELORIX_HDEVICE device,
                                                 const PELORIX_OBJECT_ID* id,
                                                 const PELORIX_PROPERTY_DESC* list, DWORD count,
                                                 PELORIX_HOBJECT* out);
PLX_EXPORT BOOLEAN PelorixDestroyObject(PELORIX_HOBJECT object);
PLX_EXPORT PELORIX_STATUS PelorixStorePropertyInstance(PELORIX_HOBJECT object, DWORD property,
                                                       int32_t index,
                                                       const PELORIX_PROPERTY_CONTENTS* value);
PLX_EXPORT PELORIX_STATUS PelorixRetrievePropertyInstance(PELORIX_HOBJECT object, DWORD property,
                                                          int32_t index,
                                                          PELORIX_PROPERTY_CONTENTS* out);
PLX_EXPORT BOOLEAN PelorixDoesPropertyExist(PELORIX_HOBJECT object, DWORD property);
PLX_EXPORT int PelorixCheckPropertyExistence(const PELORIX_ADDRESS* device,
                                             const PELORIX_OBJECT_ID* id, DWORD property,
                                             DWORD* error_class, DWORD* error_code);
PLX_EXPORT BOOLEAN PelorixIsPropertyWritable(PELORIX_HOBJECT object, DWORD property);
PLX_EXPORT BOOLEAN PelorixIsArrayIndexValid(PELORIX_HOBJECT object, DWORD property, int32_t index);
PLX_EXPORT BOOLEAN PelorixSetPropertyAccess(PELORIX_HOBJECT object, DWORD property, DWORD access);
PLX_EXPORT BOOLEAN PelorixGetPropertyAccess(PELORIX_HOBJECT object, DWORD property, DWORD* access);
PLX_EXPORT PELORIX_STATUS PelorixSetCallback(DWORD kind, PelorixPropertyProc callback);
PLX_EXPORT PELORIX_STATUS PelorixGetCallback(DWORD kind, PelorixPropertyProc* out);
PLX_EXPORT PELORIX_STATUS PelorixSetCallbackAttachment(DWORD kind, PELORIX_HOBJECT object,
                                                       DWORD property, BOOLEAN attach);
PLX_EXPORT PELORIX_STATUS PelorixGetCallbackAttachment(DWORD kind, PELORIX_HOBJECT object,
                                                       DWORD property, BOOLEAN* attached);

/* Commandable values and lists; results PELORIX_DB_*. */
PLX_EXPORT int PelorixReadCommandableValue(PELORIX_HOBJECT object, DWORD priority_array,
                                           DWORD relinquish_default, PELORIX_PROPERTY_CONTENTS* out,
                                           DWORD* error_class, DWORD* error_code);
PLX_EXPORT int PelorixWriteCommandableValue(PELORIX_HOBJECT object, DWORD property,
                                            DWORD priority_array, DWORD relinquish_default,
                                            const PELORIX_PROPERTY_CONTENTS* value,
                                            int32_t priority, DWORD* error_class,
                                            DWORD* error_code);
PLX_EXPORT BOOLEAN PelorixIsWritePriorityValid(PELORIX_HOBJECT object, DWORD property,
                                               int32_t priority);
PLX_EXPORT int PelorixAddElement(PELORIX_HOBJECT object, DWORD property, int32_t index,
                                 const PELORIX_PROPERTY_CONTENTS* elements, DWORD* error_class,
                                 DWORD* error_code, WORD* failed);
PLX_EXPORT int PelorixRemoveElement(PELORIX_HOBJECT object, DWORD property, int32_t index,
                                    const PELORIX_PROPERTY_CONTENTS* elements, DWORD* error_class,
                                    DWORD* error_code, WORD* failed);

PLX_END_C

#endif
