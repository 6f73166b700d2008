// Confirmed requests between two real services on loopback, each with a test
// application on its pipe: A's application asks, B's answers.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>

#include "pipe_app.h"
#include "service_process.h"

namespace {

using namespace tsmltest;
using namespace std::chrono_literals;

constexpr uint8_t kAtomicReadFile = 6;
const Bytes kReadRequest{0x0C, 0x02, 0x00, 0x00, 0x01, 0x19, 0x4D};

// One service with its own configuration store, run directory and B/IP port.
struct Node {
    plxtest::StackEnv env;
    LoopbackPort port;
    ServiceProcess service{env};
    std::optional<PipeApp> app;
    NADDRESS address{};

    // The service reads where its store and run directory are from the
    // environment it starts with.
    bool start(const Config& config) {
        config.write(env.registry());
        env.use();
        return service.start_running();
    }
    bool connect(const TSML_REGISTER_MSG& registration) {
        app.emplace(service.pipe_path());
        auto ack = app->register_app(registration);
        if (!ack || ack->status != TSML_STATUS_OK)
            return false;
        address = ack->data.own_addr;
        return true;
    }
    void stop() {
        app.reset();
        if (service.signal(SIGTERM)) {
            EXPECT_EQ(service.wait_exit(), 0) << service.log();
        }
    }
};

class TwoServices : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(a_.port.udp, b_.port.udp);
        // A announces its maximum segments so that B can refuse what A cannot take.
        ASSERT_TRUE(a_.start(Config::standard(a_.port).dword("Tsml", "Apdu_Max_Segs_Present", 1)))
            << a_.service.log();
        ASSERT_TRUE(b_.start(Config::standard(b_.port))) << b_.service.log();
        TSML_REGISTER_MSG server = register_request({kReadProperty});
        server.data.apdu_timeout = 300;
        ASSERT_TRUE(a_.connect(register_request({kWhoIs})));
        ASSERT_TRUE(b_.connect(server));
    }
    void TearDown() override {
        a_.stop();
        b_.stop();
    }

    // A's application sends a request to B on client record 0.
    bool ask(uint8_t choice, const RequestParams& p = {}) {
        ++id_;
        return a_.app->status(transaction_request(HIGH_REQ_CONF_SERV, 0, id_, a_.address,
                                                  b_.address, choice, kReadRequest, p)) ==
               TSML_STATUS_OK;
    }
    uint16_t answer(const Message& ind, const Bytes& data) {
        return b_.app->status(
            record_message(HIGH_REQ_CONF_SERV_RESPONSE, ind.head.tsm_index, ind.head.tsm_id, data));
    }
    std::optional<Message> confirmation() {
        auto m = a_.app->next(LOW_REQ_CONFIRMATION);
        if (m && m->head.tsm_id != id_)
            return std::nullopt;
        return m;
    }

    Node a_;
    Node b_;
    uint32_t id_ = 0;
};

Bytes pattern(size_t n) {
    Bytes b(n);
    for (size_t i = 0; i < n; ++i)
        b[i] = static_cast<uint8_t>(i * 13 + i / 256);
    return b;
}

TEST_F(TwoServices, RequestReachesTheOtherApplicationAndItsAnswerComesBack) {
    ASSERT_TRUE(ask(kReadProperty));
    auto ind = b_.app->next(LOW_REQ_CONF_SERV_IND);
    ASSERT_TRUE(ind) << b_.service.log();
    EXPECT_EQ(ind->data, kReadRequest);
    EXPECT_EQ(0, std::memcmp(ind->params().peer_addr.mac, a_.address.mac, 6));
    EXPECT_EQ(answer(*ind, {0x3E, 0x44, 0x42, 0x3F}), TSML_STATUS_OK);
    auto m = confirmation();
    ASSERT_TRUE(m) << a_.service.log();
    EXPECT_EQ(m->confirm().term_code, 0);
    EXPECT_EQ(m->data, (Bytes{0x3E, 0x44, 0x42, 0x3F}));
}

// 3000 octets to a requester that takes APDUs of 480: seven segments in
// windows, acknowledged by A's service and put together again.
TEST_F(TwoServices, LongAnswerIsSegmentedAndReassembled) {
    RequestParams p;
    p.max_apdu = 480;
    ASSERT_TRUE(ask(kReadProperty, p));
    auto ind = b_.app->next(LOW_REQ_CONF_SERV_IND);
    ASSERT_TRUE(ind);
    EXPECT_EQ(ind->params().max_apdu, 480u);
    EXPECT_EQ(ind->params().max_segments, 16u);
    const Bytes long_answer = pattern(3000);
    EXPECT_EQ(answer(*ind, long_answer), TSML_STATUS_OK);
    auto m = confirmation();
    ASSERT_TRUE(m) << a_.service.log() << b_.service.log();
    EXPECT_EQ(m->confirm().term_code, 0);
    EXPECT_EQ(m->data, long_answer);
}

TEST_F(TwoServices, AnswerNeedingMoreSegmentsThanAcceptedIsAborted) {
    RequestParams p;
    p.max_apdu = 480;
    p.max_segments = 4;
    ASSERT_TRUE(ask(kReadProperty, p));
    auto ind = b_.app->next(LOW_REQ_CONF_SERV_IND);
    ASSERT_TRUE(ind);
    EXPECT_EQ(answer(*ind, pattern(3000)), TSML_STATUS_OK);
    auto m = confirmation();
    ASSERT_TRUE(m);
    EXPECT_EQ(m->confirm().term_code, 3);
    EXPECT_EQ(m->data, Bytes{1});
}

// B's application lets its 300 ms pass: both applications learn of the Abort.
TEST_F(TwoServices, ApplicationThatNeverAnswers) {
    RequestParams p;
    p.apdu_timeout = 3000;
    ASSERT_TRUE(ask(kReadProperty, p));
    auto ind = b_.app->next(LOW_REQ_CONF_SERV_IND);
    ASSERT_TRUE(ind);
    auto m = confirmation();
    ASSERT_TRUE(m);
    EXPECT_EQ(m->confirm().term_code, 3);
    EXPECT_EQ(m->data, Bytes{0});
    auto abort = b_.app->next(LOW_REQ_ABORT);
    ASSERT_TRUE(abort);
    EXPECT_EQ(abort->data, Bytes{0});
    EXPECT_EQ(answer(*ind, {}), TSML_STATUS_NO_TRANSACTION);
}

TEST_F(TwoServices, ServiceWithoutServerRejects) {
    ASSERT_TRUE(ask(kAtomicReadFile));
    auto m = confirmation();
    ASSERT_TRUE(m);
    EXPECT_EQ(m->confirm().term_code, 2);
    EXPECT_EQ(m->data, Bytes{9});
}

} // namespace
