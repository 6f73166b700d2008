// The client library of the test process against real services and server
// devices in a network namespace of the test's own: each service on a B/IP
// subnet 10.0.N.0/24 (nl_harness makes three), a server device behind each
// service but the client's, and a router joining two subnets where a test
// asks for one.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "nl_harness.h"
#include "plx_process.h"
#include "plxclient.h"
#include "service_node.h"

namespace clitest {

using namespace std::chrono_literals;

inline std::string ip_of(uint32_t network, uint32_t host) {
    return "10.0." + std::to_string(network) + "." + std::to_string(host);
}

// One service with its own store and run directory; a port per subnet.
struct Node : tsmltest::ServiceNode {
    Node() { config.dword("Cli", "Apdu_Timeout", 700).dword("Cli", "Num_Retries", 0); }
    // A B/IP port at 10.0.N.host; a router gives each port its network.
    Node& port(uint32_t network, uint32_t host, uint32_t dnet = 0) {
        bip_port(ip_of(network, host), nltest::udp_of(network), dnet, "255.255.255.0");
        return *this;
    }
    // The one port of a test that needs no namespace.
    Node& loopback(const tsmltest::LoopbackPort& p) {
        bip_port(p.text(), p.udp, 0, "255.0.0.0");
        return *this;
    }
};

// A server device process of the given instance behind its own service.
struct Device {
    Node node;
    std::unique_ptr<plxtest::ChildProcess> process;
    uint32_t instance;

    Device(uint32_t network, uint32_t host, uint32_t instance_number) : instance(instance_number) {
        node.port(network, host);
    }
    bool start() {
        if (!node.start())
            return false;
        const std::string ready = node.env.file("device.ready");
        process = std::make_unique<plxtest::ChildProcess>(std::vector<std::string>{
            (plxtest::build_dir() / "tests" / "apil_cli_server_device").string(),
            std::to_string(instance), ready});
        return process->started() &&
               plxtest::wait_until([&] { return std::filesystem::exists(ready); }, 10s);
    }
    // Raises the device's outside air (analog-input 1) by one degree at the
    // device itself; true once the device has stored the new value.
    bool change() {
        const std::string changed = node.env.file("device.ready") + "." + std::to_string(++changes);
        return ::kill(process->pid(), SIGUSR1) == 0 &&
               plxtest::wait_until([&] { return std::filesystem::exists(changed); }, 10s);
    }
    void stop() { process.reset(); }

private:
    unsigned changes = 0;
};

inline PELORIX_ADDRESS global_broadcast() {
    PELORIX_ADDRESS a{};
    a.Remote = 1;
    a.NetworkNumber = 0xFFFF;
    return a;
}

// The B/IP address of a service at 10.0.N.host.
inline PELORIX_ADDRESS address_of(uint32_t network, uint32_t host) {
    PELORIX_ADDRESS a{};
    const uint16_t udp = nltest::udp_of(network);
    const BYTE mac[6] = {10,
                         0,
                         static_cast<BYTE>(network),
                         static_cast<BYTE>(host),
                         static_cast<BYTE>(udp >> 8),
                         static_cast<BYTE>(udp & 0xFF)};
    std::copy(std::begin(mac), std::end(mac), a.MAC);
    a.MACLength = 6;
    return a;
}

// A successful read's outcome, to compare with a read's.
template <typename T> std::pair<PELORIX_STATUS, T> ok(T value) {
    return {PELORIX_STATUS_OK, value};
}

// A REAL property read by image handle; the status beside the value.
inline std::pair<PELORIX_STATUS, double> read_real(PELORIX_HOBJECT object, uint32_t property) {
    double value = -1;
    PELORIX_PROPERTY_CONTENTS c{PELORIX_DT_REAL, &value, sizeof value, 1};
    PELORIX_ERROR error{};
    const PELORIX_STATUS s = PelorixReadProperty(object, property, -1, &c, &error);
    return {s, value};
}

// An Unsigned (or Enumerated) property, or an array's size at index 0.
inline std::pair<PELORIX_STATUS, uint32_t> read_unsigned(PELORIX_HOBJECT object, uint32_t property,
                                                         int32_t index = -1) {
    DWORD value = 0xFFFFFFFF;
    PELORIX_PROPERTY_CONTENTS c{PELORIX_DT_UNSIGNED, &value, sizeof value, 1};
    const PELORIX_STATUS s = PelorixReadProperty(object, property, index, &c, nullptr);
    return {s, value};
}

// The present value of one object image by ReadPropertyMultiple: the
// status, the object handle the answer named, the results and the value.
struct MultipleRead {
    PELORIX_STATUS status;
    PELORIX_HOBJECT object;
    DWORD results;
    double value;
};
inline MultipleRead read_multiple_real(PELORIX_HDEVICE device, PELORIX_HOBJECT object) {
    PELORIX_PROP_REFERENCE asked{85, -1};
    PELORIX_RPM_LIST request{static_cast<PELORIX_OBJECT_ID*>(object), 1, &asked};
    double value = -1;
    PELORIX_RPM_RESULT_ITEM item{};
    item.Value = PELORIX_PROPERTY_CONTENTS{PELORIX_DT_REAL, &value, sizeof value, 1};
    PELORIX_RPM_RESULT_LIST result{nullptr, 1, 0, &item};
    const PELORIX_STATUS s = PelorixReadPropertyMultiple(device, &request, &result, 1, nullptr);
    return {s, static_cast<PELORIX_HOBJECT>(result.Object), result.ActualCount, value};
}

// The announcements the library's hooks saw: the instance of each I-Am and
// of the device of each I-Have, in order of arrival; the I-Am hook gives
// the result set here.
struct Announcements {
    static Announcements& get() {
        static Announcements a;
        return a;
    }
    std::mutex lock;
    std::vector<uint32_t> i_am, i_have;
    std::atomic<DWORD> i_am_result{1};

