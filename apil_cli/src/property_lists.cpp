// The image property lists by object type, and the two exports that hand
// them to applications.
#include "property_lists.h"

#include <algorithm>
#include <array>

namespace {

// Mode that item() falls back on, so an entry states its mode only where it differs, as in kIHave.
constexpr DWORD kFromDevice = PELORIX_READ_FROM_DEVICE;

constexpr PELORIX_PROP_LIST_ITEM item(DWORD property, DWORD mode = kFromDevice) {
    return PELORIX_PROP_LIST_ITEM{property, mode};
}

// Property identifiers of the lists, each beginning with object-identifier.
constexpr std::array<PELORIX_PROP_LIST_ITEM, 7> kAnalogIO = {
    item(PLX_PROP_OBJECT_IDENTIFIER), item(PLX_PROP_PRESENT_VALUE), item(PLX_PROP_STATUS_FLAGS),
    item(PLX_PROP_OUT_OF_SERVICE),    item(PLX_PROP_UNITS),         item(PLX_PROP_MIN_PRES_VALUE),
    item(PLX_PROP_MAX_PRES_VALUE)};
// The analog input and output list without its minimum and maximum: five entries instead of seven.
constexpr std::array<PELORIX_PROP_LIST_ITEM, 5> kAnalogValue = {
    item(PLX_PROP_OBJECT_IDENTIFIER), item(PLX_PROP_PRESENT_VALUE), item(PLX_PROP_STATUS_FLAGS),
    item(PLX_PROP_OUT_OF_SERVICE), item(PLX_PROP_UNITS)};
constexpr std::array<PELORIX_PROP_LIST_ITEM, 4> kBinary = {
    item(PLX_PROP_OBJECT_IDENTIFIER), item(PLX_PROP_PRESENT_VALUE), item(PLX_PROP_STATUS_FLAGS),
    item(PLX_PROP_OUT_OF_SERVICE)};
constexpr std::array<PELORIX_PROP_LIST_ITEM, 3> kCalendar = {
    item(PLX_PROP_OBJECT_IDENTIFIER), item(PLX_PROP_PRESENT_VALUE), item(PLX_PROP_DATE_LIST)};
// The fallback of ApilCliDefaultList for a standard type with no case of its own, so such a type
// yields one entry rather than none.
constexpr std::array<PELORIX_PROP_LIST_ITEM, 1> kIdentifierOnly = {
    item(PLX_PROP_OBJECT_IDENTIFIER)};
// Used twice: as the built-in Device list and as the default list of the Device type, so a change
// here reaches both. Object-name is not in it.
constexpr std::array<PELORIX_PROP_LIST_ITEM, 5> kDevice = {
    item(PLX_PROP_OBJECT_IDENTIFIER), item(PLX_PROP_SYSTEM_STATUS),
    item(PLX_PROP_VENDOR_IDENTIFIER), item(PLX_PROP_PROTOCOL_CONFORMANCE_CLASS),
    item(PLX_PROP_OBJECT_LIST)};
constexpr std::array<PELORIX_PROP_LIST_ITEM, 3> kEventEnrollment = {
    item(PLX_PROP_OBJECT_IDENTIFIER), item(PLX_PROP_EVENT_PARAMETERS),
    item(PLX_PROP_OBJECT_PROPERTY_REFERENCE)};
constexpr std::array<PELORIX_PROP_LIST_ITEM, 6> kLoop = {
    item(PLX_PROP_OBJECT_IDENTIFIER),
    item(PLX_PROP_PRESENT_VALUE),
    item(PLX_PROP_STATUS_FLAGS),
    item(PLX_PROP_OUT_OF_SERVICE),
    item(PLX_PROP_MANIPULATED_VARIABLE_REFERENCE),
    item(PLX_PROP_CONTROLLED_VARIABLE_REFERENCE)};
constexpr std::array<PELORIX_PROP_LIST_ITEM, 5> kMultiState = {
    item(PLX_PROP_OBJECT_IDENTIFIER), item(PLX_PROP_PRESENT_VALUE), item(PLX_PROP_STATUS_FLAGS),
    item(PLX_PROP_OUT_OF_SERVICE), item(PLX_PROP_NUMBER_OF_STATES)};
constexpr std::array<PELORIX_PROP_LIST_ITEM, 2> kNotificationClass = {
    item(PLX_PROP_OBJECT_IDENTIFIER), item(PLX_PROP_NOTIFICATION_CLASS)};
constexpr std::array<PELORIX_PROP_LIST_ITEM, 3> kSchedule = {item(PLX_PROP_OBJECT_IDENTIFIER),
                                                             item(PLX_PROP_WEEKLY_SCHEDULE),
                                                             item(PLX_PROP_PRIORITY_FOR_WRITING)};
// Both entries override item()'s default mode, which makes this the one list here that is read
// from the image.
constexpr std::array<PELORIX_PROP_LIST_ITEM, 2> kIHave = {
    item(PLX_PROP_OBJECT_IDENTIFIER, PELORIX_READ_FROM_IMAGE),
    item(PLX_PROP_OBJECT_NAME, PELORIX_READ_FROM_IMAGE)};

} // namespace

