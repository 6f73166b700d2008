// Values of the types whose elements point to parts of their own (octet
// strings, DBCS texts, raw encoded values, property values, action lists)
// and of the strings of wider units, each built in memory the builder owns
// and copied into the value; and where each one's bytes may be spoiled.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "BacGeneral.h"
#include "PropertyContents.h"
#include "plxenums.h"

// One test case: fill builds the value, and the offsets tell SpoiledCopies where to do damage.
// They count from the start of the first element, and SIZE_MAX or a width of 0 switches the
// matching damage off.
struct NestedValue {
    const char* name;
    std::function<void(CPropertyContents&)> fill;
    // In the value's bytes: the first pointer of the first element (none for
    // a value without pointers), and the count that sizes its part (width 0:
    // none).
    size_t pointerAt = SIZE_MAX;
    size_t countAt = 0;
    size_t countWidth = 0;
    // The value's bytes end with the zero of a text.
    bool endsWithZero = false;
};

// Assign gets just a size and an address, so the type and the count are set before it. The size
// covers the elements alone, not the parts they point to.
inline void FillWith(CPropertyContents& value, PELORIX_DATA_TYPE type, const void* elements,
                     size_t bytes, WORD count) {
    value.Type = type;
    value.ElementsNum = count;
    value.Assign(static_cast<uint32_t>(bytes), elements);
}

// Added to the offset of Value in a PELORIX_PROPERTY_VALUE, these reach the pointer and the count
// of the contents nested inside it.
constexpr size_t kContentsBuffer = offsetof(PELORIX_PROPERTY_CONTENTS, Buffer);
constexpr size_t kContentsCount = offsetof(PELORIX_PROPERTY_CONTENTS, ElementsNum);

// The builders work on local arrays that die when fill returns, so the value must hold its own
// copy of each part by then.
inline std::vector<NestedValue> NestedValues() {
    return {
        {"octet string",
         [](CPropertyContents& v) {
             BYTE first[8] = {1, 2, 3};
             BYTE second[2] = {0xFE, 0xFF};
             // The first string uses 3 of its 8 bytes, so a copy that mixes up size and count
             // shows. The third is empty with a null pointer.
             const PELORIX_OCTET_STRING octets[] = {{first, 8, 3}, {second, 2, 2}, {nullptr, 0, 0}};
             FillWith(v, PELORIX_DT_OCTET_STRING, octets, sizeof octets, 3);
         },
         offsetof(PELORIX_OCTET_STRING, Buffer), offsetof(PELORIX_OCTET_STRING, Count),
         sizeof(DWORD)},
        {"DBCS string",
         [](CPropertyContents& v) {
             // The two elements have different code pages. No count sizes a text, only its closing
             // zero, hence the width of 0 and endsWithZero below.
             const PELORIX_DBCS_STRING text[] = {{932, "\x82\xA0\x82\xA2 ok"}, {936, "b"}};
             FillWith(v, PELORIX_DT_STRING_DBCS, text, sizeof text, 2);
         },
         offsetof(PELORIX_DBCS_STRING, String), 0, 0, true},
        {"raw encoded value",
         [](CPropertyContents& v) {
             BYTE encoded[] = {0x21, 0x05};
             const PELORIX_RAW_ASN1 raw{sizeof encoded, encoded};
             FillWith(v, PELORIX_DT_RAW_ASN1, &raw, sizeof raw, 1);
         },
         offsetof(PELORIX_RAW_ASN1, Data), offsetof(PELORIX_RAW_ASN1, DataLength), sizeof(DWORD)},
        {"property value",
         [](CPropertyContents& v) {
             BYTE bytes[] = {9, 8, 7};
             // Two levels of pointers: the property value points to this octet string, which
             // points to its bytes.
             PELORIX_OCTET_STRING octets{bytes, 3, 3};
             char text[] = "Boiler room";
             const PELORIX_PROPERTY_VALUE values[] = {
                 {PLX_PROP_PRESENT_VALUE,
                  -1,
                  {PELORIX_DT_OCTET_STRING, &octets, sizeof octets, 1},
                  8},
                 {PLX_PROP_DESCRIPTION, -1, {PELORIX_DT_STRING, text, sizeof text, 1}, -1},
             };
             FillWith(v, PELORIX_DT_PROPERTY_VALUE, values, sizeof values, 2);
         },
         offsetof(PELORIX_PROPERTY_VALUE, Value) + kContentsBuffer,
         offsetof(PELORIX_PROPERTY_VALUE, Value) + kContentsCount, sizeof(WORD)},
        {"action list",
         [](CPropertyContents& v) {
             double level = 21.5;
             PELORIX_DBCS_STRING name{932, "\x82\xA0"};
             // Zeroed first, so the members not set below have a known value. The first command
             // leaves Mask at 0 and sets neither DeviceID nor Delay, while the second sets both
             // along with their Mask bits.
             PELORIX_ACTION_COMMAND commands[2]{};
             commands[0].ObjectID = {PLX_OBJ_ANALOG_VALUE, 1};
             commands[0].PropID = PLX_PROP_PRESENT_VALUE;
             commands[0].Index = -1;
             commands[0].Value = {PELORIX_DT_REAL, &level, sizeof level, 1};
             commands[0].Priority = 8;
             commands[0].WriteFlag = 1;
             commands[1].Mask = PELORIX_ACTION_DEVICE_ID | PELORIX_ACTION_DELAY;
             commands[1].DeviceID = {PLX_OBJ_DEVICE, 77};
             commands[1].ObjectID = {PLX_OBJ_ANALOG_VALUE, 2};
             commands[1].PropID = PLX_PROP_PRESENT_VALUE;
             commands[1].Index = -1;
             // The deepest chain here: list, commands, contents, DBCS element, text. This text is
             // the last part, which is why the case has endsWithZero set.
             commands[1].Value = {PELORIX_DT_STRING_DBCS, &name, sizeof name, 1};
             commands[1].Priority = -1;
             commands[1].Delay = 30;
             const PELORIX_ACTION_LIST list{commands, 2};
             FillWith(v, PELORIX_DT_ACTION_LIST, &list, sizeof list, 1);
         },
         offsetof(PELORIX_ACTION_LIST, Commands), offsetof(PELORIX_ACTION_LIST, CommandCount),
         sizeof(WORD), true},
        {"UCS-2 string",
         [](CPropertyContents& v) {
             // sizeof counts the closing zero too: five characters and the zero make 6 units, 12
             // bytes. The text lies in the value itself, so there is no pointer to spoil.
             const char16_t units[] = u"Hall\u00e9";
             FillWith(v, PELORIX_DT_STRING_UCS2, units, sizeof units, 1);
         },
         SIZE_MAX, 0, 0, true},
        {"UCS-4 string",
         [](CPropertyContents& v) {
             // The second character lies beyond 16 bits but takes a single unit here: 3 units with
             // the zero, 12 bytes.
             const char32_t units[] = U"Z\U0001F525";
             FillWith(v, PELORIX_DT_STRING_UCS4, units, sizeof units, 1);
         },
         SIZE_MAX, 0, 0, true},
    };
}

