// The router as a point-to-point half-router: an application's request to a
// network behind a PTP port sets the link up on demand, the router announces
// it (Establish-Connection-To-Network and I-Am-Router-To-Network on the link,
// Router-Available-To-Network on the B/IP network), the request goes out,
// the idle timer takes the link down; Establish- and Disconnect-Connection-
// To-Network received. The peer half-router is scripted on the far end of a
// pseudo-terminal pair, speaking clause 10 frames. The layer's timers run on
// a clock the tests set by hand, so minutes of link life pass in seconds.
#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "nl_harness.h"
#include "ptp_frame.h"
#include "ptp_line.h"
#include "util_tick.h"

namespace {

using nltest::Octets;

constexpr uint16_t kPtpNet = 5;

std::string ptp_entry(const std::string& device, uint32_t index, bool permanent = false) {
    const std::string entry = std::string("[") + plxtest::kParametersKey +
                              "\\Nl\\Port_Table\\Entry" + std::to_string(index);
    return entry + "]\n\"Port\"=dword:00000002\n\"Dnet\"=dword:00000000\n" +
           "\"Type\"=dword:00000002\n\"Protocol\"=dword:00000002\n\"Nic\"=\"" + device +
           "\"\n\"Secondary_Info\"=\"\"\n\"Connected\"=dword:00000001\n" +
           "\"Ptp_Permanent\"=dword:0000000" + (permanent ? "1" : "0") + "\n" +
           "\"Ptp_Password\"=\"pw\"\n\"Ptp_Dnets\"=hex(7):35,00,00,00,00,00\n\n";
}

// The store of a router with B/IP network 1 and the PTP port to network 5.
std::string router_store(const std::string& device, bool permanent,
                         const std::vector<std::pair<std::string, uint32_t>>& nl_values) {
    std::string text = nltest::store_body({{1, 1, 1}}, nl_values) + ptp_entry(device, 1, permanent);
    text.replace(text.find("\"Num_Entries\"=dword:00000001"), 28, "\"Num_Entries\"=dword:00000002");
    return text;
}

// The layer's timer queue reads this clock while a HandClock lives; it moves
// only when the test advances it.
std::atomic<uint32_t> g_hand_ms{1000000};

uint32_t hand_clock() {
    return g_hand_ms.load();
}

struct HandClock {
    HandClock() { plxtools::set_tick_source(hand_clock); }
    ~HandClock() { plxtools::set_tick_source(nullptr); }
    HandClock(const HandClock&) = delete;
    HandClock& operator=(const HandClock&) = delete;
    void advance(uint32_t ms) { g_hand_ms += ms; }
};

size_t count_of(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// The peer half-router: reads and writes frames on the master of the pair.
class Peer {
public:
    explicit Peer(const ptptest::Pty& pty) : pty_(pty) {}

    // A call starts: what was left of the last one is dropped.
    bool await_trigger(int ms = 5000) {
        pending_.clear();
        receiver_.reset();
        const std::string got = pty_.read_for(
            ms, [](const std::string& s) { return s.find("BACnet\r") != std::string::npos; });
        return got.find("BACnet\r") != std::string::npos;
    }
    void send(uint8_t type, const Octets& data = {}) {
        uint8_t out[ptp::kMaxEncoded];
        const size_t n =
            ptp::encode_frame(type, data.data(), static_cast<uint16_t>(data.size()), out);
        pty_.write_text(std::string(reinterpret_cast<char*>(out), n));
    }
    // The next good frame other than a heartbeat, within the limit.
    std::optional<ptp::RxFrame> frame(int ms = 5000) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end) {
            if (pending_.empty())
                pending_ = pty_.read_for(50);
            while (!pending_.empty()) {
                const uint8_t octet = static_cast<uint8_t>(pending_.front());
                pending_.erase(0, 1);
                if (receiver_.step(COMM_READ_OK, octet, rx_) ==
                        ptp::FrameReceiver::Outcome::kGood &&
                    rx_.type > ptp::kHeartbeatXon)
                    return rx_;
            }
        }
        return std::nullopt;
    }
    // The next NPDU carried in a data frame, acknowledged.
    std::optional<Octets> npdu(int ms = 5000) {
        std::optional<ptp::RxFrame> f = frame(ms);
        while (f && f->type != ptp::kData0 && f->type != ptp::kData1)
            f = frame(ms);
        if (!f)
            return std::nullopt;
        send(f->type == ptp::kData0 ? ptp::kDataAck0Xon : ptp::kDataAck1Xon);
        return Octets(f->data, f->data + f->length);
    }

private:
    const ptptest::Pty& pty_;
    ptp::FrameReceiver receiver_;
    ptp::RxFrame rx_{};
    std::string pending_;
};

