// I-Am and I-Have: the database's forms, the record forms and the exports.
#include "device_announcements.h"

#include <vector>

#include "apil_rv.h"
#include "core_state.h"
#include "plxserver_announcements.h"
#include "property_storage.h"
#include "request_encoders.h"
#include "request_frame.h"
#include "unconfirmed_senders.h"

namespace {

// Sends I-Am and I-Have in two ways. The plain exports resolve handles and go through announce,
// which joins property values already encoded in the database and sends them from the device's own
// address. The Ex exports take the source and the contents from the caller and encode them with
// write_i_am or write_i_have. Both ways end in ApilSendUnconfirmed, which is given a writer
// function and an untyped pointer to that writer's data, so the two must match. The order in which
// values are appended or written is their order in the request.
constexpr uint32_t kObjectIdOctets = 5;
constexpr int32_t kNoName = -1;

// Stored encoded values, concatenated as the request's parameters.
using Octets = std::vector<uint8_t>;

// Asks for the length with no buffer, then grows the vector and reads the value into its new tail.
// With 5 octets present and a value of 3, the vector grows to 8 and the value lands at offset 5.
// The data mutex must be held across both calls so that the length still fits. A failure may leave
// the vector enlarged, which does no harm as announce then drops the whole request.
bool append_stored(ApilObjectRecord* object, uint32_t property, Octets& out) {
    uint32_t length = 0;
    uint8_t error[4] = {};
    // The expected answer to this probe is APIL_RV_CALLER_TOO_SMALL. Any other answer with a
    // length of zero means there is nothing to append.
    if (ApilRetrievePropertyValue(object, property, -1, nullptr, 0, &length, error) !=
            APIL_RV_CALLER_TOO_SMALL &&
        length == 0)
        return false;
    const size_t at = out.size();
    out.resize(at + length);
    return ApilRetrievePropertyValue(object, property, -1, out.data() + at, length, &length,
                                     error) == APIL_RV_OK;
}

APIL_RV write_octets(ApilWriter& w, const void* octets) {
    // The pointer must be the Octets that announce passes along with this function.
    const auto& o = *static_cast<const Octets*>(octets);
    return ApilPutOctets(w, o.data(), static_cast<uint32_t>(o.size())) ? APIL_RV_OK
                                                                       : APIL_RV_TOO_SMALL;
}

// Gathers the request's octets from the stored values of the device (its
// Device object given) under a bounded wait for the data mutex (-115 when
// it passes), then sends them from the device's own address. A device or
// object deleted since it was looked up is not read.
template <typename F>
APIL_RV announce(ApilDeviceRecord* device, uint8_t choice, const NADDRESS* destination,
                 const PELORIX_APDU_PROP* apdu, F gather) {
    Octets octets;
    NADDRESS source{};
    {
        ApilDataLock lock(static_cast<int32_t>(ApilCore().object_db_timeout));
        // A bounded wait can end without the mutex, and nothing of the device may be read in that
        // case.
        if (!lock.held())
            return APIL_RV_DATA_BUSY;
        // The pointer was looked up under an earlier lock that has since been released, so it is
        // checked before anything is read through it.
        if (!ApilIsDeviceValid(device))
            return APIL_RV_INVALID_ARGUMENT;
        ApilObjectRecord* d = ApilGetDeviceObject(device);
        // Copied while the lock is held, because the send below runs without it and must not go
        // back to the device record.
        source = device->address;
        if (d == nullptr || !gather(d, octets))
            return APIL_RV_INVALID_ARGUMENT;
    }
    return ApilSendUnconfirmed(&source, destination, 0, choice, apdu, write_octets, &octets);
}

// I-Am from its record: device identifier, maximum APDU, segmentation and
// vendor, each in the fewest octets.
APIL_RV write_i_am(ApilWriter& w, const void* record) {
    const auto& i = *static_cast<const PELORIX_IAM_INFO*>(record);
    const PELORIX_OBJECT_ID id{PLX_OBJ_DEVICE, i.DeviceNumber};
    // A local of known width, so that the size and the address passed to the integer encoder
    // agree.
    const uint32_t segmentation = i.Segmentation;
    // The chain keeps the order of the parameters and stops at the first one that does not fit.
    // Segmentation needs the enumerated tag, so it cannot use ApilPutUnsigned as its neighbours
    // do.
    const bool fitted =
        ApilPutApplicationObjectId(w, id) && ApilPutUnsigned(w, i.MaxAPDU) &&
        IoPutAnyInteger(&w.io, sizeof segmentation, &segmentation, IO_TAG_ENUMERATED, FALSE) &&
        ApilPutUnsigned(w, i.VendorID);
    return fitted ? APIL_RV_OK : APIL_RV_TOO_SMALL;
}

APIL_RV write_i_have(ApilWriter& w, const void* record) {
    const auto& i = *static_cast<const PELORIX_IHAVE_INFO*>(record);
    const PELORIX_OBJECT_ID device{PLX_OBJ_DEVICE, i.DeviceNumber};
    if (!ApilPutApplicationObjectId(w, device) || !ApilPutApplicationObjectId(w, i.ObjectID))
        return APIL_RV_TOO_SMALL;
    // The name is encoded straight into the free part of the writer's buffer. If 10 of 50 octets
    // are used, the encoder is offered 40, and a name of 12 octets moves the length to 22.
    ApilSource name{static_cast<const uint8_t*>(i.ObjectName),
                    ApilTextArea(i.ObjectNameType, i.ObjectName)};
    uint32_t n = 0;
    const APIL_RV rv = ApilEncodeStringOfSet(i.ObjectNameType, &name, w.data + w.length,
                                             w.capacity - w.length, &n, APIL_APPLICATION_TAG);
    // The length advances only on success, so octets of a failed name are not counted as part of
    // the request.
    w.length += rv == APIL_RV_OK ? n : 0;
    return rv;
}

// The record of a handle under the data mutex; an invalid handle is logged.
template <typename Record>
Record* valid(const void* handle, Record* (*of_handle)(const void*, const char*),
              const char* name) {
    // The lock covers the lookup alone. The returned pointer may go stale as soon as this function
    // ends, which is why announce and the I-Have gatherer validate it again.
    ApilDataLock lock;
    return of_handle(handle, name);
}

} // namespace

