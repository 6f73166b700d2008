// The APDU layer without the network: length and segment codes, heads as
// octets, the windows of segmentation and the segment store.
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "osa.h"
#include "tsm_apdu.h"
#include "tsm_machine.h"
#include "tsm_segment.h"
#include "tsml_layer.h"
#include "util_pdu.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Checks the APDU layer from the smallest piece upwards: length and segment codes, then whole
// heads, then sequence arithmetic, then the segment store. Expected values are written out as
// literal octets and numbers, so an encoder and decoder that share a mistake still fail. The store
// tests run in a fixture that sets up a small PDU pool and checks at the end that each buffer came
// back. Some tests change global settings and put them back before they finish.
TEST(MaxCodes, LengthsAndSegments) {
    struct Resp {
        uint32_t length;
        uint8_t code;
    };
    // The lengths sit on both sides of the steps: 127 still gets code 0 and 128 gets 1. Below 50
    // and above 1476 there is no code, hence 0xFF.
    for (const Resp& r : {Resp{50, 0}, Resp{127, 0}, Resp{128, 1}, Resp{206, 2}, Resp{479, 2},
                          Resp{480, 3}, Resp{1023, 3}, Resp{1024, 4}, Resp{1475, 4}, Resp{1476, 5},
                          Resp{1477, 0xFF}, Resp{49, 0xFF}, Resp{0, 0xFF}})
        EXPECT_EQ(EncodeMaxResp(r.length), r.code) << r.length;
    // The ten entries not listed are zero, so codes 6 to 15 are expected to decode to 0.
    const uint32_t lengths[16] = {50, 128, 206, 480, 1024, 1476}; // the rest invalid
    for (uint8_t code = 0; code < 16; ++code)
        EXPECT_EQ(DecodeMaxResp(code), lengths[code]) << int{code};

    struct Segs {
        uint32_t count;
        uint8_t code;
    };
    // Counts round down to a power of two, so that no more is announced than can be taken: 31
    // gives code 4, which decodes to 16. Anything above 64 shares code 7.
    for (const Segs& s : {Segs{0, 0}, Segs{1, 0}, Segs{2, 1}, Segs{3, 1}, Segs{4, 2}, Segs{7, 2},
                          Segs{8, 3}, Segs{16, 4}, Segs{31, 4}, Segs{32, 5}, Segs{63, 5},
                          Segs{64, 6}, Segs{65, 7}, Segs{65535, 7}})
        EXPECT_EQ(EncodeMaxSegs(s.count), s.code) << s.count;
    // Code 0 decodes to 0 and code 7 to the largest value, which leaves the count without a
    // practical limit.
    const uint32_t decoded[] = {0, 2, 4, 8, 16, 32, 64, 0xFFFFFFFF};
    for (uint8_t code = 0; code < 8; ++code)
        EXPECT_EQ(DecodeMaxSegs(code), decoded[code]);
}

APDU_HEAD head_of(uint8_t type) {
    APDU_HEAD h{};
    h.type = type;
    h.invoke_id = 0x5A;
    h.service_choice = 12;
    return h;
}

// Each head as the standard lays it out, read back field by field, and
// refused at every shorter length.
TEST(Heads, OctetsAndEveryShorterLength) {
    APDU_HEAD request = head_of(APDU_CONFIRMED_REQUEST);
    request.segmented = request.more_follows = request.accepts_segments = true;
    request.max_segs_code = 4;
    request.max_apdu_code = 5;
    request.sequence = 255;
    request.window = 16;
    APDU_HEAD unsegmented = head_of(APDU_CONFIRMED_REQUEST);
    unsegmented.max_apdu_code = 3;
    APDU_HEAD complex = head_of(APDU_COMPLEX_ACK);
    complex.segmented = true;
    complex.sequence = 7;
    complex.window = 4;
    APDU_HEAD ack = head_of(APDU_SEGMENT_ACK);
    ack.negative = ack.server = true;
    ack.sequence = 9;
    ack.window = 3;
    APDU_HEAD abort = head_of(APDU_ABORT);
    abort.server = true;
    abort.reason = 4;
    APDU_HEAD reject = head_of(APDU_REJECT);
    reject.reason = 9;
    struct Case {
        APDU_HEAD head;
        Bytes octets;
    };
    // The type fills the high four bits of the first octet and the flags the low ones: 0x0E is
    // type 0 with segmented 8, more follows 4 and accepts segments 2. The second octet, 0x45,
    // joins segment code 4 and length code 5. Sequence and window appear only in segmented heads
    // and in the segment ack.
    const Case cases[] = {
        {request, {0x0E, 0x45, 0x5A, 255, 16, 12}},
        {unsegmented, {0x00, 0x03, 0x5A, 12}},
        {head_of(APDU_UNCONFIRMED_REQUEST), {0x10, 12}},
        {head_of(APDU_SIMPLE_ACK), {0x20, 0x5A, 12}},
        {complex, {0x38, 0x5A, 7, 4, 12}},
        {ack, {0x43, 0x5A, 9, 3}},
        {head_of(APDU_ERROR), {0x50, 0x5A, 12}},
        {reject, {0x60, 0x5A, 9}},
        {abort, {0x71, 0x5A, 4}},
    };
    for (const Case& c : cases) {
        uint8_t out[kApduMaxHead];
        const uint32_t n = ApduEncodeHead(c.head, out);
        ASSERT_EQ(Bytes(out, out + n), c.octets) << int{c.head.type};
        EXPECT_EQ(ApduHeadLength(c.head), n);
        APDU_HEAD back{};
        ASSERT_EQ(ApduDecodeHead(c.octets.data(), n, &back), ApduDecode::Ok);
        uint8_t again[kApduMaxHead];
        // Encoding the decoded head again compares all the fields that reach the wire without
        // comparing the structures themselves.
        EXPECT_EQ(Bytes(again, again + ApduEncodeHead(back, again)), c.octets);
        for (uint32_t shorter = 0; shorter < n; ++shorter)
            EXPECT_EQ(ApduDecodeHead(c.octets.data(), shorter, &back), ApduDecode::TooShort)
                << int{c.head.type} << " at " << shorter;
    }
    const Bytes bad_type{0x80, 0x00, 0x00};
    APDU_HEAD back{};
    EXPECT_EQ(ApduDecodeHead(bad_type.data(), 3, &back), ApduDecode::BadType);
    // The type is filled in even though the head is refused: 0x80 shifted right by four is 8.
    EXPECT_EQ(back.type, 8);
}