// Answers the router's call, its trigger read, as the answering peer does:
// Connect-Request and the password in the Connect-Response.
void answer_call(Peer& peer) {
    peer.send(ptp::kConnectRequest);
    std::optional<ptp::RxFrame> response = peer.frame();
    ASSERT_TRUE(response);
    EXPECT_EQ(response->type, ptp::kConnectResponse);
    EXPECT_EQ(std::string(response->data, response->data + response->length), "pw");
}

// Connects the router's port: the call answered, then ready to receive.
void accept_call(Peer& peer) {
    answer_call(peer);
    peer.send(ptp::kHeartbeatXon);
}

// The password of the call is refused (Disconnect-Request reason 3).
void refuse_call(Peer& peer) {
    answer_call(peer);
    peer.send(ptp::kDisconnectRequest, {3});
}

TEST(PtpHalfRouter, ConnectsOnDemandAnnouncesAndTakesTheLinkDownWhenIdle) {
    NL_IN_NETNS();
    ptptest::Pty pty;
    nltest::Stack stack(router_store(pty.slave(), false, {{"Ptp_Term_Time_Value", 3}}));
    ASSERT_EQ(stack.init_status(), 0u) << stack.log();
    nltest::Station station(1, 2);
    NL_PORT* app = nullptr;
    ASSERT_EQ(stack.open_port(1, &app), 0u);
    Peer peer(pty);

    NADDRESS source{};
    const Octets own = nltest::mac_of(1, 1);
    source.mac_len = static_cast<uint8_t>(own.size());
    std::copy(own.begin(), own.end(), source.mac);
    NADDRESS dest{};
    dest.form = 0x82;
    dest.remote = 1;
    dest.net = kPtpNet;
    dest.mac_len = 1;
    dest.mac[0] = 7;
    const Octets apdu = {0x10, 0x08}; // Who-Is
    EXPECT_EQ(stack.transmit(app, source, dest, apdu), 0u);

    ASSERT_TRUE(peer.await_trigger());
    accept_call(peer);
    const std::optional<Octets> establish = peer.npdu();
    ASSERT_TRUE(establish);
    EXPECT_EQ(*establish, (Octets{0x01, 0x80, 0x08, 0x00, kPtpNet, 3}));
    const std::optional<Octets> iAm = peer.npdu();
    ASSERT_TRUE(iAm);
    EXPECT_EQ(*iAm, (Octets{0x01, 0x80, 0x01, 0x00, 0x01}));
    const std::optional<Octets> request = peer.npdu();
    ASSERT_TRUE(request);
    EXPECT_EQ(Octets(request->end() - 2, request->end()), apdu);

    bool available = false;
    for (int i = 0; i < 5 && !available; ++i) {
        const std::optional<nltest::Frame> f = station.receive();
        available = f && f->npdu == Octets{0x01, 0x80, 0x05, 0x00, kPtpNet};
    }
    EXPECT_TRUE(available) << "no Router-Available-To-Network on the B/IP network";

    // Three seconds idle: the router disconnects with reason 2.
    std::optional<ptp::RxFrame> f = peer.frame(6000);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->type, ptp::kDisconnectRequest);
    peer.send(ptp::kDisconnectResponse);
    EXPECT_NE(stack.log().find("NL: Disconnecting PTP"), std::string::npos);
}

