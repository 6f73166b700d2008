// Applications registering with the running service: the answer, the
// services one application per port may serve, the end of a connection by
// disconnect, by the death of the library and by the slot limit.
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>

#include <cstring>
#include <ctime>
#include <memory>

#include "service_fixture.h"

namespace {

using namespace tsmltest;

class Registration : public ServiceFixture {};

TEST_F(Registration, AnswerCarriesVersionOwnAddressAndMaxApdu) {
    LinkClient client;
    ASSERT_TRUE(client.connected());
    auto ack = client.register_app(register_request({kReadProperty}));
    ASSERT_TRUE(ack);
    EXPECT_EQ(ack->code, HIGH_REQ_REGISTER);
    EXPECT_EQ(ack->status, TSML_STATUS_OK);
    EXPECT_EQ(ack->data.version_major, 4);
    EXPECT_EQ(ack->data.version_minor, 2);
    EXPECT_EQ(ack->data.max_apdu, 1476u);
    EXPECT_EQ(ack->data.user_id, 0u);
    const NADDRESS& own = ack->data.own_addr;
    EXPECT_EQ(own.remote, 0);
    ASSERT_EQ(own.mac_len, 6);
    EXPECT_EQ(0, std::memcmp(own.mac, port_.ip, 4));
    EXPECT_EQ(own.mac[4], port_.udp >> 8);
    EXPECT_EQ(own.mac[5], port_.udp & 0xFF);
}

// A second application serving ReadProperty on the same port is refused with
// status 1, which the service's log explains, and keeps its connection; once
// the first is gone it registers.
TEST_F(Registration, ReadPropertyIsServedOncePerPort) {
    LinkClient first;
    ASSERT_EQ(first.register_app(register_request({kReadProperty}))->status, 0);
    LinkClient second;
    auto refused = second.register_app(register_request({kReadProperty, kWhoIs}));
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, TSML_STATUS_REGISTER_REFUSED);
    EXPECT_EQ(refused->data.user_id, 0xFFFFFFFFu);
    EXPECT_TRUE(plxtest::wait_until([&] {
        return service_.log().find("TSML: Runtime: register refused, userID=1: userID=0 already "
                                   "serves its services on the port (services-supported bit 12)") !=
               std::string::npos;
    })) << service_.log();

    auto ack = first.request({});
    ASSERT_TRUE(ack);
    EXPECT_TRUE(ack->empty()); // CloseACK
    auto again = second.register_app(register_request({kReadProperty}));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->status, TSML_STATUS_OK);
    EXPECT_EQ(user_list(second), std::vector<uint32_t>{again->data.user_id});
}

TEST_F(Registration, UnconfirmedServicesAndNotificationsAreShared) {
    LinkClient a;
    ASSERT_EQ(a.register_app(register_request({kWhoIs, 1, 2}))->status, 0);
    LinkClient b;
    EXPECT_EQ(b.register_app(register_request({kWhoIs, 1, 2}))->status, 0);
}

// A register request on a registered connection is refused; the registration
// in force stays.
TEST_F(Registration, SecondRegisterOnTheSameConnectionIsRefused) {
    LinkClient client;
    auto first = client.register_app(register_request({kReadProperty}));
    ASSERT_EQ(first->status, 0);
    auto second = client.register_app(register_request({kWhoIs}));
    ASSERT_TRUE(second);
    EXPECT_EQ(second->status, TSML_STATUS_INVALID);
    EXPECT_EQ(user_list(client), std::vector<uint32_t>{first->data.user_id});
}

