// The gateway library of a test process against the real service, whose
// port table has a B/IP port on network 1 and a virtual port on network 5 and
// so routes between them. The service announces itself as a router when it
// starts, so each test runs again inside a network namespace of its own: the
// B/IP port on 10.1.0.1/24 of a veth pair, a client beside it on 10.1.0.9,
// and a listener on the subnet's broadcast.
#pragma once

#include <cstdlib>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "bip_peer.h"
#include "dl_netns.h"
#include "osa.h"
#include "plxgateway.h"
#include "service_process.h"

extern "C" TEMPLATE_DEVICE TestDevice; // built by devtplc from the server tests' test_device.tpi

namespace gtwtest {

inline constexpr uint16_t kBipPort = 1;
inline constexpr uint16_t kBipNet = 1;
inline constexpr uint16_t kVirtualPort = 5;
inline constexpr uint16_t kVirtualNet = 5;
inline constexpr uint16_t kUdp = 47808;
inline constexpr const char* kServiceIp = "10.1.0.1";
inline constexpr const char* kClientIp = "10.1.0.9";
inline constexpr const char* kSubnetBroadcast = "10.1.0.255";

inline constexpr uint32_t kResourceCounters[] = {OSA_STAT_PIPE_BUFFERS, OSA_STAT_HEAP_BLOCKS,
                                                 OSA_STAT_THREADS,      OSA_STAT_PRIVATE_MUTEXES,
                                                 OSA_STAT_MUTEXES,      OSA_STAT_SEMAPHORES};

// A virtual device's address: one MAC octet on the library's own network.
inline PELORIX_ADDRESS mac(uint8_t octet) {
    PELORIX_ADDRESS a{};
    a.MACLength = 1;
    a.MAC[0] = octet;
    return a;
}

class GatewayProcess : public ::testing::Test {
protected:
    void SetUp() override {
        if (!dltest::inside_netns())
            return;
        ASSERT_EQ(std::system("ip link add veth0 type veth peer name veth1 && "
                              "ip addr add 10.1.0.1/24 brd + dev veth0 && "
                              "ip addr add 10.1.0.9/24 dev veth0 && "
                              "ip link set veth0 up && ip link set veth1 up"),
                  0);
        ASSERT_TRUE(dltest::await_pair_up());
        tsmltest::LoopbackPort bip;
        inet_pton(AF_INET, kServiceIp, bip.ip);
        bip.udp = kUdp;
        tsmltest::Config::standard(bip)
            .string("OSA", "LogFile", env_.file("pelorix.log"))
            .string("Nl\\Port_Table\\Entry0\\Bip", "This_Subnet_Mask", "255.255.255.0")
            .drop("Nl\\Port_Table", "Num_Entries")
            .dword("Nl\\Port_Table", "Num_Entries", 2)
            .drop("Nl\\Port_Table\\Entry0", "Dnet")
            .dword("Nl\\Port_Table\\Entry0", "Dnet", kBipNet)
            .dword("Nl\\Port_Table\\Entry1", "Port", kVirtualPort)
            .dword("Nl\\Port_Table\\Entry1", "Dnet", kVirtualNet)
            .dword("Nl\\Port_Table\\Entry1", "Type", 1)
            .dword("Nl\\Port_Table\\Entry1", "Connected", 1)
            .string("Nl\\Port_Table\\Entry1", "Label", "virtual")
            .dword("Gtw", "Dcc_Without_Password", 1)
            .write(env_.registry());
        ASSERT_TRUE(service_.start_running()) << service_.log();
        ASSERT_TRUE(OSAInit());
        for (uint32_t i : kResourceCounters)
            baseline_[i] = OSAGetStatus(i);
    }
    void TearDown() override {
        if (!dltest::inside_netns())
            return;
        PelorixClose();
        for (uint32_t i : kResourceCounters)
            EXPECT_EQ(OSAGetStatus(i), baseline_[i]) << "resource counter " << i;
        OSAClose();
        service_.signal(SIGTERM);
        EXPECT_EQ(service_.wait_exit(), 0) << service_.log();
    }

    static GtwInit start_record(uint16_t port = kVirtualPort, uint32_t max_devices = 32) {
        GtwInit init{};
        PelorixInitGtwInit(&init, 4, 2, port);
        PelorixSetGtwInitMaxDevices(&init, max_devices);
        return init;
    }

    // Starts the library with no device and releases the data lock.
    PELORIX_STATUS start(uint32_t max_devices = 32) {
        GtwInit init = start_record(kVirtualPort, max_devices);
        PELORIX_STATUS s = PelorixGatewayInit(&init);
        if (s == PELORIX_STATUS_OK)
            PelorixUnlockData();
        return s;
    }

    PELORIX_HDEVICE create(uint8_t octet, uint32_t instance) {
        const PELORIX_ADDRESS a = mac(octet);
        PELORIX_HDEVICE device = nullptr;
        EXPECT_EQ(PelorixCreateDeviceFromTemplate(&TestDevice, &a, instance, 32, &device),
                  PELORIX_STATUS_OK)
            << log();
        return device;
    }

    std::string log() const { return plxtest::slurp(env_.file("pelorix.log")); }

    uint32_t baseline_[OSA_STAT_COUNT]{};
    plxtest::StackEnv env_;
    tsmltest::ServiceProcess service_{env_};
};

} // namespace gtwtest

// The first line of every test of a GatewayProcess fixture.
#define GATEWAY_IN_NAMESPACE()                                                                     \
    if (!dltest::inside_netns()) {                                                                 \
        EXPECT_TRUE(dltest::rerun_with_loopback());                                                \
        return;                                                                                    \
    }
