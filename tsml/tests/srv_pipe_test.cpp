// The service's server pipe against real clients on its socket: one event at a
// time, one request per connection in flight, the disconnect handshake, the
// slot limit, frame and queue bounds, and nothing left behind.
#include <array>
#include <cstring>

#include <gtest/gtest.h>

#include "osa.h"
#include "plx_testenv.h"
#include "raw_pipe.h"
#include "srv_pipe.h"

namespace {

using namespace std::chrono_literals;
using tsmltest::Bytes;
using tsmltest::RawPipe;

void signal_pipe(uintptr_t pipe) {
    SignalSrvPipe(reinterpret_cast<SRV_PIPE*>(pipe));
}

class SrvPipeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(OSAInit());
        for (uint32_t i : kBalanced)
            baseline_[i] = OSAGetStatus(i);
    }
    void TearDown() override {
        if (pipe_ != nullptr) {
            EXPECT_TRUE(CloseSrvPipe(pipe_));
        }
        for (uint32_t i : kBalanced)
            EXPECT_EQ(OSAGetStatus(i), baseline_[i]) << "counter " << i;
        OSAClose();
    }

    void open(uint32_t slots) {
        pipe_ = CreateSrvPipe("\\\\.\\pipe\\tsml_test", slots);
        ASSERT_NE(pipe_, nullptr);
    }
    std::string socket_path() const { return env_.rundir() + "/tsml_test"; }

    // The next event; a timer raises the signal when nothing else comes first.
    SRV_PIPE_EVENT next(std::chrono::milliseconds limit = 2000ms) {
        UTIL_TIMER timer{};
        UTIL_TIMER_QUEUE timers = nullptr;
        UtilStartTimer(&timer, &timers, static_cast<int32_t>(limit.count()),
                       reinterpret_cast<uintptr_t>(pipe_), signal_pipe);
        SRV_PIPE_EVENT e{99, 0, nullptr};
        EXPECT_TRUE(GetFromSrvPipe(pipe_, &e, &timers));
        UtilCancelTimerQueue(&timers);
        return e;
    }

    // Answers a data event with the given octets.
    void answer(SRV_PIPE_EVENT& e, const Bytes& octets) {
        void* buf = OSAAllocPipeBuf(static_cast<uint32_t>(octets.size()));
        std::memcpy(buf, octets.data(), octets.size());
        OSASetDataSize(buf, static_cast<uint32_t>(octets.size()));
        OSAFreePipeBuf(e.msg);
        e.msg = buf;
        ASSERT_TRUE(PutToSrvPipe(pipe_, &e));
    }

    static Bytes message_of(const SRV_PIPE_EVENT& e) {
        auto* at = static_cast<const uint8_t*>(e.msg);
        return Bytes(at, at + OSAGetDataSize(e.msg));
    }

    static constexpr std::array<uint32_t, 3> kBalanced = {
        OSA_STAT_PIPE_BUFFERS, OSA_STAT_PIPE_OCTETS, OSA_STAT_SERVER_PIPES};
    plxtest::StackEnv env_;
    SRV_PIPE* pipe_ = nullptr;
    std::array<uint32_t, OSA_STAT_COUNT> baseline_{};
};

