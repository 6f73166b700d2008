// The server transaction machine of the real service: a device played by the
// test on UDP sends requests, the test application answers them on the pipe.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "tsm_fixture.h"
#include "tsml_ioctl_codes.h"

namespace {

using namespace tsmltest;
using namespace std::chrono_literals;

constexpr uint8_t kSegmented = 0x08;
constexpr uint8_t kMoreFollows = 0x04;
constexpr uint8_t kAcceptsSegments = 0x02;
constexpr uint8_t kUpTo1476 = 0x05; // maximum segments unspecified
constexpr uint8_t kWriteProperty = 15;
const Bytes kReadRequest{0x0C, 0x02, 0x00, 0x00, 0x01, 0x19, 0x4D};

Bytes request(uint8_t invoke, uint8_t choice, const Bytes& data = kReadRequest,
              uint8_t limits = kUpTo1476, uint8_t flags = kAcceptsSegments) {
    return concat({flags, limits, invoke, choice}, data);
}

Bytes request_segment(uint8_t invoke, uint8_t sequence, uint8_t window, bool more,
                      const Bytes& data) {
    const uint8_t flags = kSegmented | kAcceptsSegments | (more ? kMoreFollows : 0);
    return concat({flags, kUpTo1476, invoke, sequence, window, kReadProperty}, data);
}

Bytes segment_ack(uint8_t invoke, uint8_t sequence, uint8_t window) {
    return {0x40, invoke, sequence, window};
}

class ServerTsm : public TsmFixture {
protected:
    // The request reaches the application; nullopt when it did not.
    std::optional<Message> delivered(const Bytes& apdu) {
        if (!to_service(apdu, true))
            return std::nullopt;
        return app_->next(LOW_REQ_CONF_SERV_IND);
    }
    uint16_t answer(const Message& m, uint16_t code, const Bytes& data) {
        return app_->status(record_message(code, m.head.tsm_index, m.head.tsm_id, data));
    }
    uint16_t release(const Message& m, uint16_t code = HIGH_REQ_SRV_RELEASE) {
        return app_->status(release_message(code, m.head.tsm_index, m.head.tsm_id));
    }
    bool all_records_free() {
        return plxtest::wait_until([&] { return free_server_records() == 2; }, 2s);
    }
};

// An empty positive answer is a ComplexACK without parameters for a service
// that returns data, and a SimpleACK for one that does not; a repeated
// request meanwhile reaches nobody.
TEST_F(ServerTsm, EmptyPositiveAnswers) {
    struct Case {
        uint8_t invoke;
        uint8_t choice;
        Bytes sent;
    };
    for (const Case& c : {Case{1, kReadProperty, {0x30, 1, kReadProperty}},
                          Case{2, kWriteProperty, {0x20, 2, kWriteProperty}}}) {
        auto ind = delivered(request(c.invoke, c.choice));
        ASSERT_TRUE(ind) << int{c.choice};
        const TSML_TRANS_PARAMS p = ind->params();
        EXPECT_EQ(p.service_choice, c.choice);
        EXPECT_EQ(p.tsm_state, 48);
        EXPECT_EQ(p.max_apdu, 1476u);
        EXPECT_EQ(p.segmented_accepted, 1);
        EXPECT_EQ(p.max_segments, 0u);
        EXPECT_EQ(p.apdu_timeout, 400u);
        EXPECT_EQ(p.peer_addr.mac_len, 6);
        EXPECT_EQ(0, std::memcmp(p.peer_addr.mac, peer_.address().mac, 6));
        EXPECT_EQ(0, std::memcmp(p.own_addr.mac, own_.mac, 6));
        EXPECT_EQ(ind->data, kReadRequest);
        ASSERT_TRUE(to_service(request(c.invoke, c.choice), true));
        EXPECT_TRUE(app_->quiet(150ms));
        EXPECT_EQ(answer(*ind, HIGH_REQ_CONF_SERV_RESPONSE, {}), TSML_STATUS_OK);
        EXPECT_EQ(from_service(), c.sent);
    }
    EXPECT_TRUE(all_records_free());
}

TEST_F(ServerTsm, ErrorRejectAndAbortAnswers) {
    struct Case {
        uint16_t code;
        Bytes wrong;
        Bytes right;
        Bytes sent; // after the type and invoke ID
    };
    const Case cases[] = {
        {HIGH_REQ_ERROR,
         {0x91, 2, 0x91},
         {0x91, 2, 0x91, 0x20},
         {0x50, kReadProperty, 0x91, 2, 0x91, 0x20}},
        {HIGH_REQ_REJECT, {}, {4}, {0x60, 4}},
        {HIGH_REQ_ABORT_SRV, {5, 5}, {5}, {0x71, 5}},
    };
    uint8_t invoke = 10;
    for (const Case& c : cases) {
        auto ind = delivered(request(++invoke, kReadProperty));
        ASSERT_TRUE(ind) << c.code;
        EXPECT_EQ(answer(*ind, c.code, c.wrong), TSML_STATUS_INVALID) << c.code;
        EXPECT_EQ(answer(*ind, c.code, c.right), TSML_STATUS_OK) << c.code;
        Bytes expected = c.sent;
        expected.insert(expected.begin() + 1, invoke);
        EXPECT_EQ(from_service(), expected) << c.code;
    }
    // An error longer than the requester takes (50 octets) is refused.
    auto ind = delivered(request(++invoke, kReadProperty, kReadRequest, 0x00));
    ASSERT_TRUE(ind);
    EXPECT_EQ(ind->params().max_apdu, 50u);
    Bytes error = concat({0x91, 2, 0x91, 0x20}, Bytes(44, 0));
    EXPECT_EQ(answer(*ind, HIGH_REQ_ERROR, error), TSML_STATUS_RESPONSE_TOO_LONG);
    error.pop_back();
    EXPECT_EQ(answer(*ind, HIGH_REQ_ERROR, error), TSML_STATUS_OK);
    EXPECT_EQ(from_service().size(), 3 + error.size());
    EXPECT_TRUE(all_records_free());
}

// The requester gets an Abort and the application 0x0600; the record then
// only waits for its release, so the repeated request starts a new one.
TEST_F(ServerTsm, ApplicationThatNeverAnswers) {
    const auto sent = std::chrono::steady_clock::now();
    auto ind = delivered(request(7, kReadProperty));
    ASSERT_TRUE(ind);
    EXPECT_EQ(from_service(), (Bytes{0x71, 7, 0}));
    EXPECT_GE(std::chrono::steady_clock::now() - sent, 350ms);
    auto abort = app_->next(LOW_REQ_ABORT);
    ASSERT_TRUE(abort);
    EXPECT_EQ(abort->head.tsm_index, ind->head.tsm_index);
    EXPECT_EQ(abort->head.tsm_id, ind->head.tsm_id);
    EXPECT_EQ(abort->data, Bytes{0});
    auto again = delivered(request(7, kReadProperty));
    ASSERT_TRUE(again);
    EXPECT_NE(again->head.tsm_index, ind->head.tsm_index);
    EXPECT_EQ(answer(*ind, HIGH_REQ_CONF_SERV_RESPONSE, {0x3E, 0x3F}), TSML_STATUS_NO_TRANSACTION);
    EXPECT_EQ(release(*ind), TSML_STATUS_OK);
    EXPECT_EQ(release(*ind), TSML_STATUS_BAD_TSM);
    EXPECT_EQ(answer(*again, HIGH_REQ_CONF_SERV_RESPONSE, {0x3E, 0x3F}), TSML_STATUS_OK);
    EXPECT_EQ(from_service(), (Bytes{0x30, 7, kReadProperty, 0x3E, 0x3F}));
    EXPECT_TRUE(all_records_free());
}

// A SegmentACK from the client while the application answers is a protocol
// error; an Abort is passed on. Either ends the transaction for both sides.
TEST_F(ServerTsm, ClientPdusWhileTheAnswerIsAwaited) {
    struct Case {
        Bytes pdu;
        Bytes to_requester;
        uint8_t reason;
    };
    uint8_t invoke = 50;
    for (const Case& c : {Case{{0x40, 0, 0, 1}, {0x71, 0, 2}, 2}, Case{{0x70, 0, 6}, {}, 6}}) {
        auto ind = delivered(request(++invoke, kReadProperty));
        ASSERT_TRUE(ind);
        Bytes pdu = c.pdu;
        pdu[1] = invoke;
        ASSERT_TRUE(to_service(pdu));
        Bytes expected = c.to_requester;
        if (!expected.empty())
            expected[1] = invoke;
        EXPECT_EQ(from_service(expected.empty() ? 200ms : 3000ms), expected);
        auto abort = app_->next(LOW_REQ_ABORT);
        ASSERT_TRUE(abort);
        EXPECT_EQ(abort->data, Bytes{c.reason});
        EXPECT_EQ(answer(*ind, HIGH_REQ_CONF_SERV_RESPONSE, {}), TSML_STATUS_NO_TRANSACTION);
        EXPECT_EQ(release(*ind), TSML_STATUS_OK);
    }
    EXPECT_TRUE(all_records_free());
}

// An answer longer than the requester takes goes out in windows that its
// SegmentACKs move; one outside the window is ignored.
TEST_F(ServerTsm, SegmentedAnswerInWindows) {
    auto ind = delivered(request(11, kReadProperty, kReadRequest, 0x31)); // 8 segments, 128
    ASSERT_TRUE(ind);
    EXPECT_EQ(ind->params().max_apdu, 128u);
    EXPECT_EQ(ind->params().max_segments, 8u);
    const Bytes answer_data = pattern(400);
    ASSERT_EQ(answer(*ind, HIGH_REQ_CONF_SERV_RESPONSE, answer_data), TSML_STATUS_OK);
    Bytes got;
    auto take = [&](uint8_t sequence, bool more) {
        auto r = peer_.receive();
        ASSERT_TRUE(r) << int{sequence};
        EXPECT_TRUE(r->expecting_reply);
        const uint8_t first = kSegmented | (more ? kMoreFollows : 0) | 0x30;
        ASSERT_EQ(Bytes(r->apdu.begin(), r->apdu.begin() + 5),
                  (Bytes{first, 11, sequence, 4, kReadProperty}));
        got.insert(got.end(), r->apdu.begin() + 5, r->apdu.end());
    };
    take(0, true);
    ASSERT_TRUE(to_service(segment_ack(11, 0, 2)));
    take(1, true);
    take(2, true);
    ASSERT_TRUE(to_service(segment_ack(11, 7, 2)));
    EXPECT_TRUE(peer_.quiet(100ms));
    ASSERT_TRUE(to_service(segment_ack(11, 2, 4)));
    take(3, false);
    EXPECT_EQ(got, answer_data);
    EXPECT_EQ(free_server_records(), 1u);
    ASSERT_TRUE(to_service(segment_ack(11, 3, 4)));
    EXPECT_TRUE(all_records_free());
}

TEST_F(ServerTsm, UnacknowledgedSegmentIsSentAgainThenGivenUp) {
    auto ind = delivered(request(12, kReadProperty, kReadRequest, 0x31));
    ASSERT_TRUE(ind);
    ASSERT_EQ(answer(*ind, HIGH_REQ_CONF_SERV_RESPONSE, pattern(400)), TSML_STATUS_OK);
    const Bytes first = from_service();
    ASSERT_EQ(first.size(), 128u);
    EXPECT_EQ(from_service(), first); // one retry
    EXPECT_TRUE(peer_.quiet(400ms));
    EXPECT_TRUE(all_records_free());
}

// The answer itself was taken (status 0) even though an Abort goes out in its
// place.
TEST_F(ServerTsm, SegmentedAnswerTheRequesterCannotTake) {
    struct Case {
        const char* what;
        uint8_t flags;
        uint8_t limits;
        uint8_t reason;
    };
    uint8_t invoke = 20;
    for (const Case& c : {Case{"takes 4 segments, needs 5", kAcceptsSegments, 0x21, 1},
                          Case{"takes no segments", 0, 0x01, 4}}) {
        auto ind = delivered(request(++invoke, kReadProperty, kReadRequest, c.limits, c.flags));
        ASSERT_TRUE(ind) << c.what;
        EXPECT_EQ(answer(*ind, HIGH_REQ_CONF_SERV_RESPONSE, pattern(500)), TSML_STATUS_OK);
        EXPECT_EQ(from_service(), (Bytes{0x71, invoke, c.reason})) << c.what;
    }
    EXPECT_TRUE(all_records_free());
}

// Windows of the requester's segments, a segment out of order, and a
// repeated last segment while the application answers.
TEST_F(ServerTsm, SegmentedRequestIsReassembled) {
    const Bytes parts[] = {pattern(100, 1), pattern(100, 2), pattern(100, 3), pattern(30, 4)};
    ASSERT_TRUE(to_service(request_segment(21, 0, 2, true, parts[0]), true));
    EXPECT_EQ(from_service(), (Bytes{0x41, 21, 0, 2}));
    ASSERT_TRUE(to_service(request_segment(21, 1, 2, true, parts[1]), true));
    ASSERT_TRUE(to_service(request_segment(21, 2, 2, true, parts[2]), true));
    EXPECT_EQ(from_service(), (Bytes{0x41, 21, 2, 2}));
    ASSERT_TRUE(to_service(request_segment(21, 4, 2, false, parts[3]), true));
    EXPECT_EQ(from_service(), (Bytes{0x43, 21, 2, 2}));
    ASSERT_TRUE(to_service(request_segment(21, 3, 2, false, parts[3]), true));
    EXPECT_EQ(from_service(), (Bytes{0x41, 21, 3, 2}));
    auto ind = app_->next(LOW_REQ_CONF_SERV_IND);
    ASSERT_TRUE(ind);
    EXPECT_EQ(ind->data, concat(concat(parts[0], parts[1]), concat(parts[2], parts[3])));
    ASSERT_TRUE(to_service(request_segment(21, 3, 2, false, parts[3]), true));
    EXPECT_EQ(from_service(), (Bytes{0x41, 21, 3, 2}));
    EXPECT_TRUE(app_->quiet(100ms));
    EXPECT_EQ(answer(*ind, HIGH_REQ_CONF_SERV_RESPONSE, {}), TSML_STATUS_OK);
    EXPECT_EQ(from_service(), (Bytes{0x30, 21, kReadProperty}));
    EXPECT_TRUE(all_records_free());
}

TEST_F(ServerTsm, NoServerPoolOrRoom) {
    // No application serves AtomicReadFile.
    ASSERT_TRUE(to_service(request(30, 6), true));
    EXPECT_EQ(from_service(), (Bytes{0x60, 30, 9}));
    // Both records are held by the application.
    auto a = delivered(request(31, kReadProperty));
    auto b = delivered(request(32, kReadProperty));
    ASSERT_TRUE(a && b);
    ASSERT_TRUE(to_service(request(33, kReadProperty), true));
    EXPECT_EQ(from_service(), (Bytes{0x71, 33, 3}));
    EXPECT_EQ(release(*a), TSML_STATUS_OK);
    EXPECT_EQ(release(*b), TSML_STATUS_OK);
    // A request longer than the own maximum APDU.
    ASSERT_TRUE(to_service(request_segment(34, 0, 2, true, Bytes(1471, 0)), true));
    EXPECT_EQ(from_service(), (Bytes{0x71, 34, 1}));
    EXPECT_TRUE(all_records_free());
}

TEST_F(ServerTsm, UnconfirmedRequestIsCarriedByARecord) {
    ASSERT_TRUE(to_service({0x10, 0x08, 0x09, 0x01}));
    auto ind = app_->next(LOW_REQ_UNCONF_SERV_IND);
    ASSERT_TRUE(ind);
    const TSML_TRANS_PARAMS p = ind->params();
    EXPECT_EQ(p.service_choice, 8);
    EXPECT_EQ(p.apdu_timeout + p.retries + p.max_apdu + p.max_segments + p.segment_timeout, 0u);
    EXPECT_EQ(ind->data, (Bytes{0x09, 0x01}));
    EXPECT_EQ(free_server_records(), 1u);
    EXPECT_EQ(release(*ind, HIGH_REQ_UNCONF_RELEASE), TSML_STATUS_OK);
    EXPECT_EQ(release(*ind, HIGH_REQ_UNCONF_RELEASE), TSML_STATUS_BAD_TSM);
    EXPECT_TRUE(all_records_free());
}

// One requester holds at most a quarter of the application's records (five
// of twenty); beyond that it is aborted out-of-resources, logged, while
// another requester is still served.
class Shared : public ServerTsm {
protected:
    TSML_REGISTER_MSG registration() override {
        TSML_REGISTER_MSG r = ServerTsm::registration();
        r.data.num_server_tsms = 20;
        return r;
    }
};

TEST_F(Shared, OneRequesterHoldsItsShareOfTheRecords) {
    std::vector<Message> held;
    for (uint8_t invoke = 1; invoke <= 5; ++invoke) {
        auto ind = delivered(request(invoke, kReadProperty));
        ASSERT_TRUE(ind) << int{invoke};
        held.push_back(*ind);
    }
    ASSERT_TRUE(to_service(request(6, kReadProperty), true));
    EXPECT_EQ(from_service(), (Bytes{0x71, 6, 9}));
    EXPECT_TRUE(app_->quiet(50ms));
    EXPECT_NE(service_.log().find("TSML: Requester " + std::to_string(port_.ip[0]) + "." +
                                  std::to_string(port_.ip[1]) + "."),
              std::string::npos)
        << service_.log();
    EXPECT_NE(service_.log().find(" holds 5 server TSMs of userID="), std::string::npos);

    UdpPeer other(port_.ip);
    ASSERT_TRUE(other.send(port_.ip, port_.udp, request(6, kReadProperty), true));
    auto served = app_->next(LOW_REQ_CONF_SERV_IND);
    ASSERT_TRUE(served) << "another requester is served";
    EXPECT_EQ(release(*served), TSML_STATUS_OK);

    EXPECT_EQ(release(held.front()), TSML_STATUS_OK);
    EXPECT_TRUE(delivered(request(7, kReadProperty))) << "a record given back is the share again";
}

// All requesters of one host (one IP address, any UDP ports) hold at most
// half the records (ten of twenty) together, however many sockets ask; a
// requester of another address is still served.
TEST_F(Shared, OneHostHoldsItsShareOverAllItsSockets) {
    std::vector<std::unique_ptr<UdpPeer>> sockets;
    for (int i = 0; i < 3; ++i)
        sockets.push_back(std::make_unique<UdpPeer>(port_.ip));
    for (size_t i = 0; i < 2; ++i) {
        for (uint8_t invoke = 1; invoke <= 5; ++invoke) {
            ASSERT_TRUE(
                sockets[i]->send(port_.ip, port_.udp, request(invoke, kReadProperty), true));
            ASSERT_TRUE(app_->next(LOW_REQ_CONF_SERV_IND)) << i << ":" << int{invoke};
        }
    }
    ASSERT_TRUE(sockets[2]->send(port_.ip, port_.udp, request(1, kReadProperty), true));
    auto refused = sockets[2]->receive();
    ASSERT_TRUE(refused) << "a third socket of the host is answered";
    EXPECT_EQ(refused->apdu, (Bytes{0x71, 1, 9}));
    EXPECT_TRUE(app_->quiet(50ms));
    EXPECT_NE(service_.log().find("TSML: Host of requester " + port_.text() + ":"),
              std::string::npos)
        << service_.log();
    EXPECT_NE(service_.log().find(" holds 10 server TSMs of userID="), std::string::npos);

    // Another address of the loopback network is another host.
    uint8_t elsewhere[4] = {port_.ip[0], port_.ip[1], port_.ip[2],
                            static_cast<uint8_t>(port_.ip[3] ^ 1)};
    UdpPeer other(elsewhere);
    ASSERT_TRUE(other.ready());
    ASSERT_TRUE(other.send(port_.ip, port_.udp, request(1, kReadProperty), true));
    EXPECT_TRUE(app_->next(LOW_REQ_CONF_SERV_IND)) << "a requester of another host is served";
}

// A receiver whose room is two segments: the third segment ends the
// transaction wherever it stands in its window.
class SmallRoom : public ServerTsm {
protected:
    TSML_REGISTER_MSG registration() override {
        TSML_REGISTER_MSG r = ServerTsm::registration();
        r.data.max_segments = 2;
        return r;
    }
};

TEST_F(SmallRoom, SegmentBeyondTheRoomAborts) {
    struct Case {
        const char* what;
        uint8_t window;
        bool more;
    };
    uint8_t invoke = 40;
    for (const Case& c : {Case{"inside the window", 4, true}, Case{"last of the window", 2, true},
                          Case{"last of all", 4, false}}) {
        ++invoke;
        const Bytes part = pattern(1200);
        ASSERT_TRUE(to_service(request_segment(invoke, 0, c.window, true, part), true));
        EXPECT_EQ(from_service(), (Bytes{0x41, invoke, 0, c.window})) << c.what;
        ASSERT_TRUE(to_service(request_segment(invoke, 1, c.window, true, part), true));
        ASSERT_TRUE(to_service(request_segment(invoke, 2, c.window, c.more, part), true));
        EXPECT_EQ(from_service(), (Bytes{0x71, invoke, 1})) << c.what;
        EXPECT_TRUE(app_->quiet(50ms));
        EXPECT_TRUE(all_records_free()) << c.what;
    }
}

// Communication control as the APDU layer applies it to a device's traffic.
class Communication : public ServerTsm {
protected:
    uint16_t set_dcc(uint16_t value) {
        return app_->status(bytes_of(TSML_U16_MSG{HIGH_REQ_SET_DCC_VALUE, 0, value}));
    }
    uint16_t unconfirmed(uint8_t choice) {
        return app_->status(transaction_request(HIGH_REQ_UNCONF_SERV, 0, 1, own_, peer_.address(),
                                                choice, {0xC4, 0x02}));
    }
};

TEST_F(Communication, DisabledAnswersOnlyControlRequests) {
    ASSERT_EQ(set_dcc(1), TSML_STATUS_OK);
    ASSERT_TRUE(to_service(request(60, kReadProperty), true));
    EXPECT_TRUE(app_->quiet(200ms));
    EXPECT_TRUE(peer_.quiet(10ms));
    auto ind = delivered(request(61, 17, {0x19, 0x01}));
    ASSERT_TRUE(ind);
    EXPECT_EQ(answer(*ind, HIGH_REQ_CONF_SERV_RESPONSE, {}), TSML_STATUS_OK);
    EXPECT_EQ(from_service(), (Bytes{0x20, 61, 17}));
    EXPECT_EQ(unconfirmed(0), TSML_STATUS_DCC_DISABLED);
}

TEST_F(Communication, InitiationDisabledStillAnnounces) {
    ASSERT_EQ(set_dcc(2), TSML_STATUS_OK);
    EXPECT_EQ(unconfirmed(0), TSML_STATUS_OK);
    EXPECT_EQ(from_service(), (Bytes{0x10, 0x00, 0xC4, 0x02}));
    EXPECT_EQ(unconfirmed(8), TSML_STATUS_DCC_DISABLED);
    EXPECT_EQ(app_->status(transaction_request(HIGH_REQ_CONF_SERV, 0, 1, own_, peer_.address(),
                                               kReadProperty, kReadRequest)),
              TSML_STATUS_DCC_DISABLED);
    EXPECT_TRUE(peer_.quiet(100ms));
    ASSERT_EQ(set_dcc(0), TSML_STATUS_OK);
    EXPECT_EQ(unconfirmed(8), TSML_STATUS_OK);
    EXPECT_EQ(from_service(), (Bytes{0x10, 0x08, 0xC4, 0x02}));
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// A sanitizer's shadow memory and quarantine grow with what was ever
// allocated, not with what is held: the service's own count tells then.
constexpr bool kResidentMemoryTells = false;
#else
constexpr bool kResidentMemoryTells = true;
#endif

// A flood of first segments from many requesters shares one bound of
// reassembly room: those that find none are answered with Abort (preempted:
// out of resources) and hold nothing, the service's memory stays within the
// bound plus a fixed margin, and management is answered at once meanwhile.
class Flood : public ServerTsm {
protected:
    static constexpr uint32_t kRoom = 64000;
    static constexpr uint32_t kRecords = 4000;
    Config config() override {
        return Config::standard(port_).dword("Tsml", "Max_Reassembly_Octets", kRoom);
    }
    TSML_REGISTER_MSG registration() override {
        TSML_REGISTER_MSG r = ServerTsm::registration();
        r.data.num_server_tsms = kRecords;
        r.data.segment_timeout = 20000;
        return r;
    }
    // Management code 6: the octets of the pipe buffers the service holds,
    // reassemblies among them.
    uint32_t pipe_octets() {
        auto answer =
            app_->request(header_message(HIGH_REQ_IOCTL, Block().code(TSML_USER_COUNT_GET).done()));
        auto decoded = answer ? decode_answer(*answer) : std::nullopt;
        return decoded && decoded->result == 0 && decoded->values.size() == 4 ? decoded->u(2)
                                                                              : UINT32_MAX;
    }
};

TEST_F(Flood, FirstSegmentsBeyondTheSharedRoomAreAborted) {
    constexpr int kPeers = 12;
    constexpr int kBatch = 16; // what the service's socket takes at once
    constexpr size_t kSegment = 1000;
    const long resident_before = service_.resident_kib();
    ASSERT_GT(resident_before, 0);
    const uint32_t held_before = pipe_octets();
    ASSERT_NE(held_before, UINT32_MAX);
    size_t acked = 0;
    size_t aborted = 0;
    auto slowest_management = std::chrono::steady_clock::duration::zero();
    for (int p = 0; p < kPeers; ++p) {
        UdpPeer requester(port_.ip);
        ASSERT_TRUE(requester.ready());
        for (int first = 0; first < 256; first += kBatch) {
            for (int invoke = first; invoke < first + kBatch; ++invoke) {
                const auto id = static_cast<uint8_t>(invoke);
                ASSERT_TRUE(requester.send(port_.ip, port_.udp,
                                           request_segment(id, 0, 2, true, pattern(kSegment, id)),
                                           true));
            }
            for (int answer = 0; answer < kBatch; ++answer) {
                auto r = requester.receive();
                ASSERT_TRUE(r) << "peer " << p << ", segments from " << first;
                if (r->apdu.size() == 4 && r->apdu[0] == 0x41)
                    ++acked;
                else if (r->apdu.size() == 3 && r->apdu[0] == 0x71 && r->apdu[2] == 3)
                    ++aborted;
                else
                    ADD_FAILURE() << "unexpected answer of " << r->apdu.size() << " octets";
            }
        }
        const auto asked = std::chrono::steady_clock::now();
        EXPECT_EQ(free_server_records(), kRecords - acked);
        slowest_management = std::max(slowest_management, std::chrono::steady_clock::now() - asked);
    }
    EXPECT_EQ(acked, kRoom / kSegment);
    EXPECT_EQ(acked + aborted, size_t{kPeers} * 256);
    EXPECT_LT(slowest_management, 1s);
    EXPECT_LT(pipe_octets() - held_before, kRoom + 16 * 1024);
    const long grown = service_.resident_kib() - resident_before;
    if (kResidentMemoryTells) {
        EXPECT_LT(grown, long{kRoom} / 1024 + 2048) << "KiB";
    }
    EXPECT_NE(service_.log().find("TSML: Used config: Max_Reassembly_Octets=64000"),
              std::string::npos);
}

} // namespace
