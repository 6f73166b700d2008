// The server pipe against clients in other processes: framing, limits, broken
// links, the socket's name and access, and the resource counters.
#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "osa.h"
#include "pipe_peer.h"
#include "plx_pipe_wait.h"

namespace {

using pipetest::Peer;

class ServerPipe : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(OSAInit());
        sig_ = OSAPipeSigCreate();
        ASSERT_NE(sig_, nullptr);
        for (uint32_t i : kBalanced)
            baseline_[i] = OSAGetStatus(i);
    }
    void TearDown() override {
        for (uint32_t i : kBalanced)
            EXPECT_EQ(OSAGetStatus(i), baseline_[i]) << "counter " << i;
        OSAClose();
    }

    // Polls until the pipe shows one of the wanted events; 0 when none came in time.
    uint16_t await(OSA_SRV_PIPE* pipe, uint16_t wanted) {
        return plxtest::await_pipe(pipe, sig_, wanted, 5000);
    }

    // One short poll: the wanted events present now.
    uint16_t peek(OSA_SRV_PIPE* pipe, uint16_t wanted) {
        OSA_POLL_ENTRY entry{pipe, wanted, 0};
        return OSASrvPipePoll(&entry, 1, sig_, 20) > 0 ? entry.result : 0;
    }

    OSA_SRV_PIPE* accept_from(OSA_SRV_PIPE* listener) {
        if (await(listener, OSA_PIPE_EV_READY) != OSA_PIPE_EV_READY)
            return nullptr;
        return OSASrvPipeAccept(listener);
    }

    // The next message, or null when the connection broke or nothing came.
    void* next_message(OSA_SRV_PIPE* conn) {
        if (await(conn, OSA_PIPE_EV_READY | OSA_PIPE_EV_BROKEN) != OSA_PIPE_EV_READY)
            return nullptr;
        return OSASrvPipeRead(conn);
    }

    static constexpr std::array<uint32_t, 4> kBalanced = {
        OSA_STAT_PIPE_BUFFERS, OSA_STAT_PIPE_OCTETS, OSA_STAT_CLIENT_PIPES, OSA_STAT_SERVER_PIPES};
    plxtest::StackEnv env_;
    OSA_PIPE_SIG* sig_ = nullptr;
    std::array<uint32_t, OSA_STAT_COUNT> baseline_{};
};

// Frames from a real client arrive whole, in a buffer of the right kind, and go
// back unchanged; the large ones fill the socket and finish from later polls.
TEST_F(ServerPipe, FramesArriveWholeAndGoBack) {
    const std::array<uint32_t, 5> sizes = {0, 492, 493, 70000, 1000000};
    OSA_SRV_PIPE* listener = OSACreateSrvPipe("\\\\.\\pipe\\echo");
    ASSERT_NE(listener, nullptr);
    Peer peer({"echo", "echo", "0,492,493,70000,1000000"});
    OSA_SRV_PIPE* conn = accept_from(listener);
    ASSERT_NE(conn, nullptr);
    for (uint32_t size : sizes) {
        void* msg = next_message(conn);
        ASSERT_NE(msg, nullptr) << size;
        EXPECT_EQ(OSAGetDataSize(msg), size);
        EXPECT_EQ(OSAGetAllocSize(msg), size <= 492 ? 492u : size);
        EXPECT_TRUE(pipetest::holds_frame(msg, size)) << size;
        EXPECT_TRUE(OSASrvPipeWrite(conn, msg));
    }
    EXPECT_EQ(await(conn, OSA_PIPE_EV_BROKEN), OSA_PIPE_EV_BROKEN); // the client closed
    EXPECT_EQ(peer.wait_exit(), 0);
    EXPECT_TRUE(OSASrvPipeClose(conn));
    EXPECT_TRUE(OSASrvPipeClose(listener));
}

struct StreamCase {
    const char* frames;
    const char* cuts;
    std::vector<uint32_t> sizes;
};

// However the client's octets are cut, each frame is one message.
TEST_F(ServerPipe, EachFrameIsOneMessage) {
    const StreamCase cases[] = {
        {"5,7", "-", {5, 7}},
        {"0,0,3", "-", {0, 0, 3}},
        {"300,600", "2,150,314", {300, 600}},
        {"493,1", "4,5", {493, 1}},
        // Sent at once: frames behind a short one, one of them long, and a
        // frame across the end of what one receive takes.
        {"3,600,2", "-", {3, 600, 2}},
        {"100,100,100,100,100,0", "-", {100, 100, 100, 100, 100, 0}},
    };
    OSA_SRV_PIPE* listener = OSACreateSrvPipe("stream");
    ASSERT_NE(listener, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frames);
        Peer peer({"raw-client", "stream", c.frames, c.cuts});
        OSA_SRV_PIPE* conn = accept_from(listener);
        ASSERT_NE(conn, nullptr);
        for (uint32_t size : c.sizes) {
            void* msg = next_message(conn);
            ASSERT_NE(msg, nullptr);
            EXPECT_EQ(OSAGetDataSize(msg), size);
            EXPECT_TRUE(pipetest::holds_frame(msg, size));
            OSAFreePipeBuf(msg);
        }
        EXPECT_TRUE(OSASrvPipeClose(conn));
        EXPECT_EQ(peer.wait_exit(), 0);
    }
    EXPECT_TRUE(OSASrvPipeClose(listener));
}