// A second request sent before the first is answered waits in the socket; the
// answers come back in order and are counted on the slot.
TEST_F(SrvPipeTest, OneRequestInFlightPerConnection) {
    open(2);
    RawPipe client(socket_path());
    ASSERT_TRUE(client.send_frame({1, 2, 3}));
    ASSERT_TRUE(client.send_frame({4, 5}));
    SRV_PIPE_EVENT e = next();
    ASSERT_EQ(e.kind, PIPE_REQ_DATA);
    EXPECT_EQ(message_of(e), (Bytes{1, 2, 3}));
    SRV_PIPE_SLOT_STATE state;
    ASSERT_TRUE(GetSrvPipeSlotState(pipe_, e.slot, &state));
    EXPECT_EQ(state.state, SLOT_DELIVERED);

    answer(e, {9});
    SRV_PIPE_EVENT second = next();
    ASSERT_EQ(second.kind, PIPE_REQ_DATA);
    EXPECT_EQ(message_of(second), (Bytes{4, 5}));
    answer(second, {8, 8});
    EXPECT_EQ(client.recv_frame(), (Bytes{9}));
    EXPECT_EQ(client.recv_frame(), (Bytes{8, 8}));

    uint32_t traffic[kSlotTrafficCounters];
    ASSERT_TRUE(GetSrvPipeTraffic(pipe_, e.slot, traffic));
    EXPECT_EQ(traffic[1], 5u); // octets read
    EXPECT_EQ(traffic[3], 2u); // buffers read
    EXPECT_EQ(traffic[5], 2u); // reads
    EXPECT_EQ(traffic[0], 3u); // octets written
}

// The disconnect message is answered with a CloseACK of length 0 and the slot
// is free for the next client once it is written.
TEST_F(SrvPipeTest, DisconnectIsAnsweredAndFreesTheSlot) {
    open(1);
    RawPipe client(socket_path());
    ASSERT_TRUE(client.send_frame({}));
    SRV_PIPE_EVENT gone = next();
    ASSERT_EQ(gone.kind, PIPE_REQ_GONE);
    ASSERT_TRUE(PutToSrvPipe(pipe_, &gone));
    EXPECT_EQ(client.recv_frame(), Bytes{});

    RawPipe next_client(socket_path());
    ASSERT_TRUE(next_client.send_frame({7}));
    SRV_PIPE_EVENT e = next();
    ASSERT_EQ(e.kind, PIPE_REQ_DATA);
    answer(e, {7});
    EXPECT_EQ(next_client.recv_frame(), Bytes{7});
    EXPECT_TRUE(client.wait_closed());
}

// Beyond the slots a connection is closed at once; the one that has a slot is
// served on.
TEST_F(SrvPipeTest, ExtraConnectionIsClosedAtOnce) {
    open(1);
    RawPipe first(socket_path());
    ASSERT_TRUE(first.send_frame({1}));
    SRV_PIPE_EVENT e = next();
    ASSERT_EQ(e.kind, PIPE_REQ_DATA);
    answer(e, {1});
    RawPipe second(socket_path());
    ASSERT_TRUE(second.connected());
    SRV_PIPE_EVENT idle = next(300ms);
    EXPECT_EQ(idle.kind, PIPE_REQ_SIGNAL);
    EXPECT_TRUE(second.wait_closed());
    EXPECT_EQ(first.recv_frame(), Bytes{1});
    SRV_PIPE_COUNTERS c;
    GetSrvPipeCounters(pipe_, &c);
    EXPECT_EQ(c.accept_events, 2u);
    EXPECT_EQ(c.accepted, 1u);
}

// A frame above the bound, and a client that goes away, end only their own
// connection.
TEST_F(SrvPipeTest, BrokenConnectionsEndAlone) {
    open(3);
    RawPipe good(socket_path());
    RawPipe oversized(socket_path());
    ASSERT_TRUE(oversized.send_raw({0x01, 0x00, 0x10, 0x00})); // 1 MiB + 1
    SRV_PIPE_EVENT e = next();
    ASSERT_EQ(e.kind, PIPE_REQ_ERROR);
    ASSERT_TRUE(PutToSrvPipe(pipe_, &e));
    EXPECT_TRUE(oversized.wait_closed());
    {
        RawPipe gone(socket_path());
        ASSERT_TRUE(gone.send_raw({0x05, 0x00}));
    }
    SRV_PIPE_EVENT lost = next();
    ASSERT_EQ(lost.kind, PIPE_REQ_ERROR);
    ASSERT_TRUE(PutToSrvPipe(pipe_, &lost));

    ASSERT_TRUE(good.send_frame({3}));
    SRV_PIPE_EVENT ok = next();
    ASSERT_EQ(ok.kind, PIPE_REQ_DATA);
    answer(ok, {3});
    EXPECT_EQ(good.recv_frame(), Bytes{3});
    SRV_PIPE_COUNTERS c;
    GetSrvPipeCounters(pipe_, &c);
    EXPECT_EQ(c.errors, 2u);
}

