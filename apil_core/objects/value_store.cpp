// Encoded values into property slots, checked against the property's
// descriptor before anything is changed.
#include <algorithm>
#include <cstring>

#include "apil_codec.h"
#include "apil_rv.h"
#include "object_database.h"
#include "plxparser.h"
#include "property_storage.h"
#include "tag_lengths.h"

namespace {

// Checks an encoded value against its property and stores it in the property's slot.
// ApilStoreEncodedValue looks up the slot and chooses by array flag and index between a single
// value, a whole array, the element count and one element. The paths that store elements let
// TestPropertyValue judge the encoding, compare its length with the room of a place and only then
// write. They mark the slot as having a value; an element too large for its place clears that mark
// but leaves the stored octets as they were.
constexpr uint8_t kStringTag = 0x70;

// Octets of an element place that the encoding itself may take.
uint32_t element_room(const ApilPropertyInfo& info) {
    // With a storage_size of 24, a varying element may take 20 octets and a fixed one all 24.
    return ApilIsVariable(info) ? info.storage_size - kApilLengthHead : info.storage_size;
}

// The checker's verdict on one element at `value`; its length in *consumed.
APIL_RV check_element(const ApilPropertyInfo& info, int32_t index, const uint8_t* value,
                      uint32_t length, uint32_t* consumed, uint8_t* area) {
    PRS_PROPERTY_VALUE v{};
    v.ObjectType = info.object_type;
    v.Property = info.property;
    v.ArrayIndex = index;
    v.Data = value;
    v.Length = length;
    v.Area = area;
    // A NULL is acceptable only where the slot is commandable.
    v.NullAllowed = (info.slot_flags & APIL_SLOT_COMMANDABLE) != 0;
    const int32_t result = TestPropertyValue(&v);
    if (result == PRS_NO_STANDARD_DESCRIPTOR || result == PRS_NO_PROPRIETARY_DESCRIPTOR)
        return ApilDbError(area, PLX_ERR_CLASS_PROPERTY, PLX_ERR_UNKNOWN_PROPERTY);
    // Other refusals reach the caller under the checker's own code; only its internal failure is
    // translated.
    if (result != PRS_PASSED)
        return result == PRS_INTERNAL ? APIL_RV_UNEXPECTED : result;
    *consumed = v.Consumed;
    return APIL_RV_OK;
}

// Does not check the room, so callers must compare the length with element_room first. A shorter
// value leaves older octets behind it in the place; readers stop at the stored length or at the
// end of the tags.
void put_element(const ApilPropertyInfo& info, uint8_t* place, const uint8_t* value,
                 uint32_t length) {
    if (ApilIsVariable(info)) {
        std::memcpy(place, &length, kApilLengthHead);
        place += kApilLengthHead;
    }
    std::memcpy(place, value, length);
}

uint16_t stored_count(const ApilPropertyInfo& info) {
    uint16_t count = 0;
    std::memcpy(&count, info.value, sizeof count);
    return count;
}

APIL_RV no_room(ApilObjectRecord* object, const ApilPropertyInfo& info, uint8_t* area) {
    ApilClearValuePresent(object, info.property);
    return ApilDbError(area, PLX_ERR_CLASS_RESOURCES, PLX_ERR_NO_SPACE_TO_WRITE_PROPERTY);
}

APIL_RV store_single(ApilObjectRecord* object, const ApilPropertyInfo& info, int32_t index,
                     const uint8_t* value, uint32_t length, uint8_t* area) {
    if (index != -1)
        return ApilDbError(area, PLX_ERR_CLASS_PROPERTY, PLX_ERR_PROPERTY_IS_NOT_AN_ARRAY);
    uint32_t consumed = 0;
    if (APIL_RV rv = check_element(info, -1, value, length, &consumed, area))
        return rv;
    // One value has to fill the input exactly, so octets left over behind it are refused.
    if (consumed != length)
        return ApilDbError(area, PLX_ERR_CLASS_PROPERTY, PLX_ERR_INVALID_DATA_TYPE);
    // Tested after the encoding, so a value that is both malformed and too long is reported as
    // malformed and the value-present mark stays.
    if (length > element_room(info))
        return no_room(object, info, area);
    put_element(info, info.value, value, length);
    ApilSetValuePresent(object, info.property);
    return APIL_RV_OK;
}

// The whole array: every element checked and counted before any is stored.
APIL_RV store_array(ApilObjectRecord* object, const ApilPropertyInfo& info, const uint8_t* value,
                    uint32_t length, uint8_t* area) {
    const bool fixed = (info.descriptor_flags & APIL_DESC_FIXED_COUNT) != 0;
    uint32_t count = 0;
    // This pass only measures and writes no element, so a refusal at the last element leaves the
    // earlier ones unchanged. An empty input gives a count of 0, which empties an array whose
    // count is not fixed.
    for (uint32_t at = 0; at < length; ++count) {
        uint32_t n = 0;
        if (APIL_RV rv = check_element(info, 1, value + at, length - at, &n, area))
            return rv;
        // A length of zero would keep the loop from advancing, and a longer one than the input has
        // left would carry it past the end.
        if (n == 0 || n > length - at)
            return ApilDbError(area, PLX_ERR_CLASS_PROPERTY, PLX_ERR_INVALID_DATA_TYPE);
        if (n > element_room(info))
            return no_room(object, info, area);
        at += n;
    }
    // Must come before the second pass, which writes one place for each counted element.
    if (count > info.array_capacity || (fixed && count != info.array_capacity))
        return ApilDbError(area, PLX_ERR_CLASS_PROPERTY, PLX_ERR_INVALID_DATA_TYPE);
    for (uint32_t at = 0, i = 0; i < count; ++i) {
        uint32_t n = 0;
        // Repeated only to learn n again. The same octets passed in the first pass, so the result
        // is not looked at.
        check_element(info, 1, value + at, length - at, &n, nullptr);
        put_element(info, ApilElementPlace(info, i), value + at, n);
        at += n;
    }
    ApilSetCount(info, static_cast<uint16_t>(count));
    ApilSetValuePresent(object, info.property);
    return APIL_RV_OK;
}

APIL_RV store_count(const ApilPropertyInfo& info, const uint8_t* value, uint32_t length,
                    uint8_t* area) {
    uint32_t count = 0, consumed = 0;
    // The mask drops the three length bits and keeps tag number and class: 21 and 22 pass as an
    // application Unsigned, 31 does not.
    if (length == 0 || (value[0] & 0xF8) != 0x20 ||
        ApilDecodeUnsigned32(value, length, &consumed, &count) != APIL_RV_OK || consumed != length)
        return ApilDbError(area, PLX_ERR_CLASS_PROPERTY, PLX_ERR_INVALID_DATA_TYPE);
    if (count > info.array_capacity)
        return ApilDbError(area, PLX_ERR_CLASS_RESOURCES, PLX_ERR_NO_SPACE_TO_WRITE_PROPERTY);
    // Only the count changes; the element places keep their octets and the value-present mark
    // stays as it is.
    ApilSetCount(info, static_cast<uint16_t>(count));
    return APIL_RV_OK;
}

// The character set octet of an encoded string, -1 when there is none.
int32_t string_set(const uint8_t* octets, uint32_t n) {
    uint32_t content = 0;
    const uint32_t header = ApilTagHeaderLength(octets, n, &content);
    // Besides the tag, the string needs some content, and the header has to end before n so that
    // the octet read next lies inside the input.
    if (header == 0 || (octets[0] & 0xF8) != kStringTag || content == 0 || header >= n)
        return -1;
    return octets[header];
}

int32_t first_string_set(const ApilPropertyInfo& info) {
    const uint8_t* place = ApilElementPlace(info, 0);
    if (!ApilIsVariable(info))
        return string_set(place, info.storage_size);
    uint32_t n = 0;
    std::memcpy(&n, place, kApilLengthHead);
    // The stored length is held to the room of the place, so the search for the character set does
    // not leave it.
    return string_set(place + kApilLengthHead, std::min(n, element_room(info)));
}

APIL_RV store_element(ApilObjectRecord* object, const ApilPropertyInfo& info, int32_t index,
                      const uint8_t* value, uint32_t length, uint8_t* area) {
    const uint16_t count = stored_count(info);
    // The index is at least 1 here, as ApilStoreEncodedValue has dealt with the others. A single
    // element can replace but not append: with a count of 3, index 4 is refused.
    if (static_cast<uint32_t>(index) > count)
        return ApilDbError(area, PLX_ERR_CLASS_PROPERTY, PLX_ERR_INVALID_ARRAY_INDEX);
    uint32_t consumed = 0;
    if (APIL_RV rv = check_element(info, index, value, length, &consumed, area))
        return rv;
    if (consumed != length)
        return ApilDbError(area, PLX_ERR_CLASS_PROPERTY, PLX_ERR_INVALID_DATA_TYPE);
    // Later strings must have the character set of the first element. Index 1 is exempt, so
    // writing it can bring in another set.
    if (info.datatype == PELORIX_DT_STRING && index > 1 &&
        string_set(value, length) != first_string_set(info))
        return ApilDbError(area, PLX_ERR_CLASS_PROPERTY, PLX_ERR_INVALID_DATA_TYPE);
    if (length > element_room(info))
        return no_room(object, info, area);
    // Array indexes start at 1 and places at 0, so index 3 goes into place 2.
    put_element(info, ApilElementPlace(info, static_cast<uint32_t>(index - 1)), value, length);
    ApilSetValuePresent(object, info.property);
    return APIL_RV_OK;
}

} // namespace

