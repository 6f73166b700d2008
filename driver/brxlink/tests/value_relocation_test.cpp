// A value decoded into one buffer and delivered into another, as a read on
// a worker thread is: pointers found by the value's type move with it, and
// plain values are copied as they are, even when their bits equal an
// address inside the buffer they came from.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "value_relocation.h"

namespace {

constexpr size_t kRoom = 512;
constexpr size_t kDays = 7;
constexpr size_t kEntriesAt = 80;
constexpr size_t kRealsAt = 200;
constexpr size_t kOctetsAt = 300;

// A source buffer, its copy's target and what the target must hold.
class Relocation : public ::testing::Test {
protected:
    Relocation() : source_(kRoom), target_(kRoom, std::byte{0xEE}) {}

    uint64_t SourceAddress(size_t offset) const {
        return reinterpret_cast<uintptr_t>(source_.data() + offset);
    }
    uint64_t TargetAddress(size_t offset) const {
        return reinterpret_cast<uintptr_t>(target_.data() + offset);
    }
    template <typename Record> void Put(size_t at, const Record& record) {
        std::memcpy(source_.data() + at, &record, sizeof record);
    }
    // A plain double whose bits are the address of offset in the source.
    void PutAddressAsReal(size_t at, size_t offset) {
        const uint64_t word = SourceAddress(offset);
        std::memcpy(source_.data() + at, &word, sizeof word);
    }
    // The source's bytes with the word at each of at pointing to offset of
    // the target.
    std::vector<std::byte> Expected(std::initializer_list<std::pair<size_t, size_t>> moved) const {
        std::vector<std::byte> expected = source_;
        for (const auto& [at, offset] : moved) {
            const uint64_t word = TargetAddress(offset);
            std::memcpy(expected.data() + at, &word, sizeof word);
        }
        return expected;
    }
    bool Copy(PELORIX_DATA_TYPE type, uint32_t count) {
        return brxlink::CopyDecodedValue(type, count, std::span<const std::byte>(source_),
                                         target_.data());
    }
    bool TargetIsZero() const {
        for (std::byte b : target_)
            if (b != std::byte{0})
                return false;
        return true;
    }

    std::vector<std::byte> source_;
    std::vector<std::byte> target_;
};

TEST_F(Relocation, PlainValuesEqualToAddressesInsideTheBufferAreCopiedUnchanged) {
    const size_t offsets[] = {0, 8, kEntriesAt, kRoom - 1, kRoom};
    for (size_t i = 0; i < std::size(offsets); ++i)
        PutAddressAsReal(i * sizeof(double), offsets[i]);
    for (PELORIX_DATA_TYPE type : {PELORIX_DT_REAL, PELORIX_DT_DOUBLE}) {
        ASSERT_TRUE(Copy(type, std::size(offsets)));
        EXPECT_EQ(target_, source_) << type;
    }
    ASSERT_TRUE(Copy(PELORIX_DT_RAW_BUFFER, 0));
    EXPECT_EQ(target_, source_);
}

// A weekly schedule: seven daily schedules, the first with two time-values
// whose real values hold addresses of the source as plain numbers, the
// second pointing outside the buffer, the rest empty.
TEST_F(Relocation, PointersOfNestedPartsMoveAndTheirPlainValuesDoNot) {
    PELORIX_DAILY_SCHEDULE monday{};
    monday.Entries = reinterpret_cast<PELORIX_TIME_VALUE*>(source_.data() + kEntriesAt);
    monday.Count = 2;
    Put(0, monday);
    static PELORIX_TIME_VALUE elsewhere{};
    PELORIX_DAILY_SCHEDULE tuesday{};
    tuesday.Entries = &elsewhere;
    tuesday.Count = 0;
    Put(sizeof monday, tuesday);
    for (size_t i = 0; i < monday.Count; ++i) {
        PELORIX_TIME_VALUE entry{};
        entry.Time.Hour = static_cast<BYTE>(8 + i);
        entry.Value.Type = PELORIX_DT_REAL;
        entry.Value.Buffer = source_.data() + kRealsAt + i * sizeof(double);
        entry.Value.BufferSize = sizeof(double);
        entry.Value.ElementsNum = 1;
        Put(kEntriesAt + i * sizeof entry, entry);
        PutAddressAsReal(kRealsAt + i * sizeof(double), i == 0 ? 0 : kEntriesAt);
    }
    static_assert(kEntriesAt >= kDays * sizeof(PELORIX_DAILY_SCHEDULE));

    ASSERT_TRUE(Copy(PELORIX_DT_DAILY_SCHEDULE, kDays));
    constexpr size_t kBufferField =
        offsetof(PELORIX_TIME_VALUE, Value) + offsetof(PELORIX_PROPERTY_CONTENTS, Buffer);
    EXPECT_EQ(target_, Expected({{offsetof(PELORIX_DAILY_SCHEDULE, Entries), kEntriesAt},
                                 {kEntriesAt + kBufferField, kRealsAt},
                                 {kEntriesAt + sizeof(PELORIX_TIME_VALUE) + kBufferField,
                                  kRealsAt + sizeof(double)}}));
}

TEST_F(Relocation, OctetStringsMoveTheirOctets) {
    PELORIX_OCTET_STRING octets{};
    octets.Buffer = reinterpret_cast<BYTE*>(source_.data() + kOctetsAt);
    octets.BufferSize = octets.Count = 8;
    Put(0, octets);
    PutAddressAsReal(kOctetsAt, kOctetsAt);
    PELORIX_OCTET_STRING none{};
    Put(sizeof octets, none);
    ASSERT_TRUE(Copy(PELORIX_DT_OCTET_STRING, 2));
    EXPECT_EQ(target_, Expected({{offsetof(PELORIX_OCTET_STRING, Buffer), kOctetsAt}}));
}

// What cannot be walked whole is refused, and the target keeps nothing that
// could point into the source.
TEST_F(Relocation, ValuesThatCannotBeWalkedAreRefused) {
    PELORIX_DAILY_SCHEDULE day{};
    day.Entries = reinterpret_cast<PELORIX_TIME_VALUE*>(source_.data() + kRoom - 8);
    day.Count = 3;
    Put(0, day);
    const struct {
        PELORIX_DATA_TYPE type;
        uint32_t count;
    } cases[] = {
        {PELORIX_DT_DAILY_SCHEDULE, 1},     // time-values beyond the end
        {PELORIX_DT_DAILY_SCHEDULE, kRoom}, // elements beyond the end
        {PELORIX_DT_LOG_RECORD, 1},         // a layout not known
        {PELORIX_DT_READ_ACCESS_RESULT, 1},
    };
    for (const auto& c : cases) {
        std::fill(target_.begin(), target_.end(), std::byte{0xEE});
        EXPECT_FALSE(Copy(c.type, c.count)) << c.type << " " << c.count;
        EXPECT_TRUE(TargetIsZero()) << c.type;
    }
}

} // namespace