TEST_F(Registration, RequestOutOfRangeIsRefused) {
    struct Case {
        const char* what;
        void (*spoil)(TSML_REGISTER_DATA&);
    };
    const Case cases[] = {
        {"no client TSM", [](TSML_REGISTER_DATA& d) { d.num_client_tsms = 0; }},
        {"too many server TSMs", [](TSML_REGISTER_DATA& d) { d.num_server_tsms = 65536; }},
        {"APDU timeout 0", [](TSML_REGISTER_DATA& d) { d.apdu_timeout = 0; }},
        {"retries", [](TSML_REGISTER_DATA& d) { d.retries = 257; }},
        {"segmentation", [](TSML_REGISTER_DATA& d) { d.segmentation = 4; }},
        {"window", [](TSML_REGISTER_DATA& d) { d.window_size = 128; }},
        {"one segment", [](TSML_REGISTER_DATA& d) { d.max_segments = 1; }},
        {"segment timeout", [](TSML_REGISTER_DATA& d) { d.segment_timeout = 3600001; }},
        {"process identifiers", [](TSML_REGISTER_DATA& d) { d.pid_capacity = 65536; }},
        {"reserved octets", [](TSML_REGISTER_DATA& d) { d.reserved1[2] = 1; }},
    };
    LinkClient client;
    for (const Case& c : cases) {
        TSML_REGISTER_MSG req = register_request({kWhoIs});
        c.spoil(req.data);
        auto ack = client.register_app(req);
        ASSERT_TRUE(ack) << c.what;
        EXPECT_EQ(ack->status, TSML_STATUS_INVALID) << c.what;
    }
    TSML_REGISTER_MSG no_port = register_request({kWhoIs});
    no_port.data.port_id = 7;
    EXPECT_EQ(client.register_app(no_port)->status, 514);
    EXPECT_EQ(client.register_app(register_request({kWhoIs}))->status, TSML_STATUS_OK);
}

// The disconnect message is answered with a CloseACK of length 0; the slot
// and the user are gone after it.
TEST_F(Registration, DisconnectIsAnsweredAndFreesTheSlot) {
    {
        RawPipe raw(service_.pipe_path());
        ASSERT_TRUE(raw.send_frame(bytes_of(register_request({kReadProperty}))));
        ASSERT_TRUE(raw.recv_frame());
        ASSERT_TRUE(raw.send_frame({}));
        auto ack = raw.recv_frame();
        ASSERT_TRUE(ack);
        EXPECT_TRUE(ack->empty());
        EXPECT_TRUE(raw.wait_closed());
    }
    LinkClient client;
    auto ack = client.register_app(register_request({kWhoIs}));
    ASSERT_EQ(ack->status, 0);
    EXPECT_EQ(user_list(client), std::vector<uint32_t>{ack->data.user_id});
    auto pipes = client.manage(Block().code(5).done());
    ASSERT_TRUE(pipes);
    EXPECT_EQ(pipes->u(2), 2u); // registrations
    EXPECT_EQ(pipes->u(3), 1u); // connections gone
}

