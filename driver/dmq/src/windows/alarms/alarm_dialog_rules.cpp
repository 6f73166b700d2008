/*
 * Pure conversions between what the alarm dialogs show and what is stored: bit masks, number
 * fields, hexadecimal macro checksums and listed names. The functions keep no state and report a
 * missing result as nullopt or an empty string.
 */
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>

#include "AlarmDialogRules.h"
#include "brx_host.h"

namespace dmq::alarms {

namespace {

bool SameIgnoringCase(const std::string& a, const std::string& b) {
    // Sizes are compared first because std::equal reads as many characters of b as a has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

} // namespace

std::optional<int> LowestUserClass(uint32_t targets) {
    for (int bit = 0; bit < kUserClassCount; ++bit) {
        if (targets & (1u << bit))
            return bit;
    }
    return std::nullopt;
}

// Bits outside mask survive from old: old 1010, boxes 0101 and mask 0011 give 1001.
uint32_t MergeBits(uint32_t old, uint32_t boxes, uint32_t mask) {
    return (old & ~mask) | (boxes & mask);
}

uint16_t LowWordOf(const std::string& digits) {
    uint64_t value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            break;
        // Trimming to 32 bits at each digit leaves the low word exact however long the text is;
        // "70000" gives 4464.
        value = (value * 10 + static_cast<uint64_t>(c - '0')) & 0xFFFFFFFFu;
    }
    return static_cast<uint16_t>(value & 0xFFFFu);
}

std::string MacroField(uint32_t crc) {
    char text[9];
    std::snprintf(text, sizeof text, "%x", static_cast<unsigned>(crc));
    return text;
}

std::optional<uint32_t> ParseMacroField(const std::string& field) {
    uint32_t value = 0;
    const char* end = field.data() + field.size();
    auto [stop, error] = std::from_chars(field.data(), end, value, 16);
    // The whole field must be hexadecimal: "1f" gives 31, while "0x1f" stops at the x and is
    // refused, as is a value over 32 bits.
    if (field.empty() || error != std::errc() || stop != end)
        return std::nullopt;
    return value;
}

uint32_t MacroCrc(const std::string& name) {
    return GetCRC32(name.data(), static_cast<uint32_t>(name.size()));
}

std::string WindowListName(const std::string& item) {
    std::string name = item;
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    // The name is already upper case here, so "Main.ykp" is cut to "MAIN" whatever the case of its
    // extension.
    size_t cut = name.find(".YKP");
    if (cut != std::string::npos)
        name.resize(cut);
    return name;
}

std::string ListedMatch(const std::vector<std::string>& listed, const std::string& typed) {
    for (const std::string& entry : listed) {
        if (SameIgnoringCase(entry, typed))
            return entry;
    }
    return {};
}

} // namespace dmq::alarms
