// The clipboard block: its header, values with nested parts carried as
// offsets, and blocks that fail a check refused without a write.
#include <gtest/gtest.h>

#include <cstring>

#include "ClipboardBlock.h"
#include "nested_values.h"
#include "weekly_schedule.h"

namespace {

using dmq::ClipboardBlock;

// Copies the bytes out because fields of the block lie at unaligned offsets such as 14, where
// reading through a typed pointer would be undefined. The caller keeps at plus the field size
// within the block.
template <typename Field> Field At(const ClipboardBlock& block, size_t at) {
    Field field;
    std::memcpy(&field, block.data() + at, sizeof field);
    return field;
}

// The template argument decides how many bytes are overwritten, so the cases below name it instead
// of leaving it to the literal: a plain 2000 would write four bytes over the two-byte count.
template <typename Field> void PutAt(ClipboardBlock& block, size_t at, Field field) {
    std::memcpy(block.data() + at, &field, sizeof field);
}

TEST(ClipboardBlock, HeaderOfABlock) {
    CPropertyContents value;
    value.Type = PELORIX_DT_UNSIGNED;
    value.ElementsNum = 3;
    const uint32_t numbers[] = {4, 5, 6};
    value.Assign(sizeof numbers, numbers);
    ClipboardBlock block;
    ASSERT_TRUE(dmq::EncodeClipboardBlock(value, block));
    // The block has a fixed size whatever the value needs: 14 bytes of header and 12288 of value
    // area make 12302.
    EXPECT_EQ(block.size(), 12302u);
    EXPECT_EQ(At<int32_t>(block, 0), PELORIX_DT_UNSIGNED);
    EXPECT_EQ(At<uint32_t>(block, 4), 0u);
    EXPECT_EQ(At<uint32_t>(block, 8), 12288u);
    EXPECT_EQ(At<uint16_t>(block, 12), 3);
    // The elements start at 14, so the third number is at 14 + 2 * 4 = 22.
    EXPECT_EQ(At<uint32_t>(block, 14 + 8), 6u);
}

TEST(ClipboardBlock, NestedPartsTravelAsOffsets) {
    CPropertyContents week;
    FillWithWeek(week);
    ClipboardBlock block;
    ASSERT_TRUE(dmq::EncodeClipboardBlock(week, block));
    // The value area starts with the seven day records, and its first eight bytes say where the
    // entries of the first day are. The offset counts from the start of the block, so it has to
    // lie behind the header and all seven records.
    const uint64_t firstEntries = At<uint64_t>(block, 14);
    EXPECT_GE(firstEntries, 14 + 7 * sizeof(PELORIX_DAILY_SCHEDULE));
    EXPECT_LT(firstEntries, block.size());
    // The source is released before the paste, so decoding cannot lean on the memory of the
    // original.
    week.Free();

    CPropertyContents pasted;
    ASSERT_TRUE(dmq::DecodeClipboardBlock(block.data(), block.size(), pasted));
    // Overwriting the block shows that the pasted week holds its own copies and no pointers into
    // the block.
    block.fill(std::byte{0x5A});
    ExpectWeek(pasted);
}

TEST(ClipboardBlock, AValueTooLargeIsNotCopied) {
    CPropertyContents value;
    value.Type = PELORIX_DT_UNSIGNED;
    value.ElementsNum = 4000;
    // 4000 numbers of four bytes are 16000 bytes, more than the 12288 of the value area.
    value.Assign(4000 * sizeof(uint32_t), nullptr);
    ClipboardBlock block;
    EXPECT_FALSE(dmq::EncodeClipboardBlock(value, block));
}

// Each case spoils a good block of a week; the paste must refuse it and
// leave the target as it was.
TEST(ClipboardBlock, BadBlocksAreRefusedWithoutAWrite) {
    CPropertyContents week;
    FillWithWeek(week);
    ClipboardBlock good;
    ASSERT_TRUE(dmq::EncodeClipboardBlock(week, good));
    // The value of an entry is itself a property contents structure, so its buffer field lies at
    // the sum of both offsets within the entry.
    const size_t timeValueBuffer =
        offsetof(PELORIX_TIME_VALUE, Value) + offsetof(PELORIX_PROPERTY_CONTENTS, Buffer);
    // Taken from the good block, this leads the last two cases to the first entry of the first
    // day.
    const uint64_t firstEntries = At<uint64_t>(good, 14);

    const struct {
        const char* what;
        // A plain function pointer takes only lambdas without captures, so the offset of the first
        // entry and that of its buffer field come in as arguments.
        void (*spoil)(ClipboardBlock&, uint64_t, size_t);
    } cases[] = {
        {"unknown type",
         [](ClipboardBlock& b, uint64_t, size_t) { PutAt<int32_t>(b, 0, PELORIX_DT_LOG_RECORD); }},
        {"negative type", [](ClipboardBlock& b, uint64_t, size_t) { PutAt<int32_t>(b, 0, -7); }},
        {"count beyond the area",
         [](ClipboardBlock& b, uint64_t, size_t) { PutAt<uint16_t>(b, 12, 2000); }},
        {"offset outside the block",
         [](ClipboardBlock& b, uint64_t, size_t) { PutAt<uint64_t>(b, 14, 12302); }},
        {"offset into the header",
         [](ClipboardBlock& b, uint64_t, size_t) { PutAt<uint64_t>(b, 14, 4); }},
        {"a raw pointer", [](ClipboardBlock& b, uint64_t,
                             size_t) { PutAt<uint64_t>(b, 14, reinterpret_cast<uintptr_t>(&b)); }},
        {"nested count past the end",
         [](ClipboardBlock& b, uint64_t, size_t) {
             // 65535 entries cannot fit into 12302 bytes, whatever the size of one entry.
             PutAt<uint16_t>(b, 14 + offsetof(PELORIX_DAILY_SCHEDULE, Count), 0xFFFF);
         }},
        {"value buffer outside the area",
         [](ClipboardBlock& b, uint64_t entries, size_t field) {
             // The fault sits two levels down, in the value of an entry, so it is found only by a
             // check that follows the day to its entries.
             PutAt<uint64_t>(b, entries + field, 99999);
         }},
        {"value size past the end",
         [](ClipboardBlock& b, uint64_t entries, size_t field) {
             // The size follows the eight-byte buffer field. So close to the 32-bit limit, adding
             // an offset in 32 bits would wrap: 0xFFFFFFF0 + 0x20 gives 0x10, which looks like a
             // position inside the block.
             PutAt<uint32_t>(b, entries + field + 8, 0xFFFFFFF0u);
         }},
    };
    for (const auto& c : cases) {
        // Each case starts from a fresh copy, so a refusal comes from its one fault alone.
        ClipboardBlock bad = good;
        c.spoil(bad, firstEntries, timeValueBuffer);
        CPropertyContents target;
        // The target already holds a value, so a write made before the refusal would show in its
        // type, size or contents.
        target.Type = PELORIX_DT_REAL;
        target.ElementsNum = 1;
        const double kept = 2.5;
        target.Assign(sizeof kept, &kept);
        EXPECT_FALSE(dmq::DecodeClipboardBlock(bad.data(), bad.size(), target)) << c.what;
        EXPECT_EQ(target.Type, PELORIX_DT_REAL) << c.what;
        EXPECT_EQ(target.BufferSize, sizeof kept) << c.what;
        EXPECT_EQ(*static_cast<const double*>(target.Buffer), kept) << c.what;
    }
    CPropertyContents target;
    // One byte less than a whole block is refused as well. The same block passes at full size,
    // which shows that the refusals above come from the spoiled fields.
    EXPECT_FALSE(dmq::DecodeClipboardBlock(good.data(), good.size() - 1, target));
    EXPECT_TRUE(dmq::DecodeClipboardBlock(good.data(), good.size(), target));
}

TEST(ClipboardBlock, StringsWithoutTerminatorAreRefused) {
    ClipboardBlock block{};
    PutAt<int32_t>(block, 0, PELORIX_DT_STRING);
    PutAt<uint16_t>(block, 12, 1);
    // The whole area is filled with characters and has no zero, so a search for the end of the
    // string would run out of the block.
    std::memset(block.data() + 14, 'x', dmq::kClipboardValueArea);
    CPropertyContents target;
    EXPECT_FALSE(dmq::DecodeClipboardBlock(block.data(), block.size(), target));
    // A zero in the very last byte is enough: 12287 characters and the terminator fill the area
    // exactly.
    block.back() = std::byte{0};
    ASSERT_TRUE(dmq::DecodeClipboardBlock(block.data(), block.size(), target));
    EXPECT_EQ(target.BufferSize, dmq::kClipboardValueArea);
}

TEST(ClipboardBlock, ValuesOfEveryKindTravelWhole) {
    for (const NestedValue& kind : NestedValues()) {
        ClipboardBlock block;
        // The printed form outlives the inner scope, while the value itself is destroyed before
        // the block is decoded.
        std::string copied;
        {
            CPropertyContents value;
            kind.fill(value);
            copied = Printed(value);
            ASSERT_TRUE(dmq::EncodeClipboardBlock(value, block)) << kind.name;
        }
        CPropertyContents pasted;
        ASSERT_TRUE(dmq::DecodeClipboardBlock(block.data(), block.size(), pasted)) << kind.name;
        block.fill(std::byte{0x5A});
        EXPECT_EQ(Printed(pasted), copied) << kind.name;
        // Two empty texts would compare equal and prove nothing.
        EXPECT_FALSE(copied.empty()) << kind.name;
    }
}

TEST(ClipboardBlock, SpoiledValuesOfEveryKindAreRefused) {
    for (const NestedValue& kind : NestedValues()) {
        CPropertyContents value;
        kind.fill(value);
        ClipboardBlock good;
        ASSERT_TRUE(dmq::EncodeClipboardBlock(value, good)) << kind.name;
        // Only the value area is spoiled and the header stays good. Offsets count from the start
        // of the block, so the length of the header is passed along with the area.
        const std::span area(good.data() + dmq::kClipboardHeader, dmq::kClipboardValueArea);
        for (const auto& [what, bytes] : SpoiledCopies(area, dmq::kClipboardHeader, kind)) {
            ClipboardBlock bad = good;
            std::memcpy(bad.data() + dmq::kClipboardHeader, bytes.data(), bytes.size());
            CPropertyContents target;
            EXPECT_FALSE(dmq::DecodeClipboardBlock(bad.data(), bad.size(), target))
                << kind.name << ": " << what;
            // The target was never filled, so after a refusal it must still have the type it was
            // constructed with.
            EXPECT_EQ(target.Type, PELORIX_DT_RAW_BUFFER) << kind.name << ": " << what;
        }
    }
}

} // namespace
