// Property slots and the values stored in them.
#include "property_storage.h"

#include <cstring>

#include "apil_rv.h"
#include "tag_lengths.h"

namespace {

// Sizes the storage of properties, looks up their slots and reads stored values back as encodings.
// A read gathers the slot and its descriptor into one ApilPropertyInfo, refuses an index that does
// not suit the property, finds the extent of each element in its place and copies it to the
// caller's buffer. The info points into the object's own storage, so it must not outlive the
// object. The size functions fix the layout that the reading code relies on, so both must change
// together.
bool is_array(const ApilPropertyInfo& info) {
    return (info.descriptor_flags & APIL_DESC_ARRAY) != 0;
}

// The octets of the element stored in a place of the given size: behind its
// length, or as far as its tags reach.
uint32_t element_extent(const ApilPropertyInfo& info, const uint8_t* place, uint32_t place_size,
                        const uint8_t** octets) {
    if (ApilIsVariable(info)) {
        uint32_t length = 0;
        std::memcpy(&length, place, sizeof length);
        *octets = place + kApilLengthHead;
        // A length that would reach beyond the place counts as an empty element, which keeps the
        // read inside it: with a place of 24 octets, 20 is accepted and 21 gives 0.
        return length <= place_size - kApilLengthHead ? length : 0;
    }
    *octets = place;
    return ApilElementLength(place, place_size);
}

APIL_RV property_error(uint8_t* area, uint8_t code) {
    if (area != nullptr) {
        area[1] = PLX_ERR_CLASS_PROPERTY;
        area[3] = code;
    }
    return APIL_RV_BACNET_ERROR;
}

// Copies what fits; the caller learns the whole length either way.
APIL_RV copy_out(const uint8_t* octets, uint32_t n, uint8_t* out, uint32_t capacity, uint32_t at,
                 uint32_t* length) {
    *length = at + n;
    // A piece that does not fit is left out entirely, not cut short.
    if (at + n > capacity)
        return APIL_RV_CALLER_TOO_SMALL;
    std::memcpy(out + at, octets, n);
    return APIL_RV_OK;
}

uint16_t element_count(const ApilPropertyInfo& info) {
    uint16_t count = 0;
    std::memcpy(&count, info.value, sizeof count);
    // Holds the count to the places that exist, so that a loop over it stays within the storage.
    return count <= info.array_capacity ? count : static_cast<uint16_t>(info.array_capacity);
}

// Index 0: the element count as an application Unsigned.
APIL_RV retrieve_count(uint16_t count, uint8_t* out, uint32_t capacity, uint32_t* length) {
    uint8_t octets[3];
    uint32_t n = 0;
    // The high octet is left out when it is zero: count 5 becomes 21 05 with length 2, count 300
    // becomes 22 01 2C with length 3.
    if (count > 0xFF)
        octets[n++] = static_cast<uint8_t>(count >> 8);
    octets[n++] = static_cast<uint8_t>(count);
    *length = n + 1;
    // Asks for the room of the longest form, even where the count takes only two octets.
    if (capacity < 3)
        return APIL_RV_CALLER_TOO_SMALL;
    out[0] = static_cast<uint8_t>(0x20 | n);
    std::memcpy(out + 1, octets, n);
    return APIL_RV_OK;
}

APIL_RV retrieve_array(const ApilPropertyInfo& info, int32_t index, uint8_t* out, uint32_t capacity,
                       uint32_t* length, uint8_t* error) {
    const uint16_t count = element_count(info);
    if (index == 0)
        return retrieve_count(count, out, capacity, length);
    if (index > count)
        return property_error(error, PLX_ERR_INVALID_ARRAY_INDEX);
    const uint32_t first = index == -1 ? 0 : static_cast<uint32_t>(index - 1);
    // Index 3 gives the range 2 to 3, a single pass; index -1 with a count of 4 gives 0 to 4.
    const uint32_t last = index == -1 ? count : first + 1;
    APIL_RV rv = APIL_RV_OK;
    uint32_t total = 0;
    for (uint32_t i = first; i < last; ++i) {
        const uint8_t* octets = nullptr;
        uint32_t n = element_extent(info, ApilElementPlace(info, i), info.storage_size, &octets);
        // The loop goes on after a shortfall so that total reaches the full length. No later
        // element is copied, since total is already beyond the capacity.
        if (copy_out(octets, n, out, capacity, total, &total) != APIL_RV_OK)
            rv = APIL_RV_CALLER_TOO_SMALL;
    }
    *length = total;
    return rv;
}

ApilPropertySlot* slot_in_use(ApilObjectRecord* object, uint32_t property) {
    return ApilIsObjectValid(object) ? ApilFindPropertySlot(object, property) : nullptr;
}

// Octets of one element place.
} // namespace

