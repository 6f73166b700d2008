// Three virtual devices on the service's virtual network 5, reached by a
// client on the B/IP network 1 through the service's router: discovery,
// reads, and communication control of one device while the others go on.
// The client's frames are written by hand.
#include <future>
#include <optional>
#include <set>
#include <string>

#include "gateway_session.h"
#include "hex_bytes.h"

namespace {

using namespace std::chrono_literals;
using gtwtest::GatewayProcess;

// Plays a client on the B/IP network and compares what the service sends with octets written out
// by hand. send wraps an APDU for network 5 or for all networks; answers arrive at client_,
// broadcasts at subnet_, and parse cuts both down to source and APDU. The waiting helpers take
// frames in order of arrival and drop those they do not want, so a test has to collect replies in
// the order it provokes them. The three devices are built from one template, so their values
// differ only where a test changed them. In the last test the roles turn: the gateway asks and the
// client answers.
constexpr uint16_t kClientUdp = 47809;

// The sockets of the client speak in strings of octets.
std::string hex(const char* text) {
    const std::vector<uint8_t> octets = Hex(text);
    return std::string(octets.begin(), octets.end());
}
constexpr uint32_t kInstances[] = {1001, 1002, 1003};
constexpr uint8_t kMacs[] = {0x0A, 0x0B, 0x0C};

// What a frame from the service carries: its NPDU's source (network 0 when
// it has none) and the APDU; network-layer messages have no APDU.
struct Received {
    uint16_t snet = 0;
    std::string smac;
    std::string apdu;
};

std::optional<Received> parse(const std::string& frame) {
    // Four octets of B/IP header, the NPDU version and the control octet are the least a frame can
    // have; 0x81 marks B/IP.
    if (frame.size() < 6 || static_cast<uint8_t>(frame[0]) != 0x81)
        return std::nullopt;
    // char may be signed, so each octet is made unsigned before it is shifted or added.
    const auto at = [&](size_t i) { return static_cast<uint8_t>(frame[i]); };
    const uint8_t control = at(5);
    size_t i = 6;
    Received r;
    // Bit 0x20 announces a destination: two octets of network, one of length, then the MAC. It is
    // only skipped. Should the skip run past the end, the checks below notice before anything more
    // is read.
    if (control & 0x20) {
        if (i + 3 > frame.size())
            return std::nullopt;
        i += 3 + at(i + 2);
    }
    if (control & 0x08) {
        if (i + 3 > frame.size())
            return std::nullopt;
        // The network comes high octet first: 00 05 gives 5.
        r.snet = static_cast<uint16_t>(at(i) << 8 | at(i + 1));
        const uint8_t length = at(i + 2);
        if (i + 3 + length > frame.size())
            return std::nullopt;
        r.smac = frame.substr(i + 3, length);
        i += 3 + length;
    }
    // The hop count follows the source address and is there only when there is a destination.
    if (control & 0x20)
        ++i;
    // Bit 0x80 marks a network-layer message. An index equal to the size is allowed and gives an
    // empty APDU; a larger one would make substr throw.
    if ((control & 0x80) != 0 || i > frame.size())
        return std::nullopt;
    r.apdu = frame.substr(i);
    return r;
}

// The first of at most eight frames from the peer whose contents the test
// wants.
template <typename Wanted>
std::optional<Received> next_frame(dltest::Peer& peer, Wanted wanted,
                                   std::chrono::milliseconds limit = 2s) {
    // The limit holds for each receive, so a run of unwanted frames can make the whole wait up to
    // eight times as long.
    for (int n = 0; n < 8; ++n) {
        auto d = peer.receive(limit);
        if (!d)
            return std::nullopt;
        auto r = parse(d->octets);
        if (r && wanted(*r))
            return r;
    }
    return std::nullopt;
}

// The instance an I-Am announces.
uint32_t announced(const std::string& apdu) {
    // An unconfirmed request, service I-Am, then the tag of an object identifier. The length 3 is
    // given because the literal contains a zero octet, which would otherwise end it. 0 stands for
    // anything that is not an I-Am.
    if (apdu.size() < 7 || apdu.compare(0, 3, "\x10\x00\xC4", 3) != 0)
        return 0;
    const auto at = [&](size_t i) { return static_cast<uint8_t>(apdu[i]); };
    // The instance is the low 22 bits of the identifier, so six bits of its second octet count.
    // For 02 00 03 E9 the sum is 0, 0x300 and 0xE9, which is 1001.
    return (uint32_t{at(4)} & 0x3F) << 16 | uint32_t{at(5)} << 8 | at(6);
}

class VirtualNetwork : public GatewayProcess {
protected:
    void SetUp() override {
        GatewayProcess::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so it has to be asked
        // for here.
        if (!dltest::inside_netns() || HasFatalFailure())
            return;
        client_ = std::make_unique<dltest::Peer>(dltest::ipv4(gtwtest::kClientIp, kClientUdp));
        subnet_ = std::make_unique<dltest::Peer>(
            dltest::ipv4(gtwtest::kSubnetBroadcast, gtwtest::kUdp), true);
        ASSERT_TRUE(client_->bound() && subnet_->bound());
        GtwInit init = start_record();
        // A successful start returns with the data lock held. The devices are created under it, so
        // the library's other threads find all three or none.
        ASSERT_EQ(PelorixGatewayInit(&init), PELORIX_STATUS_OK) << log();
        for (size_t i = 0; i < 3; ++i)
            devices_[i] = create(kMacs[i], kInstances[i]);
        PelorixUnlockData();
    }

