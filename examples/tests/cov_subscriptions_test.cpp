// The sample's table of COV subscriptions on a clock the test sets: keys,
// renewal, the bound, cancellation, what becomes due, and expiry.
#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "cov_subscriptions.h"

namespace {

using sample::Clock;
using sample::CovSubscriptions;
using sample::DueNotification;
using sample::PointValue;
using sample::SubscriptionKey;
using Outcome = CovSubscriptions::Outcome;
using std::chrono::milliseconds;
using std::chrono::seconds;

SubscriptionKey key(uint8_t host, DWORD process, DWORD instance) {
    SubscriptionKey k;
    k.subscriber.NetworkNumber = 0;
    k.subscriber.MACLength = 6;
    const uint8_t mac[6] = {10, 1, 0, host, 0xBA, 0xC0};
    std::memcpy(k.subscriber.MAC, mac, 6);
    k.process_id = process;
    k.object = {2, instance};
    return k;
}

PointValue real(double v) {
    PointValue p;
    p.datatype = PELORIX_DT_REAL;
    p.real = v;
    p.status_flags.BitCount = 4;
    return p;
}

// Present values by analog-value instance; a missing instance is an object
// that is gone.
class Objects {
public:
    std::map<DWORD, double> values;

    std::vector<DueNotification> collect(CovSubscriptions& table, Clock::time_point now) {
        return table.Collect(now, [&](const PELORIX_OBJECT_ID& id, PointValue* out) {
            auto it = values.find(id.InstNum);
            if (it == values.end())
                return false;
            *out = real(it->second);
            return true;
        });
    }
};

const Clock::time_point t0{};

TEST(CovSubscriptions, KeysRenewalBoundAndCancellation) {
    CovSubscriptions table(3);
    EXPECT_EQ(table.Subscribe(key(2, 7, 1), true, 60, t0), Outcome::Added);
    EXPECT_EQ(table.Subscribe(key(2, 7, 1), false, 0, t0), Outcome::Renewed);
    EXPECT_EQ(table.Subscribe(key(2, 8, 1), true, 60, t0), Outcome::Added) << "another process";
    EXPECT_EQ(table.Subscribe(key(3, 7, 1), true, 60, t0), Outcome::Added) << "another subscriber";
    EXPECT_EQ(table.Subscribe(key(2, 7, 2), true, 60, t0), Outcome::Full) << "another object";
    EXPECT_EQ(table.Subscribe(key(2, 7, 1), true, 30, t0), Outcome::Renewed) << "renewal when full";
    table.Cancel(key(9, 9, 9));
    EXPECT_EQ(table.size(), 3u) << "cancelling what does not exist changes nothing";
    table.Cancel(key(2, 8, 1));
    EXPECT_EQ(table.size(), 2u);
    EXPECT_EQ(table.Subscribe(key(2, 7, 2), true, 60, t0), Outcome::Added);
}

TEST(CovSubscriptions, InitialNotificationThenChangesOnly) {
    CovSubscriptions table(4);
    Objects objects;
    objects.values = {{1, 20.0}, {2, 5.0}};
    table.Subscribe(key(2, 7, 1), true, 0, t0);
    table.Subscribe(key(2, 7, 2), false, 0, t0);
    auto due = objects.collect(table, t0);
    ASSERT_EQ(due.size(), 2u);
    EXPECT_TRUE(due[0].confirmed);
    EXPECT_FALSE(due[1].confirmed);
    EXPECT_EQ(due[0].value.real, 20.0);
    EXPECT_EQ(due[0].time_remaining, 0u) << "no lifetime";
    EXPECT_TRUE(objects.collect(table, t0 + seconds(1)).empty()) << "nothing changed";

    objects.values[2] = 6.5;
    due = objects.collect(table, t0 + seconds(2));
    ASSERT_EQ(due.size(), 1u);
    EXPECT_EQ(due[0].key, key(2, 7, 2));
    EXPECT_EQ(due[0].value.real, 6.5);

    table.Subscribe(key(2, 7, 1), true, 0, t0 + seconds(3));
    due = objects.collect(table, t0 + seconds(3));
    ASSERT_EQ(due.size(), 1u) << "a renewal sends the initial notification again";
    EXPECT_EQ(due[0].key, key(2, 7, 1));

    objects.values.erase(1);
    EXPECT_TRUE(objects.collect(table, t0 + seconds(4)).empty());
    EXPECT_EQ(table.size(), 1u) << "the subscription of a deleted object ends";
}

TEST(CovSubscriptions, LifetimeCountsDownAndEnds) {
    CovSubscriptions table(4);
    Objects objects;
    objects.values = {{1, 20.0}};
    table.Subscribe(key(2, 7, 1), true, 60, t0);
    auto due = objects.collect(table, t0 + milliseconds(400));
    ASSERT_EQ(due.size(), 1u);
    EXPECT_EQ(due[0].time_remaining, 60u) << "a started second counts";
    objects.values[1] = 21.0;
    due = objects.collect(table, t0 + milliseconds(59'500));
    ASSERT_EQ(due.size(), 1u);
    EXPECT_EQ(due[0].time_remaining, 1u);
    objects.values[1] = 22.0;
    EXPECT_TRUE(objects.collect(table, t0 + seconds(60)).empty());
    EXPECT_EQ(table.size(), 0u);
}

} // namespace
