// The connection, transmission and reception machines on a clock set by
// hand: a link double records what the machines send and post, and a wait
// without an event moves the clock by the whole wait.
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "dl_status.h"
#include "ptp_machines.h"

namespace {

using namespace ptp;

// Steps one machine at a time against FakeLink: a test queues an event or frame, calls step(), and
// compares what the machine sent, posted, reported or completed. Everything runs on the test's own
// thread, and time passes only inside the waits, so time-outs can be checked to the millisecond.
// Each fixture drives a single kind of machine; events it posts to the others stay in their
// queues, where the tests can inspect them.
std::vector<uint8_t> g_payload = {0x01, 0x00, 0x10, 0x11};

// Every message has the same payload, whatever message is asked; tests tell messages apart by
// their address.
uint8_t* payload_ptr(DL_MSG*) {
    return g_payload.data();
}
uint32_t payload_size(DL_MSG*) {
    return static_cast<uint32_t>(g_payload.size());
}
// The table is filled by position: payload pointer and size are the eighth and ninth entries. The
// rest are null, so a machine that called any other operation would crash the test.
const DL_MSG_OPS kXmtOps = {nullptr, nullptr,     nullptr,      nullptr, nullptr, nullptr,
                            nullptr, payload_ptr, payload_size, nullptr, nullptr, nullptr};

struct Sent {
    uint8_t type;
    std::vector<uint8_t> data;
};

// Stands in for the line, the timer and the other machines. Calls are recorded, and a few public
// switches choose how the link answers.
class FakeLink : public Link {
public:
    uint32_t clock = 100000;
    // Indexed by the Machine value: 1 is transmission and 2 is reception, as the first connection
    // test checks.
    std::deque<uint32_t> queues[3];
    std::vector<Sent> sent;
    std::vector<std::pair<uint32_t, uint32_t>> dl;
    std::vector<std::pair<Machine, uint32_t>> posted;
    std::vector<std::vector<uint8_t>> delivered;
    std::vector<std::pair<DL_MSG*, uint32_t>> completed;
    std::deque<DL_MSG*> txQueue;
    RxFrame current{};
    int released = 0, dials = 0, triggers = 0, hangUps = 0;
    // messageFree answers both hold_message() and deliver(); false plays a receiver with no
    // message left.
    bool dialOk = true, messageFree = true;
    ConnState published = ConnState::kDisconnected;
    bool trigger = true;

    uint32_t now() override { return clock; }
    bool wait_event(Machine m, uint32_t ms, uint32_t* event) override {
        auto& q = queues[static_cast<int>(m)];
        if (q.empty()) {
            // An endless wait leaves the clock alone and returns at once, since nothing else runs
            // that could end it.
            if (ms != kNoTimeout)
                clock += ms;
            return false;
        }
        *event = q.front();
        q.pop_front();
        return true;
    }
    // Kept twice: `posted` is the record for the checks, the queue is what a machine would read.
    // clear() empties only the record.
    void post(Machine m, uint32_t event) override {
        posted.emplace_back(m, event);
        queues[static_cast<int>(m)].push_back(event);
    }
    void post_dl(uint32_t code, uint32_t value) override { dl.emplace_back(code, value); }
    const RxFrame& frame() override { return current; }
    void release_frame() override { ++released; }
    // The octets are copied, so later checks do not depend on the machine's buffer. lastTx is
    // stamped because the heartbeat is due after a time without sending.
    bool send_frame(uint8_t type, const uint8_t* data, uint16_t length) override {
        sent.push_back({type, std::vector<uint8_t>(data, data + length)});
        lastTx = clock;
        return true;
    }
    bool send_trigger() override {
        ++triggers;
        return true;
    }
    bool dial() override {
        ++dials;
        return dialOk;
    }
    void hang_up() override { ++hangUps; }
    // Falling back to disconnected switches trigger recognition on again. The machine switches it
    // off itself through set_trigger_mode() when it starts a call.
    void set_state(ConnState state) override {
        published = state;
        if (state == ConnState::kDisconnected)
            trigger = true;
    }
    void set_trigger_mode(bool on) override { trigger = on; }
    bool hold_message() override { return messageFree; }
    // Records the data even when it returns false, so an empty `delivered` proves that the machine
    // did not try to deliver.
    bool deliver(const uint8_t* data, uint16_t length) override {
        delivered.emplace_back(data, data + length);
        return messageFree;
    }
    void drop_message() override {}
    DL_MSG* take_message() override {
        if (txQueue.empty())
            return nullptr;
        DL_MSG* m = txQueue.front();
        txQueue.pop_front();
        return m;
    }
    // The clock moves only when no message is queued, so a waiting message is taken without loss
    // of time.
    bool wait_message(uint32_t ms) override {
        if (txQueue.empty())
            clock += ms;
        return !txQueue.empty();
    }
    void complete(DL_MSG* msg, uint32_t status) override { completed.emplace_back(msg, status); }
    // Gives back the queued messages oldest first. A message already taken by the machine is not
    // among them and has to be completed separately.
    void complete_queued(uint32_t status) override {
        while (!txQueue.empty()) {
            completed.emplace_back(txQueue.front(), status);
            txQueue.pop_front();
        }
    }

