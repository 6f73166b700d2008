// PrintContents: a value descriptor printed by its data type, as one value or
// as the list of its elements, and the console form of it.
#include <algorithm>
#include <cstdio>
#include <initializer_list>

#include "BacTexts.h"
#include "plxenums.h"
#include "record_writers.h"

namespace brxlink {

namespace {

// What an element writer knows besides its element: the value's property and
// flag, and the bounds of the value's buffer.
struct Context {
    // Goes into the one-element descriptor that element_contents builds, so the getters read the
    // element as the same type as the whole value.
    PELORIX_DATA_TYPE type;
    PELORIX_PROPERTY_ID property;
    BYTE verbose;
    // NULL when the value has no buffer; bufferEnd is then NULL as well, and the difference of the
    // two is 0.
    const uint8_t* bufferStart;
    // One past the last octet, so bufferEnd - bufferStart is the size that both walks are bounded
    // by.
    const uint8_t* bufferEnd;
};

// A writer of one element; element is NULL when the buffer does not hold it.
using ElementWriter = void (*)(TextOut& out, const uint8_t* element, size_t size,
                               const Context& context);
// A writer of one string at text with bytes left; returns the bytes it took.
using StringWriter = size_t (*)(TextOut& out, const uint8_t* text, size_t bytes);

// How is_list settles the braces. With one element and a property outside the row's list, kList
// gives "{" element "}" and the other three give the bare element. With three elements,
// kListWhenMany changes to the list, while kSingle still prints the first only.
enum class Form {
    kSingle,          // the first element only
    kList,            // always "{" elements "}"
    kListWhenMany,    // the list unless exactly one element and none of the properties
    kListForProperty, // the list for one of the properties, else the first element
};

// One row of the table: how values of a data type are laid out and who prints them. Each row sets
// either write or writeString and leaves the other NULL; PrintContents picks the walk by testing
// writeString.
struct Dispatch {
    PELORIX_DATA_TYPE type;
    Form form;
    // An initializer_list only refers to its elements. They last as long as the table because the
    // rows are brace-initialized in place, so new rows should be written the same way.
    std::initializer_list<PELORIX_PROPERTY_ID> listProperties;
    // The distance in octets from one element to the next. 0 marks a type without octets; the
    // string rows carry their unit size here, which write_strings does not read.
    size_t elementSize;
    ElementWriter write;
    StringWriter writeString; // set for strings of variable size instead
};

// A primitive element read through the descriptor routines.
PELORIX_PROPERTY_CONTENTS element_contents(const uint8_t* element, size_t size,
                                           const Context& context) {
    // Zeroed first, then set up as a descriptor of just this element, so that the getters for
    // whole values also serve for one element of a list. A NULL element is given size 0, so the
    // descriptor never claims octets that are not there.
    PELORIX_PROPERTY_CONTENTS single{};
    PelorixInitContentsToVar(&single, context.type, const_cast<uint8_t*>(element),
                             element != nullptr ? size : 0);
    return single;
}

// A plain change of pointer type: nothing is copied or checked, and NULL stays NULL. The buffer
// must hold Record in its memory layout at this place, which is why the row's elementSize has to
// be the sizeof of the same type.
template <typename Record> const Record* as(const uint8_t* element) {
    return reinterpret_cast<const Record*>(element);
}

// Needs no element: the row has size 0, so write_fixed passes NULL each time and the count alone
// decides how often the word appears.
void write_null(TextOut& out, const uint8_t*, size_t, const Context&) {
    out.Put("NULL");
}

void write_boolean(TextOut& out, const uint8_t* e, size_t size, const Context& c) {
    const auto single = element_contents(e, size, c);
    WriteBoolean(out, PelorixGetContentsBool(&single));
}

void write_unsigned(TextOut& out, const uint8_t* e, size_t size, const Context& c) {
    const auto single = element_contents(e, size, c);
    out.PutUnsigned(PelorixGetContentsUnsigned(&single));
}

void write_signed(TextOut& out, const uint8_t* e, size_t size, const Context& c) {
    const auto single = element_contents(e, size, c);
    out.PutSigned(PelorixGetContentsSigned(&single));
}

// Serves both the REAL and the DOUBLE row. Both step by sizeof(double), so a REAL element also
// takes the room of a double in the buffer; only the type in the context differs.
void write_real(TextOut& out, const uint8_t* e, size_t size, const Context& c) {
    const auto single = element_contents(e, size, c);
    WriteReal(out, PelorixGetContentsDouble(&single));
}

// Unlike the other writers that go through element_contents, this one passes on the property and
// the verbose flag, as the number alone does not say which enumeration it belongs to.
void write_enumerated(TextOut& out, const uint8_t* e, size_t size, const Context& c) {
    const auto single = element_contents(e, size, c);
    WriteEnumerated(out, static_cast<int32_t>(PelorixGetContentsEnum(&single)), c.property,
                    c.verbose);
}

// This and the record writers after it ignore the size, because the record type fixes it. They
// also pass a NULL element on as NULL, so the functions they call have to cope with a record the
// buffer does not hold.
void write_octet_string(TextOut& out, const uint8_t* e, size_t, const Context&) {
    WriteOctetString(out, as<PELORIX_OCTET_STRING>(e));
}

void write_bit_string(TextOut& out, const uint8_t* e, size_t, const Context& c) {
    WriteBitString(out, as<PELORIX_BIT_STRING>(e), c.property, c.verbose);
}

void write_date(TextOut& out, const uint8_t* e, size_t, const Context&) {
    WriteDate(out, as<PELORIX_DATE>(e));
}

void write_time(TextOut& out, const uint8_t* e, size_t, const Context&) {
    WriteTime(out, as<PELORIX_TIME>(e));
}

void write_object_id(TextOut& out, const uint8_t* e, size_t, const Context&) {
    WriteObjectID(out, as<PELORIX_OBJECT_ID>(e));
}

void write_priority_item(TextOut& out, const uint8_t* e, size_t, const Context&) {
    WritePriorityItem(out, as<PELORIX_PRI_ARRAY_ITEM>(e));
}

void write_date_time(TextOut& out, const uint8_t* e, size_t, const Context&) {
    WriteDateTime(out, as<PELORIX_DATE_TIME>(e));
}

void write_obj_prop_reference(TextOut& out, const uint8_t* e, size_t, const Context& c) {
    WriteObjPropReference(out, as<PELORIX_OBJ_PROP_REFERENCE>(e), c.verbose);
}

void write_property_states(TextOut& out, const uint8_t* e, size_t, const Context& c) {
    WritePropertyStates(out, as<PELORIX_PROP_STATES>(e), c.verbose);
}

void write_event_parameter(TextOut& out, const uint8_t* e, size_t, const Context& c) {
    WriteEventParameter(out, as<PELORIX_EVENT_PARAMETER>(e), c.property, c.verbose);
}

void write_date_range(TextOut& out, const uint8_t* e, size_t, const Context&) {
    WriteDateRange(out, as<PELORIX_DATE_RANGE>(e));
}

void write_week_n_day(TextOut& out, const uint8_t* e, size_t, const Context&) {
    WriteWeekNDay(out, as<PELORIX_WEEK_N_DAY>(e));
}

void write_calendar_entry(TextOut& out, const uint8_t* e, size_t, const Context&) {
    WriteCalendarEntry(out, as<PELORIX_CALENDAR_ENTRY>(e));
}

void write_time_value(TextOut& out, const uint8_t* e, size_t, const Context& c) {
    WriteTimeValue(out, as<PELORIX_TIME_VALUE>(e), c.property, c.verbose);
}

void write_special_event(TextOut& out, const uint8_t* e, size_t, const Context& c) {
    WriteSpecialEvent(out, as<PELORIX_SPECIAL_EVENT>(e), c.property, c.verbose);
}

void write_property_value(TextOut& out, const uint8_t* e, size_t, const Context& c) {
    WritePropertyValue(out, as<PELORIX_PROPERTY_VALUE>(e), c.verbose);
}

void write_recipient(TextOut& out, const uint8_t* e, size_t, const Context&) {
    WriteRecipient(out, as<PELORIX_RECIPIENT>(e));
}

void write_setpoint_reference(TextOut& out, const uint8_t* e, size_t, const Context& c) {
    WriteSetpointReference(out, as<PELORIX_SETPOINT_REF>(e), c.verbose);
}

void write_destination(TextOut& out, const uint8_t* e, size_t, const Context& c) {
    WriteDestination(out, as<PELORIX_DESTINATION>(e), c.verbose);
}

void write_daily_schedule(TextOut& out, const uint8_t* e, size_t, const Context& c) {
    WriteDailySchedule(out, as<PELORIX_DAILY_SCHEDULE>(e), c.property, c.verbose);
}

void write_time_stamp(TextOut& out, const uint8_t* e, size_t, const Context&) {
    WriteTimeStamp(out, as<PELORIX_TIME_STAMP>(e));
}

void write_address_binding(TextOut& out, const uint8_t* e, size_t, const Context&) {
    WriteAddressBinding(out, as<PELORIX_ADDRESS_BINDING>(e));
}

void write_dev_obj_prop_reference(TextOut& out, const uint8_t* e, size_t, const Context& c) {
    WriteDevObjPropReference(out, as<PELORIX_DEV_OBJ_PROP_REFERENCE>(e), c.verbose);
}

void write_client_cov(TextOut& out, const uint8_t* e, size_t, const Context&) {
    WriteClientCOV(out, as<PELORIX_CLIENT_COV>(e));
}

// A string type that is still walked as fixed records, hence its place in the write column. It is
// the one writer that hands on the bounds of the whole buffer along with its record.
void write_dbcs_string(TextOut& out, const uint8_t* e, size_t, const Context& c) {
    WriteDbcsString(out, as<PELORIX_DBCS_STRING>(e), c.bufferStart, c.bufferEnd);
}

void write_action_list(TextOut& out, const uint8_t* e, size_t, const Context& c) {
    WriteActionList(out, as<PELORIX_ACTION_LIST>(e), c.verbose);
}

void write_read_access_spec(TextOut& out, const uint8_t* e, size_t, const Context& c) {
    WriteReadAccessSpec(out, as<PELORIX_RPM_HOOK_LIST>(e), c.verbose);
}

void write_read_access_result(TextOut& out, const uint8_t* e, size_t, const Context& c) {
    WriteReadAccessResult(out, as<PELORIX_RPM_HOOK_RESULT_LIST>(e), c.verbose);
}

void write_event_parameter2(TextOut& out, const uint8_t* e, size_t, const Context& c) {
    WriteEventParameter2(out, as<PELORIX_EVENT_PARAMETER2>(e), c.property, c.verbose);
}

void write_cov_subscription(TextOut& out, const uint8_t* e, size_t, const Context& c) {
    WriteCOVSubscription(out, as<PELORIX_COV_SUBS>(e), c.verbose);
}

void write_dev_obj_reference(TextOut& out, const uint8_t* e, size_t, const Context&) {
    WriteDevObjReference(out, as<PELORIX_DEV_OBJ_REFERENCE>(e));
}

void write_accumulator_record(TextOut& out, const uint8_t* e, size_t, const Context& c) {
    WriteAccumulatorRecord(out, as<PELORIX_ACCUMULATOR_RECORD>(e), c.property, c.verbose);
}

void write_prescale(TextOut& out, const uint8_t* e, size_t, const Context&) {
    WritePrescale(out, as<PELORIX_PRESCALE>(e));
}

void write_scale(TextOut& out, const uint8_t* e, size_t, const Context&) {
    WriteScale(out, as<PELORIX_SCALE>(e));
}

void write_raw_data(TextOut& out, const uint8_t* e, size_t, const Context&) {
    WriteRawData(out, as<PELORIX_RAW_ASN1>(e));
}

// Adapts the pointer type to StringWriter. The result must be passed through, since write_strings
// uses it to find the next string; the two UCS writers already have the right signature and stand
// in the table directly.
size_t write_ansi(TextOut& out, const uint8_t* text, size_t bytes) {
    return WriteAnsiString(out, reinterpret_cast<const char*>(text), bytes);
}

size_t write_jis(TextOut& out, const uint8_t* text, size_t bytes) {
    return WriteJisString(out, reinterpret_cast<const char*>(text), bytes);
}

size_t write_latin1(TextOut& out, const uint8_t* text, size_t bytes) {
    return WriteLatin1String(out, reinterpret_cast<const char*>(text), bytes);
}

// Short names to keep the rows of the table readable; kMany stands for kListWhenMany and
// kForProperty for kListForProperty.
constexpr Form kSingle = Form::kSingle;
constexpr Form kList = Form::kList;
constexpr Form kMany = Form::kListWhenMany;
constexpr Form kForProperty = Form::kListForProperty;

// The order of the rows has no meaning, but a type should appear once: the search stops at the
// first match and a second row would never be used. To add a type, give its form, the properties
// that force or allow the list, the sizeof of its record and one writer. The properties matter for
// single elements: one string of PLX_PROP_STATE_TEXT is still printed in braces, while one string
// of a property not listed is printed bare.
const Dispatch kDispatch[] = {
    {PELORIX_DT_NULL, kMany, {}, 0, write_null, nullptr},
    {PELORIX_DT_BOOLEAN, kMany, {PLX_PROP_SLAVE_PROXY_ENABLE}, 1, write_boolean, nullptr},
    {PELORIX_DT_UNSIGNED,
     kMany,
     {PLX_PROP_ALARM_VALUES, PLX_PROP_FAULT_VALUES},
     4,
     write_unsigned,
     nullptr},
    {PELORIX_DT_SIGNED, kMany, {}, 4, write_signed, nullptr},
    {PELORIX_DT_REAL, kMany, {}, sizeof(double), write_real, nullptr},
    {PELORIX_DT_DOUBLE, kMany, {}, sizeof(double), write_real, nullptr},
    {PELORIX_DT_OCTET_STRING, kMany, {}, sizeof(PELORIX_OCTET_STRING), write_octet_string, nullptr},
    {PELORIX_DT_STRING, kMany, {PLX_PROP_STATE_TEXT}, 1, nullptr, write_ansi},
    {PELORIX_DT_BIT_STRING, kMany, {}, sizeof(PELORIX_BIT_STRING), write_bit_string, nullptr},
    {PELORIX_DT_ENUMERATED,
     kMany,
     {PLX_PROP_LIFE_SAFETY_ALARM_VALUES, PLX_PROP_ALARM_VALUES, PLX_PROP_FAULT_VALUES},
     4,
     write_enumerated,
     nullptr},
    {PELORIX_DT_DATE, kMany, {}, sizeof(PELORIX_DATE), write_date, nullptr},
    {PELORIX_DT_TIME, kMany, {}, sizeof(PELORIX_TIME), write_time, nullptr},
    {PELORIX_DT_OBJECT_ID,
     kMany,
     {PLX_PROP_OBJECT_LIST, PLX_PROP_CONFIGURATION_FILES},
     sizeof(PELORIX_OBJECT_ID),
     write_object_id,
     nullptr},
    {PELORIX_DT_PRI_ARRAY, kList, {}, sizeof(PELORIX_PRI_ARRAY_ITEM), write_priority_item, nullptr},
    {PELORIX_DT_DATE_TIME, kSingle, {}, sizeof(PELORIX_DATE_TIME), write_date_time, nullptr},
    {PELORIX_DT_OBJ_PROP_REFERENCE,
     kForProperty,
     {PLX_PROP_LIST_OF_OBJECT_PROPERTY_REFERENCES},
     sizeof(PELORIX_OBJ_PROP_REFERENCE),
     write_obj_prop_reference,
     nullptr},
    {PELORIX_DT_PROP_STATES,
     kSingle,
     {},
     sizeof(PELORIX_PROP_STATES),
     write_property_states,
     nullptr},
    {PELORIX_DT_EVENT_PARAMETER,
     kSingle,
     {},
     sizeof(PELORIX_EVENT_PARAMETER),
     write_event_parameter,
     nullptr},
    {PELORIX_DT_DATE_RANGE, kSingle, {}, sizeof(PELORIX_DATE_RANGE), write_date_range, nullptr},
    {PELORIX_DT_WEEK_N_DAY, kSingle, {}, sizeof(PELORIX_WEEK_N_DAY), write_week_n_day, nullptr},
    {PELORIX_DT_CALENDAR_ENTRY,
     kList,
     {},
     sizeof(PELORIX_CALENDAR_ENTRY),
     write_calendar_entry,
     nullptr},
    {PELORIX_DT_TIME_VALUE, kSingle, {}, sizeof(PELORIX_TIME_VALUE), write_time_value, nullptr},
    {PELORIX_DT_SPECIAL_EVENT,
     kList,
     {},
     sizeof(PELORIX_SPECIAL_EVENT),
     write_special_event,
     nullptr},
    {PELORIX_DT_PROPERTY_VALUE,
     kSingle,
     {},
     sizeof(PELORIX_PROPERTY_VALUE),
     write_property_value,
     nullptr},
    {PELORIX_DT_RECIPIENT,
     kMany,
     {PLX_PROP_TIME_SYNCHRONIZATION_RECIPIENTS},
     sizeof(PELORIX_RECIPIENT),
     write_recipient,
     nullptr},
    {PELORIX_DT_SETPOINT_REF,
     kSingle,
     {},
     sizeof(PELORIX_SETPOINT_REF),
     write_setpoint_reference,
     nullptr},
    {PELORIX_DT_DESTINATION, kList, {}, sizeof(PELORIX_DESTINATION), write_destination, nullptr},
    {PELORIX_DT_DAILY_SCHEDULE,
     kList,
     {},
     sizeof(PELORIX_DAILY_SCHEDULE),
     write_daily_schedule,
     nullptr},
    {PELORIX_DT_TIME_STAMP, kMany, {}, sizeof(PELORIX_TIME_STAMP), write_time_stamp, nullptr},
    {PELORIX_DT_ADDRESS_BINDING,
     kMany,
     {},
     sizeof(PELORIX_ADDRESS_BINDING),
     write_address_binding,
     nullptr},
    {PELORIX_DT_DEV_OBJ_PROP_REFERENCE,
     kForProperty,
     {PLX_PROP_LIST_OF_OBJECT_PROPERTY_REFERENCES},
     sizeof(PELORIX_DEV_OBJ_PROP_REFERENCE),
     write_dev_obj_prop_reference,
     nullptr},
    {PELORIX_DT_CLIENT_COV, kSingle, {}, sizeof(PELORIX_CLIENT_COV), write_client_cov, nullptr},
    {PELORIX_DT_STRING_DBCS,
     kMany,
     {PLX_PROP_STATE_TEXT},
     sizeof(PELORIX_DBCS_STRING),
     write_dbcs_string,
     nullptr},
    {PELORIX_DT_STRING_JISC6226, kMany, {PLX_PROP_STATE_TEXT}, 1, nullptr, write_jis},
    {PELORIX_DT_STRING_UCS4, kMany, {PLX_PROP_STATE_TEXT}, 4, nullptr, WriteUcs4String},
    {PELORIX_DT_STRING_UCS2, kMany, {PLX_PROP_STATE_TEXT}, 2, nullptr, WriteUcs2String},
    {PELORIX_DT_STRING_88591, kMany, {PLX_PROP_STATE_TEXT}, 1, nullptr, write_latin1},
    {PELORIX_DT_ACTION_LIST, kList, {}, sizeof(PELORIX_ACTION_LIST), write_action_list, nullptr},
    {PELORIX_DT_READ_ACCESS_SPEC,
     kList,
     {},
     sizeof(PELORIX_RPM_HOOK_LIST),
     write_read_access_spec,
     nullptr},
    {PELORIX_DT_READ_ACCESS_RESULT,
     kList,
     {},
     sizeof(PELORIX_RPM_HOOK_RESULT_LIST),
     write_read_access_result,
     nullptr},
    {PELORIX_DT_EVENT_PARAMETER2,
     kSingle,
     {},
     sizeof(PELORIX_EVENT_PARAMETER2),
     write_event_parameter2,
     nullptr},
    {PELORIX_DT_COV_SUBSCRIPTION,
     kList,
     {},
     sizeof(PELORIX_COV_SUBS),
     write_cov_subscription,
     nullptr},
    {PELORIX_DT_DEV_OBJ_REFERENCE,
     kList,
     {},
     sizeof(PELORIX_DEV_OBJ_REFERENCE),
     write_dev_obj_reference,
     nullptr},
    {PELORIX_DT_ACCUMULATOR_RECORD,
     kSingle,
     {},
     sizeof(PELORIX_ACCUMULATOR_RECORD),
     write_accumulator_record,
     nullptr},
    {PELORIX_DT_PRESCALE, kSingle, {}, sizeof(PELORIX_PRESCALE), write_prescale, nullptr},
    {PELORIX_DT_SCALE, kSingle, {}, sizeof(PELORIX_SCALE), write_scale, nullptr},
    {PELORIX_DT_RAW_FORM_200, kSingle, {}, sizeof(PELORIX_RAW_ASN1), write_raw_data, nullptr},
    {PELORIX_DT_RAW_ASN1, kSingle, {}, sizeof(PELORIX_RAW_ASN1), write_raw_data, nullptr},
    {PELORIX_DT_RAW_FORM_202, kSingle, {}, sizeof(PELORIX_RAW_ASN1), write_raw_data, nullptr},
};

// A linear search by type; NULL means the type has no row, which PrintContents turns into "?".
const Dispatch* find_dispatch(PELORIX_DATA_TYPE type) {
    const auto* row = std::find_if(std::begin(kDispatch), std::end(kDispatch),
                                   [type](const Dispatch& d) { return d.type == type; });
    return row != std::end(kDispatch) ? row : nullptr;
}

// Decides between braces and a bare element. For a BOOLEAN row, count 1 with
// PLX_PROP_SLAVE_PROXY_ENABLE gives the list, count 1 with another property gives the single
// value, and count 3 gives the list for either. A count of 0 does not get here, as PrintContents
// answers it first.
bool is_list(const Dispatch& d, WORD count, PELORIX_PROPERTY_ID property) {
    // False for a row with an empty list, so such a row depends on its form and the count alone.
    const bool named = std::find(d.listProperties.begin(), d.listProperties.end(), property) !=
                       d.listProperties.end();
    switch (d.form) {
    case Form::kSingle:
        return false;
    case Form::kList:
        return true;
    case Form::kListWhenMany:
        return count != 1 || named;
    case Form::kListForProperty:
        // The count plays no part here: three references of a property not listed print as the
        // first one only.
        return named;
    }
    // Not reached for the four enumerators, which all return above; it gives the function a result
    // on every path.
    return false;
}

// Elements of fixed size, walked no further than the buffer holds them; a
// NULL value (element size 0) has no octets and prints each of its count.
void write_fixed(TextOut& out, const Dispatch& d, bool list, WORD count, const Context& c) {
    const size_t bytes = static_cast<size_t>(c.bufferEnd - c.bufferStart);
    // The division drops an incomplete element at the end: 10 octets of 4-octet elements hold 2.
    // The test for size 0 comes first because it would otherwise divide by zero.
    const size_t held = d.elementSize == 0 ? count : bytes / d.elementSize;
    // Within the list the index stays below held, so NULL comes up there only for elements of size
    // 0. The single form asks for element 0 without such a limit and gets NULL when the buffer is
    // too short for one element.
    auto element = [&](uint32_t i) {
        return d.elementSize == 0 || i >= held ? nullptr : c.bufferStart + i * d.elementSize;
    };
    // The writer is called even if nothing is held, so what a missing element looks like is left
    // to the writer.
    if (!list) {
        d.write(out, element(0), d.elementSize, c);
        return;
    }
    // The smaller of the claimed and the held number: a count of 5 over 10 octets of 4-octet
    // elements prints 2. The minimum is taken as size_t because held can be larger than a WORD.
    WriteBraced(out, static_cast<uint32_t>(std::min<size_t>(count, held)),
                [&](uint32_t i) { d.write(out, element(i), d.elementSize, c); });
}

// Strings lie one after the other, each ended by its zero unit; the walk
// ends at the buffer's end, also inside a string without its terminator.
void write_strings(TextOut& out, const Dispatch& d, bool list, WORD count, const Context& c) {
    // Octets taken by the strings so far. The start of a string is known only after the one before
    // it is written, so the strings cannot be reached by index as in write_fixed.
    size_t offset = 0;
    const size_t bytes = static_cast<size_t>(c.bufferEnd - c.bufferStart);
    // The writer gets the whole buffer as its limit, and the octets it took are of no interest
    // because nothing follows.
    if (!list) {
        d.writeString(out, c.bufferStart, bytes);
        return;
    }
    out.Put("{");
    // Either limit ends the walk. Three one-octet-unit strings of 2, 1 and 1 characters with their
    // terminators fill 7 octets and start at 0, 3 and 5; the offset is then 7, and a count of 5
    // prints no more than these three. Testing the offset first also keeps bytes - offset from
    // wrapping below zero.
    for (WORD i = 0; i < count && offset < bytes; ++i) {
        // Written before each string but the first, so no comma is left hanging when the buffer
        // ends before the count is reached.
        if (i > 0)
            out.Put(",");
        // The result has to be in octets, not characters, and include the terminator, or the next
        // string would start in the wrong place.
        offset += d.writeString(out, c.bufferStart + offset, bytes - offset);
    }
    out.Put("}");
}

} // namespace

// Prints a value in the middle of other output. Nest supplies the buffer and size for
// PrintContents and receives the count it returns, so a value inside a record follows the same
// table and brace rules as one printed on its own.
void WriteContents(TextOut& out, const PELORIX_PROPERTY_CONTENTS* value,
                   PELORIX_PROPERTY_ID property, BYTE verbose) {
    out.Nest([&](char* buffer, int32_t size) {
        return CBacGeneral::PrintContents(buffer, size, value, property, verbose);
    });
}

} // namespace brxlink

