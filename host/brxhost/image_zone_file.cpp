/*
 * Builds an image file that holds just a zone table: the version, a zeroed header with the table's
 * offset and length, a 16-bit zone count and one fixed-size record per name.
 */
#include "image_zone_file.h"

#include <cstring>
#include <fstream>

namespace {

constexpr size_t kHeaderSize = 110;
constexpr size_t kTableOffsetAt = 4 + 12;
constexpr size_t kTableLengthAt = 4 + 16;

// Lowest byte first on any machine: 0x0102 becomes 02 01 00 00.
void put_u32(std::vector<char>& bytes, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

} // namespace

uint32_t zone_record_size(uint32_t version) {
    // The top two bits do not count for the record size, though the file stores the version with
    // them.
    version &= 0x3FFFFFFFu;
    if (version >= 910)
        return 189;
    if (version >= 800)
        return 125;
    return version == 703 ? 45 : 28;
}

bool write_image_zone_file(const std::string& path, uint32_t version,
                           const std::vector<std::string>& zones) {
    const uint32_t record = zone_record_size(version);
    const uint32_t tableOffset = 4 + kHeaderSize;
    // Two zones at version 910 give 2 + 2 * 189 = 380 bytes from offset 114.
    const uint32_t tableLength = 2 + record * static_cast<uint32_t>(zones.size());
    std::vector<char> bytes(tableOffset + tableLength, '\0');
    put_u32(bytes, 0, version);
    put_u32(bytes, kTableOffsetAt, tableOffset);
    put_u32(bytes, kTableLengthAt, tableLength);
    bytes[tableOffset] = static_cast<char>(zones.size() & 0xFF);
    bytes[tableOffset + 1] = static_cast<char>((zones.size() >> 8) & 0xFF);
    for (size_t i = 0; i < zones.size(); ++i) {
        size_t at = tableOffset + 2 + i * record;
        // Longer names are cut so that the record's last byte stays zero.
        std::memcpy(&bytes[at], zones[i].data(), std::min<size_t>(zones[i].size(), record - 1));
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}
