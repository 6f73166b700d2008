// The client and server transaction machines in one process, on a clock the
// test sets: APDUs go in through the APDU receiver, requests of the
// application through the transaction requests, and what the machines send
// comes out through the two seams the service otherwise links: the server
// pipe (messages to the application) and the network layer (APDUs to peers).
// Every timer path runs without waiting, whatever the machine's load.
#include <gtest/gtest.h>

#include <deque>
#include <thread>

#include "osa.h"
#include "pipe_app.h"
#include "srv_pipe.h"
#include "tsm_apdu.h"
#include "tsm_client.h"
#include "tsm_machine.h"
#include "tsml_layer.h"
#include "tsml_net.h"
#include "tsml_tsm.h"
#include "tsml_user_end.h"
#include "util_tick.h"

namespace {

using namespace tsmltest;

struct Sent {
    NADDRESS to;
    Bytes apdu;
};

// What went out through the seams, in order.
std::deque<Message> g_to_app;
std::deque<Sent> g_to_peer;
uint32_t g_failed_slots = 0;

uint32_t g_now = 0;
uint32_t test_clock() {
    return g_now;
}

void take_pipe_chain(void* msg) {
    while (msg != nullptr) {
        const auto* octets = static_cast<const uint8_t*>(msg);
        Message m;
        std::memcpy(&m.head, octets, sizeof m.head);
        m.data.assign(octets + TSML_MSG_HEADER_SIZE, octets + OSAGetDataSize(msg));
        g_to_app.push_back(m);
        void* next = OSAGetNextPipeBuffer(msg);
        OSAFreePipeBuf(msg);
        msg = next;
    }
}

} // namespace

// ---- The seams, played by the test --------------------------------------

BOOLEAN WriteToSrvPipe(SRV_PIPE*, uint32_t, void* msg) {
    take_pipe_chain(msg);
    return TRUE;
}

BOOLEAN MarkSrvPipeFailed(SRV_PIPE*, uint32_t) {
    ++g_failed_slots;
    return TRUE;
}

uint32_t TsmlNetTransmit(NL_PORT*, const NADDRESS*, const NADDRESS* destination, PDU_HANDLE pdu,
                         uint8_t, bool) {
    const uint8_t* data = PDUGetDataPtr(pdu);
    g_to_peer.push_back(Sent{*destination, Bytes(data, data + PDUGetDataSize(pdu))});
    PDUDereference(pdu);
    return 0;
}

void TsmlNetReleasePort(NL_PORT*) {}

NADDRESS TsmlNetPeerHost(NL_PORT*, const NADDRESS& peer) {
    return peer;
}

