// The notification queue behind GetBACMsgParam: arrival order, the stamp of
// a queued value, the bound with its drop rule and drop report, and the
// event signalled with each value.
#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "BacGeneral.h"
#include "SingleEvent.h"
#include "client_test_support.h"
#include "notification_queue.h"

namespace {

// This must equal the bound of the queue itself; the log texts expected below contain the same
// number.
constexpr size_t kBound = 10000;

class NotificationQueue : public ::testing::Test {
protected:
    void SetUp() override {
        client_ = CBacGeneral::GetInstance();
        // The queue and the event belong to the process and not to the client, so both are emptied
        // here. A leftover record or signal would pass for one of this test.
        drain();
        CSingleEvent::GetInstance()->Reset();
    }
    void TearDown() override {
        drain();
        delete client_;
    }
    // Takes records until the client answers something other than 1, and returns how many there
    // were.
    size_t drain() {
        BACnetMessage_common record{};
        size_t taken = 0;
        while (client_->GetBACMsgParam(&record) == 1)
            ++taken;
        return taken;
    }

public:
    // This is public because a test outside the fixture builds its alarms with it too.
    static BACnetMessage_common alarm(uint32_t device) {
        BACnetMessage_common record{};
        record.kind = BACnetMessage_common::kAlarm;
        record.alarm.device = device;
        return record;
    }

protected:
    brxtest::WorkDir dir_;
    CBacGeneral* client_ = nullptr;
};

TEST_F(NotificationQueue, ValuesComeOutInArrivalOrderWithTheirStamp) {
    BACnetMessage_common record{};
    std::memset(&record, 0x5A, sizeof record);
    const BACnetMessage_common before = record;
    // An empty queue answers 0 and leaves the caller's record as it was, which the pattern makes
    // visible.
    EXPECT_EQ(client_->GetBACMsgParam(&record), 0);
    EXPECT_EQ(std::memcmp(&record, &before, sizeof record), 0);

    const auto now = static_cast<uint32_t>(std::time(nullptr));
    SaveMsgParam(1001, {0, 7}, 85, -1, 21.5);
    // The wait stands between the two values to show that the first one alone signals the event.
    EXPECT_EQ(CSingleEvent::GetInstance()->Wait(0), CSingleEvent::kSignalled);
    SaveMsgParam(1003, {3, 1}, 111, 2, 1.0);

    ASSERT_EQ(client_->GetBACMsgParam(&record), 1);
    EXPECT_EQ(record.kind, BACnetMessage_common::kValue);
    EXPECT_EQ(record.value.device, 1001u);
    EXPECT_EQ(record.value.object.InstNum, 7u);
    EXPECT_EQ(record.value.property, 85u);
    EXPECT_EQ(record.value.index, -1);
    EXPECT_EQ(record.value.value, 21.5);
    // The stamp is taken when the value is queued, so it may differ a little from the time read
    // before; one second below and two above are allowed.
    EXPECT_GE(record.value.received + 1, now);
    EXPECT_LE(record.value.received, now + 2);
    EXPECT_LT(record.value.milliseconds, 1000u);
    ASSERT_EQ(client_->GetBACMsgParam(&record), 1);
    EXPECT_EQ(record.value.device, 1003u);
    EXPECT_EQ(record.value.index, 2);
    EXPECT_EQ(client_->GetBACMsgParam(&record), 0);
}

TEST_F(NotificationQueue, TheProcessQueueStaysAtItsBoundAndLogsTheDrops) {
    // The values 0 to 19999 come in and the older half makes room, so the first one taken is
    // 10000. The full queue is reported before anything is taken, the number of drops once a
    // record has been taken.
    for (uint32_t i = 0; i < 2 * kBound; ++i)
        SaveMsgParam(i, {0, 1}, 85, -1, i);
    EXPECT_NE(dir_.read("BACnet.log").find("Notification queue full (10000 records)"),
              std::string::npos)
        << dir_.read("BACnet.log");
    BACnetMessage_common record{};
    ASSERT_EQ(client_->GetBACMsgParam(&record), 1);
    EXPECT_EQ(record.value.device, kBound);
    EXPECT_NE(dir_.read("BACnet.log").find("Notification queue: 10000 records dropped"),
              std::string::npos)
        << dir_.read("BACnet.log");
    EXPECT_EQ(drain(), kBound - 1);
}

// The drop rule on a queue of the test's own.
TEST(NotificationQueueRule, TheOldestValueMakesRoomAndAlarmsAreKept) {
    brxlink::NotificationQueue queue;
    std::vector<std::string> lines;
    queue.SetLogger([&](const std::string& line) { lines.push_back(line); });
    BACnetMessage_common first = NotificationQueue::alarm(1);
    queue.Push(first);
    // The alarm and 10001 values are two records more than the bound. Values 0 and 1 are dropped,
    // and the alarm stays although it is the oldest. Two drops give one line about the full queue;
    // the second line, with their number, comes with the taking.
    for (uint32_t i = 0; i < kBound + 1; ++i) {
        BACnetMessage_common value{};
        value.kind = BACnetMessage_common::kValue;
        value.value.device = i;
        queue.Push(value);
    }
    EXPECT_EQ(queue.Count(), kBound);
    ASSERT_EQ(lines.size(), 1u);
    BACnetMessage_common record{};
    ASSERT_TRUE(queue.Take(record));
    EXPECT_EQ(record.kind, BACnetMessage_common::kAlarm);
    ASSERT_TRUE(queue.Take(record));
    EXPECT_EQ(record.value.device, 2u);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], "Notification queue: 2 records dropped while it was full");

    // With alarms only, the new record is the one dropped.
    while (queue.Take(record)) {
    }
    // The alarms 0 to 10000 are one too many. No value can make room, so number 10000 is refused
    // and the first one out is still 0.
    for (uint32_t i = 0; i <= kBound; ++i)
        queue.Push(NotificationQueue::alarm(i));
    EXPECT_EQ(queue.Count(), kBound);
    ASSERT_TRUE(queue.Take(record));
    EXPECT_EQ(record.alarm.device, 0u);
    while (queue.Take(record))
        EXPECT_LT(record.alarm.device, kBound);
}

TEST(CurrentTimeStamp, IsATimeOfNow) {
    PELORIX_TIME_STAMP stamp{};
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // The hour is compared with local time, not with universal time, and tag 0 goes with the Time
    // member read below.
    ASSERT_TRUE(brxlink::CurrentTimeStamp(stamp));
    EXPECT_EQ(stamp.Tag, 0u);
    EXPECT_EQ(stamp.Time.Hour, local.tm_hour);
    EXPECT_LT(stamp.Time.Hundredths, 100);
}

} // namespace