    // An NPDU to network 5 (the MAC given, or every network when none) sent
    // to the router's B/IP address.
    void send(std::optional<uint8_t> mac, bool expecting_reply, const std::string& apdu) {
        // Version, control octet with the destination bit, network, MAC length and MAC. Network FF
        // FF with length 0 means every device on every network.
        std::string npdu =
            mac ? hex("01 20 00 05 01") + std::string(1, char(*mac)) : hex("01 20 FF FF 00");
        // Adds bit 0x04, reply expected, to the 0x20 of the control octet.
        if (expecting_reply)
            npdu[1] = 0x24;
        // The hop count closes the header, after the destination since no source is given.
        npdu += '\xFF';
        ASSERT_TRUE(client_->send(dltest::bvll(0x0A, npdu + apdu),
                                  dltest::ipv4(gtwtest::kServiceIp, gtwtest::kUdp)));
    }

    // The instances of the I-Am broadcasts that come within the limit, each
    // checked to leave from its device's own MAC on network 5.
    std::multiset<uint32_t> announcements(std::chrono::milliseconds limit = 1500ms) {
        // A multiset, so that a device announcing itself twice makes the comparison fail.
        std::multiset<uint32_t> seen;
        // One deadline for the whole collection: each receive gets only the time left. Silence
        // therefore costs the full limit, which is why tests that expect none pass a shorter one.
        const auto end = std::chrono::steady_clock::now() + limit;
        for (int n = 0; n < 32; ++n) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                end - std::chrono::steady_clock::now());
            auto d = left.count() > 0 ? subnet_->receive(left) : std::nullopt;
            if (!d)
                break;
            auto r = parse(d->octets);
            const uint32_t instance = r ? announced(r->apdu) : 0;
            if (instance == 0)
                continue;
            seen.insert(instance);
            EXPECT_EQ(r->snet, gtwtest::kVirtualNet);
            // The instances run on from 1001 in the order of the MACs, so 1003 gives index 2 and
            // MAC 0C.
            EXPECT_EQ(r->smac, std::string(1, char(kMacs[instance - kInstances[0]])))
                << "I-Am of " << instance;
        }
        return seen;
    }

    // The APDU of the next answer to the client that comes from the MAC.
    std::string answer(uint8_t mac, std::chrono::milliseconds limit = 2s) {
        // Frames from other devices are dropped on the way. An empty string means that the MAC did
        // not answer in time, which the tests use to check for silence.
        auto r = next_frame(
            *client_,
            [mac](const Received& r) {
                return r.snet == gtwtest::kVirtualNet && r.smac == std::string(1, char(mac));
            },
            limit);
        return r ? r->apdu : std::string();
    }

    // ReadProperty of present-value of analog-value 3, invoke id 1.
    static std::string read_setpoint() { return hex("00 05 01 0C 0C 00 80 00 03 19 55"); }

    std::unique_ptr<dltest::Peer> client_;
    std::unique_ptr<dltest::Peer> subnet_;
    PELORIX_HDEVICE devices_[3] = {};
};