namespace {

constexpr uint32_t kPduCount = 64;
constexpr uint32_t kHeaderRoom = 32;
constexpr uint8_t kRead = kReadProperty;
const Bytes kReadRequest{0x0C, 0x02, 0x00, 0x00, 0x01, 0x19, 0x4D};

NL_PORT* the_port() {
    static int port;
    return reinterpret_cast<NL_PORT*>(&port);
}

NADDRESS station(uint8_t mac) {
    NADDRESS a{};
    a.mac_len = 1;
    a.mac[0] = mac;
    return a;
}

// One application (user 0) serving ReadProperty on the port, with two
// client and two server records; its defaults govern the server records.
class Machines : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(OSAInit());
        ASSERT_TRUE(PDUFirstInit(kPduCount, kTsmlPduSize));
        plxtools::set_tick_source(test_clock);
        g_now = 1000;
        g_tsml.header_room = kHeaderRoom;
        g_tsml.users.assign(1, nullptr);
        user_ = TsmlUserCreate(0);
        ASSERT_NE(user_, nullptr);
        user_->port = the_port();
        user_->own_addr = station(1);
        user_->port_max_apdu = user_->max_apdu = 1476;
        user_->services[PLX_CONF_READ_PROPERTY / 8] |= 0x80u >> (PLX_CONF_READ_PROPERTY % 8);
        user_->version_major = TSML_LIBRARY_VERSION_MAJOR;
        user_->version_minor = TSML_LIBRARY_VERSION_MINOR;
        user_->defaults = TSML_DEFAULTS{3000, 2, 0, 4, 16, 1000};
        ASSERT_TRUE(TsmTablesCreate(user_, 2, 2));
        TsmlInstallUser(user_);
    }
    void TearDown() override {
        TsmlCloseUser(0);
        UtilCancelTimerQueue(&g_tsml.timers);
        g_tsml.users.clear();
        plxtools::set_tick_source(nullptr);
        g_to_app.clear();
        g_to_peer.clear();
        g_failed_slots = 0;
        EXPECT_EQ(PDUGetFreeCount(), kPduCount) << "PDUs left taken";
        PDUClose();
        OSAClose();
    }

    // Moves the clock on and runs the timers that fall due.
    void advance(uint32_t ms) {
        g_now += ms;
        UtilProceedTimerQueue(&g_tsml.timers);
    }

    // A transaction request of the application; the status of its ReqACK.
    uint16_t app_request(const Bytes& octets) {
        void* msg = OSAAllocPipeBuf(static_cast<uint32_t>(octets.size()));
        std::memcpy(msg, octets.data(), octets.size());
        OSASetDataSize(msg, static_cast<uint32_t>(octets.size()));
        uint16_t code = 0; // the code leads every message, long or short
        std::memcpy(&code, octets.data(), sizeof code);
        const uint16_t status = TsmRequest(user_, code, &msg);
        OSAFreePipeBuf(msg);
        return status;
    }
    uint16_t client_request(const RequestParams& p, const Bytes& data = kReadRequest) {
        return app_request(transaction_request(HIGH_REQ_CONF_SERV, 0, ++client_id_, user_->own_addr,
                                               peer_, kRead, data, p));
    }

    // An APDU from the peer, as the network layer delivers it.
    void from_peer(const Bytes& apdu) {
        PDU_HANDLE pdu = PDUAlloc(static_cast<int32_t>(kHeaderRoom));
        ASSERT_NE(pdu, PDU_NO_HANDLE);
        ASSERT_TRUE(PDUSetDataSize(pdu, static_cast<uint32_t>(apdu.size())));
        std::memcpy(PDUGetDataPtr(pdu), apdu.data(), apdu.size());
        ApduReceive(the_port(), peer_, user_->own_addr, 0, pdu);
    }

    // The next APDU sent to the peer, or empty.
    static Bytes to_peer() {
        if (g_to_peer.empty())
            return {};
        Bytes apdu = g_to_peer.front().apdu;
        g_to_peer.pop_front();
        return apdu;
    }
    // The next message to the application; code 0 when none is waiting.
    static Message to_app() {
        if (g_to_app.empty())
            return Message{};
        Message m = g_to_app.front();
        g_to_app.pop_front();
        return m;
    }

    uint32_t state_of_client() const { return user_->client_tsms[0].state; }
    uint32_t counter(uint32_t index) const { return user_->counters[index]; }

    TSML_USER* user_ = nullptr;
    NADDRESS peer_ = station(9);
    uint32_t client_id_ = 0;
};

// ---- Client ---------------------------------------------------------------

Bytes confirmed_request(uint8_t invoke, const Bytes& data = kReadRequest) {
    Bytes apdu{0x02, 0x05, invoke, kRead};
    apdu.insert(apdu.end(), data.begin(), data.end());
    return apdu;
}

