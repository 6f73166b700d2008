// The API core of a test process started and stopped as an init export of a
// library does it, and the frame of the tests that run it against the real
// service with a BACnet device played on UDP beside it.
#pragma once

#include <chrono>
#include <string>

#include <gtest/gtest.h>

#include "core_state.h"
#include "loopback_peer.h"
#include "osa.h"
#include "service_process.h"
#include "settings.h"
#include "udp_peer.h"

namespace coretest {

using tsmltest::Bytes;

// The start of an init export: guard, data mutex, version, transport.
inline APIL_RV start_core(uint8_t major = 4, uint8_t minor = 2) {
    APIL_RV rv = ApilTakeInitGuard();
    if (rv != APIL_RV_OK)
        return rv;
    ApilCoreState& core = ApilCore();
    core.data_mutex = OSACreateMutex();
    ApilCheckVersion(major, minor);
    rv = ApilTransportStart(0);
    if (rv == APIL_RV_OK)
        core.initialised = 1;
    else
        OSADeleteMutex(core.data_mutex);
    return ApilReleaseInitGuard(rv);
}

inline void stop_core() {
    ApilCoreState& core = ApilCore();
    if (core.initialised.exchange(0) == 0)
        return;
    ApilTransportStop();
    OSADeleteMutex(core.data_mutex);
    core.data_mutex = nullptr;
}

// The peer's address as the API names it.
inline PELORIX_ADDRESS api_address(const NADDRESS& a) {
    PELORIX_ADDRESS out{};
    out.MACLength = a.mac_len;
    for (uint32_t i = 0; i < a.mac_len; ++i)
        out.MAC[i] = a.mac[i];
    return out;
}

class CoreService : public ::testing::Test {
protected:
    // Tests that need other settings change the configuration before SetUp.
    virtual tsmltest::Config config() {
        return tsmltest::Config::standard(port_)
            .string("OSA", "LogFile", env_.file("pelorix.log"))
            .dword("Srv", "Apdu_Timeout", 500)
            .dword("Srv", "Num_Retries", 0);
    }

    void SetUp() override {
        ASSERT_TRUE(peer_.ready());
        config().write(env_.registry());
        ASSERT_TRUE(service_.start_running()) << service_.log();
        ASSERT_TRUE(OSAInit());
        for (uint32_t i : kBalanced)
            baseline_[i] = OSAGetStatus(i);
        ASSERT_EQ(start_core(), APIL_RV_OK) << log();
        device_ = api_address(peer_.address());
    }
    // Whatever the core took for requests and answers it has given back.
    void TearDown() override {
        stop_core();
        for (uint32_t i : kBalanced)
            EXPECT_EQ(OSAGetStatus(i), baseline_[i]) << "resource counter " << i;
        OSAClose();
        service_.signal(SIGTERM);
        EXPECT_EQ(service_.wait_exit(), 0) << service_.log();
    }

    std::string log() const { return plxtest::slurp(env_.file("pelorix.log")); }

    // The next confirmed request the device got: its invoke id and service
    // parameters after the service choice.
    struct Request {
        uint8_t invoke = 0;
        uint8_t choice = 0;
        Bytes params;
    };
    std::optional<Request> next_request(std::chrono::milliseconds limit = std::chrono::seconds(3)) {
        auto r = peer_.receive(limit);
        if (!r || r->apdu.size() < 4 || (r->apdu[0] & 0xF0) != 0x00)
            return std::nullopt;
        return Request{r->apdu[2], r->apdu[3], Bytes(r->apdu.begin() + 4, r->apdu.end())};
    }
    // Sends an APDU from the device to the service.
    void answer(const Bytes& apdu) { ASSERT_TRUE(peer_.send(port_.ip, port_.udp, apdu)); }

    static constexpr uint32_t kBalanced[] = {OSA_STAT_PIPE_BUFFERS, OSA_STAT_HEAP_BLOCKS,
                                             OSA_STAT_THREADS,      OSA_STAT_PRIVATE_MUTEXES,
                                             OSA_STAT_MUTEXES,      OSA_STAT_SEMAPHORES};
    uint32_t baseline_[OSA_STAT_COUNT]{};
    plxtest::StackEnv env_;
    tsmltest::LoopbackPort port_;
    tsmltest::UdpPeer peer_{plxtest::peer_port(port_).ip};
    tsmltest::ServiceProcess service_{env_};
    PELORIX_ADDRESS device_{};
};

} // namespace coretest
