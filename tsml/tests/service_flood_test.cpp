// A flood of malformed NPDUs against the running service: the lines they
// cause in the log stay few, and the count of those left out is written.
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <thread>

#include <unistd.h>

#include "pipe_app.h"
#include "raw_pipe.h"
#include "service_fixture.h"
#include "udp_peer.h"

namespace {

using namespace tsmltest;
using namespace std::chrono_literals;

class ServiceFlood : public ServiceFixture {};

TEST_F(ServiceFlood, TenThousandMalformedNpdusWriteFewLinesAndTheirCount) {
    UdpPeer peer(port_.ip);
    ASSERT_TRUE(peer.ready());
    // A source network with a MAC address of length 0: logged, then handled.
    const Bytes npdu{0x01, 0x08, 0x00, 0x05, 0x00, 0x10, 0x08};
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 10000; ++i)
        peer.send_npdu(port_.ip, port_.udp, npdu);
    // A later line of the same kind reports what the flood left out.
    std::this_thread::sleep_for(1100ms);
    peer.send_npdu(port_.ip, port_.udp, npdu);
    const std::regex counted("([0-9]+) more lines of the kind below were left out");
    std::smatch m;
    std::string log;
    ASSERT_TRUE(plxtest::wait_until([&] {
        log = service_.log();
        return std::regex_search(log, m, counted);
    })) << log.substr(0, 2000);
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start);
    const size_t written =
        plxtest::occurrences(log, "NL: Source Address in the NL header has zero length");
    EXPECT_GE(written, 1u);
    EXPECT_LE(written, 5u * static_cast<size_t>(seconds.count() + 2));
    EXPECT_GT(std::stoul(m[1].str()), 0u);
}

std::string regex_escaped(const std::string& text) {
    static const std::regex special(R"([.^$|()\[\]{}*+?\\])");
    return std::regex_replace(text, special, R"(\$&)");
}

// Lines that a peer on the network or a local client can repeat at will,
// each provoked 10,000 times: a few lines a second at most, and a line of
// the kind written a second later says how many were left out.
class RepeatedLines : public ServiceFixture {
protected:
    Config config() override { return Config::standard(port_, 2); }

    void expect_limited(const char* what, const std::function<void()>& provoke,
                        const std::string& line) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < 10000; ++i)
            provoke();
        std::this_thread::sleep_for(1100ms);
        provoke();
        const std::regex counted("([0-9]+) more lines of the kind below were left out\n[^\n]*" +
                                 regex_escaped(line));
        std::smatch m;
        std::string log;
        ASSERT_TRUE(plxtest::wait_until([&] {
            log = service_.log();
            return std::regex_search(log, m, counted);
        })) << what
            << "\n"
            << log.substr(0, 3000);
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
            std::chrono::steady_clock::now() - start);
        const size_t written = plxtest::occurrences(log, line);
        EXPECT_LE(written, 5u * static_cast<size_t>(seconds.count() + 2)) << what;
        EXPECT_GT(std::stoul(m[1].str()), 0u) << what;
    }
};

TEST_F(RepeatedLines, NetworkAndLocalClientsCannotFloodTheLog) {
    UdpPeer peer(port_.ip);
    ASSERT_TRUE(peer.ready());
    // An application whose one record the first request holds.
    PipeApp app(service_.pipe_path());
    TSML_REGISTER_MSG r = register_request({kReadProperty});
    r.data.num_server_tsms = 1;
    auto ack = app.register_app(r);
    ASSERT_TRUE(ack && ack->status == TSML_STATUS_OK) << service_.log();
    const Bytes read{0x00, 0x05, 0x01, kReadProperty, 0x0C, 0x02, 0x00, 0x00, 0x01, 0x19, 0x4D};
    ASSERT_TRUE(peer.send(port_.ip, port_.udp, read, true));
    ASSERT_TRUE(app.next(LOW_REQ_CONF_SERV_IND));
    auto send = [&](const Bytes& apdu) {
        return [&peer, this, apdu] { peer.send(port_.ip, port_.udp, apdu, true); };
    };
    struct Case {
        const char* what;
        std::function<void()> provoke;
        std::string line;
    };
    const Case cases[] = {
        {"short APDU", send({0x00}), "TSML: Received APDU is too short"},
        {"unknown PDU type", send({0x80, 0x01, 0x02}),
         "TSML(Low): Received APDU has invalid PDU-Type = 8"},
        {"answer to nothing", send({0x20, 0x07, 0x0C}),
         "TSML: Received unexpected Ack PDU (request TSM not found), invokeID=7"},
        {"no free record",
         send({0x00, 0x05, 0x02, kReadProperty, 0x0C, 0x02, 0x00, 0x00, 0x01, 0x19, 0x4D}),
         "TSML: Cannot allocate server TSM userID="},
    };
    for (const Case& c : cases)
        expect_limited(c.what, c.provoke, c.line);

    // The second slot: first held by a connection of this process that does
    // not register, then by a second application.
    auto connect = [this] { RawPipe extra(service_.pipe_path()); };
    {
        RawPipe unregistered(service_.pipe_path());
        expect_limited("a second unregistered connection", connect,
                       "TSML: Connection of process " + std::to_string(getpid()) +
                           " closed: it has one that is not registered");
    }
    std::optional<PipeApp> second;
    ASSERT_TRUE(plxtest::wait_until([&] {
        second.emplace(service_.pipe_path());
        auto ack = second->register_app(register_request({kWhoIs}));
        return ack && ack->status == TSML_STATUS_OK;
    })) << "the slot of the closed connection is free again";
    expect_limited("no free slot", connect, "Too many clients");
}

} // namespace
