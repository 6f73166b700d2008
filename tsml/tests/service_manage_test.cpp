// Management requests to the running service: the block form of requests and
// answers, the results, and the values of the transaction layer's codes.
#include <ctime>

#include "service_fixture.h"
#include "tsml_ioctl_codes.h"

namespace {

using namespace tsmltest;

// Sends management requests over a registered connection and compares the decoded answers with the
// state of the running service. SetUp starts the service through ServiceFixture, then connects,
// registers and keeps the user ID that the per-user codes take as argument. manage() is for
// requests answered with a result, refused() for blocks rejected before an answer is built.
// TearDown closes the client before the base stops the service. Several expected counts depend on
// the requests and connections made earlier in the same test.
class Management : public ServiceFixture {
protected:
    void SetUp() override {
        ServiceFixture::SetUp();
        client_.emplace();
        auto ack = client_->register_app(register_request({kReadProperty, kWhoIs}));
        ASSERT_TRUE(ack);
        ASSERT_EQ(ack->status, 0);
        user_id_ = ack->data.user_id;
    }

    void TearDown() override {
        client_.reset();
        ServiceFixture::TearDown();
    }

    std::optional<Answer> manage(const Bytes& block) { return client_->manage(block); }

    // The ReqACK of a request that fails before an answer is built.
    std::optional<std::pair<uint16_t, uint8_t>> refused(const Bytes& block) {
        auto answer = client_->request(header_message(HIGH_REQ_IOCTL, block));
        // A refusal is exactly one byte longer than the header, and that byte is the reason. An
        // answer of another shape gives nullopt, so a block that was accepted by mistake fails the
        // caller's check instead of yielding a false reason.
        if (!answer || answer->size() != TSML_MSG_HEADER_SIZE + 1)
            return std::nullopt;
        auto head = record_of<TSML_MSG_HEADER>(*answer);
        if (head.code != HIGH_REQ_IOCTL || head.data_len != 1)
            return std::nullopt;
        return std::make_pair(head.status, answer->back());
    }

