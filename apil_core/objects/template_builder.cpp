// Device templates into object records. A template value is already in the
// stored form: single values as they are, arrays as a u16 element count and
// their elements, fixed-size elements at one stride and variable-length
// elements behind a u32 length each.
#include "template_builder.h"

#include <cstring>
#include <vector>

#include "apil_rv.h"
#include "object_database.h"
#include "osa.h"
#include "property_storage.h"

namespace {

// Turns a device template into live object records and frees them again. ApilBuildTemplateDevice
// allocates the object table, marks the device in use and builds the objects in template order;
// the first failure frees everything built so far. An object gets one heap block with its slots in
// front and the stored values behind them, so a single free releases both. The Device object has
// to come first, and an object's identifier has to be its first property, because the device
// instance is afterwards written through objects[0] and properties[0].
constexpr uint8_t kFreedPattern = 0xCD;

APIL_RV refuse(const char* text) {
    OSALogMessage(OSA_LOG_ERROR, "%s", text);
    return APIL_RV_INVALID_ARGUMENT;
}

// Makes sure that the tag is there and four octets follow it, so callers may read the identifier
// at value + 1.
bool holds_id(const TEMPLATE_PROPERTY& p) {
    return p.value != nullptr && p.valueSize >= kApilObjectIdElement &&
           p.value[0] == kApilObjectIdTag;
}

// Translates bit by bit, as template and slot flags are separate sets. A new slot does not get
// APIL_SLOT_VALUE_PRESENT, even when the template supplies a value.
uint32_t slot_flags(uint8_t f) {
    uint32_t flags = APIL_SLOT_IN_USE;
    if (f & TEMPLATE_P_REQUIRED)
        flags |= APIL_SLOT_REQUIRED;
    if (f & TEMPLATE_P_WRITABLE)
        flags |= APIL_SLOT_WRITABLE;
    if (f & TEMPLATE_P_COMMANDABLE)
        flags |= APIL_SLOT_COMMANDABLE;
    if (f & TEMPLATE_P_READ_CALLBACK)
        flags |= APIL_SLOT_READ_CALLBACK;
    if (f & TEMPLATE_P_WRITE_CALLBACK)
        flags |= APIL_SLOT_WRITE_CALLBACK;
    return flags;
}

// Octets of one stored element place of an array descriptor.
uint32_t capacity_of(const ApilPropertyDescriptor& d, uint16_t object_capacity) {
    return d.property == PLX_PROP_OBJECT_LIST ? object_capacity : d.limit;
}

// An array value of the template into its storage. The count must fit the
// storage, and a fixed-count array must be complete.
APIL_RV copy_array(const ApilPropertyDescriptor& d, uint16_t object_capacity,
                   const TEMPLATE_PROPERTY& p, uint8_t* storage) {
    // An empty array is given as a count of zero, not as a missing value.
    if (p.valueSize < kApilArrayHead || p.value == nullptr)
        return APIL_RV_INVALID_ARGUMENT;
    uint16_t count = 0;
    std::memcpy(&count, p.value, sizeof count);
    const uint32_t capacity = capacity_of(d, object_capacity);
    if (count > capacity)
        return APIL_RV_VALUE_NO_SPACE;
    if ((d.flags & APIL_DESC_FIXED_COUNT) && count != capacity)
        return APIL_RV_INVALID_ARGUMENT;
    std::memcpy(storage, &count, sizeof count);
    if (count == 0)
        return APIL_RV_OK;
    const uint32_t place = ApilPlaceSize(d);
    const uint8_t* in = p.value + kApilArrayHead;
    const uint32_t avail = p.valueSize - kApilArrayHead;
    if ((d.flags & APIL_DESC_VARIABLE) == 0) {
        // The size of a fixed-size element follows from the octets behind the count: 22 octets
        // with a count of 4 leave 20, so the stride is 5.
        const uint32_t stride = avail / count;
        if (stride > place)
            return APIL_RV_VALUE_NO_SPACE;
        // Spreads the elements from the template's stride to the place size. With a stride of 5
        // and places of 8 octets they land at offsets 2, 10 and 18; the rest of each place stays
        // zero from the cleared block.
        for (uint32_t i = 0; i < count; ++i)
            std::memcpy(storage + kApilArrayHead + i * place, in + i * stride, stride);
        return APIL_RV_OK;
    }
    for (uint32_t i = 0, at = 0; i < count; ++i) {
        uint32_t n = 0;
        // Every step is checked before it is taken, so at never exceeds avail and these unsigned
        // subtractions cannot wrap.
        if (avail - at < kApilLengthHead)
            return APIL_RV_INVALID_ARGUMENT;
        std::memcpy(&n, in + at, kApilLengthHead);
        if (n > avail - at - kApilLengthHead)
            return APIL_RV_INVALID_ARGUMENT;
        // Running past the template's octets is a malformed value; fitting there but not in the
        // place is a lack of space.
        if (n > place - kApilLengthHead)
            return APIL_RV_VALUE_NO_SPACE;
        std::memcpy(storage + kApilArrayHead + i * place, in + at, kApilLengthHead + n);
        at += kApilLengthHead + n;
    }
    return APIL_RV_OK;
}

APIL_RV check_object_list(const uint8_t* storage) {
    uint16_t count = 0;
    std::memcpy(&count, storage, sizeof count);
    // The type is read behind the two octets of the count and the tag of the first element, at
    // offset 3. An empty list passes.
    if (count == 0 || ApilObjectTypeOfId(storage + kApilArrayHead + 1) == PLX_OBJ_DEVICE)
        return APIL_RV_OK;
    return refuse("APIL: First item of array 'object-list' shall be (device,...)");
}

// Bit 0 of the flags marks a record in use. The record is not claimed here: build_object sets the
// bit once nothing more can fail.
ApilObjectRecord* free_record(ApilDeviceRecord* device) {
    for (uint32_t i = 0; i < device->object_capacity; ++i)
        if ((device->objects[i].flags & 1u) == 0)
            return &device->objects[i];
    return nullptr;
}

APIL_RV build_object(ApilDeviceRecord* device, const TEMPLATE_OBJECT& tpl) {
    const TEMPLATE_PROPERTY* props = tpl.property;
    const uint32_t n = tpl.numberOfProperties;
    if (n < 1 || props == nullptr || props[0].propertyID != PLX_PROP_OBJECT_IDENTIFIER ||
        !holds_id(props[0]))
        return refuse("APIL: First property description shall be 'object-identifier' "
                      "description");
    if (n < 2 || props[1].propertyID != PLX_PROP_OBJECT_NAME)
        return refuse("APIL: Second property description shall be 'object-name' description");
    const uint32_t type = ApilObjectTypeOfId(props[0].value + 1);
    if (!ApilIsObjectTypeSupported(type))
        return APIL_RV_TYPE_REFUSED;
    ApilObjectRecord* object = free_record(device);
    if (object == nullptr)
        return APIL_RV_TABLE_FULL;
    std::vector<uint32_t> sizes(n);
    // Summed in 64 bits, so that the total cannot wrap before it is compared with UINT32_MAX.
    uint64_t total = uint64_t{n} * sizeof(ApilPropertySlot);
    // Sizes and checks all properties before the allocation, so a refusal here has nothing to
    // free.
    for (uint32_t i = 0; i < n; ++i) {
        sizes[i] = ApilPropertyStorageSize(type, props[i].propertyID, device->object_capacity);
        if (sizes[i] == 0)
            return APIL_RV_PROPERTY_UNSUPPORTED;
        if (props[i].valueSize > sizes[i])
            return APIL_RV_VALUE_NO_SPACE;
        if (props[i].value == nullptr && props[i].valueSize != 0)
            return APIL_RV_INVALID_ARGUMENT;
        total += sizes[i];
    }
    if (total > UINT32_MAX)
        return APIL_RV_NO_MEMORY;
    auto* block = static_cast<uint8_t*>(OSAAlloc(static_cast<uint32_t>(total)));
    if (block == nullptr)
        return APIL_RV_NO_MEMORY;
    // A property without a value then reads as zero octets, and a varying one as having length 0.
    std::memset(block, 0, static_cast<size_t>(total));
    auto* slots = reinterpret_cast<ApilPropertySlot*>(block);
    // The values are packed without padding, so counts and lengths in them may be unaligned and
    // are moved with memcpy.
    uint8_t* storage = block + n * sizeof(ApilPropertySlot);
    for (uint32_t i = 0; i < n; ++i) {
        const TEMPLATE_PROPERTY& p = props[i];
        // Cannot be null: a property without a descriptor has size 0 and was refused in the first
        // pass.
        const ApilPropertyDescriptor* d = ApilFindPropertyDescriptor(type, p.propertyID);
        APIL_RV rv = APIL_RV_OK;
        if (d->flags & APIL_DESC_ARRAY)
            rv = copy_array(*d, device->object_capacity, p, storage);
        else if (p.valueSize != 0)
            std::memcpy(storage, p.value, p.valueSize);
        if (rv == APIL_RV_OK && p.propertyID == PLX_PROP_OBJECT_LIST)
            rv = check_object_list(storage);
        // The object record does not know the block yet, so ApilFreeDevice could not find it and
        // it has to be freed here.
        if (rv != APIL_RV_OK) {
            OSAFree(block);
            return rv;
        }
        slots[i] = ApilPropertySlot{p.propertyID, slot_flags(p.f), sizes[i], storage};
        storage += sizes[i];
    }
    // The record is filled last, so that a failed build leaves it marked free.
    std::memcpy(object->tag, kApilObjectTag, 4);
    object->flags = 1;
    object->device = device;
    object->property_count = n;
    object->properties = slots;
    return APIL_RV_OK;
}

// The start record's instance into the Device object's identifier and the
// first element of its object-list.
void set_device_instance(ApilDeviceRecord* device, ApilObjectRecord* device_object) {
    // Replaces the four octets behind the tag with the identifier of the device record.
    std::memcpy(device_object->properties[0].value + 1, device->id, 4);
    ApilPropertySlot* list = ApilFindPropertySlot(device_object, PLX_PROP_OBJECT_LIST);
    uint16_t count = 0;
    if (list != nullptr)
        std::memcpy(&count, list->value, sizeof count);
    // The first list entry names the Device object itself and has to follow its new identifier.
    if (count > 0)
        std::memcpy(list->value + kApilArrayHead + 1, device->id, 4);
}

} // namespace

