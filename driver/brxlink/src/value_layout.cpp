/*
 * Describes how property values lie in memory: the size of fixed elements, the extent of inline
 * strings, and the fields through which an element points to further data. NestedSlots lists those
 * fields for one element, ShapeOfPart measures what such a field points to, and SetPart stores a
 * new pointer word with matching counts. A shape carries its element type, so a caller can descend
 * level by level, from an action list to its commands and on to their values. What does not fit
 * the room given yields nullopt. No state is kept between calls.
 */
#include "ValueByteLayout.h"

#include <algorithm>
#include <cstring>

namespace brxlink {
namespace {

struct SizeRow {
    PELORIX_DATA_TYPE type;
    uint32_t size;
};

// Searched by type, so the order of rows has no meaning. Inline character strings are absent
// because their length varies, and kActionCommand is absent because its size comes from the stride
// of the action-list slot.
constexpr SizeRow kSizes[] = {
    {PELORIX_DT_BOOLEAN, 1},
    {PELORIX_DT_UNSIGNED, sizeof(DWORD)},
    {PELORIX_DT_SIGNED, sizeof(int32_t)},
    {PELORIX_DT_REAL, sizeof(double)},
    {PELORIX_DT_DOUBLE, sizeof(double)},
    {PELORIX_DT_OCTET_STRING, sizeof(PELORIX_OCTET_STRING)},
    {PELORIX_DT_BIT_STRING, sizeof(PELORIX_BIT_STRING)},
    {PELORIX_DT_ENUMERATED, sizeof(DWORD)},
    {PELORIX_DT_DATE, sizeof(PELORIX_DATE)},
    {PELORIX_DT_TIME, sizeof(PELORIX_TIME)},
    {PELORIX_DT_OBJECT_ID, sizeof(PELORIX_OBJECT_ID)},
    {PELORIX_DT_PRI_ARRAY, sizeof(PELORIX_PRI_ARRAY_ITEM)},
    {PELORIX_DT_DATE_TIME, sizeof(PELORIX_DATE_TIME)},
    {PELORIX_DT_OBJ_PROP_REFERENCE, sizeof(PELORIX_OBJ_PROP_REFERENCE)},
    {PELORIX_DT_PROP_STATES, sizeof(PELORIX_PROP_STATES)},
    {PELORIX_DT_DATE_RANGE, sizeof(PELORIX_DATE_RANGE)},
    {PELORIX_DT_WEEK_N_DAY, sizeof(PELORIX_WEEK_N_DAY)},
    {PELORIX_DT_CALENDAR_ENTRY, sizeof(PELORIX_CALENDAR_ENTRY)},
    {PELORIX_DT_TIME_VALUE, sizeof(PELORIX_TIME_VALUE)},
    {PELORIX_DT_SPECIAL_EVENT, sizeof(PELORIX_SPECIAL_EVENT)},
    {PELORIX_DT_PROPERTY_VALUE, sizeof(PELORIX_PROPERTY_VALUE)},
    {PELORIX_DT_RECIPIENT, sizeof(PELORIX_RECIPIENT)},
    {PELORIX_DT_SETPOINT_REF, sizeof(PELORIX_SETPOINT_REF)},
    {PELORIX_DT_DESTINATION, sizeof(PELORIX_DESTINATION)},
    {PELORIX_DT_DAILY_SCHEDULE, sizeof(PELORIX_DAILY_SCHEDULE)},
    {PELORIX_DT_TIME_STAMP, sizeof(PELORIX_TIME_STAMP)},
    {PELORIX_DT_PROP_REFERENCE, sizeof(PELORIX_PROP_REFERENCE)},
    {PELORIX_DT_ADDRESS_BINDING, sizeof(PELORIX_ADDRESS_BINDING)},
    {PELORIX_DT_DEV_OBJ_PROP_REFERENCE, sizeof(PELORIX_DEV_OBJ_PROP_REFERENCE)},
    {PELORIX_DT_CLIENT_COV, sizeof(PELORIX_CLIENT_COV)},
    {PELORIX_DT_COV_SUBSCRIPTION, sizeof(PELORIX_COV_SUBS)},
    {PELORIX_DT_STRING_DBCS, sizeof(PELORIX_DBCS_STRING)},
    {PELORIX_DT_ACTION_LIST, sizeof(PELORIX_ACTION_LIST)},
    {PELORIX_DT_EVENT_PARAMETER2, sizeof(PELORIX_EVENT_PARAMETER2)},
    {PELORIX_DT_DEV_OBJ_REFERENCE, sizeof(PELORIX_DEV_OBJ_REFERENCE)},
    {PELORIX_DT_ACCUMULATOR_RECORD, sizeof(PELORIX_ACCUMULATOR_RECORD)},
    {PELORIX_DT_PRESCALE, sizeof(PELORIX_PRESCALE)},
    {PELORIX_DT_SCALE, sizeof(PELORIX_SCALE)},
    {PELORIX_DT_RAW_FORM_200, sizeof(PELORIX_RAW_ASN1)},
    {PELORIX_DT_RAW_ASN1, sizeof(PELORIX_RAW_ASN1)},
    {PELORIX_DT_RAW_FORM_202, sizeof(PELORIX_RAW_ASN1)},
};

// Pins the packed layout: 10 bytes are an 8-byte pointer and a 2-byte count without padding.
// Fields can therefore lie at odd addresses, which is why they are read and written through memcpy
// below.
static_assert(sizeof(PELORIX_DAILY_SCHEDULE) == 10);
static_assert(sizeof(PELORIX_TIME_VALUE) == 22);
static_assert(sizeof(PELORIX_SPECIAL_EVENT) == 41);
static_assert(sizeof(PELORIX_OCTET_STRING) == 16);
static_assert(sizeof(PELORIX_DBCS_STRING) == 10);

// Bytes of one unit of the character strings held inline, 0 for other
// types.
uint32_t TextUnitWidth(PELORIX_DATA_TYPE type) {
    switch (type) {
    case PELORIX_DT_STRING:
    case PELORIX_DT_STRING_JISC6226:
    case PELORIX_DT_STRING_88591:
        return 1;
    case PELORIX_DT_STRING_UCS2:
        return 2;
    case PELORIX_DT_STRING_UCS4:
        return 4;
    default:
        return 0;
    }
}

// The whole unit has to be zero. A two-byte "A" holds one zero byte already, and a search by bytes
// would end the string inside it.
bool IsZeroUnit(const std::byte* unit, uint32_t width) {
    return std::all_of(unit, unit + width, [](std::byte b) { return b == std::byte{0}; });
}

// Bytes of count strings of width-byte units, each ended by a zero unit.
std::optional<size_t> TextExtent(uint32_t width, uint32_t count, const std::byte* at, size_t room) {
    size_t used = 0;
    for (uint32_t i = 0; i < count; ++i) {
        for (bool ended = false; !ended; used += width) {
            // Written as a subtraction because used never exceeds room here, so it cannot wrap.
            // One two-byte string "A" takes 4 bytes, terminator included; a count of 0 takes none.
            if (room - used < width)
                return std::nullopt;
            ended = IsZeroUnit(at + used, width);
        }
    }
    return used;
}

NestedSlot Counted(size_t pointerAt, size_t countAt, uint8_t width, uint32_t stride,
                   PELORIX_DATA_TYPE elementType) {
    return {PartKind::Counted, pointerAt, countAt, width, stride, elementType};
}

// The pointer is the Buffer field of an embedded contents record, while fieldAt keeps the start of
// that record, from which ContentsShape finds type, size and count.
NestedSlot ValueOf(size_t contentsAt) {
    return {PartKind::Contents, contentsAt + offsetof(PELORIX_PROPERTY_CONTENTS, Buffer),
            contentsAt};
}

NestedSlot TimeValueArray(size_t pointerAt, size_t countAt) {
    return Counted(pointerAt, countAt, sizeof(WORD), sizeof(PELORIX_TIME_VALUE),
                   PELORIX_DT_TIME_VALUE);
}

// Also the base for the other event kinds below, so it relies on their parameters starting at the
// same offset as COBitString.
constexpr size_t kEventParams = offsetof(PELORIX_EVENT_PARAMETER2, COBitString);

std::vector<NestedSlot> EventParameterSlots(const std::byte* element) {
    // The event kind is read from the first bytes of the element and decides which pointer fields
    // exist. Following the fields of another kind would take unrelated bytes for a pointer.
    DWORD tag;
    std::memcpy(&tag, element, sizeof tag);
    if (tag == PELORIX_EVENT_CHANGE_OF_BITSTRING) {
        constexpr size_t params = kEventParams + offsetof(PELORIX_EP2_CO_BITSTRING, Params);
        return {Counted(params + offsetof(PELORIX_EP_CO_BITSTRING, BitStrings),
                        params + offsetof(PELORIX_EP_CO_BITSTRING, Count), sizeof(WORD),
                        sizeof(PELORIX_BIT_STRING), PELORIX_DT_BIT_STRING)};
    }
    if (tag == PELORIX_EVENT_CHANGE_OF_STATE) {
        constexpr size_t params = kEventParams + offsetof(PELORIX_EP2_CO_STATE, Params);
        return {Counted(params + offsetof(PELORIX_EP_CO_STATE, PropStates),
                        params + offsetof(PELORIX_EP_CO_STATE, Count), sizeof(WORD),
                        sizeof(PELORIX_PROP_STATES), PELORIX_DT_PROP_STATES)};
    }
    if (tag == PELORIX_EVENT_CHANGE_OF_LIFE_SAFETY) {
        // This kind holds two independent lists and so gives two slots. Their entries are plain
        // DWORDs with nothing nested, hence raw bytes.
        constexpr size_t base = kEventParams;
        return {Counted(base + offsetof(PELORIX_EP2_CO_LIFE_SAFETY, SafetyAlarm),
                        base + offsetof(PELORIX_EP2_CO_LIFE_SAFETY, SafetyAlarmCount), sizeof(WORD),
                        sizeof(DWORD), kRawBytes),
                Counted(base + offsetof(PELORIX_EP2_CO_LIFE_SAFETY, Alarm),
                        base + offsetof(PELORIX_EP2_CO_LIFE_SAFETY, AlarmCount), sizeof(WORD),
                        sizeof(DWORD), kRawBytes)};
    }
    return {};
}

template <typename Field> Field Load(const std::byte* at) {
    Field field;
    std::memcpy(&field, at, sizeof field);
    return field;
}

template <typename Field> void Store(std::byte* at, Field field) {
    std::memcpy(at, &field, sizeof field);
}

// Any width other than that of a WORD is read as a DWORD.
uint32_t LoadCount(const std::byte* at, uint8_t width) {
    return width == sizeof(WORD) ? Load<WORD>(at) : Load<DWORD>(at);
}

void StoreCount(std::byte* at, uint8_t width, uint32_t count) {
    // The two-byte form keeps only the low 16 bits, so counts for such a field must not exceed
    // 65535.
    if (width == sizeof(WORD))
        Store<WORD>(at, static_cast<WORD>(count));
    else
        Store<DWORD>(at, count);
}

std::optional<PartShape> CountedShape(const std::byte* element, const NestedSlot& slot,
                                      const std::byte* part, size_t room) {
    const uint32_t units = LoadCount(element + slot.fieldAt, slot.countWidth);
    // Where a slot has a capacity field, a count above it contradicts the record and is refused.
    if (slot.capacityAt != kNoField &&
        units > LoadCount(element + slot.capacityAt, slot.countWidth))
        return std::nullopt;
    // Widened before multiplying, so a large 32-bit count cannot wrap. Three time values of 22
    // bytes make 66.
    const size_t bytes = size_t{units} * slot.stride;
    // A null part is accepted only together with a count of 0.
    if (bytes > (part == nullptr ? 0 : room))
        return std::nullopt;
    return PartShape{bytes, slot.elementType, units, slot.stride};
}

std::optional<PartShape> ContentsShape(const std::byte* element, const NestedSlot& slot,
                                       const std::byte* part, size_t room) {
    // The record is read field by field because it may be unaligned inside the element.
    const std::byte* contents = element + slot.fieldAt;
    const auto type = Load<PELORIX_DATA_TYPE>(contents + offsetof(PELORIX_PROPERTY_CONTENTS, Type));
    const auto size = Load<DWORD>(contents + offsetof(PELORIX_PROPERTY_CONTENTS, BufferSize));
    const auto count = Load<WORD>(contents + offsetof(PELORIX_PROPERTY_CONTENTS, ElementsNum));
    if (part == nullptr)
        room = 0;
    // The stated buffer size must itself fit the room. A null part has no room, so it passes only
    // with a stated size of 0.
    if (type < PELORIX_DT_NULL || (size > room && room != SIZE_MAX))
        return std::nullopt;
    // The elements are measured against the stated size, not just the room: two reals need 16
    // bytes, and a stated size of 12 is refused.
    const std::optional<size_t> bytes =
        ElementsExtent(type, count, part, std::min<size_t>(size, room));
    if (!bytes)
        return std::nullopt;
    // Reports the bytes the elements really take, which can be less than the stated size. The
    // stride is 0 for strings, whose elements have no fixed size.
    return PartShape{*bytes, type, count, FixedValueSize(type)};
}

std::optional<PartShape> TextShape(const std::byte* part, size_t room) {
    // A missing string is valid and gives an empty shape.
    if (part == nullptr)
        return PartShape{};
    const size_t length = strnlen(reinterpret_cast<const char*>(part), room);
    // No terminator was found within the room. Otherwise the terminator is counted, so "abc" takes
    // 4 bytes.
    if (length == room)
        return std::nullopt;
    return PartShape{length + 1};
}

} // namespace

// 0 stands for a type without a fixed size, and ElementsExtent depends on that meaning.
uint32_t FixedValueSize(PELORIX_DATA_TYPE type) {
    for (const SizeRow& row : kSizes)
        if (row.type == type)
            return row.size;
    return 0;
}

// Null values take no bytes whatever the count, and inline strings have to be walked. Other types
// are count times size; a type without a row is refused even for a count of 0, since its layout is
// unknown.
std::optional<size_t> ElementsExtent(PELORIX_DATA_TYPE type, uint32_t count,
                                     const std::byte* elements, size_t room) {
    if (elements == nullptr)
        room = 0;
    if (type == PELORIX_DT_NULL)
        return 0;
    if (const uint32_t width = TextUnitWidth(type); width != 0)
        return TextExtent(width, count, elements, room);
    const uint32_t size = FixedValueSize(type);
    const size_t bytes = size_t{count} * size;
    if (size == 0 || bytes > room)
        return std::nullopt;
    return bytes;
}

// Has to name the same types as NestedSlots, or nested data would be passed over. For event
// parameters true means only that there may be parts, as some kinds give no slots.
bool HasNestedParts(PELORIX_DATA_TYPE type) {
    switch (type) {
    case PELORIX_DT_OCTET_STRING:
    case PELORIX_DT_STRING_DBCS:
    case PELORIX_DT_TIME_VALUE:
    case PELORIX_DT_DAILY_SCHEDULE:
    case PELORIX_DT_SPECIAL_EVENT:
    case PELORIX_DT_PROPERTY_VALUE:
    case PELORIX_DT_ACTION_LIST:
    case kActionCommand:
    case PELORIX_DT_EVENT_PARAMETER2:
    case PELORIX_DT_RAW_FORM_200:
    case PELORIX_DT_RAW_ASN1:
    case PELORIX_DT_RAW_FORM_202:
        return true;
    default:
        return false;
    }
}

// Offsets count from the start of the element. The element's bytes are read only for event
// parameters, where the slots depend on the content.
std::vector<NestedSlot> NestedSlots(PELORIX_DATA_TYPE type, const std::byte* element) {
    switch (type) {
    case PELORIX_DT_OCTET_STRING: {
        NestedSlot octets =
            Counted(offsetof(PELORIX_OCTET_STRING, Buffer), offsetof(PELORIX_OCTET_STRING, Count),
                    sizeof(DWORD), 1, kRawBytes);
        // Octet strings alone record a capacity beside their count, so this is the one slot that
        // sets it.
        octets.capacityAt = offsetof(PELORIX_OCTET_STRING, BufferSize);
        return {octets};
    }
    case PELORIX_DT_STRING_DBCS:
        return {{PartKind::Text, offsetof(PELORIX_DBCS_STRING, String)}};
    case PELORIX_DT_RAW_FORM_200:
    case PELORIX_DT_RAW_ASN1:
    case PELORIX_DT_RAW_FORM_202:
        return {Counted(offsetof(PELORIX_RAW_ASN1, Data), offsetof(PELORIX_RAW_ASN1, DataLength),
                        sizeof(DWORD), 1, kRawBytes)};
    case PELORIX_DT_TIME_VALUE:
        return {ValueOf(offsetof(PELORIX_TIME_VALUE, Value))};
    case PELORIX_DT_PROPERTY_VALUE:
        return {ValueOf(offsetof(PELORIX_PROPERTY_VALUE, Value))};
    case kActionCommand:
        return {ValueOf(offsetof(PELORIX_ACTION_COMMAND, Value))};
    // The commands have their own type code, so that a further call with it finds the value inside
    // each command.
    case PELORIX_DT_ACTION_LIST:
        return {Counted(offsetof(PELORIX_ACTION_LIST, Commands),
                        offsetof(PELORIX_ACTION_LIST, CommandCount), sizeof(WORD),
                        sizeof(PELORIX_ACTION_COMMAND), kActionCommand)};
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

// The count fields come from element, but the data is measured at part, which is passed separately
// from the word stored in the slot.
std::optional<PartShape> ShapeOfPart(const std::byte* element, const NestedSlot& slot,
                                     const std::byte* part, size_t room) {
    switch (slot.kind) {
    case PartKind::Counted:
        return CountedShape(element, slot, part, room);
    case PartKind::Contents:
        return ContentsShape(element, slot, part, room);
    case PartKind::Text:
        return TextShape(part, room);
    }
    return std::nullopt;
}

void SetPart(std::byte* element, const NestedSlot& slot, uint64_t word, const PartShape& shape) {
    // The pointer field is overwritten as a whole 64-bit word, so the code builds only where
    // pointers have that size.
    static_assert(sizeof word == sizeof(void*));
    WriteSlotWord(element, slot, word);
    if (slot.kind == PartKind::Counted) {
        StoreCount(element + slot.fieldAt, slot.countWidth, shape.elements);
        // The capacity becomes equal to the count, as the new part holds just the measured
        // elements.
        if (slot.capacityAt != kNoField)
            StoreCount(element + slot.capacityAt, slot.countWidth, shape.elements);
    } else if (slot.kind == PartKind::Contents) {
        // Only the buffer size follows the new part; type and element count stay as they are. A
        // text slot needs nothing beyond its pointer.
        Store<DWORD>(element + slot.fieldAt + offsetof(PELORIX_PROPERTY_CONTENTS, BufferSize),
                     static_cast<DWORD>(shape.bytes));
    }
}

uint64_t ReadSlotWord(const std::byte* element, const NestedSlot& slot) {
    return Load<uint64_t>(element + slot.pointerAt);
}

void WriteSlotWord(std::byte* element, const NestedSlot& slot, uint64_t word) {
    Store<uint64_t>(element + slot.pointerAt, word);
}

} // namespace brxlink