// The value as the browser prints it: two values that print alike hold the
// same parts.
inline std::string Printed(const PELORIX_PROPERTY_CONTENTS& value) {
    std::string text(8192, '\0');
    const int32_t length = CBacGeneral::PrintContents(
        text.data(), static_cast<int32_t>(text.size()), &value, PLX_PROP_PRESENT_VALUE, 1);
    // Cuts the buffer to the printed length; a result of zero or less gives an empty text.
    text.resize(length > 0 ? static_cast<size_t>(length) : 0);
    return text;
}

// Copies of a value's bytes in offset form (offsets counting from origin),
// each spoiled in one way that must get it refused.
inline std::vector<std::pair<std::string, std::vector<std::byte>>>
SpoiledCopies(std::span<const std::byte> bytes, uint64_t origin, const NestedValue& value) {
    std::vector<std::pair<std::string, std::vector<std::byte>>> copies;
    // Starts from a fresh copy each time, so a copy carries one fault and a refusal can be traced
    // to it.
    const auto spoil = [&](const char* what, auto change) {
        std::vector<std::byte> copy(bytes.begin(), bytes.end());
        change(copy);
        copies.emplace_back(what, std::move(copy));
    };
    // The type of the field sets how many bytes are overwritten, so callers spell it out. memcpy
    // also works where the offset is not aligned for that type.
    const auto put = [](std::vector<std::byte>& b, size_t at, auto field) {
        std::memcpy(b.data() + at, &field, sizeof field);
    };
    if (value.pointerAt != SIZE_MAX) {
        // The first position past the end: with origin 0 and 40 bytes this is 40, while the last
        // byte is at 39.
        spoil("an offset outside", [&](auto& b) { put(b, value.pointerAt, origin + b.size()); });
        // This lies 65536 below 2^64, so a check that adds a length of 65536 or more wraps round
        // to a small number.
        spoil("an offset far outside",
              [&](auto& b) { put(b, value.pointerAt, uint64_t{0xFFFFFFFFFFFF0000u}); });
        // One byte into the first element, where the elements lie and not their parts.
        spoil("an offset into the elements", [&](auto& b) { put(b, value.pointerAt, origin + 1); });
    }
    if (value.countWidth == sizeof(WORD))
        spoil("a count beyond L", [&](auto& b) { put(b, value.countAt, WORD{0xFFFF}); });
    // This lies 16 below 2^32, so a 32-bit sum with 16 or more wraps round to a small number.
    if (value.countWidth == sizeof(DWORD))
        spoil("a count beyond L", [&](auto& b) { put(b, value.countAt, DWORD{0xFFFFFFF0u}); });
    if (value.endsWithZero)
        spoil("a text without its end", [](auto& b) {
            // Goes back over all closing zero bytes and overwrites them, keeping the size. In
            // little-endian UCS-2 the ending E9 00 00 00 becomes E9 78 78 78, so no zero unit is
            // left to stop a reader.
            size_t end = b.size();
            while (end > 0 && b[end - 1] == std::byte{0})
                --end;
            std::fill(b.begin() + static_cast<std::ptrdiff_t>(end), b.end(), std::byte{'x'});
        });
    return copies;
}
