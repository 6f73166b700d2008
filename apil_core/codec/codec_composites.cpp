// The constructed types of clause 21 of ANSI/ASHRAE 135 with a part of
// variable size: time-values and the schedules made of them, log records,
// action lists, read-access specifications and results, and the property
// values of services.
#include "codec_io.h"
#include "codec_sequence.h"
#include "codec_types.h"

#include <cstring>

namespace apil {

namespace {

// The field tables below name record members by octet offset through this, so the shared sequence
// routines can fill and read a record without knowing its C++ type.
#define AT(record, field) offsetof(record, field)

// A list element with a contained value; its property belongs to the
// object type the list gives.
template <const ValueSequence& S>
APIL_RV decode_value_element(uint32_t objectType, const uint8_t* in, uint32_t avail,
                             uint32_t* consumed, ApilCursor* dest) {
    // Passes no type place: an element inside a list is described by its list, so the code of the
    // decoded type is not reported here.
    return decode_value_sequence(S, objectType, in, avail, consumed, nullptr, dest);
}

// The object type comes along because the decoded size of the contained value depends on its
// datatype, which the object type and property together determine.
template <const ValueSequence& S>
uint32_t size_value_element(uint32_t objectType, const uint8_t* in, uint32_t avail) {
    return value_sequence_size(S, objectType, in, avail);
}

// The last parameter, the tag octet, is unnamed and ignored: the sequence writes the tags of its
// own fields. It is there so that the signature fits the encoder slot of a ListElement.
template <const ValueSequence& S>
APIL_RV encode_value_element(ApilSource* src, uint8_t* out, uint32_t capacity, uint32_t* written,
                             uint8_t) {
    return encode_value_sequence(S, src, out, capacity, written);
}

// The description is a template argument, not a run-time one, so each instantiation yields
// ordinary functions whose addresses can be stored in a constexpr ListElement.
template <const ValueSequence& S> constexpr ListElement value_element() {
    return {decode_value_element<S>, size_value_element<S>, encode_value_element<S>, S.size};
}

// Row order is encoding order: the class goes first, then the code, both with application tags.
// Swapping the rows would exchange the two on the wire.
constexpr Field kErrorPairFields[] = {
    application(PELORIX_DT_ENUMERATED, AT(PELORIX_ERROR_TYPE, Class)),
    application(PELORIX_DT_ENUMERATED, AT(PELORIX_ERROR_TYPE, Code)),
};

// Each row pairs the selector value kept in the record with the field it stands for. A calendar
// entry is itself constructed and needs an opening and closing tag 0; a calendar reference is a
// primitive object identifier and carries context tag 1 directly.
constexpr Alternative kEventPeriodChoices[] = {
    {PELORIX_SPEC_EVENT_CAL_ENTRY,
     enclosed(0, PELORIX_DT_CALENDAR_ENTRY, AT(PELORIX_SPECIAL_EVENT, CalEntry))},
    {PELORIX_SPEC_EVENT_CAL_REF,
     context(1, PELORIX_DT_OBJECT_ID, AT(PELORIX_SPECIAL_EVENT, CalRef))},
};

// The datum of a log record, but for an encoded value: a choice over
// {Type, the union}.
constexpr uint32_t kLogAnyValue = 10;
// Distance from Type to the union, not from the start of the log record, because kLogDatumField
// hands the choice a record that begins at Type. An offset from the record's start would land
// beyond the union.
constexpr size_t kDatum = AT(PELORIX_LOG_RECORD, LogStatus) - AT(PELORIX_LOG_RECORD, Type);
// In each row the selector equals the context tag, so Type 2 means a REAL under context tag 2. All
// alternatives share the offset kDatum since they overlay one another in the union. Choice 8 is
// enclosed because an error pair has two tagged fields. Choice 10 has no row: kLogRecord handles
// it as a contained value.
constexpr Alternative kLogDatumChoices[] = {
    {0, context(0, PELORIX_DT_BIT_STRING, kDatum)}, {1, context(1, PELORIX_DT_BOOLEAN, kDatum)},
    {2, context(2, PELORIX_DT_REAL, kDatum)},       {3, context(3, PELORIX_DT_ENUMERATED, kDatum)},
    {4, context(4, PELORIX_DT_UNSIGNED, kDatum)},   {5, context(5, PELORIX_DT_SIGNED, kDatum)},
    {6, context(6, PELORIX_DT_BIT_STRING, kDatum)}, {7, context(7, PELORIX_DT_NULL, kDatum)},
    {8, enclosed(8, kErrorPair, kDatum)},           {9, context(9, PELORIX_DT_REAL, kDatum)},
};

constexpr Sequence kErrorPairType{kErrorPair, sizeof(PELORIX_ERROR_TYPE), kErrorPairFields};
// The choice spans only the octets ahead of Entries in a special event, so the selector and both
// alternatives have to lie before that member. The time-values and the priority are described
// separately in kSpecialEvent.
constexpr Choice kEventPeriodType{kEventPeriod,
                                  AT(PELORIX_SPECIAL_EVENT, Entries),
                                  kEventPeriodChoices,
                                  APIL_RV_INVALID_ARGUMENT,
                                  APIL_RV_INVALID_ARGUMENT,
                                  nullptr,
                                  false};
// The size covers Type and the union and stops at StatusFlagsPresent; a member inserted between
// the union and that flag would become part of the choice.
constexpr Choice kLogDatumType{kLogDatum,
                               AT(PELORIX_LOG_RECORD, StatusFlagsPresent) -
                                   AT(PELORIX_LOG_RECORD, Type),
                               kLogDatumChoices,
                               APIL_RV_INVALID_ARGUMENT,
                               APIL_RV_INVALID_ARGUMENT,
                               nullptr,
                               false};

// A priority 1 to 16, or -1 for none.
constexpr Field priority(uint8_t number, size_t offset, APIL_RV refusal) {
    // Builds on array_index because an absent priority is also held as -1. The limits apply to a
    // priority that is present: 1 and 16 pass, 0 and 17 give the refusal code, which each user of
    // this helper picks for itself.
    return limited(array_index(number, offset), 1, 16, refusal);
}

constexpr Field kLogStamp[] = {
    enclosed(0, PELORIX_DT_DATE_TIME, AT(PELORIX_LOG_RECORD, TimeStamp)),
};
// The offset of Type makes it the start of the choice's record, which is what kDatum is measured
// from; the two have to change together.
constexpr Field kLogDatumField[] = {
    application(kLogDatum, AT(PELORIX_LOG_RECORD, Type)),
};
// The flags are optional, and StatusFlagsPresent says whether the record has them, since an empty
// bit string could not be told from a missing one.
constexpr Field kLogFlags[] = {
    flagged(context(2, PELORIX_DT_BIT_STRING, AT(PELORIX_LOG_RECORD, StatusFlags)),
            AT(PELORIX_LOG_RECORD, StatusFlagsPresent)),
};
// Type selects the branch. With Type 10 the datum is a contained value, inside tag 10 within tag
// 1, described at AnyValue; with another Type, such as 4 for an unsigned, kLogDatumField takes
// over. The value has no owning object or property to give it a datatype, hence kNoOwner and
// kWhole.
constexpr ValueSequence kLogRecord{PELORIX_DT_LOG_RECORD,
                                   sizeof(PELORIX_LOG_RECORD),
                                   kLogStamp,
                                   1,
                                   kLogAnyValue,
                                   AT(PELORIX_LOG_RECORD, AnyValue),
                                   kNoOwner,
                                   0,
                                   kWhole,
                                   AT(PELORIX_LOG_RECORD, Type),
                                   sizeof(DWORD),
                                   kLogAnyValue,
                                   kLogDatumField,
                                   kLogFlags};

// The device is optional and its presence is a bit in Mask, as no object identifier is set aside
// to mean "none". The index uses -1 for that instead.
constexpr Field kCommandHead[] = {
    masked(context(0, PELORIX_DT_OBJECT_ID, AT(PELORIX_ACTION_COMMAND, DeviceID)),
           AT(PELORIX_ACTION_COMMAND, Mask), PELORIX_ACTION_DEVICE_ID),
    context(1, PELORIX_DT_OBJECT_ID, AT(PELORIX_ACTION_COMMAND, ObjectID)),
    context(2, PELORIX_DT_ENUMERATED, AT(PELORIX_ACTION_COMMAND, PropID)),
    array_index(3, AT(PELORIX_ACTION_COMMAND, Index)),
};
// Numbering resumes at 5 because tag 4 is the value between head and tail. The delay shares Mask
// with the device identifier under its own bit, so 0 remains a valid delay.
constexpr Field kCommandTail[] = {
    priority(5, AT(PELORIX_ACTION_COMMAND, Priority), APIL_RV_INVALID_ARGUMENT),
    masked(context(6, PELORIX_DT_UNSIGNED, AT(PELORIX_ACTION_COMMAND, Delay)),
           AT(PELORIX_ACTION_COMMAND, Mask), PELORIX_ACTION_DELAY),
    context(7, PELORIX_DT_BOOLEAN, AT(PELORIX_ACTION_COMMAND, QuitFlag)),
    context(8, PELORIX_DT_BOOLEAN, AT(PELORIX_ACTION_COMMAND, WriteFlag)),
};
// The value's datatype follows from the command's own ObjectID, PropID and Index, so these head
// fields must be decoded before it. kAlways means there is no alternative to the value, which
// leaves the selector entries 0 and the alternative fields empty. The type code is 0 because
// commands are used here only as list elements.
constexpr ValueSequence kActionCommand{0,
                                       sizeof(PELORIX_ACTION_COMMAND),
                                       kCommandHead,
                                       kApplicationField,
                                       4,
                                       AT(PELORIX_ACTION_COMMAND, Value),
                                       AT(PELORIX_ACTION_COMMAND, ObjectID),
                                       AT(PELORIX_ACTION_COMMAND, PropID),
                                       AT(PELORIX_ACTION_COMMAND, Index),
                                       kAlways,
                                       0,
                                       0,
                                       {},
                                       kCommandTail};

constexpr Field kResultHead[] = {
    context(2, PELORIX_DT_ENUMERATED, AT(PELORIX_RPM_RESULT_ITEM, ID)),
    array_index(3, AT(PELORIX_RPM_RESULT_ITEM, Index)),
};
// The error pair is stored as a PELORIX_ERROR_TYPE starting at ErrClass, so the class and code
// members of the result item must follow each other in that same layout.
constexpr Field kResultError[] = {
    enclosed(5, kErrorPair, AT(PELORIX_RPM_RESULT_ITEM, ErrClass)),
};
// Status decides between the two outcomes of a read: PELORIX_RESULT_VALUE goes with the value
// under tag 4, anything else with the error pair under tag 5. The item holds no object, so the
// object type that types its value is the one kReadAccessResult takes from the enclosing result.
constexpr ValueSequence kResultItem{0,
                                    sizeof(PELORIX_RPM_RESULT_ITEM),
                                    kResultHead,
                                    kApplicationField,
                                    4,
                                    AT(PELORIX_RPM_RESULT_ITEM, Value),
                                    kFromCaller,
                                    AT(PELORIX_RPM_RESULT_ITEM, ID),
                                    AT(PELORIX_RPM_RESULT_ITEM, Index),
                                    AT(PELORIX_RPM_RESULT_ITEM, Status),
                                    sizeof(BYTE),
                                    PELORIX_RESULT_VALUE,
                                    kResultError,
                                    {}};

constexpr Field kPropertyValueHead[] = {
    context(0, PELORIX_DT_ENUMERATED, AT(PELORIX_PROPERTY_VALUE, PropID)),
    array_index(1, AT(PELORIX_PROPERTY_VALUE, Index)),
};
// A priority outside 1 to 16 is refused as out of range here, while an action command refuses it
// as an invalid argument.
constexpr Field kPropertyValueTail[] = {
    priority(3, AT(PELORIX_PROPERTY_VALUE, Priority), APIL_RV_OUT_OF_RANGE),
};
// The record names a property but no object, so the value can be typed only with the object type
// passed in by the caller.
constexpr ValueSequence kPropertyValue{PELORIX_DT_PROPERTY_VALUE,
                                       sizeof(PELORIX_PROPERTY_VALUE),
                                       kPropertyValueHead,
                                       kApplicationField,
                                       2,
                                       AT(PELORIX_PROPERTY_VALUE, Value),
                                       kFromCaller,
                                       AT(PELORIX_PROPERTY_VALUE, PropID),
                                       AT(PELORIX_PROPERTY_VALUE, Index),
                                       kAlways,
                                       0,
                                       0,
                                       {},
                                       kPropertyValueTail};

// Unlike the device of an action command, Dev has no presence bit: it is a plain field of the
// sequence.
constexpr Field kDevObjPropValueHead[] = {
    context(0, PELORIX_DT_OBJECT_ID, AT(PELORIX_DEV_OBJ_PROP_VALUE, Dev)),
    context(1, PELORIX_DT_OBJECT_ID, AT(PELORIX_DEV_OBJ_PROP_VALUE, Obj)),
    context(2, PELORIX_DT_ENUMERATED, AT(PELORIX_DEV_OBJ_PROP_VALUE, PropID)),
    array_index(3, AT(PELORIX_DEV_OBJ_PROP_VALUE, Index)),
};
// Obj supplies the object type, so nothing is needed from the caller to find the value's datatype.
constexpr ValueSequence kDevObjPropValue{PELORIX_DT_DEV_OBJ_PROP_VALUE,
                                         sizeof(PELORIX_DEV_OBJ_PROP_VALUE),
                                         kDevObjPropValueHead,
                                         kApplicationField,
                                         4,
                                         AT(PELORIX_DEV_OBJ_PROP_VALUE, Value),
                                         AT(PELORIX_DEV_OBJ_PROP_VALUE, Obj),
                                         AT(PELORIX_DEV_OBJ_PROP_VALUE, PropID),
                                         AT(PELORIX_DEV_OBJ_PROP_VALUE, Index),
                                         kAlways,
                                         0,
                                         0,
                                         {},
                                         {}};

constexpr ListElement kTimeValues = row_element<PELORIX_DT_TIME_VALUE, PELORIX_TIME_VALUE>();
constexpr ListElement kPropReferences =
    row_element<PELORIX_DT_PROP_REFERENCE, PELORIX_PROP_REFERENCE>();
// Action commands and result items contain values typed by object and property, so they use
// value_element, which passes an object type along; the two lists above have elements with a
// data-type code of their own.
constexpr ListElement kActionCommands = value_element<kActionCommand>();
constexpr ListElement kResultItems = value_element<kResultItem>();

// Offset 0, because the choice starts at the beginning of the special event record; its
// alternatives are given by offsets in that same record.
constexpr Field kEventPeriodField[] = {
    application(kEventPeriod, 0),
};
constexpr Field kEventPriority[] = {
    context(3, kUnsigned8, AT(PELORIX_SPECIAL_EVENT, Priority)),
};
constexpr Field kAccessObject[] = {
    context(0, PELORIX_DT_OBJECT_ID, AT(PELORIX_RPM_HOOK_LIST, ObjectID)),
};
constexpr Field kResultObject[] = {
    context(0, PELORIX_DT_OBJECT_ID, AT(PELORIX_RPM_HOOK_RESULT_LIST, ObjectID)),
};

// A part gives the fields ahead of the list, the list's context tag, its element, then where the
// record keeps the element pointer and the count. The last entry is the width of the count member
// and must match its declaration, or neighbouring octets would be read or overwritten.
constexpr ListPart kDailyScheduleList[] = {
    {{},
     0,
     &kTimeValues,
     AT(PELORIX_DAILY_SCHEDULE, Entries),
     AT(PELORIX_DAILY_SCHEDULE, Count),
     sizeof(WORD)},
};
// The list has tag 2, since 0 and 1 are the two forms of the period before it and 3 is the
// priority after it.
constexpr ListPart kSpecialEventList[] = {
    {kEventPeriodField, 2, &kTimeValues, AT(PELORIX_SPECIAL_EVENT, Entries),
     AT(PELORIX_SPECIAL_EVENT, Count), sizeof(WORD)},
};
constexpr ListPart kActionListList[] = {
    {{},
     0,
     &kActionCommands,
     AT(PELORIX_ACTION_LIST, Commands),
     AT(PELORIX_ACTION_LIST, CommandCount),
     sizeof(WORD)},
};
// The count is a DWORD in the read-access records, not a WORD as in the schedules and action
// lists.
constexpr ListPart kReadAccessSpecList[] = {
    {kAccessObject, 1, &kPropReferences, AT(PELORIX_RPM_HOOK_LIST, Items),
     AT(PELORIX_RPM_HOOK_LIST, ItemCount), sizeof(DWORD)},
};
constexpr ListPart kReadAccessResultList[] = {
    {kResultObject, 1, &kResultItems, AT(PELORIX_RPM_HOOK_RESULT_LIST, Items),
     AT(PELORIX_RPM_HOOK_RESULT_LIST, Count), sizeof(DWORD)},
};

// The -1 stands where a list names the object that owns its elements' properties; time-values
// carry primitives that need no such object.
constexpr ListSequence kDailySchedule{
    PELORIX_DT_DAILY_SCHEDULE, sizeof(PELORIX_DAILY_SCHEDULE), kDailyScheduleList, -1, {}};
constexpr ListSequence kSpecialEvent{PELORIX_DT_SPECIAL_EVENT, sizeof(PELORIX_SPECIAL_EVENT),
                                     kSpecialEventList, -1, kEventPriority};
// No owner here either, though the elements contain values: every command names its own object.
constexpr ListSequence kActionList{
    PELORIX_DT_ACTION_LIST, sizeof(PELORIX_ACTION_LIST), kActionListList, -1, {}};
constexpr ListSequence kReadAccessSpec{
    PELORIX_DT_READ_ACCESS_SPEC, sizeof(PELORIX_RPM_HOOK_LIST), kReadAccessSpecList, -1, {}};
// ObjectID is given as the owner of the items: the result items take their object type from it.
// With an identifier of type 0, for instance, property 85 is decoded as the present value of an
// analog input.
constexpr ListSequence kReadAccessResult{PELORIX_DT_READ_ACCESS_RESULT,
                                         sizeof(PELORIX_RPM_HOOK_RESULT_LIST),
                                         kReadAccessResultList,
                                         AT(PELORIX_RPM_HOOK_RESULT_LIST, ObjectID),
                                         {}};

// A member added to either record that takes it past kMaxDescribedRecord stops the build here.
static_assert(sizeof(PELORIX_ACTION_COMMAND) <= kMaxDescribedRecord);
static_assert(sizeof(PELORIX_LOG_RECORD) <= kMaxDescribedRecord);

} // namespace

// Each line ties a description to the name of its type. Log records and time-values have their
// functions written out below instead.
APIL_SEQUENCE_ROW(error_pair, kErrorPairType)
APIL_CHOICE_ROW(event_period, kEventPeriodType)
APIL_CHOICE_ROW(log_datum, kLogDatumType)
APIL_LIST_ROW(daily_schedule, kDailySchedule)
APIL_LIST_ROW(special_event, kSpecialEvent)
APIL_LIST_ROW(action_list, kActionList)
APIL_LIST_ROW(read_access_spec, kReadAccessSpec)
APIL_LIST_ROW(read_access_result, kReadAccessResult)

APIL_RV decode_log_record(const uint8_t* in, uint32_t avail, uint32_t* consumed, int32_t* type,
                          ApilCursor* dest) {
    // The 0 is only a filler for the object type, not analog-input: kLogRecord has no owner, so
    // the value is not typed by an object.
    return decode_value_sequence(kLogRecord, 0, in, avail, consumed, type, dest);
}

APIL_RV encode_log_record(ApilSource* src, uint8_t* out, uint32_t capacity, uint32_t* written,
                          uint8_t) {
    return encode_value_sequence(kLogRecord, src, out, capacity, written);
}

uint32_t size_log_record(const uint8_t* in, uint32_t avail) {
    return value_sequence_size(kLogRecord, 0, in, avail);
}

// A time and one application-tagged primitive value, whose body goes to the
// end of the destination.
APIL_RV decode_time_value(const uint8_t* in, uint32_t avail, uint32_t* consumed, int32_t* type,
                          ApilCursor* dest) {
    Tag t;
    // Checks for the time tag first, so that input of another type is refused before any of it is
    // decoded.
    APIL_RV rv = read_application_tag(in, avail, PLX_TAG_TIME, &t);
    if (rv != APIL_RV_OK)
        return rv;
    PELORIX_TIME_VALUE record{};
    // The time is decoded into the local record; the destination stays untouched until the whole
    // value is known to be good and to fit.
    ApilCursor time{reinterpret_cast<uint8_t*>(&record.Time), sizeof record.Time};
    uint32_t at = 0, used = 0;
    rv = decode_time(in, avail, &at, nullptr, &time);
    // A cursor with 0 octets only measures, so this first pass over the value yields its encoded
    // length and type without needing room for it.
    ApilCursor measure{nullptr, 0};
    int32_t held = 0;
    if (rv == APIL_RV_OK)
        rv = decode_any_primitive(in + at, avail - at, &used, &held, &measure);
    if (rv != APIL_RV_OK)
        return rv;
    const uint32_t body = size_any_primitive(in + at, avail - at);
    if (!measuring(dest)) {
        // The record size is compared first so that the unsigned subtraction cannot wrap. If the
        // record took 24 octets and 40 were available, a body of 16 would fit and one of 17 would
        // be refused.
        if (dest->avail < sizeof record || dest->avail - sizeof record < body)
            return APIL_RV_TOO_SMALL;
        ApilCursor value{body_at_end(dest, body), body};
        // The pointer is null when the value has no body. Otherwise it refers to the end of the
        // caller's destination, so the record is valid only as long as that memory is.
        record.Value = {held, body > 0 ? value.next : nullptr, body, 1};
        // Second pass, now writing the body. Length and type are already known from the measuring
        // pass, so neither is asked for again.
        rv = decode_any_primitive(in + at, avail - at, nullptr, nullptr, &value);
        if (rv != APIL_RV_OK)
            return rv;
        // The record goes in last: if the value fails to decode, the front of the destination is
        // left as it was. Copying octets also avoids assuming that the destination is aligned for
        // the record.
        std::memcpy(dest->next, &record, sizeof record);
    }
    // Reached when measuring too, so length and type are reported either way. A time takes 5
    // octets and a REAL another 5, which makes 10 consumed.
    return finish_decode(dest, sizeof record, body, at + used, PELORIX_DT_TIME_VALUE, consumed,
                         type);
}

// The time, then the first element of the value.
APIL_RV encode_time_value(ApilSource* src, uint8_t* out, uint32_t capacity, uint32_t* written,
                          uint8_t) {
    PELORIX_TIME_VALUE record;
    if (!take_record(src, &record))
        return APIL_RV_SOURCE_SHORT;
    // Without an element there is nothing to follow the time, and a time alone would not be a
    // complete time-value.
    if (record.Value.ElementsNum == 0)
        return APIL_RV_INVALID_ARGUMENT;
    ApilSource time{reinterpret_cast<const uint8_t*>(&record.Time), sizeof record.Time};
    // Works on a copy with the count set to 1, because a time-value holds exactly one primitive;
    // further elements in the descriptor are left out without an error.
    PELORIX_PROPERTY_CONTENTS first = record.Value;
    first.ElementsNum = 1;
    Output o(out, capacity);
    APIL_RV rv = o.run(encode_time, &time, APIL_APPLICATION_TAG);
    if (rv == APIL_RV_OK)
        rv = o.contents(first);
    if (rv != APIL_RV_OK)
        return rv;
    // Runs only after both parts were encoded, so the early returns above leave *written unset.
    return finish_encode(src, sizeof record, o, written);
}

// Gives the fixed record plus the value's body, the room decode_time_value asks for; 0 when the
// input does not start with a time.
uint32_t size_time_value(const uint8_t* in, uint32_t avail) {
    Tag t;
    if (read_application_tag(in, avail, PLX_TAG_TIME, &t) != APIL_RV_OK)
        return 0;
    return sizeof(PELORIX_TIME_VALUE) + size_any_primitive(in + t.size, avail - t.size);
}

} // namespace apil

