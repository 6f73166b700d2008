/* The API core that plxserver, plxclient and plxgateway each carry: confirmed
 * requests (synchronous, or with a completion routine), unconfirmed senders,
 * the device and object handles, incoming-service hooks and the answers an
 * application gives to requests its hooks kept, and the small exports of
 * APDU defaults, process identifiers and communication control.
 *
 * Every export checks first that its library is initialised
 * (PELORIX_STATUS_NOT_INITIALIZED, or FALSE, NULL or -1 where the export
 * returns such values) and then its arguments
 * (PELORIX_STATUS_INVALID_PARAMETER). */
#ifndef PLXAPICORE_H
#define PLXAPICORE_H

#include "pelorix_records.h"
#include "pelorix_status.h"

PLX_BEGIN_C

/* A device (a record of the library's device table) and an object of it. */
typedef void* PELORIX_HDEVICE;
typedef void* PELORIX_HOBJECT;

/* Completion of a request started with a callback; runs on the link's
 * confirmation thread, one at a time, with no lock of the library held. The
 * addresses are the responder's and our own; the trailing arguments are the
 * service's result records as given to the export (see each export). The
 * records belong to the caller; the callback may call any export. */
typedef void (*PelorixConfirmProc)(DWORD handle, const PELORIX_ADDRESS* responder,
                                   const PELORIX_ADDRESS* own, PELORIX_STATUS status, ...);

/* The exact forms the core calls: define the routine with its service's form
 * and pass it cast to PelorixConfirmProc. */
typedef void (*PelorixConfirmPlain)(DWORD handle, const PELORIX_ADDRESS* responder,
                                    const PELORIX_ADDRESS* own, PELORIX_STATUS status,
                                    PELORIX_ERROR* error);
typedef void (*PelorixConfirmReadProperty)(DWORD handle, const PELORIX_ADDRESS* responder,
                                           const PELORIX_ADDRESS* own, PELORIX_STATUS status,
                                           const PELORIX_OBJ_PROP_REFERENCE* request,
                                           PELORIX_PROPERTY_CONTENTS* value, PELORIX_ERROR* error);
typedef void (*PelorixConfirmRPM)(DWORD handle, const PELORIX_ADDRESS* responder,
                                  const PELORIX_ADDRESS* own, PELORIX_STATUS status,
                                  PELORIX_RPM_RAW_RESULT_LIST* results, DWORD object_count,
                                  PELORIX_ERROR* error);

/* The incoming service a hook receives (PelorixSetHook). */
typedef DWORD PELORIX_HOOK_KIND;
#define PELORIX_HOOK_WHO_IS 0u
#define PELORIX_HOOK_WHO_HAS 1u
#define PELORIX_HOOK_READ_PROPERTY 2u
#define PELORIX_HOOK_WRITE_PROPERTY 3u
#define PELORIX_HOOK_TIME_SYNCHRONIZATION 4u
#define PELORIX_HOOK_ADD_LIST_ELEMENT 5u
#define PELORIX_HOOK_REMOVE_LIST_ELEMENT 6u
#define PELORIX_HOOK_REINITIALIZE_DEVICE 7u
#define PELORIX_HOOK_I_AM 8u
#define PELORIX_HOOK_I_HAVE 9u
#define PELORIX_HOOK_SUBSCRIBE_COV 10u
#define PELORIX_HOOK_CONF_COV_NOTIFICATION 11u
#define PELORIX_HOOK_UNCONF_COV_NOTIFICATION 12u
#define PELORIX_HOOK_CONF_EVENT_NOTIFICATION 13u
#define PELORIX_HOOK_UNCONF_EVENT_NOTIFICATION 14u
#define PELORIX_HOOK_ACKNOWLEDGE_ALARM 15u
#define PELORIX_HOOK_GET_ALARM_SUMMARY 16u
#define PELORIX_HOOK_GET_ENROLLMENT_SUMMARY 17u
#define PELORIX_HOOK_READ_PROPERTY_MULTIPLE 18u
#define PELORIX_HOOK_WRITE_PROPERTY_MULTIPLE 19u
#define PELORIX_HOOK_DEVICE_COMM_CONTROL 20u
#define PELORIX_HOOK_READ_RANGE 21u
#define PELORIX_HOOK_ATOMIC_READ_FILE 22u
#define PELORIX_HOOK_ATOMIC_WRITE_FILE 23u
#define PELORIX_HOOK_CONF_PRIVATE_TRANSFER 24u
#define PELORIX_HOOK_UNCONF_PRIVATE_TRANSFER 25u
#define PELORIX_HOOK_CONF_TEXT_MESSAGE 26u
#define PELORIX_HOOK_UNCONF_TEXT_MESSAGE 27u
#define PELORIX_HOOK_CREATE_OBJECT 28u
#define PELORIX_HOOK_DELETE_OBJECT 29u
#define PELORIX_HOOK_UTC_TIME_SYNCHRONIZATION 30u
#define PELORIX_HOOK_READ_PROPERTY_CONDITIONAL 31u
#define PELORIX_HOOK_SUBSCRIBE_COV_PROPERTY 32u
#define PELORIX_HOOK_GET_EVENT_INFORMATION 33u
#define PELORIX_HOOK_LIFE_SAFETY_OPERATION 34u