    std::optional<LinkClient> client_; // connects once the service runs
    uint32_t user_id_ = 0;
};

TEST_F(Management, VersionStatisticsAndPools) {
    auto version = manage(Block().code(0).done());
    ASSERT_TRUE(version);
    ASSERT_EQ(version->result, 0u);
    EXPECT_EQ(version->vendor, static_cast<uint32_t>(TSML_VENDOR_ID_DEFAULT));
    ASSERT_EQ(version->values.size(), 6u);
    EXPECT_EQ(version->u(0), 4u);
    EXPECT_EQ(version->u(1), 2u);
    EXPECT_FALSE(version->text(2).empty());
    EXPECT_EQ(version->text(3), "OS=LINUX;CC=GCC;ROUTER;SUBDLs=NIC,BIP,PTP;IOCTL");
    // The clock is read after the answer arrived, so the time in value 4 cannot be later than now.
    // The second bound accepts a time up to 60 seconds old, which leaves room for a slow start.
    uint32_t now = static_cast<uint32_t>(std::time(nullptr));
    EXPECT_LE(version->u(4), now);
    EXPECT_GE(version->u(4) + 60, now);
    EXPECT_EQ(version->text(5), "\\\\.\\pipe\\PelorixTsml");

    auto stats = manage(Block().code(1).done());
    ASSERT_TRUE(stats);
    ASSERT_EQ(stats->values.size(), 3u);
    EXPECT_LT(stats->u(0), 60u);
    EXPECT_GE(stats->u(1), 1u); // the worker at least

    auto pdus = manage(Block().code(3).done());
    ASSERT_TRUE(pdus);
    // The standard configuration sets no pool size, so 200 is what the service uses by itself. The
    // 10 slots below do come from the configuration, and the one in use belongs to this client.
    EXPECT_EQ(pdus->u(0), 200u);
    EXPECT_LE(pdus->u(1), 200u);
    auto slots = manage(Block().code(6).done());
    ASSERT_TRUE(slots);
    EXPECT_EQ(slots->u(0), 10u);
    EXPECT_EQ(slots->u(1), 1u);
}

TEST_F(Management, UserCodes) {
    auto counters = manage(Block().code(12).unsigned_value(user_id_).done());
    ASSERT_TRUE(counters);
    ASSERT_EQ(counters->result, 0u);
    // The count is asserted first, so the loop reads only values that exist. All 21 are zero
    // although this client has registered and sent this request, so neither counts here.
    ASSERT_EQ(counters->values.size(), 21u);
    for (size_t i = 0; i < 21; ++i)
        EXPECT_EQ(counters->u(i), 0u) << i;

    auto info = manage(Block().code(11).unsigned_value(user_id_).done());
    ASSERT_TRUE(info);
    ASSERT_EQ(info->values.size(), 8u);
    EXPECT_EQ(info->u(0), 4u);
    EXPECT_EQ(info->u(1), 2u);
    EXPECT_EQ(info->text(3), "");
    EXPECT_EQ(info->u(4), 1u); // the port's identifier
    // std::get throws if value 5 holds another type, which also fails the test.
    EXPECT_EQ(std::get<Bytes>(info->values[5]), (Bytes{0, 0x08, 0, 0, 0x20}));
    EXPECT_EQ(info->u(6), 4u);
    EXPECT_EQ(info->u(7), 4u);

    auto tsms = manage(Block().code(14).unsigned_value(user_id_).done());
    ASSERT_TRUE(tsms);
    // The values are gathered before they are compared, so a missing or extra one shows in the
    // same failure. Twelve are expected, two equal groups of six.
    std::vector<uint32_t> got;
    for (size_t i = 0; i < tsms->values.size(); ++i)
        got.push_back(tsms->u(i));
    EXPECT_EQ(got, (std::vector<uint32_t>{4, 4, 4, 0, 0, 0, 4, 4, 4, 0, 0, 0}));

    auto traffic = manage(Block().code(7).unsigned_value(user_id_).done());
    ASSERT_TRUE(traffic);
    ASSERT_EQ(traffic->values.size(), 6u);
    EXPECT_GE(traffic->u(5), 4u); // reads: this request and the three before
    auto state = manage(Block().code(8).unsigned_value(user_id_).done());
    ASSERT_TRUE(state);
    ASSERT_EQ(state->values.size(), 7u);
    EXPECT_EQ(state->u(2), 3u); // its own request is being answered
}

TEST_F(Management, Results) {
    struct Case {
        const char* what;
        Bytes block;
        uint32_t result;
    };
    // These blocks are well formed, so the service answers them with a result other than 0 and no
    // values, and does not refuse them. code() writes an Enumerated and unsigned_value() an
    // Unsigned, and swapping the two makes both cases with result 6. The cases with result 2 have
    // a wrong number of values: none at all, one too many or one too few.
    const Case cases[] = {
        {"code 4", Block().code(4).done(), 7},
        {"code 20", Block().code(20).done(), 7},
        {"code 4096", Block().code(4096).done(), 7},
        {"no values", Block().done(), 2},
        {"first value not Enumerated", Block().unsigned_value(0).done(), 6},
        {"argument to a code that takes none", Block().code(0).unsigned_value(1).done(), 2},
        {"counters of nobody", Block().code(12).unsigned_value(5).done(), 3},
        {"counters with two arguments",
         Block().code(12).unsigned_value(user_id_).unsigned_value(0).done(), 2},
        {"counters without argument", Block().code(12).done(), 2},
        {"user ID not Unsigned", Block().code(12).code(user_id_).done(), 6},
    };
    for (const Case& c : cases) {
        auto a = manage(c.block);
        ASSERT_TRUE(a) << c.what;
        EXPECT_EQ(a->result, c.result) << c.what;
        EXPECT_TRUE(a->values.empty()) << c.what;
    }
}

TEST_F(Management, MalformedBlocksAreRejected) {
    Bytes head_only = Block().open_only();
    head_only.pop_back(); // the opening tag
    // The opening tag is kept here, so the bytes added next stand inside the block. In other_tag
    // they follow the bare head and take the place of the opening tag. Both give reason 3.
    Bytes context_inside = Block().code(0).open_only();
    context_inside.insert(context_inside.end(), {0x19, 0x01, 0x2F});
    Bytes other_tag = head_only;
    other_tag.insert(other_tag.end(), {0x21, 0x00, 0x2F});
    struct Case {
        const char* what;
        Bytes block;
        uint8_t reason;
    };
    const Case cases[] = {
        {"not closed", Block().code(0).open_only(), 4},
        {"no opening tag", head_only, 5},
        {"another tag for the opening", other_tag, 3},
        {"context value inside", context_inside, 3},
        {"value beyond the block",
         [] {
             // The value announces 32 bytes (0x20) but only one follows. The data runs out before
             // the value is complete, which gives the same reason 4 as a block that is not closed.
             Bytes b = Block().open_only();
             b.insert(b.end(), {0x75, 0x20, 0x00});
             return b;
         }(),
         4},
    };
    for (const Case& c : cases) {
        auto r = refused(c.block);
        ASSERT_TRUE(r) << c.what;
        EXPECT_EQ(r->first, TSML_STATUS_INVALID) << c.what;
        EXPECT_EQ(r->second, c.reason) << c.what;
    }
    EXPECT_TRUE(manage(Block().code(0).done())); // the connection goes on
}

TEST_F(Management, DisconnectEndsTheOtherConnection) {
    RawPipe other(service_.pipe_path());
    ASSERT_TRUE(other.send_frame(bytes_of(register_request({kWhoIs}))));
    auto ack = other.recv_frame();
    ASSERT_TRUE(ack);
    // The service assigns the ID, so it has to be taken from the acknowledgement before the
    // connection can be named in a request.
    uint32_t other_id = record_of<TSML_REGISTER_ACK_MSG>(*ack).data.user_id;
    auto a = manage(Block().code(9).unsigned_value(other_id).done());
    ASSERT_TRUE(a);
    EXPECT_EQ(a->result, 0u);
    // The close is awaited before the users are listed; only this client's ID may then be left.
    EXPECT_TRUE(other.wait_closed());
    EXPECT_EQ(user_list(*client_), std::vector<uint32_t>{user_id_});
    auto pipes = manage(Block().code(5).done());
    ASSERT_TRUE(pipes);
    EXPECT_EQ(pipes->u(5), 1u); // closed by the service
}

// The stack's vendor identifier is a setting, answered in every block.
class ManagementVendor : public Management {
protected:
    // ServiceFixture::SetUp calls config() virtually, so this override alone changes what is
    // written to the store before the start. The standard configuration has no Vendor_Id, so
    // nothing needs to be dropped.
    Config config() override { return Management::config().dword("Tsml", "Vendor_Id", 260); }
};

TEST_F(ManagementVendor, AnswersCarryTheConfiguredVendor) {
    auto version = manage(Block().code(0).done());
    ASSERT_TRUE(version);
    EXPECT_EQ(version->vendor, 260u);
}

} // namespace