// A client that stops reading: its answers pile up to the bound and it is
// dropped; another client is served meanwhile.
TEST_F(SrvPipeTest, ClientThatStopsReadingIsDropped) {
    open(2);
    RawPipe sleeper(socket_path());
    RawPipe busy(socket_path());
    ASSERT_TRUE(sleeper.send_frame({1}));
    SRV_PIPE_EVENT e = next();
    ASSERT_EQ(e.kind, PIPE_REQ_DATA);
    uint32_t slot = e.slot;
    answer(e, {1});
    const uint32_t chunk = 1 << 20;
    for (uint32_t sent = 0; sent <= kSrvPipeMaxQueued / chunk + 1; ++sent) {
        void* buf = OSAAllocPipeBuf(chunk);
        OSASetDataSize(buf, chunk);
        ASSERT_TRUE(WriteToSrvPipe(pipe_, slot, buf));
    }
    ASSERT_TRUE(busy.send_frame({2}));
    bool dropped = false;
    bool served = false;
    for (int round = 0; round < 4 && !(dropped && served); ++round) {
        SRV_PIPE_EVENT ev = next(500ms);
        if (ev.kind == PIPE_REQ_ERROR && ev.slot == slot) {
            dropped = true;
            ASSERT_TRUE(PutToSrvPipe(pipe_, &ev));
        } else if (ev.kind == PIPE_REQ_DATA) {
            served = true;
            answer(ev, {2});
        }
    }
    EXPECT_TRUE(dropped);
    EXPECT_TRUE(served);
    EXPECT_EQ(busy.recv_frame(), Bytes{2});
    EXPECT_TRUE(sleeper.wait_closed());
}

// Marking a connection failed while its request is being handled: the answer
// is dropped and the failure comes as the next event.
TEST_F(SrvPipeTest, MarkedFailedWhileDelivered) {
    open(1);
    RawPipe client(socket_path());
    ASSERT_TRUE(client.send_frame({1}));
    SRV_PIPE_EVENT e = next();
    ASSERT_EQ(e.kind, PIPE_REQ_DATA);
    ASSERT_TRUE(MarkSrvPipeFailed(pipe_, e.slot));
    answer(e, {1});
    SRV_PIPE_EVENT failed = next();
    EXPECT_EQ(failed.kind, PIPE_REQ_ERROR);
    EXPECT_FALSE(MarkSrvPipeFailed(pipe_, failed.slot));
    ASSERT_TRUE(PutToSrvPipe(pipe_, &failed));
    EXPECT_TRUE(client.wait_closed());
    SRV_PIPE_COUNTERS c;
    GetSrvPipeCounters(pipe_, &c);
    EXPECT_EQ(c.closed_by_service, 1u);
}

TEST_F(SrvPipeTest, EventsMustMatchTheSlot) {
    open(1);
    SRV_PIPE_EVENT stray{PIPE_REQ_DATA, 0, nullptr};
    EXPECT_FALSE(PutToSrvPipe(pipe_, &stray));
    SRV_PIPE_EVENT beyond{PIPE_REQ_ERROR, 5, nullptr};
    EXPECT_FALSE(PutToSrvPipe(pipe_, &beyond));
    void* buf = OSAAllocPipeBuf(1);
    EXPECT_FALSE(WriteToSrvPipe(pipe_, 0, buf)); // free slot; the buffer is taken anyway
    EXPECT_EQ(CreateSrvPipe("\\\\.\\pipe\\other", 0), nullptr);
}

} // namespace
