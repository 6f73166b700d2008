// Settings the link mirrors in the service: APDU defaults, process
// identifiers and communication control values, each changed here only when
// the scripted service took it, and refused before a request when invalid.
#include <cstring>

#include "link_env.h"
#include "plx_packed.h"

namespace {

using linktest::LinkTest;
using linktest::Msg;
using linktest::record_of;

// Changes settings through an open link and checks them twice: by reading them back and by the
// octets the scripted service recorded. SetUp opens a link for each test, and TearDown closes it
// before waiting for the service to exit. The registration is the first message received, so
// requests() drops it and index 0 is the test's first request. That a call was refused on this
// side shows in a request list that did not grow. The last test does without the fixture and so
// has no link.
class LinkSettings : public LinkTest {
protected:
    void SetUp() override {
        LinkTest::SetUp();
        peer_ = start_peer({"serve"});
        TL_INIT_DATA d = init_data();
        ASSERT_EQ(TlInit(&d), 0);
    }
    void TearDown() override {
        TlClose();
        EXPECT_EQ(peer_->wait_exit(), 0);
        LinkTest::TearDown();
    }

    // The requests the service got after the registration, without the disconnect.
    static std::vector<Msg> requests() {
        // Skipping one element is valid because SetUp insists on TlInit succeeding, and that sends
        // the registration.
        std::vector<Msg> got = received();
        return std::vector<Msg>(got.begin() + 1, got.end());
    }

    std::unique_ptr<linktest::Process> peer_;
};

std::vector<uint32_t> listed() {
    uint32_t values[8] = {};
    uint32_t count = 0;
    EXPECT_EQ(TlGetProcessIDList(values, 8, &count), 0);
    // count is the length of the whole list and can exceed the 8 places given, so it is capped
    // before it is used as an end.
    return std::vector<uint32_t>(values, values + std::min(count, 8u));
}

TEST_F(LinkSettings, ProcessIdentifiers) {
    uint32_t first = 0, second = 0;
    ASSERT_EQ(TlSetNewProcessID(&first), 0);
    ASSERT_EQ(TlSetNewProcessID(&second), 0);
    EXPECT_NE(first, second);
    ASSERT_EQ(TlSetProcessID(77), 0);
    EXPECT_EQ(listed(), (std::vector<uint32_t>{first, second, 77}));
    EXPECT_TRUE(TlTestProcessID(77));
    ASSERT_EQ(TlResetProcessID(first), 0);
    EXPECT_EQ(listed(), (std::vector<uint32_t>{second, 77})) << "later entries move up";
    EXPECT_FALSE(TlTestProcessID(first));

    // Starts at a wrong value, so the 2 below must have been written by the call.
    uint32_t count = 99;
    EXPECT_EQ(TlGetProcessIDList(nullptr, 0, &count), 0);
    EXPECT_EQ(count, 2u) << "capacity 0 copies nothing and counts";
    uint32_t one = 0;
    EXPECT_EQ(TlGetProcessIDList(&one, 1, &count), 0);
    EXPECT_EQ(one, second);
    EXPECT_EQ(count, 2u);

    std::vector<Msg> got = requests();
    // Two new identifiers, one given and one reset. Listing and testing sent nothing, so they are
    // answered on this side.
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0], (Msg{0x04, 0x08, 0, 0}));
    // The code, two zero octets and the identifier in 32 bits, low octet first: 77, 0, 0, 0.
    EXPECT_EQ(got[2], (Msg{0x02, 0x08, 0, 0, 77, 0, 0, 0}));
    EXPECT_EQ(linktest::code_of(got[3]), HIGH_REQ_RESET_PROCESS_ID);
}

