// Image files with a zone table, as the host's image editor writes them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Size of one zone record of a file version (bits 30 and 31 ignored).
uint32_t zone_record_size(uint32_t version);

// Writes the file: u32 version, a 110-byte header whose u32s at header bytes
// 12 and 16 (file offsets 16 and 20) give the zone table's offset and length,
// then the table: u16 count and one record per zone, each starting with the
// zone's zero-terminated name.
bool write_image_zone_file(const std::string& path, uint32_t version,
                           const std::vector<std::string>& zones);
