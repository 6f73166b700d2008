// The receive threads: each kind of indication reaches its own thread, a
// confirmed indication aborted while queued never reaches a handler,
// asynchronous confirmations reach theirs, and closing neither waits forever
// for a stuck handler nor deadlocks when a handler closes the link itself.
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include "link_env.h"

namespace {

using linktest::LinkTest;
using linktest::Msg;
using linktest::record_of;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Records what the receive threads deliver and compares it with what the scripted service got
// back. Handlers write each call into the shared g before they answer, block or close, and the
// tests wait on g.changed for enough records. Flags in g choose what the confirmed handler does,
// so they are set after SetUp, which clears them, and before the service is told to go. Where a
// test closes both, ApReceiveThreadsClose comes before TlClose, and records are mostly read after
// that. Handlers make no checks of their own; these run on the test's thread.
enum class Kind { unconfirmed, confirmed, multiple, confirmation, ior };

// One handler call. The transaction may be gone when a test reads this, so the octets are taken
// from data and not through info.buffer.
struct Seen {
    Kind kind;
    uint32_t tsm;
    APIL_RV result;
    std::thread::id thread;
    TSM_INFO info;
    Msg data; // the buffer's, copied while the transaction holds it
};

// What the handlers saw, and how the confirmed one behaves.
struct Handlers {
    // Guards the fields below while handlers run. The tests set the behaviour flags without it,
    // which works because they do so before up() starts the threads.
    std::mutex lock;
    // Signals a new record, the release of a blocked handler and a finished late send alike, so
    // each waiter checks its own condition.
    std::condition_variable changed;
    std::vector<Seen> seen;
    bool confirmed_blocks = false;
    bool released = false;
    bool confirmed_closes = false;
    // 0 means nothing was sent yet. A waiter can tell the two apart only because the late send is
    // expected to fail with a nonzero code.
    APIL_RV late_send = 0;
    int closes = 0;
} g;

void record(Kind kind, uint32_t tsm, APIL_RV result) {
    // Zeroed first: if the lookup fills in nothing, the null data pointer below leads to a record
    // without octets.
    TSM_INFO info{};
    // Confirmations belong to transactions opened on this side, indications to those of the
    // service, and each has its own lookup.
    if (kind == Kind::confirmation || kind == Kind::ior)
        TlGetCliTsmInfo(tsm, &info);
    else
        TlGetSrvTsmInfo(tsm, &info);
    Msg data;
    if (info.buffer.data != nullptr)
        data.assign(info.buffer.data, info.buffer.data + info.buffer.length);
    // Taken only now, so the lookup and the copy do not hold up other handlers or the test.
    std::lock_guard lock(g.lock);
    g.seen.push_back({kind, tsm, result, std::this_thread::get_id(), info, data});
    g.changed.notify_all();
}

// Answers in the request's own buffer.
APIL_RV answer(uint32_t tsm, uint32_t code, const Msg& data) {
    TSM_INFO info{};
    if (!TlGetSrvTsmInfo(tsm, &info))
        return -50;
    // Copies the descriptor, not the block: the octets are written over the request, while info
    // keeps the old length.
    TL_BUFFER b = info.buffer;
    // An empty vector may return a null pointer, which memcpy must not get even for a length of 0.
    if (!data.empty())
        std::memcpy(b.data, data.data(), data.size());
    b.length = static_cast<uint32_t>(data.size());
    return TlTransmit(tsm, code, &b);
}

void on_unconfirmed(uint32_t tsm) {
    record(Kind::unconfirmed, tsm, 0);
    // No reply goes to the peer, but the service still has to hear that the transaction is done
    // with; no buffer is needed for that.
    TlTransmit(tsm, HIGH_REQ_UNCONF_RELEASE, nullptr);
}

// Answers at once unless a flag says otherwise. With confirmed_closes it first closes the threads
// and the link from the very thread it runs on and then carries on, so the calls further down are
// also made after the close.
void on_confirmed(uint32_t tsm, APIL_RV result) {
    record(Kind::confirmed, tsm, result);
    if (g.confirmed_closes) {
        ApReceiveThreadsClose();
        TlClose();
    }
    std::unique_lock lock(g.lock);
    if (g.confirmed_blocks) {
        // Waiting gives up the lock, so the test can set released. The 20 s bound ends the thread
        // even if a failed test never does.
        g.changed.wait_for(lock, 20s, [] { return g.released; });
        // The send runs without the lock, so the test and the other handlers can go on; it is
        // taken again to publish the result.
        lock.unlock();
        APIL_RV rv = TlTransmit(tsm, HIGH_REQ_CONF_SERV_RESPONSE, nullptr);
        lock.lock();
        g.late_send = rv;
        g.changed.notify_all();
        return;
    }
    lock.unlock();
    // Data of the application goes with the transaction.
    void* data = OSAAlloc(32);
    // The block passes to the transaction only on success; otherwise it is still the handler's to
    // free.
    if (!TlSetSrvTsmInfo(tsm, data, 2))
        OSAFree(data);
    answer(tsm, HIGH_REQ_CONF_SERV_RESPONSE, {});
}

// Answers in a buffer of its own, put in place of the request.
void on_multiple(uint32_t tsm, APIL_RV result) {
    record(Kind::multiple, tsm, result);
    TL_BUFFER request, reject;
    // This takes the block out of the transaction, so freeing it becomes the handler's task. The
    // new block is then put in before the send is given the same descriptor. If no block can be
    // had, nothing is sent.
    TlReleaseSrvTsmData(tsm, &request);
    TlBufferFree(&request);
    if (!TlBufferAlloc(1, &reject))
        return;
    reject.data[0] = 9;
    reject.length = 1;
    TlResetSrvTsmData(tsm, &reject);
    TlTransmit(tsm, HIGH_REQ_REJECT, &reject);
}

// Result and handle come in the opposite order to the other handlers. The transaction is left open
// here; the test closes it.
void on_confirmation(APIL_RV result, uint32_t tsm) {
    record(Kind::confirmation, tsm, result);
}

void on_ior_confirmation(uint32_t tsm, APIL_RV result) {
    record(Kind::ior, tsm, result);
}

void on_ior_close() {
    // No notify is needed: the count is read only after the closes have returned.
    std::lock_guard lock(g.lock);
    ++g.closes;
}

class LinkReceive : public LinkTest {
protected:
    void SetUp() override {
        LinkTest::SetUp();
        // g outlives each test, so leftovers of the one before would count as this one's records.
        std::lock_guard lock(g.lock);
        g.seen.clear();
        g.confirmed_blocks = g.released = g.confirmed_closes = false;
        g.late_send = 0;
        g.closes = 0;
    }