    static DWORD on_i_am(DWORD, const PELORIX_ADDRESS*, const PELORIX_ADDRESS*, void* info) {
        Announcements& a = get();
        std::lock_guard<std::mutex> hold(a.lock);
        a.i_am.push_back(static_cast<PELORIX_IAM_INFO*>(info)->DeviceNumber);
        return a.i_am_result;
    }
    static DWORD on_i_have(DWORD, const PELORIX_ADDRESS*, const PELORIX_ADDRESS*, void* info) {
        Announcements& a = get();
        std::lock_guard<std::mutex> hold(a.lock);
        a.i_have.push_back(static_cast<PELORIX_IHAVE_INFO*>(info)->DeviceNumber);
        return 1;
    }
    void install() {
        std::lock_guard<std::mutex> hold(lock);
        i_am.clear();
        i_have.clear();
        i_am_result = 1;
        PelorixSetHook(PELORIX_HOOK_I_AM, on_i_am);
        PelorixSetHook(PELORIX_HOOK_I_HAVE, on_i_have);
    }
    size_t count(std::vector<uint32_t>& seen, uint32_t instance) {
        std::lock_guard<std::mutex> hold(lock);
        return static_cast<size_t>(std::count(seen.begin(), seen.end(), instance));
    }
};

// Who-Has for the object name, from devices in [low, high].
inline PELORIX_STATUS who_has_name(const char* name, int32_t low, int32_t high) {
    PELORIX_WHO_HAS_PARAM p{};
    p.Type = PELORIX_WHO_HAS_BY_NAME;
    p.NameType = PELORIX_CHARSET_ANSI;
    p.Name = name;
    const PELORIX_ADDRESS everyone = global_broadcast();
    return PelorixWhoHas(&everyone, low, high, &p);
}

// The images the library lists now (learnt ones that a Who-Is asked and
// that did not answer are dropped by the listing).
inline std::vector<PELORIX_HDEVICE> device_list() {
    std::vector<PELORIX_HDEVICE> handles(64);
    DWORD count = 0;
    if (!PelorixGetDeviceList(handles.data(), static_cast<DWORD>(handles.size()), &count))
        return {};
    handles.resize(std::min<size_t>(count, handles.size()));
    return handles;
}

inline std::vector<uint32_t> listed_instances() {
    std::vector<uint32_t> out;
    for (PELORIX_HDEVICE d : device_list()) {
        DWORD instance = 0;
        if (PelorixGetDeviceInstNum(d, &instance))
            out.push_back(instance);
    }
    return out;
}

// The client library of the test process on the node's service.
class ClientTest : public ::testing::Test {
protected:
    void TearDown() override { PelorixClose(); }

    PELORIX_STATUS start_client(Node& node, uint32_t max_devices = 32, uint16_t max_objects = 32) {
        node.env.use();
        CliInit init{};
        PelorixInitCliInit(&init, 4, 2);
        PelorixSetCliInitMaxDevices(&init, max_devices);
        PelorixSetCliInitMaxObjects(&init, max_objects);
        if (!device_props_.empty())
            PelorixSetCliInitDeviceProps(&init, device_props_.data(),
                                         static_cast<DWORD>(device_props_.size()));
        return PelorixClientInit(&init, 0);
    }

    // The Device object list of learnt images; empty: the built-in one.
    std::vector<PELORIX_PROP_LIST_ITEM> device_props_;

    // Who-Is to everyone until the device has an image; its handle.
    PELORIX_HDEVICE discover(uint32_t instance, std::chrono::milliseconds limit = 10s) {
        const PELORIX_ADDRESS everyone = global_broadcast();
        const auto known = [instance] { return PelorixDeviceInstNumToHandle(instance) != nullptr; };
        plxtest::wait_until(
            [&] {
                PelorixWhoIs(&everyone, static_cast<int32_t>(instance),
                             static_cast<int32_t>(instance));
                return plxtest::wait_until(known, 300ms);
            },
            limit);
        return PelorixDeviceInstNumToHandle(instance);
    }
};

} // namespace clitest
