// Device and object images in the core's device table. Each property slot
// of an image has a value storage of its own, sized by the property's
// descriptor, that holds the value as the object database stores it.
#include "image_table.h"

#include <cstring>

#include "client_state.h"
#include "core_state.h"
#include "object_database.h"
#include "osa.h"
#include "plxtools.h"
#include "property_lists.h"
#include "property_storage.h"

namespace {

constexpr uint8_t kFreedPattern = 0xCD;
constexpr uint32_t kObjectIdOctets = 5;
constexpr uint32_t kNoRange = 0xFFFFFFFF;

bool in_use(uint32_t flags) {
    return (flags & APIL_DEV_IN_USE) != 0;
}

// Records are packed: their flags are read and written by value.
template <typename Record> void mark_free(Record& record) {
    // The tag is overwritten along with the flag, so a freed record carries neither mark of a live
    // one. Other flag bits, such as a Who-Is mark, stay set until the record is taken again.
    std::memset(record.tag, kFreedPattern, 4);
    record.flags = record.flags & ~APIL_DEV_IN_USE;
}

// Octets of n records, or 0 when they would not fit an allocation.
uint32_t table_octets(uint64_t n, uint64_t record) {
    // The product is taken in 64 bits so that it cannot wrap before it is compared with the 32-bit
    // limit. Zero records also give 0, so callers treat 0 as a refusal and never allocate an empty
    // table.
    const uint64_t octets = n * record;
    return octets == 0 || octets > UINT32_MAX ? 0 : static_cast<uint32_t>(octets);
}

// An image whose address another device now answers from moves to a
// network nobody sends from, so that the address names one image only.
void give_address(ApilDeviceRecord* device, const NADDRESS* address) {
    // The holder is looked up before the address is assigned, while the lookup can still find the
    // old owner. When the device itself holds the address there is nothing to move.
    ApilDeviceRecord* holder = ApilFindDeviceByAddress(address);
    if (holder != nullptr && holder != device) {
        holder->address.remote = 1;
        holder->address.net = NADDRESS_GLOBAL_NET;
    }
    device->address = *address;
}

ApilDeviceRecord* free_device_record() {
    ApilCoreState& core = ApilCore();
    // The search starts at 1 because record 0 is never handed out as an image.
    for (uint32_t i = 1; i < core.device_count; ++i)
        if (!in_use(core.devices[i].flags))
            return &core.devices[i];
    return nullptr;
}

ApilObjectRecord* free_object_record(ApilDeviceRecord* device) {
    for (uint32_t i = 0; i < device->object_capacity; ++i)
        if (!in_use(device->objects[i].flags))
            return &device->objects[i];
    return nullptr;
}

void free_slots(ApilPropertySlot* slots, uint32_t count) {
    // The count must cover only slots whose storage was set up. build_slots passes the index of
    // the slot that failed, so a failure at slot 3 frees the values of slots 0 to 2 and then the
    // array.
    for (uint32_t i = 0; i < count; ++i)
        OSAFree(slots[i].value);
    OSAFree(slots);
}

// The slots of the list, each with its storage; -78 for a property the type
// has no storage for, -64 without memory; nothing is left allocated then.
APIL_RV build_slots(ApilDeviceRecord* device, uint32_t type, uint32_t count,
                    const PELORIX_PROP_LIST_ITEM* list, ApilPropertySlot** out) {
    const uint32_t octets = table_octets(count, sizeof(ApilPropertySlot));
    auto* slots = static_cast<ApilPropertySlot*>(octets != 0 ? OSAAlloc(octets) : nullptr);
    if (slots == nullptr)
        return APIL_RV_NO_MEMORY;
    std::memset(slots, 0, octets);
    for (uint32_t i = 0; i < count; ++i) {
        // The size may depend on how many objects the device can hold, so object_capacity must be
        // set before the first object image is created. new_device_image does that.
        const uint32_t size =
            ApilPropertyStorageSize(type, list[i].PropID, device->object_capacity);
        if (size == 0) {
            free_slots(slots, i);
            return APIL_RV_NO_STORAGE;
        }
        ApilPropertySlot& s = slots[i];
        s.property = list[i].PropID;
        // Only the two low bits of ReadMode are kept, so a mode of 5 would be stored as 1. No
        // value-present flag is set here: the zeroed storage does not count as a value.
        s.flags = APIL_SLOT_IN_USE | ((list[i].ReadMode & 3u) << APIL_SLOT_READ_MODE_SHIFT);
        s.storage_size = size;
        s.value = static_cast<uint8_t*>(OSAAlloc(size));
        if (s.value == nullptr) {
            free_slots(slots, i);
            return APIL_RV_NO_MEMORY;
        }
        std::memset(s.value, 0, size);
    }
    *out = slots;
    return APIL_RV_OK;
}

bool record_in(const ApilObjectRecord* object, const ApilDeviceRecord* device) {
    // A device whose object array has been freed has a null pointer here and owns no records, even
    // though its object_capacity keeps the old number.
    const ApilObjectRecord* first = device->objects;
    return first != nullptr && object >= first && object < first + device->object_capacity;
}

bool record_in_table(const ApilDeviceRecord* device) {
    const ApilCoreState& core = ApilCore();
    // The comparison with the table start is strict, which leaves out record 0. With a
    // device_count of 11, records 1 to 10 pass.
    return core.devices != nullptr && device > core.devices &&
           device < core.devices + core.device_count;
}

// The Who-Is to the target reaches a device at this address.
bool reaches(const NADDRESS& target, const NADDRESS& address) {
    // A target with a MAC address names one station and must match completely. Without one it is a
    // broadcast: the global network reaches every device, any other only devices with the same
    // remote flag and network number. A remote broadcast to network 5 thus reaches remote devices
    // on network 5, but no local ones.
    if (target.mac_len != 0)
        return UtilCompNAddress(&target, &address) != FALSE;
    if (target.remote != 0 && target.net == NADDRESS_GLOBAL_NET)
        return true;
    return target.remote == address.remote && target.net == address.net;
}

bool explicit_image(const ApilDeviceRecord& d) {
    return (d.flags & APIL_DEV_EXPLICIT) != 0;
}

bool marked(const ApilDeviceRecord& d) {
    return (d.flags & APIL_DEV_WHO_IS_MARK) != 0;
}

// The device's image without objects, or -62 with *out set to the image of
// the same device (whose address a learnt image takes over).
APIL_RV new_device_image(ApilDeviceRecord** out, const NADDRESS* address, const uint8_t id[4],
                         bool explicit_image) {
    // The identifier is searched first, so a device never gets a second image. A request for an
    // explicit image leaves the known image's address and flags as they are.
    if (ApilDeviceRecord* known = ApilFindDeviceById(id)) {
        if (!explicit_image)
            give_address(known, address);
        *out = known;
        return APIL_RV_DEVICE_EXISTS;
    }
    ApilDeviceRecord* d = free_device_record();
    if (d == nullptr)
        return APIL_RV_NO_FREE_RECORD;
    const uint16_t capacity = ApilClient().max_objects;
    const uint32_t octets = table_octets(capacity, sizeof(ApilObjectRecord));
    auto* objects = static_cast<ApilObjectRecord*>(octets != 0 ? OSAAlloc(octets) : nullptr);
    // Zero octets mean that max_objects is 0 or the array would be too large, which is reported as
    // no free record; only a failed allocation counts as lack of memory. The device record is
    // still untouched at this point and stays free.
    if (objects == nullptr)
        return octets == 0 ? APIL_RV_NO_FREE_RECORD : APIL_RV_NO_MEMORY;
    std::memset(objects, 0, octets);
    // Zeroed object records are not in use already; this also gives them the freed tag.
    for (uint32_t i = 0; i < capacity; ++i)
        mark_free(objects[i]);
    give_address(d, address);
    std::memcpy(d->id, id, 4);
    d->object_capacity = capacity;
    d->objects = objects;
    // The flags are assigned as a whole, not merged. This drops bits that mark_free left behind,
    // so a reused record does not inherit the Who-Is mark or the explicit flag of its previous
    // device.
    d->flags = APIL_DEV_IN_USE | (uint32_t{APIL_DEVICE_IMAGE} << APIL_DEV_KIND_SHIFT) |
               (explicit_image ? uint32_t{APIL_DEV_EXPLICIT} : 0u);
    std::memcpy(d->tag, kApilDeviceTag, 4);
    *out = d;
    return APIL_RV_OK;
}

} // namespace

