// The tag list: registration, change-of-value lookups, the history
// transfer's lookup and the short names of types and properties.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "TagList.h"
#include "plxenums.h"

namespace {

// Checks the tag list through its public calls: tags are added under a host id, then looked up by
// device, object, property and array index. AddTag's result is the slot used, or -1 when the list
// is full, and a leading exclamation mark in the name makes a tag eligible for the change-of-value
// lookups. Those lookups use their count argument both ways, as room going in and as matches
// coming out. The last test pins the abbreviation tables.
constexpr PELORIX_OBJECT_ID kAv1{PLX_OBJ_ANALOG_VALUE, 1};

BacElementSelector Index(int32_t index) {
    BacElementSelector s;
    s.first = index;
    return s;
}

// The host id alone identifies an entry: 77 takes slot 0, 78 takes slot 1, and adding 77 again
// rewrites slot 0 with the new name and property.
TEST(TagList, SameHostIdKeepsOneEntryWithTheNewAddress) {
    CTagList tags;
    EXPECT_EQ(tags.AddTag("!AV1.PV", 10, kAv1, PLX_PROP_PRESENT_VALUE, nullptr, 0, 77), 0);
    EXPECT_EQ(tags.AddTag("!AV1.PV", 10, kAv1, PLX_PROP_PRESENT_VALUE, nullptr, 0, 78), 1);
    EXPECT_EQ(tags.AddTag("AV1.PA", 10, kAv1, PLX_PROP_PRIORITY_ARRAY, nullptr, 0, 77), 0);
    EXPECT_EQ(tags.Count(), 2);
    uint32_t ids[4];
    uint32_t count = 4;
    ASSERT_TRUE(tags.GetCOVTagIds(10, kAv1, PLX_PROP_PRESENT_VALUE, 0, ids, &count));
    ASSERT_EQ(count, 1u); // the first entry lost its mark and its property
    EXPECT_EQ(ids[0], 78u);
}

TEST(TagList, CovMatchesAreStoredUpToTheRoomAndCounted) {
    CTagList tags;
    for (uint32_t id = 1; id <= 3; ++id) {
        tags.AddTag("!x", 10, kAv1, PLX_PROP_PRESENT_VALUE, nullptr, 0, id);
    }
    tags.AddTag("x", 10, kAv1, PLX_PROP_PRESENT_VALUE, nullptr, 0, 4); // no mark
    tags.AddTag("!x", 11, kAv1, PLX_PROP_PRESENT_VALUE, nullptr, 0, 5);
    uint32_t ids[2] = {};
    uint32_t count = 2;
    ASSERT_TRUE(tags.GetCOVTagIds(10, kAv1, PLX_PROP_PRESENT_VALUE, 0, ids, &count));
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(ids[0], 1u);
    EXPECT_EQ(ids[1], 2u);
    // Without an id buffer the room is ignored and the count becomes the full number of matches, 3
    // here, so a caller can size its buffer first.
    count = 0;
    ASSERT_TRUE(tags.GetCOVTagIds(10, kAv1, PLX_PROP_PRESENT_VALUE, 0, nullptr, &count));
    EXPECT_EQ(count, 3u);
    EXPECT_FALSE(tags.GetCOVTagIds(10, kAv1, PLX_PROP_PRESENT_VALUE, 0, nullptr, nullptr));
    ASSERT_TRUE(tags.GetDeviceCOVTagIds(11, nullptr, &count));
    EXPECT_EQ(count, 1u);
}

TEST(TagList, ArrayIndexMatching) {
    CTagList tags;
    BacElementSelector five = Index(5);
    tags.AddTag("!whole", 10, kAv1, PLX_PROP_PRIORITY_ARRAY, nullptr, 0, 1);
    tags.AddTag("!five", 10, kAv1, PLX_PROP_PRIORITY_ARRAY, &five, 0, 2);
    // The trailing true lets this tag match whatever index is asked for, despite its own index of
    // 5.
    tags.AddTag("!any", 10, kAv1, PLX_PROP_PRIORITY_ARRAY, &five, 0, 3, true);
    struct Case {
        uint32_t index;
        uint32_t count;
    } cases[] = {{5, 3}, {6, 2}};
    for (const Case& c : cases) {
        uint32_t count = 0;
        ASSERT_TRUE(tags.GetCOVTagIds(10, kAv1, PLX_PROP_PRIORITY_ARRAY, c.index, nullptr, &count));
        EXPECT_EQ(count, c.count) << c.index;
    }

    PELORIX_DEV_OBJ_PROP_REFERENCE ref{};
    ref.ObjID = kAv1;
    ref.PropID = PLX_PROP_PRIORITY_ARRAY;
    ref.DevPresent = 1;
    ref.Dev = {PLX_OBJ_DEVICE, 10};
    uint32_t id = 0;
    ASSERT_TRUE(tags.FindTagId(ref, id));
    EXPECT_EQ(id, 1u);
    // Re-adding id 1 with an index leaves no tag for the whole property, so a reference without an
    // index finds nothing.
    tags.AddTag("!whole", 10, kAv1, PLX_PROP_PRIORITY_ARRAY, &five, 0, 1); // now with an index
    EXPECT_FALSE(tags.FindTagId(ref, id));
    EXPECT_FALSE(CTagList().FindTagId(ref, id));
}

TEST(TagList, EntryOwnsItsSubPropertyData) {
    CTagList tags;
    {
        // The selector is destroyed before the lookup, so the entry must hold a copy; keeping the
        // pointer would read freed memory.
        auto selector = std::make_unique<BacElementSelector>(Index(9));
        tags.AddTag("!x", 1, kAv1, PLX_PROP_PRIORITY_ARRAY, selector.get(), 0, 1);
    }
    uint32_t count = 0;
    ASSERT_TRUE(tags.GetCOVTagIds(1, kAv1, PLX_PROP_PRIORITY_ARRAY, 9, nullptr, &count));
    EXPECT_EQ(count, 1u);
}

TEST(TagList, TheLastSlotIsTheLimit) {
    CTagList tags;
    // Ids run from 0, so each new tag's slot equals its id until the list is full.
    for (uint32_t id = 0; id < CTagList::kSlots; ++id) {
        ASSERT_EQ(tags.AddTag("t", 1, kAv1, PLX_PROP_PRESENT_VALUE, nullptr, 0, id),
                  static_cast<int32_t>(id));
    }
    EXPECT_EQ(tags.AddTag("t", 1, kAv1, PLX_PROP_PRESENT_VALUE, nullptr, 0, CTagList::kSlots), -1);
    EXPECT_EQ(tags.Count(), CTagList::kSlots);
    EXPECT_EQ(tags.AddTag("u", 1, kAv1, PLX_PROP_PRESENT_VALUE, nullptr, 0, 5),
              5); // updates still work
}

TEST(TagAbbreviations, Tables) {
    EXPECT_EQ(GetObjTypeAbbrev(-1), nullptr);
    EXPECT_EQ(GetObjTypeAbbrev(25), nullptr);
    EXPECT_STREQ(GetObjTypeAbbrev(PLX_OBJ_TREND_LOG), "TR");
    EXPECT_STREQ(GetObjTypeAbbrev(PLX_OBJ_ANALOG_INPUT), "AI");
    EXPECT_STREQ(GetObjTypeAbbrev(24), "PC");
    EXPECT_EQ(GetPropAbbrev(1), nullptr);
    EXPECT_EQ(GetPropAbbrev(193), nullptr);
    EXPECT_STREQ(GetPropAbbrev(PLX_PROP_PRESENT_VALUE), "PV");
    EXPECT_STREQ(GetPropAbbrev(189), "UT");
    int named = 0;
    for (uint32_t p = 0; p < 193; ++p) {
        named += GetPropAbbrev(p) != nullptr;
    }
    // Pins how many of the properties 0 to 192 have a short name; adding or removing a table entry
    // must change this number as well.
    EXPECT_EQ(named, 97);

    char buffer[8];
    // Filled with a known letter to show that a failed conversion does not write to the start of
    // the caller's buffer.
    std::memset(buffer, 'z', sizeof buffer);
    EXPECT_FALSE(ObjTypeToAbbrev(25, buffer, sizeof buffer));
    EXPECT_FALSE(PropIdToAbbrev(-1, buffer, sizeof buffer));
    EXPECT_EQ(buffer[0], 'z');
    EXPECT_TRUE(ObjTypeToAbbrev(PLX_OBJ_LIFE_SAFETY_POINT, buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "LFP");
    EXPECT_TRUE(PropIdToAbbrev(PLX_PROP_PRESENT_VALUE, buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "PV");
}

} // namespace
