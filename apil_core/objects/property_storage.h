// The property slots of an object record and the encoded values they keep:
// a value is stored as its encoding, behind a u32 length where the
// property's descriptor says its elements vary in length; an array starts
// with a u16 element count followed by its element places.
#pragma once

#include <cstdint>
#include <cstring>

#include "apil_descriptors.h"
#include "device_table.h"
#include "osa.h"

struct ApilPropertyInfo {
    int32_t device_kind;
    NADDRESS device_address;
    uint32_t object_type;
    uint32_t object_instance;
    uint32_t property;
    uint8_t descriptor_flags;
    uint32_t storage_size;   // octets of one element place
    uint32_t array_capacity; // element places of an array
    int32_t datatype;
    uint32_t slot_flags;
    uint8_t* value;
};

// The layout of a slot: an array's u16 element count ahead of its element
// places, a varying element's u32 length ahead of its octets.
inline constexpr uint32_t kApilArrayHead = sizeof(uint16_t);
inline constexpr uint32_t kApilLengthHead = sizeof(uint32_t);

// An object identifier's element: its application tag and four octets.
inline constexpr uint32_t kApilObjectIdElement = 5;

inline bool ApilIsVariable(const ApilPropertyInfo& info) {
    return (info.descriptor_flags & APIL_DESC_VARIABLE) != 0;
}

// Element place i of an array slot.
inline uint8_t* ApilElementPlace(const ApilPropertyInfo& info, uint32_t i) {
    return info.value + kApilArrayHead + i * info.storage_size;
}

// With the data mutex held; false when the object, its device, the slot in
// use or the property's descriptor is missing.
bool ApilGetPropertyInfo(ApilObjectRecord* object, uint32_t property, ApilPropertyInfo* info);

// Octets of one element place of the property's array slot.
uint32_t ApilPlaceSize(const ApilPropertyDescriptor& d);

// Stores an array slot's element count.
inline void ApilSetCount(const ApilPropertyInfo& info, uint16_t count) {
    std::memcpy(info.value, &count, sizeof count);
}

// Frees a block of the OSA heap; the deleter of its unique pointers.
struct ApilHeapDelete {
    void operator()(void* p) const { OSAFree(p); }
};

// Octets one property takes in an object record.
uint32_t ApilDescriptorStorageSize(const ApilPropertyDescriptor& d, uint16_t object_capacity);
uint32_t ApilPropertyStorageSize(uint32_t object_type, uint32_t property, uint16_t object_capacity);

bool ApilSetValuePresent(ApilObjectRecord* object, uint32_t property);
bool ApilClearValuePresent(ApilObjectRecord* object, uint32_t property);
// The writable bit of a slot in use.
bool ApilGetPropertySlotFlag(ApilObjectRecord* object, uint32_t property);

// The stored value (index -1), its size (index 0) or one element into the
// caller's buffer. On -71 the error area (4 octets, or NULL) has the error
// class in octet 1 and the code in octet 3; -74 when the buffer is too
// small, *length still telling the octets the value takes.
APIL_RV ApilRetrievePropertyValue(ApilObjectRecord* object, uint32_t property, int32_t index,
                                  uint8_t* out, uint32_t capacity, uint32_t* length,
                                  uint8_t* error);
