/* The client library: images of remote devices and their objects, found by
 * Who-Is and I-Am or made by the application, read from the image where the
 * property's read mode allows it, and the services addressed by image
 * handle. The API core's exports (plxapicore.h, plxapiservices.h) come with
 * it; PelorixReadProperty and PelorixWhoIs are the client's forms here. */
#ifndef PLXCLIENT_H
#define PLXCLIENT_H

#include "plxapicore.h"
#include "plxapiservices.h"

PLX_BEGIN_C

/* Read modes of an image property. */
#define PELORIX_READ_FROM_IMAGE 0u
#define PELORIX_READ_FROM_DEVICE 1u

#pragma pack(push, 1)

/* One property of an image and its read mode. */
typedef struct PELORIX_PROP_LIST_ITEM {
    DWORD PropID;
    DWORD ReadMode;
} PELORIX_PROP_LIST_ITEM;

/* The start record, filled through the accessors below. DeviceProps (with
 * DevicePropCount items) is the property list of the Device object of every
 * device image learnt from the network; NULL selects the built-in list. */
typedef struct CliInit {
    BYTE versionMajor;
    BYTE versionMinor;
    DWORD maxDevices;
    WORD maxObjects;
    PELORIX_PROP_LIST_ITEM* deviceProps;
    DWORD devicePropCount;
} CliInit;

#pragma pack(pop)

PELORIX_LAYOUT(sizeof(PELORIX_PROP_LIST_ITEM) == 8);
PELORIX_LAYOUT(sizeof(CliInit) == 12 + PELORIX_PTR_SIZE);

/* Start record accessors; a NULL record gives FALSE, 0 or NULL. */
PLX_EXPORT BOOLEAN PelorixInitCliInit(CliInit* init, BYTE major, BYTE minor);
PLX_EXPORT BOOLEAN PelorixSetCliInitMaxDevices(CliInit* init, DWORD max_devices);
PLX_EXPORT DWORD PelorixGetCliInitMaxDevices(const CliInit* init);
PLX_EXPORT BOOLEAN PelorixSetCliInitMaxObjects(CliInit* init, WORD max_objects);
PLX_EXPORT WORD PelorixGetCliInitMaxObjects(const CliInit* init);
PLX_EXPORT BOOLEAN PelorixSetCliInitDeviceProps(CliInit* init, PELORIX_PROP_LIST_ITEM* list,
                                                DWORD count);
PLX_EXPORT PELORIX_PROP_LIST_ITEM* PelorixGetCliInitDeviceProps(const CliInit* init, DWORD* count);

/* Start and stop. The start returns with the data lock free; I-Am and
 * I-Have may create images before it has returned. reserved must be 0. */
PLX_EXPORT PELORIX_STATUS PelorixClientInit(const CliInit* init, DWORD reserved);
PLX_EXPORT int PelorixClose(void);
PLX_EXPORT BOOLEAN PelorixGetLocalAddress(PELORIX_ADDRESS* out);

/* Images. An explicit device image stays until it is deleted; a learnt one
 * is dropped by PelorixGetDeviceList when a Who-Is asked it and it did not
 * answer. */
PLX_EXPORT PELORIX_STATUS PelorixCreateDeviceImage(const PELORIX_ADDRESS* address, DWORD instance,
                                                   PELORIX_HDEVICE* out);
PLX_EXPORT BOOLEAN PelorixDeleteDeviceImage(PELORIX_HDEVICE device);
PLX_EXPORT PELORIX_STATUS PelorixCreateObjectImage(PELORIX_HDEVICE device,
                                                   const PELORIX_OBJECT_ID* object,
                                                   const PELORIX_PROP_LIST_ITEM* list, DWORD count,
                                                   PELORIX_HOBJECT* out);
PLX_EXPORT BOOLEAN PelorixDeleteObjectImage(PELORIX_HOBJECT object);
PLX_EXPORT BOOLEAN PelorixSetPropertyReadMode(PELORIX_HOBJECT object, DWORD property, DWORD mode);
PLX_EXPORT BOOLEAN PelorixGetPropertyReadMode(PELORIX_HOBJECT object, DWORD property, DWORD* mode);
PLX_EXPORT BOOLEAN PelorixGetDeviceList(PELORIX_HDEVICE* handles, DWORD capacity, DWORD* count);

/* Property lists; both work without a started library. *count receives the
 * length of the type's list, the first capacity items are copied. */
PLX_EXPORT BOOLEAN PelorixInitDefaultPropList(DWORD object_type, PELORIX_PROP_LIST_ITEM* list,
                                              DWORD capacity, DWORD* count);
PLX_EXPORT BOOLEAN PelorixAppendPropList(PELORIX_PROP_LIST_ITEM* list, DWORD capacity, DWORD* index,
                                         DWORD property, DWORD mode);

/* The services by image handle: synchronous, with the library's APDU
 * defaults, each sending the request of its address-based form to the
 * image's device. err may be NULL. ReadProperty answers from the image when
 * the property's read mode is 0 and the image holds a value; the answers to
 * ReadProperty and ReadPropertyMultiple refresh the images. In the lists of
 * the multiple forms, Object holds an object image handle. */
PLX_EXPORT PELORIX_STATUS PelorixAcknowledgeAlarm(PELORIX_HDEVICE device,
                                                  const PELORIX_ACK_ALARM* request,
                                                  PELORIX_ERROR* error);
PLX_EXPORT PELORIX_STATUS PelorixAddListElement(PELORIX_HOBJECT object, DWORD property,
                                                int32_t index, PELORIX_PROPERTY_CONTENTS* elements,
                                                PELORIX_ERROR* error, WORD* first_failed);
