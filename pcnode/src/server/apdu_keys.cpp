/*
 * Finds an INT file in a folder, splits its text into keys and numbers, and copies the APDU keys
 * among them into the library's record. The three public functions are separate steps: FindIntFile
 * picks the file, the caller reads it, ParseIntText turns the text into lines, and ApplyApduKeys
 * looks up each known key in them. Unknown keys pass the parser and are ignored by the lookup.
 */
#include "ApduKeys.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace pcnode {
namespace {

constexpr size_t kMaxLineLength = 255;
constexpr size_t kMaxKeyLength = 40;

// One row ties a key to its field and to the Mask bit that marks the field as set, so the three
// have to change together.
struct ApduKey {
    const char* name;
    WORD bit;
    size_t field; // offset of the DWORD field in the packed record
};

constexpr ApduKey kKeys[] = {
    {"APDU_MAX_LENGTH", 0x01, offsetof(PELORIX_APDU_PROP, MaxAPDULength)},
    {"APDU_SEGMENTATION", 0x02, offsetof(PELORIX_APDU_PROP, Segmentation)},
    {"APDU_MAX_SEGMENTS", 0x04, offsetof(PELORIX_APDU_PROP, MaxSegmentsAccepted)},
    {"APDU_WINDOW_SIZE", 0x08, offsetof(PELORIX_APDU_PROP, SegmentWindowSize)},
    {"APDU_SEGMENT_TIMEOUT", 0x10, offsetof(PELORIX_APDU_PROP, SegmentTimeout)},
    {"APDU_TIMEOUT", 0x20, offsetof(PELORIX_APDU_PROP, APDUTimeout)},
    {"APDU_NUM_RETRIES", 0x40, offsetof(PELORIX_APDU_PROP, NumberOfRetries)},
    {"APDU_MAX_SEGMENTS_TO_SEND", 0x80, offsetof(PELORIX_APDU_PROP, MaxSegmentsToSend)},
};

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

bool SameText(std::string_view a, std::string_view b) {
    // The sizes are compared first because std::equal reads as many characters of b as a has. The
    // casts matter because toupper is undefined for negative char values.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) ==
                      std::toupper(static_cast<unsigned char>(y));
           });
}

// The leading signed decimal number of text, as C's atoi reads it, held to
// the range of a 32-bit number; 0 when there is none.
int32_t LeadingNumber(std::string_view text) {
    // strtoll needs a terminating zero, which a view does not have. The clamp turns 3000000000
    // into 2147483647.
    const std::string copy(text);
    const long long value = std::strtoll(copy.c_str(), nullptr, 10);
    return static_cast<int32_t>(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
}

std::optional<IntLine> ParseLine(std::string_view line) {
    size_t start = 0;
    while (start < line.size() && IsBlank(line[start]))
        ++start;
    size_t end = start;
    while (end < line.size() && !IsBlank(line[end]))
        ++end;
    // A key of more than 40 characters drops the line instead of being shortened. From
    // "APDU_TIMEOUT 3000" with a carriage return at its end come the key APDU_TIMEOUT and the
    // number 3000.
    const size_t length = end - start;
    if (length == 0 || length > kMaxKeyLength)
        return std::nullopt;
    return IntLine{std::string(line.substr(start, length)), LeadingNumber(line.substr(end))};
}

} // namespace

std::vector<IntLine> ParseIntText(std::string_view text) {
    std::vector<IntLine> lines;
    while (!text.empty()) {
        const size_t newline = text.find('\n');
        std::string_view line = text.substr(0, newline);
        text = newline == std::string_view::npos ? std::string_view{} : text.substr(newline + 1);
        // A long line is parsed in pieces of 255 characters, each as a line of its own: 600
        // characters give pieces of 255, 255 and 90.
        for (size_t at = 0; at < line.size() || at == 0; at += kMaxLineLength) {
            if (auto parsed = ParseLine(line.substr(at, kMaxLineLength)))
                lines.push_back(std::move(*parsed));
            if (line.empty())
                break;
        }
    }
    return lines;
}

std::optional<std::filesystem::path> FindIntFile(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> found;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        // Twelve characters are the prefix of 6, any 2 characters and the suffix of 4, as in
        // XDIBCN01.INT. The size test also keeps substr(8) within the name.
        if (name.size() == 12 && SameText(std::string_view(name).substr(0, 6), "XDIBCN") &&
            SameText(std::string_view(name).substr(8), ".INT") && entry.is_regular_file(error))
            found.push_back(entry.path());
    }
    if (found.empty())
        return std::nullopt;
    // A directory is listed in no fixed order, so the smallest name by byte order is taken:
    // XDIBCN01.INT comes before XDIBCN02.INT.
    return *std::min_element(found.begin(), found.end(), [](const auto& a, const auto& b) {
        return a.filename().string() < b.filename().string();
    });
}

void ApplyApduKeys(const std::vector<IntLine>& lines, PELORIX_APDU_PROP& props) {
    props.Mask = 0;
    for (const ApduKey& key : kKeys) {
        // The first line with the key wins, and later duplicates have no effect.
        const auto line = std::find_if(lines.begin(), lines.end(),
                                       [&](const IntLine& l) { return SameText(l.key, key.name); });
        if (line == lines.end())
            continue;
        const DWORD value = static_cast<DWORD>(line->value);
        // The record is packed, so a field may be unaligned; memcpy writes it without a DWORD
        // pointer.
        std::memcpy(reinterpret_cast<char*>(&props) + key.field, &value, sizeof value);
        props.Mask = static_cast<WORD>(props.Mask | key.bit);
    }
}

} // namespace pcnode
