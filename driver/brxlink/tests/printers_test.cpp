// The printers: primitive values, records, lists, character sets and event
// parameters, with the room each piece needs.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "BacTexts.h"

namespace {

// A value's text printed into a buffer of `size` bytes; also checks the
// returned count against the terminated text.
template <typename Print> std::string printed(int32_t size, Print&& print) {
    // The buffer is one byte longer than the size the printer is told, and that last byte holds
    // '#'. A printer that writes even one byte past its room, a terminator for instance, changes
    // it and fails the check below.
    std::vector<char> buffer(static_cast<size_t>(size) + 1, '#');
    const int32_t count = print(buffer.data(), size);
    // With no room at all a printer has no place for a terminator, so the buffer is not read as a
    // string and the count must be 0.
    const std::string text = size > 0 ? std::string(buffer.data()) : std::string();
    EXPECT_EQ(count, static_cast<int32_t>(text.size()));
    EXPECT_EQ(buffer[size], '#');
    return text;
}

// The property matters as much as the data: it selects the names of enumerated values and decides
// whether a single element is put in braces. Property 0 gives the plain form.
std::string contents(const PELORIX_PROPERTY_CONTENTS* value, PELORIX_PROPERTY_ID property = 0,
                     BYTE verbose = 0, int32_t size = 1024) {
    return printed(size, [&](char* b, int32_t s) {
        return CBacGeneral::PrintContents(b, s, value, property, verbose);
    });
}

// A descriptor over a caller array of elements.
template <typename Element>
PELORIX_PROPERTY_CONTENTS over(PELORIX_DATA_TYPE type, Element* elements, WORD count) {
    PELORIX_PROPERTY_CONTENTS value{};
    // The descriptor refers to the caller's array, so the array has to outlive it, and later
    // changes to the elements show in the next print. The bit string test relies on this.
    PelorixInitContentsToArray(&value, type, elements, sizeof(Element) * count, count);
    return value;
}

PELORIX_OBJECT_ID object_id(DWORD type, DWORD instance) {
    PELORIX_OBJECT_ID id{};
    PelorixInitObjectID(&id, type, instance);
    return id;
}

TEST(PrimitivePrinters, RoomOfNumbers) {
    auto unsigned_in = [](int32_t size) {
        return printed(
            size, [](char* b, int32_t s) { return CBacGeneral::PrintUnsigned(b, s, 4294967295u); });
    };
    // The room is checked against the widest number of the type, ten digits and a terminator,
    // which makes 11 bytes. One byte less gives an empty text, not a cut number.
    EXPECT_EQ(unsigned_in(10), "");
    EXPECT_EQ(unsigned_in(11), "4294967295");
    auto signed_in = [](int32_t size) {
        return printed(size, [](char* b, int32_t s) { return CBacGeneral::PrintSigned(b, s, -5); });
    };
    // The same rule with a sign: -2147483648 takes 11 characters and a terminator. Even -5, which
    // would fit in 3 bytes, is therefore refused at 11 and printed at 12.
    EXPECT_EQ(signed_in(11), "");
    EXPECT_EQ(signed_in(12), "-5");

    auto real_in = [](int32_t size, double value) {
        return printed(size,
                       [=](char* b, int32_t s) { return CBacGeneral::PrintReal(b, s, value); });
    };
    // A real needs 13 bytes whatever its value, so even the three letters of NAN are refused at
    // 12.
    EXPECT_EQ(real_in(12, 0.5), "");
    EXPECT_EQ(real_in(12, std::numeric_limits<double>::quiet_NaN()), "");
    EXPECT_EQ(real_in(13, std::numeric_limits<double>::quiet_NaN()), "NAN");
    EXPECT_EQ(real_in(13, -std::numeric_limits<double>::infinity()), "-INF");
    EXPECT_EQ(real_in(13, std::numeric_limits<double>::infinity()), "INF");
    EXPECT_EQ(real_in(13, 0.5), "0.5");
    // Reals keep six significant digits and switch to an exponent from a million upwards:
    // 123456789 becomes 1.23457e+08, so the text does not give back the exact value.
    EXPECT_EQ(real_in(13, 1000000.0), "1e+06");
    EXPECT_EQ(real_in(13, -1.5e-300), "-1.5e-300");
    EXPECT_EQ(real_in(13, 123456789.0), "1.23457e+08");
    // Any nonzero value counts as true, here 7. The letter and its terminator need two bytes, so
    // sizes 1 and 0 give an empty text.
    EXPECT_EQ(printed(2, [](char* b, int32_t s) { return CBacGeneral::PrintBoolean(b, s, 7); }),
              "T");
    EXPECT_EQ(printed(1, [](char* b, int32_t s) { return CBacGeneral::PrintBoolean(b, s, 0); }),
              "");
    EXPECT_EQ(printed(0, [](char* b, int32_t s) { return CBacGeneral::PrintBoolean(b, s, 0); }),
              "");
}

TEST(ContentsPrinter, EmptyUnknownAndSingleOrList) {
    EXPECT_EQ(contents(nullptr), "{}");
    uint32_t numbers[] = {7, 8, 9};
    auto none = over(PELORIX_DT_UNSIGNED, numbers, 0);
    EXPECT_EQ(contents(&none), "{}");
    // A type the printer does not render gives a bare question mark without braces. The log record
    // case gets the same answer, so the numbers behind it need not form a real record.
    auto unknown = over(0x101, numbers, 1);
    EXPECT_EQ(contents(&unknown), "?");
    auto log = over(PELORIX_DT_LOG_RECORD, numbers, 1);
    EXPECT_EQ(contents(&log), "?");

    auto one = over(PELORIX_DT_UNSIGNED, numbers, 1);
    // A single element stands bare unless the property is a list or array, as property 7 is below.
    // Several elements are put in braces even for property 0.
    EXPECT_EQ(contents(&one), "7");
    EXPECT_EQ(contents(&one, 7), "{7}");
    auto three = over(PELORIX_DT_UNSIGNED, numbers, 3);
    EXPECT_EQ(contents(&three), "{7,8,9}");

    // NULL elements have no data, so this descriptor gets a type and a count but no buffer. The
    // count alone yields the two entries.
    PELORIX_PROPERTY_CONTENTS nulls{};
    PelorixSetContentsType(&nulls, PELORIX_DT_NULL);
    PelorixSetContentsElementsNum(&nulls, 2);
    EXPECT_EQ(contents(&nulls), "{NULL,NULL}");

    BOOLEAN truth[] = {1};
    // One and the same boolean is printed under two properties, which shows that the braces come
    // from the property number and not from the descriptor.
    auto proxy = over(PELORIX_DT_BOOLEAN, truth, 1);
    EXPECT_EQ(contents(&proxy, 172), "{T}");
    EXPECT_EQ(contents(&proxy, 85), "T");

    PELORIX_OBJECT_ID device[] = {object_id(8, 1)};
    auto objects = over(PELORIX_DT_OBJECT_ID, device, 1);
    EXPECT_EQ(contents(&objects, 76), "{(device,1)}");
    EXPECT_EQ(contents(&objects, 75), "(device,1)");

    double reals[] = {1.5, -2};
    auto twoReals = over(PELORIX_DT_REAL, reals, 2);
    EXPECT_EQ(contents(&twoReals), "{1.5,-2}");

    // A count beyond what the buffer holds ends the list at the buffer.
    auto overcounted = over(PELORIX_DT_UNSIGNED, numbers, 3);
    // Only the count changes. The buffer still has 12 bytes, so elements at offsets 0, 4 and 8 are
    // printed and a fourth at offset 12 would lie outside.
    PelorixSetContentsElementsNum(&overcounted, 40);
    EXPECT_EQ(contents(&overcounted), "{7,8,9}");
}

TEST(ContentsPrinter, ConsoleFormWithoutLineEnd) {
    uint32_t instances[] = {70};
    auto eventType = over(PELORIX_DT_ENUMERATED, instances, 1);
    // Both calls write into one capture. The null value's "{}" follows the first text directly,
    // which proves that neither call adds a line end.
    testing::internal::CaptureStdout();
    TxtPrintContents(&eventType, 37, 1);
    TxtPrintContents(nullptr, 0, 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "proprietary-event-type-70 (70){}");
}

TEST(ContentsPrinter, EnumeratedValuesAndBitStrings) {
    // Present value 5 is outside the two binary states, so the text carries the number itself. The
    // verbose form appends the number in parentheses to known and unknown names alike.
    uint32_t five[] = {5};
    auto binary = over(PELORIX_DT_ENUMERATED, five, 1);
    EXPECT_EQ(contents(&binary, 85), "unknown-binary-PV-5");
    EXPECT_EQ(contents(&binary, 85, 1), "unknown-binary-PV-5 (5)");
    uint32_t seventy[] = {70};
    auto eventType = over(PELORIX_DT_ENUMERATED, seventy, 1);
    EXPECT_EQ(contents(&eventType, 37, 1), "proprietary-event-type-70 (70)");
    uint32_t active[] = {1};
    auto pv = over(PELORIX_DT_ENUMERATED, active, 1);
    EXPECT_EQ(contents(&pv, 85, 1), "active (1)");
    // Property 8 has no names for enumerated values, so the general form with the number is used.
    uint32_t three[] = {3};
    auto other = over(PELORIX_DT_ENUMERATED, three, 1);
    EXPECT_EQ(contents(&other, 8), "enumeration-3");
    // The value 1 that was "active" under property 85 is "pre-alarm" here: the property picks the
    // table of names. It also brings the braces of a list.
    EXPECT_EQ(contents(&pv, 166), "{pre-alarm}");

    PELORIX_BIT_STRING flags[1] = {};
    // Four bits, all false at first. The descriptor made next stays in use for the whole test
    // while the bits behind it change.
    PelorixInitBitString(&flags[0], 4);
    auto statusFlags = over(PELORIX_DT_BIT_STRING, flags, 1);
    EXPECT_EQ(contents(&statusFlags, 111, 1), "(F,F,F,F) ()");
    PelorixSetBitStringBit(&flags[0], 1, TRUE);
    EXPECT_EQ(contents(&statusFlags, 111, 1), "(F,T,F,F) (fault)");
    EXPECT_EQ(contents(&statusFlags, 111, 0), "(F,T,F,F)");
    PelorixSetBitStringBit(&flags[0], 3, TRUE);
    EXPECT_EQ(contents(&statusFlags, 111, 1), "(F,T,F,T) (fault|out-of-service)");
    // Initializing again clears bits 1 and 3 and makes the string six bits long. Bit 5 lies beyond
    // the four named status flags, so the verbose form names it by its position.
    PelorixInitBitString(&flags[0], 6);
    PelorixSetBitStringBit(&flags[0], 5, TRUE);
    EXPECT_EQ(contents(&statusFlags, 111, 1), "(F,F,F,F,F,T) (unknown-status-flag-5)");
}

TEST(ContentsPrinter, CharacterStrings) {
    char text[] = "abcdef";
    PELORIX_PROPERTY_CONTENTS one{};
    PelorixInitContentsToArray(&one, PELORIX_DT_STRING, text, sizeof text, 1);
    EXPECT_EQ(contents(&one), "\"abcdef\"");
    // The opening quote, six letters and a terminator need 8 bytes. At 7 the string is dropped
    // whole instead of being cut, and the freed room takes the closing quote. At 8 the letters fit
    // but that quote does not, and 9 holds everything.
    EXPECT_EQ(contents(&one, 0, 0, 7), "\"\"");
    EXPECT_EQ(contents(&one, 0, 0, 8), "\"abcdef");
    EXPECT_EQ(contents(&one, 0, 0, 9), "\"abcdef\"");
    EXPECT_EQ(contents(&one, 110), "{\"abcdef\"}");

    // The strings of a list lie one after another, each ended by its own terminator: 4, 3 and 5
    // bytes, 12 in all. The reader finds the next string only by passing the terminator before it.
    char states[] = "off\0on\0auto";
    PELORIX_PROPERTY_CONTENTS stateText{};
    PelorixInitContentsToArray(&stateText, PELORIX_DT_STRING, states, sizeof states, 3);
    EXPECT_EQ(contents(&stateText, 110), "{\"off\",\"on\",\"auto\"}");
    // The last string has no terminator within the buffer: it ends there.
    PelorixSetContentsBuffer(&stateText, states, sizeof states - 3);
    EXPECT_EQ(contents(&stateText, 110), "{\"off\",\"on\",\"au\"}");
    // Five bytes hold "off", its terminator and one letter. The list ends after two strings
    // although the count still says three.
    PelorixSetContentsBuffer(&stateText, states, 5);
    EXPECT_EQ(contents(&stateText, 110), "{\"off\",\"o\"}");
}

TEST(ContentsPrinter, OtherCharacterSets) {
    // The UCS-2 text below is expected as UTF-8 bytes, so the test needs a UTF-8 locale and stops
    // here if the system has none.
    ASSERT_NE(std::setlocale(LC_ALL, "C.UTF-8"), nullptr);
    // Bytes outside ASCII are not converted for this character set but shown as hexadecimal
    // escapes, so the text is the same in every locale.
    char latin[] = "caf\xE9";
    PELORIX_PROPERTY_CONTENTS value{};
    PelorixInitContentsToArray(&value, PELORIX_DT_STRING_88591, latin, sizeof latin, 1);
    EXPECT_EQ(contents(&value), "(ISO 8859-1) \"caf\\xE9\"");

    // Each character is printed as four bytes with the most significant first: 'a' gives three \0
    // and the letter, 0xE9 gives three \0 and an escape. The zero element ends the string and is
    // not printed.
    char32_t wide[] = {U'a', 0xE9, 0};
    PelorixInitContentsToArray(&value, PELORIX_DT_STRING_UCS4, wide, sizeof wide, 1);
    EXPECT_EQ(contents(&value), "(UCS-4) \"\\0\\0\\0a\\0\\0\\0\\xE9\"");

    // The pair 0xD83D 0xDE00 is joined into one character of four UTF-8 bytes. The 0xD800 after it
    // has no partner and is left out, and printing goes on with 'z'.
    char16_t utf16[] = {u'a', 0xE9, 0xD83D, 0xDE00, 0xD800, u'z', 0};
    PelorixInitContentsToArray(&value, PELORIX_DT_STRING_UCS2, utf16, sizeof utf16, 1);
    EXPECT_EQ(contents(&value), "(UCS-2) \"a\xC3\xA9\xF0\x9F\x98\x80z\"");

    // ESC $ @ switches to two-byte characters and ESC ( B switches back to ASCII. Everything from
    // the first escape to the end of the second is shown in hexadecimal, printable bytes such as
    // 0x30 too; only A and Z stay letters.
    char jis[] = "A\x1B\x24\x40\x30\x21\x1B\x28\x42Z";
    PelorixInitContentsToArray(&value, PELORIX_DT_STRING_JISC6226, jis, sizeof jis, 1);
    EXPECT_EQ(contents(&value), "(JIS C 6226) \"A\\x1B\\x24\\x40\\x30\\x21\\x1B\\x28\\x42Z\"");

    // The literal is split because 'b' is a hexadecimal digit and would otherwise be read as part
    // of \xA0. The text ends with a lead byte that has no second byte, so the terminator is
    // printed as its partner.
    char dbcsText[] = "a\x82\xA0"
                      "b\x83";
    PELORIX_DBCS_STRING dbcs[1] = {};
    PelorixInitDBCSString(&dbcs[0], 932, dbcsText);
    auto shiftJis = over(PELORIX_DT_STRING_DBCS, dbcs, 1);
    EXPECT_EQ(contents(&shiftJis), "(DBCS) (Code Page 932, \"a\\x82\\xA0b\\x83\\0\")");

    // Each string of a list repeats the name of the character set, and the count of two makes the
    // reader go on after the first terminator.
    char16_t two[] = {u'x', 0, u'y', 0};
    PelorixInitContentsToArray(&value, PELORIX_DT_STRING_UCS2, two, sizeof two, 2);
    EXPECT_EQ(contents(&value), "{(UCS-2) \"x\",(UCS-2) \"y\"}");
}

TEST(RecordPrinters, DatesTimesAndCalendars) {
    PELORIX_DATE date{};
    // Day 32 stands for the last day of the month. The day of the week stays unspecified until it
    // is set and prints as an asterisk.
    PelorixInitDate(&date, 2007, 2, 32);
    auto print_date = [&](int32_t size) {
        return printed(size,
                       [&](char* b, int32_t s) { return CBacGeneral::PrintDate(b, s, &date); });
    };
    EXPECT_EQ(print_date(64), "(*,last-day-of-month-February-2007)");
    PelorixInitDate(&date, 2007, 3, 5);
    PelorixSetDateDayOfWeek(&date, 1);
    EXPECT_EQ(print_date(64), "(Monday,05-March-2007)");
    // These are the values for "any" in a year, a month and a day; note that the month uses 0
    // where the others have all bits set.
    PelorixInitDate(&date, 0xFFFF, 0, 0xFF);
    EXPECT_EQ(print_date(64), "(*,*-*-*)");
    PelorixInitDate(&date, 12345, 1, 1);
    EXPECT_EQ(print_date(64), "(*,01-January-12345)");
    // Five bytes are the minimum room of a year, but 12345 needs six.
    EXPECT_EQ(print_date(19), "(*,01-January-)");
    // Fourteen characters precede the year, which leaves 6 of the 20 bytes. Five digits and the
    // terminator fill them, so the closing parenthesis is dropped. With 19 bytes the year is
    // dropped instead and the parenthesis fits.
    EXPECT_EQ(print_date(20), "(*,01-January-12345");

    PELORIX_TIME time{};
    PelorixInitTime(&time, 13, 5, 0, 0);
    EXPECT_EQ(printed(32, [&](char* b, int32_t s) { return CBacGeneral::PrintTime(b, s, &time); }),
              "13:05:00.00");
    // Each field has its own wildcard, and an asterisk replaces the two digits of that field only.
    PelorixInitTime(&time, 0xFF, 0xFF, 0xFF, 0xFF);
    EXPECT_EQ(printed(32, [&](char* b, int32_t s) { return CBacGeneral::PrintTime(b, s, &time); }),
              "*:*:*.*");

    PELORIX_WEEK_N_DAY weekNDay{};
    // A day of 0 is printed as ff, the form for any day; month 12 and week 1 become 0c and 01.
    PelorixInitWeekNDay(&weekNDay, 12, 1, 0);
    auto print_wnd = [&](int32_t size) {
        return printed(
            size, [&](char* b, int32_t s) { return CBacGeneral::PrintWeekNDay(b, s, &weekNDay); });
    };
    EXPECT_EQ(print_wnd(32), "X'0c01ff'");
    // 300 is 0x12c and prints with three digits, since two are only the minimum width. A field
    // with all bits set becomes ff.
    PelorixInitWeekNDay(&weekNDay, 300, 0xFFFFFFFF, 7);
    EXPECT_EQ(print_wnd(32), "X'12cff07'");
    // After X' three bytes are left. 12c needs four with its terminator and is skipped, ff fits
    // exactly, and nothing remains for 07.
    EXPECT_EQ(print_wnd(5), "X'ff");

    PELORIX_CALENDAR_ENTRY entry{};
    // The leading [0] in the expected text is the number of the chosen kind of entry, here a date.
    PelorixInitDate(&date, 0xFFFF, 12, 25);
    PelorixInitCalEntryDate(&entry, &date);
    EXPECT_EQ(printed(64, [&](char* b,
                              int32_t s) { return CBacGeneral::PrintCalendarEntry(b, s, &entry); }),
              "[0] (*,25-December-*)");

    PELORIX_DATE_TIME stamps[2] = {};
    PelorixSetDateTimeDate(&stamps[0], 2020, 1, 2);
    PelorixSetDateTimeTime(&stamps[0], 3, 4, 5, 6);
    PelorixSetDateTimeDate(&stamps[1], 2021, 1, 2);
    auto dateTimes = over(PELORIX_DT_DATE_TIME, stamps, 2);
    EXPECT_EQ(contents(&dateTimes), "{(*,02-January-2020),03:04:05.06}");
}

TEST(RecordPrinters, IdentifiersReferencesAndAddresses) {
    const PELORIX_OBJECT_ID proprietary = object_id(130, 5);
    EXPECT_EQ(
        printed(64,
                [&](char* b, int32_t s) { return CBacGeneral::PrintObjectID(b, s, &proprietary); }),
        "(proprietary-object-130,5)");

    const PELORIX_OBJECT_ID value3 = object_id(2, 3);
    PELORIX_OBJ_PROP_REFERENCE reference{};
    PelorixInitObjPropReference(&reference, &value3, 85);
    // An index of -1 means that the reference has no index, and the text then leaves it out. Index
    // 4 below is appended after the property.
    PelorixSetObjPropReferenceIndex(&reference, -1);
    auto print_reference = [&](BYTE verbose) {
        return printed(128, [&](char* b, int32_t s) {
            return CBacGeneral::PrintObjPropReference(b, s, &reference, verbose);
        });
    };
    EXPECT_EQ(print_reference(0), "{(analog-value,3),present-value}");
    // The verbose form adds the number to the property name only; the object type stays a plain
    // name.
    EXPECT_EQ(print_reference(1), "{(analog-value,3),present-value (85)}");
    PelorixSetObjPropReferenceIndex(&reference, 4);
    EXPECT_EQ(print_reference(0), "{(analog-value,3),present-value,4}");

    PELORIX_DEV_OBJ_PROP_REFERENCE devReference{};
    PelorixInitDevObjPropReference(&devReference, &value3, 600);
    PelorixSetDevObjPropReferenceIndex(&devReference, -1);
    const PELORIX_OBJECT_ID device = object_id(8, 77);
    // The device is printed first although it is set last: the text follows the order of the
    // fields, not that of the calls.
    PelorixCopyDevObjPropReferenceDevice(&devReference, &device);
    EXPECT_EQ(printed(128,
                      [&](char* b, int32_t s) {
                          return CBacGeneral::PrintDevObjPropReference(b, s, &devReference, 0);
                      }),
              "{(device,77),(analog-value,3),proprietary-property-600}");

    const BYTE mac[] = {0xC0, 0xA8, 0x01, 0x05, 0xBA, 0xC0};
    PELORIX_ADDRESS address{};
    // A local address has network number 0, which is printed ahead of the address bytes in
    // hexadecimal.
    PelorixInitAddrLocal(&address, mac, sizeof mac);
    EXPECT_EQ(
        printed(64, [&](char* b, int32_t s) { return CBacGeneral::PrintAddress(b, s, &address); }),
        "{0,X'c0a80105bac0'}");
    PELORIX_RECIPIENT recipient{};
    PelorixInitRecipientAddress(&recipient, &address);
    EXPECT_EQ(printed(64, [&](char* b,
                              int32_t s) { return CBacGeneral::PrintRecipient(b, s, &recipient); }),
              "[1] {0,X'c0a80105bac0'}");
    // This replaces the address kept in the same recipient; the number in brackets changes from 1
    // to 0 with the kind.
    PelorixInitRecipientDevice(&recipient, &device);
    EXPECT_EQ(printed(64, [&](char* b,
                              int32_t s) { return CBacGeneral::PrintRecipient(b, s, &recipient); }),
              "[0] (device,77)");
}

TEST(RecordPrinters, SchedulesPriorityArraysAndRawData) {
    double level[] = {21.5};
    PELORIX_PROPERTY_CONTENTS levelValue = over(PELORIX_DT_REAL, level, 1);
    PELORIX_TIME at{};
    PelorixInitTime(&at, 8, 0, 0, 0);
    PELORIX_TIME_VALUE entries[1] = {};
    // The schedule is a chain: the day refers to its entries, and each entry carries a time and a
    // value descriptor over the caller's number. All of them must stay alive until the print
    // below.
    PelorixInitTimeValue(&entries[0], &at, &levelValue);
    PELORIX_DAILY_SCHEDULE days[2] = {};
    PelorixSetDailyScheduleEntries(&days[0], entries, 1);
    PelorixInitDailySchedule(&days[1]);
    auto weekly = over(PELORIX_DT_DAILY_SCHEDULE, days, 2);
    // From outside in, the braces belong to the week, the day and the time with its value. A day
    // without entries is an empty pair of braces.
    EXPECT_EQ(contents(&weekly, 123), "{{{08:00:00.00,21.5}},{}}");

    PELORIX_PRI_ARRAY_ITEM items[3] = {};
    PelorixSetPriArrayItemNull(&items[0]);
    // The number 1 prints as "active", so an enumerated slot is named like a binary present value.
    PelorixSetPriArrayItemEnum(&items[1], 1);
    PelorixSetPriArrayItemReal(&items[2], 2.5);
    auto priorities = over(PELORIX_DT_PRI_ARRAY, items, 3);
    EXPECT_EQ(contents(&priorities, 87), "{NULL,active,2.5}");

    BYTE encoded[] = {0x91, 0x01};
    PELORIX_RAW_ASN1 raw[1] = {};
    PelorixInitRawASN1(&raw[0], encoded, sizeof encoded);
    auto rawValue = over(PELORIX_DT_RAW_ASN1, raw, 1);
    EXPECT_EQ(contents(&rawValue), "(ASN.1) X'9101'");
    // The text has 15 characters and needs 16 bytes. Raw data is printed whole or not at all, so 8
    // and 15 both give nothing, unlike a string, which may lose its closing quote.
    EXPECT_EQ(contents(&rawValue, 0, 0, 8), "");
    EXPECT_EQ(contents(&rawValue, 0, 0, 15), "");
    EXPECT_EQ(contents(&rawValue, 0, 0, 16), "(ASN.1) X'9101'");

    PELORIX_SCALE scales[1] = {};
    // An integer scale goes through the format of reals, which turns a million into 1e+06.
    PelorixInitScaleInt(&scales[0], 1000000);
    auto scale = over(PELORIX_DT_SCALE, scales, 1);
    EXPECT_EQ(contents(&scale), "1e+06");
}

TEST(EventParameters, BodiesByEventType) {
    PELORIX_EVENT_PARAMETER2 range{};
    // The bracketed number in the result is the event type, and the braces hold the parameters in
    // the order of this call.
    PelorixInitEP2UnsignedRange(&range, 10, 0, 100);
    auto print2 = [](const PELORIX_EVENT_PARAMETER2* p) {
        return printed(256, [&](char* b, int32_t s) {
            return CBacGeneral::PrintEventParameter2(b, s, p, 83, 0);
        });
    };
    EXPECT_EQ(print2(&range), "[11] {10,0,100}");

    // State 300 has no standard name and prints as proprietary with its number. The two arrays
    // become two separate lists inside the parameters.
    DWORD safetyAlarms[] = {2, 300};
    DWORD alarms[] = {3};
    const PELORIX_OBJECT_ID point = object_id(21, 1);
    PELORIX_DEV_OBJ_PROP_REFERENCE mode{};
    PelorixInitDevObjPropReference(&mode, &point, 160);
    PelorixSetDevObjPropReferenceIndex(&mode, -1);
    PELORIX_EVENT_PARAMETER2 lifeSafety{};
    PelorixInitEP2COLifeSafety(&lifeSafety, 5, safetyAlarms, 2, alarms, 1, &mode);
    EXPECT_EQ(
        print2(&lifeSafety),
        "[8] {5,{alarm,proprietary-life-safety-state-300},{fault},{(life-safety-point,1),mode}}");

    PELORIX_EVENT_PARAMETER2 outOfRange{};
    PelorixInitEP2OutOfRange(&outOfRange, 1, -5, 5.5, 0.5);
    EXPECT_EQ(print2(&outOfRange), "[5] {1,-5,5.5,0.5}");

    PELORIX_EVENT_PARAMETER2 bufferReady{};
    PelorixInitEP2BufferReady(&bufferReady, 8, 2);
    // Cutting four characters removes a one-digit event type, its brackets and the blank, so this
    // check leaves the number itself open.
    EXPECT_EQ(print2(&bufferReady).substr(4), "{8,2}");

    PELORIX_EP2_EXT_PARAM params[3] = {};
    // Extended parameters print as bare values of their own type, while the property states
    // further down each carry a number in brackets.
    PelorixInitEP2ExtParamNull(&params[0]);
    PelorixInitEP2ExtParamUnsigned(&params[1], 9);
    PelorixInitEP2ExtParamBoolean(&params[2], 1);
    PELORIX_EVENT_PARAMETER2 extended{};
    PelorixInitEP2Extended(&extended, 260, 4, params, 3);
    EXPECT_EQ(print2(&extended), "[9] {260,4,{NULL,9,T}}");

    PELORIX_PROP_STATES states[2] = {};
    PelorixSetPropStatesBinary(&states[0], 1);
    PelorixSetPropStatesUnsigned(&states[1], 4);
    PELORIX_EVENT_PARAMETER older[1] = {};
    PelorixInitEPCOState(&older[0], 30, states, 2);
    auto olderForm = over(PELORIX_DT_EVENT_PARAMETER, older, 1);
    EXPECT_EQ(contents(&olderForm, 83), "[1] {30,{[1] active,[11] 4}}");

    PELORIX_EVENT_PARAMETER2 unknown{};
    PelorixInitEP2UnsignedRange(&unknown, 1, 2, 3);
    const DWORD complexEventType = 6;
    // This overwrites the leading bytes of a valid parameter, which works only while the event
    // type is the first field and as wide as a DWORD. The printer has no body for type 6 and puts
    // a question mark there.
    std::memcpy(&unknown, &complexEventType, sizeof complexEventType);
    EXPECT_EQ(print2(&unknown), "[6] ?");
}

} // namespace
