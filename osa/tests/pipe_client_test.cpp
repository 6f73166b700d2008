// The client pipe against a plain socket server in another process that cuts
// its stream where the test says.
#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "osa.h"
#include "pipe_peer.h"
#include "plx_threads.h"

namespace {

using Clock = std::chrono::steady_clock;
using pipetest::Peer;

class ClientPipe : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(OSAInit());
        for (uint32_t i : {OSA_STAT_PIPE_BUFFERS, OSA_STAT_PIPE_OCTETS, OSA_STAT_CLIENT_PIPES})
            baseline_[i] = OSAGetStatus(i);
    }
    void TearDown() override {
        for (uint32_t i : {OSA_STAT_PIPE_BUFFERS, OSA_STAT_PIPE_OCTETS, OSA_STAT_CLIENT_PIPES})
            EXPECT_EQ(OSAGetStatus(i), baseline_[i]) << "counter " << i;
        OSAClose();
    }

    // Starts a plain server that sends `frames` cut at `cuts` to its one client.
    OSA_CLI_PIPE* connect_to(Peer& server) {
        EXPECT_TRUE(server.started());
        if (!plxtest::wait_until([&] { return std::filesystem::exists(env_.file("run/raw")); }))
            return nullptr;
        return OSACliPipeConnect("\\\\.\\pipe\\raw");
    }

    plxtest::StackEnv env_;
    uint32_t baseline_[OSA_STAT_COUNT] = {};
};

struct ReadCase {
    const char* frames;
    const char* cuts;
    std::vector<uint32_t> sizes;
};

// Each read returns one whole frame, whether it came in pieces or together
// with others; octets of the next frame are kept for the next read.
TEST_F(ClientPipe, ReadsWholeFramesFromAByteStream) {
    const ReadCase cases[] = {
        {"100,600", "496", {100, 600}}, // a frame and the start of the next in one read
        {"300", "2,150", {300}},        // split inside the length field and the data
        {"5,7,0", "-", {5, 7, 0}},      // three frames in one read
        {"0,492,493", "-", {0, 492, 493}}, {"700,3", "10,704", {700, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frames);
        Peer server({"raw-server", "raw", c.frames, c.cuts, "wait"});
        OSA_CLI_PIPE* pipe = connect_to(server);
        ASSERT_NE(pipe, nullptr);
        EXPECT_EQ(OSAGetStatus(OSA_STAT_CLIENT_PIPES), baseline_[OSA_STAT_CLIENT_PIPES] + 1);
        for (uint32_t size : c.sizes) {
            void* msg = OSACliPipeRead(pipe);
            EXPECT_TRUE(pipetest::holds_frame(msg, size)) << size;
            OSAFreePipeBuf(msg);
        }
        EXPECT_TRUE(OSACliPipeClose(pipe));
        EXPECT_EQ(server.wait_exit(), 0);
        std::filesystem::remove(env_.file("run/raw"));
    }
}

// The end of the stream is a broken link: the read fails, it is not retried.
TEST_F(ClientPipe, EndOfStreamFailsTheRead) {
    const ReadCase cases[] = {
        {"-", "-", {}},      // nothing at all
        {"h10", "2", {}},    // in the length field, then after it
        {"5,h10", "-", {5}}, // after a whole frame, inside the next
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frames);
        Peer server({"raw-server", "raw", c.frames, c.cuts, "close"});
        OSA_CLI_PIPE* pipe = connect_to(server);
        ASSERT_NE(pipe, nullptr);
        for (uint32_t size : c.sizes) {
            void* msg = OSACliPipeRead(pipe);
            EXPECT_TRUE(pipetest::holds_frame(msg, size)) << size;
            OSAFreePipeBuf(msg);
        }
        errno = 0;
        EXPECT_EQ(OSACliPipeRead(pipe), nullptr);
        EXPECT_EQ(errno, EPIPE);
        EXPECT_EQ(OSACliPipeRead(pipe), nullptr) << "stays broken";
        EXPECT_TRUE(OSACliPipeClose(pipe));
        EXPECT_EQ(server.wait_exit(), 0);
        std::filesystem::remove(env_.file("run/raw"));
    }
}

