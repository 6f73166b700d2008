// Objects found by name, and the lists of objects the handle exports give:
// a name is compared in its encoded form, as the object-name property keeps
// it.
#pragma once

#include <cstdint>

#include "device_table.h"

// Octets of a character string of the set (0 to 5) once encoded, tag and
// length octets included; -1 for NULL or another set. A DBCS text (set 1)
// is given by its PELORIX_DBCS_STRING, the others inline up to a zero unit.
int32_t ApilEncodedStringSize(uint32_t set, const void* string);

// A name encoded as an application character string, in memory of its
// exact size.
class ApilEncodedName {
public:
    ApilEncodedName() = default;
    ~ApilEncodedName();
    ApilEncodedName(const ApilEncodedName&) = delete;
    ApilEncodedName& operator=(const ApilEncodedName&) = delete;

    // False when the set or text cannot be encoded or memory is short.
    bool encode(uint32_t set, const void* string);

    uint8_t* octets = nullptr;
    uint32_t length = 0;
};

// With the data mutex held: the first object in use of the device whose
// object-name holds exactly these octets.
ApilObjectRecord* ApilFindObjectByName(ApilDeviceRecord* device, const uint8_t* name,
                                       uint32_t length);

// With the data mutex held: over every device in use, the first object of
// each with the packed identifier or else the encoded name, or with neither
// every object in use. Stores handles while below the capacity and returns
// the count of all matches.
uint32_t ApilListObjects(void** handles, uint32_t capacity, const uint8_t* id,
                         const ApilEncodedName* name);
