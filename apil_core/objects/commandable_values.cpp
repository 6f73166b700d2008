// Writes that take more than storing octets: commanding a value through the
// priority array, and growing or shrinking an array by writing its size.
#include <cstring>
#include <span>

#include "apil_codec.h"
#include "apil_rv.h"
#include "object_database.h"
#include "property_storage.h"

namespace {

// Routes a property write by its index and slot flags: index 0 resizes an array, a commandable
// slot goes through the priority array, and other writes go straight to ApilWriteThroughCallback.
// A command stores its value at one priority, finds the value now in effect and writes that to the
// property itself. Commanding and resizing both keep the earlier state and put it back when a
// later step fails, so the order of saving, writing and restoring matters.
constexpr int32_t kLowestPriority = 16;
constexpr uint32_t kValueRoom = 1500;
constexpr uint8_t kNull = 0x00;

struct ElementDefault {
    int32_t datatype;
    std::span<const uint8_t> octets;
};

constexpr uint8_t kEmptyString[] = {0x71, 0x00};
constexpr uint8_t kZeroObjectId[] = {0xC4, 0x00, 0x00, 0x00, 0x00};
constexpr uint8_t kAnySpecialEvent[] = {0x0E, 0x0C, 0xFF, 0xFF, 0xFF, 0xFF,
                                        0x0F, 0x2E, 0x2F, 0x39, 0x01};
constexpr uint8_t kUnspecifiedTime[] = {0x0C, 0xFF, 0xFF, 0xFF, 0xFF};
constexpr uint8_t kEmptyActions[] = {0x0E, 0x0F};

constexpr ElementDefault kDefaults[] = {
    {PELORIX_DT_STRING, kEmptyString},
    {PELORIX_DT_OBJECT_ID, kZeroObjectId},
    {PELORIX_DT_SPECIAL_EVENT, kAnySpecialEvent},
    {PELORIX_DT_TIME_STAMP, kUnspecifiedTime},
    {0x11B, kEmptyActions},
};

// The value a new element of an array starts with; empty where the element
// type has none, which the element check then refuses.
std::span<const uint8_t> element_default(int32_t datatype) {
    // The spans refer to constants of static lifetime, so the result stays usable after the
    // return.
    for (const ElementDefault& d : kDefaults)
        if (d.datatype == datatype)
            return d.octets;
    return {};
}

} // namespace

APIL_RV ApilEffectiveValue(ApilObjectRecord* object, uint32_t priority_array,
                           uint32_t relinquish_default, uint8_t* out, uint32_t capacity,
                           uint32_t* length, uint8_t* area) {
    // Priority 1 is the strongest, so the first entry that is not Null wins. With entries at 8 and
    // 16, the reads of 1 to 7 give Null and the value at 8 is returned. Each read overwrites the
    // buffer, which therefore holds the winner when the loop ends early.
    for (int32_t i = 1; i <= kLowestPriority; ++i) {
        APIL_RV rv = ApilReadInternal(object, priority_array, i, out, capacity, length, area);
        if (rv != APIL_RV_OK)
            return rv;
        if (*length > 0 && out[0] != kNull)
            return APIL_RV_OK;
    }
    // Reached only when all sixteen entries are Null or empty. Index -1 asks for the property as a
    // whole rather than for an array element.
    return ApilReadInternal(object, relinquish_default, -1, out, capacity, length, area);
}

bool ApilIsWritePriority(int32_t priority) {
    return priority >= 1 && priority <= kLowestPriority;
}

APIL_RV ApilCommandValue(ApilObjectRecord* object, uint32_t property, int32_t index,
                         uint32_t priority_array, uint32_t relinquish_default, int32_t priority,
                         const uint8_t* value, uint32_t length, uint8_t* area) {
    // A priority of -1 means none was given and becomes 16. This must come before the range check,
    // which would refuse -1.
    if (priority == -1)
        priority = kLowestPriority;
    if (!ApilIsWritePriority(priority))
        return ApilDbError(area, PLX_ERR_CLASS_SERVICES, PLX_ERR_OTHER);
    uint8_t old[kValueRoom];
    uint32_t old_length = 0;
    // The old entry has to be read before the write below replaces it, as it is the only source
    // for the restore at the end.
    if (APIL_RV rv = ApilRetrievePropertyValue(object, priority_array, priority, old, sizeof old,
                                               &old_length, area))
        return rv;
    APIL_RV rv = ApilWriteThroughCallback(object, priority_array, priority, value, length, area);
    if (rv != APIL_RV_OK)
        return rv;
    uint8_t effective[kValueRoom];
    uint32_t n = 0;
    // The value in effect need not be the one just written. Writing at 16 while 8 holds a value
    // leaves the value of 8 in effect, and writing Null at 8 lets a value at 16 take over.
    rv = ApilEffectiveValue(object, priority_array, relinquish_default, effective, sizeof effective,
                            &n, area);
    if (rv == APIL_RV_OK)
        rv = ApilWriteThroughCallback(object, property, index, effective, n, area);
    // Without this the priority array would hold a command that the property never took on. The
    // null area keeps the details of the first error, and rv still carries that error to the
    // caller.
    if (rv != APIL_RV_OK)
        ApilStoreEncodedValue(object, priority_array, priority, old, old_length, nullptr);
    return rv;
}

