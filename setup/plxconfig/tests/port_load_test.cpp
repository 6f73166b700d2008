// Loading the port table from the store: counts, the factory, the defaults
// of every kind and the adapter rule of Ethernet ports.
#include <gtest/gtest.h>

#include "plxconfig_fixture.h"

namespace {

using namespace cfgtest;
using plxcfg::PortKind;

// Each test passes registry text to load() and reads the result through port<T>() or
// table_.ports(). Members are built in the order they are declared, so host_ has to stay above
// table_, whose constructor takes it.
class PortLoad : public ::testing::Test {
protected:
    // Loads a table from registry text; the loaded ports stay in table_.
    bool load(const std::string& body) {
        // A second call replaces the store but keeps table_, so tests that load twice also check
        // that nothing of the earlier ports is left.
        store_ = std::make_unique<StoreFile>(body);
        return table_.Load(store_->store());
    }
    // A missing index throws from at() and a port of another kind throws below. Either way the
    // test fails with a message instead of going on with a null pointer. The reference points into
    // table_, so do not hold it across another load().
    template <typename T> T& port(size_t i) {
        auto* p = dynamic_cast<T*>(table_.ports().at(i).get());
        if (p == nullptr)
            throw std::runtime_error("port of another kind");
        return *p;
    }

    FakeHost host_;
    plxcfg::PortTable table_{host_};
    std::unique_ptr<StoreFile> store_;
};

TEST_F(PortLoad, CountsAbove255AreCutAndNegativeOnesFail) {
    // All 300 entries exist and have the same simple form, so only the limit on the count can
    // bring the result down to 255.
    std::string body = section() + dword("Num_Entries", 300);
    for (int i = 0; i < 300; ++i)
        body += section("Entry" + std::to_string(i)) + dword("Type", 1) + dword("Port", 1);
    ASSERT_TRUE(load(body));
    EXPECT_EQ(table_.ports().size(), 255u);

    // 0xFFFFFFFF is -1 when read as a signed 32-bit number. The table still holds 255 ports at
    // this point, so the empty list afterwards shows that a failed load clears it too.
    EXPECT_FALSE(load(section() + dword("Num_Entries", 0xFFFFFFFF)));
    EXPECT_TRUE(table_.ports().empty());
    EXPECT_TRUE(load(""));
    EXPECT_TRUE(table_.ports().empty());
}

TEST_F(PortLoad, TheFactoryDropsUnknownPointToPointAndTakesOtherTypesAsEthernet) {
    // Type 2 with Protocol 5 is dropped, Type 7 becomes Ethernet, Type 2 with Protocol 9 gives
    // Phttp, and Type 0 with Protocol 3 gives Arcnet. Four entries thus leave three ports.
    ASSERT_TRUE(load(section() + dword("Num_Entries", 4) + section("Entry0") + dword("Type", 2) +
                     dword("Protocol", 5) + section("Entry1") + dword("Type", 7) +
                     section("Entry2") + dword("Type", 2) + dword("Protocol", 9) +
                     section("Entry3") + dword("Type", 0) + dword("Protocol", 3)));
    ASSERT_EQ(table_.ports().size(), 3u);
    EXPECT_EQ(table_.ports()[0]->GetKind(), PortKind::Ethernet);
    EXPECT_EQ(table_.ports()[1]->GetKind(), PortKind::Phttp);
    EXPECT_EQ(table_.ports()[2]->GetKind(), PortKind::Arcnet);
    // Dropping Entry0 moves the later ports up by one, but origin still names the key a port was
    // read from, not its place in the list.
    EXPECT_EQ(table_.ports()[0]->origin, "Entry1");
}

TEST_F(PortLoad, ABipEntryWithoutBipKeyOrNicTakesItsDefaults) {
    ASSERT_TRUE(load(section() + dword("Num_Entries", 1) + section("Entry0") + dword("Type", 0) +
                     dword("Protocol", 1) + dword("Port", 1) + dword("Dnet", 5)));
    const auto& bip = port<plxcfg::BipPort>(0);
    EXPECT_EQ(bip.ip_text, "Default");
    // The address stays 0 beside the text "Default", although the subnet mask below is worked out
    // from the computer's own address.
    EXPECT_EQ(bip.ip, 0u);
    EXPECT_EQ(bip.udp, 47808);
    EXPECT_EQ(bip.switch_text, "/UDP:47808");
    EXPECT_TRUE(bip.two_hops);
    EXPECT_EQ(bip.max_fdt_entries, 16);
    EXPECT_EQ(bip.fd_time_to_live, 1800);
    EXPECT_EQ(bip.fd_bbmd_udp, 47808);
    // The computer's first address is 192.168.7.20, a class C address.
    EXPECT_EQ(bip.subnet_mask, FakeHost::ip("255.255.255.0"));
    EXPECT_TRUE(bip.attached);
}

TEST_F(PortLoad, BipUdpPortsFromTheSwitchText) {
    struct Case {
        const char* secondary;
        uint16_t udp;
    };
    // Hexadecimal 0xBAC0 is 47808, and a dash or lower case works as well as a slash. A quoted
    // number gives 1, and a longer switch name does not match, which leaves the default. Values
    // out of range go to the nearest end: 70000 to 65535, -3 to 1.
    const Case cases[] = {{"/UDP:0xBAC0", 47808}, {"-udp:47808", 47808}, {"/UDP:\"47808\"", 1},
                          {"/UDPX:1", 47808},     {"/UDP:70000", 65535}, {"/UDP:-3", 1}};
    for (const Case& c : cases) {
        ASSERT_TRUE(load(section() + dword("Num_Entries", 1) + section("Entry0") +
                         dword("Protocol", 1) + text("Secondary_Info", c.secondary)));
        EXPECT_EQ(port<plxcfg::BipPort>(0).udp, c.udp) << c.secondary;
    }
}

TEST_F(PortLoad, ArcnetRateOutsideTheTableLoadsAsTheFirst) {
    ASSERT_TRUE(load(section() + dword("Num_Entries", 1) + section("Entry0") +
                     dword("Protocol", 3) +
                     text("Secondary_Info", "/ioport:0x2e0 /irq:5 /nodeid:1 /baud:\"10\"")));
    const auto& arcnet = port<plxcfg::Com20020Port>(0);
    // A rate of "10" is not in the table, so index 0 is taken, and the rebuilt text says "2.5" for
    // it. The rebuilt text also spells out /naks and /extimeout, which the stored text left out.
    EXPECT_EQ(arcnet.rate_index, 0u);
    EXPECT_EQ(arcnet.switch_text,
              "/ioport:0x2e0 /irq:5 /nodeid:1 /baud:\"2.5\" /naks:128 /extimeout:1");
}

TEST_F(PortLoad, PointToPointWithoutModeLoadsTheDefaultMode) {
    ASSERT_TRUE(load(section() + dword("Num_Entries", 1) + section("Entry0") + dword("Type", 2) +
                     dword("Protocol", 2) + text("Nic", "/dev/ttyUSB0") +
                     text("Secondary_Info", "/modem /phones:\"555\" /rings:3")));
    const auto& ptp = port<plxcfg::PtpPort>(0);
    EXPECT_EQ(ptp.Mode(), "9600,n,8,1");
    EXPECT_EQ(ptp.mode_text, "/mode:\"9600,n,8,1\"");
    EXPECT_TRUE(ptp.modem);
    // The missing /retries and /interval are filled in as 1 and 0, between the /phones and /rings
    // that were given.
    EXPECT_EQ(ptp.dial_text, "/phones:\"555\" /retries:1 /interval:0 /rings:3");
    EXPECT_EQ(ptp.performance, 255u);
    // No value means that the entry has no list at all, which is kept apart from a list that is
    // present but empty.
    EXPECT_FALSE(ptp.dnets.has_value());
}

TEST_F(PortLoad, PhttpTextsReadBackWithTheirQuotes) {
    ASSERT_TRUE(load(section() + dword("Num_Entries", 2) + section("Entry0") + dword("Type", 2) +
                     dword("Protocol", 9) +
                     text("Nic", "-client:3 -server_port:80 -server_host:\"a\"\"b\"") +
                     section("Entry1") + dword("Type", 2) + dword("Protocol", 9) +
                     text("Nic", "-server:4 -port:8080 -host:\"h\"")));
    const auto& client = port<plxcfg::PhttpPtpPort>(0);
    EXPECT_FALSE(client.server);
    // Inside a quoted text two quotes stand for one, so "a""b" is read as a"b. The parameter text
    // doubles the quote again.
    EXPECT_EQ(client.host, "a\"b");
    // Without proxy switches the port number is 1, and the parameter text leaves the proxy out.
    EXPECT_EQ(client.proxy_port, 1u);
    EXPECT_EQ(client.parameter_text, "-client:3 -server_port:80 -server_host:\"a\"\"b\"");
    const auto& server = port<plxcfg::PhttpPtpPort>(1);
    EXPECT_TRUE(server.server);
    EXPECT_EQ(server.identifier, 4u);
    EXPECT_EQ(server.tcp_port, 8080);
    EXPECT_EQ(server.parameter_text, "-server:4 -port:8080 -host:\"h\"");
}

TEST_F(PortLoad, EthernetAdapterThatIsGoneBecomesTheFirstInterface) {
    // Neither entry has a Type or a Protocol, and both still load as Ethernet ports.
    const std::string body = section() + dword("Num_Entries", 2) + section("Entry0") +
                             text("Nic", "eth1") + section("Entry1") + text("Nic", "enp9s9");
    ASSERT_TRUE(load(body));
    EXPECT_EQ(port<plxcfg::PhysicalPort>(0).adapter, "eth1");
    EXPECT_EQ(port<plxcfg::PhysicalPort>(1).adapter, "eth0");
    ASSERT_TRUE(table_.Save(store_->store()));
    EXPECT_EQ(store_->string_value("Entry1", "Nic"), "eth0");

    // With no interface left the port shows "Default", but the save below writes an empty Nic. The
    // same table notices the cleared list, so it asks host_ anew on each load.
    host_.ethernet.clear();
    ASSERT_TRUE(load(body));
    EXPECT_EQ(port<plxcfg::PhysicalPort>(1).adapter, "Default");
    ASSERT_TRUE(table_.Save(store_->store()));
    EXPECT_EQ(store_->string_value("Entry1", "Nic"), "");
}

} // namespace
