// Printers of primitive values, dates and times, object identifiers,
// addresses, recipients and references.
#include <algorithm>
#include <cinttypes>
#include <cstdio>

#include "BacTexts.h"
#include "bacnet_numbers.h"
#include "client_numbers.h"
#include "special_values.h"
#include "value_writers.h"

namespace brxlink {

namespace {

// Floating-point classes of the API core.
constexpr DWORD kFinite = 3;

// WriteDate tests for 32 before it formats the day, so this value comes out in words and never as
// the number "32".
constexpr BYTE kLastDayOfMonth = 32;
// The week-n-day fields do not share one unspecified value: month and day use 0, the week uses all
// ones. That is why write_hex_field takes the value as an argument, and why a week of 0 prints as
// "00" while a month of 0 prints as "ff".
constexpr DWORD kUnspecifiedMonth = 0;
constexpr DWORD kUnspecifiedWeek = 0xFFFFFFFF;
constexpr DWORD kUnspecifiedDay = 0;
// Upper bound for both loops of WriteBitString, whatever bit count the record reports.
constexpr uint32_t kMaxPrintedBits = PELORIX_BIT_STRING_MAX_BITS;

// "%02d" of a date or time field, or "*" when unspecified.
void write_field(TextOut& out, BYTE value) {
    if (value == kUnspecifiedField) {
        out.Put("*");
        return;
    }
    char digits[8];
    // A BYTE has at most three digits, so the text and its zero byte fit in 8 chars. 7 gives "07";
    // a value above 99 is not cut and gives three digits.
    const int n = std::snprintf(digits, sizeof digits, "%02d", value);
    out.PutGenerated(std::string_view(digits, n), kTwoDigitRoom);
}

// A week-n-day field: two lowercase hex digits, "ff" when unspecified. A
// value above 0xff has more digits and is measured like any piece.
void write_hex_field(TextOut& out, DWORD value, DWORD unspecified) {
    // This test comes before the formatting because the unspecified value would otherwise print as
    // an ordinary number: month 0 as "00", and week 0xFFFFFFFF as eight digits.
    if (value == unspecified) {
        out.PutGenerated("ff", kHexFieldRoom);
        return;
    }
    char digits[12];
    // A 32-bit value takes at most eight hex digits, which fit in 12 chars with the zero byte. 3
    // gives "03" and 0x123 gives "123".
    const int n = std::snprintf(digits, sizeof digits, "%02" PRIx32, value);
    out.PutGenerated(std::string_view(digits, n), kHexFieldRoom);
}

// The name of an enumerated value, with its number when it is not standard.
void write_enum_name(TextOut& out, int32_t value, PELORIX_PROPERTY_ID property) {
    // The number follows the text directly, so a nonstandard value of 600 ends in "-600". Values
    // that share one text in TxtEnumString can still be told apart.
    out.Put(TxtEnumString(value, property));
    if (TxtIsNonStandard(value, property)) {
        out.Put("-");
        out.PutSigned(value);
    }
}

} // namespace

void WriteUnsigned(TextOut& out, uint32_t value) {
    out.PutUnsigned(value);
}

void WriteSigned(TextOut& out, int32_t value) {
    out.PutSigned(value);
}

// The class is settled before any formatting, so infinities and not-a-number get these fixed
// spellings instead of whatever the C library's printf would produce for them.
void WriteReal(TextOut& out, double value) {
    switch (PelorixFPClass(value)) {
    case kPlusInfinity:
        out.PutGenerated("INF", kRealRoom);
        break;
    case kMinusInfinity:
        out.PutGenerated("-INF", kRealRoom);
        break;
    case kNotANumber:
        out.PutGenerated("NAN", kRealRoom);
        break;
    case kFinite: {
        char text[64];
        // "%g" keeps six significant digits and drops trailing zeros: 21.50 gives "21.5", while
        // 1234567 gives "1.23457e+06". The text is therefore not exact enough to read every value
        // back unchanged.
        const int n = std::snprintf(text, sizeof text, "%g", value);
        out.PutGenerated(std::string_view(text, n), kRealRoom);
        break;
    }
    // A class other than the four above adds nothing to the text.
    default:
        break;
    }
}

// Any nonzero byte counts as true, not just 1. WriteBitString relies on this when it passes on the
// result of a bit test.
void WriteBoolean(TextOut& out, BYTE value) {
    out.Put(value != 0 ? "T" : "F");
}

// The verbose form adds the number in parentheses even when write_enum_name has already appended
// it, so a nonstandard 600 ends in "-600 (600)".
void WriteEnumerated(TextOut& out, int32_t value, PELORIX_PROPERTY_ID property, BYTE verbose) {
    write_enum_name(out, value, property);
    if (verbose != 0) {
        out.Put(" (");
        out.PutSigned(value);
        out.Put(")");
    }
}

// The first group shows each bit in order; the verbose group names the set bits, taking the bit's
// position as the enumerated value of property. Bits 1, 0, 1 give "(T,F,T)", and verbose adds the
// names of 0 and 2 joined by "|". An empty string gives "()", or "() ()" when verbose.
void WriteBitString(TextOut& out, const PELORIX_BIT_STRING* bits, PELORIX_PROPERTY_ID property,
                    BYTE verbose) {
    // Both loops run to this clamped count, so no bit at or beyond kMaxPrintedBits is tested.
    const uint32_t count = std::min(PelorixGetBitStringBitCount(bits), kMaxPrintedBits);
    out.Put("(");
    for (uint32_t bit = 0; bit < count; ++bit) {
        if (bit > 0)
            out.Put(",");
        WriteBoolean(out, PelorixTestBitStringBit(bits, bit));
    }
    out.Put(")");
    if (verbose == 0)
        return;
    out.Put(" (");
    // The bit number cannot tell whether a separator is due, since the first set bit may be at any
    // position. With only bits 4 and 6 set, the "|" goes before 6 alone.
    bool first = true;
    for (uint32_t bit = 0; bit < count; ++bit) {
        if (!PelorixTestBitStringBit(bits, bit))
            continue;
        if (!first)
            out.Put("|");
        first = false;
        write_enum_name(out, static_cast<int32_t>(bit), property);
    }
    out.Put(")");
}

// The octets a record holds: never more than its buffer has room for.
void WriteOctetString(TextOut& out, const PELORIX_OCTET_STRING* octets) {
    // The count and the buffer size are separate fields of the record. A count of 10 with a buffer
    // of 6 prints 6 octets, so nothing past the buffer is read.
    const DWORD count =
        std::min(PelorixGetOctetStringCount(octets), PelorixGetOctetStringBufferSize(octets));
    out.PutOctets(PelorixGetOctetStringBufferPtr(octets), count);
}

// Gives "(type,instance)". A nonstandard type gets its number as in write_enum_name, but its text
// comes from TxtObjTypeString: type 200, instance 5 ends in "-200,5)".
void WriteObjectID(TextOut& out, const PELORIX_OBJECT_ID* id) {
    const auto type = static_cast<int32_t>(PelorixGetObjectIDType(id));
    out.Put("(");
    out.Put(TxtObjTypeString(static_cast<PELORIX_OBJECT_TYPE>(type)));
    if (TxtIsNonStandard(type, bacnet::kKeyObjectType)) {
        out.Put("-");
        out.PutSigned(type);
    }
    out.Put(",");
    out.PutUnsigned(PelorixGetObjectIDInstNum(id));
    out.Put(")");
}

// Gives "(weekday,day-month-year)". Each part is printed by itself and the weekday is taken from
// the record, not worked out from the date, so a weekday that does not fit the date is shown as it
// stands.
void WriteDate(TextOut& out, const PELORIX_DATE* date) {
    out.Put("(");
    out.Put(TxtDayOfWeekString(static_cast<int32_t>(PelorixGetDateDayOfWeek(date))));
    out.Put(",");
    const BYTE day = PelorixGetDateDayOfMonth(date);
    if (day == kLastDayOfMonth)
        out.Put("last-day-of-month");
    else
        write_field(out, day);
    out.Put("-");
    out.Put(TxtMonthString(static_cast<int32_t>(PelorixGetDateMonth(date))));
    out.Put("-");
    // The year is printed as the record's accessor returns it, without padding. A WORD has at most
    // five digits, so 8 chars are enough.
    const WORD year = PelorixGetDateYear(date);
    if (year == kUnspecifiedYear) {
        out.Put("*");
    } else {
        char digits[8];
        const int n = std::snprintf(digits, sizeof digits, "%d", year);
        out.PutGenerated(std::string_view(digits, n), kYearRoom);
    }
    out.Put(")");
}

// Each field may be unspecified independently of the others: 9 hours, 5 minutes, 0 seconds and
// unspecified hundredths give "09:05:00.*".
void WriteTime(TextOut& out, const PELORIX_TIME* time) {
    write_field(out, PelorixGetTimeHour(time));
    out.Put(":");
    write_field(out, PelorixGetTimeMinute(time));
    out.Put(":");
    write_field(out, PelorixGetTimeSecond(time));
    out.Put(".");
    write_field(out, PelorixGetTimeHundredths(time));
}

void WriteDateTime(TextOut& out, const PELORIX_DATE_TIME* dateTime) {
    // The const is dropped just to call the Ptr accessors; the pointers they return go straight to
    // writers that take them as const. The other writers with a const_cast follow the same
    // pattern.
    auto* record = const_cast<PELORIX_DATE_TIME*>(dateTime);
    out.Put("{");
    WriteDate(out, PelorixGetDateTimeDatePtr(record));
    out.Put(",");
    WriteTime(out, PelorixGetDateTimeTimePtr(record));
    out.Put("}");
}

// Both ends are printed in record order and are not compared, so an end before its start appears
// as given.
void WriteDateRange(TextOut& out, const PELORIX_DATE_RANGE* range) {
    auto* record = const_cast<PELORIX_DATE_RANGE*>(range);
    out.Put("{");
    WriteDate(out, PelorixGetDateRangeStartDatePtr(record));
    out.Put(",");
    WriteDate(out, PelorixGetDateRangeEndDatePtr(record));
    out.Put("}");
}

// The three fields run together without separators inside X'...'. Month 3, unspecified week and
// day 1 give X'03ff01'.
void WriteWeekNDay(TextOut& out, const PELORIX_WEEK_N_DAY* value) {
    out.Put("X'");
    write_hex_field(out, PelorixGetWeekNDayMonth(value), kUnspecifiedMonth);
    write_hex_field(out, PelorixGetWeekNDayWeek(value), kUnspecifiedWeek);
    write_hex_field(out, PelorixGetWeekNDayDay(value), kUnspecifiedDay);
    out.Put("'");
}

void WriteCalendarEntry(TextOut& out, const PELORIX_CALENDAR_ENTRY* entry) {
    auto* record = const_cast<PELORIX_CALENDAR_ENTRY*>(entry);
    const DWORD tag = PelorixGetCalEntryTag(entry);
    // The tag is written before it is examined, so a choice with no case below still leaves its
    // tag in the text, followed by " ?".
    out.PutChoice(tag);
    out.Put(" ");
    // The tag decides which accessor is called; a member is fetched only when the tag says the
    // entry holds it.
    switch (tag) {
    case PELORIX_CAL_ENTRY_DATE:
        WriteDate(out, PelorixGetCalEntryDatePtr(record));
        break;
    case PELORIX_CAL_ENTRY_DATE_RANGE:
        WriteDateRange(out, PelorixGetCalEntryDateRangePtr(record));
        break;
    case PELORIX_CAL_ENTRY_WEEK_N_DAY:
        WriteWeekNDay(out, PelorixGetCalEntryWeekNDayPtr(record));
        break;
    default:
        out.Put("?");
        break;
    }
}

// Gives "{network,octets}", with the network number in decimal.
void WriteAddress(TextOut& out, const PELORIX_ADDRESS* address) {
    auto* record = const_cast<PELORIX_ADDRESS*>(address);
    out.Put("{");
    out.PutUnsigned(PelorixGetAddrNetworkNumber(address));
    out.Put(",");
    // The length field is held to the room of the MAC array, so a larger length in the record does
    // not make PutOctets read beyond it.
    const DWORD length = std::min<DWORD>(PelorixGetAddrMACLength(address), PELORIX_MAC_SIZE);
    out.PutOctets(PelorixGetAddrMACPtr(record), length);
    out.Put("}");
}

void WriteRecipient(TextOut& out, const PELORIX_RECIPIENT* recipient) {
    auto* record = const_cast<PELORIX_RECIPIENT*>(recipient);
    const DWORD tag = PelorixGetRecipientTag(recipient);
    // As in WriteCalendarEntry, the tag goes out first and an unknown one ends in "?" without
    // touching either member.
    out.PutChoice(tag);
    out.Put(" ");
    switch (tag) {
    case PELORIX_RECIPIENT_DEVICE:
        WriteObjectID(out, PelorixGetRecipientDevicePtr(record));
        break;
    case PELORIX_RECIPIENT_ADDRESS:
        WriteAddress(out, PelorixGetRecipientAddressPtr(record));
        break;
    default:
        out.Put("?");
        break;
    }
}

// The index appears only when it selects an element: index 3 adds ",3", and kWholeValue adds
// nothing, not even the comma. Both reference writers end with this part.
void WritePropertyAndIndex(TextOut& out, uint32_t property, int32_t index, BYTE verbose) {
    WriteEnumerated(out, static_cast<int32_t>(property), bacnet::kKeyPropertyId, verbose);
    if (index != kWholeValue) {
        out.Put(",");
        out.PutSigned(index);
    }
}

// Gives "{(type,instance),property}", with ",index" before the closing brace when one element is
// meant.
void WriteObjPropReference(TextOut& out, const PELORIX_OBJ_PROP_REFERENCE* reference,
                           BYTE verbose) {
    auto* record = const_cast<PELORIX_OBJ_PROP_REFERENCE*>(reference);
    out.Put("{");
    WriteObjectID(out, PelorixGetObjPropReferenceObjIDPtr(record));
    out.Put(",");
    WritePropertyAndIndex(out, PelorixGetObjPropReferencePropID(reference),
                          PelorixGetObjPropReferenceIndex(reference), verbose);
    out.Put("}");
}

void WriteDevObjPropReference(TextOut& out, const PELORIX_DEV_OBJ_PROP_REFERENCE* reference,
                              BYTE verbose) {
    auto* record = const_cast<PELORIX_DEV_OBJ_PROP_REFERENCE*>(reference);
    out.Put("{");
    // The device is optional and comes first. Without it the text has the same form as that of
    // WriteObjPropReference; with it there are two object identifiers, and the second is the
    // referenced object.
    if (PelorixIsDevObjPropReferenceDevPresent(reference)) {
        WriteObjectID(out, PelorixGetDevObjPropReferenceDevPtr(record));
        out.Put(",");
    }
    WriteObjectID(out, PelorixGetDevObjPropReferenceObjIDPtr(record));
    out.Put(",");
    WritePropertyAndIndex(out, PelorixGetDevObjPropReferencePropID(reference),
                          PelorixGetDevObjPropReferenceIndex(reference), verbose);
    out.Put("}");
}

} // namespace brxlink

