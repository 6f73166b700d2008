// Objects built and destroyed at run time: the record, its slots in the
// order of the application's list, the initial values, and the entry in the
// Device object's object-list.
#include <cstring>

#include "apil_rv.h"
#include "core_state.h"
#include "object_database.h"
#include "osa.h"
#include "property_storage.h"

namespace {

// A null list is fine with count 0, as the loop then never reads it.
bool lists(const PELORIX_PROPERTY_DESC* list, uint32_t count, uint32_t property) {
    for (uint32_t i = 0; i < count; ++i)
        if (list[i].PropID == property)
            return true;
    return false;
}

// Bit 0 of the flags marks a record as taken; build_record sets it as part of its last step.
ApilObjectRecord* free_record(ApilDeviceRecord* device) {
    for (uint32_t i = 0; i < device->object_capacity; ++i)
        if ((device->objects[i].flags & 1u) == 0)
            return &device->objects[i];
    return nullptr;
}

// The record with its slots and storage; values not yet stored.
PELORIX_STATUS build_record(ApilDeviceRecord* device, const uint8_t id[4],
                            const PELORIX_PROPERTY_DESC* list, uint32_t count,
                            ApilObjectRecord** out) {
    // Two passes over the list: the first adds up the sizes, the second lays out slots and values
    // in one block, slots first.
    const uint32_t type = ApilObjectTypeOfId(id);
    ApilObjectRecord* object = free_record(device);
    if (object == nullptr)
        return PELORIX_STATUS_OUT_OF_RESOURCES;
    // The count starts at 1 because slot 0 is the object identifier, whether the list names it or
    // not. An entry for it is skipped in both passes and its value never used.
    uint32_t slots = 1;
    uint64_t storage = kApilObjectIdElement;
    for (uint32_t i = 0; i < count; ++i) {
        if (list[i].PropID == PLX_PROP_OBJECT_IDENTIFIER)
            continue;
        const uint32_t size =
            ApilPropertyStorageSize(type, list[i].PropID, device->object_capacity);
        // A property without a storage size is refused while nothing has been allocated yet, so
        // there is nothing to release.
        if (size == 0)
            return PELORIX_STATUS_INVALID_PARAMETER;
        storage += size;
        ++slots;
    }
    // The sum is kept in 64 bits and compared before the cast: a total of 0x100000010 would
    // otherwise become a request for 16 octets.
    const uint64_t total = slots * sizeof(ApilPropertySlot) + storage;
    auto* block = total <= UINT32_MAX ? static_cast<uint8_t*>(OSAAlloc(uint32_t(total))) : nullptr;
    if (block == nullptr)
        return PELORIX_STATUS_OUT_OF_MEMORY;
    std::memset(block, 0, size_t(total));
    auto* slot = reinterpret_cast<ApilPropertySlot*>(block);
    uint8_t* value = block + slots * sizeof(ApilPropertySlot);
    const uint32_t fixed = APIL_SLOT_IN_USE | APIL_SLOT_REQUIRED;
    // Only this slot starts with its value present, as it is written right here. The others get
    // their values later, from PelorixConstructObject.
    slot[0] = {PLX_PROP_OBJECT_IDENTIFIER, fixed | APIL_SLOT_VALUE_PRESENT, kApilObjectIdElement,
               value};
    value[0] = kApilObjectIdTag;
    std::memcpy(value + 1, id, 4);
    value += kApilObjectIdElement;
    // Both properties must be listed for the present value to become commandable; one alone is not
    // enough.
    const bool commandable = lists(list, count, PLX_PROP_PRIORITY_ARRAY) &&
                             lists(list, count, PLX_PROP_RELINQUISH_DEFAULT);
    // i counts list entries and s counts slots, and they part where the identifier is skipped.
    // With the identifier second of three entries, entries 0 and 2 go to slots 1 and 2.
    for (uint32_t i = 0, s = 1; i < count; ++i) {
        const PELORIX_PROPERTY_DESC& d = list[i];
        if (d.PropID == PLX_PROP_OBJECT_IDENTIFIER)
            continue;
        uint32_t flags = fixed;
        if (d.Access == 1)
            flags |= APIL_SLOT_WRITABLE;
        if (d.ReadCallback)
            flags |= APIL_SLOT_READ_CALLBACK;
        if (d.WriteCallback)
            flags |= APIL_SLOT_WRITE_CALLBACK;
        if (d.PropID == PLX_PROP_PRESENT_VALUE && commandable)
            flags |= APIL_SLOT_COMMANDABLE;
        // This must give the same size as in the first pass, or the values would no longer fit the
        // block.
        const uint32_t size = ApilPropertyStorageSize(type, d.PropID, device->object_capacity);
        slot[s++] = {d.PropID, flags, size, value};
        value += size;
    }
    // The record is claimed only now that nothing can fail, so the earlier returns leave it free.
    std::memcpy(object->tag, kApilObjectTag, 4);
    object->flags = 1;
    object->device = device;
    object->property_count = slots;
    object->properties = slot;
    *out = object;
    return PELORIX_STATUS_OK;
}

// The identifier appended to the Device object's object-list.
PELORIX_STATUS list_object(ApilDeviceRecord* device, const uint8_t id[4]) {
    ApilObjectRecord* device_object = ApilGetDeviceObject(device);
    ApilPropertyInfo info;
    if (device_object == nullptr ||
        !ApilGetPropertyInfo(device_object, PLX_PROP_OBJECT_LIST, &info))
        return PELORIX_STATUS_INVALID_PARAMETER;
    // The array begins with its 16-bit element count, copied with memcpy so that no alignment is
    // assumed.
    uint16_t count = 0;
    std::memcpy(&count, info.value, sizeof count);
    if (count >= info.array_capacity)
        return PELORIX_STATUS_OUT_OF_RESOURCES;
    // With a count of 3 the new entry goes behind the head and three elements. It is written
    // before the count that makes it part of the array.
    uint8_t* place = info.value + kApilArrayHead + count * kApilObjectIdElement;
    place[0] = kApilObjectIdTag;
    std::memcpy(place + 1, id, 4);
    ++count;
    std::memcpy(info.value, &count, sizeof count);
    return PELORIX_STATUS_OK;
}

// Does nothing when the device has no object-list or the identifier is not in it.
void unlist_object(ApilDeviceRecord* device, const uint8_t id[4]) {
    ApilObjectRecord* device_object = ApilGetDeviceObject(device);
    ApilPropertyInfo info;
    if (device_object == nullptr ||
        !ApilGetPropertyInfo(device_object, PLX_PROP_OBJECT_LIST, &info))
        return;
    uint16_t count = 0;
    std::memcpy(&count, info.value, sizeof count);
    uint8_t* first = info.value + kApilArrayHead;
    for (uint32_t i = 0; i < count && i < info.array_capacity; ++i) {
        uint8_t* place = first + i * kApilObjectIdElement;
        // The comparison skips the tag octet and covers the four octets of the identifier.
        if (std::memcmp(place + 1, id, 4) != 0)
            continue;
        // The later entries close the gap, which keeps their order; the ranges overlap, hence
        // memmove. With 5 entries and a match at 1, 5 - 1 - 1 = 3 elements move down.
        std::memmove(place, place + kApilObjectIdElement, (count - i - 1u) * kApilObjectIdElement);
        --count;
        std::memcpy(info.value, &count, sizeof count);
        return;
    }
}

} // namespace

