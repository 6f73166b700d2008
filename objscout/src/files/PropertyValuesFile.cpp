/*
 * Saves property records to a binary file and loads them again. The file is a 12-byte header of
 * magic, version and record count, followed by the records, each a fixed header and the flattened
 * value bytes. Writing builds the whole file in memory and then swaps it in under the target name;
 * reading checks each part before using it and delivers either the full list or none. Numbers are
 * stored in the byte order of the machine.
 */
#include "PropertyValuesFile.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <span>
#include <unistd.h>

#include "ValueBlock.h"

namespace objscout {
namespace {

constexpr char kMagic[4] = {'L', 'A', 'V', 'P'};
constexpr size_t kFileHeader = 12;
constexpr size_t kCountFieldAt = 8;
// These offsets describe the record header and have to match the order of the Put calls in
// AppendRecord: five 4-byte fields and the type fill bytes 0 to 19 with property and index first,
// the 2-byte count follows at 20, and the priority ends at 26.
constexpr size_t kTypeAt = 8;
constexpr size_t kPointerSlotAt = 12;
constexpr size_t kSizeAt = 16;
constexpr size_t kCountAt = 20;
constexpr size_t kPriorityAt = 22;
// Nested offsets count from the start of the record's value bytes.
constexpr uint64_t kValueOrigin = 0;

// Copies instead of casting the pointer, because fields such as the priority at offset 22 are not
// aligned for their type.
template <typename Field> Field Get(const std::byte* at) {
    Field field;
    std::memcpy(&field, at, sizeof field);
    return field;
}

template <typename Field> void Put(std::vector<std::byte>& out, Field field) {
    const auto* bytes = reinterpret_cast<const std::byte*>(&field);
    out.insert(out.end(), bytes, bytes + sizeof field);
}

// Reads the next size bytes of the file into out; false at its end.
bool ReadBytes(std::ifstream& in, std::byte* out, size_t size) {
    in.read(reinterpret_cast<char*>(out), static_cast<std::streamsize>(size));
    return static_cast<size_t>(in.gcount()) == size;
}

// Appends to records only when the whole record is valid, so a failure adds nothing.
FileOutcome ReadRecord(std::ifstream& in, PropertyRecords& records) {
    std::byte header[kPropertyRecordHeader];
    if (!ReadBytes(in, header, sizeof header))
        return FileOutcome::Failure;
    const auto type = Get<int32_t>(header + kTypeAt);
    const auto slot = Get<uint32_t>(header + kPointerSlotAt);
    const auto size = Get<uint32_t>(header + kSizeAt);
    const auto count = Get<uint16_t>(header + kCountAt);
    // Files of this program hold zeros in the pointer slot of a
    // pointer-holding value; one with anything else came from elsewhere.
    if (size > kMaxPropertyValueBytes || !dmq::KnownValueLayout(type) ||
        (dmq::ValueHoldsPointers(type) && slot != 0))
        return FileOutcome::Failure;
    // The size was checked above, so a damaged length cannot cause a huge allocation. A size of 0
    // is accepted and reads nothing.
    std::vector<std::byte> bytes(size);
    if (!ReadBytes(in, bytes.data(), bytes.size()))
        return FileOutcome::Failure;
    auto record = std::make_unique<PropertyRecord>();
    record->property = Get<uint32_t>(header);
    record->index = Get<uint32_t>(header + sizeof(uint32_t));
    record->priority = Get<uint32_t>(header + kPriorityAt);
    if (!dmq::UnflattenValue(type, count, bytes, kValueOrigin, record->value))
        return FileOutcome::Failure;
    records.push_back(std::move(record));
    return FileOutcome::Ok;
}

bool AppendRecord(const PropertyRecord& record, std::vector<std::byte>& out) {
    std::vector<std::byte> bytes;
    // Flattening comes first, so a value that cannot be stored leaves out unchanged.
    if (!dmq::FlattenValue(record.value, kMaxPropertyValueBytes, kValueOrigin, bytes))
        return false;
    Put<uint32_t>(out, record.property);
    Put<uint32_t>(out, record.index);
    Put<int32_t>(out, record.value.Type);
    // The pointer slot is written as zero, which ReadRecord demands for values that hold pointers.
    Put<uint32_t>(out, 0);
    Put<uint32_t>(out, static_cast<uint32_t>(bytes.size()));
    Put<uint16_t>(out, record.value.ElementsNum);
    Put<uint32_t>(out, record.priority);
    out.insert(out.end(), bytes.begin(), bytes.end());
    return true;
}

// Writes a temporary file beside the target and renames it, so a failed write leaves the old file
// intact. The process id keeps two running instances from sharing a temporary file.
bool ReplaceFile(const std::string& path, const std::vector<std::byte>& bytes) {
    const std::string temporary = path + ".tmp" + std::to_string(getpid());
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        // Flushing forces buffered data out, so a full disk shows in the test below. The block
        // then closes the file before the rename.
        out.flush();
        if (!out) {
            std::remove(temporary.c_str());
            return false;
        }
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

} // namespace

FileOutcome ReadPropertyValuesFile(const std::string& path, PropertyRecords& records) {
    records.clear();
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return FileOutcome::Failure;
    // Zeroed so that a short file can still be compared. One of 3 bytes fails the magic and is
    // NotOurs; one of 10 bytes with the right magic and version is recognised but cut off, hence
    // Failure.
    std::byte header[kFileHeader]{};
    const bool whole = ReadBytes(in, header, sizeof header);
    if (std::memcmp(header, kMagic, sizeof kMagic) != 0 ||
        Get<uint32_t>(header + sizeof kMagic) != kPropertyFileVersion)
        return FileOutcome::NotOurs;
    const auto count = Get<uint32_t>(header + kCountFieldAt);
    if (!whole || count > kMaxPropertyRecords)
        return FileOutcome::Failure;
    // Reads exactly the announced number of records; bytes after them are ignored.
    for (uint32_t i = 0; i < count; ++i) {
        if (ReadRecord(in, records) != FileOutcome::Ok) {
            records.clear();
            return FileOutcome::Failure;
        }
    }
    return FileOutcome::Ok;
}

FileOutcome WritePropertyValuesFile(const std::string& path, const PropertyRecords& records,
                                    size_t& failedAt) {
    std::vector<std::byte> out;
    out.insert(out.end(), reinterpret_cast<const std::byte*>(kMagic),
               reinterpret_cast<const std::byte*>(kMagic) + sizeof kMagic);
    Put<uint32_t>(out, kPropertyFileVersion);
    Put<uint32_t>(out, static_cast<uint32_t>(records.size()));
    for (size_t i = 0; i < records.size(); ++i) {
        if (!AppendRecord(*records[i], out)) {
            // failedAt is set only for UnknownLayout, and at that point the disk has not been
            // touched.
            failedAt = i;
            return FileOutcome::UnknownLayout;
        }
    }
    return ReplaceFile(path, out) ? FileOutcome::Ok : FileOutcome::Failure;
}

} // namespace objscout
