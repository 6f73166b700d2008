// Printers of the structured records that a property value can hold:
// schedules, special events, property values, destinations, time stamps,
// actions, read-access specifications and results, subscriptions and the
// accumulator's records.
#include <algorithm>

#include "BacTexts.h"
#include "bacnet_numbers.h"
#include "client_numbers.h"
#include "record_writers.h"

namespace brxlink {

namespace {

// Rooms of the raw encoded form: its prefix with the terminator.
constexpr std::string_view kRawPrefix = "(ASN.1) ";

// Drops const for the library getters that return a pointer into the record and want it writable.
// The printers only read through the result.
template <typename Record> Record* writable(const Record* record) {
    return const_cast<Record*>(record);
}

// An unsigned member printed only when it holds a value.
void write_optional_unsigned(TextOut& out, int32_t value, int32_t none) {
    // Writes no comma of its own. The caller places the separators, so a missing value leaves an
    // empty field and the later fields keep their positions.
    if (value != none)
        out.PutUnsigned(static_cast<uint32_t>(value));
}

// The loop shared by daily schedules and special events. The owner travels as const void* next to
// the function that knows its real type, so the two arguments must belong together; the compiler
// cannot check that pairing.
void write_time_values(TextOut& out, WORD count,
                       const PELORIX_TIME_VALUE* (*entry)(const void*, WORD), const void* owner,
                       PELORIX_PROPERTY_ID property, BYTE verbose) {
    WriteBraced(out, count, [&](uint32_t i) {
        WriteTimeValue(out, entry(owner, static_cast<WORD>(i)), property, verbose);
    });
}

// Casts the owner back to a daily schedule. Pass it to write_time_values only together with a
// PELORIX_DAILY_SCHEDULE.
const PELORIX_TIME_VALUE* schedule_entry(const void* owner, WORD index) {
    return PelorixGetDailyScheduleEntryPtr(static_cast<const PELORIX_DAILY_SCHEDULE*>(owner),
                                           index);
}

// The counterpart for special events, valid only when the owner is a PELORIX_SPECIAL_EVENT.
const PELORIX_TIME_VALUE* special_event_entry(const void* owner, WORD index) {
    return PelorixGetSpecEventEntryPtr(static_cast<const PELORIX_SPECIAL_EVENT*>(owner), index);
}

void write_error_texts(TextOut& out, DWORD errorClass, DWORD errorCode) {
    // The text functions take an error record, not two numbers, so a temporary one is built from
    // the class and code. It is zeroed first so that no member is left undefined.
    PELORIX_ERROR error{};
    PelorixInitErrorError(&error, errorClass, errorCode);
    out.Put("{");
    out.Put(TxtErrorClassString(&error));
    out.Put(",");
    out.Put(CBacGeneral::GetErrorCodeString(&error));
    out.Put("}");
}

void write_read_result_item(TextOut& out, const PELORIX_RPM_RESULT_ITEM* item, BYTE verbose) {
    const DWORD property = PelorixGetRPMResultItemID(item);
    const int32_t index = PelorixGetRPMResultItemIndex(item);
    out.Put("{");
    out.Put(TxtPropIDString(property));
    out.Put(",");
    // An absent index drops its comma as well, so an item has two or three fields:
    // "{property,value}" or "{property,index,value}". This differs from write_action_command,
    // where an absent index leaves an empty field.
    if (index != kWholeValue) {
        out.PutUnsigned(static_cast<uint32_t>(index));
        out.Put(",");
    }
    // The status tells whether the item holds a value or an error, and so which getters may be
    // used. An error prints as its own braced pair in the place of the value.
    if (PelorixGetRPMResultItemStatus(item) == PELORIX_RESULT_VALUE)
        WriteContents(out, PelorixGetRPMResultItemValuePtr(writable(item)), property, verbose);
    else
        write_error_texts(out, PelorixGetRPMResultItemErrClass(item),
                          PelorixGetRPMResultItemErrCode(item));
    out.Put("}");
}

// Nine fields in fixed order, with eight commas that are always written. With no device, index,
// priority or delay the text is "{,object,property,,value,,,quit,write}", so a reader can count
// commas to find a field.
void write_action_command(TextOut& out, const PELORIX_ACTION_COMMAND* command, BYTE verbose) {
    auto* record = writable(command);
    const DWORD property = PelorixGetActionCommandPropID(command);
    out.Put("{");
    // Only the identifier depends on this test. The comma after it is written either way, as for
    // the delay below.
    if (PelorixIsActionCommandDeviceIDPresent(command))
        WriteObjectID(out, PelorixGetActionCommandDeviceIDPtr(record));
    out.Put(",");
    WriteObjectID(out, PelorixGetActionCommandObjectIDPtr(record));
    out.Put(",");
    out.Put(TxtPropIDString(property));
    out.Put(",");
    // Index and priority mark absence by different values, kWholeValue and kNoPriority, so the two
    // must not be exchanged.
    write_optional_unsigned(out, PelorixGetActionCommandIndex(command), kWholeValue);
    out.Put(",");
    WriteContents(out, PelorixGetActionCommandValuePtr(record), property, verbose);
    out.Put(",");
    write_optional_unsigned(out, PelorixGetActionCommandPriority(command), kNoPriority);
    out.Put(",");
    if (PelorixIsActionCommandDelayPresent(command))
        out.PutUnsigned(PelorixGetActionCommandDelay(command));
    out.Put(",");
    WriteBoolean(out, PelorixGetActionCommandQuitFlag(command));
    out.Put(",");
    WriteBoolean(out, PelorixGetActionCommandWriteFlag(command));
    out.Put("}");
}

} // namespace

// Prints one slot of a priority array. Only four data types are handled, and any other type shows
// as "?".
void WritePriorityItem(TextOut& out, const PELORIX_PRI_ARRAY_ITEM* item) {
    switch (PelorixGetPriArrayItemTag(item)) {
    case PELORIX_DT_NULL:
        out.Put("NULL");
        break;
    case PELORIX_DT_UNSIGNED:
        out.PutUnsigned(PelorixGetPriArrayItemUnsigned(item));
        break;
    case PELORIX_DT_REAL:
        WriteReal(out, PelorixGetPriArrayItemReal(item));
        break;
    // No property is passed in, so an enumerated item is named as a binary present value.
    case PELORIX_DT_ENUMERATED:
        out.Put(TxtBinaryPVString(static_cast<int32_t>(PelorixGetPriArrayItemEnum(item))));
        break;
    default:
        out.Put("?");
        break;
    }
}

void WriteTimeValue(TextOut& out, const PELORIX_TIME_VALUE* value, PELORIX_PROPERTY_ID property,
                    BYTE verbose) {
    auto* record = writable(value);
    // The property belongs to the object that holds the schedule. It reaches WriteContents so that
    // the value prints as that property's value would.
    out.Put("{");
    WriteTime(out, PelorixGetTimeValueTimePtr(record));
    out.Put(",");
    WriteContents(out, PelorixGetTimeValueValuePtr(record), property, verbose);
    out.Put("}");
}

void WriteDailySchedule(TextOut& out, const PELORIX_DAILY_SCHEDULE* schedule,
                        PELORIX_PROPERTY_ID property, BYTE verbose) {
    // The schedule is given twice in effect: its count here, and itself as the owner that
    // schedule_entry casts back.
    write_time_values(out, PelorixGetDailyScheduleCount(schedule), schedule_entry, schedule,
                      property, verbose);
}

void WriteSpecialEvent(TextOut& out, const PELORIX_SPECIAL_EVENT* event,
                       PELORIX_PROPERTY_ID property, BYTE verbose) {
    auto* record = writable(event);
    // The tag says whether the period is a calendar entry held in the record or a reference to a
    // calendar object. Only the getter for that kind is called.
    const DWORD tag = PelorixGetSpecEventTag(event);
    out.Put("{");
    out.PutChoice(tag);
    out.Put(" ");
    if (tag == PELORIX_SPEC_EVENT_CAL_ENTRY)
        WriteCalendarEntry(out, PelorixGetSpecEventCalEntryPtr(record));
    else if (tag == PELORIX_SPEC_EVENT_CAL_REF)
        WriteObjectID(out, PelorixGetSpecEventCalRefPtr(record));
    else
        out.Put("?");
    // The time values and the priority follow even when the period was unknown and printed as "?",
    // so the event still has its three fields.
    out.Put(",");
    write_time_values(out, PelorixGetSpecEventCount(event), special_event_entry, event, property,
                      verbose);
    out.Put(",");
    out.PutSigned(PelorixGetSpecEventPriority(event));
    out.Put("}");
}

void WritePropertyValue(TextOut& out, const PELORIX_PROPERTY_VALUE* value, BYTE verbose) {
    const DWORD property = PelorixGetPropValuePropID(value);
    // The priority is read early but printed last. When it equals kNoPriority both the number and
    // its comma are left out, so the text ends right after the value.
    const int32_t priority = PelorixGetPropValuePriority(value);
    out.Put("{");
    WritePropertyAndIndex(out, property, PelorixGetPropValueIndex(value), verbose);
    out.Put(",");
    WriteContents(out, PelorixGetPropValueValuePtr(writable(value)), property, verbose);
    if (priority != kNoPriority) {
        out.Put(",");
        out.PutSigned(priority);
    }
    out.Put("}");
}

void WriteAddressBinding(TextOut& out, const PELORIX_ADDRESS_BINDING* binding) {
    auto* record = writable(binding);
    // A binding stands in round brackets, while the other records in this file use braces.
    out.Put("(");
    WriteObjectID(out, PelorixGetAdrBindingObjectIDPtr(record));
    out.Put(",");
    WriteAddress(out, PelorixGetAdrBindingAddressPtr(record));
    out.Put(")");
}

void WriteSetpointReference(TextOut& out, const PELORIX_SETPOINT_REF* reference, BYTE verbose) {
    out.Put("{");
    // An empty reference prints as "{}". The test comes first so that the property pointer is
    // asked for only when there is a reference.
    if (!PelorixIsSetpointRefEmpty(reference))
        WriteObjPropReference(out, PelorixGetSetpointRefPropertyPtr(writable(reference)), verbose);
    out.Put("}");
}

void WriteDestination(TextOut& out, const PELORIX_DESTINATION* destination, BYTE verbose) {
    auto* record = writable(destination);
    out.Put("{");
    // Weekday bits are not the value of the property being printed, so a special key stands in the
    // property argument. The transition bits at the end use event-enable in the same way.
    WriteBitString(out, PelorixGetDestinationDaysPtr(record), bacnet::kKeyWeekdayBits, verbose);
    out.Put(",");
    WriteTime(out, PelorixGetDestinationFromTimePtr(record));
    out.Put(",");
    WriteTime(out, PelorixGetDestinationToTimePtr(record));
    out.Put(",");
    // The recipient separates the time window before it from the process number, confirmation flag
    // and transitions after it. None of the seven fields is optional.
    WriteRecipient(out, PelorixGetDestinationRecipientPtr(record));
    out.Put(",");
    out.PutUnsigned(PelorixGetDestinationProcessID(destination));
    out.Put(",");
    WriteBoolean(out, PelorixGetDestinationConfFlag(destination));
    out.Put(",");
    WriteBitString(out, PelorixGetDestinationTransBitsPtr(record), PLX_PROP_EVENT_ENABLE, verbose);
    out.Put("}");
}

void WriteTimeStamp(TextOut& out, const PELORIX_TIME_STAMP* stamp) {
    auto* record = writable(stamp);
    const DWORD tag = PelorixGetTimeStampTag(stamp);
    // The choice is written before the value because a time, a sequence number and a date with
    // time are different kinds of stamp. An unknown kind keeps its number and shows "?" for the
    // value.
    out.PutChoice(tag);
    out.Put(" ");
    switch (tag) {
    case PELORIX_TIME_STAMP_TIME:
        WriteTime(out, PelorixGetTimeStampTimePtr(record));
        break;
    case PELORIX_TIME_STAMP_SEQ_NUMBER:
        out.PutUnsigned(PelorixGetTimeStampSeqNumber(stamp));
        break;
    case PELORIX_TIME_STAMP_DATE_TIME:
        WriteDateTime(out, PelorixGetTimeStampDateTimePtr(record));
        break;
    default:
        out.Put("?");
        break;
    }
}

void WriteDevObjReference(TextOut& out, const PELORIX_DEV_OBJ_REFERENCE* reference) {
    auto* record = writable(reference);
    out.Put("{");
    // The comma belongs to the device, so the text is "{device,object}" or, without a device, just
    // "{object}".
    if (PelorixIsDevObjReferenceDevPresent(reference)) {
        WriteObjectID(out, PelorixGetDevObjReferenceDevPtr(record));
        out.Put(",");
    }
    WriteObjectID(out, PelorixGetDevObjReferenceObjIDPtr(record));
    out.Put("}");
}

void WriteClientCOV(TextOut& out, const PELORIX_CLIENT_COV* increment) {
    // Any type other than a real increment prints as "NULL", including one this code does not
    // know.
    if (PelorixGetClientCOVType(increment) == PELORIX_CLIENT_COV_REAL)
        WriteReal(out, PelorixGetClientCOVIncValue(increment));
    else
        out.Put("NULL");
}

void WriteActionList(TextOut& out, const PELORIX_ACTION_LIST* list, BYTE verbose) {
    // The index is narrowed to WORD because the list getter takes one.
    WriteBraced(out, PelorixGetActionListCommandCount(list), [&](uint32_t i) {
        write_action_command(out, PelorixGetActionListCommandPtr(list, static_cast<WORD>(i)),
                             verbose);
    });
}

void WriteReadAccessSpec(TextOut& out, const PELORIX_RPM_HOOK_LIST* spec, BYTE verbose) {
    const DWORD count = PelorixGetRPMHookListItemCount(spec);
    out.Put("{");
    WriteObjectID(out, PelorixGetRPMHookListObjectIDPtr(writable(spec)));
    out.Put(",");
    // The null test stops the loop from asking for items of a spec that is not there. Both index
    // and count are DWORD here, so nothing is narrowed. The comma between items is written only
    // from the second item on, as the one after the object is already out.
    for (DWORD i = 0; spec != nullptr && i < count; ++i) {
        if (i > 0)
            out.Put(",");
        out.Put("{");
        WritePropertyAndIndex(out, PelorixGetRPMHookListItemID(spec, i),
                              PelorixGetRPMHookListItemIndex(spec, i), verbose);
        out.Put("}");
    }
    out.Put("}");
}

void WriteReadAccessResult(TextOut& out, const PELORIX_RPM_HOOK_RESULT_LIST* result, BYTE verbose) {
    const DWORD count = PelorixGetRPMHookResultListCount(result);
    out.Put("{");
    WriteObjectID(out, PelorixGetRPMHookResultListObjectIDPtr(writable(result)));
    // Each item brings its own leading comma, so a result without items prints as "{object}".
    // Items are printed in the order the record holds them.
    for (DWORD i = 0; result != nullptr && i < count; ++i) {
        out.Put(",");
        write_read_result_item(out, PelorixGetRPMHookResultListItemPtr(result, i), verbose);
    }
    out.Put("}");
}

void WriteCOVSubscription(TextOut& out, const PELORIX_COV_SUBS* subscription, BYTE verbose) {
    auto* record = writable(subscription);
    // Points to the recipient part inside the subscription and is used for both the recipient and
    // its process number. These two are printed in an inner pair of braces, as one field of the
    // subscription.
    PELORIX_RECIP_PROCESS* recipient = PelorixGetCOVSubsRecipientPtr(record);
    out.Put("{");
    out.Put("{");
    WriteRecipient(out, PelorixGetRecipProcessRecipPtr(recipient));
    out.Put(",");
    out.PutUnsigned(PelorixGetRecipProcessID(recipient));
    out.Put("}");
    out.Put(",");
    WriteObjPropReference(out, PelorixGetCOVSubsMonitoredPropPtr(record), verbose);
    out.Put(",");
    WriteBoolean(out, PelorixGetCOVSubsConfFlag(subscription));
    out.Put(",");
    out.PutUnsigned(PelorixGetCOVSubsTimeRemaining(subscription));
    // The increment is optional and last, so it is left out together with its comma and no other
    // field moves.
    if (PelorixIsCOVSubsIncrementPresent(subscription)) {
        out.Put(",");
        WriteReal(out, PelorixGetCOVSubsIncrement(subscription));
    }
    out.Put("}");
}

void WriteAccumulatorRecord(TextOut& out, const PELORIX_ACCUMULATOR_RECORD* record,
                            PELORIX_PROPERTY_ID property, BYTE verbose) {
    out.Put("{");
    WriteDateTime(out, PelorixGetAccRecTimestampPtr(writable(record)));
    out.Put(",");
    out.PutUnsigned(PelorixGetAccRecPresentValue(record));
    out.Put(",");
    out.PutUnsigned(PelorixGetAccRecAccumulatedValue(record));
    out.Put(",");
    // The status is an enumeration, so it needs the caller's property to find its names. The two
    // counts before it are plain unsigned numbers.
    WriteEnumerated(out, static_cast<int32_t>(PelorixGetAccRecAccumulatorStatus(record)), property,
                    verbose);
    out.Put("}");
}

void WritePrescale(TextOut& out, const PELORIX_PRESCALE* prescale) {
    out.Put("{");
    out.PutUnsigned(PelorixGetPrescaleMultiplier(prescale));
    out.Put(",");
    out.PutUnsigned(PelorixGetPrescaleModuloDivide(prescale));
    out.Put("}");
}

void WriteScale(TextOut& out, const PELORIX_SCALE* scale) {
    // The type selects which of the two scale members is read.
    switch (PelorixGetScaleType(scale)) {
    case PELORIX_SCALE_FLOAT:
        WriteReal(out, PelorixGetScaleFloatScale(scale));
        break;
    case PELORIX_SCALE_INTEGER:
        // Converted to double so that an integer scale goes through WriteReal like a float one.
        WriteReal(out, static_cast<double>(PelorixGetScaleIntegerScale(scale)));
        break;
    default:
        out.Put("?");
        break;
    }
}

// The prefix and the octet form, or nothing at all when either does not fit.
void WriteRawData(TextOut& out, const PELORIX_RAW_ASN1* raw) {
    // The position to return to. PutOctets and Put give no result that is checked here, so growth
    // of the count is the sign that a piece was taken.
    const int32_t before = out.Count();
    out.Put(kRawPrefix);
    const int32_t afterPrefix = out.Count();
    out.PutOctets(PelorixGetRawASN1DataPtr(raw), PelorixGetRawASN1DataLength(raw));
    // Undoes a half-written form. If the count goes from 40 to 48 with the prefix and stays at 48
    // after the octets, the text is cut back to 40. The same happens when the prefix itself added
    // nothing.
    if (afterPrefix == before || out.Count() == afterPrefix)
        out.Truncate(before);
}

} // namespace brxlink