// Values outside 0 to 2 are refused before they are narrowed to the 16 bits
// the service takes: -65536 must not arrive as 0.
TEST_F(LinkSettings, CommunicationControlValues) {
    EXPECT_EQ(TlSetDCCValue(3), -50);
    EXPECT_EQ(TlSetDCCValue(static_cast<uint32_t>(-65536)), -50);
    // The length is 2, so the address is 10, 20 and the 0xEE octets are leftovers that must not be
    // sent.
    NADDRESS device = {0x82, 0, 9, 2, {10, 20, 0xEE, 0xEE, 0, 0, 0}};
    EXPECT_EQ(TlSetDCCValueGtw(&device, static_cast<uint32_t>(-65536)), -50);
    EXPECT_EQ(TlSetDCCValueGtw(nullptr, 1), -50);
    ASSERT_TRUE(requests().empty()) << "nothing refused reached the service";

    ASSERT_EQ(TlSetDCCValue(2), 0);
    uint32_t value = 0;
    ASSERT_EQ(TlGetDCCValue(&value), 0);
    EXPECT_EQ(value, 2u);
    ASSERT_EQ(TlSetDCCValueGtw(&device, 1), 0);
    ASSERT_EQ(TlGetDCCValueGtw(&device, &value), 0);

    std::vector<Msg> got = requests();
    // Two calls that set and two that get: unlike the process identifiers, these values are asked
    // of the service each time.
    ASSERT_EQ(got.size(), 4u);
    // The value takes 16 bits, low octet first, so 2 goes out as 2, 0.
    EXPECT_EQ(got[0], (Msg{0x05, 0x08, 0, 0, 2, 0}));
    EXPECT_EQ(got[1], (Msg{0x06, 0x08, 0, 0}));
    // A local device's network and unused MAC octets go out as 0.
    const NADDRESS sent = {0x82, 0, 0, 2, {10, 20, 0, 0, 0, 0, 0}};
    auto set = record_of<TSML_DCC_GTW_MSG>(got[2]);
    EXPECT_EQ(got[2].size(), sizeof set);
    EXPECT_EQ(std::memcmp(&set.device, &sent, sizeof sent), 0);
    EXPECT_EQ(set.value, 1);
    // 4 octets in front and 12 of address; no value follows in a query.
    EXPECT_EQ(got[3].size(), 16u);
    EXPECT_EQ(std::memcmp(got[3].data() + 4, &sent, sizeof sent), 0);
}

TEST_F(LinkSettings, ApduProperties) {
    // Each case sets a single mask bit, so a bad value left in another field is not looked at.
    PELORIX_APDU_PROP bad{};
    bad.Mask = APDU_PROP_BIT_MAX_APDU_LENGTH;
    bad.MaxAPDULength = 49;
    EXPECT_FALSE(TlSetAPDUProperties(&bad));
    bad.MaxAPDULength = linktest::kPortMaxApdu + 1;
    // One above what the port can carry, 1477 against 1476, as 49 was too low before.
    EXPECT_FALSE(TlSetAPDUProperties(&bad));
    bad.Mask = APDU_PROP_BIT_MAX_SEGMENTS_ACCEPTED;
    bad.MaxSegmentsAccepted = 0;
    EXPECT_FALSE(TlSetAPDUProperties(&bad));
    bad.Mask = APDU_PROP_BIT_SEGMENTATION;
    // Its lower 16 bits are 0, which is accepted as a value further down, so the check has to see
    // all 32 bits.
    bad.Segmentation = 0x10000;
    EXPECT_FALSE(TlSetAPDUProperties(&bad));
    ASSERT_TRUE(requests().empty());

    PELORIX_APDU_PROP set{};
    // Selects all eight fields filled in below.
    set.Mask = 0xFF;
    set.MaxAPDULength = 480;
    set.Segmentation = 0;
    set.MaxSegmentsAccepted = 32;
    set.SegmentWindowSize = 5;
    set.SegmentTimeout = 1500;
    set.APDUTimeout = 4000;
    set.NumberOfRetries = 2;
    set.MaxSegmentsToSend = 7;
    ASSERT_TRUE(TlSetAPDUProperties(&set));
    // (480 - 5) * 32 + 2, from the segments accepted; the 7 to send play no part.
    EXPECT_EQ(TlGetBlockMax(), 15202u);

    PELORIX_APDU_PROP got{};
    got.Mask = APDU_PROP_BIT_SEGMENT_TIMEOUT | APDU_PROP_BIT_MAX_SEGMENTS_TO_SEND;
    ASSERT_TRUE(TlGetAPDUProperties(&got));
    EXPECT_EQ(plxtest::copy(got.SegmentTimeout), 1500u);
    EXPECT_EQ(plxtest::copy(got.MaxSegmentsToSend), 7u);
    EXPECT_EQ(plxtest::copy(got.APDUTimeout), 0u) << "fields without their bit stay untouched";

    // Only this field is taken now; the length stays at 480.
    set.Mask = APDU_PROP_BIT_SEGMENTATION;
    set.Segmentation = 3;
    ASSERT_TRUE(TlSetAPDUProperties(&set));
    // With this value a block is a single segment: 475 + 2.
    EXPECT_EQ(TlGetBlockMax(), 477u);

    // The refused calls sent nothing, so the first request is the one with all fields.
    auto sent = record_of<TSML_APDU_PROPERTIES_MSG>(requests().at(0));
    EXPECT_EQ(sent.props.mask, 0xFF);
    EXPECT_EQ(sent.props.max_apdu, 480u);
    EXPECT_EQ(sent.props.max_segments, 32u);
    EXPECT_EQ(sent.props.window_size, 5u);
    EXPECT_EQ(sent.props.segment_timeout, 1500u);
    EXPECT_EQ(sent.props.apdu_timeout, 4000u);
    EXPECT_EQ(sent.props.retries, 2u);
}