using namespace brxlink;

namespace {

// A public printer: its writer on a text of its own in the caller's buffer.
template <typename Write> int32_t print(char* buffer, int32_t size, Write&& write) {
    // The text object lives for this one call, and its count is read only after the writer has
    // finished. Nested writers share it, so the result covers the whole record.
    TextOut out(buffer, size);
    write(out);
    return out.Count();
}

} // namespace

// The lambda captures the arguments by reference, which holds because print runs it before
// returning. The printers below work the same way.
int32_t CBacGeneral::PrintUnsigned(char* buffer, int32_t size, uint32_t value) {
    return print(buffer, size, [&](TextOut& out) { WriteUnsigned(out, value); });
}

int32_t CBacGeneral::PrintSigned(char* buffer, int32_t size, int32_t value) {
    return print(buffer, size, [&](TextOut& out) { WriteSigned(out, value); });
}

int32_t CBacGeneral::PrintReal(char* buffer, int32_t size, double value) {
    return print(buffer, size, [&](TextOut& out) { WriteReal(out, value); });
}

int32_t CBacGeneral::PrintBoolean(char* buffer, int32_t size, BYTE value) {
    return print(buffer, size, [&](TextOut& out) { WriteBoolean(out, value); });
}

// property matters only when verbose is nonzero, as only the names of the set bits depend on it.
int32_t CBacGeneral::PrintBitString(char* buffer, int32_t size, const PELORIX_BIT_STRING* bits,
                                    PELORIX_PROPERTY_ID property, BYTE verbose) {
    return print(buffer, size, [&](TextOut& out) { WriteBitString(out, bits, property, verbose); });
}

