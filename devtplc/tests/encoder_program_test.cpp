// Values as the encoder writes them into the template: the octets of each
// type, the fixed areas the server steps through, and the errors and warnings
// of values it refuses or truncates.
#include <gtest/gtest.h>

#include <algorithm>

#include "devtplc_run.h"

namespace devtplc_test {
namespace {

// An object of the type whose third property (array "o1p2") is the one given.
struct Vector {
    // Written as it appears in a description; it becomes the type part of the object identifier.
    const char* type;
    std::string property;
    // The complete array is compared, so the zero fill after a value has to be listed as well.
    Octets octets;
};

Octets Repeat(const Octets& part, int times) {
    Octets all;
    for (int i = 0; i < times; ++i)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

Octets Concat(std::initializer_list<Octets> parts) {
    Octets all;
    for (const auto& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// Builds the expected form of a character string property: tag and length, character set octet
// 0x00, the text, then zeros up to the area. The length counts the character set octet, so "abc"
// gives 0x74, while "abcd" has length 5, which no longer fits the tag octet and gives 0x75, 0x05.
// The area must hold header and text, or the resize would cut the text.
Octets String(const std::string& text, size_t area) {
    Octets o = text.size() + 1 <= 4 ? Octets{static_cast<uint8_t>(0x71 + text.size())}
                                    : Octets{0x75, static_cast<uint8_t>(text.size() + 1)};
    o.push_back(0x00);
    o.insert(o.end(), text.begin(), text.end());
    o.resize(area, 0);
    return o;
}

// "(T,T,...)" with the number of bits.
std::string BitList(int bits) {
    // The text starts with one T and the loop adds the rest, so the number of bits must be at
    // least 1.
    std::string text = "(T";
    for (int i = 1; i < bits; ++i)
        text += ",T";
    return text + ")";
}

class Encoder : public ::testing::Test {
protected:
    Outcome Compile(const char* type, const std::string& property) {
        return ws.Compile(Description(Object(type, property)));
    }
    Workspace ws;
};

// A value is written in its shortest form and then filled with zeros to the size fixed by its
// property: 5 becomes 21 05 00 00 00 as a multistate present-value, whereas priority-for-writing
// takes two octets in total. A '?' gives 0 for numbers, F for bits, 0xFF for the parts of a date
// or time, and an empty text for strings. Arrays start with a two-octet count, low octet first,
// and their elements have equal areas, so a NULL in an analog priority array still takes five
// octets.
TEST_F(Encoder, PrimitivesInTheirFixedAreas) {
    // The high half of the first octet is the type and the low half the length. (T,f,?,t) gives 82
    // 04 90: two octets follow, four bits are unused, and the bits are 1001. The device identifier
    // is 8 shifted left by 22 bits plus 4194303, or 02 3F FF FF. In the date, 2027 - 1900 = 0x7F,
    // 0x0D means odd months, 0x20 the last day and 0x02 Tuesday. The event-parameters value starts
    // with its length, 0x13 = 19, the number of octets after the first four.
    const Vector cases[] = {
        {"multistate-value", "present-value: 5", {0x21, 0x05, 0x00, 0x00, 0x00}},
        {"multistate-value", "present-value: 4294967295", {0x24, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"multistate-value", "present-value: ?", {0x21, 0x00, 0x00, 0x00, 0x00}},
        {"loop", "priority-for-writing: 16", {0x21, 0x10}},
        {"device", "vendor-identifier: 260", {0x22, 0x01, 0x04}},
        {"device", "utc-offset: -1", {0x31, 0xFF, 0x00, 0x00, 0x00}},
        {"device", "utc-offset: -2147483648", {0x34, 0x80, 0x00, 0x00, 0x00}},
        {"analog-value", "present-value: 1.0", {0x44, 0x3F, 0x80, 0x00, 0x00}},
        {"analog-value", "present-value: 16777216", {0x44, 0x4B, 0x80, 0x00, 0x00}},
        {"analog-value", "present-value: -1.5e-2", {0x44, 0xBC, 0x75, 0xC2, 0x8F}},
        {"analog-value", "present-value: -2E+3", {0x44, 0xC4, 0xFA, 0x00, 0x00}},
        {"analog-value", "present-value: -INF", {0x44, 0xFF, 0x80, 0x00, 0x00}},
        {"analog-value", "present-value: NaN", {0x44, 0x7F, 0xFF, 0xFF, 0xFF}},
        {"analog-value", "present-value: 1e-40", {0x44, 0x00, 0x01, 0x16, 0xC2}},
        {"analog-value", "status-flags: (F,F,F,F)", {0x82, 0x04, 0x00}},
        {"analog-value", "status-flags: (T,f,?,t)", {0x82, 0x04, 0x90}},
        {"analog-value", "out-of-service: t", {0x11}},
        {"analog-value", "event-state: high-limit", {0x91, 0x03}},
        {"analog-value", "units: psi-per-degree-Fahrenheit", {0x91, 0x66}},
        {"device",
         "local-date: (tuesday, last-day-of-month-odd-months-2027)",
         {0xA4, 0x7F, 0x0D, 0x20, 0x02}},
        {"device", "local-date: (?, ?-?-?)", {0xA4, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"device", "local-time: 23:59:?.?", {0xB4, 0x17, 0x3B, 0xFF, 0xFF}},
        {"device", "local-time: ?", {0xB4, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"device", "object-list: {(device, 4194303)}", {0x01, 0x00, 0xC4, 0x02, 0x3F, 0xFF, 0xFF}},
        {"device",
         "protocol-object-types-supported: (F,F,F,F,F,F,F,F,T,F,F,F,F,F,F,F,F,F,F,F,F,F,F,F,F)",
         {0x85, 0x05, 0x07, 0x00, 0x80, 0x00, 0x00}},
        {"device", "protocol-services-supported: ?", Concat({{0x85, 0x06, 0x00}, Octets(5, 0)})},
        {"analog-value", "description: \"abc\"", String("abc", 101)},
        {"analog-value", "description: \"abcd\"", String("abcd", 103)},
        {"analog-value", "description: ?", String("", 101)},
        {"analog-output",
         "priority-array: {NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,"
         "NULL,NULL,NULL,NULL,NULL}",
         Concat({{0x10, 0x00}, Octets(16 * 5, 0x00)})},
        {"binary-output", "priority-array: {?,?,?,?,?,?,?,active,?,?,?,?,?,?,?,?}",
         Concat({{0x10, 0x00}, Repeat({0x00, 0x00}, 7), {0x91, 0x01}, Repeat({0x00, 0x00}, 8)})},
        {"multistate-value", "state-text: {\"on\", \"auto\"}",
         Concat({{0x02, 0x00}, String("on", 103), String("auto", 103)})},
        {"device", "object-list: ?", {0x00, 0x00}},
        {"event-enrollment", "event-parameters: ?", {0x13, 0x00, 0x00, 0x00, 0x5E, 0x09, 0x00, 0x1C,
                                                     0x00, 0x00, 0x00, 0x00, 0x2C, 0x00, 0x00, 0x00,
                                                     0x00, 0x3C, 0x00, 0x00, 0x00, 0x00, 0x5F}},
        {"event-enrollment", "recipient: NULL", {0x01, 0x00, 0x00, 0x00, 0x00}},
        {"event-enrollment",
         "recipient: [0] (device, 9)",
         {0x05, 0x00, 0x00, 0x00, 0x0C, 0x02, 0x00, 0x00, 0x09}},
        {"trend-log", "client-cov-increment: NULL", {0x00}},
        {"device", "device-address-binding: { ? (device, 1) }", {0x00, 0x00, 0x00, 0x00}},
    };
    for (const auto& c : cases) {
        const Outcome run = Compile(c.type, c.property);
        // Stops the test at the first case that does not compile, since there would be no array to
        // compare.
        ASSERT_EQ(run.exitCode, 0) << c.property << "\n" << run.console;
        EXPECT_EQ(ArrayOctets(run.source, "o1p2"), c.octets) << c.property;
    }
}

// These values vary in size, so they are preceded by a four-octet length, low octet first, instead
// of being filled up. A list has one length for its whole content and no count, while an array has
// a count and then a length for each element. For example, event-time-stamps begins with 03 00,
// and its first element is 02 00 00 00 19 07. A list whose first item is '?' has length 0, and
// whatever follows up to the closing brace is skipped.
TEST_F(Encoder, ConstructedValues) {
    // In an action, the object type from [1] and the property from [2] decide how [4] is read, so
    // utc-offset makes it a signed integer. 128 needs two octets, 00 80, because 80 alone would be
    // negative; -129 is FF 7F and -1 is just FF, which shortens the element from 14 octets to 13.
    // Members left out, such as [3], write nothing. In date-list, 0C is context tag 0 with four
    // octets and 2B is context tag 2 with three, so the total is 5 + 4 = 9.
    const Vector cases[] = {
        // Integers inside another value take their minimal form.
        {"command",
         "action: {{[0] {{[1] (device, 1), [2] utc-offset, [4] 128}}}}",
         {0x01, 0x00, 0x0E, 0x00, 0x00, 0x00, 0x0E, 0x1C, 0x02, 0x00,
          0x00, 0x01, 0x29, 0x77, 0x4E, 0x32, 0x00, 0x80, 0x4F, 0x0F}},
        {"command",
         "action: {{[0] {{[1] (device, 1), [2] utc-offset, [4] -129}}}}",
         {0x01, 0x00, 0x0E, 0x00, 0x00, 0x00, 0x0E, 0x1C, 0x02, 0x00,
          0x00, 0x01, 0x29, 0x77, 0x4E, 0x32, 0xFF, 0x7F, 0x4F, 0x0F}},
        {"command",
         "action: {{[0] {{[1] (device, 1), [2] utc-offset, [4] -1}}}}",
         {0x01, 0x00, 0x0D, 0x00, 0x00, 0x00, 0x0E, 0x1C, 0x02, 0x00, 0x00, 0x01, 0x29, 0x77, 0x4E,
          0x31, 0xFF, 0x4F, 0x0F}},
        // An array index picks one element of the property the value is typed by.
        {"command",
         "action: {{[0] {{[1] (analog-output, 1), [2] priority-array, [3] 8, [4] NULL, [5] 8}}}}",
         {0x01, 0x00, 0x10, 0x00, 0x00, 0x00, 0x0E, 0x1C, 0x00, 0x40, 0x00,
          0x01, 0x29, 0x57, 0x39, 0x08, 0x4E, 0x00, 0x4F, 0x59, 0x08, 0x0F}},
        {"calendar",
         "date-list: {[0] (?, 25-december-?), [2] ?}",
         {0x09, 0x00, 0x00, 0x00, 0x0C, 0xFF, 0x0C, 0x19, 0xFF, 0x2B, 0xFF, 0xFF, 0xFF}},
        {"calendar", "date-list: ?", {0x00, 0x00, 0x00, 0x00}},
        {"calendar", "date-list: {?, anything [ at ] all}", {0x00, 0x00, 0x00, 0x00}},
        {"accumulator", "scale: [1] -1", {0x02, 0x00, 0x00, 0x00, 0x19, 0xFF}},
        {"device", "last-restore-time: ?", {0x05, 0x00, 0x00, 0x00, 0x0C, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"device",
         "last-restore-time: [2] {(monday, 1-january-2000), 12:00:00.00}",
         {0x0C, 0x00, 0x00, 0x00, 0x2E, 0xA4, 0x64, 0x01, 0x01, 0x01, 0xB4, 0x0C, 0x00, 0x00, 0x00,
          0x2F}},
        {"analog-value",
         "event-time-stamps: {[1] 7, ?, [0] 1:2:3.4}",
         {0x03, 0x00, 0x02, 0x00, 0x00, 0x00, 0x19, 0x07, 0x05, 0x00, 0x00, 0x00, 0x0C,
          0xFF, 0xFF, 0xFF, 0xFF, 0x05, 0x00, 0x00, 0x00, 0x0C, 0x01, 0x02, 0x03, 0x04}},
        {"loop",
         "manipulated-variable-reference: {[0] (analog-output, 1), [1] present-value}",
         {0x07, 0x00, 0x00, 0x00, 0x0C, 0x00, 0x40, 0x00, 0x01, 0x19, 0x55}},
        {"event-enrollment",
         "recipient: [1] {1, X'0A0B0C0D0E0F'}",
         {0x0C, 0x00, 0x00, 0x00, 0x1E, 0x21, 0x01, 0x65, 0x06, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F,
          0x1F}},
    };
    for (const auto& c : cases) {
        const Outcome run = Compile(c.type, c.property);
        ASSERT_EQ(run.exitCode, 0) << c.property << "\n" << run.console;
        EXPECT_EQ(ArrayOctets(run.source, "o1p2"), c.octets) << c.property;
    }
}

struct Refused {
    const char* type;
    std::string property;
    std::string message; // after "<line> Error: "
};

TEST_F(Encoder, RefusedValues) {
    // Many numbers lie one past a limit: 4194304 needs 23 bits where an instance has 22, and
    // 65536, 256 and 4294967296 exceed two, one and four octets. 18446744073709551617 is 2^64 + 1,
    // which would wrap around to 1 in 64-bit arithmetic, so the overflow has to be noticed while
    // the digits are read. Year 2155 would be stored as 255, the octet that stands for an
    // unspecified year. A semicolon does not end a token, so 'F;F' is reported as one bit value.
    // Sequence members must come in tag order, so [0] after [1] is refused.
    const Refused cases[] = {
        {"analog-value", "present-value: 1e", "Invalid Real value '1e'"},
        {"analog-value", "status-flags: (F,F,F)", "bit string is too short"},
        {"analog-value", "status-flags: (F,F,F,F,F)", "bit string is too long"},
        {"analog-value", "status-flags: (F,F,F,F]", ") Expected"},
        {"analog-value", "status-flags: (F;F,F,F)", "Invalid Bit value 'F;F'"},
        {"analog-value", "status-flags: F", "( Expected"},
        {"analog-value", "out-of-service: yes", "Invalid Boolean value 'yes'"},
        {"analog-value", "event-state: 3", "Unknown Enumerated value '3'"},
        {"analog-value", "description: abc", "\" Expected"},
        {"device", "object-identifier: (device, 4194304)",
         "Instance number '4194304' is out of range"},
        {"device", "object-list: {(device, x)}", "Invalid instance number 'x'"},
        {"device", "object-list: {(gadget, 1)}", "Unknown object type 'gadget'"},
        {"device", "object-list: {(device 1)}", ", Expected"},
        {"device", "vendor-identifier: 65536", "Number '65536' is too big"},
        {"device", "database-revision: 4294967296", "Number '4294967296' is too big"},
        {"device", "database-revision: 18446744073709551617",
         "Number '18446744073709551617' is too big"},
        {"device", "database-revision: -1", "Invalid Unsigned value '-1'"},
        {"device", "utc-offset: 2147483648", "Number '2147483648' is too big"},
        {"device", "utc-offset: 1.5", "Invalid Integer value '1.5'"},
        {"loop", "priority-for-writing: 256", "Number '256' is too big"},
        {"device", "local-date: (someday, 1-1-2000)", "Unknown day of week 'someday'"},
        {"device", "local-date: (monday, 1-1)", "- Expected"},
        {"device", "local-date: (monday, 32-1-2000)", "Invalid day of month '32'"},
        {"device", "local-date: (monday, 1-smarch-2000)", "Unknown month 'smarch'"},
        {"device", "local-date: (monday, 1-may-2155)", "Invalid year '2155'"},
        {"device", "local-date: (monday, 1-january-2000", ") Expected"},
        {"device", "local-time: 24:00:00.00", "Invalid hour '24'"},
        {"device", "local-time: 12:60:00.00", "Invalid minute '60'"},
        {"device", "local-time: 12:00:00", ". Expected"},
        {"device", "local-time: 12:00:00.100", "Invalid hundredths '100'"},
        {"device", "local-time: 12 00", ": Expected"},
        {"calendar", "date-list: {[2] X'FFFF'}", "Invalid Hexadecimal value 'X'FFFF''"},
        {"calendar", "date-list: {[2] X'FFFFGG'}", "Invalid Hexadecimal value 'X'FFFFGG''"},
        {"calendar", "date-list: {[2] XFFFFFF}", "' Expected"},
        {"calendar", "date-list: {[3] ?}", "Incorrect Context Tag value [3]"},
        {"calendar", "date-list: {[x] ?}", "Invalid Context Tag"},
        {"calendar", "date-list: {[15] ?}", "Context Tag value '15' is too big"},
        {"calendar", "date-list: {[0 ?}", "] Expected"},
        {"calendar", "date-list: {(monday, 1-1-2000)}", "Missing Context Tag"},
        {"calendar", "date-list: {[0] ? [1] ?}", ", Expected"},
        {"calendar", "date-list: [0] ?", "{ Expected"},
        {"loop", "manipulated-variable-reference: {[1] present-value, [0] (device, 1)}",
         "Incorrect Context Tag value [0]"},
        {"loop", "manipulated-variable-reference: {[2] 1, [3] 1}", "Sequence is too long"},
        {"notification-class", "priority: {1, 2, 3, 4}", "Array is too long"},
        {"device", "device-address-binding: {{1}}",
         "Value of property 'device-address-binding' is not supported now"},
        {"event-enrollment", "event-parameters: [5] {}",
         "Value of property 'event-parameters' is not supported now"},
        // A typed value whose property identifier is missing names no property.
        {"command", "action: {{[0] {{[1] (device, 1), [4] 5}}}}",
         "Property '?' is not supported now"},
        {"command", "action: {{[0] {{[1] (device, 1), [2] present-value, [4] 5}}}}",
         "Property 'present-value' is not supported now"},
        {"device", "protocol-services-supported: " + BitList(81), "bit string is too long"},
    };
    for (const auto& c : cases) {
        const Outcome run = Compile(c.type, c.property);
        EXPECT_EQ(run.exitCode, 3) << c.property;
        // The text is searched for because the banner comes first. The line break at the end keeps
        // a longer message from matching.
        EXPECT_NE(run.console.find("5 Error: " + c.message + "\n"), std::string::npos)
            << c.property << "\n"
            << run.console;
        EXPECT_FALSE(run.created) << c.property;
    }
}

// This message has no space after "Error:", so it does not fit the prefix used for the table of
// refused values and is tested by itself.
TEST_F(Encoder, OctetStringWithoutX) {
    const Outcome run = Compile("calendar", "date-list: {[2] Y'FFFFFF'}");
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_NE(run.console.find("5 Error:'X' Expected\n"), std::string::npos) << run.console;
}

// The type of a value in an action depends on identifiers read before it, and those must be
// forgotten between properties. The loop's reference ends with present-value; if that were still
// remembered, the command's 5.0 would be accepted as a REAL instead of being refused for its
// missing [2].
TEST_F(Encoder, TheIdentifierOfOnePropertyDoesNotTypeTheNext) {
    const std::string objects =
        "  { object-identifier: (loop, 1) object-name: \"l\"\n"
        "    manipulated-variable-reference: {[0] (analog-output, 1), [1] present-value} },\n"
        "  { object-identifier: (command, 2) object-name: \"c\"\n"
        "    action: {{[0] {{[1] (analog-output, 1), [4] 5.0}}}} }";
    const Outcome run = ws.Compile(Description(objects));
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_NE(run.console.find("7 Error: Property '?' is not supported now\n"), std::string::npos)
        << run.console;
}

struct Warned {
    const char* type;
    std::string property;
    std::string warning; // after "<line> Warning: "
    size_t size;         // of the value array, which is still written
};

// A warning differs from an error in that the exit code stays 0 and the array is generated, with
// the value cut or left incomplete.
TEST_F(Encoder, WarningsLeaveTheValueWritten) {
    // One character more than the 100 that are kept.
    const std::string longText(101, 'x');
    // Missing elements are not filled in, so the sizes follow from what was given. Three REAL
    // slots take 2 + 3 * 5 = 17 octets, and '?' leaves just the two-octet count. One time stamp
    // takes 2 + 4 + 5 = 11: count, length and value. The 41 bits need six octets, which with two
    // header octets and the unused-bits octet make 9; the same property is refused outright at 81
    // bits.
    const Warned cases[] = {
        {"analog-value", "present-value: 1e39", "REAL value '1e39' is out of range; truncated", 5},
        {"analog-value", "description: \"" + longText + "\"", "character string is too long", 103},
        {"analog-output", "priority-array: {1,2,3}",
         "Property 'priority-array' should have 16 elements", 17},
        {"analog-output", "priority-array: ?", "Property 'priority-array' should have 16 elements",
         2},
        {"notification-class", "priority: {1, 2}", "Property 'priority' should have 3 elements",
         12},
        {"schedule", "weekly-schedule: ?", "Property 'weekly-schedule' should have 7 elements", 2},
        {"analog-input", "event-time-stamps: {?}",
         "Property 'event-time-stamps' should have 3 elements", 11},
        {"device", "protocol-services-supported: " + BitList(41),
         "Property 'protocol-services-supported' has more than 40 bits", 9},
    };
    for (const auto& c : cases) {
        const Outcome run = Compile(c.type, c.property);
        ASSERT_EQ(run.exitCode, 0) << c.property << "\n" << run.console;
        EXPECT_NE(run.console.find("5 Warning: " + c.warning + "\n"), std::string::npos)
            << c.property << "\n"
            << run.console;
        EXPECT_EQ(ArrayOctets(run.source, "o1p2").size(), c.size) << c.property;
    }
    const Outcome real = Compile("analog-value", "present-value: -1e39");
    // FF 7F FF FF is the most negative finite REAL, so an out-of-range value stops at the limit
    // and does not become -INF, which is FF 80 00 00.
    EXPECT_EQ(ArrayOctets(real.source, "o1p2"), (Octets{0x44, 0xFF, 0x7F, 0xFF, 0xFF}));
    const Outcome text = Compile("analog-value", "description: \"" + longText + "\"");
    // Two header octets, the character set octet and 100 characters make exactly 103, so no fill
    // remains.
    EXPECT_EQ(ArrayOctets(text.source, "o1p2"), String(std::string(100, 'x'), 103));
}

// The array has its full 16 elements, so the warning is not about its size. What is missing is
// relinquish-default, which may also come after the array, so its absence is known once the object
// has ended.
TEST_F(Encoder, CommandableObjectWithoutRelinquishDefault) {
    const Outcome run =
        Compile("analog-value", "priority-array: {?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?}");
    ASSERT_EQ(run.exitCode, 0) << run.console;
    EXPECT_NE(
        run.console.find("5 Warning: Property 'priority-array' without 'relinquish-default'\n"),
        std::string::npos)
        << run.console;
}

} // namespace
} // namespace devtplc_test
