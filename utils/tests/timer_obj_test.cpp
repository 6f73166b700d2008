// The timer queue on a clock the test sets by hand: order by due time, equal
// due times, delays, cancelling, restarts from a callback, the wait until the
// next timer and the wrap of the tick count.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "util_tick.h"
#include "util_timer.h"

namespace {

// Every due time derives from this value, and it stands still unless a test or a callback changes
// it, so the waits below can be checked exactly.
uint32_t g_now = 0;
uint32_t manual_clock() {
    return g_now;
}

std::vector<std::string> g_fired;

// The address of the whole object is passed as the timer's user value, which is how record finds
// the name to log.
struct Named {
    UTIL_TIMER timer{};
    std::string name;
};

void record(uintptr_t user) {
    g_fired.push_back(reinterpret_cast<Named*>(user)->name);
}

class TimerQueue : public ::testing::Test {
protected:
    // The clock is replaced before any timer starts, because due times are computed from it. Each
    // test begins at tick 1000.
    void SetUp() override {
        plxtools::set_tick_source(manual_clock);
        g_now = 1000;
        g_fired.clear();
    }
    void TearDown() override {
        UtilCancelTimerQueue(&queue);
        plxtools::set_tick_source(nullptr);
    }
    void start(Named& t, int32_t delay) {
        UtilStartTimer(&t.timer, &queue, delay, reinterpret_cast<uintptr_t>(&t), record);
    }