void ApilFreeObject(ApilObjectRecord* object) {
    OSAFree(object->properties);
    std::memset(object, kFreedPattern, sizeof *object);
    // The fill pattern has bit 0 set, which would make the freed record look in use.
    object->flags &= ~1u;
}

void ApilFreeDevice(ApilDeviceRecord* device) {
    // Tests the index before lowering it, so record 0 is reached and a capacity of 0 does nothing.
    for (uint32_t i = device->object_capacity; i-- > 0;)
        if (device->objects[i].flags & 1u)
            ApilFreeObject(&device->objects[i]);
    // The table goes after the objects, since their blocks are reached only through it.
    OSAFree(device->objects);
    std::memset(device, kFreedPattern, sizeof *device);
    device->flags &= ~APIL_DEV_IN_USE;
}

APIL_RV ApilBuildTemplateDevice(ApilDeviceRecord* device, const TEMPLATE_DEVICE* tpl,
                                uint32_t instance, uint16_t capacity, int32_t kind,
                                const NADDRESS* address) {
    const uint32_t table = uint32_t{capacity} * sizeof(ApilObjectRecord);
    auto* objects = static_cast<ApilObjectRecord*>(OSAAlloc(table));
    if (objects == nullptr)
        return APIL_RV_NO_MEMORY;
    // free_record and ApilFreeDevice go by the flags in the table, so they must be zero before the
    // first object is built.
    std::memset(objects, 0, table);
    // The device is filled in before its objects because build_object needs the table and its
    // capacity, and ApilFreeDevice needs them to clean up after a failure.
    std::memcpy(device->tag, kApilDeviceTag, 4);
    device->flags = APIL_DEV_IN_USE | (static_cast<uint32_t>(kind) << APIL_DEV_KIND_SHIFT);
    device->address = *address;
    device->address.remote = 0;
    device->address.net = 0;
    ApilPackObjectId(PLX_OBJ_DEVICE, instance, device->id);
    device->object_capacity = capacity;
    device->objects = objects;
    const TEMPLATE_OBJECT* list = tpl->object;
    APIL_RV rv = APIL_RV_OK;
    if (list == nullptr || tpl->maxOfNumberOfObjects == 0 || list[0].numberOfProperties == 0 ||
        list[0].property == nullptr || !holds_id(list[0].property[0]) ||
        ApilObjectTypeOfId(list[0].property[0].value + 1) != PLX_OBJ_DEVICE)
        rv = refuse("APIL: First object description shall be object device description");
    for (uint32_t i = 0; rv == APIL_RV_OK && i < tpl->maxOfNumberOfObjects; ++i)
        rv = build_object(device, list[i]);
    if (rv != APIL_RV_OK) {
        ApilFreeDevice(device);
        return rv;
    }
    // The first object built in the empty table took record 0, and the check above made it the
    // Device object.
    set_device_instance(device, &objects[0]);
    return APIL_RV_OK;
}
