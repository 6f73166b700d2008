// A running pelorix with the standard configuration for each test, and the
// system layer of the test process for its client pipes.
#pragma once

#include <gtest/gtest.h>

#include "link_messages.h"
#include "service_process.h"

namespace tsmltest {

class ServiceFixture : public ::testing::Test {
protected:
    // Tests that need another configuration change it before SetUp runs.
    virtual Config config() { return Config::standard(port_); }

    void SetUp() override {
        config().write(env_.registry());
        ASSERT_TRUE(service_.start_running()) << service_.log();
        ASSERT_TRUE(OSAInit());
    }
    void TearDown() override {
        OSAClose();
        ASSERT_TRUE(service_.signal(SIGTERM));
        EXPECT_EQ(service_.wait_exit(), 0) << service_.log();
    }

    // The users the service has registered, by management request.
    std::vector<uint32_t> user_list(LinkClient& client) {
        auto a = client.manage(Block().code(10).done());
        std::vector<uint32_t> ids;
        if (a && a->result == 0)
            for (size_t i = 1; i < a->values.size(); ++i)
                ids.push_back(a->u(i));
        return ids;
    }

    plxtest::StackEnv env_;
    LoopbackPort port_;
    ServiceProcess service_{env_};
};

} // namespace tsmltest