APIL_RV ApilCliCreateImageTable(uint32_t max_devices) {
    ApilCoreState& core = ApilCore();
    if (core.devices != nullptr)
        return APIL_RV_TABLE_EXISTS;
    // One record is added for the unused record 0, in 64 bits so that the largest max_devices does
    // not wrap to 0. For 10 images the table has 11 records, and device_count becomes 11.
    const uint32_t octets = table_octets(uint64_t{max_devices} + 1, sizeof(ApilDeviceRecord));
    auto* table = static_cast<ApilDeviceRecord*>(octets != 0 ? OSAAlloc(octets) : nullptr);
    if (table == nullptr)
        return APIL_RV_NO_MEMORY;
    std::memset(table, 0, octets);
    for (uint32_t i = 0; i <= max_devices; ++i)
        mark_free(table[i]);
    core.devices = table;
    core.device_count = max_devices + 1;
    return APIL_RV_OK;
}

bool ApilCliFreeImages() {
    ApilCoreState& core = ApilCore();
    if (core.devices == nullptr)
        return false;
    // The images go first, because the pointers to their object arrays and property values are
    // held in the table that is freed afterwards.
    for (uint32_t i = 1; i < core.device_count; ++i)
        if (in_use(core.devices[i].flags))
            ApilCliDeleteDeviceImage(&core.devices[i]);
    OSAFree(core.devices);
    core.devices = nullptr;
    core.device_count = 0;
    return true;
}