struct LimitCase {
    uint32_t max;
    const char* frames;
    bool accepted;
};

// A frame above the listener's bound breaks the connection before a buffer
// of its size exists; one at the bound is a message.
TEST_F(ServerPipe, FrameAboveTheBoundBreaksTheConnection) {
    const LimitCase cases[] = {
        {600, "600", true}, {600, "h601", false}, {1 << 20, "h1048577", false},
        {0, "0", true},     {0, "h1", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frames);
        OSA_SRV_PIPE* listener = OSACreateSrvPipe("limit");
        ASSERT_NE(listener, nullptr);
        ASSERT_TRUE(OSASrvPipeSetMaxFrame(listener, c.max));
        Peer peer({"raw-client", "limit", c.frames, "-"});
        OSA_SRV_PIPE* conn = accept_from(listener);
        ASSERT_NE(conn, nullptr);
        uint16_t seen = await(conn, OSA_PIPE_EV_READY | OSA_PIPE_EV_BROKEN);
        EXPECT_EQ(seen, c.accepted ? OSA_PIPE_EV_READY : OSA_PIPE_EV_BROKEN);
        if (!c.accepted) {
            // Only the standard receive buffer exists.
            EXPECT_EQ(OSAGetStatus(OSA_STAT_PIPE_BUFFERS), baseline_[OSA_STAT_PIPE_BUFFERS] + 1);
            EXPECT_EQ(OSAGetStatus(OSA_STAT_PIPE_OCTETS), baseline_[OSA_STAT_PIPE_OCTETS] + 492);
        }
        EXPECT_TRUE(OSASrvPipeClose(conn));
        EXPECT_EQ(peer.wait_exit(), 0);
        EXPECT_TRUE(OSASrvPipeClose(listener));
    }
}

TEST_F(ServerPipe, BoundIsSetOnListenersOnly) {
    OSA_SRV_PIPE* listener = OSACreateSrvPipe("bound");
    ASSERT_NE(listener, nullptr);
    errno = 0;
    EXPECT_FALSE(OSASrvPipeSetMaxFrame(listener, 0x7FFFFFFC));
    EXPECT_EQ(errno, EINVAL);
    EXPECT_FALSE(OSASrvPipeSetMaxFrame(nullptr, 100));
    EXPECT_TRUE(OSASrvPipeSetMaxFrame(listener, 0x7FFFFFFB));
    EXPECT_TRUE(OSASrvPipeClose(listener));
}

// A client that dies, before or in the middle of a frame, leaves a broken
// connection, not one that reads on.
TEST_F(ServerPipe, DeadClientIsBroken) {
    OSA_SRV_PIPE* listener = OSACreateSrvPipe("dead");
    ASSERT_NE(listener, nullptr);
    for (const char* frames : {"-", "h100"}) {
        SCOPED_TRACE(frames);
        Peer peer({"raw-client", "dead", frames, "-"});
        OSA_SRV_PIPE* conn = accept_from(listener);
        ASSERT_NE(conn, nullptr);
        EXPECT_EQ(peek(conn, OSA_PIPE_EV_READY | OSA_PIPE_EV_BROKEN), 0);
        errno = 0;
        EXPECT_EQ(OSASrvPipeRead(conn), nullptr) << "no message yet";
        EXPECT_EQ(errno, 0);
        peer.kill();
        EXPECT_EQ(await(conn, OSA_PIPE_EV_READY | OSA_PIPE_EV_BROKEN), OSA_PIPE_EV_BROKEN);
        EXPECT_EQ(OSASrvPipeRead(conn), nullptr);
        EXPECT_TRUE(OSASrvPipeWrite(conn, OSAAllocPipeBuf(8))) << "taken and freed";
        EXPECT_TRUE(OSASrvPipeClose(conn));
    }
    EXPECT_TRUE(OSASrvPipeClose(listener));
}

// A buffer whose data size exceeds its allocation is never sent: the chain is
// dropped and the connection broken.
TEST_F(ServerPipe, UnsendableBufferBreaksTheConnection) {
    OSA_SRV_PIPE* listener = OSACreateSrvPipe("unsendable");
    ASSERT_NE(listener, nullptr);
    Peer peer({"raw-client", "unsendable", "-", "-"});
    OSA_SRV_PIPE* conn = accept_from(listener);
    ASSERT_NE(conn, nullptr);
    void* bad = OSAAllocPipeBuf(4);
    OSASetDataSize(bad, 5);
    EXPECT_TRUE(OSASrvPipeWrite(conn, bad));
    EXPECT_EQ(await(conn, OSA_PIPE_EV_BROKEN), OSA_PIPE_EV_BROKEN);
    EXPECT_TRUE(OSASrvPipeClose(conn));
    EXPECT_EQ(peer.wait_exit(), 0);
    EXPECT_TRUE(OSASrvPipeClose(listener));
}

