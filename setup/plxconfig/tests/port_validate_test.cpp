// The rules of each kind with the control and message of a failure, the
// first failing rule winning, and the states of the ports of a table.
#include <functional>

#include <gtest/gtest.h>

#include "plxconfig_fixture.h"

namespace {

using namespace cfgtest;
using plxcfg::PortKind;

// A port of the kind that passes every rule.
std::unique_ptr<plxcfg::Port> valid_port(PortKind kind, const FakeHost& host) {
    auto port = plxcfg::NewPort(kind, host);
    port->port_id = 1;
    // A pointer cast gives null for a kind that lacks the class, so one helper serves the kinds
    // with and without a network number and simply skips the step for the latter.
    if (auto* with_dnet = dynamic_cast<plxcfg::PortWithDnet*>(port.get()))
        with_dnet->dnet = 1;
    // The three hardware values are set by hand here. The rows below show one failing value for
    // each: irq -1, io_address 2 and node_id 256.
    if (auto* arcnet = dynamic_cast<plxcfg::Com20020Port*>(port.get())) {
        arcnet->irq = 5;
        arcnet->io_address = 0x2e0;
        arcnet->node_id = 1;
    }
    return port;
}

// One fault: spoil changes a port that valid_port made, and control and message are the numbers
// Validate must then report. The text in rule only labels a failed check.
struct Row {
    const char* rule;
    PortKind kind;
    std::function<void(plxcfg::Port&)> spoil;
    uint32_t control;
    uint32_t message;
};

// Wraps a function on a derived port class so that it fits Row::spoil. The reference cast throws
// std::bad_cast when a row pairs a kind with the wrong class, so a mistaken row fails loudly. T
// must be written out at the call, since it can't be deduced from a lambda with an auto&
// parameter.
template <typename T> std::function<void(plxcfg::Port&)> on(std::function<void(T&)> f) {
    return [f](plxcfg::Port& p) { f(dynamic_cast<T&>(p)); };
}

TEST(PortValidate, EachRuleGivesItsControlAndMessage) {
    using plxcfg::BipPort;
    using plxcfg::Com20020Port;
    using plxcfg::PhttpPtpPort;
    using plxcfg::PortWithDnet;
    using plxcfg::PtpPort;
    // One character more than the 63 that TheFirstFailingRuleWins shows to be accepted for the
    // outgoing password.
    const std::string long64(64, 'p');
    const Row rows[] = {
        {"port id", PortKind::Virtual, [](plxcfg::Port& p) { p.port_id = 0; }, 510, 145},
        {"network", PortKind::Ethernet, on<PortWithDnet>([](auto& p) { p.dnet = 65535; }), 512,
         145},
        {"foreign ip", PortKind::Bip, on<BipPort>([](auto& p) { p.SetAddress("10.9.9.9", "1"); }),
         530, 145},
        {"mask", PortKind::Bip, on<BipPort>([](auto& p) { p.subnet_mask = 0; }), 538, 145},
        {"bdt entry", PortKind::Bip, on<BipPort>([](auto& p) {
             p.bbmd = true;
             // Port "0" is what spoils this entry: the next row uses the same address and mask
             // with port 47808 and gets past this check to message 152.
             p.bdt = {{"10.0.0.1", "0", "255.255.255.0"}};
         }),
         537, 151},
        {"bdt twice", PortKind::Bip, on<BipPort>([](auto& p) {
             p.bbmd = true;
             // Each of the two entries is acceptable alone; only their being equal gives 152 in
             // place of 151.
             p.bdt = {{"10.0.0.1", "47808", "255.255.255.0"},
                      {"10.0.0.1", "47808", "255.255.255.0"}};
         }),
         537, 152},
        {"fdt", PortKind::Bip, on<BipPort>([](auto& p) {
             p.bbmd = true;
             p.fdt_present = true;
             // The table of foreign devices is switched on but has room for none, which is
             // refused.
             p.max_fdt_entries = 0;
         }),
         536, 145},
        {"fd ip", PortKind::Bip, on<BipPort>([](auto& p) {
             p.foreign_device = true;
             p.fd_bbmd_ip = 0xFFFFFFFF;
         }),
         539, 145},
        {"fd port", PortKind::Bip, on<BipPort>([](auto& p) {
             p.foreign_device = true;
             // The address must be a good one here, or the check would stop at control 539 as in
             // the row before and never reach the port.
             p.fd_bbmd_ip = FakeHost::ip("10.0.0.9");
             p.fd_bbmd_udp = 0;
         }),
         531, 145},
        {"ptp performance", PortKind::Ptp, on<PtpPort>([](auto& p) { p.performance = 256; }), 569,
         145},
        {"com port", PortKind::Ptp, on<PtpPort>([](auto& p) { p.com_port = "COM1"; }), 560, 145},
        {"mode", PortKind::Ptp, on<PtpPort>([](auto& p) { p.mode_text = "/mode:\"9600,m,8,1\""; }),
         561, 146},
        {"stop bits", PortKind::Ptp,
         on<PtpPort>([](auto& p) { p.mode_text = "/mode:\"9600,n,8,1.5\""; }), 561, 146},
        {"ptp networks", PortKind::Ptp, on<PtpPort>([](auto& p) {
             // The first network is good and the second is not, so the row fails only if the check
             // goes on past the first entry.
             p.dnets = std::vector<uint16_t>{5, 0};
         }),
         562, 145},
        {"in password", PortKind::Ptp, on<PtpPort>([long64](auto& p) {
             // The lambda captures its own copy of long64, and the bad password comes second,
             // behind one that passes, so the whole list has to be looked at.
             p.in_passwords = {"ok", long64};
         }),
         565, 148},
        {"out password", PortKind::Ptp, on<PtpPort>([long64](auto& p) { p.password = long64; }),
         568, 149},
        {"phttp performance", PortKind::Phttp,
         on<PhttpPtpPort>([](auto& p) { p.performance = 300; }), 569, 145},
        {"phttp id", PortKind::Phttp, on<PhttpPtpPort>([](auto& p) { p.identifier = 0; }), 575,
         145},
        {"phttp networks", PortKind::Phttp,
         on<PhttpPtpPort>([](auto& p) { p.dnets = std::vector<uint16_t>{65535}; }), 562, 145},
        {"irq", PortKind::Arcnet, on<Com20020Port>([](auto& p) { p.irq = -1; }), 600, 162},
        {"io", PortKind::Arcnet, on<Com20020Port>([](auto& p) { p.io_address = 2; }), 601, 160},
        {"node", PortKind::Arcnet, on<Com20020Port>([](auto& p) { p.node_id = 256; }), 602, 161},
    };
    FakeHost host;
    for (const Row& row : rows) {
        // A new port for each row keeps the fault of one row from showing up in the next.
        auto port = valid_port(row.kind, host);
        // The port has to pass before it is spoiled; otherwise the failure found afterwards could
        // come from something other than the row's own fault, and the row would prove nothing.
        ASSERT_FALSE(port->Validate(host).has_value()) << row.rule;
        row.spoil(*port);
        const auto problem = port->Validate(host);
        ASSERT_TRUE(problem.has_value()) << row.rule;
        EXPECT_EQ(problem->control, row.control) << row.rule;
        EXPECT_EQ(problem->message, row.message) << row.rule;
    }
}

// Three faults are put in at once and then mended one at a time, so the reported control moves
// from the identifier (510) to the com port (560) to the password (568), and at last to no problem
// at all.
TEST(PortValidate, TheFirstFailingRuleWins) {
    FakeHost host;
    auto ptp = valid_port(PortKind::Ptp, host);
    auto& p = dynamic_cast<plxcfg::PtpPort&>(*ptp);
    p.password = std::string(70, 'x');
    p.com_port = "nowhere";
    p.port_id = 0;
    EXPECT_EQ(ptp->Validate(host)->control, 510u);
    p.port_id = 1;
    EXPECT_EQ(ptp->Validate(host)->control, 560u);
    p.com_port = "/dev/ttyUSB0";
    EXPECT_EQ(ptp->Validate(host)->control, 568u);
    // 63 characters is the longest password shown to pass; the 64 of long64 above already fail.
    p.password = std::string(63, 'x');
    EXPECT_FALSE(ptp->Validate(host).has_value());
}

TEST(PortValidate, ModesTheServiceCanOpenAreAccepted) {
    FakeHost host;
    auto ptp = valid_port(PortKind::Ptp, host);
    auto& p = dynamic_cast<plxcfg::PtpPort&>(*ptp);
    // Parts after the baud rate may be left empty or left off: "19200,,,,p" gives only the rate
    // and the fifth part, and "9600" only the rate.
    for (const char* mode : {"110,e,7,2", "230400,o,5,1,x", "19200,,,,p", "9600"}) {
        p.mode_text = "/mode:\"" + std::string(mode) + "\"";
        EXPECT_TRUE(p.IsValid(host)) << mode;
    }
    // Each of these has a single wrong part, in turn the parity s, nine data bits, the rate 14400
    // and the fifth part q, so a refusal points to that part.
    for (const char* mode : {"9600,s,8,1", "9600,n,9,1", "14400,n,8,1", "9600,n,8,1,q"}) {
        p.mode_text = "/mode:\"" + std::string(mode) + "\"";
        EXPECT_FALSE(p.IsValid(host)) << mode;
    }
}

class PortStates : public ::testing::Test {
protected:
    // Appends a valid port and returns a reference to it. The table holds the port through a
    // pointer, so the reference stays good when later calls to add make the list grow.
    plxcfg::Port& add(PortKind kind, uint8_t id, uint16_t dnet) {
        table_.ports().push_back(valid_port(kind, host_));
        plxcfg::Port& port = *table_.ports().back();
        port.port_id = id;
        // For a kind without a network number the dnet argument is ignored.
        if (auto* with_dnet = dynamic_cast<plxcfg::PortWithDnet*>(&port))
            with_dnet->dnet = dnet;
        return port;
    }

