// One input through every entry point of the checker, with what each must
// keep to whatever the octets: a result of its own kind, no more consumed than
// given, and the caller's tag octet in the answer area untouched. Shared by
// the randomized test and the fuzz target.
#pragma once

#include <cstdint>
#include <iterator>

#include "plxparser.h"

namespace checkerprobe {

// Object types and properties whose values are checked: every constructed
// form of the property table is among them.
inline constexpr uint32_t kProperties[][2] = {
    {0, 85},  {1, 87},   {6, 23},   {7, 2},    {8, 30},   {8, 76},   {8, 116}, {8, 152},
    {9, 83},  {9, 78},   {11, 53},  {11, 85},  {13, 110}, {15, 102}, {17, 38}, {17, 54},
    {17, 85}, {17, 123}, {20, 131}, {21, 159}, {23, 184}, {23, 187}, {0, 130}, {0, 600},
};

// What the probe varies besides the octets.
struct Choices {
    uint8_t service;   // any value; unconfirmed services take it modulo 12
    uint32_t property; // index into kProperties, taken modulo its size
    int32_t index;     // array index, -1 for none
    bool sized;        // the value's own length is known to the caller
};

inline bool is_check_result(int32_t result) {
    return result == PRS_PASSED || result == PRS_ERROR || result == PRS_REJECTED;
}

// Null when every entry point kept its contract, else what broke it.
inline const char* probe(const uint8_t* data, uint32_t length, const Choices& c) {
    uint8_t area[4] = {0xEE, 0xEE, 0xEE, 0xEE};
    if (!is_check_result(TestConfServRequest(c.service, data, length, area)) ||
        !is_check_result(TestUnconfServRequest(c.service % 12, data, length)) ||
        !is_check_result(TestConfServACK(c.service, data, length)) ||
        !is_check_result(TestError(c.service, data, length)))
        return "a service check gave no check result";
    const auto& property = kProperties[c.property % std::size(kProperties)];
    PRS_PROPERTY_VALUE value{property[0], property[1], c.index, data,
                             length,      0,           area,    static_cast<BOOLEAN>(c.sized)};
    const int32_t result = TestPropertyValue(&value);
    if (!is_check_result(result) && result != PRS_NO_PROPRIETARY_DESCRIPTOR)
        return "TestPropertyValue gave no check result";
    if (value.Consumed > length)
        return "TestPropertyValue consumed more than it was given";
    PRS_LIST_ITEM item{property[0], property[1], c.index, data, length, 0, area};
    const int32_t item_result = TestListItem(&item);
    if (!is_check_result(item_result) && item_result != PRS_INTERNAL)
        return "TestListItem gave no check result";
    if (GetListItemLength(&item) > length)
        return "GetListItemLength is longer than the item";
    if (area[2] != 0xEE)
        return "the caller's tag octet was written";
    return nullptr;
}

} // namespace checkerprobe