// Counter 11 follows listeners and connections, counter 9 the signals.
TEST_F(ServerPipe, CountersFollowTheObjects) {
    uint32_t servers = OSAGetStatus(OSA_STAT_SERVER_PIPES);
    uint32_t signals = OSAGetStatus(OSA_STAT_PIPE_SIGNALS);
    ASSERT_NE(OSAPipeSigCreate(), nullptr);
    EXPECT_EQ(OSAGetStatus(OSA_STAT_PIPE_SIGNALS), signals + 1);
    OSA_SRV_PIPE* listener = OSACreateSrvPipe("count");
    ASSERT_NE(listener, nullptr);
    EXPECT_EQ(OSAGetStatus(OSA_STAT_SERVER_PIPES), servers + 1);
    Peer peer({"raw-client", "count", "-", "-"});
    OSA_SRV_PIPE* conn = accept_from(listener);
    ASSERT_NE(conn, nullptr);
    EXPECT_EQ(OSAGetStatus(OSA_STAT_SERVER_PIPES), servers + 2);
    EXPECT_TRUE(OSASrvPipeClose(conn));
    EXPECT_EQ(OSAGetStatus(OSA_STAT_SERVER_PIPES), servers + 1);
    EXPECT_TRUE(OSASrvPipeClose(listener));
    EXPECT_EQ(OSAGetStatus(OSA_STAT_SERVER_PIPES), servers);
    EXPECT_EQ(peer.wait_exit(), 0);
}

// The socket is the name in the run directory, open to owner and group only.
TEST_F(ServerPipe, SocketLivesInTheRunDirectoryForTheGroup) {
    for (const char* name : {"\\\\.\\pipe\\alpha", "\\\\.\\PIPE\\alpha", "alpha"}) {
        SCOPED_TRACE(name);
        OSA_SRV_PIPE* listener = OSACreateSrvPipe(name);
        ASSERT_NE(listener, nullptr);
        struct stat st;
        ASSERT_EQ(stat(env_.file("run/alpha").c_str(), &st), 0);
        EXPECT_TRUE(S_ISSOCK(st.st_mode));
        EXPECT_EQ(st.st_mode & 0777, 0660u);
        const group* grp = getgrnam("pelorix");
        EXPECT_EQ(st.st_gid, grp != nullptr ? grp->gr_gid : getegid());
        EXPECT_TRUE(OSASrvPipeClose(listener));
        EXPECT_FALSE(std::filesystem::exists(env_.file("run/alpha")));
    }
}

TEST_F(ServerPipe, NamesOutsideTheRunDirectoryAreRefused) {
    const std::string too_long(200, 'x');
    for (const char* name : {"", "a/b", "..", ".", "\\\\.\\pipe\\", "\\\\host\\pipe\\x",
                             "\\\\.\\pipe\\..", too_long.c_str()}) {
        SCOPED_TRACE(name);
        errno = 0;
        EXPECT_EQ(OSACreateSrvPipe(name), nullptr);
        EXPECT_EQ(errno, EINVAL);
    }
    errno = 0;
    EXPECT_EQ(OSACreateSrvPipe(nullptr), nullptr);
    EXPECT_EQ(errno, EINVAL);
}

// A live server keeps its name; the socket a dead one left is replaced; a file
// that is not a socket is never removed.
TEST_F(ServerPipe, OnlyAStaleSocketIsReplaced) {
    const std::string path = env_.file("run/taken");
    {
        Peer server({"listen", "taken"});
        ASSERT_TRUE(plxtest::wait_until([&] { return std::filesystem::exists(path); }));
        EXPECT_EQ(OSACreateSrvPipe("taken"), nullptr);
        EXPECT_EQ(errno, EADDRINUSE);
        server.kill();
        server.wait_exit();
    }
    ASSERT_TRUE(std::filesystem::exists(path));
    OSA_SRV_PIPE* listener = OSACreateSrvPipe("taken");
    ASSERT_NE(listener, nullptr);
    EXPECT_EQ(OSACreateSrvPipe("taken"), nullptr) << "a second listener in the same process";
    EXPECT_TRUE(OSASrvPipeClose(listener));

    {
        Peer other({"raw-server", "foreign", "-", "-", "wait"});
        ASSERT_TRUE(
            plxtest::wait_until([&] { return std::filesystem::exists(env_.file("run/foreign")); }));
        EXPECT_EQ(OSACreateSrvPipe("foreign"), nullptr) << "a socket something accepts on";
        EXPECT_EQ(errno, EADDRINUSE);
    }

    std::ofstream(env_.file("run/plain")) << "keep";
    EXPECT_EQ(OSACreateSrvPipe("plain"), nullptr);
    EXPECT_TRUE(std::filesystem::is_regular_file(env_.file("run/plain")));
}

} // namespace