    // host_ has to stay above table_: members are built in the order of their declaration, and
    // table_ is given host_ when it is built.
    FakeHost host_;
    plxcfg::PortTable table_{host_};
};

TEST_F(PortStates, ASecondEthernetPortIsADuplicate) {
    add(PortKind::Ethernet, 1, 1);
    // This port is both detached and a second Ethernet port, and the duplicate state is the one
    // expected below. The detached Virtual port after it has no such clash and so reports
    // kPortDetached.
    add(PortKind::Ethernet, 2, 2).attached = false;
    add(PortKind::Virtual, 3, 3).attached = false;
    // Identifier 0 breaks the port id rule, which makes the state invalid.
    add(PortKind::Virtual, 0, 4);
    EXPECT_EQ(table_.GetPortState(0), plxcfg::kPortAttached);
    EXPECT_EQ(table_.GetPortState(1), plxcfg::kPortDuplicate);
    EXPECT_EQ(table_.GetPortState(2), plxcfg::kPortDetached);
    EXPECT_EQ(table_.GetPortState(3), plxcfg::kPortInvalid);
}

TEST_F(PortStates, DefaultAddressStandsForTheComputersFirstAddress) {
    auto& first = dynamic_cast<plxcfg::BipPort&>(add(PortKind::Bip, 1, 1));
    first.SetAddress("Default", "47808");
    auto& second = dynamic_cast<plxcfg::BipPort&>(add(PortKind::Bip, 2, 2));
    // The fake computer's first address written out, so both ports come to the same address and
    // UDP port although their texts differ.
    second.SetAddress("192.168.7.20", "47808");
    EXPECT_EQ(table_.GetPortState(0), plxcfg::kPortAttached);
    EXPECT_EQ(table_.GetPortState(1), plxcfg::kPortDuplicate);
    // A clash needs address and UDP port to be equal. Changing only the port to 47809 ends it, and
    // so does going back to 47808 with the other address 10.1.0.1.
    second.SetAddress("192.168.7.20", "47809");
    EXPECT_EQ(table_.GetPortState(1), plxcfg::kPortAttached);
    second.SetAddress("10.1.0.1", "47808");
    EXPECT_EQ(table_.GetPortState(1), plxcfg::kPortAttached);
}

TEST_F(PortStates, OnlyPortsThatAreNotDuplicatesMakeLaterOnesDuplicates) {
    add(PortKind::Ptp, 1, 0);
    add(PortKind::Ptp, 1, 0).port_id = 1; // duplicate of the first by identifier
    add(PortKind::Phttp, 2, 0);
    add(PortKind::Phttp, 3, 0);
    EXPECT_EQ(table_.GetPortState(1), plxcfg::kPortDuplicate);
    EXPECT_EQ(table_.GetPortState(3), plxcfg::kPortDuplicate); // same side and identifier
    // Moving the last port to the other side is enough to end the clash; its identifier stays
    // equal to that of the port before it.
    dynamic_cast<plxcfg::PhttpPtpPort&>(*table_.ports()[3]).server = false;
    EXPECT_EQ(table_.GetPortState(3), plxcfg::kPortAttached);
}

} // namespace
