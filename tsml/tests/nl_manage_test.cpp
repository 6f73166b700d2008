// Management requests of the network layer to the running service, with a
// B/IP port that is a BBMD, a point-to-point port on a pseudo-terminal and a
// virtual port: every code's values and the order in which its checks refuse
// a request.
#include <arpa/inet.h>
#include <sys/socket.h>

#include "ptp_line.h"
#include "service_fixture.h"
#include "tsml_ioctl_codes.h"

namespace {

using namespace tsmltest;

// Asks a running service for its ports, routes, timers and tables, and checks the numbers that
// come back. config sets up three ports, SetUp starts the service and registers a client, and ask
// packs a code and its arguments into a block and returns the decoded answer. A refusal arrives as
// a result code inside a readable answer, while an empty optional means that the exchange itself
// failed. DropReport keeps this setup but lets its test stop the service, since the lines it looks
// for are written at that point.
constexpr uint32_t kBip = 1;
constexpr uint32_t kPtp = 2;
constexpr uint32_t kVirtual = 3;

class NlManagement : public ServiceFixture {
protected:
    Config config() override {
        const std::string bip = "Nl\\Port_Table\\Entry0";
        const std::string ptp = "Nl\\Port_Table\\Entry1";
        const std::string virt = "Nl\\Port_Table\\Entry2";
        Config c = ServiceFixture::config();
        // Values the base configuration already has are dropped before they are set again.
        // Num_Entries must match the three entries, as it tells how many of them there are.
        c.drop("Nl\\Port_Table", "Num_Entries").dword("Nl\\Port_Table", "Num_Entries", 3);
        c.drop(bip, "Dnet").dword(bip, "Dnet", 1).string(bip, "Label", "lan");
        c.dword(bip + "\\Bip", "Bbmd", 1).dword(bip + "\\Bip", "Fdt_Present", 1);
        c.dword(ptp, "Port", kPtp)
            .dword(ptp, "Dnet", 0)
            .dword(ptp, "Type", 2)
            .dword(ptp, "Protocol", 2)
            .string(ptp, "Nic", pty_.slave())
            .string(ptp, "Secondary_Info", "")
            .dword(ptp, "Connected", 0);
        c.dword(virt, "Port", kVirtual).dword(virt, "Dnet", 5).dword(virt, "Type", 1);
        return c;
    }
    void SetUp() override {
        ServiceFixture::SetUp();
        // The client is created here and not with the fixture, because the pipe can be opened only
        // once the service runs. Registration comes before the management requests of the tests.
        client_.emplace();
        auto ack = client_->register_app(register_request({kWhoIs}));
        ASSERT_TRUE(ack);
        ASSERT_EQ(ack->status, 0);
    }
    void TearDown() override {
        // The link is closed before the service is stopped.
        client_.reset();
        ServiceFixture::TearDown();
    }
    // Sends the arguments as Unsigned values; a request with another type has to be built from a
    // Block by hand.
    std::optional<Answer> ask(uint32_t code, std::initializer_list<uint32_t> args = {}) {
        Block b;
        b.code(code);
        for (uint32_t a : args)
            b.unsigned_value(a);
        return client_->manage(b.done());
    }

