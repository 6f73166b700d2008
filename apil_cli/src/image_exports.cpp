// The exports that create, delete, list and tune images. Each holds the
// started library for its whole run and works under the data mutex.
#include "apil_rv.h"
#include "core_state.h"
#include "image_table.h"
#include "property_lists.h"

namespace {

// An object image's slot of the property, NULL (logged for a bad handle)
// when there is none.
ApilPropertySlot* slot_of(const char* name, PELORIX_HOBJECT handle, uint32_t property) {
    // The caller must hold the data mutex, and keep it for as long as it uses the slot. A bad
    // handle and a property without a slot both come back as null, so the exports answer FALSE to
    // either.
    ApilObjectRecord* o = ApilObjectOfHandle(handle, name);
    if (o == nullptr)
        return nullptr;
    return ApilFindPropertySlot(o, property);
}

} // namespace

extern "C" {

PLX_EXPORT PELORIX_STATUS PelorixCreateDeviceImage(const PELORIX_ADDRESS* address, DWORD instance,
                                                   PELORIX_HDEVICE* out) {
    APIL_HOLD_LIBRARY(PELORIX_STATUS_NOT_INITIALIZED);
    NADDRESS to{};
    // The address is encoded before its MAC length is looked at. An address without MAC octets
    // names no single device and cannot identify an image.
    if (address == nullptr || !EncodeNetworkAddress(address, &to) || to.mac_len == 0 ||
        instance > PELORIX_MAX_INSTANCE || out == nullptr)
        return PELORIX_STATUS_INVALID_PARAMETER;
    uint8_t id[4];
    ApilPackObjectId(PLX_OBJ_DEVICE, instance, id);
    ApilDataLock lock;
    // Starts as null because *out is written whatever the outcome: after a failure the caller
    // finds null unless the create call has set a device.
    ApilDeviceRecord* device = nullptr;
    const APIL_RV rv = ApilCliCreateDeviceImage(&device, &to, id, true);
    *out = device;
    return RVRecode(rv);
}

PLX_EXPORT BOOLEAN PelorixDeleteDeviceImage(PELORIX_HDEVICE handle) {
    APIL_HOLD_LIBRARY(FALSE);
    if (handle == nullptr)
        return FALSE;
    ApilDataLock lock;
    // The handle is looked up under the same lock that covers the deletion, so no other holder of
    // the mutex can remove the image in between.
    ApilDeviceRecord* d = ApilDeviceOfHandle(handle, __func__);
    if (d == nullptr)
        return FALSE;
    return ApilCliDeleteDeviceImage(d) ? TRUE : FALSE;
}

PLX_EXPORT PELORIX_STATUS PelorixCreateObjectImage(PELORIX_HDEVICE handle,
                                                   const PELORIX_OBJECT_ID* object,
                                                   const PELORIX_PROP_LIST_ITEM* list, DWORD count,
                                                   PELORIX_HOBJECT* out) {
    APIL_HOLD_LIBRARY(PELORIX_STATUS_NOT_INITIALIZED);
    // A null list with count 0 asks for the type's default list; one without the other is refused.
    if (handle == nullptr || object == nullptr || !ApilIsObjectIdValid(object) ||
        (list == nullptr) != (count == 0) || out == nullptr)
        return PELORIX_STATUS_INVALID_PARAMETER;
    ApilDataLock lock;
    ApilDeviceRecord* d = ApilDeviceOfHandle(handle, __func__);
    if (d == nullptr)
        return PELORIX_STATUS_INVALID_PARAMETER;
    // A device image has its Device object already. The caller gets that handle together with the
    // status that it exists, and the given list is not used.
    if (object->Type == PLX_OBJ_DEVICE) {
        *out = ApilGetDeviceObject(d);
        return PELORIX_STATUS_ALREADY_EXISTS;
    }
    if (list == nullptr) {
        const auto own = ApilCliDefaultList(object->Type);
        list = own.data();
        count = static_cast<DWORD>(own.size());
    }
    uint8_t id[4];
    ApilPackObjectId(object->Type, object->InstNum, id);
    ApilObjectRecord* o = nullptr;
    const APIL_RV rv = ApilCliCreateObjectImage(&o, d, id, count, list);
    // An object that already exists still yields its handle, so the caller can go on with it.
    // After other failures *out is left untouched, unlike in PelorixCreateDeviceImage.
    if (rv == APIL_RV_OK || rv == APIL_RV_OBJECT_EXISTS)
        *out = o;
    return RVRecode(rv);
}

PLX_EXPORT BOOLEAN PelorixDeleteObjectImage(PELORIX_HOBJECT handle) {
    APIL_HOLD_LIBRARY(FALSE);
    if (handle == nullptr)
        return FALSE;
    ApilDataLock lock;
    ApilObjectRecord* o = ApilObjectOfHandle(handle, __func__);
    if (o == nullptr)
        return FALSE;
    // The Device object is not deleted on its own; it belongs to the device image, which
    // PelorixDeleteDeviceImage removes.
    const uint8_t* id = ApilGetObjectId(o);
    if (id == nullptr || ApilObjectTypeOfId(id) == PLX_OBJ_DEVICE)
        return FALSE;
    return ApilCliDeleteObjectImage(o) ? TRUE : FALSE;
}

PLX_EXPORT BOOLEAN PelorixSetPropertyReadMode(PELORIX_HOBJECT handle, DWORD property, DWORD mode) {
    APIL_HOLD_LIBRARY(FALSE);
    // The bound on mode matters beyond the argument check, as it limits the bits that are shifted
    // into the slot's flags below.
    if (handle == nullptr || mode > PELORIX_READ_FROM_DEVICE)
        return FALSE;
    ApilDataLock lock;
    ApilPropertySlot* slot = slot_of(__func__, handle, property);
    if (slot == nullptr)
        return FALSE;
    // Clears the old mode and puts in the new one, leaving the other flags of the slot as they
    // were. Mode 0 just clears the field.
    slot->flags = (slot->flags & ~APIL_SLOT_READ_MODE) | (mode << APIL_SLOT_READ_MODE_SHIFT);
    return TRUE;
}

PLX_EXPORT BOOLEAN PelorixGetPropertyReadMode(PELORIX_HOBJECT handle, DWORD property, DWORD* mode) {
    APIL_HOLD_LIBRARY(FALSE);
    if (handle == nullptr || mode == nullptr)
        return FALSE;
    ApilDataLock lock;
    const ApilPropertySlot* slot = slot_of(__func__, handle, property);
    if (slot == nullptr)
        return FALSE;
    *mode = (slot->flags & APIL_SLOT_READ_MODE) >> APIL_SLOT_READ_MODE_SHIFT;
    return TRUE;
}

PLX_EXPORT BOOLEAN PelorixGetDeviceList(PELORIX_HDEVICE* handles, DWORD capacity, DWORD* count) {
    APIL_HOLD_LIBRARY(FALSE);
    // A null list with capacity 0 is allowed, while count is always required.
    if ((handles == nullptr) != (capacity == 0) || count == nullptr)
        return FALSE;
    ApilDataLock lock;
    *count = ApilCliListDevices(handles, capacity);
    return TRUE;
}

} // extern "C"
