// Client transactions over the link: requests and their confirmations, the
// loss of the link, messages the service must never send, aborts that cross
// their confirmation, and the checks of the transaction table.
#include <cstring>
#include <future>

#include "link_env.h"

namespace {

using linktest::LinkTest;
using linktest::Msg;
using linktest::record_of;
using namespace std::chrono_literals;

// The service choice given when a transaction is opened; the request data below starts with the
// same number, 0x0C.
constexpr uint8_t kReadProperty = 12;

// What a waiting thread saw. The two values are separate: rv tells whether the wait ended with a
// confirmation, term_code how the transaction ended, so a lost link gives rv 0 with term_code 80.
struct Waited {
    APIL_RV rv;
    uint32_t term_code;
};

class LinkTransactions : public LinkTest {
protected:
    // Starts a peer with the given script and brings the link up. It can run several times in one
    // test, so the files of the round before go first: a "go" file left behind would release the
    // new peer too early. The peer must be started before TlInit, which does not wait for a
    // service.
    void up(std::vector<std::string> script) {
        std::filesystem::remove(linktest::run_file("go"));
        std::filesystem::remove(linktest::run_file(linktest::kReceivedFile));
        peer_ = start_peer(std::move(script));
        TL_INIT_DATA d = init_data();
        ASSERT_EQ(TlInit(&d), 0);
    }

    // Opens a confirmed transaction to the peer with priority 1 and returns its handle. Handles
    // count from 1, so the 0 returned after a failure names no transaction.
    static uint32_t open(const PELORIX_APDU_PROP* props = nullptr, uintptr_t user_data = 0) {
        uint32_t tsm = 0;
        EXPECT_EQ(TSMClientOpen(nullptr, &linktest::kPeerAddress, 1, kReadProperty, props,
                                user_data, FALSE, TSM_ASTATE_SYNC, &tsm, nullptr),
                  0);
        return tsm;
    }

    // Copies the data into a link buffer and sends it, returning once the service has answered the
    // request with its ReqACK or the request has failed. -64 stands for a failed allocation.
    static APIL_RV send(uint32_t tsm, uint32_t code, const Msg& data) {
        TL_BUFFER b;
        if (!TlBufferAlloc(static_cast<uint32_t>(data.size()), &b))
            return -64;
        // An empty vector may have a null data pointer, which memcpy must not be given even for a
        // length of 0.
        if (!data.empty())
            std::memcpy(b.data, data.data(), data.size());
        b.length = static_cast<uint32_t>(data.size());
        // TlTransmit takes over the buffer whether it succeeds or not, so it must not be freed
        // here.
        return TlTransmit(tsm, code, &b);
    }

    static std::future<Waited> wait_in_thread(uint32_t tsm) {
        // The handle is captured by value because this function returns while the thread is still
        // waiting. The wait has no time limit, so nothing but a release by the library ends it.
        return std::async(std::launch::async, [tsm] {
            uint32_t handle = tsm;
            APIL_RV rv = ApWaitForConfirm(&handle, OSA_INFINITE);
            TSM_INFO info{};
            TlGetCliTsmInfo(tsm, &info);
            return Waited{rv, info.term_code};
        });
    }

    static Waited outcome(std::future<Waited>& waiter) {
        // A waiter that is not released within five seconds yields rv 1, which the callers'
        // comparison with 0 reports as a failure.
        if (waiter.wait_for(5s) != std::future_status::ready)
            return Waited{1, 0};
        return waiter.get();
    }