    ptptest::Pty pty_;
    std::optional<LinkClient> client_;
};

TEST_F(NlManagement, PortsRoutesAndTimers) {
    auto list = ask(64);
    ASSERT_TRUE(list) << service_.log();
    ASSERT_EQ(list->result, 0u);
    // The first value is the number of ports and their IDs follow, so three ports give four
    // values.
    ASSERT_EQ(list->values.size(), 4u);
    EXPECT_EQ(list->u(0), 3u);
    EXPECT_EQ(list->u(1), kBip);
    EXPECT_EQ(list->u(2), kPtp);
    EXPECT_EQ(list->u(3), kVirtual);

    auto nets = ask(65, {kBip});
    ASSERT_TRUE(nets);
    ASSERT_EQ(nets->values.size(), 2u) << "no routes yet: only its own network";
    EXPECT_EQ(nets->u(0), 1u);
    EXPECT_EQ(nets->u(1), 1u);
    auto ptpNets = ask(65, {kPtp});
    ASSERT_TRUE(ptpNets);
    // The service may list no network or one for this port; the value is looked at only if the
    // count says that it is there.
    if (ptpNets->u(0) > 0) {
        EXPECT_EQ(ptpNets->u(1), 0u) << "a point-to-point port's network is 0";
    }

    auto info = ask(66, {kBip});
    ASSERT_TRUE(info);
    ASSERT_EQ(info->values.size(), 7u);
    EXPECT_EQ(info->u(0), 1u) << "up";
    EXPECT_EQ(info->u(1), 0u) << "physical";
    EXPECT_EQ(info->u(2), 1u);
    EXPECT_EQ(info->u(3), 1u) << "B/IP";
    EXPECT_EQ(info->text(4), port_.text());
    EXPECT_EQ(info->text(5), "/UDP:" + std::to_string(port_.udp));
    EXPECT_EQ(info->text(6), "lan");
    auto virt = ask(66, {kVirtual});
    ASSERT_TRUE(virt);
    ASSERT_EQ(virt->values.size(), 7u);
    EXPECT_EQ(virt->u(1), 1u);
    EXPECT_EQ(virt->u(2), 5u);
    EXPECT_EQ(virt->u(3), 7u);
    EXPECT_EQ(virt->text(4), "Virtual");
    EXPECT_EQ(virt->text(5), "");
    EXPECT_EQ(virt->text(6), "");

    auto stats = ask(68, {kBip});
    ASSERT_TRUE(stats);
    EXPECT_EQ(stats->values.size(), 2u);
    auto state = ask(69, {kVirtual});
    ASSERT_TRUE(state);
    EXPECT_EQ(state->u(0), 3u) << "permanent";
    state = ask(69, {kPtp});
    ASSERT_TRUE(state);
    EXPECT_EQ(state->u(0), 0u) << "disconnected";

    auto timers = ask(72);
    ASSERT_TRUE(timers);
    std::vector<uint32_t> got;
    for (size_t i = 0; i < timers->values.size(); ++i)
        got.push_back(timers->u(i));
    EXPECT_EQ(got, (std::vector<uint32_t>{30, 60, 300, 30000, 120000, 1000, 30000, 1800}));
}

TEST_F(NlManagement, PointToPointConnectionAndPerformance) {
    // Sets the value that the next request reads back, so the 9 proves that code 75 stored it for
    // this port.
    auto set = ask(75, {kPtp, 9});
    ASSERT_TRUE(set);
    EXPECT_EQ(set->result, 0u);
    auto perf = ask(74, {kPtp});
    ASSERT_TRUE(perf);
    ASSERT_EQ(perf->values.size(), 1u);
    EXPECT_EQ(perf->u(0), 9u);

    auto connect = ask(70, {kPtp, 10});
    ASSERT_TRUE(connect);
    EXPECT_EQ(connect->result, 0u) << service_.log();
    // The connect request returns as soon as the attempt has begun, so its result is 0 although no
    // connection exists. The state shows the attempt still under way, and the disconnect must be
    // accepted in that state too.
    auto state = ask(69, {kPtp});
    ASSERT_TRUE(state);
    EXPECT_EQ(state->u(0), 1u) << "connecting: nobody answers on the line";
    auto disconnect = ask(71, {kPtp});
    ASSERT_TRUE(disconnect);
    EXPECT_EQ(disconnect->result, 0u);
}

TEST_F(NlManagement, ChecksInTheirOrder) {
    Block unreadable;
    // Block::code writes an Enumerated value, so the port ID has the right number but the wrong
    // type.
    unreadable.code(65).code(kBip);
    Block perfTooBig;
    perfTooBig.code(75).unsigned_value(kPtp).unsigned_value(300);
    Block dlUnreadable;
    dlUnreadable.code(128).code(kBip);
    struct Case {
        const char* what;
        Bytes block;
        uint32_t result;
    };
    auto block = [](uint32_t code, std::initializer_list<uint32_t> args) {
        Block b;
        b.code(code);
        for (uint32_t a : args)
            b.unsigned_value(a);
        return b.done();
    };
    // Several cases break two rules at once, and the result shows which check comes first. Code 70
    // with the single argument 99 has a wrong count and an unknown port and gives 2, so the count
    // is checked first. Code 70 on the B/IP port with 300 gives 5, so the port type comes before
    // the idle time; on the point-to-point port the idle time 256 gives 6.
    const Case cases[] = {
        {"list with an argument", block(64, {1}), 2},
        {"timers with an argument", block(72, {1}), 2},
        {"port info without port", block(66, {}), 2},
        {"connect with one argument", block(70, {kPtp}), 2},
        {"wrong count before unknown port", block(70, {99}), 2},
        {"port id not Unsigned", unreadable.done(), 6},
        {"unknown port", block(65, {99}), 4},
        {"unknown port before port type", block(71, {99}), 4},
        {"connect on B/IP", block(70, {kBip, 10}), 5},
        {"port type before idle time", block(70, {kBip, 300}), 5},
        {"idle time 256", block(70, {kPtp, 256}), 6},
        {"performance of B/IP", block(74, {kBip}), 5},
        {"performance above an octet", perfTooBig.done(), 6},
        {"code 67", block(67, {kBip}), 7},
        {"code 73", block(73, {}), 7},
        {"code 127", block(127, {kBip}), 7},
        {"data-link code without port", block(128, {}), 2},
        {"data-link code, port not Unsigned", dlUnreadable.done(), 6},
        {"data-link code, unknown port", block(128, {99}), 4},
        {"data-link code on a virtual port", block(256, {kVirtual}), 5},
        {"code 129 on B/IP", block(129, {kBip}), 7},
        {"B/IP code on point-to-point", block(256, {kPtp}), 5},
    };
    for (const Case& c : cases) {
        auto a = client_->manage(c.block);
        ASSERT_TRUE(a) << c.what;
        EXPECT_EQ(a->result, c.result) << c.what;
        // A refusal carries its result alone; no values may follow it.
        EXPECT_TRUE(a->values.empty()) << c.what;
    }
}

TEST_F(NlManagement, BbmdTablesThroughTheDataLinkCodes) {
    auto bdt = ask(256, {kBip});
    ASSERT_TRUE(bdt) << service_.log();
    ASSERT_EQ(bdt->result, 0u);
    ASSERT_EQ(bdt->values.size(), 2u);
    EXPECT_EQ(bdt->u(0), 1u) << "only its own entry";
    // One entry of the broadcast distribution table takes ten octets: a B/IP address of six and a
    // mask of four.
    EXPECT_EQ(std::get<Bytes>(bdt->values[1]).size(), 10u);
    auto fdt = ask(259, {kBip});
    ASSERT_TRUE(fdt);
    ASSERT_EQ(fdt->result, 0u);
    // With no foreign device registered the answer is the count alone, without an octet string
    // behind it.
    ASSERT_EQ(fdt->values.size(), 1u);
    EXPECT_EQ(fdt->u(0), 0u);
}

} // namespace

