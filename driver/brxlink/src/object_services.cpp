// File, range, list and object requests of one device.
#include "BacGeneral.h"
#include "device_address.h"

// Turns the caller's specification into a request addressed to the device and returns the
// library's status. A null specification, a device without a known address or a request that
// cannot be built ends with PELORIX_STATUS_INVALID_PARAMETER before anything is sent; result and
// error are then not written here.
PELORIX_STATUS CBacGeneral::ReadFile(PELORIX_HDEVICE device, const PELORIX_OBJECT_ID& object,
                                     const PELORIX_READ_FILE_SPEC* spec,
                                     PELORIX_READ_FILE_RESULT* result, PELORIX_ERROR* error) {
    PELORIX_ADDRESS address{};
    if (spec == nullptr || !brxlink::DeviceAddress(device, address))
        return PELORIX_STATUS_INVALID_PARAMETER;
    PELORIX_READ_FILE_INFO request{};
    const bool stream = PelorixGetRFSpecAccessType(spec) == PELORIX_ACCESS_STREAM;
    // One of the two builders runs. Stream access is given as a start position and a number of
    // octets; any other access type is taken as records, with a first record and a number of
    // records.
    const bool built =
        stream ? PelorixInitRFInfoStream(&request, &object, PelorixGetRFSpecStartPos(spec),
                                         PelorixGetRFSpecOctetCount(spec))
               : PelorixInitRFInfoRecords(&request, &object, PelorixGetRFSpecStartRecord(spec),
                                          PelorixGetRFSpecRecordCount(spec));
    if (!built)
        return PELORIX_STATUS_INVALID_PARAMETER;
    return PelorixReadFileEx(nullptr, &address, &request, nullptr, nullptr, nullptr, result, error);
}

PELORIX_STATUS CBacGeneral::WriteFile(PELORIX_HDEVICE device, const PELORIX_OBJECT_ID& object,
                                      const PELORIX_WRITE_FILE_SPEC* spec,
                                      PELORIX_WRITE_FILE_RESULT* result, PELORIX_ERROR* error) {
    PELORIX_ADDRESS address{};
    if (spec == nullptr || !brxlink::DeviceAddress(device, address))
        return PELORIX_STATUS_INVALID_PARAMETER;
    // The accessors below get a copy because spec is const. The copy stands at function level, not
    // inside a branch, because the request is built with pointers obtained from it and must find
    // them valid until the write returns.
    PELORIX_WRITE_FILE_SPEC source = *spec;
    PELORIX_WRITE_FILE_INFO request{};
    const bool stream = PelorixGetWFSpecAccessType(&source) == PELORIX_ACCESS_STREAM;
    // Takes the same two ways as ReadFile, but with the data: the stream pointer, or the pointer
    // to record 0 together with the number of records.
    const bool built =
        stream ? PelorixInitWFInfoStream(&request, &object, PelorixGetWFSpecStartPos(&source),
                                         PelorixGetWFSpecStreamDataPtr(&source))
               : PelorixInitWFInfoRecords(&request, &object, PelorixGetWFSpecStartRecord(&source),
                                          PelorixGetWFSpecRecordPtr(&source, 0),
                                          PelorixGetWFSpecRecordCount(&source));
    if (!built)
        return PELORIX_STATUS_INVALID_PARAMETER;
    return PelorixWriteFileEx(nullptr, &address, &request, nullptr, nullptr, nullptr, result,
                              error);
}

// items serves both ways: the caller sets it up before the call, and it receives the answer. That
// is why null is refused for it, while resultFlags may be null when the flags are not wanted.
PELORIX_STATUS CBacGeneral::ReadRange(PELORIX_HDEVICE device, const PELORIX_OBJECT_ID& object,
                                      PELORIX_PROPERTY_ID property, int32_t index,
                                      const PELORIX_READ_RANGE_SPEC* spec,
                                      PELORIX_BIT_STRING* resultFlags,
                                      PELORIX_PROPERTY_CONTENTS* items, PELORIX_ERROR* error) {
    PELORIX_ADDRESS address{};
    if (spec == nullptr || items == nullptr || !brxlink::DeviceAddress(device, address))
        return PELORIX_STATUS_INVALID_PARAMETER;
    PELORIX_READ_RANGE_INFO request{};
    request.ObjectID = object;
    request.PropID = property;
    request.Index = index;
    // The type and the range belong together, since the type tells how the range is to be read;
    // they are copied unchecked.
    request.RangeType = spec->RangeType;
    request.Range = spec->Range;
    PELORIX_READ_RANGE_RAW_RESULT answer{};
    // Hands the caller's contents structure to the library as the place for the items, so whatever
    // it was set up with goes along.
    answer.Items = *items;
    const PELORIX_STATUS status =
        PelorixReadRangeEx(nullptr, &address, &request, nullptr, nullptr, nullptr, &answer, error);
    // On another status neither the flags nor the caller's contents structure is assigned here, so
    // the caller sees them as they were and has to go by the status.
    if (status == PELORIX_STATUS_OK) {
        if (resultFlags != nullptr)
            *resultFlags = answer.Flags;
        *items = answer.Items;
    }
    return status;
}

