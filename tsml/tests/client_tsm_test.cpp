// The client transaction machine of the real service: the test application
// sends requests on the pipe, a device played by the test on UDP answers.
#include <chrono>

#include "tsm_fixture.h"

namespace {

using namespace tsmltest;
using namespace std::chrono_literals;

// Runs client transactions on record 0 from request to confirmation and checks both ends: the
// APDUs that reach the device and the term code the application gets. send_request puts a request
// on the pipe, takes the first frame on UDP and keeps its invoke ID in invoke_, which the tests
// then write into the device's replies. confirmation takes the outcome from the pipe and matches
// it against id_. A reply meant for a transaction can therefore be built only after send_request
// has returned, and a test collects the confirmation before it uses the record again.
const Bytes kReadRequest{0x0C, 0x02, 0x00, 0x00, 0x01, 0x19, 0x4D};

// Builds a segmented ComplexACK: 0x38 is the PDU type with the segmented bit and 0x04 says that
// more follow, so an inner segment starts with 0x3C and the last one with 0x38. The header takes
// five octets, so 123 octets of data fill a maximum APDU of 128 exactly.
Bytes answer_segment(uint8_t invoke, uint8_t sequence, uint8_t window, bool more,
                     const Bytes& data) {
    const uint8_t first = 0x38 | (more ? 0x04 : 0);
    return concat({first, invoke, sequence, window, kReadProperty}, data);
}

class ClientTsm : public TsmFixture {
protected:
    // Sends a ReadProperty request on client record 0 and returns the APDU
    // the device received; empty when either failed.
    Bytes send_request(const RequestParams& p = {}, const Bytes& data = kReadRequest) {
        // A new ID for each request is what tells its confirmation from one of an earlier
        // transaction, as the record index stays 0.
        ++id_;
        const Bytes msg = transaction_request(HIGH_REQ_CONF_SERV, 0, id_, own_, peer_.address(),
                                              kReadProperty, data, p);
        if (app_->status(msg) != TSML_STATUS_OK)
            return {};
        auto r = peer_.receive();
        // Four octets are the header of an unsegmented confirmed request; the invoke ID stands at
        // octet 2 in the segmented form too. Of a request sent in segments this returns the first
        // segment alone, and the test has to receive the others itself.
        if (!r || !r->expecting_reply || r->apdu.size() < 4)
            return {};
        invoke_ = r->apdu[2];
        return r->apdu;
    }
    std::optional<Message> confirmation(std::chrono::milliseconds limit = 3s) {
        auto m = app_->next(LOW_REQ_CONFIRMATION, limit);
        // A confirmation of another record or an earlier request is taken off the queue and
        // reported as none, so a stale message fails the test instead of passing for the current
        // result.
        if (m && (m->head.tsm_index != 0 || m->head.tsm_id != id_))
            return std::nullopt;
        return m;
    }
    uint32_t id_ = 0;
    uint8_t invoke_ = 0;
};

TEST_F(ClientTsm, AnswersEndTheTransactionWithTheirCodes) {
    struct Case {
        const char* what;
        Bytes answer; // invoke ID at octet 1 filled in
        uint16_t code;
        Bytes data;
    };
    const Case cases[] = {
        {"ComplexACK", {0x30, 0, kReadProperty, 0x3E, 0x44, 0x3F}, 0, {0x3E, 0x44, 0x3F}},
        {"SimpleACK", {0x20, 0, kReadProperty}, 0, {}},
        {"SimpleACK of another service", {0x20, 0, 15}, 12, {}},
        {"ComplexACK of another service", {0x30, 0, 14, 0x01}, 12, {0x01}},
        {"Error", {0x50, 0, kReadProperty, 0x91, 1, 0x91, 31}, 1, {0x91, 1, 0x91, 31}},
        {"Reject", {0x60, 0, 4}, 2, {4}},
        {"Abort", {0x71, 0, 5}, 3, {5}},
    };
    for (const Case& c : cases) {
        const Bytes sent = send_request();
        // 0x02 is a confirmed request that accepts a segmented answer. In 0x05 the upper half
        // leaves the maximum segments unspecified and the lower half is the code for an APDU of
        // 1476 octets.
        ASSERT_EQ(sent, concat({0x02, 0x05, invoke_, kReadProperty}, kReadRequest)) << c.what;
        Bytes answer = c.answer;
        answer[1] = invoke_;
        ASSERT_TRUE(to_service(answer));
        auto m = confirmation();
        ASSERT_TRUE(m) << c.what;
        EXPECT_EQ(m->confirm().term_code, c.code) << c.what;
        EXPECT_EQ(m->data, c.data) << c.what;
    }
    // The totals cover the loop as a whole: seven cases give seven requests, seven frames out and
    // seven answers in, and one of those answers is an Abort. A retry during the loop would raise
    // the count of PDUs sent.
    const auto counts = counters();
    ASSERT_EQ(counts.size(), 21u);
    EXPECT_EQ(counts[2], 7u); // answers received
    EXPECT_EQ(counts[3], 7u); // PDUs sent
    EXPECT_EQ(counts[4], 7u); // requests
    EXPECT_EQ(counts[5], 1u); // the Abort received
}

// The maximum APDU length and the answers longer than it.
TEST_F(ClientTsm, AnswerLongerThanAccepted) {
    RequestParams p;
    p.max_apdu = 128;
    const Bytes sent = send_request(p);
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent[1], 0x01); // no maximum segments: that field is not configured
    // Three header octets and 126 of data make 129, one more than the 128 the request announced.
    ASSERT_TRUE(to_service(concat({0x30, invoke_, kReadProperty}, Bytes(126, 0))));
    // The client aborts towards the server with reason 1, buffer overflow; the server bit is
    // clear, hence 0x70 and not 0x71.
    EXPECT_EQ(from_service(), (Bytes{0x70, invoke_, 1}));
    auto m = confirmation();
    ASSERT_TRUE(m);
    EXPECT_EQ(m->confirm().term_code, 76);
}