TEST(PtpHalfRouter, DisconnectForAnUnservedNetworkIsRejected) {
    NL_IN_NETNS();
    ptptest::Pty pty;
    nltest::Stack stack(router_store(pty.slave(), false, {}));
    ASSERT_EQ(stack.init_status(), 0u) << stack.log();
    nltest::Station station(1, 2);
    station.send_to_router({0x01, 0x80, 0x09, 0x00, 0x63});
    bool rejected = false;
    for (int i = 0; i < 5 && !rejected; ++i) {
        const std::optional<nltest::Frame> f = station.receive();
        rejected = f && f->npdu.size() >= 6 && f->npdu[f->npdu.size() - 4] == 0x03 &&
                   f->npdu[f->npdu.size() - 3] == 0x00 && f->npdu[f->npdu.size() - 1] == 0x63;
    }
    EXPECT_TRUE(rejected) << "no Reject-Message-To-Network reason 0 for network 99";
    station.send_to_router({0x01, 0x80, 0x08, 0x00}); // cut short
    EXPECT_TRUE(station.quiet());
}

TEST(PtpHalfRouter, AConnectedLinkIsReannouncedEveryFiveMinutesOnTheOtherPorts) {
    NL_IN_NETNS();
    HandClock clock;
    ptptest::Pty pty;
    nltest::Stack stack(router_store(pty.slave(), true, {{"Router_Broadcast_Period", 0}}));
    ASSERT_EQ(stack.init_status(), 0u) << stack.log();
    nltest::Station station(1, 2);
    Peer peer(pty);
    ASSERT_TRUE(peer.await_trigger());
    accept_call(peer);
    ASSERT_TRUE(peer.npdu()); // Establish-Connection-To-Network
    ASSERT_TRUE(peer.npdu()); // I-Am-Router-To-Network
    station.drain(300);

    const Octets behind_link = {0x01, 0x80, 0x01, 0x00, kPtpNet};
    for (int period = 1; period <= 2; ++period) {
        clock.advance(299999);
        EXPECT_TRUE(station.quiet()) << "announced before 300 s, period " << period;
        clock.advance(1);
        const std::optional<nltest::Frame> f = station.receive();
        ASSERT_TRUE(f) << "not announced after 300 s, period " << period;
        EXPECT_EQ(f->function, 0x0B);
        EXPECT_EQ(f->npdu, behind_link);
        EXPECT_FALSE(peer.npdu(300)) << "the link's own networks went back over it";
    }
}

TEST(PtpHalfRouter, ARefusedPermanentLinkCallsAgainAfterADoublingPause) {
    NL_IN_NETNS();
    HandClock clock;
    ptptest::Pty pty;
    nltest::Stack stack(router_store(pty.slave(), true, {{"Router_Broadcast_Period", 0}}));
    ASSERT_EQ(stack.init_status(), 0u) << stack.log();
    Peer peer(pty);
    size_t refusals = 0;
    const auto refuse = [&](const std::function<void()>& say_no) {
        say_no();
        ++refusals;
        ASSERT_TRUE(plxtest::wait_until([&] {
            return count_of(stack.log(), "NL: Received PTP disconnect indication from DL") ==
                   refusals;
        }));
    };
    const auto calls_after = [&](uint32_t pause_s) {
        clock.advance(pause_s * 1000 - 1);
        EXPECT_FALSE(peer.await_trigger(300)) << "called again before " << pause_s << " s";
        clock.advance(1);
        EXPECT_TRUE(peer.await_trigger()) << "no call after " << pause_s << " s";
    };

    ASSERT_TRUE(peer.await_trigger());
    for (const uint32_t pause_s : {15u, 30u, 60u, 120u, 240u, 480u, 600u, 600u}) {
        refuse([&] { refuse_call(peer); });
        calls_after(pause_s);
    }

    // A connection that works (the peer speaks over it) starts the pauses
    // over: a later refusal waits the first pause again.
    accept_call(peer);
    ASSERT_TRUE(peer.npdu());                   // Establish-Connection-To-Network
    ASSERT_TRUE(peer.npdu());                   // I-Am-Router-To-Network
    peer.send(ptp::kData0, {0x01, 0x80, 0x00}); // Who-Is-Router-To-Network
    const std::optional<Octets> answer = peer.npdu();
    ASSERT_TRUE(answer);
    EXPECT_EQ(*answer, (Octets{0x01, 0x80, 0x01, 0x00, 0x01}));
    refuse([&] { peer.send(ptp::kDisconnectRequest, {3}); });
    calls_after(15);
}

} // namespace
