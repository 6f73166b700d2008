/*
 * Answers two questions about a property value by its data type: how many bytes one element takes,
 * and where in it the pointers to nested parts sit. A caller asks HasNestedParts, gets the slots
 * of one element from NestedSlots, and then reads or rewrites pointer and count through the four
 * slot accessors. The slots describe one level; their elementType lets the caller go on into the
 * parts until it reaches plain data. The functions keep no state.
 */
#include "value_layout.h"

#include <cstring>

namespace dmq {
namespace {

struct SizeRow {
    PELORIX_DATA_TYPE type;
    uint32_t size;
};

// A type missing here gets size 0 from FixedValueSize, and value_block.cpp then refuses it unless
// it is null or string. A new type that holds pointers must be added to HasNestedParts and
// NestedSlots as well.
constexpr SizeRow kSizes[] = {
    {PELORIX_DT_BOOLEAN, 1},
    {PELORIX_DT_UNSIGNED, sizeof(DWORD)},
    {PELORIX_DT_SIGNED, sizeof(int32_t)},
    {PELORIX_DT_REAL, sizeof(double)},
    {PELORIX_DT_BIT_STRING, sizeof(PELORIX_BIT_STRING)},
    {PELORIX_DT_ENUMERATED, sizeof(DWORD)},
    {PELORIX_DT_DATE, sizeof(PELORIX_DATE)},
    {PELORIX_DT_TIME, sizeof(PELORIX_TIME)},
    {PELORIX_DT_OBJECT_ID, sizeof(PELORIX_OBJECT_ID)},
    {PELORIX_DT_DATE_TIME, sizeof(PELORIX_DATE_TIME)},
    {PELORIX_DT_OBJ_PROP_REFERENCE, sizeof(PELORIX_OBJ_PROP_REFERENCE)},
    {PELORIX_DT_PROP_STATES, sizeof(PELORIX_PROP_STATES)},
    {PELORIX_DT_DATE_RANGE, sizeof(PELORIX_DATE_RANGE)},
    {PELORIX_DT_CALENDAR_ENTRY, sizeof(PELORIX_CALENDAR_ENTRY)},
    {PELORIX_DT_TIME_VALUE, sizeof(PELORIX_TIME_VALUE)},
    {PELORIX_DT_SPECIAL_EVENT, sizeof(PELORIX_SPECIAL_EVENT)},
    {PELORIX_DT_RECIPIENT, sizeof(PELORIX_RECIPIENT)},
    {PELORIX_DT_SETPOINT_REF, sizeof(PELORIX_SETPOINT_REF)},
    {PELORIX_DT_DESTINATION, sizeof(PELORIX_DESTINATION)},
    {PELORIX_DT_DAILY_SCHEDULE, sizeof(PELORIX_DAILY_SCHEDULE)},
    {PELORIX_DT_DEV_OBJ_PROP_REFERENCE, sizeof(PELORIX_DEV_OBJ_PROP_REFERENCE)},
    {PELORIX_DT_CLIENT_COV, sizeof(PELORIX_CLIENT_COV)},
    {PELORIX_DT_EVENT_PARAMETER2, sizeof(PELORIX_EVENT_PARAMETER2)},
    {PELORIX_DT_DEV_OBJ_REFERENCE, sizeof(PELORIX_DEV_OBJ_REFERENCE)},
    {PELORIX_DT_PRESCALE, sizeof(PELORIX_PRESCALE)},
    {PELORIX_DT_SCALE, sizeof(PELORIX_SCALE)},
};

// These structures are packed: 10 bytes hold an 8-byte pointer and a 2-byte count with no padding.
// In an array the second element starts at byte 10, so its pointer is not aligned, which is why
// the accessors below use memcpy.
static_assert(sizeof(PELORIX_DAILY_SCHEDULE) == 10);
static_assert(sizeof(PELORIX_TIME_VALUE) == 22);
static_assert(sizeof(PELORIX_SPECIAL_EVENT) == 41);

// The count is a WORD and the units are whole time values. Their type is passed on because each
// has a value buffer of its own to follow.
NestedSlot TimeValueArray(size_t pointerAt, size_t countAt) {
    return {pointerAt, countAt, sizeof(WORD), sizeof(PELORIX_TIME_VALUE), PELORIX_DT_TIME_VALUE};
}

// The variants below are all addressed from where COBitString starts, so they have to begin at
// that same offset.
constexpr size_t kEventParams = offsetof(PELORIX_EVENT_PARAMETER2, COBitString);

std::vector<NestedSlot> EventParameterSlots(const std::byte* element) {
    // The tag at the start of the element decides which variant its bytes hold. Reading slots of
    // another variant would take unrelated bytes for a pointer.
    DWORD tag;
    std::memcpy(&tag, element, sizeof tag);
    if (tag == PELORIX_EVENT_CHANGE_OF_BITSTRING) {
        constexpr size_t params = kEventParams + offsetof(PELORIX_EP2_CO_BITSTRING, Params);
        return {{params + offsetof(PELORIX_EP_CO_BITSTRING, BitStrings),
                 params + offsetof(PELORIX_EP_CO_BITSTRING, Count), sizeof(WORD),
                 sizeof(PELORIX_BIT_STRING), PELORIX_DT_BIT_STRING}};
    }
    if (tag == PELORIX_EVENT_CHANGE_OF_STATE) {
        constexpr size_t params = kEventParams + offsetof(PELORIX_EP2_CO_STATE, Params);
        return {{params + offsetof(PELORIX_EP_CO_STATE, PropStates),
                 params + offsetof(PELORIX_EP_CO_STATE, Count), sizeof(WORD),
                 sizeof(PELORIX_PROP_STATES), PELORIX_DT_PROP_STATES}};
    }
    if (tag == PELORIX_EVENT_CHANGE_OF_LIFE_SAFETY) {
        constexpr size_t base = kEventParams;
        // This variant has two separate lists with their own counts. The units are DWORDs without
        // pointers, so three entries make a part of 12 plain bytes.
        return {{base + offsetof(PELORIX_EP2_CO_LIFE_SAFETY, SafetyAlarm),
                 base + offsetof(PELORIX_EP2_CO_LIFE_SAFETY, SafetyAlarmCount), sizeof(WORD),
                 sizeof(DWORD), kRawBytes},
                {base + offsetof(PELORIX_EP2_CO_LIFE_SAFETY, Alarm),
                 base + offsetof(PELORIX_EP2_CO_LIFE_SAFETY, AlarmCount), sizeof(WORD),
                 sizeof(DWORD), kRawBytes}};
    }
    // Other event types report no slots, so a walk copies their bytes unchanged.
    return {};
}

} // namespace

uint32_t FixedValueSize(PELORIX_DATA_TYPE type) {
    for (const SizeRow& row : kSizes)
        if (row.type == type)
            return row.size;
    // Zero means no fixed size. Raw bytes get it too, so the unit size of a nested part is taken
    // from the slot's stride, not from here.
    return 0;
}

bool HasNestedParts(PELORIX_DATA_TYPE type) {
    // This list must match the cases of NestedSlots: the walks in value_block.cpp stop at a type
    // that is false here and would leave its pointers as they are.
    return type == PELORIX_DT_TIME_VALUE || type == PELORIX_DT_DAILY_SCHEDULE ||
           type == PELORIX_DT_SPECIAL_EVENT || type == PELORIX_DT_EVENT_PARAMETER2;
}

// Just the event parameter looks at the element's bytes; for the other types the slots follow from
// the type alone. The nesting is finite: a schedule leads to time values, and those lead to raw
// bytes.
std::vector<NestedSlot> NestedSlots(PELORIX_DATA_TYPE type, const std::byte* element) {
    switch (type) {
    case PELORIX_DT_TIME_VALUE: {
        constexpr size_t value = offsetof(PELORIX_TIME_VALUE, Value);
        // The buffer size serves as the count, with a stride of 1, so a 4-byte value is 4 units.
        return {{value + offsetof(PELORIX_PROPERTY_CONTENTS, Buffer),
                 value + offsetof(PELORIX_PROPERTY_CONTENTS, BufferSize), sizeof(DWORD), 1,
                 kRawBytes}};
    }
    case PELORIX_DT_DAILY_SCHEDULE:
        return {TimeValueArray(offsetof(PELORIX_DAILY_SCHEDULE, Entries),
                               offsetof(PELORIX_DAILY_SCHEDULE, Count))};
    case PELORIX_DT_SPECIAL_EVENT:
        return {TimeValueArray(offsetof(PELORIX_SPECIAL_EVENT, Entries),
                               offsetof(PELORIX_SPECIAL_EVENT, Count))};
    case PELORIX_DT_EVENT_PARAMETER2:
        return EventParameterSlots(element);
    default:
        return {};
    }
}

uint32_t ReadSlotCount(const std::byte* element, const NestedSlot& slot) {
    // The width must be respected in a packed element, since reading four bytes for a WORD count
    // would take in bytes that follow it.
    if (slot.countWidth == sizeof(WORD)) {
        WORD count;
        std::memcpy(&count, element + slot.countAt, sizeof count);
        return count;
    }
    DWORD count;
    std::memcpy(&count, element + slot.countAt, sizeof count);
    return count;
}

void WriteSlotCount(std::byte* element, const NestedSlot& slot, uint32_t count) {
    if (slot.countWidth == sizeof(WORD)) {
        // A WORD slot keeps the low 16 bits, so count must not exceed 65535. FlattenValue's walk
        // writes only 0 here.
        const WORD narrow = static_cast<WORD>(count);
        std::memcpy(element + slot.countAt, &narrow, sizeof narrow);
    } else {
        std::memcpy(element + slot.countAt, &count, sizeof count);
    }
}

uint64_t ReadSlotWord(const std::byte* element, const NestedSlot& slot) {
    uint64_t word;
    // The same eight bytes hold a pointer in a live value and an offset in a flattened one, so
    // both must have the same width.
    static_assert(sizeof word == sizeof(void*));
    std::memcpy(&word, element + slot.pointerAt, sizeof word);
    return word;
}

void WriteSlotWord(std::byte* element, const NestedSlot& slot, uint64_t word) {
    std::memcpy(element + slot.pointerAt, &word, sizeof word);
}

} // namespace dmq
