// The zone table of a host image file. Nothing in the file is trusted: the
// zone count is bounded by the table and the file, each name by its record.
#include "HostAlarmFiles.h"

#include "brx_host.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <fstream>

namespace dmq {
namespace {

constexpr uint32_t kVersionFlagBits = 0xC0000000u;
constexpr std::array<uint32_t, 21> kKnownVersions{
    1, 2, 3, 4, 5, 499, 500, 510, 700, 703, 760, 800, 810, 820, 830, 900, 901, 910, 912, 920, 930};
constexpr std::streamoff kTableOffsetAt = 4 + 12;
constexpr std::streamoff kTableLengthAt = 4 + 16;
constexpr uint64_t kCountSize = 2;

size_t ZoneRecordSize(uint32_t version) {
    if (version >= 910)
        return 189;
    if (version >= 800)
        return 125;
    if (version == 703)
        return 45;
    return 28;
}

bool ReadAt(std::ifstream& in, std::streamoff at, void* out, size_t size) {
    in.seekg(at);
    in.read(static_cast<char*>(out), static_cast<std::streamsize>(size));
    return in.gcount() == static_cast<std::streamsize>(size);
}

uint32_t LittleU32(const unsigned char* b) {
    return b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24);
}

} // namespace

std::vector<std::string> ReadImageZoneNames(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in)
        return {};
    const auto fileSize = static_cast<uint64_t>(in.tellg());
    unsigned char word[4];
    if (!ReadAt(in, 0, word, sizeof word))
        return {};
    const uint32_t version = LittleU32(word) & ~kVersionFlagBits;
    if (std::find(kKnownVersions.begin(), kKnownVersions.end(), version) == kKnownVersions.end())
        return {};
    if (!ReadAt(in, kTableOffsetAt, word, sizeof word))
        return {};
    const uint64_t tableOffset = LittleU32(word);
    if (!ReadAt(in, kTableLengthAt, word, sizeof word))
        return {};
    const uint64_t tableLength = LittleU32(word);
    if (tableLength < kCountSize || tableOffset + kCountSize > fileSize)
        return {};
    unsigned char count[2];
    if (!ReadAt(in, static_cast<std::streamoff>(tableOffset), count, sizeof count))
        return {};
    const size_t recordSize = ZoneRecordSize(version);
    const uint64_t room = std::min(tableLength, fileSize - tableOffset) - kCountSize;
    const uint64_t zones = std::min<uint64_t>(count[0] | (count[1] << 8), room / recordSize);
    std::vector<std::string> names;
    std::vector<char> record(recordSize);
    for (uint64_t i = 0; i < zones; ++i) {
        const auto at = static_cast<std::streamoff>(tableOffset + kCountSize + i * recordSize);
        if (!ReadAt(in, at, record.data(), recordSize))
            break;
        names.emplace_back(record.data(), strnlen(record.data(), recordSize));
    }
    return names;
}

std::vector<std::string> HostImageZoneNames(const std::string& image) {
    char folder[4096];
    char extension[64];
    if (image.empty() || image.find('/') != std::string::npos ||
        BrxGetFilePathSufix(BRX_PATH_IMAGES, folder, sizeof folder, extension, sizeof extension) !=
            BRX_OK)
        return {};
    return ReadImageZoneNames(std::string(folder) + image + "." + extension);
}

} // namespace dmq
