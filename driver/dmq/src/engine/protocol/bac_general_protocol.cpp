// The protocol interface of the device procedures over the client layer.
#include "DmqProtocol.h"

#include <algorithm>

// Turns an instance number into the handle that the property, file and object calls below expect.
// The calls for time, object list and object name take a plain number instead.
PELORIX_HDEVICE CBacGeneralProtocol::GetDeviceHandle(uint32_t instance) {
    return layer_.GetDeviceHandle(instance);
}

bool CBacGeneralProtocol::GetBacDeviceInstNum(PELORIX_HDEVICE device, uint32_t* instance) {
    // The layer answers with a number; any value but zero becomes true.
    return layer_.GetBacDeviceInstNum(device, instance) != 0;
}

// The status is returned as the layer gives it, and error is passed on as a pointer for the layer
// to use.
PELORIX_STATUS CBacGeneralProtocol::ReinitializeDevice(PELORIX_HDEVICE device,
                                                       PELORIX_REINIT_TYPE state,
                                                       const char* password, PELORIX_ERROR* error) {
    return layer_.ReinitializeDevice(device, state, password, error);
}

PELORIX_STATUS CBacGeneralProtocol::ReadProperty(PELORIX_HDEVICE device,
                                                 const PELORIX_OBJECT_ID& object,
                                                 PELORIX_PROPERTY_ID property, int32_t index,
                                                 PELORIX_PROPERTY_CONTENTS& value,
                                                 PELORIX_ERROR* error) {
    return layer_.ReadProperty(device, object, property, index, value, error);
}

// Index and priority go through as they are, with no range check here, so the layer sees exactly
// what the caller chose.
PELORIX_STATUS
CBacGeneralProtocol::WriteProperty(PELORIX_HDEVICE device, const PELORIX_OBJECT_ID& object,
                                   PELORIX_PROPERTY_ID property, int32_t index, int priority,
                                   const PELORIX_PROPERTY_CONTENTS& value, PELORIX_ERROR* error) {
    return layer_.WriteProperty(device, object, property, index, priority, value, error);
}

bool CBacGeneralProtocol::InitContentsToBuf(PELORIX_PROPERTY_CONTENTS* value, void* buffer,
                                            unsigned size) {
    // Called on the class and not on layer_, so the result does not depend on the layer object
    // this adapter holds.
    return CBacGeneral::InitContentsToBuf(value, buffer, size) != 0;
}

// The spec is const and only read, while result and error are the caller's own structures and must
// outlive the call.
PELORIX_STATUS CBacGeneralProtocol::ReadFile(PELORIX_HDEVICE device,
                                             const PELORIX_OBJECT_ID& object,
                                             const PELORIX_READ_FILE_SPEC* spec,
                                             PELORIX_READ_FILE_RESULT* result,
                                             PELORIX_ERROR* error) {
    return layer_.ReadFile(device, object, spec, result, error);
}

PELORIX_STATUS CBacGeneralProtocol::WriteFile(PELORIX_HDEVICE device,
                                              const PELORIX_OBJECT_ID& object,
                                              const PELORIX_WRITE_FILE_SPEC* spec,
                                              PELORIX_WRITE_FILE_RESULT* result,
                                              PELORIX_ERROR* error) {
    return layer_.WriteFile(device, object, spec, result, error);
}

// The values come as a bare pointer with their number in count, so the caller must keep the two in
// agreement.
PELORIX_STATUS CBacGeneralProtocol::CreateObject(PELORIX_HDEVICE device,
                                                 const PELORIX_OBJECT_SPECIFIER* spec,
                                                 const PELORIX_PROPERTY_VALUE* values,
                                                 unsigned count, PELORIX_OBJECT_ID* created,
                                                 PELORIX_ERROR* error, uint32_t* firstFailed) {
    return layer_.CreateObject(device, spec, values, count, created, error, firstFailed);
}

int32_t CBacGeneralProtocol::ApduMaxLength() {
    // A data member of the layer, not a call. It is read anew each time, so a changed value shows
    // at the next call.
    return layer_.ApduMaxLength;
}