int32_t CBacGeneral::PrintObjectID(char* buffer, int32_t size, const PELORIX_OBJECT_ID* id) {
    return print(buffer, size, [&](TextOut& out) { WriteObjectID(out, id); });
}

int32_t CBacGeneral::PrintDate(char* buffer, int32_t size, const PELORIX_DATE* date) {
    return print(buffer, size, [&](TextOut& out) { WriteDate(out, date); });
}

int32_t CBacGeneral::PrintTime(char* buffer, int32_t size, const PELORIX_TIME* time) {
    return print(buffer, size, [&](TextOut& out) { WriteTime(out, time); });
}

int32_t CBacGeneral::PrintDateRange(char* buffer, int32_t size, const PELORIX_DATE_RANGE* range) {
    return print(buffer, size, [&](TextOut& out) { WriteDateRange(out, range); });
}

int32_t CBacGeneral::PrintWeekNDay(char* buffer, int32_t size, const PELORIX_WEEK_N_DAY* value) {
    return print(buffer, size, [&](TextOut& out) { WriteWeekNDay(out, value); });
}

int32_t CBacGeneral::PrintCalendarEntry(char* buffer, int32_t size,
                                        const PELORIX_CALENDAR_ENTRY* entry) {
    return print(buffer, size, [&](TextOut& out) { WriteCalendarEntry(out, entry); });
}