const std::multiset<uint32_t> kAll(std::begin(kInstances), std::end(kInstances));

TEST_F(VirtualNetwork, EveryDeviceIsFoundThroughTheRouter) {
    GATEWAY_IN_NAMESPACE();
    // A Who-Is without limits, which each device has to answer.
    send(std::nullopt, false, hex("10 08"));
    EXPECT_EQ(announcements(), kAll) << log();
    send(0x0B, false, hex("10 08"));
    EXPECT_EQ(announcements(), std::multiset<uint32_t>{1002}) << "only the device addressed";
    // The same service with a low limit of 1 and a high limit of 5, each in one octet.
    send(0x0B, false, hex("10 08 09 01 19 05"));
    EXPECT_TRUE(announcements(500ms).empty()) << "1002 lies outside 1..5";
    send(0x0D, false, hex("10 08"));
    EXPECT_TRUE(announcements(500ms).empty()) << "no device has MAC 0D";
}

TEST_F(VirtualNetwork, EachDeviceAnswersWhoHasFromItsOwnAddress) {
    GATEWAY_IN_NAMESPACE();
    // Who-Has by name: tag 3 with an extended length of 9, which is one octet for the character
    // set and eight for the text Setpoint.
    send(std::nullopt, false, hex("10 07 3D 09 00 53 65 74 70 6F 69 6E 74"));
    std::set<std::string> senders;
    for (int n = 0; n < 3; ++n) {
        auto r = next_frame(*subnet_, [](const Received& r) {
            return r.apdu.size() > 7 && r.apdu.compare(0, 3, "\x10\x01\xC4", 3) == 0;
        });
        ASSERT_TRUE(r.has_value()) << log();
        EXPECT_EQ(r->snet, gtwtest::kVirtualNet);
        const uint8_t mac = static_cast<uint8_t>(r->smac.at(0));
        const uint32_t instance = kInstances[mac - kMacs[0]];
        // The device identifier: type 8 fills the top ten bits, and the instances fit into the
        // last two octets, so 1002 gives 02 00 03 EA.
        const std::string device = {'\x02', '\x00', char(instance >> 8), char(instance & 0xFF)};
        // After the device come the object found, analog-value 3, and its name as a character
        // string.
        EXPECT_EQ(r->apdu, hex("10 01 C4") + device +
                               hex("C4 00 80 00 03 75 09 00 53 65 74 70 6F 69 6E 74"));
        senders.insert(r->smac);
    }
    EXPECT_EQ(senders.size(), 3u) << "one I-Have from each device";
}