// AWAIT_CONFIRMATION on its time-out: each retry sends the request again
// after exactly the APDU time-out; the last ends the transaction with "no
// answer" (135-2004 5.4.4.3, Timeout).
TEST_F(Machines, ClientRetriesOnTheApduTimeoutThenGivesUp) {
    struct Row {
        uint32_t retries;
        uint32_t timeout;
    };
    for (const Row& r : {Row{0, 500}, Row{1, 50}, Row{3, 10000}}) {
        RequestParams p;
        p.retries = r.retries;
        p.apdu_timeout = r.timeout;
        ASSERT_EQ(client_request(p), TSML_STATUS_OK);
        const Bytes first = to_peer();
        ASSERT_EQ(first, confirmed_request(first.at(2)));
        for (uint32_t retry = 0; retry < r.retries; ++retry) {
            advance(r.timeout - 1);
            EXPECT_TRUE(g_to_peer.empty()) << "early retry " << retry;
            advance(1);
            EXPECT_EQ(to_peer(), first) << "retry " << retry;
        }
        advance(r.timeout - 1);
        EXPECT_EQ(g_to_app.size(), 0u);
        advance(1);
        const Message m = to_app();
        EXPECT_EQ(m.head.code, LOW_REQ_CONFIRMATION);
        EXPECT_EQ(m.confirm().term_code, TERM_NO_ANSWER);
        EXPECT_EQ(state_of_client(), TSM_IDLE);
        EXPECT_TRUE(g_to_peer.empty());
    }
    EXPECT_EQ(counter(CNT_CLI_AWAIT_RETRIES), 4u);
    EXPECT_EQ(counter(CNT_CLI_AWAIT_FINAL), 3u);
}

// AWAIT_CONFIRMATION: every answer ends the transaction with its code, before
// the time-out and with no further APDU; an answer after the end finds no
// transaction.
TEST_F(Machines, ClientAnswersBeforeTheTimeout) {
    struct Row {
        const char* what;
        Bytes answer; // invoke ID at octet 1 filled in
        uint16_t term;
    };
    const Row rows[] = {
        {"SimpleACK", {0x20, 0, kRead}, TERM_ACK},
        {"ComplexACK", {0x30, 0, kRead, 0x3E, 0x3F}, TERM_ACK},
        {"Error", {0x50, 0, kRead, 0x91, 1, 0x91, 31}, TERM_ERROR},
        {"Reject", {0x60, 0, 4}, TERM_REJECT},
        {"Abort", {0x71, 0, 5}, TERM_ABORT},
    };
    for (const Row& r : rows) {
        RequestParams p;
        p.apdu_timeout = 100;
        p.retries = 1;
        ASSERT_EQ(client_request(p), TSML_STATUS_OK);
        Bytes answer = r.answer;
        answer[1] = to_peer().at(2);
        advance(99);
        from_peer(answer);
        EXPECT_EQ(to_app().confirm().term_code, r.term) << r.what;
        advance(1000);
        EXPECT_TRUE(g_to_app.empty()) << r.what;
        EXPECT_TRUE(g_to_peer.empty()) << r.what;
        EXPECT_EQ(state_of_client(), TSM_IDLE) << r.what;
    }
}

// SEGMENTED_REQUEST: the first segment goes alone; without a SegmentACK the
// window is sent again after each segment time-out, and once the retries are
// used up the transaction ends (135-2004 5.4.4.2, Timeout).
TEST_F(Machines, ClientSegmentedRequestTimesOut) {
    RequestParams p;
    p.max_apdu = 50;
    p.retries = 2;
    p.segment_timeout = 300;
    ASSERT_EQ(client_request(p, Bytes(120, 0x55)), TSML_STATUS_OK);
    const Bytes first = to_peer();
    ASSERT_GE(first.size(), 6u);
    EXPECT_EQ(first[0], 0x0E); // segmented, more follows, segmented answer accepted
    EXPECT_EQ(first[3], 0);    // sequence number
    EXPECT_TRUE(g_to_peer.empty());
    EXPECT_EQ(state_of_client(), TSM_SEGMENTED_REQUEST);
    for (int retry = 0; retry < 2; ++retry) {
        advance(299);
        EXPECT_TRUE(g_to_peer.empty());
        advance(1);
        EXPECT_EQ(to_peer(), first) << retry;
    }
    advance(300);
    EXPECT_EQ(to_app().confirm().term_code, TERM_SEGMENT_ACK_TIMEOUT);
    EXPECT_EQ(counter(CNT_CLI_SEGMENT_RETRIES), 2u);
    EXPECT_EQ(counter(CNT_CLI_SEGMENT_FINAL), 1u);
}