// The span points into a constant array that lives as long as the program, so a caller may keep it
// and has nothing to free.
std::span<const PELORIX_PROP_LIST_ITEM> ApilCliBuiltInDeviceList() {
    return kDevice;
}

std::span<const PELORIX_PROP_LIST_ITEM> ApilCliIHaveList() {
    return kIHave;
}

// Types with the same properties share one array. A new list needs a case here, otherwise its type
// gets the fallback below.
std::span<const PELORIX_PROP_LIST_ITEM> ApilCliDefaultList(uint32_t object_type) {
    switch (object_type) {
    case PLX_OBJ_ANALOG_INPUT:
    case PLX_OBJ_ANALOG_OUTPUT:
        return kAnalogIO;
    case PLX_OBJ_ANALOG_VALUE:
        return kAnalogValue;
    case PLX_OBJ_BINARY_INPUT:
    case PLX_OBJ_BINARY_OUTPUT:
    case PLX_OBJ_BINARY_VALUE:
        return kBinary;
    case PLX_OBJ_CALENDAR:
        return kCalendar;
    case PLX_OBJ_DEVICE:
        return kDevice;
    case PLX_OBJ_EVENT_ENROLLMENT:
        return kEventEnrollment;
    case PLX_OBJ_LOOP:
        return kLoop;
    case PLX_OBJ_MULTISTATE_INPUT:
    case PLX_OBJ_MULTISTATE_OUTPUT:
        return kMultiState;
    case PLX_OBJ_NOTIFICATION_CLASS:
        return kNotificationClass;
    case PLX_OBJ_SCHEDULE:
        return kSchedule;
    // Type 24 has no case and is still standard, so it gets one entry. Type 25 is past the last
    // standard type and gets an empty span.
    default:
        return object_type <= PLX_OBJ_LAST_STANDARD
                   ? std::span<const PELORIX_PROP_LIST_ITEM>(kIdentifierOnly)
                   : std::span<const PELORIX_PROP_LIST_ITEM>();
    }
}

extern "C" {

// Can be called twice: first with a null list and capacity 0 to learn the count, then with an
// array of that size. The count is the full length of the list even when fewer entries fit.
PLX_EXPORT BOOLEAN PelorixInitDefaultPropList(DWORD object_type, PELORIX_PROP_LIST_ITEM* list,
                                              DWORD capacity, DWORD* count) {
    // List and capacity must be given together or left out together. The type check keeps the
    // empty list of a non-standard type from being reported as a success.
    if ((list == nullptr) != (capacity == 0) || count == nullptr ||
        object_type > PLX_OBJ_LAST_STANDARD)
        return FALSE;
    const auto items = ApilCliDefaultList(object_type);
    *count = static_cast<DWORD>(items.size());
    // The smaller of the two sizes bounds the copy. Type 0 has 7 entries, so capacity 3 copies
    // three and reports 7; with capacity 0 nothing is copied and the null list is not touched.
    std::copy_n(items.begin(), std::min<size_t>(items.size(), capacity), list);
    return TRUE;
}

// The caller owns both the array and the index, which starts at 0 and doubles as the number of
// entries written. Property and mode are stored as given, with no check.
PLX_EXPORT BOOLEAN PelorixAppendPropList(PELORIX_PROP_LIST_ITEM* list, DWORD capacity, DWORD* index,
                                         DWORD property, DWORD mode) {
    // Also refuses capacity 0, since no index is below it. A refusal leaves the index as it was.
    if (list == nullptr || index == nullptr || *index >= capacity)
        return FALSE;
    // Writes at the old index and then advances it. With capacity 2 the index goes 0, 1, 2, and
    // the third call is refused.
    list[(*index)++] = PELORIX_PROP_LIST_ITEM{property, mode};
    return TRUE;
}

} // extern "C"
