// Address comparison, the process-wide flags, the debug status, the abort
// entry, and the timer queue on the real clock.
#include <chrono>
#include <cstring>
#include <thread>

#include <sys/mman.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "plx_testenv.h"
#include "plxnaddress.h"
#include "util_timer.h"
#include "utils_fixture.h"

namespace {

NADDRESS addr(uint8_t remote, uint16_t net, uint8_t len,
              const char* mac = "\x01\x02\x03\x04\x05\x06\x07") {
    NADDRESS a{};
    a.form = NADDRESS_FORM_ENCODED;
    a.remote = remote;
    a.net = net;
    a.mac_len = len;
    std::memcpy(a.mac, mac, 7);
    return a;
}

TEST(NAddress, ComparesEveryFieldButTheAccessPoint) {
    struct {
        NADDRESS a;
        NADDRESS b;
        bool equal;
    } cases[] = {
        {addr(0, 0, 0), addr(0, 0, 0, "\x09\x09\x09\x09\x09\x09\x09"), true}, // both broadcast
        {addr(0, 0, 6), addr(0, 0, 6), true},
        {addr(0, 0, 6), addr(1, 5, 6), false}, // local and remote, same MAC
        {addr(1, 5, 6), addr(1, 5, 6), true},
        {addr(1, 5, 6), addr(1, 6, 6), false}, // other network
        {addr(0, 5, 6), addr(0, 6, 6), true},  // no network: numbers not compared
        {addr(0, 0, 6), addr(0, 0, 5), false}, // other length
        {addr(0, 0, 3, "\x01\x02\x03\x04\0\0\0"), addr(0, 0, 3, "\x01\x02\x03\x05\0\0\0"),
         true}, // beyond the length
        {addr(0, 0, 4, "\x01\x02\x03\x04\0\0\0"), addr(0, 0, 4, "\x01\x02\x03\x05\0\0\0"), false},
        {addr(1, 0xFFFF, 0), addr(1, 0xFFFF, 0), true},
    };
    for (auto& c : cases) {
        EXPECT_EQ(UtilCompNAddress(&c.a, &c.b), c.equal ? TRUE : FALSE);
        EXPECT_EQ(UtilCompNAddress(&c.b, &c.a), c.equal ? TRUE : FALSE);
    }
    NADDRESS a = addr(0, 0, 6);
    NADDRESS b = a;
    b.form = 0x00;
    EXPECT_TRUE(UtilCompNAddress(&a, &b));
}

// Two addresses laid at the very end of a page that an inaccessible page
// follows: reading one octet past either of them faults.
class GuardedPair {
public:
    GuardedPair() {
        const long page = sysconf(_SC_PAGESIZE);
        base_ = static_cast<uint8_t*>(
            mmap(nullptr, 3 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
        size_ = 3 * page;
        mprotect(base_ + page, page, PROT_NONE);
        mprotect(base_ + 2 * page, page, PROT_NONE);
        // Both in the first page would not guard both: a in page 0's tail,
        // b in a second mapping's tail.
        a = reinterpret_cast<NADDRESS*>(base_ + page - sizeof(NADDRESS));
        other_ = static_cast<uint8_t*>(
            mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
        other_size_ = 2 * page;
        mprotect(other_ + page, page, PROT_NONE);
        b = reinterpret_cast<NADDRESS*>(other_ + page - sizeof(NADDRESS));
    }
    ~GuardedPair() {
        munmap(base_, size_);
        munmap(other_, other_size_);
    }
    NADDRESS* a;
    NADDRESS* b;

private:
    uint8_t* base_;
    size_t size_;
    uint8_t* other_;
    size_t other_size_;
};

TEST(NAddress, NeverReadsPastTheSevenMacOctets) {
    GuardedPair g;
    for (uint8_t len : {7, 8, 12, 0xFF}) {
        *g.a = addr(1, 9, len);
        *g.b = addr(1, 9, len);
        EXPECT_TRUE(UtilCompNAddress(g.a, g.b)) << int(len);
        g.b->mac[6] ^= 1;
        EXPECT_FALSE(UtilCompNAddress(g.a, g.b)) << int(len);
    }
}

TEST(Flags, StoreAndReturn) {
    EXPECT_EQ(UtilGetOverloadAbort(), 0u);
    EXPECT_EQ(UtilGetAbortTriggered(), 0u);
    EXPECT_EQ(UtilSetOverloadAbort(5), 5u);
    EXPECT_EQ(UtilGetOverloadAbort(), 5u);
    const uintptr_t big = ~uintptr_t{0} - 1; // pointer-sized
    UtilSetAbortTriggered(big);
    EXPECT_EQ(UtilGetAbortTriggered(), big);
    UtilSetOverloadAbort(0);
    UtilSetAbortTriggered(0);
    EXPECT_EQ(UtilGetDebugStatus(), 0u);
}

using FlagsDeath = utilstest::StackTest;

TEST_F(FlagsDeath, AbortEndsTheProcessThroughThePanic) {
    EXPECT_EXIT(UtilAbort("TestFunction", "something broke"), ::testing::ExitedWithCode(1),
                "Assertion failed in TestFunction\\(\\): something broke");
    // A message is taken as it is, never as a format.
    EXPECT_EXIT(UtilAbort("F", "100%s%n"), ::testing::ExitedWithCode(1),
                "Assertion failed in F\\(\\): 100%s%n");
}

int g_runs = 0;
void count_run(uintptr_t) {
    ++g_runs;
}

TEST(TimerRealClock, ATimerRunsOnceItIsDue) {
    UTIL_TIMER_QUEUE queue = nullptr;
    UTIL_TIMER t{};
    g_runs = 0;
    UtilStartTimer(&t, &queue, 30, 0, count_run);
    int32_t wait = UtilProceedTimerQueue(&queue);
    EXPECT_GT(wait, 0);
    EXPECT_LE(wait, 30);
    EXPECT_EQ(g_runs, 0);
    ASSERT_TRUE(plxtest::wait_until([&] {
        UtilProceedTimerQueue(&queue);
        return g_runs == 1;
    }));
    EXPECT_EQ(UtilProceedTimerQueue(&queue), UTIL_TIMER_NO_LIMIT);
}

} // namespace
