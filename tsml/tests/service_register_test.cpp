// Applications registering with the running service: the answer, the
// services one application per port may serve, the end of a connection by
// disconnect, by the death of the library and by the slot limit.
#include <sys/wait.h>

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
// status 1 and keeps its connection; once the first is gone it registers.
TEST_F(Registration, ReadPropertyIsServedOncePerPort) {
    LinkClient first;
    LinkClient second;
    ASSERT_EQ(first.register_app(register_request({kReadProperty}))->status, 0);
    auto refused = second.register_app(register_request({kReadProperty, kWhoIs}));
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, TSML_STATUS_REGISTER_REFUSED);
    EXPECT_EQ(refused->data.user_id, 0xFFFFFFFFu);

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
    LinkClient b;
    ASSERT_EQ(a.register_app(register_request({kWhoIs, 1, 2}))->status, 0);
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

// A connection takes its slot before it registers; ten silent ones on the ten
// slots keep an application out only until the register time limit (5 s).
TEST_F(Registration, SilentConnectionsLoseTheirSlotsAfterTheRegisterLimit) {
    std::vector<std::unique_ptr<RawPipe>> silent;
    for (int i = 0; i < 10; ++i) {
        silent.push_back(std::make_unique<RawPipe>(service_.pipe_path()));
        ASSERT_TRUE(silent.back()->connected());
    }
    ASSERT_TRUE(plxtest::wait_until([&] {
        RawPipe extra(service_.pipe_path());
        return extra.wait_closed(std::chrono::milliseconds(500));
    })) << "the ten slots are taken";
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

} // namespace
