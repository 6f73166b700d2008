// The image property lists by object type, and the two exports that hand
// them to applications.
#include "property_lists.h"

#include <algorithm>
#include <array>

namespace {

constexpr DWORD kFromDevice = PELORIX_READ_FROM_DEVICE;

constexpr PELORIX_PROP_LIST_ITEM item(DWORD property, DWORD mode = kFromDevice) {
    return PELORIX_PROP_LIST_ITEM{property, mode};
}

// Property identifiers of the lists, each beginning with object-identifier.
constexpr std::array<PELORIX_PROP_LIST_ITEM, 7> kAnalogIO = {
    item(75), item(85), item(111), item(81), item(117), item(69), item(65)};
constexpr std::array<PELORIX_PROP_LIST_ITEM, 5> kAnalogValue = {item(75), item(85), item(111),
                                                                item(81), item(117)};
constexpr std::array<PELORIX_PROP_LIST_ITEM, 4> kBinary = {item(75), item(85), item(111), item(81)};
constexpr std::array<PELORIX_PROP_LIST_ITEM, 3> kCalendar = {item(75), item(85), item(23)};
constexpr std::array<PELORIX_PROP_LIST_ITEM, 1> kIdentifierOnly = {item(75)};
constexpr std::array<PELORIX_PROP_LIST_ITEM, 5> kDevice = {item(75), item(112), item(120), item(95),
                                                           item(76)};
constexpr std::array<PELORIX_PROP_LIST_ITEM, 3> kEventEnrollment = {item(75), item(83), item(78)};
constexpr std::array<PELORIX_PROP_LIST_ITEM, 6> kLoop = {item(75), item(85), item(111),
                                                         item(81), item(60), item(19)};
constexpr std::array<PELORIX_PROP_LIST_ITEM, 5> kMultiState = {item(75), item(85), item(111),
                                                               item(81), item(74)};
constexpr std::array<PELORIX_PROP_LIST_ITEM, 2> kNotificationClass = {item(75), item(17)};
constexpr std::array<PELORIX_PROP_LIST_ITEM, 3> kSchedule = {item(75), item(123), item(88)};
constexpr std::array<PELORIX_PROP_LIST_ITEM, 2> kIHave = {item(75, PELORIX_READ_FROM_IMAGE),
                                                          item(77, PELORIX_READ_FROM_IMAGE)};

} // namespace

std::span<const PELORIX_PROP_LIST_ITEM> ApilCliBuiltInDeviceList() {
    return kDevice;
}

std::span<const PELORIX_PROP_LIST_ITEM> ApilCliIHaveList() {
    return kIHave;
}

std::span<const PELORIX_PROP_LIST_ITEM> ApilCliDefaultList(uint32_t object_type) {
    switch (object_type) {
    case 0:
    case 1:
        return kAnalogIO;
    case 2:
        return kAnalogValue;
    case 3:
    case 4:
    case 5:
        return kBinary;
    case 6:
        return kCalendar;
    case 8:
        return kDevice;
    case 9:
        return kEventEnrollment;
    case 12:
        return kLoop;
    case 13:
    case 14:
        return kMultiState;
    case 15:
        return kNotificationClass;
    case 17:
        return kSchedule;
    default:
        return object_type <= kApilCliLastObjectType
                   ? std::span<const PELORIX_PROP_LIST_ITEM>(kIdentifierOnly)
                   : std::span<const PELORIX_PROP_LIST_ITEM>();
    }
}

extern "C" {

PLX_EXPORT BOOLEAN PelorixInitDefaultPropList(DWORD object_type, PELORIX_PROP_LIST_ITEM* list,
                                              DWORD capacity, DWORD* count) {
    if ((list == nullptr) != (capacity == 0) || count == nullptr ||
        object_type > kApilCliLastObjectType)
        return FALSE;
    const auto items = ApilCliDefaultList(object_type);
    *count = static_cast<DWORD>(items.size());
    std::copy_n(items.begin(), std::min<size_t>(items.size(), capacity), list);
    return TRUE;
}

PLX_EXPORT BOOLEAN PelorixAppendPropList(PELORIX_PROP_LIST_ITEM* list, DWORD capacity, DWORD* index,
                                         DWORD property, DWORD mode) {
    if (list == nullptr || index == nullptr || *index >= capacity)
        return FALSE;
    list[(*index)++] = PELORIX_PROP_LIST_ITEM{property, mode};
    return TRUE;
}

} // extern "C"