TEST_F(ClientTsm, RetriesThenNoAnswer) {
    RequestParams p;
    p.retries = 3;
    p.apdu_timeout = 200;
    const Bytes first = send_request(p);
    ASSERT_FALSE(first.empty());
    auto last = std::chrono::steady_clock::now();
    for (int retry = 0; retry < 3; ++retry) {
        EXPECT_EQ(from_service(), first) << retry;
        const auto now = std::chrono::steady_clock::now();
        // The lower bound is 150 ms for a timeout of 200 ms, which leaves room for the delay
        // between the sending of a frame and the moment the test takes its time.
        EXPECT_GE(now - last, 150ms) << retry;
        last = now;
    }
    // The third retry has just gone out, so its own timeout must still run: nothing may reach the
    // application in the first 100 ms. Code 11 comes after that wait, and no fourth retry follows
    // it.
    EXPECT_TRUE(app_->quiet(100ms));
    auto m = confirmation();
    ASSERT_TRUE(m);
    EXPECT_EQ(m->confirm().term_code, 11);
    EXPECT_GE(std::chrono::steady_clock::now() - last, 150ms);
    EXPECT_TRUE(peer_.quiet(10ms));
}

// Segments in windows of three: one out of order and a repeated one are
// answered with a negative SegmentACK for the last one taken.
TEST_F(ClientTsm, SegmentedAnswerIsReassembled) {
    RequestParams p;
    p.max_apdu = 128;
    ASSERT_FALSE(send_request(p).empty());
    Bytes parts[6];
    // Five full segments and a short last one: 5 * 123 + 40 = 655 octets. The pattern is given the
    // segment's index, so that the comparison at the end can tell the segments apart.
    for (uint8_t i = 0; i < 6; ++i)
        parts[i] = pattern(i < 5 ? 123 : 40, i);
    auto send = [&](uint8_t sequence) {
        ASSERT_TRUE(
            to_service(answer_segment(invoke_, sequence, 3, sequence < 5, parts[sequence])));
    };
    // The first segment is acknowledged on its own, and this SegmentACK opens the window for 1 to
    // 3.
    send(0);
    EXPECT_EQ(from_service(), (Bytes{0x40, invoke_, 0, 3}));
    send(1);
    // Segment 2 is left out. The negative SegmentACK (0x42) names 1, the last one in order, and
    // the window starts again behind it: 2, 3 and 4 are taken before the next positive one.
    // Segment 3 has to be sent again, as its early copy was not kept.
    send(3);
    EXPECT_EQ(from_service(), (Bytes{0x42, invoke_, 1, 3}));
    send(2);
    send(3);
    send(4);
    EXPECT_EQ(from_service(), (Bytes{0x40, invoke_, 4, 3}));
    // Segment 4 was already taken, so its repeat is answered at once and must not be added to the
    // data a second time.
    send(4);
    EXPECT_EQ(from_service(), (Bytes{0x42, invoke_, 4, 3}));
    // The last segment is acknowledged although its window of three is not full.
    send(5);
    EXPECT_EQ(from_service(), (Bytes{0x40, invoke_, 5, 3}));
    auto m = confirmation();
    ASSERT_TRUE(m);
    EXPECT_EQ(m->confirm().term_code, 0);
    Bytes whole;
    for (const Bytes& part : parts)
        whole = concat(whole, part);
    EXPECT_EQ(m->data, whole);
}

