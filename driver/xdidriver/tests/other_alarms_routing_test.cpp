// The ranges a user sets on the console's other alarms page decide the
// alerts the plug-in's alarm routing raises in the host runtime for objects
// without an alarm rule: the later range where ranges overlap, the range's
// own definition, none once removed.
#include <gtest/gtest.h>

#include "other_alarms_fixture.h"

namespace {

using OtherAlarmsRouting = OtherAlarmsFixture;

// The family of the alert raised, or "" when the event was not routed.
std::string FamilyFor(std::optional<BRX_SIM_ALERT> alert) {
    return alert ? alert->family : "";
}

TEST_F(OtherAlarmsRouting, TheLaterRangeRoutesUntilMovedOrRemoved) {
    AddRange(0, 255);
    EditFamily("WIDE_");
    AddRange(100, 200);
    EditFamily("NARROW_");
    ASSERT_EQ(allPropPages.otherAlarms.entries.size(), 2u);

    const auto narrow = Route(150);
    ASSERT_TRUE(narrow.has_value());
    EXPECT_STREQ(narrow->family, "NARROW_AI3");
    EXPECT_EQ(narrow->severity, 150);
    EXPECT_STREQ(narrow->text, "OFF_NORMAL on (12,0,3): Outside air");
    // The page's defaults for a new range reach the host.
    EXPECT_EQ(narrow->attributes, 1);
    EXPECT_EQ(narrow->accessList, 1u);
    EXPECT_EQ(narrow->targets, 0x40000000u);
    EXPECT_EQ(FamilyFor(Route(50)), "WIDE_AI3");

    // Moved above the wide range, the narrow one no longer wins.
    ClickRow(100, 200);
    Click("Move &up");
    EXPECT_EQ(FamilyFor(Route(150)), "WIDE_AI3");
    EXPECT_EQ(FamilyFor(Route(50)), "WIDE_AI3");
    // And moved back, it wins again.
    ClickRow(100, 200);
    Click("Move &down");
    EXPECT_EQ(FamilyFor(Route(150)), "NARROW_AI3");

    ClickRow(0, 255);
    Click("&Remove");
    EXPECT_EQ(FamilyFor(Route(150)), "NARROW_AI3");
    EXPECT_EQ(FamilyFor(Route(50)), "");
    ClickRow(100, 200);
    Click("&Remove");
    EXPECT_EQ(FamilyFor(Route(150)), "");
    EXPECT_EQ(List().topLevelItemCount(), 0);
}

// A range holds both its ends, and its mask must match the object's name.
TEST_F(OtherAlarmsRouting, TheRangeEndsAndTheMaskDecide) {
    AddRange(0, 255);
    EditFamily("WIDE_");
    AddRange(100, 200);
    EditFamily("NARROW_");
    AddRange(100, 100, "AHU*");
    EditFamily("EXACT_");
    struct Case {
        uint32_t priority;
        const char* name;
        const char* family;
    };
    for (const Case& c : std::initializer_list<Case>{{150, "Boiler", "NARROW_Boiler"},
                                                     {50, "Boiler", "WIDE_Boiler"},
                                                     {100, "AHU-1", "EXACT_AHU-1"},
                                                     {100, "Boiler", "NARROW_Boiler"},
                                                     {101, "AHU-1", "NARROW_AHU-1"},
                                                     {99, "AHU-1", "WIDE_AHU-1"},
                                                     {256, "AHU-1", ""}})
        EXPECT_EQ(FamilyFor(Route(c.priority, c.name)), c.family) << c.priority << " " << c.name;
    // Without the later range, the earlier one that holds the priority routes.
    ClickRow(100, 100);
    Click("&Remove");
    EXPECT_EQ(FamilyFor(Route(100, "AHU-1")), "NARROW_AHU-1");
}

} // namespace