uint32_t ApilPlaceSize(const ApilPropertyDescriptor& d) {
    // An object-list place has this size whatever elementSize and the flags of the descriptor say.
    if (d.property == PLX_PROP_OBJECT_LIST)
        return kApilObjectIdElement;
    return d.elementSize + ((d.flags & APIL_DESC_VARIABLE) ? kApilLengthHead : 0);
}

// An array takes its places and the count: ten places of 24 octets need 242. The object-list has a
// place for each object the device can hold, so its number comes from object_capacity and not from
// the descriptor's limit.
uint32_t ApilDescriptorStorageSize(const ApilPropertyDescriptor& d, uint16_t object_capacity) {
    if ((d.flags & APIL_DESC_ARRAY) == 0)
        return ApilPlaceSize(d);
    const uint32_t places = d.property == PLX_PROP_OBJECT_LIST ? object_capacity : d.limit;
    return ApilPlaceSize(d) * places + kApilArrayHead;
}

// Zero means that the object type has no such property; build_object refuses a template on it.
uint32_t ApilPropertyStorageSize(uint32_t object_type, uint32_t property,
                                 uint16_t object_capacity) {
    const ApilPropertyDescriptor* d = ApilFindPropertyDescriptor(object_type, property);
    return d != nullptr ? ApilDescriptorStorageSize(*d, object_capacity) : 0;
}

bool ApilGetPropertyInfo(ApilObjectRecord* object, uint32_t property, ApilPropertyInfo* info) {
    ApilPropertySlot* slot = slot_in_use(object, property);
    const uint8_t* id = slot != nullptr ? ApilGetObjectId(object) : nullptr;
    if (id == nullptr || !ApilIsDeviceValid(object->device))
        return false;
    // The descriptor depends on the object type as well as the property, and the type is taken
    // from the stored object identifier.
    const uint32_t type = ApilObjectTypeOfId(id);
    const ApilPropertyDescriptor* d = ApilFindPropertyDescriptor(type, property);
    if (d == nullptr)
        return false;
    const ApilDeviceRecord* device = object->device;
    const bool array = (d->flags & APIL_DESC_ARRAY) != 0;
    info->device_kind = ApilDeviceKind(device);
    info->device_address = device->address;
    info->object_type = type;
    info->object_instance = ApilObjectInstanceOfId(id);
    info->property = property;
    info->descriptor_flags = d->flags;
    // One place for an array, but the whole slot for a single value, including the length head of
    // a varying one.
    info->storage_size = array ? ApilPlaceSize(*d) : slot->storage_size;
    info->array_capacity = property == PLX_PROP_OBJECT_LIST ? device->object_capacity : d->limit;
    info->datatype = d->datatype;
    info->slot_flags = slot->flags;
    info->value = slot->value;
    return true;
}

// The result tells whether a slot was found, not whether the flag changed.
bool ApilSetValuePresent(ApilObjectRecord* object, uint32_t property) {
    ApilPropertySlot* slot = slot_in_use(object, property);
    if (slot != nullptr)
        slot->flags |= APIL_SLOT_VALUE_PRESENT;
    return slot != nullptr;
}

bool ApilClearValuePresent(ApilObjectRecord* object, uint32_t property) {
    ApilPropertySlot* slot = slot_in_use(object, property);
    if (slot != nullptr)
        slot->flags &= ~APIL_SLOT_VALUE_PRESENT;
    return slot != nullptr;
}

bool ApilGetPropertySlotFlag(ApilObjectRecord* object, uint32_t property) {
    ApilPropertySlot* slot = slot_in_use(object, property);
    return slot != nullptr && (slot->flags & APIL_SLOT_WRITABLE) != 0;
}

APIL_RV ApilRetrievePropertyValue(ApilObjectRecord* object, uint32_t property, int32_t index,
                                  uint8_t* out, uint32_t capacity, uint32_t* length,
                                  uint8_t* error) {
    ApilPropertyInfo info;
    *length = 0;
    // A slot without storage is reported like a property that does not exist.
    if (!ApilGetPropertyInfo(object, property, &info) || info.value == nullptr)
        return property_error(error, PLX_ERR_UNKNOWN_PROPERTY);
    if (is_array(info))
        return retrieve_array(info, index, out, capacity, length, error);
    if (index != -1)
        return property_error(error, PLX_ERR_PROPERTY_IS_NOT_AN_ARRAY);
    const uint8_t* octets = nullptr;
    uint32_t n = element_extent(info, info.value, info.storage_size, &octets);
    return copy_out(octets, n, out, capacity, 0, length);
}
