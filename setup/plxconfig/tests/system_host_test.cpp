// What this computer offers: serial ports read from a /dev and /sys of the
// test's own, addresses and interfaces of the network namespace the test
// makes.
#include <fstream>

#include <arpa/inet.h>
#include <netinet/in.h>

#include <gtest/gtest.h>

#include "host_resources.h"
#include "osa.h"
#include "plx_netns.h"
#include "plx_testenv.h"

namespace fs = std::filesystem;

namespace {

// Makes missing parent folders first, so one call can build a whole branch of the false /dev or
// /sys.
void touch(const fs::path& file, const std::string& content = "") {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << content;
}

TEST(SystemHost, SerialPortsWithADriverAndUsbLines) {
    plxtest::TempDir dir;
    const fs::path dev = dir.path() / "dev";
    const fs::path sys = dir.path() / "sys";
    for (const char* name :
         {"ttyS0", "ttyS1", "ttyS10", "ttyS2", "ttyUSB1", "ttyUSB0", "ttyACM0", "ttySX", "tty0"})
        touch(dev / name);
    // The file "bound" makes device/driver exist as a folder. ttyS1 gets none and must be left
    // out, while the ttyUSB and ttyACM lines are listed without one.
    for (const char* name : {"ttyS10", "ttyS2", "ttyS0"})
        touch(sys / "class/tty" / name / "device/driver/bound");
    const plxcfg::SystemHost host(dev.string(), sys.string());
    // Numbers are ordered by value, so ttyS2 precedes ttyS10, which plain text order would
    // reverse. The kinds follow as ttyS, ttyUSB, ttyACM, and ttySX and tty0 are dropped.
    EXPECT_EQ(host.SerialPorts(),
              (std::vector<std::string>{(dev / "ttyS0").string(), (dev / "ttyS2").string(),
                                        (dev / "ttyS10").string(), (dev / "ttyUSB0").string(),
                                        (dev / "ttyUSB1").string(), (dev / "ttyACM0").string()}));
}

TEST(SystemHost, TheFirstAddressIsTheOneTheDataLinkTakes) {
    RUN_INSIDE_NAMESPACE();
    const plxcfg::SystemHost host;
    const std::vector<uint32_t> addresses = host.Ipv4Addresses();
    uint32_t first = 0;
    ASSERT_TRUE(OSAGetHostAddress(&first));
    ASSERT_FALSE(addresses.empty());
    EXPECT_EQ(addresses.front(), first);
    // The addresses are in network byte order, hence htonl, and loopback comes last so that it is
    // not taken as the default while another address exists.
    EXPECT_EQ(addresses.back(), htonl(INADDR_LOOPBACK));
    EXPECT_EQ(addresses.size(), 5u); // 10.1.0.1, .2, .3, .9 and 127.0.0.1
    EXPECT_EQ(plxcfg::DefaultAddress(host), first);
    EXPECT_EQ(host.NetworkInterfaces(plxcfg::kHardwareEthernet),
              (std::vector<std::string>{"veth0", "veth1"}));
    EXPECT_TRUE(host.NetworkInterfaces(plxcfg::kHardwareArcnet).empty());
}

} // namespace
