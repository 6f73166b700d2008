// The client layer against real services and devices, inside a network
// namespace of each test's own (10.1.0.0/24 on a veth pair):
//  - the device side: a service at 10.1.0.1 whose B/IP port is network 1 and
//    whose virtual port 5 is network 5, with the test device 1001 of the
//    server library on network 1 and virtual devices of the gateway library
//    on network 5 (the service routes between them);
//  - the client side: a service at 10.1.0.2 on network 1, used by the
//    CBacGeneral of the test process, whose files (INT file, logs) live in a
//    scratch working directory.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "BacGeneral.h"
#include "client_test_support.h"
#include "device_client.h"

namespace brxtest {

inline constexpr uint16_t kBipUdp = systest::kBipPort;
inline constexpr uint16_t kBipNet = 1;
inline constexpr uint16_t kVirtualPort = 5;
inline constexpr uint16_t kVirtualNet = 5;
inline constexpr uint32_t kDeviceInstance = 1001;
inline constexpr uint32_t kFirstVirtual = 5001;
inline constexpr const uint8_t* kDeviceSideIp = systest::kServerIp;
inline constexpr const uint8_t* kClientSideIp = systest::kClientIp;
inline constexpr uint8_t kSilentIp[4] = {10, 1, 0, 3};

// A B/IP address of the test network.
inline PELORIX_ADDRESS bip(const uint8_t ip[4], uint16_t udp = kBipUdp) {
    PELORIX_ADDRESS a{};
    std::memcpy(a.MAC, ip, 4);
    a.MAC[4] = static_cast<BYTE>(udp >> 8);
    a.MAC[5] = static_cast<BYTE>(udp);
    a.MACLength = 6;
    return a;
}

inline std::string program(const char* name) {
    return (plxtest::build_dir() / "tests" / name).string();
}

// One service of the test network with its own store, run directory and
// log, on network 1, and with the virtual port of network 5 when asked.
struct Side : systest::Node {
    Side(const uint8_t ip[4], bool virtual_port) : Node(ip) {
        config.drop("Nl\\Port_Table\\Entry0", "Dnet")
            .dword("Nl\\Port_Table\\Entry0", "Dnet", kBipNet);
        if (virtual_port)
            config.drop("Nl\\Port_Table", "Num_Entries")
                .dword("Nl\\Port_Table", "Num_Entries", 2)
                .dword("Nl\\Port_Table\\Entry1", "Port", kVirtualPort)
                .dword("Nl\\Port_Table\\Entry1", "Dnet", kVirtualNet)
                .dword("Nl\\Port_Table\\Entry1", "Type", 1)
                .dword("Nl\\Port_Table\\Entry1", "Connected", 1)
                .string("Nl\\Port_Table\\Entry1", "Label", "virtual");
    }
    // Starts a program with this side's settings and waits until the log
    // says it serves.
    std::unique_ptr<plxtest::ChildProcess> run(std::vector<std::string> argv,
                                               const std::string& serving) {
        env.use();
        auto child = std::make_unique<plxtest::ChildProcess>(std::move(argv));
        if (!child->started() ||
            !plxtest::wait_until([&] { return log().find(serving) != std::string::npos; },
                                 std::chrono::seconds(10)))
            return nullptr;
        return child;
    }
};

// The whole network; each test starts what it needs.
class ClientNetwork : public ::testing::Test {
protected:
    void TearDown() override {
        if (client_ != nullptr) {
            client_->CloseInstance();
            delete client_;
        }
    }

    void start_client_side() { ASSERT_TRUE(client_side_.start()) << client_side_.log(); }

    // The device side's service and the device of the server library (the
    // program of one of its two builds); the device holds its reads of
    // analog-value 1 for delay_ms.
    // The modes of the device program follow ("refuse-lists", "slow-name").
    void start_device(int delay_ms = 0, const char* name = "brxlink_test_device",
                      const std::vector<std::string>& modes = {}) {
        ASSERT_TRUE(device_side_.start()) << device_side_.log();
        std::vector<std::string> argv{program(name), std::to_string(delay_ms)};
        argv.insert(argv.end(), modes.begin(), modes.end());
        device_ = device_side_.run(std::move(argv), "Device: serves");
        ASSERT_NE(device_, nullptr) << device_side_.log();
    }

    // count virtual devices on network 5, from instance 5001.
    void start_gateway(int count) {
        gateway_ = device_side_.run(
            {program("brxlink_test_gateway"), std::to_string(count), std::to_string(kFirstVirtual)},
            "Gateway: serves");
        ASSERT_NE(gateway_, nullptr) << device_side_.log();
    }

    // The client object, started on the client side with the INT file.
    void start_client(const std::string& int_file = "WHOISTIMEOUT 1\n") {
        dir_.write("XDIBCN01.INT", int_file);
        client_side_.env.use();
        client_ = CBacGeneral::GetInstance();
        ASSERT_NE(client_, nullptr);
        ASSERT_EQ(client_->InitClient(), PELORIX_STATUS_OK)
            << client_->GetBacLastErrorString() << client_side_.log();
    }

    // The handle of the test device, by an image made for its address.
    PELORIX_HDEVICE device_image() {
        const PELORIX_ADDRESS a = bip(kDeviceSideIp);
        return client_->CreateDeviceImage(&a, kDeviceInstance);
    }

    // The device program and the client started, and the test device
    // discovered into the handle table (as a host tag finds it).
    void start_discovered(const std::string& int_file, int delay_ms, const char* program_name,
                          const std::vector<std::string>& modes = {}) {
        start_device(delay_ms, program_name, modes);
        if (HasFatalFailure())
            return;
        start_client(int_file);
        if (HasFatalFailure())
            return;
        client_->SetAPDUProps(10000);
        for (int i = 0; i < 3 && !client_->isDeviceEnable(kDeviceInstance); ++i)
            ASSERT_EQ(client_->DiscoverDevices(), PELORIX_STATUS_OK);
        device = client_->GetDeviceHandle(kDeviceInstance);
        ASSERT_TRUE(client_->isDeviceEnable(device)) << driver_log();
    }

    std::string driver_log() const { return dir_.read("BACnet.log"); }

    WorkDir dir_;
    Side device_side_{kDeviceSideIp, true};
    Side client_side_{kClientSideIp, false};
    std::unique_ptr<plxtest::ChildProcess> device_;
    std::unique_ptr<plxtest::ChildProcess> gateway_;
    CBacGeneral* client_ = nullptr;
    PELORIX_HDEVICE device = nullptr;
};

} // namespace brxtest

// The first line of every test of a ClientNetwork fixture: the test runs
// again inside a network namespace of its own, where the client side's
// service starts.
#define IN_OWN_NETWORK()                                                                           \
    RUN_INSIDE_NAMESPACE();                                                                        \
    start_client_side();                                                                           \
    if (HasFatalFailure())                                                                         \
    return
