// The value container and the editor factories: deep copies that own their
// nested parts, sizes and defaults, printing, and which editors exist.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ListEditor.h"
#include "TypeEditors.h"
#include "ValueEditor.h"
#include "plx_packed.h"

namespace {

constexpr PELORIX_OBJECT_TYPE kAnalogInput = 0;
constexpr PELORIX_OBJECT_TYPE kSchedule = 17;
constexpr PELORIX_PROPERTY_ID kEventTimeStamps = 130;
constexpr PELORIX_PROPERTY_ID kWeeklySchedule = 123;

// A daily schedule whose time-values and their values live in memory that
// the test frees after copying.
struct LooseSchedule {
    uint32_t values[2] = {11, 22};
    PELORIX_TIME_VALUE entries[2]{};
    PELORIX_DAILY_SCHEDULE schedule{};

    // Links the record to its own members: schedule points to entries, and each entry to its
    // element of values. A copied LooseSchedule would still point into the original, so the tests
    // use it in place or behind a pointer.
    LooseSchedule() {
        for (int i = 0; i < 2; ++i) {
            // The entries get the hours 8 and 9 and the values 11 and 22, which the tests look for
            // after copying.
            entries[i].Time = {static_cast<BYTE>(8 + i), 0, 0, 0};
            entries[i].Value = {PELORIX_DT_UNSIGNED, &values[i], sizeof values[i], 1};
        }
        schedule = {entries, 2};
    }
};

// Copied out bytewise because the buffer is untyped and may lie unaligned inside a packed record.
uint32_t ValueOf(const PELORIX_TIME_VALUE& entry) {
    uint32_t value;
    std::memcpy(&value, entry.Value.Buffer, sizeof value);
    return value;
}

TEST(PropertyContents, FreshValueHasNoTypeAndAZeroedBuffer) {
    CPropertyContents contents;
    EXPECT_EQ(contents.Type, -1);
    EXPECT_EQ(contents.ElementsNum, 0);
    // Stops the test on a wrong size, because the count below reads that many bytes.
    ASSERT_EQ(contents.BufferSize, 12288u);
    const auto* bytes = static_cast<const unsigned char*>(contents.Buffer);
    EXPECT_EQ(std::count(bytes, bytes + contents.BufferSize, 0), 12288);
}

TEST(PropertyContents, AssignTakesCopiesOfNestedParts) {
    CPropertyContents contents;
    // Assign() is given only a size and a pointer, so the type must be set beforehand for it to
    // know which nested parts to follow.
    contents.Type = PELORIX_DT_DAILY_SCHEDULE;
    contents.ElementsNum = 1;
    {
        auto loose = std::make_unique<LooseSchedule>();
        // 10 bytes are the packed record alone, an 8-byte pointer and a 2-byte count; the nested
        // entries are not part of the returned size.
        EXPECT_EQ(contents.Assign(sizeof loose->schedule, &loose->schedule), 10u);
        // The originals are overwritten before they are freed, so a shallow copy shows up as
        // 0xEEEE or hour 0 instead of passing on stale memory.
        loose->values[0] = loose->values[1] = 0xEEEE;
        loose->entries[1].Time.Hour = 0;
    }
    const auto* schedule = static_cast<const PELORIX_DAILY_SCHEDULE*>(contents.Buffer);
    ASSERT_EQ(schedule->Count, 2);
    EXPECT_EQ(schedule->Entries[1].Time.Hour, 9);
    EXPECT_EQ(ValueOf(schedule->Entries[0]), 11u);
    EXPECT_EQ(ValueOf(schedule->Entries[1]), 22u);

    CPropertyContents copy;
    copy.CopyFrom(contents);
    // The source goes first, which proves that the copy owns its nested parts and shares none with
    // it.
    contents.Free();
    const auto* copied = static_cast<const PELORIX_DAILY_SCHEDULE*>(copy.Buffer);
    EXPECT_EQ(copy.Type, PELORIX_DT_DAILY_SCHEDULE);
    EXPECT_EQ(ValueOf(copied->Entries[1]), 22u);
}

TEST(PropertyContents, AppendKeepsEarlierElementsAndTheirParts) {
    LooseSchedule first;
    LooseSchedule second;
    second.values[0] = 33;
    CPropertyContents contents;
    // Drops the 12288-byte buffer a fresh value starts with. Append() then begins at nothing, and
    // two records give exactly 20 bytes.
    contents.Free();
    contents.Type = PELORIX_DT_DAILY_SCHEDULE;
    contents.Append(sizeof first.schedule, &first.schedule);
    contents.Append(sizeof second.schedule, &second.schedule);
    contents.ElementsNum = 2;
    const auto* days = static_cast<const PELORIX_DAILY_SCHEDULE*>(contents.Buffer);
    EXPECT_EQ(contents.BufferSize, 2 * sizeof(PELORIX_DAILY_SCHEDULE));
    // The first record was carried over when the second came in; its pointer must lead to the
    // container's own entries and not to those of the test.
    EXPECT_NE(days[0].Entries, first.entries);
    EXPECT_EQ(ValueOf(days[0].Entries[0]), 11u);
    EXPECT_EQ(ValueOf(days[1].Entries[0]), 33u);
}

// As a read leaves it: the element first, its parts behind it in the same
// buffer, then room the read did not use (here filled with junk).
TEST(PropertyContents, CopyOfAReadBufferTakesOnlyItsElements) {
    // With 12288 bytes and 10 per record, going by the buffer size would find 1228 elements, all
    // but the first made of junk pointers. Only the element count of 1 may decide.
    std::vector<std::byte> room(12288, std::byte{0xA5});
    auto* day = reinterpret_cast<PELORIX_DAILY_SCHEDULE*>(room.data());
    auto* entry = reinterpret_cast<PELORIX_TIME_VALUE*>(room.data() + sizeof *day);
    // The parts follow without gaps: the schedule at offset 0, its entry at 10 and the value at 10
    // + 22 = 32.
    auto* value = reinterpret_cast<uint32_t*>(room.data() + sizeof *day + sizeof *entry);
    *value = 99;
    *entry = {{6, 0, 0, 0}, {PELORIX_DT_UNSIGNED, value, sizeof *value, 1}};
    *day = {entry, 1};
    const PELORIX_PROPERTY_CONTENTS read{PELORIX_DT_DAILY_SCHEDULE, room.data(),
                                         static_cast<DWORD>(room.size()), 1};
    CPropertyContents copy;
    copy.CopyFrom(read);
    // Wipes the source in its place, so a pointer left in the copy would lead to zeros instead of
    // 99.
    room.assign(room.size(), std::byte{0});
    const auto* copied = static_cast<const PELORIX_DAILY_SCHEDULE*>(copy.Buffer);
    ASSERT_EQ(copied->Count, 1);
    EXPECT_EQ(ValueOf(copied->Entries[0]), 99u);
}

TEST(ValueEditors, SizesDefaultsAndPrinting) {
    CCharStringEditor text;
    // Five letters and the terminator.
    EXPECT_EQ(text.GetValueSize("hello"), 6u);
    // Text has no fixed size, so a new value gets room for 1024 bytes, while the record editors
    // below allocate exactly one record.
    EXPECT_EQ(text.CreateContents(0, nullptr)->BufferSize, 1024u);

    CNullEditor null;
    CPropertyContents nothing;
    nothing.Type = PELORIX_DT_NULL;
    std::string printed;
    null.Print(nothing, printed);
    EXPECT_EQ(printed, "NULL");

    const auto destination = CDestinationEditor().CreateContents(0, nullptr);
    ASSERT_EQ(destination->BufferSize, sizeof(PELORIX_DESTINATION));
    const auto* value = static_cast<const PELORIX_DESTINATION*>(destination->Buffer);
    for (const PELORIX_TIME& time : {value->FromTime, value->ToTime})
        EXPECT_EQ(time.Hour & time.Minute & time.Second & time.Hundredths, 0xFF);
    // The field sits in a packed record, and the macro takes its arguments by reference, so a copy
    // is handed over.
    EXPECT_EQ(plxtest::copy(value->Recipient.Device.Type), 8u);
    EXPECT_EQ(destination->Type, PELORIX_DT_DESTINATION);
    EXPECT_EQ(destination->ElementsNum, 1);

    const auto date = CDateEditor().CreateContents(0, nullptr);
    const auto* day = static_cast<const PELORIX_DATE*>(date->Buffer);
    EXPECT_EQ(day->Year, 0xFFFF);
    EXPECT_EQ(day->DayOfMonth, 0xFF);
}

// The sizes are those of packed records. With ordinary alignment a daily schedule, for one, would
// take 16 bytes instead of 10.
TEST(ValueEditors, RecordSizesComeFromTheApiRecords) {
    const struct {
        PELORIX_DATA_TYPE type;
        uint32_t size;
    } cases[] = {{PELORIX_DT_DAILY_SCHEDULE, 10},
                 {PELORIX_DT_TIME_VALUE, 22},
                 {PELORIX_DT_SPECIAL_EVENT, 41},
                 {PELORIX_DT_DESTINATION, 59},
                 {PELORIX_DT_BIT_STRING, 14},
                 {PELORIX_DT_EVENT_PARAMETER2, sizeof(PELORIX_EVENT_PARAMETER2)}};
    for (const auto& c : cases) {
        auto editor = CreateValueEditorByType(c.type);
        ASSERT_TRUE(editor) << c.type;
        // A record's size does not depend on its contents, so a null value is allowed here, unlike
        // with text.
        EXPECT_EQ(editor->GetValueSize(nullptr), c.size) << c.type;
        EXPECT_EQ(editor->GetDataType(), c.type);
    }
}

TEST(EditorFactory, TypesWithAndWithoutEditors) {
    const PELORIX_DATA_TYPE edited[] = {-2,  0,   16,  32,  48,  64,  112, 128, 144, 160,
                                        176, 192, 258, 259, 262, 264, 265, 266, 268, 269,
                                        270, 271, 275, 276, 286, 288, 291, 292};
    for (PELORIX_DATA_TYPE type : edited) {
        auto editor = CreateValueEditorByType(type);
        ASSERT_TRUE(editor) << type;
        // Types may share an editor class, yet each editor must report the very type it was asked
        // for.
        EXPECT_EQ(editor->GetDataType(), type);
        EXPECT_EQ(editor->GetName(), "value");
    }
    // The factory answers a type it has no editor for with an empty pointer, which callers have to
    // check.
    for (PELORIX_DATA_TYPE type : {80, 96, 256, 272, 274, 277, 283, 284, 285, 287, 290, 1000})
        EXPECT_FALSE(CreateValueEditorByType(type)) << type;
}

TEST(EditorFactory, ListAndArrayProperties) {
    auto weekly = CreateValueEditor(kSchedule, kWeeklySchedule);
    auto* list = dynamic_cast<CListEditor*>(weekly.get());
    ASSERT_NE(list, nullptr);
    // A week has seven days. The data type is that of one element, while the size is the whole
    // 12288-byte buffer and not 7 * 10.
    EXPECT_EQ(list->FixedCount(), 7u);
    EXPECT_EQ(list->GetDataType(), PELORIX_DT_DAILY_SCHEDULE);
    EXPECT_EQ(list->GetValueSize(nullptr), 12288u);
    EXPECT_EQ(list->GetPropertyId(), CValueEditor::kNoProperty);
    EXPECT_EQ(list->ElementEditor().GetName(), "value");

    EXPECT_FALSE(CreateValueEditor(kAnalogInput, kEventTimeStamps));
}

TEST(SplitElements, StaysInsideTheBuffer) {
    CCharStringEditor text;
    CPropertyContents contents;
    contents.Type = PELORIX_DT_STRING;
    contents.ElementsNum = 3;
    // The count claims three strings in five bytes. "ab" and its terminator take three; "cd"
    // reaches the end unterminated, so it is dropped and the third is not looked for.
    const char bytes[] = {'a', 'b', '\0', 'c', 'd'}; // the second has no terminator
    contents.Assign(sizeof bytes, bytes);
    const ElementList strings = SplitElements(text, contents);
    ASSERT_EQ(strings.size(), 1u);
    EXPECT_STREQ(static_cast<const char*>(strings[0]->Buffer), "ab");

    CUnsignedEditor number;
    contents.Type = PELORIX_DT_UNSIGNED;
    // 500 elements are claimed, but the 8 bytes hold only two of 4 bytes each.
    contents.ElementsNum = 500;
    const uint32_t two[] = {1, 2};
    contents.Assign(sizeof two, two);
    EXPECT_EQ(SplitElements(number, contents).size(), 2u);

    // The count limits the result too: the two numbers are still in the buffer, but none is
    // returned.
    contents.ElementsNum = 0;
    EXPECT_TRUE(SplitElements(number, contents).empty());
}

} // namespace
