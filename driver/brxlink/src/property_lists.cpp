// The standard property lists of the object types, as counts, entries, copies
// and the client library's property lists.
#include <algorithm>

#include "BacTexts.h"
#include "object_property_lists.h"

using brxlink::kObjectPropLists;
using brxlink::kStandardObjectTypes;

namespace {

// Every read of a built list goes to the device.
constexpr DWORD kReadFromDevice = PELORIX_READ_FROM_DEVICE;

// A type beyond the standard ones gets the shared kOtherObjectPropList here, while standard_list
// gives an empty list for it. The choice between the two decides how a caller treats nonstandard
// types.
std::span<const PELORIX_PROPERTY_ID> list_of(PELORIX_OBJECT_TYPE type) {
    return type < kStandardObjectTypes
               ? kObjectPropLists[type]
               : std::span<const PELORIX_PROPERTY_ID>(brxlink::kOtherObjectPropList);
}

// The list of a standard type given as a signed number; empty otherwise.
std::span<const PELORIX_PROPERTY_ID> standard_list(int32_t type) {
    return type >= 0 && static_cast<uint32_t>(type) < kStandardObjectTypes
               ? kObjectPropLists[type]
               : std::span<const PELORIX_PROPERTY_ID>();
}

// Copies all or nothing: 12 properties into a capacity of 10 return false with a count of 0 and
// leave out untouched. An empty list also counts as failure.
bool copy_list(std::span<const PELORIX_PROPERTY_ID> list, uint32_t* out, uint32_t capacity,
               uint32_t* count) {
    *count = 0;
    if (list.empty() || out == nullptr || capacity < list.size())
        return false;
    std::copy(list.begin(), list.end(), out);
    *count = static_cast<uint32_t>(list.size());
    return true;
}

} // namespace

uint32_t TxtObjectTypesNumber() {
    return kStandardObjectTypes;
}

uint32_t TxtObjectPropsNumber(PELORIX_OBJECT_TYPE type) {
    return static_cast<uint32_t>(list_of(type).size());
}

// The length of the array comes from TxtObjectPropsNumber for the same type.
const PELORIX_PROPERTY_ID* TxtObjectPropList(PELORIX_OBJECT_TYPE type) {
    return list_of(type).data();
}

// position must be below TxtObjectPropsNumber(type); the span's index operator does not check it.
PELORIX_PROPERTY_ID TxtObjectPropAt(PELORIX_OBJECT_TYPE type, uint32_t position) {
    return list_of(type)[position];
}

// Covers the standard types' lists only; kOtherObjectPropList is not measured.
uint32_t TxtMaxObjectPropsNumber() {
    size_t longest = 0;
    for (const auto& list : kObjectPropLists)
        longest = std::max(longest, list.size());
    return static_cast<uint32_t>(longest);
}

bool TxtCopyObjectPropList(int32_t type, uint32_t* out, uint32_t capacity, uint32_t* count) {
    return copy_list(standard_list(type), out, capacity, count);
}

bool TxtCopyCommonPropList(uint32_t* out, uint32_t capacity, uint32_t* count) {
    return copy_list(brxlink::kCommonPropList, out, capacity, count);
}

bool TxtBuildPropList(int32_t type, PELORIX_PROP_LIST_ITEM* list, uint32_t capacity,
                      uint32_t* count) {
    *count = 0;
    const auto properties = standard_list(type);
    if (properties.empty() || capacity < properties.size())
        return false;
    // PelorixAppendPropList moves index on through the pointer. count is set only after the last
    // append, so a failure midway leaves it at 0 even if entries were already written.
    DWORD index = 0;
    for (const PELORIX_PROPERTY_ID property : properties)
        if (!PelorixAppendPropList(list, capacity, &index, property, kReadFromDevice))
            return false;
    *count = index;
    return true;
}

// Appends to out and keeps what it holds. Unlike TxtBuildPropList, a nonstandard type gets the
// shared list; a negative one adds nothing.
void GetObjectDefaultProps(int32_t type, std::vector<uint32_t>& out) {
    const auto list = type >= 0 ? list_of(static_cast<PELORIX_OBJECT_TYPE>(type))
                                : std::span<const PELORIX_PROPERTY_ID>();
    out.insert(out.end(), list.begin(), list.end());
}
