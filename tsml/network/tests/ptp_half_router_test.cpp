// The router as a point-to-point half-router: an application's request to a
// network behind a PTP port sets the link up on demand, the router announces
// it (Establish-Connection-To-Network and I-Am-Router-To-Network on the link,
// Router-Available-To-Network on the B/IP network), the request goes out,
// the idle timer takes the link down; Establish- and Disconnect-Connection-
// To-Network received. The peer half-router is scripted on the far end of a
// pseudo-terminal pair, speaking clause 10 frames.
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "nl_harness.h"
#include "ptp_frame.h"
#include "ptp_line.h"

namespace {

using nltest::Octets;

constexpr uint16_t kPtpNet = 5;

std::string ptp_entry(const std::string& device, uint32_t index) {
    const std::string entry = std::string("[") + plxtest::kParametersKey +
                              "\\Nl\\Port_Table\\Entry" + std::to_string(index);
    return entry + "]\n\"Port\"=dword:00000002\n\"Dnet\"=dword:00000000\n" +
           "\"Type\"=dword:00000002\n\"Protocol\"=dword:00000002\n\"Nic\"=\"" + device +
           "\"\n\"Secondary_Info\"=\"\"\n\"Connected\"=dword:00000001\n" +
           "\"Ptp_Password\"=\"pw\"\n\"Ptp_Dnets\"=hex(7):35,00,00,00,00,00\n\n";
}

// The peer half-router: reads and writes frames on the master of the pair.
class Peer {
public:
    explicit Peer(const ptptest::Pty& pty) : pty_(pty) {}

    bool await_trigger(int ms = 5000) {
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

// Connects the router's port as the answering peer does: Connect-Request,
// the password in the Connect-Response, then ready to receive.
void answer_call(Peer& peer) {
    ASSERT_TRUE(peer.await_trigger());
    peer.send(ptp::kConnectRequest);
    std::optional<ptp::RxFrame> response = peer.frame();
    ASSERT_TRUE(response);
    EXPECT_EQ(response->type, ptp::kConnectResponse);
    EXPECT_EQ(std::string(response->data, response->data + response->length), "pw");
    peer.send(ptp::kHeartbeatXon);
}

TEST(PtpHalfRouter, ConnectsOnDemandAnnouncesAndTakesTheLinkDownWhenIdle) {
    NL_IN_NETNS();
    ptptest::Pty pty;
    const std::string body =
        nltest::store_body({{1, 1, 1}}, {{"Ptp_Term_Time_Value", 3}}) + ptp_entry(pty.slave(), 1);
    std::string text = body;
    text.replace(text.find("\"Num_Entries\"=dword:00000001"), 28, "\"Num_Entries\"=dword:00000002");
    nltest::Stack stack(text);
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

    answer_call(peer);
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
    std::string text = nltest::store_body({{1, 1, 1}}, {}) + ptp_entry(pty.slave(), 1);
    text.replace(text.find("\"Num_Entries\"=dword:00000001"), 28, "\"Num_Entries\"=dword:00000002");
    nltest::Stack stack(text);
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

} // namespace