TEST_F(VirtualNetwork, EachDeviceAnswersFromItsOwnDatabase) {
    GATEWAY_IN_NAMESPACE();
    double value = 30.5;
    PELORIX_OBJECT_ID setpoint{2, 3};
    // The handle is looked up in the third device, so the store below reaches only that device's
    // database.
    PELORIX_HOBJECT object = PelorixObjectIDToHandle(devices_[2], &setpoint);
    PELORIX_PROPERTY_CONTENTS c{PELORIX_DT_REAL, &value, sizeof value, 1};
    ASSERT_EQ(PelorixStorePropertyInstance(object, 85, -1, &c), PELORIX_STATUS_OK);
    // A complex acknowledgement with invoke id 1 that repeats the object and property; 3E opens
    // the value and 3F closes it.
    const std::string ack = hex("30 01 0C 0C 00 80 00 03 19 55 3E");
    for (size_t i = 0; i < 3; ++i) {
        send(kMacs[i], true, read_setpoint());
        // 41 F4 00 00 is the stored 30.5 as a four-octet real, 41 A0 00 00 is the 20.0 that the
        // other two still have from the template.
        const std::string real = i == 2 ? hex("44 41 F4 00 00") : hex("44 41 A0 00 00");
        EXPECT_EQ(answer(kMacs[i]), ack + real + hex("3F")) << "device " << i << "\n" << log();
    }
    send(0x0D, true, read_setpoint());
    EXPECT_TRUE(answer(0x0D, 700ms).empty()) << "no device has MAC 0D";
}

TEST_F(VirtualNetwork, ADisabledDeviceIsSilentWhileTheOthersAnswer) {
    GATEWAY_IN_NAMESPACE();
    // DeviceCommunicationControl with invoke id 2 and value 1, disable. It carries no password,
    // which the fixture's configuration allows through Dcc_Without_Password.
    send(0x0B, true, hex("00 05 02 11 19 01"));
    // A simple acknowledgement: invoke id 2 and the service 0x11. It shows that the request took
    // effect before the values are read.
    ASSERT_EQ(answer(0x0B), hex("20 02 11")) << log();
    DWORD value = 9;
    EXPECT_TRUE(PelorixGetDCCValue(devices_[1], &value));
    EXPECT_EQ(value, 1u);
    EXPECT_TRUE(PelorixGetDCCValue(devices_[0], &value));
    EXPECT_EQ(value, 0u) << "the others keep their own value";

    send(0x0B, true, read_setpoint());
    EXPECT_TRUE(answer(0x0B, 700ms).empty()) << "a disabled device drops a ReadProperty";
    send(0x0A, true, read_setpoint());
    EXPECT_FALSE(answer(0x0A).empty());
    send(0x0C, true, read_setpoint());
    EXPECT_FALSE(answer(0x0C).empty());
    send(std::nullopt, false, hex("10 08"));
    EXPECT_EQ(announcements(), (std::multiset<uint32_t>{1001, 1003})) << "no I-Am from 1002";

    // A disabled device still has to take this service, otherwise it could not be enabled over the
    // network again.
    send(0x0B, true, hex("00 05 03 11 19 00"));
    ASSERT_EQ(answer(0x0B), hex("20 03 11")) << "enabled again";
    send(0x0B, true, read_setpoint());
    EXPECT_FALSE(answer(0x0B).empty());
    send(std::nullopt, false, hex("10 08"));
    EXPECT_EQ(announcements(), kAll);
}

TEST_F(VirtualNetwork, AWriteChangesOnlyTheDeviceItIsAddressedTo) {
    GATEWAY_IN_NAMESPACE();
    // WriteProperty with invoke id 4 sets the present value to 42 28 00 00, which is 42.0.
    send(0x0B, true, hex("00 05 04 0F 0C 00 80 00 03 19 55 3E 44 42 28 00 00 3F"));
    ASSERT_EQ(answer(0x0B), hex("20 04 0F")) << log();
    const std::string ack = hex("30 01 0C 0C 00 80 00 03 19 55 3E");
    send(0x0B, true, read_setpoint());
    EXPECT_EQ(answer(0x0B), ack + hex("44 42 28 00 00 3F"));
    send(0x0A, true, read_setpoint());
    EXPECT_EQ(answer(0x0A), ack + hex("44 41 A0 00 00 3F")) << "device A keeps its value";
}

// The client's address as the gateway names it: its B/IP MAC on network 1.
PELORIX_ADDRESS client_address() {
    PELORIX_ADDRESS a{};
    a.Remote = 1;
    a.NetworkNumber = gtwtest::kBipNet;
    a.MACLength = 6;
    const std::string m = dltest::bip_mac(dltest::ipv4(gtwtest::kClientIp, kClientUdp));
    std::copy(m.begin(), m.end(), a.MAC);
    return a;
}