    UTIL_TIMER_QUEUE queue = nullptr;
};

TEST_F(TimerQueue, AnEmptyQueueWaitsWithoutLimit) {
    // The literal and the constant are both checked, which pins the constant to the largest signed
    // 32-bit value.
    EXPECT_EQ(UtilProceedTimerQueue(&queue), 0x7FFFFFFF);
    EXPECT_EQ(UtilProceedTimerQueue(&queue), UTIL_TIMER_NO_LIMIT);
}

TEST_F(TimerQueue, TimersFireInOrderOfTheirDueTime) {
    Named a{{}, "a"}, b{{}, "b"}, c{{}, "c"};
    start(a, 30);
    start(b, 10);
    start(c, 20);
    // The result is the wait until the earliest timer: b is due at 1010 and the clock reads 1000.
    EXPECT_EQ(UtilProceedTimerQueue(&queue), 10);
    EXPECT_TRUE(g_fired.empty());
    g_now += 9;
    EXPECT_EQ(UtilProceedTimerQueue(&queue), 1);
    g_now += 1;
    // At 1010 b is exactly due and runs; c, due at 1020, is then 10 away.
    EXPECT_EQ(UtilProceedTimerQueue(&queue), 10);
    EXPECT_EQ(g_fired, (std::vector<std::string>{"b"}));
    g_now += 100;
    // At 1110 both c and a are overdue, and one call runs them by due time, not by start order.
    EXPECT_EQ(UtilProceedTimerQueue(&queue), UTIL_TIMER_NO_LIMIT);
    EXPECT_EQ(g_fired, (std::vector<std::string>{"b", "c", "a"}));
    EXPECT_EQ(a.timer.prev, nullptr); // no longer queued
}

// A timer is inserted in front of those with the same due time, so the last one started runs
// first.
TEST_F(TimerQueue, ATimerDueWithQueuedOnesRunsBeforeThem) {
    Named a{{}, "a"}, b{{}, "b"}, c{{}, "c"};
    start(a, 5);
    start(b, 5);
    start(c, 5);
    g_now += 5;
    UtilProceedTimerQueue(&queue);
    EXPECT_EQ(g_fired, (std::vector<std::string>{"c", "b", "a"}));
}

TEST_F(TimerQueue, DelayMovesOnlyLater) {
    Named a{{}, "a"}, b{{}, "b"}, c{{}, "c"};
    start(a, 10);
    start(b, 20);
    start(c, 30);
    UtilDelayTimer(&a.timer, 5); // earlier: nothing changes
    EXPECT_EQ(a.timer.due, g_now + 10);
    EXPECT_EQ(queue, &a.timer);
    UtilDelayTimer(&a.timer, 10); // the same time: nothing changes
    EXPECT_EQ(queue, &a.timer);
    // The due times are now b 1020, a 1025 and c 1030. The next step moves b to 1030, giving a, b,
    // c.
    UtilDelayTimer(&a.timer, 25); // between b and c
    EXPECT_EQ(a.timer.due, g_now + 25);
    UtilDelayTimer(&b.timer, 30); // equal to c: in front of it
    g_now += 100;
    UtilProceedTimerQueue(&queue);
    EXPECT_EQ(g_fired, (std::vector<std::string>{"a", "b", "c"}));
    Named idle{{}, "idle"};
    UtilDelayTimer(&idle.timer, 10); // not queued: left alone
    EXPECT_EQ(idle.timer.prev, nullptr);
    EXPECT_EQ(queue, nullptr);
}

TEST_F(TimerQueue, CancelUnlinksAndLeavesOthers) {
    Named a{{}, "a"}, b{{}, "b"}, c{{}, "c"};
    start(a, 10);
    start(b, 20);
    start(c, 30);
    UtilCancelTimer(&b.timer);
    EXPECT_EQ(b.timer.prev, nullptr);
    UtilCancelTimer(&b.timer); // not queued: left alone
    UtilCancelTimer(&a.timer); // the first
    // Only c is left, and its due time of 1030 is unaffected by the removals.
    EXPECT_EQ(UtilProceedTimerQueue(&queue), 30);
    g_now += 30;
    UtilProceedTimerQueue(&queue);
    EXPECT_EQ(g_fired, (std::vector<std::string>{"c"}));
    start(a, 1);
    start(b, 2);
    UtilCancelTimerQueue(&queue);
    EXPECT_EQ(queue, nullptr);
    EXPECT_EQ(a.timer.prev, nullptr);
    EXPECT_EQ(b.timer.prev, nullptr);
}

TEST_F(TimerQueue, RestartingAQueuedTimerMovesIt) {
    Named a{{}, "a"}, b{{}, "b"};
    start(a, 10);
    start(b, 20);
    // The due time of a changes from 1010 to 1030. At 1015 nothing may fire, and at 1020 only b
    // does.
    start(a, 30);
    g_now += 15;
    UtilProceedTimerQueue(&queue);
    EXPECT_TRUE(g_fired.empty());
    g_now += 5;
    UtilProceedTimerQueue(&queue);
    EXPECT_EQ(g_fired, (std::vector<std::string>{"b"}));
}

// A timer that restarts itself with delay 0 a given number of times.
struct Restarter {
    UTIL_TIMER timer{};
    UTIL_TIMER_QUEUE* queue = nullptr;
    int runs = 0;
    int restarts = 0;
    uint32_t advance = 0; // the clock moves by this much in each run