// Refuses the Device object, known by having the device's own identifier, since the object-list is
// kept in it.
bool ApilDestroyObject(ApilObjectRecord* object) {
    ApilDeviceRecord* device = object->device;
    const uint8_t* own = ApilGetObjectId(object);
    if (own == nullptr || std::memcmp(own, device->id, 4) == 0)
        return false;
    // The identifier is copied out first, because it is still needed for the object-list after the
    // object has been freed.
    uint8_t id[4];
    std::memcpy(id, own, 4);
    ApilFreeObject(object);
    unlist_object(device, id);
    return true;
}

extern "C" {

// Builds the record, stores the initial values, and enters the object in the object-list last. The
// lock is held throughout, so others that take it never see an object half built.
PLX_EXPORT PELORIX_STATUS PelorixConstructObject(PELORIX_HDEVICE handle,
                                                 const PELORIX_OBJECT_ID* id,
                                                 const PELORIX_PROPERTY_DESC* list, DWORD count,
                                                 PELORIX_HOBJECT* out) {
    APIL_HOLD_LIBRARY(PELORIX_STATUS_NOT_INITIALIZED);
    // List and count go together: a null list needs count 0, and a list needs a count above 0. An
    // object with no list has just its identifier.
    if (handle == nullptr || id == nullptr || out == nullptr || (list == nullptr) != (count == 0))
        return PELORIX_STATUS_INVALID_PARAMETER;
    if (!ApilIsObjectIdValid(id))
        return PELORIX_STATUS_NOT_SUPPORTED;
    ApilDataLock lock;
    ApilDeviceRecord* device = ApilDeviceOfHandle(handle, "PelorixConstructObject");
    if (device == nullptr)
        return PELORIX_STATUS_INVALID_PARAMETER;
    uint8_t packed[4];
    ApilPackObjectId(id->Type, id->InstNum, packed);
    // An identifier in use is not an error without result: the caller gets the existing object's
    // handle along with the status.
    if (ApilObjectRecord* existing = ApilFindObjectById(device, packed)) {
        *out = existing;
        return PELORIX_STATUS_ALREADY_EXISTS;
    }
    ApilObjectRecord* object = nullptr;
    if (PELORIX_STATUS s = build_record(device, packed, list, count, &object))
        return s;
    PELORIX_STATUS s = PELORIX_STATUS_OK;
    // Values are stored in list order once all slots exist, and the first that fails ends the
    // loop.
    for (uint32_t i = 0; s == PELORIX_STATUS_OK && i < count; ++i)
        if (list[i].PropID != PLX_PROP_OBJECT_IDENTIFIER)
            s = PelorixStorePropertyInstance(object, list[i].PropID, -1, &list[i].Value);
    if (s == PELORIX_STATUS_OK)
        s = list_object(device, packed);
    // Freeing the record is enough here, as the object-list is changed only when list_object
    // succeeds, and that is the last step.
    if (s != PELORIX_STATUS_OK) {
        ApilFreeObject(object);
        return s;
    }
    *out = object;
    return PELORIX_STATUS_OK;
}

// False also for a device's own Device object, which ApilDestroyObject refuses.
PLX_EXPORT BOOLEAN PelorixDestroyObject(PELORIX_HOBJECT handle) {
    APIL_HOLD_LIBRARY(FALSE);
    if (handle == nullptr)
        return FALSE;
    ApilDataLock lock;
    ApilObjectRecord* object = ApilObjectOfHandle(handle, "PelorixDestroyObject");
    if (object == nullptr)
        return FALSE;
    return ApilDestroyObject(object) ? TRUE : FALSE;
}

} // extern "C"