// A frame longer than the owner's bound breaks the pipe before any buffer is
// allocated for it, however long the server claims it is.
TEST_F(ClientPipe, FrameAboveTheBoundBreaksThePipeUnallocated) {
    for (const char* frames : {"h2147483643", "h1048577", "8,h2147483632"}) {
        SCOPED_TRACE(frames);
        Peer server({"raw-server", "raw", frames, "-", "wait"});
        OSA_CLI_PIPE* pipe = connect_to(server);
        ASSERT_NE(pipe, nullptr);
        ASSERT_TRUE(OSACliPipeSetMaxFrame(pipe, 1u << 20));
        if (frames[0] == '8') {
            void* msg = OSACliPipeRead(pipe);
            EXPECT_TRUE(pipetest::holds_frame(msg, 8));
            OSAFreePipeBuf(msg);
        }
        uint32_t octets = OSAGetStatus(OSA_STAT_PIPE_OCTETS);
        errno = 0;
        EXPECT_EQ(OSACliPipeRead(pipe), nullptr);
        EXPECT_EQ(errno, EMSGSIZE);
        EXPECT_EQ(OSACliPipeRead(pipe), nullptr) << "stays broken";
        EXPECT_LT(OSAGetStatus(OSA_STAT_PIPE_OCTETS), octets + 4096u)
            << "only the standard receive buffer, nothing for the frame";
        EXPECT_TRUE(OSACliPipeClose(pipe));
        EXPECT_EQ(server.wait_exit(), 0);
        std::filesystem::remove(env_.file("run/raw"));
    }
}

TEST_F(ClientPipe, MaxFrameIsChecked) {
    Peer server({"raw-server", "raw", "-", "-", "wait"});
    OSA_CLI_PIPE* pipe = connect_to(server);
    ASSERT_NE(pipe, nullptr);
    EXPECT_FALSE(OSACliPipeSetMaxFrame(pipe, 0x7FFFFFFC));
    EXPECT_FALSE(OSACliPipeSetMaxFrame(nullptr, 100));
    EXPECT_TRUE(OSACliPipeSetMaxFrame(pipe, 0x7FFFFFFB));
    EXPECT_TRUE(OSACliPipeClose(pipe));
    EXPECT_EQ(server.wait_exit(), 0);
}

TEST_F(ClientPipe, CloseWakesABlockedRead) {
    Peer server({"raw-server", "raw", "-", "-", "wait"});
    OSA_CLI_PIPE* pipe = connect_to(server);
    ASSERT_NE(pipe, nullptr);
    void* result = &result;
    std::atomic<pid_t> tid{0};
    std::thread reader([&] {
        tid = gettid();
        result = OSACliPipeRead(pipe);
    });
    ASSERT_TRUE(plxtest::wait_until([&] { return tid != 0 && plxtest::thread_sleeping(tid); }));
    EXPECT_TRUE(OSACliPipeClose(pipe));
    reader.join();
    EXPECT_EQ(result, nullptr);
    EXPECT_EQ(server.wait_exit(), 0);
}

// A standard-size buffer written is kept for the next read; others are freed.
TEST_F(ClientPipe, WrittenStandardBufferBecomesTheSpare) {
    Peer server({"raw-server", "raw", "-", "-", "wait"});
    OSA_CLI_PIPE* pipe = connect_to(server);
    ASSERT_NE(pipe, nullptr);
    uint32_t buffers = OSAGetStatus(OSA_STAT_PIPE_BUFFERS);
    EXPECT_TRUE(OSACliPipeWrite(pipe, pipetest::make_frame(10)));
    EXPECT_EQ(OSAGetStatus(OSA_STAT_PIPE_BUFFERS), buffers);
    void* standard = OSAAllocPipeBuf(492);
    OSASetDataSize(standard, 20);
    EXPECT_TRUE(OSACliPipeWrite(pipe, standard));
    EXPECT_EQ(OSAGetStatus(OSA_STAT_PIPE_BUFFERS), buffers + 1);
    void* bad = OSAAllocPipeBuf(4);
    OSASetDataSize(bad, 5);
    errno = 0;
    EXPECT_FALSE(OSACliPipeWrite(pipe, bad)) << "a data size beyond the buffer is not sent";
    EXPECT_EQ(errno, EINVAL);
    EXPECT_EQ(OSAGetStatus(OSA_STAT_PIPE_BUFFERS), buffers + 1);
    EXPECT_TRUE(OSACliPipeClose(pipe));
    EXPECT_EQ(server.wait_exit(), 0);
}