APIL_RV ApilCliCreateDeviceImage(ApilDeviceRecord** out, const NADDRESS* address,
                                 const uint8_t id[4], bool explicit_image) {
    // For a known device this returns -62 with *out already set, before the object creation below,
    // so the existing Device object and its stored values are kept.
    APIL_RV rv = new_device_image(out, address, id, explicit_image);
    if (rv != APIL_RV_OK)
        return rv;
    const ApilClientState& client = ApilClient();
    const std::span<const PELORIX_PROP_LIST_ITEM> list =
        explicit_image ? ApilCliBuiltInDeviceList()
                       : std::span<const PELORIX_PROP_LIST_ITEM>(client.device_props,
                                                                 client.device_prop_count);
    ApilObjectRecord* device_object = nullptr;
    // The Device object carries the same four identifier octets as the device itself, so id serves
    // for both.
    rv = ApilCliCreateObjectImage(&device_object, *out, id, static_cast<uint32_t>(list.size()),
                                  list.data());
    if (rv != APIL_RV_OK) {
        // The half-made image is removed and *out cleared, so the caller is not left with a
        // pointer to a freed record.
        ApilCliDeleteDeviceImage(*out);
        *out = nullptr;
    }
    return rv;
}

APIL_RV ApilCliLearnDevice(ApilDeviceRecord** out, const NADDRESS* address, const uint8_t id[4]) {
    const APIL_RV rv = ApilCliCreateDeviceImage(out, address, id, false);
    // The device has shown that it is there, so the mark goes; otherwise the next
    // ApilCliListDevices would delete a learnt image. A newly created image starts without the
    // mark. For callers, -62 is an ordinary outcome here and comes with a usable *out.
    if (rv == APIL_RV_DEVICE_EXISTS)
        (*out)->flags &= ~APIL_DEV_WHO_IS_MARK;
    return rv;
}

APIL_RV ApilCliCreateObjectImage(ApilObjectRecord** out, ApilDeviceRecord* device,
                                 const uint8_t id[4], uint32_t count,
                                 const PELORIX_PROP_LIST_ITEM* list) {
    if (!ApilIsDeviceValid(device))
        return APIL_RV_DEVICE_UNUSED;
    if (ApilObjectRecord* known = ApilFindObjectById(device, id)) {
        *out = known;
        return APIL_RV_OBJECT_EXISTS;
    }
    ApilObjectRecord* o = device->objects != nullptr ? free_object_record(device) : nullptr;
    if (o == nullptr)
        return APIL_RV_NO_FREE_RECORD;
    // The identifier must come first because slot 0 is filled with it below without another look
    // at its property.
    if (count == 0 || list == nullptr || list[0].PropID != PLX_PROP_OBJECT_IDENTIFIER)
        return APIL_RV_LIST_NOT_IDENTIFIER;
    ApilPropertySlot* slots = nullptr;
    // The slots are built before the object record is touched. If this fails, the record is still
    // free and *out is unchanged.
    if (APIL_RV rv = build_slots(device, ApilObjectTypeOfId(id), count, list, &slots))
        return rv;
    // The identifier is stored in encoded form: one tag octet followed by the four identifier
    // octets, five in all.
    slots[0].value[0] = kApilObjectIdTag;
    std::memcpy(slots[0].value + 1, id, 4);
    slots[0].flags &= ~APIL_SLOT_READ_MODE;
    o->device = device;
    o->property_count = count;
    o->properties = slots;
    o->flags = APIL_DEV_IN_USE;
    std::memcpy(o->tag, kApilObjectTag, 4);
    *out = o;
    return APIL_RV_OK;
}

