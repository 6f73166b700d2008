// Who-Is and Who-Has answered from the database, and the I-Am and I-Have
// senders. The answers are broadcasts, so each test runs again inside a
// network namespace of its own: the service's port on 10.1.0.1/24 of a veth
// pair, the requester on loopback, a listener on the subnet's broadcast.
#include <atomic>
#include <cstdlib>

#include "bip_peer.h"
#include "core_session.h"
#include "dl_netns.h"
#include "hex_bytes.h"
#include "local_device.h"
#include "plxserver_announcements.h"

namespace {

using namespace std::chrono_literals;
using coretest::Bytes;
using coretest::CoreService;

// Each test plays a request from the loopback peer, or calls a sender directly, and compares the
// next APDU broadcast on the subnet with exact octets. SetUp builds the network first, then opens
// the listener, starts the service and installs device 1234; TearDown takes the device away before
// the service stops. Outside the namespace both do nothing, because IN_NAMESPACE then only
// launches the rerun and leaves the test. The hook and the tests share the globals below, which
// SetUp resets except for the stored filter.
constexpr uint16_t kUdp = 47808;

std::atomic<int> g_hook_calls{0};
// With 1 the library goes on and sends its I-Am; with 0 the hook has dealt with the request and
// nothing is broadcast.
std::atomic<DWORD> g_hook_result{1};
PELORIX_WHO_IS_INFO g_who_is{};

DWORD see_who_is(DWORD, const PELORIX_ADDRESS*, const PELORIX_ADDRESS*, void* info) {
    // The filter is copied before the count rises, so code that has seen the new count finds the
    // filter already stored.
    g_who_is = *static_cast<PELORIX_WHO_IS_INFO*>(info);
    ++g_hook_calls;
    return g_hook_result;
}

class Announcements : public CoreService {
protected:
    // The address is set at construction, so it is in place before SetUp brings up the interface
    // that carries it.
    Announcements() {
        port_.ip[0] = 10;
        port_.ip[1] = 1;
        port_.ip[2] = 0;
        port_.ip[3] = 1;
        port_.udp = kUdp;
    }
    tsmltest::Config config() override {
        return CoreService::config().string("Nl\\Port_Table\\Entry0\\Bip", "This_Subnet_Mask",
                                            "255.255.255.0");
    }
    void SetUp() override {
        if (!dltest::inside_netns())
            return;
        g_hook_calls = 0;
        g_hook_result = 1;
        ASSERT_EQ(std::system("ip link add veth0 type veth peer name veth1 && "
                              "ip addr add 10.1.0.1/24 brd + dev veth0 && "
                              "ip link set veth0 up && ip link set veth1 up"),
                  0);
        ASSERT_TRUE(dltest::await_pair_up());
        // Opened before the service starts, so nothing it broadcasts from then on is missed;
        // broadcast() skips what is no APDU.
        subnet_ = std::make_unique<dltest::Peer>(dltest::ipv4("10.1.0.255", kUdp), true);
        CoreService::SetUp();
        local_.install(1234);
    }
    void TearDown() override {
        if (!dltest::inside_netns())
            return;
        local_.remove();
        CoreService::TearDown();
    }

    // Sent as a unicast to the service's own address, so the request itself never shows up on the
    // subnet listener.
    void request(const char* apdu) { ASSERT_TRUE(peer_.send(port_.ip, port_.udp, Hex(apdu))); }

    // The APDU of the next local broadcast on the subnet that carries one
    // (the BVLL head and the NPDU head 01 00 before it); network-layer
    // messages of the service are passed over.
    Bytes broadcast(std::chrono::milliseconds limit = 2s) {
        // At most eight datagrams are looked at, and the limit applies to each of them, not to the
        // whole search. A timeout ends it at once with an empty result, which the tests read as
        // silence.
        for (int i = 0; i < 8; ++i) {
            auto d = subnet_->receive(limit);
            if (!d)
                return {};
            // The size check leaves at least one APDU octet behind the six head octets. The length
            // 2 is passed explicitly because the second octet is zero and would end a C string.
            if (d->octets.size() > 6 && d->octets.compare(4, 2, "\x01\x00", 2) == 0)
                return Bytes(d->octets.begin() + 6, d->octets.end());
        }
        return {};
    }

