// The sample's table of COV subscriptions on a clock the test sets: keys,
// renewal, the bound, cancellation, what becomes due, and expiry.
#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "cov_notifier.h"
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

// Drives the subscription table and the notifier with times and values that the tests choose
// themselves. The helpers key and real build the inputs, and Objects plays the device database
// whenever Collect asks for a present value. Collect reports a subscription once and then again
// only after a change or a renewal, so each test depends on the order of its calls and on times
// counted forward from t0.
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

// The flags are the same four zero bits in each result, so two points differ only when v does.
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
        // Returning false tells Collect that the object is gone, which ends its subscription; *out
        // is not filled in that case.
        return table.Collect(now, [&](const PELORIX_OBJECT_ID& id, PointValue* out) {
            auto it = values.find(id.InstNum);
            if (it == values.end())
                return false;
            *out = real(it->second);
            return true;
        });
    }
};

// The clock's epoch serves as a fixed start, so no result depends on when the test runs.
const Clock::time_point t0{};

TEST(CovSubscriptions, KeysRenewalBoundAndCancellation) {
    CovSubscriptions table(3);
    EXPECT_EQ(table.Subscribe(key(2, 7, 1), true, 60, t0), Outcome::Added);
    // Confirmed and lifetime both differ from the first call, yet this is a renewal: subscriber,
    // process and object alone identify an entry.
    EXPECT_EQ(table.Subscribe(key(2, 7, 1), false, 0, t0), Outcome::Renewed);
    EXPECT_EQ(table.Subscribe(key(2, 8, 1), true, 60, t0), Outcome::Added) << "another process";
    EXPECT_EQ(table.Subscribe(key(3, 7, 1), true, 60, t0), Outcome::Added) << "another subscriber";
    EXPECT_EQ(table.Subscribe(key(2, 7, 2), true, 60, t0), Outcome::Full) << "another object";
    // All three places are taken here, so this passes only if the key is looked up before the
    // bound is checked.
    EXPECT_EQ(table.Subscribe(key(2, 7, 1), true, 30, t0), Outcome::Renewed) << "renewal when full";
    table.Cancel(key(9, 9, 9));
    EXPECT_EQ(table.size(), 3u) << "cancelling what does not exist changes nothing";
    table.Cancel(key(2, 8, 1));
    EXPECT_EQ(table.size(), 2u);
    // The same key was refused as Full above; the cancelled entry has made room for it.
    EXPECT_EQ(table.Subscribe(key(2, 7, 2), true, 60, t0), Outcome::Added);
}