// SEGMENTED_REQUEST: each SegmentACK sets the window of what follows
// (135-2004 5.4.4.2); after the last segment the machine awaits the answer on
// the APDU time-out.
TEST_F(Machines, ClientSegmentWindowFollowsTheAcks) {
    RequestParams p;
    p.max_apdu = 50;
    p.apdu_timeout = 2000;
    p.segment_timeout = 300;
    ASSERT_EQ(client_request(p, Bytes(5 * 44, 0x11)), TSML_STATUS_OK);
    const uint8_t invoke = to_peer().at(2);
    struct Row {
        uint8_t ack_sequence;
        uint8_t ack_window;
        std::vector<uint8_t> sequences_sent;
    };
    const Row rows[] = {{0, 2, {1, 2}}, {2, 3, {3, 4}}};
    for (const Row& r : rows) {
        from_peer({0x41, invoke, r.ack_sequence, r.ack_window});
        std::vector<uint8_t> sent;
        while (!g_to_peer.empty())
            sent.push_back(to_peer().at(3));
        EXPECT_EQ(sent, r.sequences_sent) << int{r.ack_sequence};
    }
    from_peer({0x41, invoke, 4, 3});
    EXPECT_EQ(state_of_client(), TSM_AWAIT);
    advance(1999);
    EXPECT_TRUE(g_to_app.empty());
    advance(1);
    EXPECT_EQ(to_app().confirm().term_code, TERM_NO_ANSWER);
}

// SEGMENTED_CONFIRMATION: a segmented answer that stalls ends after four
// segment time-outs, T_wait_for_seg (135-2004 5.4.1 and 5.4.4.4).
TEST_F(Machines, ClientReassemblyStallsAfterFourSegmentTimeouts) {
    RequestParams p;
    p.segment_timeout = 250;
    p.apdu_timeout = 5000;
    ASSERT_EQ(client_request(p), TSML_STATUS_OK);
    const uint8_t invoke = to_peer().at(2);
    from_peer({0x3C, invoke, 0, 4, kRead, 1, 2, 3});
    EXPECT_EQ(to_peer(), (Bytes{0x40, invoke, 0, 4}));
    EXPECT_EQ(state_of_client(), TSM_SEGMENTED_ANSWER);
    advance(4 * 250 - 1);
    EXPECT_TRUE(g_to_app.empty());
    advance(1);
    EXPECT_EQ(to_app().confirm().term_code, TERM_CONFIRMATION_TIMEOUT);
    EXPECT_EQ(counter(CNT_CLI_CONFIRMATION_TIMEOUTS), 1u);
}

// ---- Server ---------------------------------------------------------------

// AWAIT_RESPONSE: the application that does not answer within the APDU
// time-out gets an Abort, and so does the requester (135-2004 5.4.5.3).
TEST_F(Machines, ServerWaitsForItsApplicationThenAborts) {
    from_peer(confirmed_request(0x21));
    const Message indication = to_app();
    ASSERT_EQ(indication.head.code, LOW_REQ_CONF_SERV_IND);
    EXPECT_EQ(indication.data, kReadRequest);
    advance(2999);
    EXPECT_TRUE(g_to_peer.empty());
    advance(1);
    EXPECT_EQ(to_peer(), (Bytes{0x71, 0x21, PLX_ABORT_OTHER}));
    const Message abort = to_app();
    EXPECT_EQ(abort.head.code, LOW_REQ_ABORT);
    EXPECT_EQ(abort.head.tsm_index, indication.head.tsm_index);
    EXPECT_EQ(counter(CNT_SRV_AWAIT_TIMEOUTS), 1u);
    EXPECT_EQ(app_request(release_message(HIGH_REQ_SRV_RELEASE, indication.head.tsm_index,
                                          indication.head.tsm_id)),
              TSML_STATUS_OK);
}