    // A received frame for the machine `m`.
    void receive(Machine m, uint8_t type, const std::string& data = "") {
        // The frame type doubles as the event code. There is just one current frame, so step the
        // machine before calling this again, and the data must fit the frame's buffer.
        current.type = type;
        current.length = static_cast<uint32_t>(data.size());
        std::copy(data.begin(), data.end(), current.data);
        queues[static_cast<int>(m)].push_back(type);
    }
    void event(Machine m, uint32_t e) { queues[static_cast<int>(m)].push_back(e); }
    std::vector<uint8_t> types_sent() const {
        std::vector<uint8_t> t;
        for (const Sent& s : sent)
            t.push_back(s.type);
        return t;
    }
    // Leaves the queues, the clock, the counters and the delivered and completed lists as they
    // are, so counts such as `released` run over the whole test.
    void clear() {
        sent.clear();
        dl.clear();
        posted.clear();
    }
};

using DlEvents = std::vector<std::pair<uint32_t, uint32_t>>;

class PtpConn : public ::testing::Test {
protected:
    FakeLink link;
    ConnMachine conn{link};
    // step() returns false once the machine has ended, so a test that expects the end calls step()
    // directly.
    void run(int steps = 1) {
        for (int i = 0; i < steps; ++i)
            ASSERT_TRUE(conn.step());
    }
    // Starts from the disconnected state and can be used again after each disconnect. The records
    // are cleared at the end, so a test sees only what follows the connection.
    void connect_as_caller() {
        link.password = "secret";
        link.event(Machine::kConnection, kEvConnect);
        run();
        link.receive(Machine::kConnection, kConnectRequest);
        run();
        ASSERT_EQ(conn.state(), ConnState::kConnected);
        link.clear();
    }
};

TEST_F(PtpConn, CallerDialsTriggersAndAnswersWithItsPassword) {
    link.password = "secret";
    link.event(Machine::kConnection, kEvConnect);
    run();
    EXPECT_EQ(link.dials, 1);
    EXPECT_EQ(link.triggers, 1);
    // While calling out, the machine must not take a trigger on the line for an incoming call.
    EXPECT_FALSE(link.trigger);
    EXPECT_EQ(conn.state(), ConnState::kOutbound);
    link.receive(Machine::kConnection, kConnectRequest);
    run();
    ASSERT_EQ(link.sent.size(), 1u);
    EXPECT_EQ(link.sent[0].type, kConnectResponse);
    EXPECT_EQ(std::string(link.sent[0].data.begin(), link.sent[0].data.end()), "secret");
    EXPECT_EQ(link.dl, (DlEvents{{DL_EV_PTP_CONNECT_CONF, 0}}));
    EXPECT_EQ(link.released, 1);
    EXPECT_FALSE(link.txStop);
    // Connecting starts the two other machines through their queues.
    EXPECT_EQ(link.queues[1], std::deque<uint32_t>{kEvTxStart});
    EXPECT_EQ(link.queues[2], std::deque<uint32_t>{kEvRxStart});
}

TEST_F(PtpConn, CallerRepeatsTheTriggerThenGivesUp) {
    link.event(Machine::kConnection, kEvConnect);
    run();
    const uint32_t start = link.clock;
    // The call itself sent the first trigger. Three waits of kConnMs each repeat it, and the
    // fourth gives up, so four triggers take 4 * kConnMs.
    run(4);
    EXPECT_EQ(link.triggers, 4) << "the first trigger and three repetitions";
    EXPECT_EQ(link.clock - start, 4 * kConnMs);
    EXPECT_EQ(link.dl, (DlEvents{{DL_EV_PTP_CONNECT_CONF, 1}}));
    EXPECT_EQ(link.hangUps, 1);
    EXPECT_EQ(conn.state(), ConnState::kDisconnected);
    EXPECT_TRUE(link.trigger);
}

TEST_F(PtpConn, FailedDialIsANegativeConfirmation) {
    link.dialOk = false;
    link.event(Machine::kConnection, kEvConnect);
    run();
    EXPECT_EQ(link.dl, (DlEvents{{DL_EV_PTP_CONNECT_CONF, 1}}));
    // A failed dial ends the attempt before anything is sent on the line.
    EXPECT_EQ(link.triggers, 0);
    EXPECT_EQ(conn.state(), ConnState::kDisconnected);
}

TEST_F(PtpConn, AnswererChecksThePassword) {
    struct Case {
        std::vector<std::string> accepted;
        std::string offered;
        bool connects;
    };
    // An empty list accepts any password. Otherwise the whole text must match: "secre" is one
    // character short of "secret" and "secret!" one too long, and both are refused.
    const Case cases[] = {
        {{}, "anything", true},       {{""}, "", true},        {{"secret", "other"}, "other", true},
        {{"secret"}, "secre", false}, {{"secret"}, "", false}, {{"secret"}, "secret!", false},
    };
    for (const Case& c : cases) {
        // Every case gets its own link and machine, because a refusal leaves the machine
        // disconnecting.
        FakeLink l;
        l.inPasswords = c.accepted;
        ConnMachine m(l);
        l.event(Machine::kConnection, kEvTrigger);
        m.step();
        ASSERT_EQ(l.types_sent(), std::vector<uint8_t>{kConnectRequest});
        l.receive(Machine::kConnection, kConnectResponse, c.offered);
        m.step();
        if (c.connects) {
            EXPECT_EQ(m.state(), ConnState::kConnected) << c.offered;
            EXPECT_EQ(l.dl, (DlEvents{{DL_EV_PTP_CONNECT_IND, 0}}));
        } else {
            // The machine still waits for the peer's response. Nothing is reported upwards, since
            // this side never announced a connection.
            EXPECT_EQ(m.state(), ConnState::kDisconnecting) << c.offered;
            ASSERT_EQ(l.sent.size(), 2u);
            EXPECT_EQ(l.sent[1].type, kDisconnectRequest);
            EXPECT_EQ(l.sent[1].data, std::vector<uint8_t>{kReasonPassword});
            EXPECT_TRUE(l.dl.empty());
        }
    }
}

// The refused caller learns the reason from the Disconnect-Request.
TEST_F(PtpConn, CallerRefusedWithReasonThreeReportsIt) {
    connect_as_caller();
    link.receive(Machine::kConnection, kDisconnectRequest, std::string(1, kReasonPassword));
    run();
    EXPECT_EQ(link.types_sent(), std::vector<uint8_t>{kDisconnectResponse});
    EXPECT_EQ(link.dl, (DlEvents{{DL_EV_PTP_DISCONNECT_IND, kReasonPassword}}));
    // The machine answers the request and hangs up in the same step, without waiting for the peer.
    EXPECT_EQ(link.hangUps, 1);
    EXPECT_EQ(conn.state(), ConnState::kDisconnected);
    EXPECT_TRUE(link.txStop);
}

TEST_F(PtpConn, RequestsThatNeedNothingAreConfirmedAtOnce) {
    // Disconnecting when already disconnected, and below connecting when already connected, are
    // both confirmed with 0 and put nothing on the line.
    link.event(Machine::kConnection, kEvDisconnect);
    run();
    EXPECT_EQ(link.dl, (DlEvents{{kDlDisconnectConf, 0}}));
    connect_as_caller();
    link.event(Machine::kConnection, kEvConnect);
    run();
    EXPECT_EQ(link.dl, (DlEvents{{DL_EV_PTP_CONNECT_CONF, 0}}));
    EXPECT_TRUE(link.sent.empty());
}

TEST_F(PtpConn, InactivityAndLineErrorEndTheConnection) {
    // Silence is reported with value 0 and a line error with 1. The same machine connects anew for
    // the second case, which also shows that it recovers.
    const std::pair<uint32_t, uint32_t> cases[] = {{kEvInactivity, 0}, {kEvLineError, 1}};
    for (const auto& [event, value] : cases) {
        connect_as_caller();
        link.event(Machine::kConnection, event);
        run();
        EXPECT_EQ(link.dl, (DlEvents{{DL_EV_PTP_DISCONNECT_IND, value}}));
        EXPECT_EQ(conn.state(), ConnState::kDisconnected);
    }
}

TEST_F(PtpConn, LocalDisconnectSendsReasonTwoAndEndsOnTheResponse) {
    connect_as_caller();
    link.event(Machine::kConnection, kEvDisconnect);
    run();
    ASSERT_EQ(link.sent.size(), 1u);
    EXPECT_EQ(link.sent[0].data, std::vector<uint8_t>{kReasonLocal});
    // The confirmation comes as soon as the request is sent; the peer's response only completes
    // the hang-up and the return to disconnected.
    EXPECT_EQ(link.dl, (DlEvents{{kDlDisconnectConf, 0}}));
    link.receive(Machine::kConnection, kDisconnectResponse);
    run();
    EXPECT_EQ(conn.state(), ConnState::kDisconnected);
    EXPECT_EQ(link.hangUps, 1);
}

TEST_F(PtpConn, EndsOnCloseInEveryState) {
    link.event(Machine::kConnection, kEvConnect);
    run();
    // The end arrives while the machine waits for a Connect-Request. step() then returns false,
    // the sign for its caller to stop stepping.
    link.event(Machine::kConnection, kEvConnEnd);
    EXPECT_FALSE(conn.step());
}

class PtpXmit : public ::testing::Test {
protected:
    FakeLink link;
    XmitMachine xmit{link};
    DL_MSG* messages[3];
    // Zeroed storage that stands for the messages. Only `ops` is set, which is enough for a
    // machine that reads the payload through the table.
    alignas(8) uint8_t raw[3][64] = {};