PLX_EXPORT PELORIX_STATUS PelorixRemoveListElement(PELORIX_HOBJECT object, DWORD property,
                                                   int32_t index,
                                                   PELORIX_PROPERTY_CONTENTS* elements,
                                                   PELORIX_ERROR* error, WORD* first_failed);
PLX_EXPORT PELORIX_STATUS PelorixConfPrivateTransfer(PELORIX_HDEVICE device,
                                                     const PELORIX_PT_INFO* request,
                                                     PELORIX_PT_INFO* result, PELORIX_ERROR* error);
PLX_EXPORT PELORIX_STATUS PelorixCreateObject(PELORIX_HDEVICE device,
                                              const PELORIX_OBJECT_SPECIFIER* spec,
                                              PELORIX_PROPERTY_VALUE* values, DWORD count,
                                              PELORIX_OBJECT_ID* created, PELORIX_ERROR* error,
                                              DWORD* first_failed);
PLX_EXPORT PELORIX_STATUS PelorixDeleteObject(PELORIX_HDEVICE device,
                                              const PELORIX_OBJECT_ID* object,
                                              PELORIX_ERROR* error);
/* password NULL or at most 20 characters. */
PLX_EXPORT PELORIX_STATUS PelorixDeviceCommControl(PELORIX_HDEVICE device, DWORD duration,
                                                   DWORD enable_disable, const char* password,
                                                   PELORIX_ERROR* error);
PLX_EXPORT PELORIX_STATUS PelorixGetAlarmSummary(PELORIX_HDEVICE device,
                                                 PELORIX_ALARM_SUMMARY* summaries, DWORD capacity,
                                                 DWORD* count, PELORIX_ERROR* error);
PLX_EXPORT PELORIX_STATUS PelorixGetEnrollmentSummary(PELORIX_HDEVICE device,
                                                      const PELORIX_ENRL_FILTER* filter,
                                                      PELORIX_ENRL_SUMMARY* summaries,
                                                      DWORD capacity, DWORD* count,
                                                      PELORIX_ERROR* error);
PLX_EXPORT PELORIX_STATUS PelorixGetEventInfo(PELORIX_HDEVICE device, const PELORIX_EII* request,
                                              PELORIX_EVENT_INFO_ACK* result, PELORIX_ERROR* error);
PLX_EXPORT PELORIX_STATUS PelorixLifeSafetyOperation(PELORIX_HDEVICE device,
                                                     const PELORIX_LSI* request,
                                                     PELORIX_ERROR* error);
PLX_EXPORT PELORIX_STATUS PelorixReadFile(PELORIX_HOBJECT file, const PELORIX_READ_FILE_SPEC* spec,
                                          PELORIX_READ_FILE_RESULT* result, PELORIX_ERROR* error);
PLX_EXPORT PELORIX_STATUS PelorixWriteFile(PELORIX_HOBJECT file,
                                           const PELORIX_WRITE_FILE_SPEC* spec,
                                           PELORIX_WRITE_FILE_RESULT* result, PELORIX_ERROR* error);
PLX_EXPORT PELORIX_STATUS PelorixReadPropertyMultiple(PELORIX_HDEVICE device,
                                                      PELORIX_RPM_LIST* requests,
                                                      PELORIX_RPM_RESULT_LIST* results, DWORD count,
                                                      PELORIX_ERROR* error);
PLX_EXPORT PELORIX_STATUS PelorixWritePropertyMultiple(PELORIX_HDEVICE device,
                                                       PELORIX_WPM_LIST* lists, DWORD count,
                                                       PELORIX_ERROR* error,
                                                       PELORIX_OBJ_PROP_REFERENCE* first_failed);
/* Range by sequence number or by time (second form) needs first_sequence;
 * an answer with a first sequence number needs it too
 * (PELORIX_STATUS_INVALID_PACKET otherwise). */
PLX_EXPORT PELORIX_STATUS PelorixReadRange2(PELORIX_HOBJECT object, DWORD property, int32_t index,
                                            const PELORIX_READ_RANGE_SPEC* range,
                                            PELORIX_BIT_STRING* result_flags,
                                            PELORIX_PROPERTY_CONTENTS* items, DWORD* first_sequence,
                                            PELORIX_ERROR* error);
PLX_EXPORT PELORIX_STATUS PelorixReadRange(PELORIX_HOBJECT object, DWORD property, int32_t index,
                                           const PELORIX_READ_RANGE_SPEC* range,
                                           PELORIX_BIT_STRING* result_flags,
                                           PELORIX_PROPERTY_CONTENTS* items, PELORIX_ERROR* error);
/* state at most PLX_REINIT_ABORTRESTORE, checked after the handle; password
 * as above. */
PLX_EXPORT PELORIX_STATUS PelorixReinitializeDevice(PELORIX_HDEVICE device, DWORD state,
                                                    const char* password, PELORIX_ERROR* error);
PLX_EXPORT PELORIX_STATUS PelorixSubscribeCOV(PELORIX_HDEVICE device,
                                              const PELORIX_COV_CONTEXT* request,
                                              PELORIX_ERROR* error);
PLX_EXPORT PELORIX_STATUS PelorixSubscribeCOVProp(PELORIX_HDEVICE device,
                                                  const PELORIX_COVP_INFO* request,
                                                  PELORIX_ERROR* error);
PLX_EXPORT PELORIX_STATUS PelorixUnconfPrivateTransfer(PELORIX_HDEVICE device,
                                                       const PELORIX_PT_INFO* request);

PLX_END_C

#endif