int32_t CBacGeneral::PrintAddress(char* buffer, int32_t size, const PELORIX_ADDRESS* address) {
    return print(buffer, size, [&](TextOut& out) { WriteAddress(out, address); });
}

int32_t CBacGeneral::PrintRecipient(char* buffer, int32_t size,
                                    const PELORIX_RECIPIENT* recipient) {
    return print(buffer, size, [&](TextOut& out) { WriteRecipient(out, recipient); });
}

// verbose affects the property identifier alone; the object identifier prints the same either way.
int32_t CBacGeneral::PrintObjPropReference(char* buffer, int32_t size,
                                           const PELORIX_OBJ_PROP_REFERENCE* reference,
                                           BYTE verbose) {
    return print(buffer, size,
                 [&](TextOut& out) { WriteObjPropReference(out, reference, verbose); });
}

int32_t CBacGeneral::PrintDevObjPropReference(char* buffer, int32_t size,
                                              const PELORIX_DEV_OBJ_PROP_REFERENCE* reference,
                                              BYTE verbose) {
    return print(buffer, size,
                 [&](TextOut& out) { WriteDevObjPropReference(out, reference, verbose); });
}

int32_t CBacGeneral::PrintEventParameter2(char* buffer, int32_t size,
                                          const PELORIX_EVENT_PARAMETER2* parameters,
                                          PELORIX_PROPERTY_ID property, BYTE verbose) {
    return print(buffer, size,
                 [&](TextOut& out) { WriteEventParameter2(out, parameters, property, verbose); });
}