using namespace brxlink;

// Goes from the count to the type, its row, the bounds of the buffer and the form, then leaves the
// output to one of the two walks. Each way out returns the count kept by out, which Nest also
// relies on.
int32_t CBacGeneral::PrintContents(char* buffer, int32_t size,
                                   const PELORIX_PROPERTY_CONTENTS* value,
                                   PELORIX_PROPERTY_ID property, BYTE verbose) {
    TextOut out(buffer, size);
    const WORD count = PelorixGetContentsElementsNum(value);
    // Tested before the type, so an empty value prints "{}" even if its type has no row or its
    // form is kSingle. The walks can therefore take the count to be at least 1.
    if (count == 0) {
        out.Put("{}");
        return out.Count();
    }
    const PELORIX_DATA_TYPE type = PelorixGetContentsType(value);
    const Dispatch* d = find_dispatch(type);
    // A type without a row has no known element size, so its buffer is not touched.
    if (d == nullptr) {
        out.Put("?");
        return out.Count();
    }
    const auto* start = static_cast<const uint8_t*>(PelorixGetContentsBufferPtr(value));
    // Without a buffer the size is taken as 0, whatever the descriptor says. start + bytes then
    // stays NULL and the walks find nothing to read, though the count may still be above 0.
    const size_t bytes = start != nullptr ? PelorixGetContentsBufferSize(value) : 0;
    const Context context{type, property, verbose, start, start + bytes};
    const bool list = is_list(*d, count, property);
    // The set writer tells the layout: strings of varying length are walked by the octets each one
    // takes, the rest by a fixed step.
    if (d->writeString != nullptr)
        write_strings(out, *d, list, count, context);
    else
        write_fixed(out, *d, list, count, context);
    return out.Count();
}

namespace {

// The console buffer of TxtPrintContents.
constexpr int32_t kConsoleBufferSize = 1024;
// Static storage, so the text takes no room on the stack; each call overwrites the text of the one
// before.
char consoleBuffer[kConsoleBufferSize];

} // namespace

void TxtPrintContents(const PELORIX_PROPERTY_CONTENTS* value, PELORIX_PROPERTY_ID property,
                      BYTE verbose) {
    // Leaves an empty string in place of the last call's text, in case nothing gets written.
    consoleBuffer[0] = '\0';
    CBacGeneral::PrintContents(consoleBuffer, kConsoleBufferSize, value, property, verbose);
    // fputs adds no line break, so the caller can go on in the same line.
    std::fputs(consoleBuffer, stdout);
    // Needed because the text may end without a line break, and a buffered stdout could hold it
    // back.
    std::fflush(stdout);
}