    coretest::LocalDevice local_;
    std::unique_ptr<dltest::Peer> subnet_;
};

// A macro and not a function, because its return has to leave the test body itself. The outer run
// passes only if the rerun does.
#define IN_NAMESPACE()                                                                             \
    if (!dltest::inside_netns()) {                                                                 \
        EXPECT_TRUE(dltest::rerun_with_loopback());                                                \
        return;                                                                                    \
    }

// Device 1234 (04 D2), max-APDU 1476 (05 C4), segmentation 3 and vendor 42 (2A), in the order in
// which an I-Am carries them.
const char* const kIAm = "10 00 C4 02 00 04 D2 22 05 C4 91 03 21 2A";

TEST_F(Announcements, WhoIsIsAnsweredWithinItsRange) {
    IN_NAMESPACE();
    request("10 08");
    EXPECT_EQ(broadcast(), Hex(kIAm)) << log();
    request("10 08 09 64 19 C8");
    // Proving silence costs the whole limit, so these cases wait 500 ms instead of the default two
    // seconds.
    EXPECT_TRUE(broadcast(500ms).empty()) << "1234 lies outside 100..200";
    // Both limits are 1234 (04 D2), so an answer shows that the range includes its ends.
    request("10 08 0A 04 D2 1A 04 D2");
    EXPECT_EQ(broadcast(), Hex(kIAm));
    request("10 08 0A 04 D2");
    EXPECT_TRUE(broadcast(500ms).empty()) << "a low limit alone is dropped";
}

TEST_F(Announcements, AWhoIsHookThatAnswersSilencesTheLibrary) {
    IN_NAMESPACE();
    ASSERT_EQ(PelorixSetHook(PELORIX_HOOK_WHO_IS, see_who_is), PELORIX_STATUS_OK);
    // The limits are 1 and 4096 (10 00), one and two octets long, so the hook's filter is checked
    // for both widths.
    request("10 08 09 01 1A 10 00");
    EXPECT_EQ(broadcast(), Hex(kIAm));
    EXPECT_EQ(+g_who_is.FilterMin, 1);
    EXPECT_EQ(+g_who_is.FilterMax, 4096);
    g_hook_result = 0;
    request("10 08");
    EXPECT_TRUE(broadcast(500ms).empty());
    // The hook ran for the second request too, so the silence comes from its result 0 and not from
    // a request that got lost.
    EXPECT_EQ(g_hook_calls, 2);
}

TEST_F(Announcements, WhoHasByNameOrIdentifier) {
    IN_NAMESPACE();
    // Device 1234, then object type 0 instance 2, then its name. The 05 counts the character set
    // octet 00 and the four letters "AI-2".
    const char* const kIHave = "10 01 C4 02 00 04 D2 C4 00 00 00 02 75 05 00 41 49 2D 32";
    request("10 07 3D 05 00 41 49 2D 32");
    EXPECT_EQ(broadcast(), Hex(kIHave)) << log();
    request("10 07 2C 00 00 00 02");
    EXPECT_EQ(broadcast(), Hex(kIHave));
    request("10 07 3D 05 00 41 49 2D 39");
    EXPECT_TRUE(broadcast(500ms).empty()) << "no object has that name";
    // Object 2 exists, as the request before showed, so only the device range 1..2 can keep the
    // answer back.
    request("10 07 09 01 19 02 2C 00 00 00 02");
    EXPECT_TRUE(broadcast(500ms).empty()) << "1234 lies outside 1..2";
}

TEST_F(Announcements, TheSendersFromTheDatabaseAndFromRecords) {
    IN_NAMESPACE();
    // An all-zero address has MAC length 0, which stands for a broadcast; that is why the subnet
    // listener hears these sends.
    const PELORIX_ADDRESS everyone{};
    ASSERT_EQ(PelorixIAm(local_.device(), &everyone), PELORIX_STATUS_OK);
    EXPECT_EQ(broadcast(), Hex(kIAm));
    ASSERT_EQ(PelorixIHave(local_.device(), local_.object(1), &everyone), PELORIX_STATUS_OK);
    EXPECT_EQ(broadcast(), Hex("10 01 C4 02 00 04 D2 C4 00 00 00 01 75 05 00 41 49 2D 31"));

    PELORIX_IAM_INFO iam{77, 480, 3, 260};
    // No device handle is given, so the announcement is built from the record alone: 77 is 4D, 480
    // is 01 E0 and 260 is 01 04. The vendor takes two octets here, where 42 took one.
    ASSERT_EQ(PelorixIAmEx(nullptr, &everyone, &iam, nullptr), PELORIX_STATUS_OK);
    EXPECT_EQ(broadcast(), Hex("10 00 C4 02 00 00 4D 22 01 E0 91 03 22 01 04"));
    // A vendor identifier has 16 bits, so 70000 is above the highest value, 65535, and is refused.
    iam.VendorID = 70000;
    EXPECT_EQ(PelorixIAmEx(nullptr, &everyone, &iam, nullptr), PELORIX_STATUS_INVALID_PARAMETER);

    PELORIX_IHAVE_INFO ihave{77, {0, 5}, 0, "x"};
    ASSERT_EQ(PelorixIHaveEx(nullptr, &everyone, &ihave, nullptr), PELORIX_STATUS_OK);
    // A one-letter name makes a content of two octets, short enough for its length to sit in the
    // tag (72). "AI-1" needs five and so has a length octet of its own (75 05).
    EXPECT_EQ(broadcast(), Hex("10 01 C4 02 00 00 4D C4 00 00 00 05 72 00 78"));
    ihave.ObjectNameType = static_cast<DWORD>(-1);
    EXPECT_EQ(PelorixIHaveEx(nullptr, &everyone, &ihave, nullptr),
              PELORIX_STATUS_INVALID_PARAMETER);
    // A valid handle, but of an object; an I-Am can only be sent for a device.
    EXPECT_EQ(PelorixIAm(local_.object(1), &everyone), PELORIX_STATUS_INVALID_PARAMETER);
}

} // namespace