bool ApilCliDeleteObjectImage(ApilObjectRecord* object) {
    // The owning device is checked before record_in, which reads that device's object array.
    if (object == nullptr || !ApilIsDeviceValid(object->device) ||
        !record_in(object, object->device))
        return false;
    free_slots(object->properties, object->property_count);
    object->properties = nullptr;
    object->property_count = 0;
    mark_free(*object);
    return true;
}

bool ApilCliDeleteDeviceImage(ApilDeviceRecord* device) {
    if (device == nullptr || !in_use(device->flags) || !record_in_table(device))
        return false;
    // The objects are deleted while the device is still marked in use, since
    // ApilCliDeleteObjectImage refuses an object whose device is not valid. Their array can be
    // freed only after that.
    for (uint32_t i = 0; i < device->object_capacity; ++i)
        if (in_use(device->objects[i].flags))
            ApilCliDeleteObjectImage(&device->objects[i]);
    OSAFree(device->objects);
    device->objects = nullptr;
    mark_free(*device);
    return true;
}

void ApilCliMarkDevices(const NADDRESS* target, uint32_t low, uint32_t high) {
    ApilCoreState& core = ApilCore();
    for (uint32_t i = 1; i < core.device_count; ++i) {
        ApilDeviceRecord& d = core.devices[i];
        if (!in_use(d.flags) || !reaches(*target, d.address))
            continue;
        const uint32_t instance = ApilObjectInstanceOfId(d.id);
        // The range is inclusive at both ends: for 100 to 199, instances 100 and 199 are marked
        // and 200 is not. With low at 0xFFFFFFFF, high is ignored. Existing marks outside the
        // range are left alone.
        if (low == kNoRange || (instance >= low && instance <= high))
            d.flags |= APIL_DEV_WHO_IS_MARK;
    }
}

uint32_t ApilCliListDevices(PELORIX_HDEVICE* handles, uint32_t capacity) {
    ApilCoreState& core = ApilCore();
    uint32_t count = 0;
    for (uint32_t i = 1; i < core.device_count; ++i) {
        ApilDeviceRecord& d = core.devices[i];
        if (!in_use(d.flags))
            continue;
        // A mark still set here means that the device was asked and has not been learnt again
        // since. Explicit images are kept even then. Deleting within the loop does not disturb it,
        // because records keep their places in the table.
        if (marked(d) && !explicit_image(d)) {
            ApilCliDeleteDeviceImage(&d);
            continue;
        }
        // Counting goes on past the capacity: with room for 2 handles and 5 images kept, 2 are
        // stored and 5 is returned. A null array gives just the count, but marked learnt images
        // are deleted all the same.
        if (handles != nullptr && count < capacity)
            handles[count] = &d;
        ++count;
    }
    return count;
}

bool ApilCliIsImageProperty(ApilObjectRecord* object, uint32_t property) {
    ApilPropertyInfo info;
    // The info is looked at only after the lookup has succeeded.
    return ApilGetPropertyInfo(object, property, &info) && info.device_kind == APIL_DEVICE_IMAGE;
}

bool ApilCliIsValueCached(ApilObjectRecord* object, uint32_t property) {
    const ApilPropertySlot* slot = ApilFindPropertySlot(object, property);
    // Both conditions are needed: a slot with another read mode is not taken as cached even when
    // it holds a value, and a new slot with mode 0 holds only zeros until a value is stored.
    return slot != nullptr && (slot->flags & APIL_SLOT_READ_MODE) == 0 &&
           (slot->flags & APIL_SLOT_VALUE_PRESENT) != 0;
}

void ApilCliStoreImageValue(ApilObjectRecord* object, uint32_t property, const uint8_t* value,
                            uint32_t length) {
    // The index -1 selects the whole property rather than one array element. Nothing is returned,
    // so the caller is not told whether the value was accepted.
    ApilStoreEncodedValue(object, property, -1, value, length, nullptr);
}
