// Management requests executed in the local service through the library:
// every code of the transaction layer with its answer values, the results of
// malformed requests, and the rules of a request object's life.
#include <ctime>

#include "ioctl_session.h"
#include "link_messages.h"

namespace {

using namespace ioctltest;

class LocalManagement : public LocalService {
protected:
    // The user ID of the test process: the only registered user.
    DWORD own_user() {
        // The list answers two values when one user is registered, the second being its ID. The
        // fallback 0xFFFF keeps a shorter list from being indexed.
        Outcome list = run(TSML_USER_LIST_GET);
        EXPECT_EQ(list.values.size(), 2u);
        return list.values.size() == 2 ? static_cast<DWORD>(list.values[1].number) : 0xFFFF;
    }
};

// Reduces an outcome to its value kinds, for answers whose numbers are not known beforehand. The
// result is not among them, as read_outcome takes it off first.
std::vector<char> kinds(const Outcome& o) {
    std::vector<char> k;
    for (const Value& v : o.values)
        k.push_back(v.kind);
    return k;
}

std::vector<char> unsigneds(size_t n) {
    return std::vector<char>(n, 'u');
}

TEST_F(LocalManagement, ServiceCodesAnswerTheirValues) {
    Outcome version = run(TSML_VERSION_GET);
    ASSERT_EQ(version.status, PELORIX_STATUS_OK);
    EXPECT_EQ(version.result, IOCTL_OK);
    // An assertion and not an expectation: the lines below index up to values[5], which a shorter
    // answer would not have.
    ASSERT_EQ(kinds(version), (std::vector<char>{'u', 'u', 's', 's', 'u', 's'}));
    EXPECT_EQ(version.values[0], u(4));
    EXPECT_EQ(version.values[1], u(2));
    EXPECT_FALSE(version.values[2].octets.empty());
    EXPECT_EQ(version.values[3], s("OS=LINUX;CC=GCC;ROUTER;SUBDLs=NIC,BIP,PTP;IOCTL"));
    // The clock is read after the answer came, so the service's time may not lie ahead of it and
    // may be at most 60 seconds behind: with now at 1000, 940 to 1000 passes.
    const int64_t now = std::time(nullptr);
    EXPECT_LE(version.values[4].number, now);
    EXPECT_GE(version.values[4].number + 60, now);
    EXPECT_EQ(version.values[5], s("\\\\.\\pipe\\PelorixTsml"));

    struct Case {
        DWORD code;
        size_t values;
    };
    for (Case c :
         {Case{TSML_STATISTICS_GET, 3}, Case{TSML_PDU_STAT_GET, 2}, Case{TSML_PDU_COUNT_GET, 2},
          Case{TSML_PIPE_STAT_GET, 6}, Case{TSML_USER_COUNT_GET, 4}}) {
        Outcome o = run(c.code);
        EXPECT_EQ(o.status, PELORIX_STATUS_OK) << c.code;
        EXPECT_EQ(o.result, IOCTL_OK) << c.code;
        EXPECT_EQ(kinds(o), unsigneds(c.values)) << c.code;
    }
    EXPECT_EQ(run(TSML_PDU_COUNT_GET).values[0], u(200));
    Outcome users = run(TSML_USER_COUNT_GET);
    EXPECT_EQ(users.values[0], u(10));
    EXPECT_EQ(users.values[1], u(1));
}

TEST_F(LocalManagement, UserCodesAnswerForTheUser) {
    // Gives the process list checked below its one entry: in {1, 77} the count comes first and
    // then this ID.
    ASSERT_EQ(TlSetProcessID(77), APIL_RV_OK);
    const DWORD me = own_user();

    struct Case {
        DWORD code;
        size_t values;
    };
    for (Case c : {Case{TSML_USER_PIPE_STAT_GET, 6}, Case{TSML_USER_PIPE_STATE_GET, 7},
                   Case{TSML_USER_COUNTERS_GET, 21}, Case{TSML_USER_TSM_STATES_GET, 12}}) {
        Outcome o = run(c.code, {me});
        EXPECT_EQ(o.result, IOCTL_OK) << c.code;
        EXPECT_EQ(kinds(o), unsigneds(c.values)) << c.code;
    }

    Outcome info = run(TSML_USER_INFO_GET, {me});
    ASSERT_EQ(kinds(info), (std::vector<char>{'u', 'u', 'u', 's', 'u', 't', 'u', 'u'}));
    EXPECT_EQ(info.values[0], u(4));
    EXPECT_EQ(info.values[1], u(2));
    EXPECT_EQ(info.values[3], s(""));
    // The length 5 is needed because the literal holds zero octets, at the first of which the
    // string would otherwise end. The leading 0x80 is services[0] from link_settings.
    EXPECT_EQ(info.values[5].octets, std::string("\x80\0\0\0\0", 5));
    EXPECT_EQ(info.values[6], u(4));
    EXPECT_EQ(info.values[7], u(4));

    EXPECT_EQ(run(TSML_USER_PROCESS_IDS_GET, {me}).values, (std::vector<Value>{u(1), u(77)}));
    Outcome tsms = run(TSML_USER_TSM_STATES_GET, {me});
    EXPECT_EQ(tsms.values[0], u(4));
    EXPECT_EQ(tsms.values[6], u(4));
}

TEST_F(LocalManagement, DisconnectClosesTheUsersConnection) {
    tsmltest::LinkClient other;
    ASSERT_TRUE(other.connected());
    auto ack = other.register_app(tsmltest::register_request({tsmltest::kWhoIs}));
    ASSERT_TRUE(ack);
    ASSERT_EQ(ack->status, 0);

    Outcome o = run(TSML_USER_DISCONNECT, {ack->data.user_id});
    EXPECT_EQ(o.result, IOCTL_OK);
    EXPECT_TRUE(o.values.empty());
    EXPECT_FALSE(other.request(tsmltest::header_message(HIGH_REQ_IOCTL, {})));
    // Polled, because the service may take a moment to drop the user. Two values mean that one
    // user is left, as in own_user.
    EXPECT_TRUE(plxtest::wait_until([&] { return run(TSML_USER_LIST_GET).values.size() == 2; }));
}

TEST_F(LocalManagement, RefusedRequestsAnswerTheirResult) {
    struct Case {
        const char* what;
        DWORD code;
        std::vector<DWORD> args;
        DWORD result;
    };
    // Status and result are apart: each case executes with status OK, and the refusal is the
    // result. Two arguments to TSML_USER_COUNTERS_GET, for example, give IOCTL_INVALID_NUM_ARG and
    // no values.
    const Case cases[] = {
        {"code 4", 4, {}, IOCTL_NOT_SUPPORTED},
        {"code 20", 20, {}, IOCTL_NOT_SUPPORTED},
        {"beyond the layers", IOCTL_FIRST_UNKNOWN, {}, IOCTL_NOT_SUPPORTED},
        {"argument to a code without", TSML_VERSION_GET, {1}, IOCTL_INVALID_NUM_ARG},
        {"user code without its user", TSML_USER_COUNTERS_GET, {}, IOCTL_INVALID_NUM_ARG},
        {"user code with two", TSML_USER_COUNTERS_GET, {1, 2}, IOCTL_INVALID_NUM_ARG},
        {"unknown user", TSML_USER_COUNTERS_GET, {0x7FFF}, IOCTL_INVALID_APP_ID},
        {"unknown user to disconnect", TSML_USER_DISCONNECT, {0x7FFF}, IOCTL_INVALID_APP_ID},
    };
    for (const Case& c : cases) {
        PELORIX_IOREQ h = build(c.code);
        for (DWORD a : c.args)
            PelorixIoPutUnsigned(h, a);
        Outcome o = read_outcome(h, PelorixIoctlExec(h));
        EXPECT_EQ(o.status, PELORIX_STATUS_OK) << c.what;
        EXPECT_EQ(o.result, c.result) << c.what;
        EXPECT_TRUE(o.values.empty()) << c.what;
        EXPECT_TRUE(PelorixIoReqDelete(h));
    }

    // A block without values, and one whose first value is no request code.
    PELORIX_IOREQ empty = PelorixCreateIoctl();
    EXPECT_EQ(read_outcome(empty, PelorixIoctlExec(empty)).result, IOCTL_INVALID_NUM_ARG);
    PELORIX_IOREQ no_code = PelorixCreateIoctl();
    // A request code is an Enumerated, as build puts it; this Unsigned makes the first value the
    // wrong type, whatever its number.
    ASSERT_TRUE(PelorixIoPutUnsigned(no_code, 0));
    EXPECT_EQ(read_outcome(no_code, PelorixIoctlExec(no_code)).result, IOCTL_INVALID_PARAM);
    // A user ID of the wrong type.
    PELORIX_IOREQ signed_id = build(TSML_USER_INFO_GET);
    // The number of arguments is right here, so it is the type that gets refused:
    // IOCTL_INVALID_PARAM, not IOCTL_INVALID_NUM_ARG.
    ASSERT_TRUE(PelorixIoPutSigned(signed_id, 1));
    EXPECT_EQ(read_outcome(signed_id, PelorixIoctlExec(signed_id)).result, IOCTL_INVALID_PARAM);
    for (PELORIX_IOREQ h : {empty, no_code, signed_id})
        EXPECT_TRUE(PelorixIoReqDelete(h));
}

TEST_F(LocalManagement, NetworkLayerCodesAreSentLikeAnyOther) {
    Outcome o = run(64);
    EXPECT_EQ(o.status, PELORIX_STATUS_OK);
    // 0xFFFFFFFF is what Outcome starts with, so another number shows that a result was read;
    // which one is left open.
    EXPECT_NE(o.result, 0xFFFFFFFFu);
}

TEST_F(LocalManagement, ObjectStateRules) {
    PELORIX_IOREQ h = build(TSML_PDU_COUNT_GET);
    ASSERT_NE(h, 0u);
    DWORD value;
    PELORIX_STATUS status;
    // Before the execution nothing can be got.
    EXPECT_FALSE(PelorixIoGetEnum(h, &value));
    EXPECT_FALSE(PelorixIoGetStatus(h, &status));
    EXPECT_FALSE(PelorixIoGetRejectReason(h, reinterpret_cast<BYTE*>(&value)));
    EXPECT_TRUE(PelorixIoSetACR(h, nullptr, 42));
    EXPECT_EQ(PelorixIoGetUserData(h), 42u);

    ASSERT_EQ(PelorixIoctlExec(h), PELORIX_STATUS_OK);
    // After it nothing can be put, set or executed again.
    EXPECT_FALSE(PelorixIoPutUnsigned(h, 1));
    EXPECT_FALSE(PelorixIoPutBoolean(h, TRUE));
    EXPECT_FALSE(PelorixIoSetACR(h, nullptr, 7));
    EXPECT_EQ(PelorixIoctlExec(h), PELORIX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(PelorixIoGetUserData(h), 42u);
    ASSERT_TRUE(PelorixIoGetStatus(h, &status));
    EXPECT_EQ(status, PELORIX_STATUS_OK);
    // Getting the result moves the reader past it, so the clone below starts at the first value
    // after it.
    ASSERT_TRUE(PelorixIoGetEnum(h, &value));
    EXPECT_EQ(value, IOCTL_OK);

    // A clone reads on from the same place, apart from the original.
    PELORIX_IOREQ copy = PelorixIoReqClone(h);
    ASSERT_NE(copy, 0u);
    // The expected list reads the original to its end for its second value, while the copy is read
    // on its own. With a shared read position one of the two would come up short.
    EXPECT_EQ(rest_of_answer(copy), (std::vector<Value>{u(200), rest_of_answer(h)[1]}));
    EXPECT_TRUE(rest_of_answer(h).empty());
    EXPECT_EQ(PelorixIoGetUserData(copy), 42u);

    EXPECT_TRUE(PelorixIoReqDelete(h));
    // A deleted handle is refused, not deleted twice; so is 0, which creation returns on failure.
    EXPECT_FALSE(PelorixIoReqDelete(h));
    EXPECT_FALSE(PelorixIoGetStatus(h, &status));
    EXPECT_TRUE(PelorixIoReqDelete(copy));
    EXPECT_FALSE(PelorixIoReqDelete(0));
}

TEST_F(LocalManagement, ArgumentsOutOfTheirLimitsAreRefused) {
    PELORIX_IOREQ h = PelorixCreateIoctl();
    const BYTE bits[1] = {0xF0};
    EXPECT_FALSE(PelorixIoPutAsciiStr(h, 3, nullptr));
    EXPECT_FALSE(PelorixIoPutAsciiStr(h, -2, "abc"));
    EXPECT_TRUE(PelorixIoPutAsciiStr(h, 0, nullptr));
    EXPECT_TRUE(PelorixIoPutAsciiStr(h, -1, "abc"));
    EXPECT_FALSE(PelorixIoPutOctetStr(h, 2, nullptr));
    EXPECT_TRUE(PelorixIoPutOctetStr(h, 0, nullptr));
    // 8 unused bits would leave nothing of the octet, and an empty string cannot have 3. One octet
    // with 4 unused bits, tried last, carries the upper four of 0xF0.
    EXPECT_FALSE(PelorixIoPutBitStr(h, 1, 8, bits));
    EXPECT_FALSE(PelorixIoPutBitStr(h, 0, 3, nullptr));
    EXPECT_TRUE(PelorixIoPutBitStr(h, 0, 0, nullptr));
    EXPECT_TRUE(PelorixIoPutBitStr(h, 1, 4, bits));
    EXPECT_TRUE(PelorixIoReqDelete(h));
}

TEST_F(LocalManagement, LongRequestsGrowTheirBuffer) {
    PELORIX_IOREQ h = build(TSML_VERSION_GET);
    const std::string text(3000, 'x');
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(PelorixIoPutAsciiStr(h, -1, text.c_str()));
    Outcome o = read_outcome(h, PelorixIoctlExec(h));
    EXPECT_EQ(o.status, PELORIX_STATUS_OK);
    // This result shows that the service got the block of over 9000 octets and read past its code:
    // TSML_VERSION_GET takes no arguments.
    EXPECT_EQ(o.result, IOCTL_INVALID_NUM_ARG);
    EXPECT_TRUE(PelorixIoReqDelete(h));
}

// What the routine saw. The defaults are values a correct call does not leave behind, so a routine
// that never ran fails the checks.
struct Completion {
    int calls = 0;
    PELORIX_IOREQ handle = 0;
    bool had_destination = true;
    PELORIX_STATUS status = 99;
};
Completion g_completion;

// The routine is a plain function pointer and cannot capture, so it reports through the global.
// Status 98 marks an answer that could not be read, apart from 99 for no call.
void record_completion(PELORIX_IOREQ h, const PELORIX_ADDRESS* destination, PELORIX_STATUS st) {
    ++g_completion.calls;
    g_completion.handle = h;
    g_completion.had_destination = destination != nullptr;
    g_completion.status = st;
    DWORD result;
    // The object is free again: the routine may read the answer.
    if (!PelorixIoGetEnum(h, &result) || result != IOCTL_OK)
        g_completion.status = 98;
}

TEST_F(LocalManagement, CompletionRoutineRunsBeforeExecReturns) {
    g_completion = {};
    PELORIX_IOREQ h = build(TSML_STATISTICS_GET);
    ASSERT_TRUE(PelorixIoSetACR(h, record_completion, 5));
    EXPECT_EQ(PelorixIoctlExec(h), PELORIX_STATUS_OK);
    // Checked without waiting: for a local execution the routine has to have run by the time
    // PelorixIoctlExec returns.
    EXPECT_EQ(g_completion.calls, 1);
    EXPECT_EQ(g_completion.handle, h);
    EXPECT_FALSE(g_completion.had_destination);
    EXPECT_EQ(g_completion.status, PELORIX_STATUS_OK);
    EXPECT_TRUE(PelorixIoReqDelete(h));
}

TEST_F(LocalManagement, ServiceGoneGivesServiceNotFound) {
    PELORIX_IOREQ h = build(TSML_VERSION_GET);
    ASSERT_NE(h, 0u);
    ASSERT_TRUE(service_.signal(SIGKILL));
    // The exit is awaited so that the execution cannot still reach a dying service.
    ASSERT_TRUE(service_.wait_exit());
    EXPECT_EQ(PelorixIoctlExec(h), PELORIX_STATUS_SERVICE_NOT_FOUND);
    PELORIX_STATUS status;
    ASSERT_TRUE(PelorixIoGetStatus(h, &status));
    EXPECT_EQ(status, PELORIX_STATUS_SERVICE_NOT_FOUND);
    EXPECT_EQ(next_value(h).kind, 0); // the answer is empty
    EXPECT_TRUE(PelorixIoReqDelete(h));
}

// Without the receive threads of an API library the module does not start.
TEST(ManagementWithoutLibrary, NothingCanBeCreated) {
    // A plain TEST without the LocalService fixture, whose SetUp would start the link and its
    // receive threads.
    plxtest::StackEnv env;
    plxtest::write_store(env.registry(), "", "");
    ASSERT_TRUE(OSAInit());
    EXPECT_EQ(PelorixCreateIoctl(), 0u);
    // No object exists, so the handle 1 is arbitrary; the missing start is reported and not the
    // bad handle.
    EXPECT_EQ(PelorixIoctlExec(1), PELORIX_STATUS_NOT_INITIALIZED);
    EXPECT_EQ(PelorixSetIoctlAccessFilter(nullptr), PELORIX_STATUS_ERROR);
    DWORD value;
    EXPECT_FALSE(PelorixIoGetUnsigned(1, &value));
    OSAClose();
}

} // namespace
