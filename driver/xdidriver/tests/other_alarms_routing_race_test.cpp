// The plug-in's alarm routing raising alerts on its own thread while a user
// adds, edits, removes and moves ranges on the console's other alarms page:
// both sides built under ThreadSanitizer, so that a change of the ranges
// made outside the manager lock fails the run with the sanitizer's report.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "other_alarms_fixture.h"

namespace {

using OtherAlarmsRoutingRace = OtherAlarmsFixture;

constexpr int kRounds = 12;
constexpr int kMostRoutings = 20000;
constexpr auto kLongest = std::chrono::seconds(90);
// Paced, so that the host's alert table stays small while the page is worked.
constexpr auto kPace = std::chrono::microseconds(500);

TEST_F(OtherAlarmsRoutingRace, EditingWhileThePlugInRoutes) {
    std::atomic<bool> editing{true};
    std::atomic<int> routed{0};
    const char* const names[] = {"AHU-1", "Boiler", "AI3"};
    std::thread routing([&] {
        const auto until = std::chrono::steady_clock::now() + kLongest;
        for (int i = 0; i < kMostRoutings && editing && std::chrono::steady_clock::now() < until;
             ++i) {
            const uint32_t priority = static_cast<uint32_t>(i * 37 % 300);
            xdi::StoreAlarm(*CBacGeneral::GetInstance(),
                            alarmtest::Alarm(12, PLX_OBJ_ANALOG_INPUT, 3, alarmtest::kStart,
                                             priority, names[i % 3]));
            ++routed;
            std::this_thread::sleep_for(kPace);
        }
    });
    // The page is worked only once the routing runs, and the routing runs
    // until the page's work is done.
    const auto start = std::chrono::steady_clock::now();
    while (routed == 0 && std::chrono::steady_clock::now() - start < kLongest)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    for (int round = 0; round < kRounds; ++round) {
        AddRange(round * 10, round * 10 + 150, round % 2 == 0 ? "*" : "AHU*");
        EditFamily("ROUND" + std::to_string(round) + "_");
        Click("Move &up");
        if (round % 3 == 1) {
            ClickRow(List().topLevelItem(0)->text(0).toUInt(),
                     List().topLevelItem(0)->text(1).toUInt());
            Type(Page().ToEdit(), std::to_string(round + 200));
            Page().Gather();
            Click("Move &down");
        }
        if (round % 4 == 3)
            Click("&Remove");
    }
    editing = false;
    routing.join();
    EXPECT_GT(routed.load(), 0);
    EXPECT_GT(Alerts().size(), 0u);
    EXPECT_EQ(allPropPages.otherAlarms.entries.size(), static_cast<size_t>(kRounds));
}

} // namespace