// An answer in time ends the transaction: nothing more happens on the clock.
TEST_F(Machines, ServerAnswerInTimeStopsTheTimer) {
    from_peer(confirmed_request(0x22));
    const Message indication = to_app();
    advance(2999);
    ASSERT_EQ(app_request(record_message(HIGH_REQ_CONF_SERV_RESPONSE, indication.head.tsm_index,
                                         indication.head.tsm_id, {0x3E, 0x3F})),
              TSML_STATUS_OK);
    EXPECT_EQ(to_peer(), (Bytes{0x30, 0x22, kRead, 0x3E, 0x3F}));
    advance(60000);
    EXPECT_TRUE(g_to_peer.empty());
    EXPECT_TRUE(g_to_app.empty());
}

// SEGMENTED_REQUEST: a segmented request whose next segment never comes is
// dropped after four segment time-outs (135-2004 5.4.5.2, Timeout).
TEST_F(Machines, ServerDropsAStalledSegmentedRequest) {
    from_peer({0x0E, 0x05, 0x23, 0, 4, kRead, 1, 2, 3});
    EXPECT_EQ(to_peer(), (Bytes{0x41, 0x23, 0, 4}));
    advance(4 * 1000 - 1);
    EXPECT_EQ(counter(CNT_SRV_REQUEST_TIMEOUTS), 0u);
    advance(1);
    EXPECT_EQ(counter(CNT_SRV_REQUEST_TIMEOUTS), 1u);
    EXPECT_TRUE(g_to_app.empty());
    EXPECT_TRUE(g_to_peer.empty());
}

// SEGMENTED_RESPONSE: an answer longer than the requester takes goes out
// segment by segment; without SegmentACK it is sent again on each segment
// time-out until the retries are used up (135-2004 5.4.5.4, Timeout).
TEST_F(Machines, ServerSegmentedResponseRetriesThenGivesUp) {
    from_peer({0x02, 0x40, 0x24, kRead, 1}); // takes 16 segments of 50 octets at most
    const Message indication = to_app();
    ASSERT_EQ(app_request(record_message(HIGH_REQ_CONF_SERV_RESPONSE, indication.head.tsm_index,
                                         indication.head.tsm_id, Bytes(100, 7))),
              TSML_STATUS_OK);
    const Bytes first = to_peer();
    ASSERT_GE(first.size(), 5u);
    EXPECT_EQ(first[0], 0x3C); // segmented ComplexACK, more follows
    EXPECT_EQ(first[2], 0);
    EXPECT_TRUE(g_to_peer.empty());
    for (int retry = 0; retry < 2; ++retry) {
        advance(999);
        EXPECT_TRUE(g_to_peer.empty());
        advance(1);
        EXPECT_EQ(to_peer(), first) << retry;
    }
    advance(1000);
    EXPECT_TRUE(g_to_peer.empty());
    EXPECT_EQ(counter(CNT_SRV_RESPONSE_RETRIES), 2u);
    EXPECT_EQ(counter(CNT_SRV_RESPONSE_FINAL), 1u);
}

// A worker-only call from a thread other than the one that owns the layer is
// stopped at once by the ownership check, before it touches any state.
TEST(WorkerOwnership, CallFromAnotherThreadStopsTheProgram) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            std::thread worker([] { g_tsml.worker.claim(); });
            worker.join();
            void* msg = nullptr;
            TsmRequest(nullptr, HIGH_REQ_ABORT_CLI, &msg);
        },
        "mine_or_free");
}

} // namespace