// A port whose APDUs may be longer than 1476 octets announces 1476; the
// maximum segments are announced only when configured.
TEST(Heads, ConfirmedRequestOfATransaction) {
    TSML_TSM tsm{};
    tsm.params.max_apdu = 1497;
    tsm.params.max_segments = 16;
    tsm.params.accepts_segments = 1;
    tsm.params.window_size = 8;
    tsm.invoke_id = 3;
    tsm.service_choice = 12;
    // With the flag off, the 16 segments configured above must not show: the second octet is 0x05,
    // not 0x45.
    g_tsml.apdu_max_segs_present = 0;
    APDU_HEAD head = TsmRequestHead(&tsm, true, true, 2);
    uint8_t out[kApduMaxHead];
    ASSERT_EQ(ApduEncodeHead(head, out), 6u);
    EXPECT_EQ(Bytes(out, out + 6), (Bytes{0x0E, 0x05, 3, 2, 8, 12}));
    // Now 16 segments give code 4 and 480 octets code 3, hence 0x43. The request is unsegmented,
    // so sequence and window drop out and the head shrinks to four octets.
    g_tsml.apdu_max_segs_present = 1;
    tsm.params.max_apdu = 480;
    head = TsmRequestHead(&tsm, false, false, 0);
    ASSERT_EQ(ApduEncodeHead(head, out), 4u);
    EXPECT_EQ(Bytes(out, out + 4), (Bytes{0x02, 0x43, 3, 12}));
    // The flag is global and would otherwise carry over into other tests.
    g_tsml.apdu_max_segs_present = 0;
}

TEST(Windows, ModuloTwoHundredFiftySix) {
    // The distance from the initial number is taken modulo 256 and must be below the window size:
    // from 255 to 0 it is 1, which is below 2.
    EXPECT_TRUE(InWindow(0, 255, 2)); // wraps from 255 to 0
    EXPECT_FALSE(InWindow(1, 255, 2));
    EXPECT_TRUE(InWindow(3, 256 + 3, 1)); // initial counted beyond 255
    // A number just before the initial one is 255 steps ahead, far outside the window.
    EXPECT_FALSE(InWindow(2, 3, 127));
    // The last segment is 254 + 3 = 257, which is 1 modulo 256. The result is 0 for exactly that
    // number, 1 for one before it and -1 for one beyond it.
    EXPECT_EQ(InFinalWindow(1, 254, 3), 0);
    EXPECT_EQ(InFinalWindow(0, 254, 3), 1);
    EXPECT_EQ(InFinalWindow(2, 254, 3), -1);
    EXPECT_EQ(SequenceDistance(0, 255), 1);
}

// Gives each test a fresh pool of eight PDUs and one empty store. The store is freed before the
// pool is counted, since the count must be back at eight, and the pool closes before the OSA layer
// beneath it.
class Store : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(OSAInit());
        ASSERT_TRUE(PDUFirstInit(8, 1600));
    }
    void TearDown() override {
        StoreFree(&store_);
        EXPECT_EQ(PDUGetFreeCount(), 8u); // nothing held
        PDUClose();
        OSAClose();
    }
    // The caller owns the returned reference and must drop it, or the count in TearDown falls
    // short. The check is an EXPECT because an ASSERT cannot be used in a function that returns a
    // value.
    static PDU_HANDLE pdu_of(const Bytes& data) {
        PDU_HANDLE pdu = ApduNewPdu(data.data(), static_cast<uint32_t>(data.size()));
        EXPECT_NE(pdu, PDU_NO_HANDLE);
        return pdu;
    }
    TSM_STORE store_{};
};