TEST(CovSubscriptions, InitialNotificationThenChangesOnly) {
    CovSubscriptions table(4);
    Objects objects;
    objects.values = {{1, 20.0}, {2, 5.0}};
    table.Subscribe(key(2, 7, 1), true, 0, t0);
    table.Subscribe(key(2, 7, 2), false, 0, t0);
    auto due = objects.collect(table, t0);
    // An ASSERT, because the lines below index into the result and must not run on a shorter one.
    ASSERT_EQ(due.size(), 2u);
    EXPECT_TRUE(due[0].confirmed);
    EXPECT_FALSE(due[1].confirmed);
    EXPECT_EQ(due[0].value.real, 20.0);
    EXPECT_EQ(due[0].time_remaining, 0u) << "no lifetime";
    EXPECT_TRUE(objects.collect(table, t0 + seconds(1)).empty()) << "nothing changed";

    // Only object 2 changes, so the entry for object 1 must stay silent although both are
    // collected together.
    objects.values[2] = 6.5;
    due = objects.collect(table, t0 + seconds(2));
    ASSERT_EQ(due.size(), 1u);
    EXPECT_EQ(due[0].key, key(2, 7, 2));
    EXPECT_EQ(due[0].value.real, 6.5);

    // The value of object 1 is still 20.0, so what comes due is caused by the renewal and not by a
    // change.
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
    // 59.6 seconds are left, and the remainder is rounded up to 60.
    auto due = objects.collect(table, t0 + milliseconds(400));
    ASSERT_EQ(due.size(), 1u);
    EXPECT_EQ(due[0].time_remaining, 60u) << "a started second counts";
    objects.values[1] = 21.0;
    // Half a second is left and gives 1, not 0, because 0 is what a subscription without a
    // lifetime reports.
    due = objects.collect(table, t0 + milliseconds(59'500));
    ASSERT_EQ(due.size(), 1u);
    EXPECT_EQ(due[0].time_remaining, 1u);
    objects.values[1] = 22.0;
    // The lifetime ends at exactly 60 seconds, and the change to 22.0 made before this call is no
    // longer reported.
    EXPECT_TRUE(objects.collect(table, t0 + seconds(60)).empty());
    EXPECT_EQ(table.size(), 0u);
}

TEST(CovSubscriptions, OneAddressHoldsItsShareOnly) {
    // The second argument bounds one address. The table has room for four, so the refusal of the
    // third entry below can come only from the share of two.
    CovSubscriptions table(4, 2);
    EXPECT_EQ(table.Subscribe(key(2, 7, 1), true, 0, t0), Outcome::Added);
    EXPECT_EQ(table.Subscribe(key(2, 8, 1), true, 0, t0), Outcome::Added);
    EXPECT_EQ(table.Subscribe(key(2, 9, 1), true, 0, t0), Outcome::RequesterFull);
    EXPECT_EQ(table.Subscribe(key(2, 7, 1), false, 0, t0), Outcome::Renewed) << "renewal";
    EXPECT_EQ(table.Subscribe(key(3, 9, 1), true, 0, t0), Outcome::Added) << "another address";
    // Only the address is passed on, so the zero process and instance play no part; the entries of
    // processes 7 and 8 both go.
    EXPECT_EQ(table.CancelSubscriber(key(2, 0, 0).subscriber), 2u);
    EXPECT_EQ(table.size(), 1u);
    EXPECT_EQ(table.Subscribe(key(2, 9, 1), true, 0, t0), Outcome::Added);
}

TEST(CovSubscriptions, ABusySubscriberGetsItsChangeLater) {
    CovSubscriptions table(4);
    Objects objects;
    objects.values = {{1, 20.0}};
    table.Subscribe(key(2, 7, 1), true, 0, t0);
    bool busy = true;
    // The third argument of Collect asks whether a subscriber can take a notification now. While
    // it answers false, the entry stays due and is offered again by a later call.
    auto collect = [&](Clock::time_point now) {
        return table.Collect(
            now,
            [&](const PELORIX_OBJECT_ID& id, PointValue* out) {
                *out = real(objects.values.at(id.InstNum));
                return true;
            },
            [&](const SubscriptionKey&, bool) { return !busy; });
    };
    EXPECT_TRUE(collect(t0).empty());
    busy = false;
    auto due = collect(t0 + seconds(1));
    ASSERT_EQ(due.size(), 1u) << "the initial notification waited";
    // The notification was delivered one second earlier, so it must not be repeated.
    EXPECT_TRUE(collect(t0 + seconds(2)).empty());
}

// Two notifications outstanding per subscriber address; three failures in a
// row end its subscriptions, a success in between starts the count again.
TEST(CovNotifier, SlotsAndDroppingAFailingSubscriber) {
    CovSubscriptions table(8);
    sample::CovNotifier notifier(table);
    const PELORIX_ADDRESS a = key(2, 0, 0).subscriber, b = key(3, 0, 0).subscriber;
    table.Subscribe(key(2, 7, 1), true, 0, t0);
    table.Subscribe(key(2, 7, 2), true, 0, t0);
    table.Subscribe(key(3, 7, 1), true, 0, t0);
    uint32_t next = 1;
    // A slot must be taken before Start. Handles count from 1, which leaves 0 free to mean that no
    // slot was available.
    auto start = [&](const PELORIX_ADDRESS& to) {
        if (!notifier.TakeSlot(to))
            return 0u;
        const uint32_t handle = next++;
        // The callback supplies the handle under which Answered later finds this notification and
        // its subscriber.
        notifier.Start(to, [&] { return handle; });
        return handle;
    };
    const uint32_t a1 = start(a), a2 = start(a);
    EXPECT_EQ(start(a), 0u) << "no third slot";
    EXPECT_NE(start(b), 0u) << "another subscriber has its own";
    // The second argument true means failure. These two failures leave the count one short of the
    // limit and give both slots back.
    notifier.Answered(a1, true);
    notifier.Answered(a2, true);
    const uint32_t a3 = start(a);
    // A success sets the count to 0, so the failures of a4 and a5 bring it only to two.
    notifier.Answered(a3, false);
    const uint32_t a4 = start(a), a5 = start(a);
    notifier.Answered(a4, true);
    notifier.Answered(a5, true);
    EXPECT_EQ(table.size(), 3u) << "a success started the count again";
    // This is the third failure after that success. Both subscriptions of a are removed from the
    // table, and the one of b remains.
    notifier.Answered(start(a), true);
    EXPECT_EQ(table.size(), 1u) << "three failures in a row";
    // a1 was answered before and 999 was not handed out, so neither may free a slot or count as a
    // failure.
    notifier.Answered(a1, true);
    notifier.Answered(999, true);
    EXPECT_EQ(table.size(), 1u) << "answers of unknown handles change nothing";
    notifier.Reset();
    // b still holds the unanswered slot from above, so two more starts succeed only if Reset
    // released it.
    EXPECT_NE(start(b), 0u);
    EXPECT_NE(start(b), 0u) << "a reset frees every slot";
}

} // namespace