/* An incoming service; runs on a receive thread of the link with no lock of
 * the library held. The handle names the server transaction of a confirmed
 * request (0 for an unconfirmed one); the addresses and the info record are
 * the library's and valid until the request is answered (confirmed) or the
 * hook returns (unconfirmed). Confirmed: 0 keeps the request, which the
 * application then answers from any thread with a PelorixSrvc* export;
 * nonzero hands it back to the library. Unconfirmed: 0 ends the library's
 * own handling, nonzero lets it go on. */
typedef DWORD (*PelorixHookProc)(DWORD handle, const PELORIX_ADDRESS* requester,
                                 const PELORIX_ADDRESS* own, void* info);

/* Hooks and answers to kept requests. */
PLX_EXPORT PELORIX_STATUS PelorixSetHook(PELORIX_HOOK_KIND kind, PelorixHookProc hook);
PLX_EXPORT PELORIX_STATUS PelorixSrvcResponse(DWORD handle);
PLX_EXPORT PELORIX_STATUS PelorixSrvcError(DWORD handle, DWORD error_class, DWORD error_code);
PLX_EXPORT PELORIX_STATUS PelorixSrvcAbort(DWORD handle, DWORD reason);
PLX_EXPORT PELORIX_STATUS PelorixSrvcReject(DWORD handle, DWORD reason);
PLX_EXPORT PELORIX_STATUS PelorixSrvcIgnore(DWORD handle);

/* Confirmed requests. source is used by the gateway library only; callback
 * NULL makes the call synchronous; apdu NULL takes the library defaults;
 * *handle (when given) is 0, or the request handle after an asynchronous
 * start. */
PLX_EXPORT PELORIX_STATUS PelorixReadPropertyEx(const PELORIX_ADDRESS* source,
                                                const PELORIX_ADDRESS* destination,
                                                const PELORIX_OBJ_PROP_REFERENCE* request,
                                                PelorixConfirmProc callback,
                                                const PELORIX_APDU_PROP* apdu, DWORD* handle,
                                                PELORIX_PROPERTY_CONTENTS* value,
                                                PELORIX_ERROR* error);
PLX_EXPORT PELORIX_STATUS
PelorixReadPropertyMultipleEx(const PELORIX_ADDRESS* source, const PELORIX_ADDRESS* destination,
                              const PELORIX_RPM_HOOK_INFO* request, PelorixConfirmProc callback,
                              const PELORIX_APDU_PROP* apdu, DWORD* handle,
                              PELORIX_RPM_RAW_RESULT_LIST* results, PELORIX_ERROR* error);

/* ReadProperty and WriteProperty of an object by its handle, to the address
 * of its device; always synchronous, with the library's APDU defaults.
 * ReadProperty also gives PELORIX_STATUS_INVALID_PACKET when the answer names
 * another object. Objects of the server's local device refuse writes of
 * object-identifier, object-type, priority-array and status-flags
 * (PELORIX_STATUS_INVALID_PARAMETER). */
PLX_EXPORT PELORIX_STATUS PelorixReadProperty(PELORIX_HOBJECT object, DWORD property, int32_t index,
                                              PELORIX_PROPERTY_CONTENTS* value,
                                              PELORIX_ERROR* error);
