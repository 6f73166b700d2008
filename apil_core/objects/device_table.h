// The device table of a library and the object records of its devices.
// Handles given to applications are addresses of these records; a handle is
// valid only while it points exactly at a record in use with its tag.
#pragma once

#include <cstddef>
#include <cstdint>

#include "plxcommon.h"
#include "plxenums.h"

#pragma pack(push, 1)

struct ApilPropertySlot {
    uint32_t property;
    uint32_t flags;        // APIL_SLOT_*
    uint32_t storage_size; // octets at value
    uint8_t* value;        // encoded value storage
};

struct ApilDeviceRecord;

struct ApilObjectRecord {
    uint8_t tag[4]; // "BOBJ"
    uint32_t flags; // bit 0 in use
    ApilDeviceRecord* device;
    uint32_t property_count;
    ApilPropertySlot* properties; // slot 0 object-identifier, slot 1 object-name
};

struct ApilDeviceRecord {
    uint8_t tag[4];   // "BDEV"
    uint32_t flags;   // APIL_DEV_*
    NADDRESS address; // internal form
    uint8_t id[4];    // the Device object's identifier, transmission order
    uint16_t object_capacity;
    ApilObjectRecord* objects;
};

#pragma pack(pop)

static_assert(sizeof(ApilPropertySlot) == 12 + sizeof(void*));
static_assert(sizeof(ApilObjectRecord) == 12 + 2 * sizeof(void*));
static_assert(sizeof(ApilDeviceRecord) == 26 + sizeof(void*));
static_assert(offsetof(ApilDeviceRecord, id) == 20);

enum : uint32_t {
    APIL_DEV_IN_USE = 0x01,
    APIL_DEV_KIND_SHIFT = 1,
    APIL_DEV_KIND_MASK = 0x06,
    APIL_DEV_WHO_IS_MARK = 0x08,
    APIL_DEV_EXPLICIT = 0x10,
};

// Device kinds: the server's local device, a client image, a gateway device.
enum : int32_t { APIL_DEVICE_LOCAL = 0, APIL_DEVICE_IMAGE = 1, APIL_DEVICE_VIRTUAL = 2 };

enum : uint32_t {
    APIL_SLOT_IN_USE = 0x001,
    APIL_SLOT_REQUIRED = 0x002,
    APIL_SLOT_WRITABLE = 0x004,
    APIL_SLOT_COMMANDABLE = 0x008,
    APIL_SLOT_READ_CALLBACK = 0x010,
    APIL_SLOT_WRITE_CALLBACK = 0x020,
    APIL_SLOT_READ_MODE = 0x0C0, // the read mode of a client image's slot, 0 to 3
    APIL_SLOT_READ_MODE_SHIFT = 6,
    APIL_SLOT_VALUE_PRESENT = 0x100,
};

inline constexpr uint8_t kApilDeviceTag[4] = {'B', 'D', 'E', 'V'};
inline constexpr uint8_t kApilObjectTag[4] = {'B', 'O', 'B', 'J'};
// The tag octet of an application-tagged object identifier (tag 12, length 4).
inline constexpr uint8_t kApilObjectIdTag = 0xC4;

// Object identifiers: 10-bit type, 22-bit instance, most significant first.
void ApilPackObjectId(uint32_t type, uint32_t instance, uint8_t out[4]);
void ApilUnpackObjectId(const uint8_t in[4], PELORIX_OBJECT_ID* out);
uint32_t ApilObjectTypeOfId(const uint8_t id[4]);
uint32_t ApilObjectInstanceOfId(const uint8_t id[4]);
bool ApilIsObjectIdValid(const PELORIX_OBJECT_ID* id);
bool ApilIsObjectTypeSupported(uint32_t type);
bool ApilIsObjectTypeAccepted(uint32_t type);

// With the data mutex held.
ApilDeviceRecord* ApilValidDevice(const void* handle);
ApilObjectRecord* ApilValidObject(const void* handle);
bool ApilIsDeviceValid(const ApilDeviceRecord* device);
bool ApilIsObjectValid(const ApilObjectRecord* object);
int32_t ApilDeviceKind(const ApilDeviceRecord* device);
ApilDeviceRecord* ApilFindDeviceByAddress(const NADDRESS* address);
ApilDeviceRecord* ApilFindDeviceOrLocal(const NADDRESS* address);
ApilDeviceRecord* ApilFindDeviceById(const uint8_t id[4]);
ApilObjectRecord* ApilFindObjectById(ApilDeviceRecord* device, const uint8_t id[4]);
ApilObjectRecord* ApilGetDeviceObject(ApilDeviceRecord* device);
const uint8_t* ApilGetObjectId(const ApilObjectRecord* object); // 4 octets, or NULL
ApilPropertySlot* ApilFindPropertySlot(ApilObjectRecord* object, uint32_t property);

// The debug-level line of an export that was given a handle it cannot use.
void ApilLogInvalidObject(const char* export_name);
// The record of a handle an export was given, or null once that line is
// written; the caller holds the data mutex.
ApilDeviceRecord* ApilDeviceOfHandle(const void* handle, const char* export_name);
ApilObjectRecord* ApilObjectOfHandle(const void* handle, const char* export_name);
