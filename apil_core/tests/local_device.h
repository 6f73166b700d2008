// A local device of the core's device table laid out by hand for the tests
// that need a device and its objects: the device at the link's own address,
// its Device object with the values an I-Am carries, and analog inputs 1
// and 2 named "AI-1" and "AI-2". Values are stored as the database keeps
// them: encoded, behind a u32 length where the property's elements vary.
#pragma once

#include <array>
#include <cstring>
#include <vector>

#include "apil_descriptors.h"
#include "core_state.h"
#include "device_table.h"

namespace coretest {

class LocalDevice {
public:
    static constexpr size_t kObjects = 3;
    static constexpr size_t kSlots = 5;

    void install(uint32_t instance) {
        NADDRESS own{};
        TlGetLocalAddress(&own);
        std::memcpy(device_.tag, kApilDeviceTag, 4);
        device_.flags = APIL_DEV_IN_USE;
        device_.address = own;
        ApilPackObjectId(PLX_OBJ_DEVICE, instance, device_.id);
        device_.object_capacity = kObjects;
        device_.objects = objects_.data();
        add_object(0, PLX_OBJ_DEVICE, instance);
        set(0, PLX_PROP_OBJECT_NAME, {0x75, 0x04, 0x00, 'd', 'e', 'v'});
        set(0, 62, {0x22, 0x05, 0xC4});
        set(0, 107, {0x91, 0x03});
        set(0, 120, {0x21, 0x2A});
        for (uint32_t i = 1; i < kObjects; ++i) {
            add_object(i, 0, i);
            set(i, PLX_PROP_OBJECT_NAME, {0x75, 0x05, 0x00, 'A', 'I', '-', uint8_t('0' + i)});
        }
        ApilCoreState& core = ApilCore();
        core.devices = &device_;
        core.device_count = 1;
    }
    void remove() {
        ApilCoreState& core = ApilCore();
        core.devices = nullptr;
        core.device_count = 0;
    }

    // Stores the encoded value into the object's slot of the property,
    // taking the next free slot the first time.
    void set(size_t object, uint32_t property, const std::vector<uint8_t>& encoded) {
        ApilObjectRecord& o = objects_[object];
        ApilPropertySlot* slot = ApilFindPropertySlot(&o, property);
        const uint8_t* id = ApilGetObjectId(&o);
        const ApilPropertyDescriptor* d =
            ApilFindPropertyDescriptor(ApilObjectTypeOfId(id), property);
        const bool variable = (d->flags & APIL_DESC_VARIABLE) != 0;
        std::vector<uint8_t>& place =
            storage_[object][slot != nullptr ? slot - o.properties : o.property_count];
        place.assign(d->elementSize + (variable ? 4 : 0), 0);
        const auto length = static_cast<uint32_t>(encoded.size());
        if (variable)
            std::memcpy(place.data(), &length, 4);
        std::memcpy(place.data() + (variable ? 4 : 0), encoded.data(), encoded.size());
        if (slot == nullptr)
            slot = &slots_[object][o.property_count++];
        *slot = {property, APIL_SLOT_IN_USE | APIL_SLOT_VALUE_PRESENT,
                 static_cast<uint32_t>(place.size()), place.data()};
    }

    PELORIX_HDEVICE device() { return &device_; }
    PELORIX_HOBJECT object(size_t i) { return &objects_[i]; }

private:
    void add_object(size_t i, uint32_t type, uint32_t instance) {
        std::vector<uint8_t>& id = storage_[i][0];
        id.assign(5, 0xC4);
        ApilPackObjectId(type, instance, id.data() + 1);
        slots_[i][0] = {PLX_PROP_OBJECT_IDENTIFIER, APIL_SLOT_IN_USE | APIL_SLOT_VALUE_PRESENT, 5,
                        id.data()};
        ApilObjectRecord& o = objects_[i];
        std::memcpy(o.tag, kApilObjectTag, 4);
        o.flags = 1;
        o.device = &device_;
        o.property_count = 1;
        o.properties = slots_[i].data();
    }

    ApilDeviceRecord device_{};
    std::array<ApilObjectRecord, kObjects> objects_{};
    std::array<std::array<ApilPropertySlot, kSlots>, kObjects> slots_{};
    std::array<std::array<std::vector<uint8_t>, kSlots>, kObjects> storage_{};
};

} // namespace coretest
