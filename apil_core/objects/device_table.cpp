// Validation of handles and the lookups of the device table; every function
// here runs with the data mutex held.
#include "device_table.h"

#include <cstring>

#include "core_state.h"
#include "osa.h"
#include "plxtools.h"

namespace {

// Turns handles, addresses and identifiers into records of the tables that ApilCore() leads to. A
// handle is first checked by arithmetic against the bounds and record size of a table, and only
// then is its record read for the tag and the in-use flag. The lookups walk the tables in order
// and return the first match in use, or null. Results point into the tables themselves, so a
// caller keeps the mutex for as long as it uses them.
bool in_use(uint32_t flags) {
    return (flags & APIL_DEV_IN_USE) != 0;
}

bool same_address(const NADDRESS& stored, const NADDRESS& wanted) {
    return UtilCompNAddress(&stored, &wanted) != FALSE;
}

} // namespace

ApilDeviceRecord* ApilValidDevice(const void* handle) {
    const ApilCoreState& core = ApilCore();
    // A count of 0 must leave here, since device_count - 1 below would wrap to a huge bound.
    if (core.device_count == 0 || core.devices == nullptr || handle == nullptr)
        return nullptr;
    // The addresses are compared as integers because a handle may point anywhere, and C++ gives no
    // dependable order to pointers into unrelated objects.
    auto start = reinterpret_cast<uintptr_t>(core.devices);
    auto at = reinterpret_cast<uintptr_t>(handle);
    if (at < start)
        return nullptr;
    uintptr_t offset = at - start;
    // The offset must be the start of a record, the last one at most. With 8-byte pointers a
    // record takes 34 octets, so three devices admit 0, 34 and 68; 40 fails the remainder and 102
    // the bound.
    if (offset > (core.device_count - 1) * sizeof(ApilDeviceRecord) ||
        offset % sizeof(ApilDeviceRecord) != 0)
        return nullptr;
    ApilDeviceRecord* d = core.devices + offset / sizeof(ApilDeviceRecord);
    // The first read through the handle, possible only because the tests above placed it on a
    // record. A freed record fails on its flag.
    if (std::memcmp(d->tag, kApilDeviceTag, 4) != 0 || !in_use(d->flags))
        return nullptr;
    return d;
}

ApilObjectRecord* ApilValidObject(const void* handle) {
    const ApilCoreState& core = ApilCore();
    auto at = reinterpret_cast<uintptr_t>(handle);
    // An object handle does not tell its device, so the object table of each device in use is
    // tried. A null handle ends the loop at once.
    for (uint32_t i = 0; handle != nullptr && i < core.device_count; ++i) {
        const ApilDeviceRecord& d = core.devices[i];
        // The capacity test also keeps the subtraction below from wrapping.
        if (!in_use(d.flags) || d.object_capacity == 0 || d.objects == nullptr)
            continue;
        auto first = reinterpret_cast<uintptr_t>(d.objects);
        uintptr_t last = first + (d.object_capacity - 1u) * sizeof(ApilObjectRecord);
        if (at < first || at > last)
            continue;
        // An address inside this table cannot belong to another one, so a misfit ends the search
        // instead of going on to the next device.
        if ((at - first) % sizeof(ApilObjectRecord) != 0)
            return nullptr;
        ApilObjectRecord* o = d.objects + (at - first) / sizeof(ApilObjectRecord);
        if (std::memcmp(o->tag, kApilObjectTag, 4) != 0 || !in_use(o->flags))
            return nullptr;
        return o;
    }
    return nullptr;
}

bool ApilIsDeviceValid(const ApilDeviceRecord* device) {
    // Reads through the pointer without checking it against the table, so it suits records already
    // looked up, not raw handles from an application.
    return device != nullptr && in_use(device->flags);
}

bool ApilIsObjectValid(const ApilObjectRecord* object) {
    return object != nullptr && in_use(object->flags);
}

int32_t ApilDeviceKind(const ApilDeviceRecord* device) {
    if (!ApilIsDeviceValid(device))
        return -1;
    // Flags of 0x05 give (0x05 & 0x06) >> 1 = 2, a gateway device in use. The -1 above matches
    // none of the kinds.
    return static_cast<int32_t>((device->flags & APIL_DEV_KIND_MASK) >> APIL_DEV_KIND_SHIFT);
}

