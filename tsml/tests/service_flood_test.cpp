// A flood of malformed NPDUs against the running service: the lines they
// cause in the log stay few, and the count of those left out is written.
#include <chrono>
#include <regex>
#include <string>
#include <thread>

#include "service_fixture.h"
#include "udp_peer.h"

namespace {

using namespace tsmltest;
using namespace std::chrono_literals;

class ServiceFlood : public ServiceFixture {};

size_t count_of(const std::string& text, const std::string& line) {
    size_t n = 0;
    for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1))
        ++n;
    return n;
}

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
    const size_t written = count_of(log, "NL: Source Address in the NL header has zero length");
    EXPECT_GE(written, 1u);
    EXPECT_LE(written, 5u * static_cast<size_t>(seconds.count() + 2));
    EXPECT_GT(std::stoul(m[1].str()), 0u);
}

} // namespace