namespace {

using ListElementRequest = PELORIX_STATUS (*)(const PELORIX_ADDRESS*, const PELORIX_ADDRESS*,
                                              const PELORIX_ARLE_HOOK_INFO*, PelorixConfirmProc,
                                              const PELORIX_APDU_PROP*, DWORD*, PELORIX_ERROR*,
                                              WORD*);

// AddListElement and RemoveListElement: one request form, two services.
PELORIX_STATUS ChangeList(ListElementRequest send, PELORIX_HDEVICE device,
                          const PELORIX_OBJECT_ID& object, PELORIX_PROPERTY_ID property,
                          int32_t index, const PELORIX_PROPERTY_CONTENTS* elements,
                          PELORIX_ERROR* error, WORD* firstFailed) {
    PELORIX_ADDRESS address{};
    if (elements == nullptr || !brxlink::DeviceAddress(device, address))
        return PELORIX_STATUS_INVALID_PARAMETER;
    // The request gets the address of a local copy, since elements is const. It is a plain
    // structure copy, and it lasts until send has returned.
    PELORIX_PROPERTY_CONTENTS sent = *elements;
    PELORIX_ARLE_HOOK_INFO request{};
    request.ObjectID = object;
    request.PropID = property;
    request.Index = index;
    request.Elements = &sent;
    // error and firstFailed go straight to the service. When the parameters were refused above,
    // neither has been written, so they mean nothing on that status.
    return send(nullptr, &address, &request, nullptr, nullptr, nullptr, error, firstFailed);
}

} // namespace

// Differs from RemoveListElement just in the service function it passes. Both functions must fit
// the ListElementRequest signature, so a change to the request belongs in ChangeList and reaches
// both.
PELORIX_STATUS CBacGeneral::AddListElement(PELORIX_HDEVICE device, const PELORIX_OBJECT_ID& object,
                                           PELORIX_PROPERTY_ID property, int32_t index,
                                           const PELORIX_PROPERTY_CONTENTS* elements,
                                           PELORIX_ERROR* error, WORD* firstFailed) {
    return ChangeList(PelorixAddListElementEx, device, object, property, index, elements, error,
                      firstFailed);
}

PELORIX_STATUS CBacGeneral::RemoveListElement(PELORIX_HDEVICE device,
                                              const PELORIX_OBJECT_ID& object,
                                              PELORIX_PROPERTY_ID property, int32_t index,
                                              const PELORIX_PROPERTY_CONTENTS* elements,
                                              PELORIX_ERROR* error, WORD* firstFailed) {
    return ChangeList(PelorixRemoveListElementEx, device, object, property, index, elements, error,
                      firstFailed);
}

// Passes the device handle itself to the library, as the methods below do, where the file, range
// and list-element requests first look up an address. No argument is checked here, and the
// library's status comes back unchanged.
PELORIX_STATUS CBacGeneral::ReadObjectList(PELORIX_HDEVICE device, PELORIX_OBJECT_ID* list,
                                           WORD capacity, WORD* count, PELORIX_ERROR* error) {
    return PelorixReadObjectList(device, list, capacity, count, error);
}

// values must hold at least count entries, since the number is passed on as given.
PELORIX_STATUS CBacGeneral::CreateObject(PELORIX_HDEVICE device,
                                         const PELORIX_OBJECT_SPECIFIER* spec,
                                         const PELORIX_PROPERTY_VALUE* values, unsigned count,
                                         PELORIX_OBJECT_ID* created, PELORIX_ERROR* error,
                                         uint32_t* firstFailed) {
    // The library reads the initial values and never changes them.
    return PelorixCreateObject(device, spec, const_cast<PELORIX_PROPERTY_VALUE*>(values), count,
                               created, error, firstFailed);
}

// The object goes by pointer here, unlike the references taken by the file and range methods, and
// a null one is not caught at this level.
PELORIX_STATUS CBacGeneral::DeleteObject(PELORIX_HDEVICE device, const PELORIX_OBJECT_ID* object,
                                         PELORIX_ERROR* error) {
    return PelorixDeleteObject(device, object, error);
}

// minutes and value are passed on without a range check, and the password as the caller's own
// pointer, which must stay valid during the call.
PELORIX_STATUS CBacGeneral::DeviceCommControl(PELORIX_HDEVICE device, uint32_t minutes,
                                              PELORIX_DCC_VALUE value, const char* password,
                                              PELORIX_ERROR* error) {
    return PelorixDeviceCommControl(device, minutes, value, password, error);
}

// Nothing is done here to the driver's own device table: the handle stays listed whatever the
// status says.
PELORIX_STATUS CBacGeneral::ReinitializeDevice(PELORIX_HDEVICE device, PELORIX_REINIT_TYPE state,
                                               const char* password, PELORIX_ERROR* error) {
    return PelorixReinitializeDevice(device, state, password, error);
}