APIL_RV ApilDecodePropertyValue(uint32_t objectType, const uint8_t* in, uint32_t avail,
                                uint32_t* consumed, int32_t* type, ApilCursor* dest) {
    // The caller's object type is essential here: the same property number can have different
    // datatypes in different object types.
    return apil::decode_value_sequence(apil::kPropertyValue, objectType, in, avail, consumed, type,
                                       dest);
}

uint32_t ApilPropertyValueSize(uint32_t objectType, const uint8_t* in, uint32_t avail) {
    return apil::value_sequence_size(apil::kPropertyValue, objectType, in, avail);
}

APIL_RV ApilEncodePropertyValue(ApilSource* src, uint8_t* out, uint32_t capacity,
                                uint32_t* written) {
    // Takes no object type, unlike decoding: the contents descriptor in the record already states
    // the datatype of its value.
    return apil::encode_value_sequence(apil::kPropertyValue, src, out, capacity, written);
}

APIL_RV ApilDecodeDevObjPropValue(const uint8_t* in, uint32_t avail, uint32_t* consumed,
                                  int32_t* type, ApilCursor* dest) {
    // The 0 is a filler: the object type that types the value is read from the encoded object
    // identifier.
    return apil::decode_value_sequence(apil::kDevObjPropValue, 0, in, avail, consumed, type, dest);
}

uint32_t ApilDevObjPropValueSize(const uint8_t* in, uint32_t avail) {
    return apil::value_sequence_size(apil::kDevObjPropValue, 0, in, avail);
}

APIL_RV ApilEncodeDevObjPropValue(ApilSource* src, uint8_t* out, uint32_t capacity,
                                  uint32_t* written) {
    return apil::encode_value_sequence(apil::kDevObjPropValue, src, out, capacity, written);
}