// 260 segments of 45 octets in windows of 32: the sequence numbers wrap
// from 255 to 0 and are taken in order.
TEST_F(ClientTsm, SequenceNumbersWrap) {
    RequestParams p;
    p.max_apdu = 50;
    p.max_segments = 300;
    p.window_size = 32;
    p.segment_timeout = 1000;
    ASSERT_FALSE(send_request(p).empty());
    Bytes whole;
    for (uint32_t n = 0; n < 260; ++n) {
        const Bytes part = pattern(45, static_cast<uint8_t>(n));
        whole = concat(whole, part);
        // The cast keeps the low eight bits: segment 255 is followed by 256 with sequence number
        // 0, and the last one, 259, carries 3.
        const uint8_t sequence = static_cast<uint8_t>(n);
        ASSERT_TRUE(to_service(answer_segment(invoke_, sequence, 32, n < 259, part)));
        // Segment 0 is acknowledged alone and then each 32nd one, at 32, 64 and so on to 256,
        // where the sequence number is 0 again. 259 is acknowledged as the last. In between no
        // SegmentACK is due, so waiting for one would block the loop.
        if (n % 32 == 0 || n == 259) {
            ASSERT_EQ(from_service(), (Bytes{0x40, invoke_, sequence, 32})) << n;
        }
    }
    auto m = confirmation();
    ASSERT_TRUE(m);
    EXPECT_EQ(m->confirm().term_code, 0);
    EXPECT_EQ(m->data, whole);
}

// The room is two segments of 123 octets: the third segment ends the
// transaction wherever it stands; a request that takes no segmented answer
// has no room even for the first.
TEST_F(ClientTsm, SegmentsBeyondTheRoom) {
    struct Case {
        const char* what;
        uint8_t window;
        bool more;
    };
    RequestParams p;
    p.max_apdu = 128;
    p.max_segments = 2;
    for (const Case& c : {Case{"inside the window", 4, true}, Case{"last of the window", 2, true},
                          Case{"last of all", 4, false}}) {
        ASSERT_FALSE(send_request(p).empty()) << c.what;
        const Bytes part = pattern(123);
        ASSERT_TRUE(to_service(answer_segment(invoke_, 0, c.window, true, part)));
        EXPECT_EQ(from_service(), (Bytes{0x40, invoke_, 0, c.window})) << c.what;
        // No SegmentACK is read after this segment: with a window of 2 or 4 behind segment 0 none
        // is due yet. The next frame from the service has to be the Abort.
        ASSERT_TRUE(to_service(answer_segment(invoke_, 1, c.window, true, part)));
        ASSERT_TRUE(to_service(answer_segment(invoke_, 2, c.window, c.more, part)));
        EXPECT_EQ(from_service(), (Bytes{0x70, invoke_, 1})) << c.what;
        auto m = confirmation();
        ASSERT_TRUE(m) << c.what;
        EXPECT_EQ(m->confirm().term_code, 75) << c.what;
    }
    // The segment of 105 octets fits the maximum APDU of 128, so its length is not what ends the
    // transaction. The Abort carries reason 0 and the application gets 70 instead of 75.
    p.segmented_accepted = 0;
    p.max_segments = 0;
    ASSERT_FALSE(send_request(p).empty());
    ASSERT_TRUE(to_service(answer_segment(invoke_, 0, 2, true, pattern(100))));
    EXPECT_EQ(from_service(), (Bytes{0x70, invoke_, 0}));
    auto m = confirmation();
    ASSERT_TRUE(m);
    EXPECT_EQ(m->confirm().term_code, 70);
}