// The room is the receiver's limit; it is claimed as segments come, and a
// segment that does not fit changes nothing.
TEST_F(Store, ReassemblyGrowsUpToItsCapacity) {
    StoreOpen(&store_, 250, 100);
    EXPECT_EQ(store_.msg, nullptr);
    Bytes expected;
    for (uint8_t n = 0; n < 2; ++n) {
        Bytes seg(100, n);
        PDU_HANDLE pdu = pdu_of(seg);
        EXPECT_TRUE(StoreAdd(&store_, pdu));
        PDUDereference(pdu);
        expected.insert(expected.end(), seg.begin(), seg.end());
    }
    // 200 of the 250 octets are taken, so 51 more would make 251 and are refused, while 50 fill
    // the room exactly.
    PDU_HANDLE big = pdu_of(Bytes(51, 9));
    EXPECT_FALSE(StoreAdd(&store_, big));
    PDUDereference(big);
    PDU_HANDLE fits = pdu_of(Bytes(50, 7));
    EXPECT_TRUE(StoreAdd(&store_, fits));
    PDUDereference(fits);
    expected.insert(expected.end(), 50, 7);
    EXPECT_LE(OSAGetAllocSize(store_.msg), kStoreHead + 250);
    // Releasing hands the buffer to the test, which therefore frees it itself; the fixture's later
    // StoreFree must not touch it again.
    void* msg = StoreRelease(&store_);
    ASSERT_NE(msg, nullptr);
    ASSERT_EQ(OSAGetDataSize(msg), kStoreHead + expected.size());
    auto* data = static_cast<uint8_t*>(msg) + kStoreHead;
    EXPECT_EQ(Bytes(data, data + expected.size()), expected);
    OSAFreePipeBuf(msg);
}

// All reassemblies share one bound, so a flood of first segments holds no
// more than it; a segment beyond it still fits its own transaction's limit
// (the caller tells the two apart), and what is handed on or freed no longer
// counts.
TEST_F(Store, ReassembliesShareOneBound) {
    // Twelve stores ask for 100 octets each against a bound of 1000: ten succeed and two are
    // refused, although each has a limit of its own of 10000.
    StoreSetSharedRoom(1000);
    TSM_STORE stores[12] = {};
    PDU_HANDLE seg = pdu_of(Bytes(100, 1));
    size_t opened = 0;
    for (TSM_STORE& s : stores) {
        StoreOpen(&s, 10000, 100);
        if (StoreAdd(&s, seg))
            ++opened;
        else
            EXPECT_TRUE(StoreFits(&s, seg));
    }
    PDUDereference(seg);
    EXPECT_EQ(opened, 10u);
    EXPECT_EQ(StoreSharedRoomUsed(), 1000u);
    StoreFree(&stores[0]);
    EXPECT_EQ(StoreSharedRoomUsed(), 900u);
    OSAFreePipeBuf(StoreRelease(&stores[1]));
    EXPECT_EQ(StoreSharedRoomUsed(), 800u);
    // This also passes over stores already freed, released or refused; none of them may be
    // deducted a second time, or the sum would not end at 0.
    for (TSM_STORE& s : stores)
        StoreFree(&s);
    EXPECT_EQ(StoreSharedRoomUsed(), 0u);
    // The bound is shared by the whole process, so it is lifted again for the tests that follow.
    StoreSetSharedRoom(UINT32_MAX);
}

TEST_F(Store, CutsSegmentsFromAnyPosition) {
    Bytes data(250);
    // Each octet equals its offset, so the first octet of a cut segment tells where the cut began.
    std::iota(data.begin(), data.end(), uint8_t{0});
    void* msg = OSAAllocPipeBuf(kStoreHead + 250);
    std::copy(data.begin(), data.end(), static_cast<uint8_t*>(msg) + kStoreHead);
    StoreHold(&store_, msg, 250, 100);
    // 250 octets in pieces of 100 round up to three segments.
    EXPECT_EQ(StoreSegmentsLeft(&store_), 3u);
    StorePosition(&store_, 1);
    EXPECT_EQ(StoreSegmentsLeft(&store_), 2u);
    // Starts as true so that the false expected after the first cut proves that StoreCut writes
    // it.
    bool last = true;
    PDU_HANDLE second = StoreCut(&store_, &last);
    EXPECT_FALSE(last);
    EXPECT_EQ(PDUGetDataSize(second), 100);
    EXPECT_EQ(PDUGetDataPtr(second)[0], 100);
    // Each cut moves the position on: the second segment covers offsets 100 to 199, and this one
    // the remaining 50, 200 to 249.
    PDU_HANDLE third = StoreCut(&store_, &last);
    EXPECT_TRUE(last);
    EXPECT_EQ(PDUGetDataSize(third), 50);
    EXPECT_EQ(PDUGetDataPtr(third)[49], 249);
    PDUDereference(second);
    PDUDereference(third);
    // The position counts segments, not octets.
    StorePosition(&store_, 300); // beyond the data: nothing left
    EXPECT_EQ(StoreSegmentsLeft(&store_), 0u);
}

} // namespace