sockaddr_un address_of(const std::string& path) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
    return addr;
}

// With the server's backlog full the connect waits for room instead of failing.
TEST_F(ClientPipe, ConnectWaitsForRoomInAFullBacklog) {
    sockaddr_un addr = address_of(env_.file("run/busy"));
    int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(listen(listener, 0), 0);
    int filler = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_EQ(connect(filler, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);

    std::atomic<OSA_CLI_PIPE*> pipe{nullptr};
    std::atomic<pid_t> tid{0};
    std::thread client([&] {
        tid = gettid();
        pipe = OSACliPipeConnect("busy");
    });
    ASSERT_TRUE(plxtest::wait_until([&] { return tid != 0 && plxtest::thread_sleeping(tid); }));
    EXPECT_EQ(pipe.load(), nullptr);
    int first = accept(listener, nullptr, nullptr);
    client.join();
    ASSERT_NE(pipe.load(), nullptr);
    EXPECT_TRUE(OSACliPipeClose(pipe));
    for (int fd : {first, filler, listener})
        close(fd);
}

// A write blocked on a server that does not read fails when the pipe is
// closed, and the writer is done with the pipe before the close deletes it.
// Several rounds, because the writer and the close race once the socket is
// shut down.
TEST_F(ClientPipe, CloseWakesABlockedWrite) {
    constexpr uint32_t kFrame = 4 << 20; // far more than a socket buffer holds
    sockaddr_un addr = address_of(env_.file("run/sink"));
    int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(listen(listener, 4), 0);
    for (int round = 0; round < 20; ++round) {
        OSA_CLI_PIPE* pipe = OSACliPipeConnect("sink");
        ASSERT_NE(pipe, nullptr);
        int server = accept(listener, nullptr, nullptr);
        ASSERT_GE(server, 0);
        void* frame = OSAAllocPipeBuf(kFrame);
        ASSERT_NE(frame, nullptr);
        OSASetDataSize(frame, kFrame);
        std::atomic<BOOLEAN> written{TRUE};
        std::atomic<pid_t> tid{0};
        std::thread writer([&] {
            tid = gettid();
            written = OSACliPipeWrite(pipe, frame);
        });
        ASSERT_TRUE(plxtest::wait_until([&] { return tid != 0 && plxtest::thread_sleeping(tid); }));
        EXPECT_TRUE(OSACliPipeClose(pipe));
        writer.join();
        EXPECT_FALSE(written.load()) << "round " << round;
        close(server);
    }
    close(listener);
}

// Without a server the connect fails at once, whether the socket file is
// missing or left by a server that is gone.
TEST_F(ClientPipe, ConnectWithoutServerFailsAtOnce) {
    auto start = Clock::now();
    errno = 0;
    EXPECT_EQ(OSACliPipeConnect("\\\\.\\pipe\\nobody"), nullptr);
    EXPECT_EQ(errno, ENOENT);

    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr = address_of(env_.file("run/gone"));
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    close(fd);
    errno = 0;
    EXPECT_EQ(OSACliPipeConnect("gone"), nullptr);
    EXPECT_EQ(errno, ECONNREFUSED);
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(500));

    errno = 0;
    EXPECT_EQ(OSACliPipeConnect("\\\\other\\pipe\\x"), nullptr);
    EXPECT_EQ(errno, EINVAL);
    EXPECT_EQ(OSACliPipeConnect(nullptr), nullptr);
    EXPECT_EQ(OSACliPipeRead(nullptr), nullptr);
    EXPECT_FALSE(OSACliPipeWrite(nullptr, nullptr));
    EXPECT_FALSE(OSACliPipeClose(nullptr));
    EXPECT_EQ(errno, EINVAL);
}

} // namespace