// A request of five 44-octet segments (maximum APDU 50) in the windows the
// device's SegmentACKs give, then its answer.
TEST_F(ClientTsm, SegmentedRequestInWindows) {
    RequestParams p;
    p.max_apdu = 50;
    p.window_size = 3;
    const Bytes request = pattern(200);
    // 200 octets in pieces of 44 give four full segments and one of 24. Each has a header of six
    // octets, so a full one is exactly 50 long.
    const Bytes first = send_request(p, request);
    ASSERT_EQ(first.size(), 50u);
    EXPECT_EQ(Bytes(first.begin(), first.begin() + 6),
              (Bytes{0x0E, 0x00, invoke_, 0, 3, kReadProperty}));
    Bytes got(first.begin() + 6, first.end());
    auto take = [&](uint8_t sequence, bool more) {
        // 0x0E marks a segment with more to follow and 0x0A the last one. The window octet stays
        // at the proposed 3, whatever window the device has granted.
        const Bytes s = from_service();
        ASSERT_GT(s.size(), 6u) << int{sequence};
        EXPECT_EQ(Bytes(s.begin(), s.begin() + 6),
                  (Bytes{static_cast<uint8_t>(more ? 0x0E : 0x0A), 0x00, invoke_, sequence, 3,
                         kReadProperty}));
        got.insert(got.end(), s.begin() + 6, s.end());
    };
    // The device acknowledges segment 0 and grants a window of 2, so 1 and 2 follow. The next
    // SegmentACK grants 4, but only 3 and 4 are left.
    ASSERT_TRUE(to_service({0x41, invoke_, 0, 2}));
    take(1, true);
    take(2, true);
    ASSERT_TRUE(to_service({0x41, invoke_, 2, 4}));
    take(3, true);
    take(4, false);
    EXPECT_EQ(got, request);
    ASSERT_TRUE(to_service({0x41, invoke_, 4, 4}));
    // All segments are acknowledged now, and the service must wait for the answer without sending
    // anything again.
    EXPECT_TRUE(peer_.quiet(100ms));
    ASSERT_TRUE(to_service({0x20, invoke_, kReadProperty}));
    auto m = confirmation();
    ASSERT_TRUE(m);
    EXPECT_EQ(m->confirm().term_code, 0);
}

TEST_F(ClientTsm, UnacknowledgedSegmentedRequestGivesUp) {
    RequestParams p;
    p.max_apdu = 50;
    p.retries = 1;
    p.segment_timeout = 200;
    const Bytes first = send_request(p, pattern(200));
    ASSERT_FALSE(first.empty());
    // With one retry the first segment goes out twice and none of the later ones does; after the
    // second timeout the confirmation carries code 72.
    EXPECT_EQ(from_service(), first);
    auto m = confirmation();
    ASSERT_TRUE(m);
    EXPECT_EQ(m->confirm().term_code, 72);
}

// The confirmation comes before the ReqACK; the transaction is then over.
TEST_F(ClientTsm, AbortByTheApplication) {
    ASSERT_FALSE(send_request().empty());
    const Bytes abort = record_message(HIGH_REQ_ABORT_CLI, 0, id_, {7});
    EXPECT_EQ(app_->status(abort), TSML_STATUS_OK);
    // A limit of zero proves the order: the confirmation must already be there when the status of
    // the abort has been read.
    auto m = confirmation(0ms);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->confirm().term_code, 10);
    EXPECT_EQ(from_service(), (Bytes{0x70, invoke_, 7}));
    // The record holds no transaction any more, so the same abort is refused, and the late
    // SimpleACK below must not produce a second confirmation.
    EXPECT_EQ(app_->status(abort), TSML_STATUS_BAD_TSM);
    ASSERT_TRUE(to_service({0x20, invoke_, kReadProperty}));
    EXPECT_TRUE(app_->quiet(150ms));
}