namespace {

// The service stops within the test, so that its last log lines can be read.
class DropReport : public NlManagement {
protected:
    // Does not call the base version, since the test has already stopped the service and waited
    // for its exit. The client is released before the system layer is closed; if the test has
    // reset it, this does nothing.
    void TearDown() override {
        client_.reset();
        OSAClose();
    }
    bool send_datagram(const std::string& octets) {
        const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        // The address is copied as four octets in network order, while the port number has to be
        // converted.
        std::memcpy(&to.sin_addr, port_.ip, 4);
        to.sin_port = htons(port_.udp);
        const bool sent =
            sendto(fd, octets.data(), octets.size(), 0, reinterpret_cast<sockaddr*>(&to),
                   sizeof to) == static_cast<ssize_t>(octets.size());
        close(fd);
        return sent;
    }
};

TEST_F(DropReport, MalformedDatagramsAreCountedInTheLineWrittenAtStop) {
    // A single octet is too short for a BVLL header and is dropped by the data link.
    ASSERT_TRUE(send_datagram("\x81"));
    // The length is given because the string holds zero octets, at which a plain literal would
    // end. The BVLL header is valid, with a length of 6; the NPDU behind it starts with version 2
    // instead of 1, so the network layer drops it.
    ASSERT_TRUE(send_datagram(std::string("\x81\x0A\x00\x06\x02\x00", 6)));
    // The second reaches the network layer once the first was dropped.
    ASSERT_TRUE(plxtest::wait_until(
        [&] {
            // Datagrams are handled on the service's own time, so the counter is polled. Stopping
            // the service earlier could lose the drop that the log line has to show.
            auto stats = ask(68, {kBip});
            return stats && stats->result == 0 && stats->u(0) >= 1;
        },
        std::chrono::seconds(3)));
    client_.reset();
    ASSERT_TRUE(service_.signal(SIGTERM));
    EXPECT_EQ(service_.wait_exit(), 0);
    // Read only after the exit, when the lines written at stop are in the log.
    const std::string log = service_.log();
    EXPECT_NE(log.find("NL: dropped: version=1"), std::string::npos) << log;
    EXPECT_NE(log.find("DL: dropped: bvll_short=1"), std::string::npos) << log;
}

} // namespace
