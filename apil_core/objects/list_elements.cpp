// AddListElement and RemoveListElement on the stored lists: a list property
// is kept as its items behind a u32 length; an element of an array of lists
// (a daily schedule, an action list) as its opening tag, items and closing
// tag behind a u32 length. Work is done on a copy that replaces the stored
// list only when every element succeeded.
#include <cstring>
#include <vector>

#include "apil_rv.h"
#include "object_database.h"
#include "plxparser.h"
#include "property_storage.h"

namespace {

constexpr uint32_t kFraming = 2; // opening and closing tag of an array element

using Octets = std::vector<uint8_t>;

// Where the stored list lies and how many octets of items it may hold.
struct ListPlace {
    uint8_t* place = nullptr; // the u32 length
    uint32_t room = 0;        // octets of items at most
    bool framed = false;      // items inside an opening and a closing tag
};

APIL_RV find_list(ApilObjectRecord* object, uint32_t property, int32_t index, ListPlace* out,
                  uint8_t* area) {
    ApilPropertyInfo info;
    if (!ApilGetPropertyInfo(object, property, &info))
        return ApilDbError(area, PLX_ERR_CLASS_PROPERTY, PLX_ERR_UNKNOWN_PROPERTY);
    const bool array = (info.descriptor_flags & APIL_DESC_ARRAY) != 0;
    const bool list = (info.descriptor_flags & APIL_DESC_LIST) != 0;
    const bool variable = (info.descriptor_flags & APIL_DESC_VARIABLE) != 0;
    if (list && !array && variable) {
        if (index != -1)
            return ApilDbError(area, PLX_ERR_CLASS_SERVICES, PLX_ERR_PROPERTY_IS_NOT_AN_ARRAY);
        *out = {info.value, info.storage_size - kApilLengthHead, false};
        return APIL_RV_OK;
    }
    if (list && array && variable) {
        if (index == -1)
            return ApilDbError(area, PLX_ERR_CLASS_SERVICES, PLX_ERR_MISSING_REQUIRED_PARAMETER);
        if (index < 1 || static_cast<uint32_t>(index) > info.array_capacity)
            return ApilDbError(area, PLX_ERR_CLASS_PROPERTY, PLX_ERR_INVALID_ARRAY_INDEX);
        uint8_t* place = info.value + kApilArrayHead + (index - 1) * info.storage_size;
        *out = {place, info.storage_size - kApilLengthHead - kFraming, true};
        return APIL_RV_OK;
    }
    return ApilDbError(area, PLX_ERR_CLASS_SERVICES, PLX_ERR_PROPERTY_IS_NOT_A_LIST);
}

// The items of the stored list; a framed element without its tags is empty.
Octets read_items(const ListPlace& list) {
    uint32_t n = 0;
    std::memcpy(&n, list.place, kApilLengthHead);
    const uint8_t* octets = list.place + kApilLengthHead;
    if (list.framed) {
        if (n < kFraming || n > list.room + kFraming)
            return {};
        return Octets(octets + 1, octets + n - 1);
    }
    return n <= list.room ? Octets(octets, octets + n) : Octets{};
}

void write_items(const ListPlace& list, const Octets& items) {
    uint8_t* octets = list.place + kApilLengthHead;
    uint32_t n = static_cast<uint32_t>(items.size());
    if (list.framed) {
        octets[0] = 0x0E;
        std::memcpy(octets + 1, items.data(), items.size());
        octets[n + 1] = 0x0F;
        n += kFraming;
    } else {
        std::memcpy(octets, items.data(), items.size());
    }
    std::memcpy(list.place, &n, kApilLengthHead);
}

PRS_LIST_ITEM list_item(uint32_t type, uint32_t property, int32_t index, const uint8_t* data,
                        uint32_t length, uint8_t* area) {
    return PRS_LIST_ITEM{type, property, index, data, length, 0, area};
}

// Where an item equal to the given octets starts in the items, or -1.
int64_t find_item(const Octets& items, PRS_LIST_ITEM shape, const uint8_t* item, uint32_t n) {
    for (uint32_t at = 0; at < items.size();) {
        shape.Data = items.data() + at;
        shape.Length = static_cast<uint32_t>(items.size()) - at;
        const uint32_t len = GetListItemLength(&shape);
        if (len == 0 || len > shape.Length)
            return -1;
        if (len == n && std::memcmp(items.data() + at, item, n) == 0)
            return at;
        at += len;
    }
    return -1;
}

enum class Change { Add, Remove };

APIL_RV change_list(ApilObjectRecord* object, uint32_t property, int32_t index,
                    const uint8_t* elements, uint32_t length, uint8_t* area, uint16_t* failed,
                    Change change) {
    *failed = 0;
    if (elements == nullptr || length == 0)
        return ApilDbError(area, PLX_ERR_CLASS_SERVICES, PLX_ERR_MISSING_REQUIRED_PARAMETER);
    ListPlace list;
    if (APIL_RV rv = find_list(object, property, index, &list, area))
        return rv;
    Octets items = read_items(list);
    const uint32_t type = ApilObjectType(object);
    uint16_t number = 0;
    for (uint32_t at = 0; at < length;) {
        ++number;
        PRS_LIST_ITEM item = list_item(type, property, index, elements + at, length - at, area);
        APIL_RV rv = TestListItem(&item);
        if (rv == APIL_RV_OK && (item.Consumed == 0 || item.Consumed > length - at))
            rv = ApilDbError(area, PLX_ERR_CLASS_SERVICES, PLX_ERR_OTHER);
        if (rv != APIL_RV_OK) {
            *failed = number;
            return rv == PRS_INTERNAL ? ApilDbError(area, PLX_ERR_CLASS_SERVICES, PLX_ERR_OTHER)
                                      : rv;
        }
        const uint8_t* octets = elements + at;
        const uint32_t n = item.Consumed;
        at += n;
        const int64_t found =
            find_item(items, list_item(type, property, index, nullptr, 0, nullptr), octets, n);
        if (change == Change::Remove) {
            if (found < 0) {
                *failed = number;
                return ApilDbError(area, PLX_ERR_CLASS_SERVICES, PLX_ERR_OTHER);
            }
            items.erase(items.begin() + found, items.begin() + found + n);
        } else if (found < 0) {
            if (items.size() + n > list.room) {
                *failed = number;
                return ApilDbError(area, PLX_ERR_CLASS_RESOURCES,
                                   PLX_ERR_NO_SPACE_TO_ADD_LIST_ELEMENT);
            }
            items.insert(items.end(), octets, octets + n);
        }
    }
    write_items(list, items);
    ApilSetValuePresent(object, property);
    return APIL_RV_OK;
}

} // namespace

APIL_RV ApilAddListElements(ApilObjectRecord* object, uint32_t property, int32_t index,
                            const uint8_t* elements, uint32_t length, uint8_t* area,
                            uint16_t* failed) {
    return change_list(object, property, index, elements, length, area, failed, Change::Add);
}

APIL_RV ApilRemoveListElements(ApilObjectRecord* object, uint32_t property, int32_t index,
                               const uint8_t* elements, uint32_t length, uint8_t* area,
                               uint16_t* failed) {
    return change_list(object, property, index, elements, length, area, failed, Change::Remove);
}