    static void fire(uintptr_t user) {
        auto* self = reinterpret_cast<Restarter*>(user);
        ++self->runs;
        // The clock moves before the restart, so the new due time is counted from the advanced
        // tick.
        g_now += self->advance;
        // The old value is tested before the decrement, so 3 restarts give 4 runs in total.
        if (self->restarts-- > 0)
            UtilStartTimer(&self->timer, self->queue, 0, user, fire);
    }
};

TEST_F(TimerQueue, ARestartWithDelayZeroRunsAgainInTheSameCallWhileTheTickStands) {
    Restarter r;
    r.queue = &queue;
    r.restarts = 3;
    UtilStartTimer(&r.timer, &queue, 0, reinterpret_cast<uintptr_t>(&r), Restarter::fire);
    // The clock stays at 1000, so each restart is due at once and the same call picks it up until
    // none is left.
    EXPECT_EQ(UtilProceedTimerQueue(&queue), UTIL_TIMER_NO_LIMIT);
    EXPECT_EQ(r.runs, 4);
}

TEST_F(TimerQueue, ARestartWithDelayZeroWaitsForTheNextCallOnceTheTickMoved) {
    Restarter r;
    r.queue = &queue;
    r.restarts = 1;
    r.advance = 1;
    UtilStartTimer(&r.timer, &queue, 0, reinterpret_cast<uintptr_t>(&r), Restarter::fire);
    // The call keeps to the tick it read on entry, 1000. The callback moves the clock to 1001 and
    // restarts for then, so the timer waits although the clock already shows its due time.
    EXPECT_EQ(UtilProceedTimerQueue(&queue), 1); // due 1 ms after the first reading
    EXPECT_EQ(r.runs, 1);
    EXPECT_EQ(UtilProceedTimerQueue(&queue), UTIL_TIMER_NO_LIMIT);
    EXPECT_EQ(r.runs, 2);
}

// A callback that starts another timer due now and cancels a third.
struct Chain {
    UTIL_TIMER first{}, second{}, third{};
    UTIL_TIMER_QUEUE* queue = nullptr;
    std::vector<int> order;
    // Both changes are made while the queue is being processed: second is due at the current tick
    // and must still run in this call, while third must vanish before its turn.
    static void on_first(uintptr_t user) {
        auto* self = reinterpret_cast<Chain*>(user);
        self->order.push_back(1);
        UtilStartTimer(&self->second, self->queue, 0, user, on_second);
        UtilCancelTimer(&self->third);
    }
    static void on_second(uintptr_t user) { reinterpret_cast<Chain*>(user)->order.push_back(2); }
    static void on_third(uintptr_t user) { reinterpret_cast<Chain*>(user)->order.push_back(3); }
};

TEST_F(TimerQueue, CallbacksStartAndCancelTimers) {
    Chain c;
    c.queue = &queue;
    const auto user = reinterpret_cast<uintptr_t>(&c);
    UtilStartTimer(&c.first, &queue, 0, user, Chain::on_first);
    UtilStartTimer(&c.third, &queue, 0, user, Chain::on_third); // in front of first
    UtilCancelTimer(&c.third);
    UtilStartTimer(&c.third, &queue, 1, user, Chain::on_third);
    // Had third stayed queued for 1001, the result would be 1 instead of no limit.
    EXPECT_EQ(UtilProceedTimerQueue(&queue), UTIL_TIMER_NO_LIMIT);
    EXPECT_EQ(c.order, (std::vector<int>{1, 2}));
}

// The due times are b 0xFFFFFFF8, c 0 and a 0x10. A plain unsigned comparison would put b last, so
// the order must come from the distance between ticks.
TEST_F(TimerQueue, OrderHoldsAcrossTheWrapOfTheTickCount) {
    g_now = 0xFFFFFFF0u;
    Named a{{}, "a"}, b{{}, "b"}, c{{}, "c"};
    start(a, 0x20); // due after the wrap
    start(b, 0x08); // due before it
    start(c, 0x10); // due exactly at 0
    EXPECT_EQ(a.timer.due, 0x10u);
    EXPECT_EQ(UtilProceedTimerQueue(&queue), 8);
    g_now = 0x00000005u;
    // At tick 5 both b and c are overdue, and a at 16 is 11 away.
    EXPECT_EQ(UtilProceedTimerQueue(&queue), 11);
    EXPECT_EQ(g_fired, (std::vector<std::string>{"b", "c"}));
    g_now = 0x10u;
    UtilProceedTimerQueue(&queue);
    EXPECT_EQ(g_fired, (std::vector<std::string>{"b", "c", "a"}));
}

TEST_F(TimerQueue, ManyTimersKeepTheirOrder) {
    // The vector gets its full size up front, so the elements keep their addresses while the queue
    // links their timers.
    std::vector<Named> timers(64);
    for (size_t i = 0; i < timers.size(); ++i) {
        // Since 37 and 64 share no factor, the products modulo 64 give each number from 0 to 63
        // once, in scattered order: 0, 37, 10 and so on. The delay is that number plus 1, so no
        // two timers tie and the names must fire in counting order.
        timers[i].name = std::to_string((i * 37) % 64);
        start(timers[i], static_cast<int32_t>((i * 37) % 64) + 1);
    }
    g_now += 1000;
    UtilProceedTimerQueue(&queue);
    ASSERT_EQ(g_fired.size(), 64u);
    for (size_t i = 0; i < g_fired.size(); ++i)
        EXPECT_EQ(g_fired[i], std::to_string(i));
}

} // namespace
