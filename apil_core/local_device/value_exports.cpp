// The exports that store and retrieve property values in the application's
// own records, encoded and decoded with the datatype codec.
#include <memory>

#include "apil_codec.h"
#include "apil_rv.h"
#include "core_state.h"
#include "object_database.h"
#include "osa.h"
#include "property_storage.h"

namespace {

using HeapBlock = std::unique_ptr<uint8_t, ApilHeapDelete>;

// Stores a caller's property value in the database or reads one back, converting between
// PELORIX_PROPERTY_CONTENTS and encoded octets on the way. Both exports first call find_target,
// which resolves the handle and yields the property's datatype and storage size, then allocate a
// heap buffer of that size. Storing encodes into the buffer before taking the data lock again;
// retrieving fills the buffer under the lock and decodes it after the release. Because the lock is
// dropped after find_target, both validate the handle a second time before they touch the object.
constexpr int32_t kRecipientDatatype = 0x10C;

// What a store or retrieve answers for an error of the database.
PELORIX_STATUS recode_store(APIL_RV rv, const uint8_t* area) {
    // The error area is consulted for APIL_RV_BACNET_ERROR alone; other results are recoded from
    // rv without looking at it.
    if (rv != APIL_RV_BACNET_ERROR)
        return RVRecode(rv);
    switch (area[3]) {
    case PLX_ERR_OTHER:
    case PLX_ERR_UNKNOWN_PROPERTY:
    case PLX_ERR_INVALID_ARRAY_INDEX:
        return PELORIX_STATUS_INVALID_PARAMETER;
    case PLX_ERR_INVALID_DATA_TYPE:
        return PELORIX_STATUS_INVALID_DATA_TYPE;
    case PLX_ERR_NO_SPACE_TO_WRITE_PROPERTY:
        return PELORIX_STATUS_VALUE_OUT_OF_SPACE;
    case PLX_ERR_VALUE_OUT_OF_RANGE:
        return PELORIX_STATUS_VALUE_OUT_OF_RANGE;
    default:
        return RVRecode(rv);
    }
}

PELORIX_STATUS recode_encoder(APIL_RV rv) {
    switch (rv) {
    case APIL_RV_OUT_OF_RANGE:
        return PELORIX_STATUS_VALUE_OUT_OF_RANGE;
    case APIL_RV_INVALID_ARGUMENT:
    case APIL_RV_SOURCE_SHORT:
        return PELORIX_STATUS_INVALID_PARAMETER;
    // The encoder's buffer is exactly as large as the property's storage, so a value too big for
    // the buffer is reported as out of space.
    case APIL_RV_TOO_SMALL:
        return PELORIX_STATUS_VALUE_OUT_OF_SPACE;
    case APIL_RV_NO_MEMORY:
        return PELORIX_STATUS_OUT_OF_MEMORY;
    default:
        return PELORIX_STATUS_ERROR;
    }
}

bool is_string_type(int32_t type) {
    return type == PELORIX_DT_STRING || (type >= PELORIX_DT_STRING_DBCS && type <= 0x11A);
}

// Whether contents of this type can be a value of the descriptor's type.
bool type_fits(int32_t wanted, int32_t given) {
    if (wanted == PELORIX_DT_ANY_PRIMITIVE)
        return given >= PELORIX_DT_NULL && given <= PELORIX_DT_OBJECT_ID;
    // A string property takes any of the string types, but not the reverse: a wanted
    // PELORIX_DT_STRING_DBCS falls through to the equality test and refuses PELORIX_DT_STRING.
    if (wanted == PELORIX_DT_STRING)
        return is_string_type(given);
    if (wanted == kRecipientDatatype && given == PELORIX_DT_NULL)
        return true;
    return wanted == given;
}

struct Target {
    // Good only while find_target holds its lock; the exports look the handle up again rather than
    // use this pointer later.
    ApilObjectRecord* object = nullptr;
    uint32_t storage = 0;
    int32_t datatype = 0;
    uint32_t type = 0;
};

// The object and its property's storage size and datatype, under the lock.
PELORIX_STATUS find_target(PELORIX_HOBJECT handle, uint32_t property, const char* name, Target* t) {
    ApilDataLock lock;
    t->object = ApilObjectOfHandle(handle, name);
    if (t->object == nullptr)
        return PELORIX_STATUS_INVALID_PARAMETER;
    ApilPropertyInfo info;
    if (!ApilGetPropertyInfo(t->object, property, &info))
        return PELORIX_STATUS_INVALID_PARAMETER;
    t->type = info.object_type;
    t->datatype = info.datatype;
    // A storage size of zero is refused here, so the exports do not go on to allocate an empty
    // buffer.
    t->storage =
        ApilPropertyStorageSize(info.object_type, property, t->object->device->object_capacity);
    return t->storage == 0 ? PELORIX_STATUS_INVALID_PARAMETER : PELORIX_STATUS_OK;
}

} // namespace