// An answer the transaction's state does not take ends it with an Abort to
// the server.
TEST_F(ClientTsm, AnswersTheStateDoesNotTake) {
    RequestParams no_segments;
    // Segmentation 3 means that the client supports none, neither sending nor receiving.
    no_segments.segmentation = 3;
    RequestParams small;
    small.max_apdu = 50;
    struct Case {
        const char* what;
        RequestParams params;
        Bytes request;
        Bytes first;  // sent before the answer, invoke ID at octet 1
        Bytes answer; // invoke ID at octet 1
        uint8_t reason;
        uint16_t code;
    };
    const Case cases[] = {
        {"segments to a client that takes none",
         no_segments,
         kReadRequest,
         {},
         answer_segment(0, 0, 2, true, {1}),
         4,
         74},
        {"a first segment numbered 1",
         {},
         kReadRequest,
         {},
         answer_segment(0, 1, 2, true, {1}),
         2,
         73},
        {"SimpleACK before the request was sent", small, pattern(200), {}, {0x20, 0, 12}, 2, 73},
        {"SimpleACK amid the segments",
         {},
         kReadRequest,
         answer_segment(0, 0, 2, true, {1}),
         {0x20, 0, 12},
         2,
         73},
    };
    for (const Case& c : cases) {
        ASSERT_FALSE(send_request(c.params, c.request).empty()) << c.what;
        if (!c.first.empty()) {
            Bytes first = c.first;
            // The table is built before the invoke ID is known, so the ID is written into a copy
            // of each PDU after send_request.
            first[1] = invoke_;
            ASSERT_TRUE(to_service(first));
            EXPECT_EQ(from_service(), (Bytes{0x40, invoke_, 0, 2})) << c.what;
        }
        Bytes answer = c.answer;
        answer[1] = invoke_;
        ASSERT_TRUE(to_service(answer));
        EXPECT_EQ(from_service(), (Bytes{0x70, invoke_, c.reason})) << c.what;
        auto m = confirmation();
        ASSERT_TRUE(m) << c.what;
        EXPECT_EQ(m->confirm().term_code, c.code) << c.what;
    }
}

TEST_F(ClientTsm, AcknowledgementsWithoutTransaction) {
    // This test sends no request, so none of these invoke IDs belongs to a transaction. A
    // segmented ComplexACK and a SegmentACK are answered with an Abort of reason 2, while a
    // SimpleACK is dropped without a reply.
    ASSERT_TRUE(to_service(answer_segment(99, 0, 2, true, {1})));
    EXPECT_EQ(from_service(), (Bytes{0x70, 99, 2}));
    ASSERT_TRUE(to_service({0x41, 98, 0, 2}));
    EXPECT_EQ(from_service(), (Bytes{0x70, 98, 2}));
    ASSERT_TRUE(to_service({0x20, 97, kReadProperty}));
    EXPECT_TRUE(peer_.quiet(150ms));
}

TEST_F(ClientTsm, RequestsTheServiceRefuses) {
    RequestParams small;
    small.max_apdu = 50;
    NADDRESS broadcast = peer_.address();
    // A MAC length of zero is what makes the address a broadcast; the network stays that of the
    // device.
    broadcast.mac_len = 0;
    std::memset(broadcast.mac, 0, sizeof broadcast.mac);
    struct Case {
        const char* what;
        Bytes msg;
        uint16_t status;
    };
    const Case cases[] = {
        {"unconfirmed, longer than the maximum APDU",
         transaction_request(HIGH_REQ_UNCONF_SERV, 0, 1, own_, peer_.address(), 8, Bytes(49, 0),
                             small),
         TSML_STATUS_REQUEST_TOO_LONG},
        {"confirmed to a broadcast",
         transaction_request(HIGH_REQ_CONF_SERV, 0, 1, own_, broadcast, kReadProperty, {}),
         TSML_STATUS_INVALID},
        {"maximum APDU below 50",
         transaction_request(HIGH_REQ_CONF_SERV, 0, 1, own_, peer_.address(), kReadProperty, {},
                             RequestParams{.max_apdu = 49}),
         TSML_STATUS_INVALID},
        {"abort of a record without transaction", record_message(HIGH_REQ_ABORT_CLI, 1, 0, {1}),
         TSML_STATUS_BAD_TSM},
    };
    for (const Case& c : cases)
        EXPECT_EQ(app_->status(c.msg), c.status) << c.what;
    // Checked before the accepted request below, whose frame would otherwise hide whether a
    // refused one had gone out.
    EXPECT_TRUE(peer_.quiet(50ms));
    // The counterpart of the first case: two header octets and 48 of data make exactly 50 and
    // pass, while 49 of data make 51.
    EXPECT_EQ(app_->status(transaction_request(HIGH_REQ_UNCONF_SERV, 0, 1, own_, peer_.address(), 8,
                                               Bytes(48, 1), small)),
              TSML_STATUS_OK);
    EXPECT_EQ(from_service(), concat({0x10, 8}, Bytes(48, 1)));
}

} // namespace
