// What the computer offers the ports: its IPv4 addresses, its serial ports and
// its network interfaces. One interface, so that tests can stand in a
// computer of their own.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace plxcfg {

class HostResources {
public:
    virtual ~HostResources() = default;
    // Network order. The first is the address the B/IP data link takes for
    // a port without an address ("Default"); empty when there is none.
    virtual std::vector<uint32_t> Ipv4Addresses() const = 0;
    // Device paths ("/dev/ttyS0").
    virtual std::vector<std::string> SerialPorts() const = 0;
    // Interface names of the hardware type (1 Ethernet, 7 ARCNET, as in
    // /sys/class/net/NAME/type), without the loopback.
    virtual std::vector<std::string> NetworkInterfaces(uint32_t hardware_type) const = 0;
};

inline constexpr uint32_t kHardwareEthernet = 1;
inline constexpr uint32_t kHardwareArcnet = 7;

// This computer: addresses of interfaces that are up, the non-loopback ones
// first, led by the system layer's host address; /dev/ttyS* that have a
// driver, /dev/ttyUSB* and /dev/ttyACM*; the network interfaces of the
// process's network namespace.
class SystemHost : public HostResources {
public:
    explicit SystemHost(std::string dev_dir = "/dev", std::string sys_dir = "/sys")
        : dev_dir_(std::move(dev_dir)), sys_dir_(std::move(sys_dir)) {}
    std::vector<uint32_t> Ipv4Addresses() const override;
    std::vector<std::string> SerialPorts() const override;
    std::vector<std::string> NetworkInterfaces(uint32_t hardware_type) const override;

private:
    std::string dev_dir_;
    std::string sys_dir_;
};

// The first address, 0 when the computer has none.
uint32_t DefaultAddress(const HostResources& host);

} // namespace plxcfg