extern "C" {

PLX_EXPORT PELORIX_STATUS PelorixStorePropertyInstance(PELORIX_HOBJECT handle, DWORD property,
                                                       int32_t index,
                                                       const PELORIX_PROPERTY_CONTENTS* value) {
    APIL_HOLD_LIBRARY(PELORIX_STATUS_NOT_INITIALIZED);
    if (handle == nullptr || value == nullptr || index < -1)
        return PELORIX_STATUS_INVALID_PARAMETER;
    Target t;
    if (PELORIX_STATUS s = find_target(handle, property, "PelorixStorePropertyInstance", &t))
        return s;
    // Index 0 addresses the element count of an array, so its value must be Unsigned whatever the
    // property's datatype; index 3 or -1 is checked against the datatype instead.
    if (index == 0 ? value->Type != PELORIX_DT_UNSIGNED : !type_fits(t.datatype, value->Type))
        return PELORIX_STATUS_INVALID_DATA_TYPE;
    HeapBlock buffer(static_cast<uint8_t*>(OSAAlloc(t.storage)));
    if (!buffer)
        return PELORIX_STATUS_OUT_OF_MEMORY;
    uint32_t length = 0;
    if (APIL_RV rv = ApilEncodeValue(value, buffer.get(), t.storage, &length))
        return recode_encoder(rv);
    // Two BACnet enumerated values, each a tag octet (0x91: tag number 9, length 1) followed by
    // its value. recode_store takes the second value, area[3], as the error code.
    uint8_t area[4] = {0x91, 0, 0x91, 0};
    ApilDataLock lock;
    // The object may have been deleted while the value was being encoded without the lock.
    ApilObjectRecord* object = ApilValidObject(handle);
    if (object == nullptr)
        return PELORIX_STATUS_INVALID_PARAMETER;
    APIL_RV rv = index == 0
                     ? ApilWriteArraySize(object, property, buffer.get(), length, area)
                     : ApilStoreEncodedValue(object, property, index, buffer.get(), length, area);
    return rv == APIL_RV_OK ? PELORIX_STATUS(PELORIX_STATUS_OK) : recode_store(rv, area);
}

PLX_EXPORT PELORIX_STATUS PelorixRetrievePropertyInstance(PELORIX_HOBJECT handle, DWORD property,
                                                          int32_t index,
                                                          PELORIX_PROPERTY_CONTENTS* out) {
    APIL_HOLD_LIBRARY(PELORIX_STATUS_NOT_INITIALIZED);
    if (handle == nullptr || out == nullptr || index < -1)
        return PELORIX_STATUS_INVALID_PARAMETER;
    Target t;
    if (PELORIX_STATUS s = find_target(handle, property, "PelorixRetrievePropertyInstance", &t))
        return s;
    HeapBlock buffer(static_cast<uint8_t*>(OSAAlloc(t.storage)));
    if (!buffer)
        return PELORIX_STATUS_OUT_OF_MEMORY;
    uint32_t length = 0;
    uint8_t area[4] = {0x91, 0, 0x91, 0};
    {
        // The inner block ends the lock before decoding, which needs only the private buffer and
        // the type noted by find_target.
        ApilDataLock lock;
        ApilObjectRecord* object = ApilValidObject(handle);
        if (object == nullptr)
            return PELORIX_STATUS_INVALID_PARAMETER;
        APIL_RV rv = ApilRetrievePropertyValue(object, property, index, buffer.get(), t.storage,
                                               &length, area);
        if (rv != APIL_RV_OK)
            return recode_store(rv, area);
    }
    return RVRecode(ApilDecodeValue(t.type, property, index, buffer.get(), length, out));
}

} // extern "C"