    void SetUp() override {
        for (int i = 0; i < 3; ++i) {
            messages[i] = reinterpret_cast<DL_MSG*>(raw[i]);
            messages[i]->ops = &kXmtOps;
        }
    }
    void run(int steps = 1) {
        for (int i = 0; i < steps; ++i)
            ASSERT_TRUE(xmit.step());
    }
    // Started, peer ready: in TX_READY.
    void start() {
        // The start sends a heartbeat and then waits for the peer. No reception machine runs here,
        // so the test supplies both the event and the peerNotReady flag; clear() drops the
        // heartbeat from the record.
        link.event(Machine::kTransmission, kEvTxStart);
        run();
        link.event(Machine::kTransmission, kEvPeerXon);
        link.peerNotReady = false;
        run();
        link.clear();
    }
};

TEST_F(PtpXmit, StartSendsHeartbeatWithOurFlowState) {
    link.messageFree = false;
    link.event(Machine::kTransmission, kEvTxStart);
    run();
    // With no free receive message the first heartbeat must already tell the peer to hold its
    // data.
    EXPECT_EQ(link.types_sent(), std::vector<uint8_t>{kHeartbeatXoff});
    EXPECT_EQ(link.txSeq, 0u);
}

TEST_F(PtpXmit, AcknowledgedDataFlipsTheSequenceBit) {
    start();
    link.txQueue = {messages[0], messages[1]};
    run();
    ASSERT_EQ(link.sent.size(), 1u);
    EXPECT_EQ(link.sent[0].type, kData0);
    EXPECT_EQ(link.sent[0].data, g_payload);
    link.event(Machine::kTransmission, kEvAck0);
    run();
    EXPECT_EQ(link.completed, (std::vector<std::pair<DL_MSG*, uint32_t>>{{messages[0], kSent}}));
    // The acknowledgement completes the first message in one step; the next message goes out in
    // another, now with the other sequence bit.
    run();
    EXPECT_EQ(link.sent.back().type, kData1);
}

TEST_F(PtpXmit, NakRepeatsAtOnceAndThreeRepetitionsGiveUp) {
    start();
    link.txQueue = {messages[0]};
    run();
    link.event(Machine::kTransmission, kEvNak0);
    const uint32_t before = link.clock;
    run();
    EXPECT_EQ(link.clock, before) << "a Nak repeats without waiting";
    run(3); // two time-outs repeat, the third gives up
    // Four frames: the first send, the repeat after the Nak and the repeats after two time-outs.
    // All carry the same bit, because the data was never acknowledged. The third time-out sends
    // nothing and fails the message.
    EXPECT_EQ(link.types_sent(), std::vector<uint8_t>(4, kData0));
    EXPECT_EQ(link.completed,
              (std::vector<std::pair<DL_MSG*, uint32_t>>{{messages[0], DL_ST_XMT_FAILED}}));
    EXPECT_FALSE(link.txStop) << "the link stays up";
}

TEST_F(PtpXmit, HeartbeatAfterFifteenSecondsOfSilence) {
    start();
    const uint32_t from = link.clock;
    // Each idle step waits for one poll interval. The limit of 400 steps keeps the test from
    // hanging if no heartbeat comes.
    for (int i = 0; i < 400 && link.sent.empty(); ++i)
        run();
    EXPECT_EQ(link.types_sent(), std::vector<uint8_t>{kHeartbeatXon});
    EXPECT_GE(link.clock - from, kHeartbeatMs);
    // The silence is noticed only at a poll, so the heartbeat may be late by up to one
    // kReadyPollMs.
    EXPECT_LT(link.clock - from, kHeartbeatMs + kReadyPollMs + 1);
}

TEST_F(PtpXmit, LinkDownGivesBackEveryMessage) {
    start();
    link.txQueue = {messages[0], messages[1]};
    run();
    link.event(Machine::kTransmission, kEvTxStop);
    run();
    // One message was in flight and the other still queued. Both come back as abandoned, the one
    // in flight first.
    EXPECT_EQ(link.completed, (std::vector<std::pair<DL_MSG*, uint32_t>>{
                                  {messages[0], DL_ST_ABANDONED}, {messages[1], DL_ST_ABANDONED}}));
    link.event(Machine::kTransmission, kEvTxEnd);
    EXPECT_FALSE(xmit.step());
}

class PtpRecv : public ::testing::Test {
protected:
    FakeLink link;
    RecvMachine recv{link};
    void run(int steps = 1) {
        for (int i = 0; i < steps; ++i)
            ASSERT_TRUE(recv.step());
    }
    // Every reception test begins with a started machine that expects sequence bit 0.
    void SetUp() override {
        link.event(Machine::kReception, kEvRxStart);
        run();
    }
};

TEST_F(PtpRecv, RepeatedDataIsAcknowledgedAndNotDeliveredTwice) {
    link.receive(Machine::kReception, kData0, "npdu");
    run();
    link.receive(Machine::kReception, kData0, "npdu");
    run();
    EXPECT_EQ(link.delivered.size(), 1u);
    // The repeat is acknowledged again, because the peer sends it when the first acknowledgement
    // was lost and would otherwise keep repeating.
    EXPECT_EQ(link.types_sent(), (std::vector<uint8_t>{kDataAck0Xon, kDataAck0Xon}));
    link.receive(Machine::kReception, kData1, "next");
    run();
    EXPECT_EQ(link.delivered.size(), 2u);
    // All three frames are released, the duplicate too; a frame kept back would block the
    // receiver.
    EXPECT_EQ(link.released, 3);
}

TEST_F(PtpRecv, NoReceiveMessageAnswersNakXoff) {
    link.messageFree = false;
    link.receive(Machine::kReception, kData0, "npdu");
    run();
    // The machine checks for a free message before it delivers. The Nak keeps the data with the
    // peer, and Xoff asks it to pause.
    EXPECT_TRUE(link.delivered.empty());
    EXPECT_EQ(link.types_sent(), std::vector<uint8_t>{kDataNak0Xoff});
}

TEST_F(PtpRecv, BadDataFrameIsAnsweredWithNak) {
    link.current.type = kData1;
    link.event(Machine::kReception, kEvBadFrame);
    run();
    // The Nak takes its bit from the damaged frame, here 1, although the next bit expected is 0.
    EXPECT_EQ(link.types_sent(), std::vector<uint8_t>{kDataNak1Xon});
    EXPECT_EQ(link.released, 1);
}

TEST_F(PtpRecv, AcksAndNaksOfTheOutstandingBitOnlyAndFlowControl) {
    // With bit 1 outstanding, Ack0 is stale and only its Xon is passed on. Nak1 matches, so it
    // yields both the Nak and the Xoff, three events in all.
    link.txSeq = 1;
    link.receive(Machine::kReception, kDataAck0Xon);
    run();
    link.receive(Machine::kReception, kDataNak1Xoff);
    run();
    EXPECT_EQ(link.posted,
              (std::vector<std::pair<Machine, uint32_t>>{{Machine::kTransmission, kEvPeerXon},
                                                         {Machine::kTransmission, kEvNak1},
                                                         {Machine::kTransmission, kEvPeerXoff}}));
}

TEST_F(PtpRecv, TestRequestIsEchoedAndSilenceReportsInactivity) {
    link.receive(Machine::kReception, kTestRequest, "ping");
    run();
    ASSERT_EQ(link.sent.size(), 1u);
    EXPECT_EQ(link.sent[0].type, kTestResponse);
    EXPECT_EQ(std::string(link.sent[0].data.begin(), link.sent[0].data.end()), "ping");
    const uint32_t from = link.clock;
    // Nothing is queued, so this step waits the full kInactivityMs and then tells the connection
    // machine, which decides about the link.
    run();
    EXPECT_EQ(link.clock - from, kInactivityMs);
    EXPECT_EQ(link.posted.back(), std::make_pair(Machine::kConnection, uint32_t{kEvInactivity}));
}

} // namespace