// A library process that dies without a word is taken out of the table.
TEST_F(Registration, DeadLibraryIsRemoved) {
    pid_t child = fork();
    if (child == 0) {
        RawPipe raw(service_.pipe_path());
        bool ok = raw.send_frame(bytes_of(register_request({kReadProperty}))) &&
                  raw.recv_frame().has_value();
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_EQ(WEXITSTATUS(status), 0);
    LinkClient client;
    auto ack = client.register_app(register_request({kWhoIs}));
    ASSERT_EQ(ack->status, 0);
    EXPECT_TRUE(plxtest::wait_until(
        [&] { return user_list(client) == std::vector<uint32_t>{ack->data.user_id}; }));
    LinkClient next;
    EXPECT_EQ(next.register_app(register_request({kReadProperty}))->status, 0);
}

class OneSlot : public ServiceFixture {
    Config config() override { return Config::standard(port_, 1); }
};

TEST_F(OneSlot, SecondConnectionIsClosedAtOnce) {
    LinkClient first;
    ASSERT_EQ(first.register_app(register_request({kReadProperty}))->status, 0);
    RawPipe second(service_.pipe_path());
    ASSERT_TRUE(second.connected());
    EXPECT_TRUE(second.wait_closed());
    EXPECT_TRUE(plxtest::wait_until([&] {
        return service_.log().find("Too many clients") != std::string::npos;
    })) << service_.log();
    EXPECT_EQ(user_list(first), std::vector<uint32_t>{0});
}

// A process of its own that connects to the service's pipe and never
// registers; it ends once the service closes its connection.
class SilentProcess {
public:
    explicit SilentProcess(const std::string& path) {
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
        int told[2];
        if (pipe(told) != 0)
            return;
        pid_ = fork();
        if (pid_ != 0) {
            close(told[1]);
            // The child says when it is connected, so that the slots are
            // taken in the order the test makes them.
            pollfd p{told[0], POLLIN, 0};
            char byte = 0;
            connected_ = poll(&p, 1, 5000) == 1 && read(told[0], &byte, 1) == 1;
            close(told[0]);
            return;
        }
        // Only async-signal-safe calls in the child.
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
            _exit(1);
        const char byte = 1;
        if (write(told[1], &byte, 1) != 1)
            _exit(1);
        char sink[64];
        while (read(fd, sink, sizeof sink) > 0) {
        }
        _exit(0);
    }
    ~SilentProcess() {
        if (pid_ > 0 && !ended_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    SilentProcess(const SilentProcess&) = delete;
    SilentProcess& operator=(const SilentProcess&) = delete;

    bool connected() const { return connected_; }
    // True once the service closed the connection and the process ended.
    bool wait_closed(std::chrono::milliseconds limit = std::chrono::seconds(5)) {
        int status = 0;
        ended_ = ended_ || plxtest::wait_until(
                               [&] { return waitpid(pid_, &status, WNOHANG) == pid_; }, limit);
        return ended_;
    }

private:
    pid_t pid_ = -1;
    bool connected_ = false;
    bool ended_ = false;
};

// A connection takes its slot before it registers; ten silent ones on the ten
// slots keep an application out only until the register time limit (5 s).
TEST_F(Registration, SilentConnectionsLoseTheirSlotsAfterTheRegisterLimit) {
    std::vector<std::unique_ptr<SilentProcess>> silent;
    for (int i = 0; i < 10; ++i) {
        silent.push_back(std::make_unique<SilentProcess>(service_.pipe_path()));
        ASSERT_TRUE(silent.back()->connected());
    }
    ASSERT_TRUE(plxtest::wait_until([&] {
        RawPipe extra(service_.pipe_path());
        return extra.wait_closed(std::chrono::milliseconds(500));
    })) << "the ten slots are taken\n"
        << service_.log();
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(silent[0]->wait_closed(std::chrono::seconds(6)));
    LinkClient client;
    auto ack = client.register_app(register_request({kWhoIs}));
    ASSERT_TRUE(ack);
    EXPECT_EQ(ack->status, TSML_STATUS_OK);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(6));
    for (auto& s : silent)
        EXPECT_TRUE(s->wait_closed());
    EXPECT_NE(service_.log().find("INFO: TSML: Connection 0 closed: no register request "
                                  "within 5000 ms"),
              std::string::npos)
        << service_.log();
    EXPECT_NE(service_.log().find("INFO: TSML: Used config: Register_Timeout=5000"),
              std::string::npos);
}

// A process that holds twelve connections and makes a new one as soon as
// the service closes one keeps only one slot: the others are closed as they
// come, and another process registers at once.
TEST_F(Registration, AReconnectingProcessHoldsOneUnregisteredSlot) {
    const std::string path = service_.pipe_path();
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
    const pid_t greedy = fork();
    if (greedy == 0) {
        // Only async-signal-safe calls in the child; it ends after 10 s.
        int fds[12];
        for (int& fd : fds)
            fd = -1;
        const time_t end = time(nullptr) + 10;
        while (time(nullptr) < end) {
            for (int& fd : fds) {
                pollfd p{fd, POLLIN, 0};
                if (fd >= 0 && poll(&p, 1, 0) == 0)
                    continue;
                if (fd >= 0)
                    close(fd);
                fd = socket(AF_UNIX, SOCK_STREAM, 0);
                if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
                    close(fd);
                    fd = -1;
                }
            }
            poll(nullptr, 0, 1);
        }
        _exit(0);
    }
    ASSERT_GT(greedy, 0);
    const std::string refused =
        "TSML: Connection of process " + std::to_string(greedy) + " closed: it has one that is";
    EXPECT_TRUE(plxtest::wait_until([&] {
        return service_.log().find(refused) != std::string::npos;
    })) << service_.log();
    const auto start = std::chrono::steady_clock::now();
    LinkClient client;
    auto ack = client.register_app(register_request({kWhoIs}));
    const auto took = std::chrono::steady_clock::now() - start;
    kill(greedy, SIGKILL);
    waitpid(greedy, nullptr, 0);
    ASSERT_TRUE(ack);
    EXPECT_EQ(ack->status, TSML_STATUS_OK);
    EXPECT_LT(took, std::chrono::seconds(1));
}

} // namespace
