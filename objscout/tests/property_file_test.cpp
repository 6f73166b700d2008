// Property-values files: the layout written, values with nested parts read
// back whole from another process's file, and files that fail a check
// refused before anything is taken from them (built under the address
// sanitizer, so a read outside a refused record shows).
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "PropertyValuesFile.h"
#include "nested_values.h"
#include "scratch_folder.h"
#include "weekly_schedule.h"

namespace objscout {
namespace {

namespace fs = std::filesystem;

// Priority and array element stay at the record's defaults here. LayoutOfAFile relies on that when
// it expects kAllElements in each record and 16 as the second record's priority.
std::unique_ptr<PropertyRecord> Unsigned(uint32_t property, uint32_t number) {
    auto record = std::make_unique<PropertyRecord>();
    record->property = property;
    record->value.Type = PELORIX_DT_UNSIGNED;
    record->value.ElementsNum = 1;
    record->value.Assign(sizeof number, &number);
    return record;
}

std::unique_ptr<PropertyRecord> Text(uint32_t property, const char* text) {
    auto record = std::make_unique<PropertyRecord>();
    record->property = property;
    record->value.Type = PELORIX_DT_STRING;
    record->value.ElementsNum = 1;
    // The length takes in the closing zero, so "Supply valve" is 12 characters but 13 value bytes.
    // The literal 13 in the offsets of the tests below is this length, and a different name would
    // shift them.
    record->value.Assign(static_cast<uint32_t>(std::strlen(text) + 1), text);
    return record;
}

std::unique_ptr<PropertyRecord> Schedule() {
    auto record = std::make_unique<PropertyRecord>();
    record->property = PLX_PROP_WEEKLY_SCHEDULE;
    // A priority other than the default of 16 shows on reading back that the stored number was
    // used.
    record->priority = 8;
    FillWithWeek(record->value);
    return record;
}

// A file that is missing or can't be opened gives an empty vector, not an error.
std::vector<std::byte> Bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> chars((std::istreambuf_iterator<char>(in)), {});
    std::vector<std::byte> bytes(chars.size());
    std::memcpy(bytes.data(), chars.data(), chars.size());
    return bytes;
}

void Save(const fs::path& path, const std::vector<std::byte>& bytes) {
    // Truncating matters because Read() saves shorter files over longer ones, and an old tail
    // would otherwise remain. The stream closes on return, so the bytes are in the file before the
    // caller reads it.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

template <typename Field> Field At(const std::vector<std::byte>& bytes, size_t at) {
    // Copying avoids a misaligned access: records follow each other without padding, so after a
    // 13-byte name the next header starts at 51. The caller must keep at + sizeof(Field) within
    // the bytes, as nothing here checks it.
    Field field;
    std::memcpy(&field, bytes.data() + at, sizeof field);
    return field;
}

template <typename Field> void PutAt(std::vector<std::byte>& bytes, size_t at, Field field) {
    std::memcpy(bytes.data() + at, &field, sizeof field);
}

class PropertyFile : public ::testing::Test {
protected:
    // A file of a name, an unsigned value and a weekly schedule.
    std::vector<std::byte> ThreeRecords() {
        // This local list hides the fixture's member of the same name, which therefore stays empty
        // for the test to read into. The file itself stays at path, and AScheduleReadsBackWhole
        // reads it from there.
        PropertyRecords records;
        records.push_back(Text(PLX_PROP_OBJECT_NAME, "Supply valve"));
        records.push_back(Unsigned(PLX_PROP_NOTIFICATION_CLASS, 7));
        records.push_back(Schedule());
        size_t failedAt = 0;
        EXPECT_EQ(WritePropertyValuesFile(path.string(), records, failedAt), FileOutcome::Ok);
        return Bytes(path);
    }

    FileOutcome Read(const std::vector<std::byte>& bytes) {
        Save(path, bytes);
        // Records of an earlier read are dropped first, so an empty list after a failure means
        // that this read added none.
        records.clear();
        return ReadPropertyValuesFile(path.string(), records);
    }

    // The folder must be declared before path, whose initializer uses it.
    testing::ScratchFolder folder;
    fs::path path = folder.Path() / "1234.analog-output.5.bin";
    PropertyRecords records;
};

TEST_F(PropertyFile, LayoutOfAFile) {
    const std::vector<std::byte> bytes = ThreeRecords();
    ASSERT_GE(bytes.size(), 12u);
    // Four letters are followed by the version, 1, as a 32-bit number with its low byte first. A
    // comparison as strings would stop at the first zero byte.
    EXPECT_EQ(std::memcmp(bytes.data(), "LAVP\x01\x00\x00\x00", 8), 0);
    EXPECT_EQ(At<uint32_t>(bytes, 8), 3u);
    size_t at = 12;
    for (int record = 0; record < 3; ++record) {
        ASSERT_LE(at + kPropertyRecordHeader, bytes.size());
        EXPECT_EQ(At<uint32_t>(bytes, at + 4), kAllElements);
        EXPECT_EQ(At<uint32_t>(bytes, at + 12), 0u) << "no pointer in record " << record;
        // The size at offset 16 leads to the next record: 12 + 26 + 13 = 51, then 51 + 26 + 4 = 81
        // for the schedule. The check at the top of the loop keeps a wrong size from sending the
        // next reads past the end.
        at += kPropertyRecordHeader + At<uint32_t>(bytes, at + 16);
    }
    EXPECT_EQ(at, bytes.size()) << "the file ends after the last record";
    EXPECT_EQ(At<uint32_t>(bytes, 12 + kPropertyRecordHeader + 13 + 22), 16u)
        << "the second record's priority";
}

TEST_F(PropertyFile, AScheduleReadsBackWhole) {
    ThreeRecords();
    ASSERT_EQ(ReadPropertyValuesFile(path.string(), records), FileOutcome::Ok);
    ASSERT_EQ(records.size(), 3u);
    EXPECT_STREQ(static_cast<const char*>(records[0]->value.Buffer), "Supply valve");
    EXPECT_EQ(*static_cast<const uint32_t*>(records[1]->value.Buffer), 7u);
    EXPECT_EQ(records[2]->priority, 8u);
    ExpectWeek(records[2]->value);
}

TEST_F(PropertyFile, FilesFailingACheckAreRefused) {
    const std::vector<std::byte> good = ThreeRecords();
    const size_t third = 12 + 2 * kPropertyRecordHeader + 13 + 4;
    // This confirms that the computed offset, 81, really is the schedule's header. Otherwise the
    // changes below could spoil some other field and still be refused, for the wrong reason.
    ASSERT_EQ(At<uint32_t>(good, third), uint32_t{PLX_PROP_WEEKLY_SCHEDULE});
    const size_t thirdValue = third + kPropertyRecordHeader;
    const uint32_t thirdSize = At<uint32_t>(good, third + 16);
    // Each change spoils one thing. The schedule's value starts with a 64-bit offset and then a
    // 16-bit count. An offset equal to the value's size is the first one out of range, while
    // 0xFFFFFFFFFFFF0000 is so large that adding it to an address wraps round to 65536 bytes
    // before it. In the last case, 12 + 26 + 12 is the closing zero of the name: file header,
    // record header, then 12 letters.
    const struct {
        const char* what;
        std::function<void(std::vector<std::byte>&)> change;
    } cases[] = {
        {"an offset outside the value bytes",
         [&](auto& b) { PutAt<uint64_t>(b, thirdValue, uint64_t{thirdSize}); }},
        {"an offset far outside",
         [&](auto& b) { PutAt<uint64_t>(b, thirdValue, 0xFFFFFFFFFFFF0000u); }},
        {"a nested count beyond the value bytes",
         [&](auto& b) { PutAt<uint16_t>(b, thirdValue + 8, 60000); }},
        {"an element count beyond L", [&](auto& b) { PutAt<uint16_t>(b, third + 20, 2000); }},
        {"an L of 100000", [&](auto& b) { PutAt<uint32_t>(b, third + 16, 100000); }},
        {"5000 records", [&](auto& b) { PutAt<uint32_t>(b, 8, 5000); }},
        {"a pointer in a schedule's header", [&](auto& b) { PutAt<uint32_t>(b, third + 12, 1); }},
        {"a type of unknown layout",
         [&](auto& b) { PutAt<int32_t>(b, third + 8, PELORIX_DT_LOG_RECORD); }},
        {"a record cut short", [&](auto& b) { b.resize(b.size() - 1); }},
        {"a count beyond the records", [&](auto& b) { PutAt<uint32_t>(b, 8, 4); }},
        {"a name without its end", [&](auto& b) { PutAt<uint8_t>(b, 12 + 26 + 12, 'x'); }},
    };
    for (const auto& c : cases) {
        std::vector<std::byte> bad = good;
        c.change(bad);
        EXPECT_EQ(Read(bad), FileOutcome::Failure) << c.what;
        // Most changes leave the first two records sound, so an empty list shows that they were
        // not handed over ahead of the bad one.
        EXPECT_TRUE(records.empty()) << c.what;
    }
    std::vector<std::byte> pointerInAnUnsigned = good;
    // Offset 12 in a header is the pointer slot. The same slot filled in the schedule's header is
    // refused above, but an unsigned value has no parts to point to, so here it is accepted.
    PutAt<uint32_t>(pointerInAnUnsigned, 12 + kPropertyRecordHeader + 13 + 12, 0xDEADBEEF);
    EXPECT_EQ(Read(pointerInAnUnsigned), FileOutcome::Ok) << "a pointer-free record keeps its slot";
}

TEST_F(PropertyFile, OtherFilesAndEmptyOnes) {
    std::vector<std::byte> bytes = ThreeRecords();
    PutAt<uint32_t>(bytes, 4, 2);
    EXPECT_EQ(Read(bytes), FileOutcome::NotOurs) << "version 2";
    // The version is put back so that the wrong first letter alone decides the next result.
    PutAt<uint32_t>(bytes, 4, 1);
    bytes[0] = std::byte{'X'};
    EXPECT_EQ(Read(bytes), FileOutcome::NotOurs);
    EXPECT_EQ(Read({}), FileOutcome::NotOurs);
    std::vector<std::byte> empty = ThreeRecords();
    // Only the file header is left, and with a count of 0 it is a valid file without records. A
    // file of no bytes, above, lacks even the signature and counts as NotOurs.
    empty.resize(12);
    PutAt<uint32_t>(empty, 8, 0);
    EXPECT_EQ(Read(empty), FileOutcome::Ok);
    EXPECT_TRUE(records.empty());
    EXPECT_EQ(ReadPropertyValuesFile((folder.Path() / "none.bin").string(), records),
              FileOutcome::Failure);
}

TEST_F(PropertyFile, AValueOfUnknownLayoutWritesNoFile) {
    PropertyRecords unknown;
    // A sound record comes first, so the expected failedAt of 1 is a zero-based index and can't be
    // mistaken for the initial 0.
    unknown.push_back(Unsigned(PLX_PROP_NOTIFICATION_CLASS, 7));
    unknown.push_back(std::make_unique<PropertyRecord>());
    unknown.back()->property = PLX_PROP_DESCRIPTION;
    unknown.back()->value.Type = PELORIX_DT_LOG_RECORD;
    size_t failedAt = 0;
    EXPECT_EQ(WritePropertyValuesFile(path.string(), unknown, failedAt),
              FileOutcome::UnknownLayout);
    EXPECT_EQ(failedAt, 1u);
    EXPECT_FALSE(fs::exists(path));
}

// One record of each kind of value whose elements point to parts, and of
// the strings of wider units.
class KindsOfValues : public PropertyFile {
protected:
    std::vector<std::byte> SaveEveryKind() {
        PropertyRecords saved;
        for (const NestedValue& kind : NestedValues()) {
            saved.push_back(std::make_unique<PropertyRecord>());
            saved.back()->property = PLX_PROP_PRESENT_VALUE;
            kind.fill(saved.back()->value);
            // Texts are added in the order of NestedValues(), so printed[i], the i-th record and
            // the i-th kind belong together. Call this once per test, since a second call would
            // append to the list.
            printed.push_back(Printed(saved.back()->value));
        }
        size_t failedAt = 0;
        EXPECT_EQ(WritePropertyValuesFile(path.string(), saved, failedAt), FileOutcome::Ok);
        return Bytes(path);
    }

    // Where each record's value bytes start.
    static std::vector<size_t> ValuesAt(const std::vector<std::byte>& bytes) {
        std::vector<size_t> at;
        // The walk goes by the sizes alone and ignores the file's count, stopping when no full
        // header remains. For the file of ThreeRecords() it would give 38, 77 and 107.
        for (size_t record = 12; record + kPropertyRecordHeader <= bytes.size();
             record += kPropertyRecordHeader + At<uint32_t>(bytes, record + 16))
            at.push_back(record + kPropertyRecordHeader);
        return at;
    }

    std::vector<std::string> printed;
};

TEST_F(KindsOfValues, EachReadsBackAsItWasSaved) {
    const std::vector<std::byte> bytes = SaveEveryKind();
    for (size_t at : ValuesAt(bytes))
        EXPECT_EQ(At<uint32_t>(bytes, at - kPropertyRecordHeader + 12), 0u) << "no pointer";
    ASSERT_EQ(ReadPropertyValuesFile(path.string(), records), FileOutcome::Ok);
    const std::vector<NestedValue> kinds = NestedValues();
    ASSERT_EQ(records.size(), kinds.size());
    for (size_t i = 0; i < kinds.size(); ++i) {
        EXPECT_EQ(Printed(records[i]->value), printed[i]) << kinds[i].name;
        // Without this, two empty texts would pass as equal.
        EXPECT_FALSE(printed[i].empty()) << kinds[i].name;
    }
}

TEST_F(KindsOfValues, SpoiledRecordsOfEachKindAreRefused) {
    const std::vector<std::byte> good = SaveEveryKind();
    const std::vector<size_t> valuesAt = ValuesAt(good);
    const std::vector<NestedValue> kinds = NestedValues();
    ASSERT_EQ(valuesAt.size(), kinds.size());
    for (size_t i = 0; i < kinds.size(); ++i) {
        const size_t header = valuesAt[i] - kPropertyRecordHeader;
        const uint32_t size = At<uint32_t>(good, header + 16);
        const std::span value(good.data() + valuesAt[i], size);
        for (const auto& [what, bytes] : SpoiledCopies(value, 0, kinds[i])) {
            std::vector<std::byte> bad = good;
            // The spoiled bytes replace the value in place and the size in the header stays as it
            // was, so a copy must not be longer than the value it came from.
            std::memcpy(bad.data() + valuesAt[i], bytes.data(), bytes.size());
            EXPECT_EQ(Read(bad), FileOutcome::Failure) << kinds[i].name << ": " << what;
            EXPECT_TRUE(records.empty()) << kinds[i].name << ": " << what;
        }
        std::vector<std::byte> elementsBeyondL = good;
        PutAt<uint16_t>(elementsBeyondL, header + 20, 0xFFFF);
        EXPECT_EQ(Read(elementsBeyondL), FileOutcome::Failure) << kinds[i].name << ": elements";
        // Kinds marked SIZE_MAX are left out, in line with the unsigned value whose filled slot is
        // accepted.
        if (kinds[i].pointerAt != SIZE_MAX) {
            std::vector<std::byte> slotFilled = good;
            PutAt<uint32_t>(slotFilled, header + 12, 0x1000);
            EXPECT_EQ(Read(slotFilled), FileOutcome::Failure) << kinds[i].name << ": a pointer";
        }
    }
}

TEST_F(PropertyFile, AFailedWriteLeavesTheOldFile) {
    const std::vector<std::byte> old = ThreeRecords();
    // A directory can't be opened for writing as a file, so one standing at the temporary name,
    // path plus ".tmp" and the process id, makes the write fail. The name must match the one the
    // writer uses.
    fs::create_directory(path.string() + ".tmp" + std::to_string(getpid()));
    PropertyRecords one;
    // One record with the value 9 differs from the three already saved, so even a partial
    // overwrite would show in the comparison.
    one.push_back(Unsigned(PLX_PROP_NOTIFICATION_CLASS, 9));
    size_t failedAt = 0;
    EXPECT_EQ(WritePropertyValuesFile(path.string(), one, failedAt), FileOutcome::Failure);
    EXPECT_EQ(Bytes(path), old);
}

} // namespace
} // namespace objscout