// The server and gateway devices are local: only the local part of an
// address can name them.
ApilDeviceRecord* ApilFindDeviceByAddress(const NADDRESS* address) {
    // Works on a copy because the network part may be cleared, and the caller's address must stay
    // as it is.
    NADDRESS wanted = *address;
    if (!ApilLibrary.compares_network) {
        wanted.remote = 0;
        wanted.net = 0;
    }
    ApilCoreState& core = ApilCore();
    for (uint32_t i = 0; i < core.device_count; ++i) {
        ApilDeviceRecord& d = core.devices[i];
        if (in_use(d.flags) && same_address(d.address, wanted))
            return &d;
    }
    return nullptr;
}

ApilDeviceRecord* ApilFindDeviceOrLocal(const NADDRESS* address) {
    if (address != nullptr)
        return ApilFindDeviceByAddress(address);
    // A null address stands for the local device, so the library's own address is looked up in its
    // place.
    NADDRESS local{};
    if (TlGetLocalAddress(&local) != APIL_RV_OK)
        return nullptr;
    return ApilFindDeviceByAddress(&local);
}

ApilDeviceRecord* ApilFindDeviceById(const uint8_t id[4]) {
    ApilCoreState& core = ApilCore();
    for (uint32_t i = 0; i < core.device_count; ++i) {
        ApilDeviceRecord& d = core.devices[i];
        if (in_use(d.flags) && std::memcmp(d.id, id, 4) == 0)
            return &d;
    }
    return nullptr;
}

const uint8_t* ApilGetObjectId(const ApilObjectRecord* object) {
    if (object->property_count == 0 || object->properties == nullptr)
        return nullptr;
    const ApilPropertySlot& slot = object->properties[0];
    // Five octets are the tag and the four of the identifier. The result skips the tag and points
    // into the slot's storage, so it changes when the property is rewritten.
    if (slot.property != PLX_PROP_OBJECT_IDENTIFIER || slot.value == nullptr ||
        slot.storage_size < 5)
        return nullptr;
    return slot.value + 1;
}

ApilObjectRecord* ApilFindObjectById(ApilDeviceRecord* device, const uint8_t id[4]) {
    // A null device ends the loop before it is read and gives null.
    for (uint32_t i = 0; device != nullptr && i < device->object_capacity; ++i) {
        ApilObjectRecord& o = device->objects[i];
        if (!in_use(o.flags))
            continue;
        const uint8_t* own = ApilGetObjectId(&o);
        if (own != nullptr && std::memcmp(own, id, 4) == 0)
            return &o;
    }
    return nullptr;
}

ApilObjectRecord* ApilGetDeviceObject(ApilDeviceRecord* device) {
    // The Device object is the one whose identifier equals the device's own. Unlike the search it
    // calls, this needs a device that is not null.
    return ApilFindObjectById(device, device->id);
}

ApilPropertySlot* ApilFindPropertySlot(ApilObjectRecord* object, uint32_t property) {
    for (uint32_t i = 0; i < object->property_count; ++i) {
        ApilPropertySlot& s = object->properties[i];
        // Slots not in use are passed over even if their property number matches.
        if ((s.flags & APIL_SLOT_IN_USE) != 0 && s.property == property)
            return &s;
    }
    return nullptr;
}

void ApilLogInvalidObject(const char* export_name) {
    OSALogMessage(OSA_LOG_DEBUG, "Pelorix run-time error: invalid object handle passed to %s()",
                  export_name);
}

ApilDeviceRecord* ApilDeviceOfHandle(const void* handle, const char* export_name) {
    ApilDeviceRecord* device = ApilValidDevice(handle);
    if (device == nullptr)
        OSALogMessage(OSA_LOG_DEBUG, "Pelorix run-time error: invalid device handle passed to %s()",
                      export_name);
    return device;
}

ApilObjectRecord* ApilObjectOfHandle(const void* handle, const char* export_name) {
    ApilObjectRecord* object = ApilValidObject(handle);
    if (object == nullptr)
        ApilLogInvalidObject(export_name);
    return object;
}
