// Readers and writers of the tag list and the alarm rules on several threads
// at once; built with ThreadSanitizer, which reports any unguarded access.
#include <gtest/gtest.h>

#include <thread>

#include "AlarmRules.h"
#include "TagList.h"
#include "plx_testenv.h"
#include "plxenums.h"

namespace {

constexpr int kRounds = 2000;

TEST(ConcurrencyRace, TagRegistrationWhileLookingUp) {
    CTagList tags;
    const PELORIX_OBJECT_ID object{PLX_OBJ_ANALOG_INPUT, 1};
    std::thread writer([&] {
        BacElementSelector selector;
        for (int i = 0; i < kRounds; ++i) {
            selector.first = i % 3;
            // The names and selectors alternate, but the last argument takes only the values 0 to
            // 99, so each of them is registered 20 times in the 2000 rounds.
            tags.AddTag(i % 2 ? "!a" : "!b", 1, object, PLX_PROP_PRESENT_VALUE, &selector, 0,
                        static_cast<uint32_t>(i % 100));
        }
    });
    PELORIX_DEV_OBJ_PROP_REFERENCE ref{};
    ref.ObjID = object;
    ref.PropID = PLX_PROP_PRESENT_VALUE;
    ref.Dev = {PLX_OBJ_DEVICE, 1};
    uint32_t seen = 0;
    for (int i = 0; i < kRounds; ++i) {
        uint32_t ids[4];
        // The count goes in as the room in ids, so it is set again in each round.
        uint32_t count = 4;
        tags.GetCOVTagIds(1, object, PLX_PROP_PRESENT_VALUE, 1, ids, &count);
        tags.GetDeviceCOVTagIds(1, nullptr, &count);
        uint32_t id = 0;
        tags.FindTagId(ref, id);
        seen += count;
    }
    writer.join();
    // Read after the join, when all rounds are done: registering an id again must not add a second
    // tag.
    EXPECT_EQ(tags.Count(), 100);
    // How much a round sees depends on the timing. Only the bound is certain, since there are
    // never more than 100 tags.
    EXPECT_LE(seen, static_cast<uint32_t>(kRounds) * 100);
}

TEST(ConcurrencyRace, SearchWhileLoadingAndInserting) {
    plxtest::TempDir dir;
    std::string path = dir.file(CAlarmRules::DefaultFileName);
    CAlarmRules rules;
    for (uint32_t i = 0; i < 50; ++i) {
        rules.Insert({1, 0, i}, CAlarmDef{});
    }
    // The file holds the rules 0 to 49, so each load brings back every rule the searches ask for.
    ASSERT_TRUE(rules.Save(path.c_str()));
    std::thread loader([&] {
        for (int i = 0; i < kRounds / 20; ++i) {
            rules.Load(path.c_str());
        }
    });
    std::thread inserter([&] {
        CAlarmDef def;
        def.text = "changed";
        for (int i = 0; i < kRounds; ++i) {
            // The ids 0 to 59 cover all the rules searched for and ten more, so this thread both
            // replaces rules and adds new ones.
            rules.Insert({1, 0, static_cast<uint32_t>(i % 60)}, def);
        }
    });
    int found = 0;
    for (int i = 0; i < kRounds; ++i) {
        CAlarmDef def;
        found += rules.Search({1, 0, static_cast<uint32_t>(i % 50)}, def);
    }
    loader.join();
    inserter.join();
    // No search may miss. The rules 0 to 49 are in the list from the start and in the file, so a
    // miss would mean that a search saw a list half loaded.
    EXPECT_EQ(found, kRounds);
}

} // namespace