// The service's answer block is the caller's, whatever the status.
TEST_F(LinkSettings, ManagementRequestHandsOverTheAnswer) {
    TL_BUFFER request, answer;
    ASSERT_TRUE(TlBufferAlloc(5, &request));
    std::memcpy(request.data, "\x09\x00\x19\xFF\x2E", 5);
    request.length = 5;
    ASSERT_EQ(TlIoctlTransmit(&request, &answer), 0);
    // The block changed hands with the call, so the test must not free it; the answer is the
    // test's own and is freed below.
    EXPECT_EQ(request.pipe_buf, nullptr) << "the link took the request";
    ASSERT_EQ(answer.length, 5u);
    EXPECT_GE(answer.capacity, 5u);
    EXPECT_EQ(std::memcmp(answer.data, "\x09\x00\x19\xFF\x2E", 5), 0);
    TlBufferFree(&answer);

    ASSERT_TRUE(TlBufferAlloc(1, &request));
    // Refused before sending, as the count of one request at the end confirms.
    EXPECT_EQ(TlIoctlTransmit(&request, nullptr), -50);
    auto sent = record_of<TSML_MSG_HEADER>(requests().at(0));
    EXPECT_EQ(sent.code, HIGH_REQ_IOCTL);
    EXPECT_EQ(sent.data_len, 5u);
    EXPECT_EQ(requests().size(), 1u);
}

// Requests return -10 without a link, while calls that return no code give FALSE or 0.
TEST(LinkSettingsDown, NothingWithoutTheLink) {
    uint32_t value = 0;
    EXPECT_EQ(TlSetDCCValue(0), -10);
    EXPECT_EQ(TlGetDCCValue(&value), -10);
    EXPECT_EQ(TlSetProcessID(1), -10);
    EXPECT_EQ(TlSetNewProcessID(&value), -10);
    EXPECT_FALSE(TlSetAPDUProperties(nullptr));
    EXPECT_EQ(TlGetBlockMax(), 0u);
    NADDRESS own;
    EXPECT_EQ(TlGetLocalAddress(&own), -10);
    // Not 0 at the start, so the 0 below shows that the empty list was counted.
    uint32_t count = 5;
    EXPECT_EQ(TlGetProcessIDList(nullptr, 0, &count), 0) << "the list readers still answer";
    EXPECT_EQ(count, 0u);
    EXPECT_FALSE(TlTestProcessID(1));
}

} // namespace