APIL_RV ApilAnnounceDevice(ApilDeviceRecord* device, const NADDRESS* destination,
                           const PELORIX_APDU_PROP* apdu) {
    return announce(device, PLX_UNCONF_I_AM, destination, apdu,
                    [](ApilObjectRecord* d, Octets& octets) {
                        // The same four parameters in the same order as write_i_am, here copied
                        // from storage.
                        return append_stored(d, PLX_PROP_OBJECT_IDENTIFIER, octets) &&
                               append_stored(d, PLX_PROP_MAX_APDU_LENGTH_ACCEPTED, octets) &&
                               append_stored(d, PLX_PROP_SEGMENTATION_SUPPORTED, octets) &&
                               append_stored(d, PLX_PROP_VENDOR_IDENTIFIER, octets);
                    });
}

APIL_RV ApilAnnounceObject(ApilDeviceRecord* device, ApilObjectRecord* object,
                           const NADDRESS* destination, const PELORIX_APDU_PROP* apdu) {
    return announce(device, PLX_UNCONF_I_HAVE, destination, apdu,
                    [object](ApilObjectRecord* d, Octets& octets) {
                        // The object is validated before its device field is read, and it must
                        // belong to the announcing device. The size test then requires the
                        // device's identifier to be exactly 5 octets, one for the tag and four for
                        // the value, before the object's identifier and name follow.
                        return ApilValidObject(object) == object && object->device == d->device &&
                               append_stored(d, PLX_PROP_OBJECT_IDENTIFIER, octets) &&
                               octets.size() == kObjectIdOctets &&
                               append_stored(object, PLX_PROP_OBJECT_IDENTIFIER, octets) &&
                               append_stored(object, PLX_PROP_OBJECT_NAME, octets);
                    });
}

