// Property-values files ("LAVP", version 1, extension "bin"): the values of
// chosen properties of one object, each a 26-byte record header followed by
// its value bytes, all little-endian and packed:
//   header: "LAVP", u32 version 1, u32 record count;
//   record: u32 property, u32 array index, u32 data type, 4 octets that
//   once held a pointer (written as zeros), u32 value size L, u16 element
//   count, u32 write priority; then L value bytes in offset form, nested
//   pointers written as offsets from the start of those L bytes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "PropertyContents.h"

namespace objscout {

inline constexpr char kPropertyFileExtension[] = "bin";
inline constexpr uint32_t kPropertyFileVersion = 1;
inline constexpr size_t kPropertyRecordHeader = 26;
// Limits of a file read, checked before anything is allocated.
inline constexpr uint32_t kMaxPropertyRecords = 4096;
inline constexpr uint32_t kMaxPropertyValueBytes = 12288;
// No array index.
inline constexpr uint32_t kAllElements = 0xFFFFFFFF;

struct PropertyRecord {
    uint32_t property = 0;
    uint32_t index = kAllElements;
    uint32_t priority = 16;
    CPropertyContents value;
};
using PropertyRecords = std::vector<std::unique_ptr<PropertyRecord>>;

enum class FileOutcome {
    Ok,
    // Another magic or version: not a file of ours, refused without a word.
    NotOurs,
    // "File reading failure." / "File writing failure."
    Failure,
    // A value whose layout is not known cannot be written: no file.
    UnknownLayout,
};

// Reads every record, each value checked whole: the count, every size,
// element count, offset and nested count must lie inside the record's value
// bytes, and a pointer-holding record must carry zeros where the pointer
// once stood.
FileOutcome ReadPropertyValuesFile(const std::string& path, PropertyRecords& records);
// Writes the file through a temporary one renamed over path, so a failed
// write leaves the old file. On UnknownLayout, failedAt is the record.
FileOutcome WritePropertyValuesFile(const std::string& path, const PropertyRecords& records,
                                    size_t& failedAt);

} // namespace objscout