    std::unique_ptr<linktest::Process> peer_;
};

TEST_F(LinkTransactions, ConfirmationReleasesItsCaller) {
    up({"confirm"});
    // The upper 32 bits are set, so a value cut to 32 bits on its way would be noticed.
    const uintptr_t user_data = 0x1234'5678'9ABC'DEF0;
    uint32_t tsm = open(nullptr, user_data);
    ASSERT_EQ(send(tsm, HIGH_REQ_CONF_SERV, {0x0C, 0x02, 0x00, 0x00, 0x00, 0x01, 0x19, 0x55}), 0);
    uint32_t handle = tsm;
    ASSERT_EQ(ApWaitForConfirm(&handle, 5000), 0);
    TSM_INFO info{};
    ASSERT_TRUE(TlGetCliTsmInfo(tsm, &info));
    // The record is packed: its fields are copied before gtest binds a reference.
    EXPECT_EQ(uint32_t{info.term_code}, 0u);
    EXPECT_EQ(uintptr_t{info.user_data}, user_data) << "the whole pointer";
    ASSERT_EQ(uint32_t{info.buffer.length}, 3u);
    EXPECT_EQ(Msg(info.buffer.data, info.buffer.data + 3), (Msg{0x0C, 0x02, 0x00}));
    TL_BUFFER answer;
    // The release hands the answer's buffer to the caller, who frees it. The equal pipe_buf shows
    // that it is the very buffer seen through TlGetCliTsmInfo and not a copy.
    ASSERT_TRUE(TlReleaseCliTsmData(tsm, &answer));
    EXPECT_EQ(answer.pipe_buf, static_cast<void*>(info.buffer.pipe_buf));
    TlBufferFree(&answer);
    // The transaction is still open but has no confirmation left, which gives -105; a handle that
    // names no transaction gives -50.
    EXPECT_EQ(ApWaitForConfirm(&handle, 100), -105) << "one confirmation, one release";
    EXPECT_TRUE(TSMClientClose(tsm));

    // Message 0 is the registration, so the request is message 1.
    Msg request = received().at(1);
    auto head = record_of<TSML_MSG_HEADER>(request);
    TSML_TRANS_PARAMS p;
    // The parameters lie in the header as plain octets and are copied out before their fields are
    // read.
    std::memcpy(&p, head.params, sizeof p);
    EXPECT_EQ(head.code, HIGH_REQ_CONF_SERV);
    // The service counts transactions from 0 and the handles count from 1.
    EXPECT_EQ(head.tsm_index, tsm - 1);
    EXPECT_EQ(head.tsm_id, 1u);
    EXPECT_EQ(head.data_len, 8u);
    // The header takes 68 octets and the data follows it directly, 76 in all.
    EXPECT_EQ(request.size(), 68u + 8u);
    EXPECT_EQ(p.priority, 1);
    EXPECT_EQ(p.service_choice, kReadProperty);
    EXPECT_EQ(p.tsm_state, 16);
    EXPECT_EQ(std::memcmp(&p.own_addr, &linktest::kOwnAddress, sizeof(NADDRESS)), 0);
    EXPECT_EQ(std::memcmp(&p.peer_addr, &linktest::kPeerAddress, sizeof(NADDRESS)), 0);
    // Without properties of its own the transaction takes the library's defaults from here on:
    // timeout 3000, 3 retries, window 16, 32 segments.
    EXPECT_EQ(p.apdu_timeout, 3000u);
    EXPECT_EQ(p.retries, 3u);
    EXPECT_EQ(p.max_apdu, linktest::kPortMaxApdu);
    EXPECT_EQ(p.segmented_accepted, 1);
    EXPECT_EQ(p.window_size, 16);
    EXPECT_EQ(p.segmentation, 0);
    EXPECT_EQ(p.max_segments, 32u);
    EXPECT_EQ(p.segment_timeout, 2000u);
}

TEST_F(LinkTransactions, LostLinkReleasesEveryWaiter) {
    up({"drop", "3"});
    std::vector<uint32_t> tsms;
    std::vector<std::future<Waited>> waiters;
    for (int i = 0; i < 3; ++i) {
        tsms.push_back(open());
        ASSERT_EQ(send(tsms.back(), HIGH_REQ_CONF_SERV, {0x0C}), 0);
        waiters.push_back(wait_in_thread(tsms.back()));
    }
    // Nothing ensures that the threads are already waiting when the link drops. A wait begun after
    // the loss must therefore end in the same way as one begun before it.
    linktest::go("go");
    for (auto& waiter : waiters) {
        Waited w = outcome(waiter);
        EXPECT_EQ(w.rv, 0);
        EXPECT_EQ(w.term_code, 80u);
        // The whole path to the API's status: termination code 80 becomes -55, which becomes
        // status 2.
        EXPECT_EQ(RVRecode(TermCodeRecode(w.term_code)), PELORIX_STATUS_SERVICE_NOT_FOUND);
    }
    EXPECT_EQ(send(tsms[0], HIGH_REQ_CONF_SERV, {0x0C}), -55);
    EXPECT_EQ(TlSetDCCValue(0), -55);
    EXPECT_TRUE(TSMClientClose(tsms[0])) << "the failed send left the transaction open";
    EXPECT_EQ(peer_->wait_exit(), 0);
}

TEST_F(LinkTransactions, SenderAwaitingItsReqAckGetsNoLink) {
    up({"drop", "0"});
    auto sender = std::async(std::launch::async, [] { return TlSetDCCValue(1); });
    // The sender has to be blocked when the link drops, otherwise the test would show just a
    // failed send.
    EXPECT_EQ(sender.wait_for(100ms), std::future_status::timeout) << "no answer yet";
    linktest::go("go");
    // The assertion guards the get below, which would block without limit if the sender were never
    // released.
    ASSERT_EQ(sender.wait_for(5s), std::future_status::ready);
    EXPECT_EQ(sender.get(), -55);
}

// Whatever the service must never send ends the link, and every waiter learns it.
TEST_F(LinkTransactions, MessagesTheServiceMustNotSendEndTheLink) {
    // Each kind is one fault the peer commits after "go", with the log line it must cause. The
    // index 999 lies far beyond the four transactions of the table, and the stale identifier is 2
    // where a record's first use carries 1.
    struct Case {
        const char* kind;
        const char* logged;
    } cases[] = {
        {"stray-ack", "ERROR: TSML(High): PassInBufferToTransmit: Unexpected ReqACK from Low"},
        {"stale-id", "ERROR: TSML(High): Unexpected TSM identifier = 2"},
        {"bad-length", "ERROR: TSML(High): PipeRead: Invalid data length, userID=3"},
        {"bad-index", "ERROR: TSML(High): PipeRead: TSM index = 999 out of range, userID=3"},
        {"unknown", "ERROR: TSML(High): PipeRead: Invalid Low request 2457, userID=3"},
        {"too-short", "ERROR: TSML(High): PipeRead: Invalid data length, userID=3"},
        {"close-ack", "ERROR: TSML(High): PassInBufferToTransmit: Unexpected CloseACK from Low"},
        {"bad-destination", "ERROR: TSML(High): PipeRead: Invalid Request from Low in TSM state=0"},
        {"oversized", "ERROR: TSML(High): PipeRead failed, userID=3"},
        {"announced", "ERROR: TSML(High): PipeRead failed, userID=3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        up({"bad", c.kind});
        uint32_t tsm = open();
        // An outstanding request gives the fault a waiter to release; its termination code 80 is
        // that of a lost link.
        ASSERT_EQ(send(tsm, HIGH_REQ_CONF_SERV, {0x0C}), 0);
        auto waiter = wait_in_thread(tsm);
        linktest::go("go");
        Waited w = outcome(waiter);
        EXPECT_EQ(w.rv, 0);
        EXPECT_EQ(w.term_code, 80u);
        EXPECT_EQ(TlSetDCCValue(0), -55);
        EXPECT_NE(log().find(c.logged), std::string::npos) << log();
        // The bound is taken against the baseline, so a length the peer merely announces must not
        // lead to a buffer of that size.
        EXPECT_LT(OSAGetStatus(OSA_STAT_PIPE_OCTETS), baseline_[OSA_STAT_PIPE_OCTETS] + 65536u)
            << "nothing was allocated for what the service announced";
        // The library stays initialised after the loss. Without this close the next round's TlInit
        // would be refused with -10.
        TlClose();
        EXPECT_EQ(peer_->wait_exit(), 0) << "the library hung up";
    }
}

// The service confirms an aborted transaction before it answers the abort;
// either way the confirmation is taken exactly once.
TEST_F(LinkTransactions, AbortAnsweredAfterItsConfirmation) {
    up({"abort", "free"});
    uint32_t tsm = open();
    ASSERT_EQ(send(tsm, HIGH_REQ_CONF_SERV, {0x0C}), 0);
    // The confirmation arrives before this call returns and must be kept until the wait below
    // takes it.
    ASSERT_EQ(send(tsm, HIGH_REQ_ABORT_CLI, {4}), 0);
    uint32_t handle = tsm;
    ASSERT_EQ(ApWaitForConfirm(&handle, 5000), 0);
    TSM_INFO info{};
    ASSERT_TRUE(TlGetCliTsmInfo(tsm, &info));
    EXPECT_EQ(uint32_t{info.term_code}, 10u);
    EXPECT_EQ(ApWaitForConfirm(&handle, 100), -105);
    EXPECT_TRUE(TSMClientClose(tsm));
    // Registration, request, abort: the abort is message 2.
    auto abort = record_of<TSML_MSG_HEADER>(received().at(2));
    EXPECT_EQ(abort.code, HIGH_REQ_ABORT_CLI);
    EXPECT_EQ(abort.params[0], 1) << "the transaction's priority";
    EXPECT_EQ(abort.data_len, 1u);
}

TEST_F(LinkTransactions, ConfirmationTakenWhileTheAbortIsPending) {
    up({"abort", "hold"});
    uint32_t tsm = open();
    ASSERT_EQ(send(tsm, HIGH_REQ_CONF_SERV, {0x0C}), 0);
    // The peer holds back its answer to the abort, so the send blocks and needs a thread of its
    // own.
    auto aborter =
        std::async(std::launch::async, [tsm] { return send(tsm, HIGH_REQ_ABORT_CLI, {4}); });
    uint32_t handle = tsm;
    ASSERT_EQ(ApWaitForConfirm(&handle, 5000), 0);
    // The close succeeds but the record stays in use until the abort is answered; freed earlier,
    // it could be given to a new transaction that the late answer would then hit. The info calls
    // before and after "go" show both states.
    EXPECT_TRUE(TSMClientClose(tsm)) << "closing waits for the abort's answer";
    TSM_INFO info{};
    EXPECT_TRUE(TlGetCliTsmInfo(tsm, &info));
    linktest::go("go");
    ASSERT_EQ(aborter.wait_for(5s), std::future_status::ready);
    EXPECT_EQ(aborter.get(), 0);
    EXPECT_FALSE(TlGetCliTsmInfo(tsm, &info)) << "freed with the abort's answer";
    EXPECT_EQ(ApWaitForConfirm(&handle, 100), -50);
}

TEST_F(LinkTransactions, OpeningChecksAddressesAndProperties) {
    up({"serve"});
    // The fields are the 0x82 mark, the remote flag, the network number, the MAC length and the
    // MAC. Network 0xFFFF with no MAC is the global broadcast.
    const NADDRESS short_mac = {0x82, 0, 0, 4, {1, 2, 3, 4}};
    const NADDRESS remote = {0x82, 1, 9, 2, {1, 2}};
    const NADDRESS global_with_mac = {0x82, 1, 0xFFFF, 1, {1}};
    const NADDRESS local_broadcast = {0x82, 0, 0, 0, {}};
    const NADDRESS global = {0x82, 1, 0xFFFF, 0, {}};
    // A length of 49 gives -59 here but -50 in the start record; for no segments accepted the two
    // codes are the other way round.
    PELORIX_APDU_PROP apdu_49{};
    apdu_49.Mask = APDU_PROP_BIT_MAX_APDU_LENGTH;
    apdu_49.MaxAPDULength = 49;
    PELORIX_APDU_PROP apdu_big = apdu_49;
    apdu_big.MaxAPDULength = linktest::kPortMaxApdu + 1;
    PELORIX_APDU_PROP no_segs{};
    // The mask bit alone makes the property count, and the value left at 0 is the bad one. An
    // unconfirmed request gets no answer that could be segmented, so it opens all the same.
    no_segs.Mask = APDU_PROP_BIT_MAX_SEGMENTS_ACCEPTED;
    struct Case {
        const char* what;
        const NADDRESS* own;
        const NADDRESS* peer;
        const PELORIX_APDU_PROP* props;
        // Broadcasts separate the two results: a confirmed request needs one peer that can answer,
        // an unconfirmed one does not.
        APIL_RV confirmed;
        APIL_RV unconfirmed;
    } cases[] = {
        {"local peer of another MAC length", nullptr, &short_mac, nullptr, -50, -50},
        {"remote peer of another MAC length", nullptr, &remote, nullptr, 0, 0},
        {"global broadcast with a MAC", nullptr, &global_with_mac, nullptr, -144, -144},
        {"broadcast peer", nullptr, &local_broadcast, nullptr, -50, 0},
        {"global broadcast", nullptr, &global, nullptr, -50, 0},
        {"broadcast own address", &local_broadcast, &linktest::kPeerAddress, nullptr, -50, -50},
        {"no peer", nullptr, nullptr, nullptr, -50, -50},
        {"APDU of 49", nullptr, &linktest::kPeerAddress, &apdu_49, -59, -59},
        {"APDU above the port's", nullptr, &linktest::kPeerAddress, &apdu_big, -59, -59},
        {"no segments accepted", nullptr, &linktest::kPeerAddress, &no_segs, -50, 0},
    };
    for (const auto& c : cases) {
        uint32_t tsm = 0;
        EXPECT_EQ(
            TSMClientOpen(c.own, c.peer, 0, kReadProperty, c.props, 0, FALSE, 1, &tsm, nullptr),
            c.confirmed)
            << c.what;
        // Whatever opens is closed at once, so that no later case meets a table filled by earlier
        // ones.
        if (c.confirmed == 0) {
            EXPECT_TRUE(TSMClientClose(tsm));
        }
        EXPECT_EQ(TSMCliUnconfOpen(c.own, c.peer, 0, 8, c.props, &tsm, nullptr), c.unconfirmed)
            << c.what;
        if (c.unconfirmed == 0) {
            EXPECT_TRUE(TSMCliUnconfClose(tsm));
        }
    }
}

TEST_F(LinkTransactions, FullTableIsLogged) {
    up({"serve"});
    std::vector<uint32_t> tsms;
    // Four is the number of client transactions the start record asks for, so the next open finds
    // no free record.
    for (int i = 0; i < 4; ++i)
        tsms.push_back(open());
    uint32_t tsm = 0;
    EXPECT_EQ(TSMClientOpen(nullptr, &linktest::kPeerAddress, 0, kReadProperty, nullptr, 0, FALSE,
                            1, &tsm, nullptr),
              -51);
    EXPECT_NE(log().find("ERROR: TSML: Cannot allocate client TSM userID=3"), std::string::npos);
    EXPECT_TRUE(TSMClientClose(tsms[2]));
    // With one record free, the new transaction gets the same handle, which is why the loop below
    // can close all four.
    EXPECT_EQ(open(), tsms[2]) << "the record closed is free again";
    for (uint32_t t : tsms)
        EXPECT_TRUE(TSMClientClose(t));
}

TEST_F(LinkTransactions, RequestsFollowTheTransactionState) {
    up({"serve"});
    uint32_t tsm = open();
    // The peer acknowledges the request but sends no confirmation, so the transaction stays in its
    // waiting state for the checks below.
    ASSERT_EQ(send(tsm, HIGH_REQ_CONF_SERV, {0x0C}), 0);
    EXPECT_FALSE(TSMClientClose(tsm)) << "awaiting its confirmation";
    EXPECT_FALSE(TSMCliUnconfClose(tsm));
    EXPECT_EQ(send(tsm, HIGH_REQ_CONF_SERV, {0x0C}), -52);
    EXPECT_NE(log().find("ERROR: TSML(High): Unexpected APIL request"), std::string::npos);
    EXPECT_EQ(send(tsm, HIGH_REQ_UNCONF_SERV, {0x08}), -52);
    // Neither handle names a record: they start at 1, and 99 is beyond the table of four.
    EXPECT_EQ(send(0, HIGH_REQ_CONF_SERV, {0x0C}), -50);
    EXPECT_EQ(send(99, HIGH_REQ_CONF_SERV, {0x0C}), -50);
    EXPECT_EQ(send(tsm, 0x0999, {}), -150);
    EXPECT_EQ(send(tsm, HIGH_REQ_SRV_RELEASE, {}), -50) << "not a server transaction";

    TL_BUFFER overfull;
    ASSERT_TRUE(TlBufferAlloc(4, &overfull));
    // A length above the four octets allocated is refused, and the buffer is taken from the caller
    // nevertheless.
    overfull.length = 5;
    EXPECT_EQ(TlTransmit(tsm, HIGH_REQ_ABORT_CLI, &overfull), -50);
    EXPECT_EQ(overfull.pipe_buf, nullptr) << "the link took the buffer";
    EXPECT_EQ(TlTransmit(tsm, HIGH_REQ_ABORT_CLI, nullptr), 0) << "an empty abort";
    EXPECT_EQ(received_codes().back(), HIGH_REQ_ABORT_CLI);
}

TEST_F(LinkTransactions, UnconfirmedRequestKeepsOnlyItsLength) {
    up({"serve"});
    const NADDRESS global = {0x82, 1, 0xFFFF, 0, {}};
    uint32_t tsm = 0;
    TSM_INFO info{};
    ASSERT_EQ(TSMCliUnconfOpen(nullptr, &global, 0, 8, nullptr, &tsm, &info), 0);
    EXPECT_EQ(uint32_t{info.max_apdu}, linktest::kPortMaxApdu);
    ASSERT_EQ(send(tsm, HIGH_REQ_UNCONF_SERV, {0x08}), 0);
    // No confirmation is awaited, so the ReqACK alone makes the transaction ready to send again,
    // where a confirmed one would give -52.
    ASSERT_EQ(send(tsm, HIGH_REQ_UNCONF_SERV, {0x08}), 0) << "open again after its ReqACK";
    EXPECT_FALSE(TSMClientClose(tsm));
    EXPECT_TRUE(TSMCliUnconfClose(tsm));

    auto head = record_of<TSML_MSG_HEADER>(received().at(1));
    TSML_TRANS_PARAMS p;
    std::memcpy(&p, head.params, sizeof p);
    EXPECT_EQ(head.code, HIGH_REQ_UNCONF_SERV);
    EXPECT_EQ(std::memcmp(&p.peer_addr, &global, sizeof global), 0);
    EXPECT_EQ(p.max_apdu, linktest::kPortMaxApdu);
    // The parameters that concern an answer are 0, as none will come.
    EXPECT_EQ(p.segmented_accepted, 0);
    EXPECT_EQ(p.max_segments, 0u);
    EXPECT_EQ(p.apdu_timeout, 0u);
}

// With segmentation 0 or 1 the request may be segmented: 480 octets and 3 segments give 474 * 3 +
// 2 = 1424. With 2 or 3 it must fit one APDU, 480 - 4 = 476, and the 3 segments are ignored. A
// segment count of 0 stands for 32 although its mask bit is set, giving 474 * 32 + 2 = 15170.
TEST_F(LinkTransactions, LargestRequestData) {
    up({"serve"});
    struct Case {
        uint32_t segmentation;
        uint32_t max_apdu;
        uint32_t segs_to_send;
        uint32_t max_data;
        uint8_t needs_segmentation;
    } cases[] = {
        {0, 480, 0, (480 - 6) * 32 + 2, 1},
        {1, 480, 3, (480 - 6) * 3 + 2, 1},
        {2, 480, 3, 480 - 4, 0},
        {3, 1476, 0, 1476 - 4, 0},
    };
    for (const auto& c : cases) {
        PELORIX_APDU_PROP props{};
        props.Mask = APDU_PROP_BIT_SEGMENTATION | APDU_PROP_BIT_MAX_APDU_LENGTH |
                     APDU_PROP_BIT_MAX_SEGMENTS_TO_SEND;
        props.Segmentation = c.segmentation;
        props.MaxAPDULength = c.max_apdu;
        props.MaxSegmentsToSend = c.segs_to_send;
        uint32_t tsm = 0;
        TSM_INFO info{};
        ASSERT_EQ(TSMClientOpen(nullptr, &linktest::kPeerAddress, 0, kReadProperty, &props, 0,
                                FALSE, 1, &tsm, &info),
                  0);
        EXPECT_EQ(uint32_t{info.max_data}, c.max_data) << c.segmentation;
        EXPECT_EQ(info.needs_segmentation, c.needs_segmentation) << c.segmentation;
        // Values 0 and 2 allow a segmented answer, 0 and 1 a segmented request; 3 allows neither.
        EXPECT_EQ(info.segmented_accepted, c.segmentation == 0 || c.segmentation == 2);
        EXPECT_TRUE(TSMClientClose(tsm));
    }
}

TEST_F(LinkTransactions, NothingWithoutTheLink) {
    TL_BUFFER b;
    // Buffers can be allocated without a link; the send then takes the buffer even though it
    // fails.
    ASSERT_TRUE(TlBufferAlloc(10, &b));
    EXPECT_EQ(TlTransmit(1, HIGH_REQ_CONF_SERV, &b), -10) << "and the buffer is freed";
    uint32_t tsm = 0;
    EXPECT_EQ(
        TSMClientOpen(nullptr, &linktest::kPeerAddress, 0, 12, nullptr, 0, FALSE, 1, &tsm, nullptr),
        -10);
    EXPECT_EQ(ApWaitForConfirm(&tsm, 0), -150);
}

} // namespace