extern "C" {

PLX_EXPORT PELORIX_STATUS PelorixIAm(PELORIX_HDEVICE device, const PELORIX_ADDRESS* destination) {
    APIL_HOLD_LIBRARY(PELORIX_STATUS_NOT_INITIALIZED);
    NADDRESS to{};
    // The null test of the handle is handed to the destination check as a flag, so one call
    // settles the status for both.
    if (PELORIX_STATUS s = ApilCheckDestination(destination, device != nullptr, &to);
        s != PELORIX_STATUS_OK)
        return s;
    ApilDeviceRecord* d = valid(device, ApilDeviceOfHandle, "PelorixIAm");
    if (d == nullptr)
        return PELORIX_STATUS_INVALID_PARAMETER;
    return RVRecode(ApilAnnounceDevice(d, &to, nullptr));
}

PLX_EXPORT PELORIX_STATUS PelorixIAmEx(const PELORIX_ADDRESS* source,
                                       const PELORIX_ADDRESS* destination,
                                       const PELORIX_IAM_INFO* info,
                                       const PELORIX_APDU_PROP* apdu) {
    APIL_HOLD_LIBRARY(PELORIX_STATUS_NOT_INITIALIZED);
    ApilRoute route;
    // The null test comes first because the other two read through info. A vendor of 65535 passes
    // and 65536 does not, as the identifier is a 16-bit number.
    const bool ok =
        info != nullptr && info->VendorID <= 0xFFFF && info->DeviceNumber <= PELORIX_MAX_INSTANCE;
    if (PELORIX_STATUS s = ApilCheckRequest(source, destination, ok, &route);
        s != PELORIX_STATUS_OK)
        return s;
    return RVRecode(ApilSendUnconfirmed(route.from(), &route.destination, 0, PLX_UNCONF_I_AM, apdu,
                                        write_i_am, info));
}

PLX_EXPORT PELORIX_STATUS PelorixIHave(PELORIX_HDEVICE device, PELORIX_HOBJECT object,
                                       const PELORIX_ADDRESS* destination) {
    APIL_HOLD_LIBRARY(PELORIX_STATUS_NOT_INITIALIZED);
    NADDRESS to{};
    const bool ok = device != nullptr && object != nullptr;
    if (PELORIX_STATUS s = ApilCheckDestination(destination, ok, &to); s != PELORIX_STATUS_OK)
        return s;
    ApilDeviceRecord* d = valid(device, ApilDeviceOfHandle, "PelorixIHave");
    // The object is looked up only once the device has proved valid, so a null o below covers a
    // bad handle of either kind.
    ApilObjectRecord* o =
        d != nullptr ? valid(object, ApilObjectOfHandle, "PelorixIHave") : nullptr;
    if (o == nullptr)
        return PELORIX_STATUS_INVALID_PARAMETER;
    return RVRecode(ApilAnnounceObject(d, o, &to, nullptr));
}

PLX_EXPORT PELORIX_STATUS PelorixIHaveEx(const PELORIX_ADDRESS* source,
                                         const PELORIX_ADDRESS* destination,
                                         const PELORIX_IHAVE_INFO* info,
                                         const PELORIX_APDU_PROP* apdu) {
    APIL_HOLD_LIBRARY(PELORIX_STATUS_NOT_INITIALIZED);
    ApilRoute route;
    // I-Have must carry a name, so the type that marks an absent one is refused before the text
    // itself is checked.
    const bool ok = info != nullptr && static_cast<int32_t>(info->ObjectNameType) != kNoName &&
                    ApilTextOk(info->ObjectNameType, info->ObjectName);
    if (PELORIX_STATUS s = ApilCheckRequest(source, destination, ok, &route);
        s != PELORIX_STATUS_OK)
        return s;
    return RVRecode(ApilSendUnconfirmed(route.from(), &route.destination, 0, PLX_UNCONF_I_HAVE,
                                        apdu, write_i_have, info));
}

} // extern "C"