// As in CreateObject, the devices are a pointer with a separate count, and both are handed on
// unchanged.
void CBacGeneralProtocol::SynchronizeTime(bool utc, const PELORIX_DATE_TIME& time,
                                          const uint32_t* devices, int count) {
    layer_.SynchronizeTime(utc, time, devices, count);
}

bool CBacGeneralProtocol::ReadUTCOffset(uint32_t device, int32_t& minutes) {
    return layer_.ReadUTCOffset(device, minutes);
}

bool CBacGeneralProtocol::ReadDeviceTime(uint32_t device, PELORIX_DATE_TIME& time) {
    return layer_.ReadDeviceTime(device, time);
}

void CBacGeneralProtocol::LogInf(const char* text) {
    layer_.LogInf(text);
}

void CBacGeneralProtocol::LogErr(const char* text) {
    layer_.LogErr(text);
}

PELORIX_STATUS
CBacGeneralProtocol::ReadRange(PELORIX_HDEVICE device, const PELORIX_OBJECT_ID& object,
                               PELORIX_PROPERTY_ID property, int32_t index,
                               const PELORIX_READ_RANGE_SPEC& spec, PELORIX_BIT_STRING* resultFlags,
                               PELORIX_PROPERTY_CONTENTS& items, PELORIX_ERROR* error) {
    // The layer wants pointers for spec and items. Taking them by reference here means that
    // neither address is null, while resultFlags stays a pointer and is passed on as given.
    return layer_.ReadRange(device, object, property, index, &spec, resultFlags, &items, error);
}

void CBacGeneralProtocol::GetObjLst(uint32_t device, std::vector<PELORIX_OBJECT_ID>& out) {
    layer_.GetObjLst(device, out);
}

bool CBacGeneralProtocol::GetObjName(uint32_t device, const PELORIX_OBJECT_ID& object,
                                     std::string& out) {
    return layer_.GetObjName(device, object, out);
}

// Replaces the content of out with the current handles, asking first for the number and then for
// the entries.
void CBacGeneralProtocol::GetBacDeviceList(std::vector<PELORIX_HDEVICE>& out) {
    int count = 0;
    layer_.GetBacDeviceList(nullptr, &count);
    // The count is held at zero or above before the cast, since -1 would turn into an enormous
    // size. Old content is dropped and each slot starts as null.
    out.assign(static_cast<size_t>(std::max(count, 0)), nullptr);
    // The count goes in as the number of slots in out and is read again afterwards: if it falls
    // from 5 to 3, the resize cuts the last two.
    layer_.GetBacDeviceList(out.data(), &count);
    // The table may have shrunk between the two calls.
    out.resize(static_cast<size_t>(std::max(count, 0)));
}

std::string
CBacGeneralProtocol::PrintDevObjPropReference(const PELORIX_DEV_OBJ_PROP_REFERENCE& reference) {
    // Room for 100 characters and the terminator. It starts zeroed, so it is a valid empty string
    // even if nothing is written, and the return copies it before the array goes away.
    char text[101] = {};
    CBacGeneral::PrintDevObjPropReference(text, sizeof text, &reference, 0);
    return text;
}

// Passes on the pointer obtained from CBacGeneral without copying the text. The three functions
// below do the same.
const char* CBacGeneralProtocol::GetStatusString(PELORIX_STATUS status) {
    return CBacGeneral::GetStatusString(status);
}

const char* CBacGeneralProtocol::GetErrorCodeString(const PELORIX_ERROR& error) {
    // The address of a reference is handed over, so the lookup always gets an error structure and
    // callers need no null check.
    return CBacGeneral::GetErrorCodeString(&error);
}

const char* CBacGeneralProtocol::GetRejectReasonString(const PELORIX_ERROR& error) {
    return CBacGeneral::GetRejectReasonString(&error);
}

const char* CBacGeneralProtocol::GetAbortReasonString(const PELORIX_ERROR& error) {
    return CBacGeneral::GetAbortReasonString(&error);
}