    // The service comes first because TlInit connects to it. A failed ASSERT here leaves only this
    // helper, not the test that called it.
    void up(const std::string& script) {
        peer_ = start_peer({script});
        TL_INIT_DATA d = init_data();
        ASSERT_EQ(TlInit(&d), 0);
        ASSERT_TRUE(
            ApReceiveThreadsInit(on_unconfirmed, on_confirmed, on_multiple, on_confirmation));
    }

    // True once at least n calls are recorded, so more may follow; false after 5 s.
    static bool seen_count(size_t n) {
        std::unique_lock lock(g.lock);
        return g.changed.wait_for(lock, 5s, [n] { return g.seen.size() >= n; });
    }

    // Returns the first record of the kind or null. It takes no lock and points into the vector,
    // which a further record could move, so call it only when the threads are closed.
    static const Seen* find(Kind kind) {
        for (const Seen& s : g.seen)
            if (s.kind == kind)
                return &s;
        return nullptr;
    }

    // Closing again releases the handles of threads that have ended since.
    bool threads_back() {
        return plxtest::wait_until([this] {
            TlClose();
            return OSAGetStatus(OSA_STAT_THREADS) == baseline_[OSA_STAT_THREADS];
        });
    }

    std::unique_ptr<linktest::Process> peer_;
};

TEST_F(LinkReceive, EachKindOfIndicationReachesItsThread) {
    up("indications");
    linktest::go("go");
    ASSERT_TRUE(seen_count(3));
    // A handler records before it answers, so three records do not prove three answers. The
    // service must have got four messages, the registration and the answers, before the link is
    // closed.
    ASSERT_TRUE(plxtest::wait_until([] { return received().size() >= 4; }));
    ApReceiveThreadsClose();
    TlClose();
    EXPECT_EQ(peer_->wait_exit(), 0);

    const Seen* unconfirmed = find(Kind::unconfirmed);
    const Seen* confirmed = find(Kind::confirmed);
    const Seen* multiple = find(Kind::multiple);
    ASSERT_TRUE(unconfirmed && confirmed && multiple);
    EXPECT_EQ(unconfirmed->tsm, 1u);
    EXPECT_EQ(unconfirmed->info.service_choice, 8);
    EXPECT_EQ(confirmed->tsm, 2u);
    EXPECT_EQ(confirmed->info.service_choice, 12);
    EXPECT_EQ(confirmed->result, 0);
    EXPECT_EQ(multiple->tsm, 3u);
    EXPECT_EQ(multiple->info.service_choice, 14);
    std::thread::id main = std::this_thread::get_id();
    EXPECT_NE(unconfirmed->thread, main);
    EXPECT_NE(unconfirmed->thread, confirmed->thread);
    EXPECT_NE(confirmed->thread, multiple->thread);
    EXPECT_NE(unconfirmed->thread, multiple->thread);

    const TSM_INFO& info = confirmed->info;
    EXPECT_EQ(std::memcmp(&info.own_addr, &linktest::kOwnAddress, sizeof(NADDRESS)), 0);
    EXPECT_EQ(std::memcmp(&info.peer_addr, &linktest::kPeerAddress, sizeof(NADDRESS)), 0);
    EXPECT_EQ(info.priority, 1);
    // The record is packed: its fields are copied before gtest binds a reference.
    EXPECT_EQ(uint32_t{info.max_apdu}, 480u);
    EXPECT_EQ(uint32_t{info.max_segs}, 4u);
    EXPECT_EQ(uint32_t{info.max_segs_send}, 32u) << "the default accepted, none to send configured";
    // The requester's 4 segments limit this, not the 32 above: 475 * 4 + 2 = 1902.
    EXPECT_EQ(uint32_t{info.max_data}, (480u - 5) * 4 + 2) << "the requester's 4 segments";
    EXPECT_EQ(info.needs_segmentation, 1);
    EXPECT_EQ(confirmed->data, (Msg{0x09, 12}));

    // The service got each answer with its transaction and priority.
    std::vector<Msg> got = received();
    // Handles count from 1 and the service's indexes from 0, with 100 added for the identifier:
    // handle 2 is index 1 and identifier 101. The result points into got; the cast below gives
    // both returns one type.
    auto released = [&](uint16_t code, uint32_t index) {
        for (const Msg& m : got) {
            auto h = record_of<TSML_MSG_HEADER>(m);
            if (h.code == code && h.tsm_index == index && h.tsm_id == 100 + index)
                return &m;
        }
        return static_cast<const Msg*>(nullptr);
    };
    const Msg* release = released(HIGH_REQ_UNCONF_RELEASE, 0);
    ASSERT_NE(release, nullptr);
    EXPECT_EQ(release->size(), TSML_TSM_MSG_SIZE);
    const Msg* ack = released(HIGH_REQ_CONF_SERV_RESPONSE, 1);
    ASSERT_NE(ack, nullptr);
    EXPECT_EQ(ack->size(), 68u);
    EXPECT_EQ(record_of<TSML_MSG_HEADER>(*ack).params[0], 1) << "the request's priority";
    const Msg* reject = released(HIGH_REQ_REJECT, 2);
    ASSERT_NE(reject, nullptr);
    EXPECT_EQ(reject->back(), 9);
}

TEST_F(LinkReceive, IndicationAbortedWhileQueuedIsReleasedUnseen) {
    peer_ = start_peer({"aborted-indication"});
    // Does without up(), since the receive threads must not start before the abort is in, or the
    // handler could get the indication first.
    TL_INIT_DATA d = init_data();
    ASSERT_EQ(TlInit(&d), 0);
    uint32_t value;
    // Its answer comes after the indication and the abort: both are taken.
    ASSERT_EQ(TlGetDCCValue(&value), 0);
    ASSERT_TRUE(ApReceiveThreadsInit(on_unconfirmed, on_confirmed, on_multiple, on_confirmation));
    // The registration, the value query and then the release, which is therefore at index 2.
    ASSERT_TRUE(plxtest::wait_until([] { return received().size() >= 3; }));
    auto release = record_of<TSML_TSM_MSG>(received()[2]);
    EXPECT_EQ(release.code, HIGH_REQ_SRV_RELEASE);
    EXPECT_EQ(release.tsm_index, 0u);
    EXPECT_EQ(release.tsm_id, 100u);
    TSM_INFO info;
    EXPECT_TRUE(plxtest::wait_until([&] { return !TlGetSrvTsmInfo(1, &info); }))
        << "freed by the release's answer";
    ApReceiveThreadsClose();
    std::lock_guard lock(g.lock);
    EXPECT_TRUE(g.seen.empty()) << "no handler saw it";
}

TEST_F(LinkReceive, AsynchronousConfirmationsReachTheirHandler) {
    // SetUp runs once for both passes, so the records are cleared in each, while closes adds up to
    // 2.
    for (uint32_t app_state : {TSM_ASTATE_ASYNC, TSM_ASTATE_IOCTL}) {
        SCOPED_TRACE(app_state);
        g.seen.clear();
        up("confirm");
        // Refused while the receive threads are down, so it follows up() in each pass.
        ASSERT_TRUE(ApSetIORCallbacks(on_ior_confirmation, on_ior_close));
        uint32_t tsm = 0;
        ASSERT_EQ(TSMClientOpen(nullptr, &linktest::kPeerAddress, 0, 12, nullptr, 0, TRUE,
                                app_state, &tsm, nullptr),
                  0);
        TL_BUFFER b;
        ASSERT_TRUE(TlBufferAlloc(1, &b));
        b.length = 1;
        ASSERT_EQ(TlTransmit(tsm, HIGH_REQ_CONF_SERV, &b), 0);
        ASSERT_TRUE(seen_count(1));
        {
            // The block ends before the close below: on_ior_close takes the same lock and would
            // wait for it.
            std::lock_guard lock(g.lock);
            const Seen& s = g.seen[0];
            EXPECT_EQ(s.kind, app_state == TSM_ASTATE_ASYNC ? Kind::confirmation : Kind::ior);
            EXPECT_EQ(s.tsm, tsm);
            EXPECT_EQ(s.result, 0);
            EXPECT_NE(s.thread, std::this_thread::get_id());
            EXPECT_EQ(s.data, (Msg{0x0C, 0x02, 0x00}));
        }
        EXPECT_TRUE(TSMClientClose(tsm)) << "the confirmation was taken";
        ApReceiveThreadsClose();
        TlClose();
        EXPECT_EQ(peer_->wait_exit(), 0);
    }
    EXPECT_EQ(g.closes, 2) << "the close callback ran at each close";
}

TEST_F(LinkReceive, ManagementHooksNeedTheReceiveThreads) {
    // The plus sign turns the lambda into a plain function pointer. It yields 0 only for handle 5
    // together with &g, otherwise 7.
    auto filter = +[](uint32_t tsm, TL_BUFFER*, TSM_INFO*, void* app) -> uint32_t {
        return tsm == 5 && app == &g ? 0 : 7;
    };
    EXPECT_FALSE(ApSetIORCallbacks(on_ior_confirmation, on_ior_close));
    EXPECT_FALSE(ApSetIoctlAccessFilter(filter, &g));
    up("serve");
    EXPECT_EQ(ApIoctlIndication(5, nullptr, nullptr), 1u) << "no filter";
    ASSERT_TRUE(ApSetIoctlAccessFilter(filter, nullptr));
    // Called with a null pointer, the filter would have returned 7; the 1 shows that it was not
    // called.
    EXPECT_EQ(ApIoctlIndication(5, nullptr, nullptr), 1u) << "no application filter";
    ASSERT_TRUE(ApSetIoctlAccessFilter(filter, &g));
    EXPECT_EQ(ApIoctlIndication(5, nullptr, nullptr), 0u);
    EXPECT_EQ(ApIoctlIndication(6, nullptr, nullptr), 7u);
    ApReceiveThreadsClose();
    EXPECT_FALSE(ApSetIoctlAccessFilter(filter, &g));
}

// A handler that does not return holds up the close by the bounded wait only;
// it then finishes on its own, its link kept for it.
TEST_F(LinkReceive, CloseLeavesAStuckHandlerBehind) {
    g.confirmed_blocks = true;
    up("indications");
    linktest::go("go");
    // The unconfirmed and the multiple indication still arrive while the confirmed handler blocks,
    // as they have threads of their own.
    ASSERT_TRUE(seen_count(3));
    auto start = Clock::now();
    ApReceiveThreadsClose();
    TlClose();
    auto took = Clock::now() - start;
    // The handler would block for 20 s, so a close after about 3 s has given up waiting for it.
    EXPECT_GE(took, 2900ms);
    EXPECT_LT(took, 6s);
    EXPECT_NE(log().find("ERROR: APIL: Wait for hSrvReceiveThread returns timeout"),
              std::string::npos)
        << log();
    EXPECT_EQ(peer_->wait_exit(), 0);
    {
        std::unique_lock lock(g.lock);
        // Released only after the close, so the handler's send is bound to meet a closed link.
        g.released = true;
        g.changed.notify_all();
        ASSERT_TRUE(g.changed.wait_for(lock, 5s, [] { return g.late_send != 0; }));
        EXPECT_EQ(g.late_send, -10) << "its link is closed";
    }
    EXPECT_TRUE(threads_back());
}

TEST_F(LinkReceive, HandlerMayCloseTheLinkOnItsOwnThread) {
    g.confirmed_closes = true;
    up("indications");
    linktest::go("go");
    // One record is enough: the close may come before the other kinds are delivered.
    ASSERT_TRUE(seen_count(1));
    // -10 is the answer without a link. The limit of 2.5 s is below the wait of about 3 s for a
    // stuck handler, so a thread waiting for itself would fail here.
    EXPECT_TRUE(plxtest::wait_until([] { return TlSetDCCValue(0) == -10; }, 2500ms))
        << "closed without waiting for itself";
    EXPECT_EQ(peer_->wait_exit(), 0);
    EXPECT_TRUE(threads_back());
    EXPECT_EQ(log().find("hSrvReceiveThread returns"), std::string::npos) << log();
}

} // namespace