PLX_EXPORT PELORIX_STATUS PelorixWriteProperty(PELORIX_HOBJECT object, DWORD property,
                                               int32_t index, int32_t priority,
                                               PELORIX_PROPERTY_CONTENTS* value,
                                               PELORIX_ERROR* error);
/* The object-list of a device read from the device; *count is the list's
 * length, the array keeps the first `capacity` identifiers. The library's
 * tables stay locked until the answer is in. */
PLX_EXPORT PELORIX_STATUS PelorixReadObjectList(PELORIX_HDEVICE device, PELORIX_OBJECT_ID* array,
                                                WORD capacity, WORD* count, PELORIX_ERROR* error);

/* Confirmed requests without result data; their completion routines have
 * the form PelorixConfirmPlain. */
PLX_EXPORT PELORIX_STATUS PelorixWritePropertyEx(const PELORIX_ADDRESS* source,
                                                 const PELORIX_ADDRESS* destination,
                                                 const PELORIX_WRITE_INFO* request,
                                                 PelorixConfirmProc callback,
                                                 const PELORIX_APDU_PROP* apdu, DWORD* handle,
                                                 PELORIX_ERROR* error);
PLX_EXPORT PELORIX_STATUS PelorixSubscribeCOVEx(const PELORIX_ADDRESS* source,
                                                const PELORIX_ADDRESS* destination,
                                                const PELORIX_COV_CONTEXT* request,
                                                PelorixConfirmProc callback,
                                                const PELORIX_APDU_PROP* apdu, DWORD* handle,
                                                PELORIX_ERROR* error);
PLX_EXPORT PELORIX_STATUS PelorixSubscribeCOVPropEx(const PELORIX_ADDRESS* source,
                                                    const PELORIX_ADDRESS* destination,
                                                    const PELORIX_COVP_INFO* request,
                                                    PelorixConfirmProc callback,
                                                    const PELORIX_APDU_PROP* apdu, DWORD* handle,
                                                    PELORIX_ERROR* error);
PLX_EXPORT PELORIX_STATUS PelorixDeleteObjectEx(const PELORIX_ADDRESS* source,
                                                const PELORIX_ADDRESS* destination,
                                                const PELORIX_OBJECT_ID* request,
                                                PelorixConfirmProc callback,
                                                const PELORIX_APDU_PROP* apdu, DWORD* handle,
                                                PELORIX_ERROR* error);
PLX_EXPORT PELORIX_STATUS PelorixDeviceCommControlEx(const PELORIX_ADDRESS* source,
                                                     const PELORIX_ADDRESS* destination,
                                                     const PELORIX_DCC_INFO* request,
                                                     PelorixConfirmProc callback,
                                                     const PELORIX_APDU_PROP* apdu, DWORD* handle,
                                                     PELORIX_ERROR* error);
PLX_EXPORT PELORIX_STATUS PelorixReinitializeDeviceEx(const PELORIX_ADDRESS* source,
                                                      const PELORIX_ADDRESS* destination,
                                                      const PELORIX_REINIT_DEV_INFO* request,
                                                      PelorixConfirmProc callback,
                                                      const PELORIX_APDU_PROP* apdu, DWORD* handle,
                                                      PELORIX_ERROR* error);

/* Unconfirmed senders. */
PLX_EXPORT PELORIX_STATUS PelorixWhoIs(const PELORIX_ADDRESS* destination, int32_t low,
                                       int32_t high);

/* Handles and the data lock. */
PLX_EXPORT void PelorixLockData(void);
PLX_EXPORT void PelorixUnlockData(void);
PLX_EXPORT BOOLEAN PelorixIsDeviceHandleValid(PELORIX_HDEVICE device);
PLX_EXPORT BOOLEAN PelorixIsObjectHandleValid(PELORIX_HOBJECT object);
PLX_EXPORT BOOLEAN PelorixIsDeviceLocal(PELORIX_HDEVICE device);
PLX_EXPORT BOOLEAN PelorixGetDeviceAddress(PELORIX_HDEVICE device, PELORIX_ADDRESS* out);
PLX_EXPORT PELORIX_HOBJECT PelorixGetDeviceObjectHandle(PELORIX_HDEVICE device);
PLX_EXPORT PELORIX_HDEVICE PelorixDeviceInstNumToHandle(DWORD instance);
PLX_EXPORT PELORIX_HDEVICE PelorixDeviceAddressToHandle(const PELORIX_ADDRESS* address);
PLX_EXPORT BOOLEAN PelorixGetDeviceInstNum(PELORIX_HDEVICE device, DWORD* out);
PLX_EXPORT PELORIX_HDEVICE PelorixGetObjectDeviceHandle(PELORIX_HOBJECT object);
PLX_EXPORT PELORIX_HOBJECT PelorixObjectIDToHandle(PELORIX_HDEVICE device,
                                                   const PELORIX_OBJECT_ID* id);
