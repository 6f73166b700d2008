// ReadProperty and WriteProperty of one device, and the name and description
// reads built on them.
#include "BacGeneral.h"
#include "client_numbers.h"
#include "device_address.h"

// The basis of both ReadProperty forms. The device handle is first turned into an address; if that
// fails, no request is sent, and value and error stay as the caller left them.
PELORIX_STATUS brxlink::ReadDeviceProperty(PELORIX_HDEVICE device, PELORIX_OBJECT_ID object,
                                           PELORIX_PROPERTY_ID property, int32_t index,
                                           PELORIX_PROPERTY_CONTENTS& value, PELORIX_ERROR* error) {
    PELORIX_ADDRESS address{};
    if (!brxlink::DeviceAddress(device, address))
        return PELORIX_STATUS_INVALID_PARAMETER;
    PELORIX_OBJ_PROP_REFERENCE request{};
    PelorixInitObjPropReference(&request, &object, property);
    // Set after the initializer, which is not given the index and could overwrite an earlier
    // value.
    request.Index = index;
    return PelorixReadPropertyEx(nullptr, &address, &request, nullptr, nullptr, nullptr, &value,
                                 error);
}

PELORIX_STATUS CBacGeneral::ReadProperty(PELORIX_HDEVICE device, PELORIX_OBJECT_ID object,
                                         PELORIX_PROPERTY_ID property, int32_t index,
                                         PELORIX_PROPERTY_CONTENTS& value, PELORIX_ERROR* error) {
    return brxlink::ReadDeviceProperty(device, object, property, index, value, error);
}

// Wraps the caller's buffer in a contents record and reads through the other overload. The record
// is local, so the caller gets only what lands in the buffer.
PELORIX_STATUS CBacGeneral::ReadProperty(PELORIX_HDEVICE device, PELORIX_OBJECT_ID object,
                                         PELORIX_PROPERTY_ID property, int32_t index, void* buffer,
                                         int size, PELORIX_ERROR* error) {
    PELORIX_PROPERTY_CONTENTS value{};
    // The sign is tested before the cast: a size of -1 would become 4294967295 and announce a huge
    // buffer.
    if (size < 0 || !InitContentsToBuf(&value, buffer, static_cast<unsigned>(size)))
        return PELORIX_STATUS_INVALID_PARAMETER;
    return ReadProperty(device, object, property, index, value, error);
}

PELORIX_STATUS CBacGeneral::WriteProperty(PELORIX_HDEVICE device, PELORIX_OBJECT_ID object,
                                          PELORIX_PROPERTY_ID property, int32_t index, int priority,
                                          const PELORIX_PROPERTY_CONTENTS& value,
                                          PELORIX_ERROR* error) {
    PELORIX_ADDRESS address{};
    if (!brxlink::DeviceAddress(device, address))
        return PELORIX_STATUS_INVALID_PARAMETER;
    // The request holds a non-const pointer to the contents, so it is given a copy of the record
    // instead of the caller's const one. The copy lives until the write call has returned.
    PELORIX_PROPERTY_CONTENTS sent = value;
    PELORIX_WRITE_INFO request{};
    request.ObjectID = object;
    request.PropID = property;
    request.Index = index;
    // The priority is passed on without a range check.
    request.Priority = priority;
    request.Value = &sent;
    return PelorixWritePropertyEx(nullptr, &address, &request, nullptr, nullptr, nullptr, error);
}

PELORIX_STATUS CBacGeneral::WriteProperty(PELORIX_HDEVICE device, PELORIX_OBJECT_ID object,
                                          PELORIX_PROPERTY_ID property, int32_t index, int priority,
                                          void* buffer, int size, PELORIX_ERROR* error) {
    PELORIX_PROPERTY_CONTENTS value{};
    // The same guard as in the buffer form of ReadProperty: a negative size, or a buffer the
    // library does not accept, ends here before the device is looked up.
    if (size < 0 || !InitContentsToBuf(&value, buffer, static_cast<unsigned>(size)))
        return PELORIX_STATUS_INVALID_PARAMETER;
    return WriteProperty(device, object, property, index, priority, value, error);
}

// In BACnet, a null written to a commandable property gives up the value held at that priority. A
// null at priority 8 clears that slot and leaves the other 15 as they are.
PELORIX_STATUS CBacGeneral::WritePropertyNull(PELORIX_HDEVICE device, PELORIX_OBJECT_ID object,
                                              PELORIX_PROPERTY_ID property, int32_t index,
                                              int priority, PELORIX_ERROR* error) {
    PELORIX_PROPERTY_CONTENTS value{};
    SetContentsNull(&value);
    return WriteProperty(device, object, property, index, priority, value, error);
}

BYTE CBacGeneral::SetContentsNull(PELORIX_PROPERTY_CONTENTS* value) {
    return PelorixSetContentsNull(value);
}

// Zero means failure to the buffer overloads above, which then return
// PELORIX_STATUS_INVALID_PARAMETER.
BYTE CBacGeneral::InitContentsToBuf(PELORIX_PROPERTY_CONTENTS* value, void* buffer, unsigned size) {
    return PelorixInitContentsToBuf(value, buffer, size);
}

namespace {

// A text property of an object, whole, into the caller's text; the failure
// goes to the last-error text.
BYTE ReadText(CBacGeneral& self, PELORIX_HDEVICE device, const PELORIX_OBJECT_ID& object,
              PELORIX_PROPERTY_ID property, char* text, int size) {
    // Zeroed because ReadProperty can fail before any request is sent, for example on a negative
    // size; SetErrorStatus then gets an empty error, not stray memory.
    PELORIX_ERROR error{};
    const PELORIX_STATUS status =
        self.ReadProperty(device, object, property, brxlink::kWholeValue, text, size, &error);
    if (status == PELORIX_STATUS_OK)
        return TRUE;
    self.SetErrorStatus(status, &error);
    return FALSE;
}

} // namespace

// Differs from GetObjectDesc only in the property read. On FALSE the status and error have already
// been passed to SetErrorStatus.
BYTE CBacGeneral::GetObjectName(PELORIX_HDEVICE device, const PELORIX_OBJECT_ID& object, char* text,
                                int size) {
    return ReadText(*this, device, object, PLX_PROP_OBJECT_NAME, text, size);
}

BYTE CBacGeneral::GetObjectDesc(PELORIX_HDEVICE device, const PELORIX_OBJECT_ID& object, char* text,
                                int size) {
    return ReadText(*this, device, object, PLX_PROP_DESCRIPTION, text, size);
}
