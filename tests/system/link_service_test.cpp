// The link library against the real service: registration, the requests of a
// registered application, the refusal of a second server of ReadProperty on
// one port, and the end of the link.
#include <gtest/gtest.h>

#include "link_messages.h"
#include "plxcommon.h"
#include "service_process.h"

namespace {

using namespace tsmltest;

class LinkToService : public ::testing::Test {
protected:
    void SetUp() override {
        Config::standard(port_).write(env_.registry());
        ASSERT_TRUE(service_.start_running()) << service_.log();
        ASSERT_TRUE(OSAInit());
        // Registered at once: the service lets a process hold only one
        // connection that has not registered.
        bystander_.emplace(service_.pipe_path());
        ASSERT_TRUE(bystander_->send_frame(bytes_of(register_request({kWhoIs}))));
        ASSERT_TRUE(bystander_->recv_frame());
    }
    void TearDown() override {
        bystander_.reset();
        OSAClose();
        ASSERT_TRUE(service_.signal(SIGTERM));
        EXPECT_EQ(service_.wait_exit(), 0) << service_.log();
    }

    static TL_INIT_DATA init_data(std::initializer_list<uint32_t> services) {
        TL_INIT_DATA init{};
        for (uint32_t bit : services)
            set_service(init.services, bit);
        init.num_cli_tsm = 4;
        init.num_srv_tsm = 4;
        init.retries = 3;
        init.apdu_timeout = 3000;
        init.max_segs = 16;
        init.window_size = 4;
        init.seg_timeout = 2000;
        init.pid_capacity = 4;
        return init;
    }

    // A connection of the test itself, registered for Who-Is, that asks the
    // service by management request.
    std::optional<Answer> manage(const Bytes& block) {
        RawPipe& raw = *bystander_;
        auto answer =
            raw.send_frame(header_message(HIGH_REQ_IOCTL, block)) ? raw.recv_frame() : std::nullopt;
        return answer ? decode_answer(*answer) : std::nullopt;
    }

    plxtest::StackEnv env_;
    LoopbackPort port_;
    ServiceProcess service_{env_};
    std::optional<RawPipe> bystander_;
};

TEST_F(LinkToService, RegistersWorksAndDisconnects) {
    TL_INIT_DATA init = init_data({kReadProperty});
    ASSERT_EQ(TlInit(&init), APIL_RV_OK) << service_.log();
    NADDRESS own{};
    ASSERT_EQ(TlGetLocalAddress(&own), APIL_RV_OK);
    ASSERT_EQ(own.mac_len, 6);
    EXPECT_EQ(0, std::memcmp(own.mac, port_.ip, 4));
    EXPECT_EQ(TlSetProcessID(5), APIL_RV_OK);
    EXPECT_EQ(TlSetProcessID(5), APIL_RV_DUPLICATE_PID);
    uint32_t pid = 0;
    EXPECT_EQ(TlSetNewProcessID(&pid), APIL_RV_OK);
    EXPECT_NE(pid, 0u);
    auto users = manage(Block().code(6).done());
    ASSERT_TRUE(users);
    EXPECT_EQ(users->u(1), 2u);

    TlClose();
    EXPECT_TRUE(plxtest::wait_until([&] {
        auto pipes = manage(Block().code(5).done());
        return pipes && pipes->u(3) == 1; // connections gone by disconnect
    }));
    auto after = manage(Block().code(6).done());
    ASSERT_TRUE(after);
    EXPECT_EQ(after->u(1), 1u);
}

TEST_F(LinkToService, SecondServerOfReadPropertyIsRefused) {
    RawPipe first(service_.pipe_path());
    ASSERT_TRUE(first.send_frame(bytes_of(register_request({kReadProperty}))));
    auto ack = first.recv_frame();
    ASSERT_TRUE(ack);
    ASSERT_EQ(record_of<TSML_REGISTER_ACK_MSG>(*ack).status, 0);
    TL_INIT_DATA init = init_data({kReadProperty});
    EXPECT_EQ(TlInit(&init), APIL_RV_NOT_INITIALIZED);
}

} // namespace
