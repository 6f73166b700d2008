// Object identifiers in their transmission form and the object types the
// core accepts.
#include "device_table.h"

namespace {

constexpr uint32_t kTypeCount = 1024;

} // namespace

// The type takes the top ten bits and the instance the low 22, sent high octet first: type 8,
// instance 5 gives 02 00 00 05. Oversized values are masked, not refused, so callers check the
// ranges beforehand.
void ApilPackObjectId(uint32_t type, uint32_t instance, uint8_t out[4]) {
    uint32_t v = (type & 0x3FF) << 22 | (instance & PELORIX_MAX_INSTANCE);
    out[0] = static_cast<uint8_t>(v >> 24);
    out[1] = static_cast<uint8_t>(v >> 16);
    out[2] = static_cast<uint8_t>(v >> 8);
    out[3] = static_cast<uint8_t>(v);
}

uint32_t ApilObjectTypeOfId(const uint8_t id[4]) {
    // The ten type bits straddle two octets: 02 00 gives 2 << 2 | 0 = 8.
    return static_cast<uint32_t>(id[0]) << 2 | id[1] >> 6;
}

uint32_t ApilObjectInstanceOfId(const uint8_t id[4]) {
    return static_cast<uint32_t>(id[1] & 0x3F) << 16 | static_cast<uint32_t>(id[2]) << 8 | id[3];
}

void ApilUnpackObjectId(const uint8_t in[4], PELORIX_OBJECT_ID* out) {
    out->Type = ApilObjectTypeOfId(in);
    out->InstNum = ApilObjectInstanceOfId(in);
}

bool ApilIsObjectTypeSupported(uint32_t type) {
    return type <= PLX_OBJ_LAST_STANDARD;
}

bool ApilIsObjectTypeAccepted(uint32_t type) {
    // Looser than the supported check: whatever fits the ten-bit type field passes.
    return type < kTypeCount;
}

bool ApilIsObjectIdValid(const PELORIX_OBJECT_ID* id) {
    return id != nullptr && ApilIsObjectTypeSupported(id->Type) &&
           id->InstNum <= PELORIX_MAX_INSTANCE;
}