APIL_RV ApilDbError(uint8_t* area, uint8_t error_class, uint8_t code) {
    if (area != nullptr) {
        area[1] = error_class;
        area[3] = code;
    }
    return APIL_RV_BACNET_ERROR;
}

// An object without an identifier gives UINT32_MAX, which ApilCheckValueRange treats as a type
// without a range.
uint32_t ApilObjectType(const ApilObjectRecord* object) {
    const uint8_t* id = ApilGetObjectId(object);
    return id != nullptr ? ApilObjectTypeOfId(id) : UINT32_MAX;
}

APIL_RV ApilStoreEncodedValue(ApilObjectRecord* object, uint32_t property, int32_t index,
                              const uint8_t* value, uint32_t length, uint8_t* area) {
    ApilPropertyInfo info;
    if (!ApilGetPropertyInfo(object, property, &info) || info.value == nullptr)
        return ApilDbError(area, PLX_ERR_CLASS_PROPERTY, PLX_ERR_UNKNOWN_PROPERTY);
    // A null value is accepted with length 0, which is how a whole array can be emptied.
    if (value == nullptr && length != 0)
        return APIL_RV_INVALID_ARGUMENT;
    if ((info.descriptor_flags & APIL_DESC_ARRAY) == 0)
        return store_single(object, info, index, value, length, area);
    if (index == -1)
        return store_array(object, info, value, length, area);
    if (index == 0)
        return store_count(info, value, length, area);
    // Indexes below -1 end here, so store_element can convert the index to unsigned.
    if (index < 0)
        return ApilDbError(area, PLX_ERR_CLASS_PROPERTY, PLX_ERR_INVALID_ARRAY_INDEX);
    return store_element(object, info, index, value, length, area);
}