TEST_F(VirtualNetwork, RequestsLeaveFromTheDeviceTheyName) {
    GATEWAY_IN_NAMESPACE();
    const PELORIX_ADDRESS client = client_address();
    const PELORIX_ADDRESS from_a = gtwtest::mac(0x0A), nobody = gtwtest::mac(0x0D);
    // Present value of analog-input 7, with index -1 since it is not an array. The object exists
    // only in the answer written below.
    const PELORIX_OBJ_PROP_REFERENCE request{{0, 7}, 85, -1};
    double value = 0;
    PELORIX_PROPERTY_CONTENTS contents{PELORIX_DT_REAL, &value, sizeof value, 1};
    PELORIX_ERROR error{};
    // The gateway has several devices, so a request without a source names none of them and is
    // refused.
    EXPECT_EQ(PelorixReadPropertyEx(nullptr, &client, &request, nullptr, nullptr, nullptr,
                                    &contents, &error),
              PELORIX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(PelorixReadPropertyEx(&nobody, &client, &request, nullptr, nullptr, nullptr,
                                    &contents, &error),
              PELORIX_STATUS_INVALID_PARAMETER)
        << "no device of the gateway has MAC 0D";

    // The read waits for its answer, so it runs on another thread while the test plays the asked
    // device. Should an assertion below end the test early, the future's destructor still waits
    // for the read, which uses local variables by reference.
    auto read = std::async(std::launch::async, [&] {
        return PelorixReadPropertyEx(&from_a, &client, &request, nullptr, nullptr, nullptr,
                                     &contents, &error);
    });
    // The high four bits of the first octet are 0 in a confirmed request; the invoke id is the
    // third octet.
    auto asked = next_frame(*client_, [](const Received& r) {
        return r.apdu.size() > 3 && (static_cast<uint8_t>(r.apdu[0]) & 0xF0) == 0;
    });
    ASSERT_TRUE(asked.has_value()) << log();
    EXPECT_EQ(asked->snet, gtwtest::kVirtualNet);
    EXPECT_EQ(asked->smac, std::string(1, '\x0A')) << "sent from device A";
    const std::string invoke(1, asked->apdu[2]);
    // The library chose the invoke id, so the answer repeats it and goes to MAC 0A, the device
    // that asked. 40 A0 00 00 is 5.0.
    send(0x0A, false, hex("30") + invoke + hex("0C 0C 00 00 00 07 19 55 3E 44 40 A0 00 00 3F"));
    EXPECT_EQ(read.get(), PELORIX_STATUS_OK) << log();
    EXPECT_EQ(value, 5.0);

    const PELORIX_ADDRESS from_c = gtwtest::mac(0x0C);
    // Without a MAC this address means all of network 1, so the request arrives at the broadcast
    // listener.
    PELORIX_ADDRESS network1{};
    network1.Remote = 1;
    network1.NetworkNumber = gtwtest::kBipNet;
    PELORIX_WHO_IS_INFO limits{10, 5};
    EXPECT_EQ(PelorixWhoIsEx(&from_c, &network1, &limits, nullptr),
              PELORIX_STATUS_INVALID_PARAMETER);
    // The high limit may exceed the largest instance. It is sent unchanged: 5000000 is 4C 4B 40,
    // three octets under tag 1.
    limits = {10, 5000000};
    ASSERT_EQ(PelorixWhoIsEx(&from_c, &network1, &limits, nullptr), PELORIX_STATUS_OK);
    auto who_is = next_frame(
        *subnet_, [](const Received& r) { return r.apdu.size() > 1 && r.apdu[1] == '\x08'; });
    ASSERT_TRUE(who_is.has_value()) << log();
    EXPECT_EQ(who_is->smac, std::string(1, '\x0C'));
    EXPECT_EQ(who_is->apdu, hex("10 08 09 0A 1B 4C 4B 40"));
}

} // namespace
