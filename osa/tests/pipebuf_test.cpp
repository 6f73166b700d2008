// Pipe buffers: layout, chains, limits and their two counters.
#include <cstring>

#include <gtest/gtest.h>

#include "osa.h"
#include "plx_testenv.h"

namespace {

// Exercises the pipe buffer calls against two global counters. SetUp records both right after
// OSAInit, the tests expect those baselines plus what they have allocated so far, and TearDown
// wants the baselines back before OSAClose. A test that leaves a buffer unfreed therefore fails
// even if its own checks pass.
class PipeBuf : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(OSAInit());
        buffers_ = OSAGetStatus(OSA_STAT_PIPE_BUFFERS);
        octets_ = OSAGetStatus(OSA_STAT_PIPE_OCTETS);
    }
    void TearDown() override {
        EXPECT_EQ(OSAGetStatus(OSA_STAT_PIPE_BUFFERS), buffers_);
        EXPECT_EQ(OSAGetStatus(OSA_STAT_PIPE_OCTETS), octets_);
        OSAClose();
    }

    plxtest::StackEnv env_;
    uint32_t buffers_ = 0;
    uint32_t octets_ = 0;
};

// The data-size word sits right before the data: the two are the frame.
TEST_F(PipeBuf, NewBufferHoldsItsFrameInPlace) {
    for (uint32_t size : {0u, 1u, 492u, 70000u}) {
        SCOPED_TRACE(size);
        void* buf = OSAAllocPipeBuf(size);
        ASSERT_NE(buf, nullptr);
        EXPECT_EQ(OSAGetAllocSize(buf), size);
        EXPECT_EQ(OSAGetDataSize(buf), 0u);
        EXPECT_EQ(OSAGetNextPipeBuffer(buf), nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(buf) % alignof(void*), 0u);
        EXPECT_EQ(OSAGetStatus(OSA_STAT_PIPE_BUFFERS), buffers_ + 1);
        EXPECT_EQ(OSAGetStatus(OSA_STAT_PIPE_OCTETS), octets_ + size);
        // The value exceeds every allocation in the list, so this also shows that the setter
        // stores the word without comparing it to the allocated size. Its four octets differ,
        // which makes the order visible: 0x01020304 lies in memory as 04 03 02 01.
        OSASetDataSize(buf, 0x01020304);
        uint8_t length_field[4];
        std::memcpy(length_field, static_cast<uint8_t*>(buf) - 4, 4);
        EXPECT_EQ(length_field[0], 0x04) << "little-endian length field";
        EXPECT_EQ(length_field[3], 0x01);
        EXPECT_EQ(OSAFreePipeBuf(buf), 0u);
    }
}

TEST_F(PipeBuf, FreeingTheHeadFreesTheChain) {
    void* a = OSAAllocPipeBuf(10);
    void* b = OSAAllocPipeBuf(20);
    void* c = OSAAllocPipeBuf(30);
    EXPECT_EQ(OSASetNextPipeBuffer(a, b), nullptr);
    EXPECT_EQ(OSASetNextPipeBuffer(b, c), nullptr);
    EXPECT_EQ(OSASetNextPipeBuffer(b, c), c) << "returns the previous link";
    EXPECT_EQ(OSAGetNextPipeBuffer(a), b);
    EXPECT_EQ(OSAGetStatus(OSA_STAT_PIPE_BUFFERS), buffers_ + 3);
    // 10 + 20 + 30 = 60: the counter follows allocated sizes, as no data size has been set.
    EXPECT_EQ(OSAGetStatus(OSA_STAT_PIPE_OCTETS), octets_ + 60);
    // Only the head is passed; TearDown's counter check shows that b and c went with it.
    EXPECT_EQ(OSAFreePipeBuf(a), 0u);
    EXPECT_EQ(OSAFreePipeBuf(nullptr), 0u);
}

TEST_F(PipeBuf, LimitsAndInvalidArguments) {
    errno = 0;
    EXPECT_EQ(OSAAllocPipeBuf(0x7FFFFFF3), nullptr);
    EXPECT_EQ(errno, ENOMEM);
    EXPECT_EQ(OSAAllocPipeBuf(0xFFFFFFFF), nullptr);
    errno = 0;
    // Null is also the answer for the last buffer of a chain, so errno is what tells the two
    // apart.
    EXPECT_EQ(OSAGetNextPipeBuffer(nullptr), nullptr);
    EXPECT_EQ(errno, EINVAL);
    errno = 0;
    EXPECT_EQ(OSASetNextPipeBuffer(nullptr, nullptr), nullptr);
    EXPECT_EQ(errno, EINVAL);
    errno = 0;
    EXPECT_EQ(OSAGetDataSize(nullptr), 0u);
    EXPECT_EQ(errno, EINVAL);
    errno = 0;
    OSASetDataSize(nullptr, 1);
    EXPECT_EQ(errno, EINVAL);
    errno = 0;
    EXPECT_EQ(OSAGetAllocSize(nullptr), 0u);
    EXPECT_EQ(errno, EINVAL);
}

} // namespace