/* The first object of the device whose object-name is the text (character
 * set 0). */
PLX_EXPORT PELORIX_HOBJECT PelorixObjectNameToHandle(PELORIX_HDEVICE device, const char* name);
/* Every object in use of every device, or with a filter the first object of
 * each device with its identifier or name; *count tells how many there are,
 * the array (with `capacity` places) keeps the first. FALSE when the filter
 * cannot be encoded or memory is short. */
PLX_EXPORT BOOLEAN PelorixGetObjectList(PELORIX_HOBJECT* handles, WORD capacity,
                                        const PELORIX_WHO_HAS_PARAM* filter, WORD* count);
PLX_EXPORT BOOLEAN PelorixGetObjectInstNum(PELORIX_HOBJECT object, DWORD* out);
PLX_EXPORT BOOLEAN PelorixGetObjectType(PELORIX_HOBJECT object, DWORD* out);

/* APDU defaults, process identifiers and communication control. */
PLX_EXPORT BOOLEAN PelorixSetAPDURetry(DWORD value);
PLX_EXPORT BOOLEAN PelorixSetAPDUTimeout(DWORD value);
PLX_EXPORT BOOLEAN PelorixSetMaxAPDULength(DWORD value);
PLX_EXPORT DWORD PelorixGetAPDURetry(void);
PLX_EXPORT DWORD PelorixGetAPDUTimeout(void);
PLX_EXPORT DWORD PelorixGetMaxAPDULength(void);
PLX_EXPORT BOOLEAN PelorixSetDefaultAPDUProperties(const PELORIX_APDU_PROP* props);
PLX_EXPORT BOOLEAN PelorixGetDefaultAPDUProperties(PELORIX_APDU_PROP* props);
PLX_EXPORT PELORIX_STATUS PelorixRegisterProcessID(DWORD pid);
PLX_EXPORT PELORIX_STATUS PelorixRegisterUniqueProcessID(DWORD* pid);
PLX_EXPORT PELORIX_STATUS PelorixUnregisterProcessID(DWORD pid);
PLX_EXPORT PELORIX_STATUS PelorixGetProcessIDList(DWORD* list, DWORD capacity, DWORD* count);
PLX_EXPORT PELORIX_STATUS PelorixSetClientCommControl(DWORD value);
PLX_EXPORT PELORIX_STATUS PelorixGetClientCommControl(DWORD* value);

/* Floating-point classes: 0 +infinity, 1 -infinity, 2 NaN, 3 finite. */
PLX_EXPORT DWORD PelorixFPClass(double value);
PLX_EXPORT BOOLEAN PelorixGenerateSpecFPValue(DWORD kind, double* value);

/* Debug and overload flags of the utilities. */
PLX_EXPORT DWORD PelorixGetDebugStatus(void);
PLX_EXPORT DWORD _getOverloadAbort(void);
PLX_EXPORT DWORD _setOverloadAbort(DWORD value);
PLX_EXPORT DWORD _getAbortTriggered(void);
PLX_EXPORT DWORD _setAbortTriggered(DWORD value);
PLX_EXPORT DWORD PelorixProcess(void);

/* TRUE once the library's link to the service is lost (the service stopped,
 * died or restarted): every request fails from then on and the service no
 * longer knows the library's devices. The application closes the library
 * (PelorixClose) and starts it again once the service is back. FALSE while
 * the link lives or the library is not initialised. */
PLX_EXPORT BOOLEAN PelorixLinkLost(void);

PLX_END_C

#include "plxapiservices.h"

#endif