APIL_RV ApilWriteProperty(ApilObjectRecord* object, uint32_t property, int32_t index,
                          int32_t priority, const uint8_t* value, uint32_t length,
                          bool check_access, uint8_t* area) {
    ApilPropertyInfo info;
    if (!ApilGetPropertyInfo(object, property, &info))
        return ApilDbError(area, PLX_ERR_CLASS_PROPERTY, PLX_ERR_UNKNOWN_PROPERTY);
    // Without check_access only this test is skipped; the property must still exist.
    if (check_access && !ApilIsPropertyWritable(object, property))
        return ApilDbError(area, PLX_ERR_CLASS_PROPERTY, PLX_ERR_WRITE_ACCESS_DENIED);
    // Element 0 of an array is its size. It is taken out before the commandable branch, so the
    // priority plays no part in a resize.
    if (index == 0)
        return ApilWriteArraySize(object, property, value, length, area);
    APIL_RV rv;
    if (info.slot_flags & APIL_SLOT_COMMANDABLE)
        rv = ApilCommandValue(object, property, index, PLX_PROP_PRIORITY_ARRAY,
                              PLX_PROP_RELINQUISH_DEFAULT, priority, value, length, area);
    else
        rv = ApilWriteThroughCallback(object, property, index, value, length, area);
    // Runs only after a successful write of the whole property, not of one element.
    if (rv == APIL_RV_OK && index == -1)
        ApilFollowStatusFlags(object, property, value, length);
    return rv;
}

APIL_RV ApilWriteArraySize(ApilObjectRecord* object, uint32_t property, const uint8_t* value,
                           uint32_t length, uint8_t* area) {
    ApilPropertyInfo info;
    if (!ApilGetPropertyInfo(object, property, &info))
        return ApilDbError(area, PLX_ERR_CLASS_PROPERTY, PLX_ERR_UNKNOWN_PROPERTY);
    uint32_t n = 0, consumed = 0;
    // The mask drops the three length bits and leaves tag 2, application class, an Unsigned. The
    // octets 0x21 0x05 pass with n = 5 and two octets consumed; a third octet would be refused.
    // The length is tested first so that value[0] exists.
    if (length == 0 || (value[0] & 0xF8) != 0x20 ||
        ApilDecodeUnsigned32(value, length, &consumed, &n) != APIL_RV_OK || consumed != length)
        return ApilDbError(area, PLX_ERR_CLASS_PROPERTY, PLX_ERR_INVALID_DATA_TYPE);
    if ((info.descriptor_flags & APIL_DESC_ARRAY) == 0)
        return ApilDbError(area, PLX_ERR_CLASS_PROPERTY, PLX_ERR_PROPERTY_IS_NOT_AN_ARRAY);
    if (info.descriptor_flags & APIL_DESC_FIXED_COUNT)
        return ApilDbError(area, PLX_ERR_CLASS_PROPERTY, PLX_ERR_WRITE_ACCESS_DENIED);
    // The narrowing of n to a 16-bit count below relies on this limit.
    if (n > info.array_capacity)
        return ApilDbError(area, PLX_ERR_CLASS_RESOURCES, PLX_ERR_NO_SPACE_TO_WRITE_PROPERTY);
    uint16_t old = 0;
    // The count is the first two octets of the value storage. Copying them avoids assuming that
    // the storage is aligned.
    std::memcpy(&old, info.value, sizeof old);
    // The count is set before the new elements are written, so that their indexes already lie
    // inside the array.
    ApilSetCount(info, static_cast<uint16_t>(n));
    const std::span<const uint8_t> fill = element_default(info.datatype);
    // Growing from 3 to 5 writes elements 4 and 5. Shrinking from 5 to 3 would start at 6, so the
    // loop does not run and only the count changes.
    for (uint32_t i = old + 1u; i <= n; ++i) {
        APIL_RV rv =
            ApilWriteThroughCallback(object, property, static_cast<int32_t>(i), fill.data(),
                                     static_cast<uint32_t>(fill.size()), area);
        if (rv != APIL_RV_OK) {
            // Only the count is put back; elements filled before the failure then lie beyond it.
            ApilSetCount(info, old);
            return rv;
        }
    }
    return APIL_RV_OK;
}
