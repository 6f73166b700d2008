// The batches of the B/IP receive thread on a real UDP socket: every waiting
// datagram is read, a batch grows while more wait, and after a burst it
// shrinks again so that a datagram at a time takes one message.
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bip_batch.h"
#include "bip_peer.h"

namespace {

using dltest::ipv4;
using dltest::Peer;

constexpr uint32_t kRoom = 1600;

// Messages of a fake data-link frame: a record and its room, counted as they
// are taken and freed.
struct Pool {
    struct Message {
        alignas(8) std::array<uint8_t, 64> record{};
        std::array<uint8_t, kRoom> data{};
    };
    std::vector<std::unique_ptr<Message>> all;
    int taken = 0;
    int freed = 0;
};
Pool g_pool;

uint8_t* data_of(DL_MSG* msg) {
    for (auto& m : g_pool.all)
        if (reinterpret_cast<DL_MSG*>(m->record.data()) == msg)
            return m->data.data();
    return nullptr;
}
uint32_t free_message(DL_MSG*, uint32_t) {
    ++g_pool.freed;
    return 0;
}
uint32_t room(DL_MSG*) {
    return kRoom;
}
const DL_MSG_OPS kOps = {free_message, nullptr, nullptr, nullptr, nullptr, nullptr,
                         room,         data_of, nullptr, nullptr, nullptr, nullptr};

DL_MSG* take_message(SubDlEntry*, uint32_t) {
    g_pool.all.push_back(std::make_unique<Pool::Message>());
    ++g_pool.taken;
    auto* msg = reinterpret_cast<DL_MSG*>(g_pool.all.back()->record.data());
    msg->ops = &kOps;
    return msg;
}

uint16_t udp_port() {
    return static_cast<uint16_t>(20000 + getpid() % 20000);
}

// The port's socket, non-blocking as the data link's, with room for the
// burst.
class PortSocket {
public:
    explicit PortSocket(const sockaddr_in& at) : address_(at) {
        fd_ = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        const int size = 1 << 20;
        setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
        bound_ = bind(fd_, reinterpret_cast<const sockaddr*>(&at), sizeof at) == 0;
    }
    ~PortSocket() { close(fd_); }
    PortSocket(const PortSocket&) = delete;
    PortSocket& operator=(const PortSocket&) = delete;

    bool bound() const { return bound_; }
    int fd() const { return fd_; }
    const sockaddr_in& address() const { return address_; }
    bool readable() const {
        pollfd p{fd_, POLLIN, 0};
        return poll(&p, 1, 2000) == 1;
    }

private:
    sockaddr_in address_;
    int fd_ = -1;
    bool bound_ = false;
};

class BipBatch : public ::testing::Test {
protected:
    void SetUp() override {
        g_pool = Pool{};
        entry.AllocMsg = take_message;
    }
    // Reads as the receive thread does, until nothing more waits; the
    // datagrams read.
    std::vector<std::string> read_all(int fd) {
        std::vector<std::string> read;
        for (int turn = 0; turn < 100; ++turn) {
            EXPECT_GT(batch.take_messages(&entry, nullptr), 0u);
            const int got = batch.read(fd);
            EXPECT_GE(got, 0);
            for (int i = 0; i < got; ++i) {
                const auto* d = data_of(batch.message(i));
                read.emplace_back(reinterpret_cast<const char*>(d), batch.length(i));
            }
            if (!batch.more_waiting(fd))
                break;
        }
        return read;
    }

    SubDlEntry entry{};
    bip::Batch batch;
};

TEST_F(BipBatch, BurstIsReadWholeAndInOrderThenOneDatagramTakesOneMessage) {
    PortSocket port(ipv4("127.0.0.2", udp_port()));
    Peer peer(ipv4("127.0.0.9", udp_port()));
    ASSERT_TRUE(port.bound());
    const int fd = port.fd();

    ASSERT_TRUE(peer.send("single", port.address()));
    ASSERT_TRUE(port.readable());
    EXPECT_EQ(read_all(fd), std::vector<std::string>{"single"});
    EXPECT_EQ(g_pool.taken, 1);

    std::vector<std::string> burst;
    for (int i = 0; i < 200; ++i) {
        burst.push_back("datagram " + std::to_string(i));
        ASSERT_TRUE(peer.send(burst.back(), port.address()));
    }
    ASSERT_TRUE(port.readable());
    g_pool = Pool{};
    const auto read = read_all(fd);
    EXPECT_EQ(read, burst);
    // Doubling from one to the largest batch, with what the last batch left
    // over going back.
    EXPECT_LT(g_pool.taken, 2 * 200);
    EXPECT_EQ(g_pool.taken - g_pool.freed, 200);

    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(peer.send("after", port.address()));
        ASSERT_TRUE(port.readable());
        g_pool = Pool{};
        EXPECT_EQ(read_all(fd), std::vector<std::string>{"after"});
    }
    EXPECT_EQ(g_pool.taken, 1);
    EXPECT_EQ(g_pool.freed, 0);
}

} // namespace
