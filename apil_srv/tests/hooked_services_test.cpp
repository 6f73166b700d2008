// The services a local device serves only through the application's hooks:
// each request decoded into the hook's record, kept by the hook or refused
// when there is none; and GetAlarmSummary, answered from the database.
// Through the real service from a device played on UDP.
#include <atomic>
#include <cstring>
#include <initializer_list>
#include <mutex>
#include <string>
#include <vector>

#include "local_device_service.h"
#include "plxapicore.h"
#include "plxcontrol.h"
#include "plxserver_responses.h"

namespace {

using namespace std::chrono_literals;
using coretest::Bytes;

// The record the last hook call saw (copied out on the receive thread), and
// whether the hook keeps the request.
struct Seen {
    // Held by remember() while it writes record and requester on the receive thread, and by seen()
    // while it reads the record. The atomics below are used without it.
    std::mutex lock;
    std::vector<uint8_t> record;
    PELORIX_ADDRESS requester{};
    // Zero stands for "no confirmed request yet": SetUp() and kept() put it back to 0, and kept()
    // polls until it is something else.
    std::atomic<DWORD> handle{0};
    std::atomic<int> calls{0};
    std::atomic<bool> keep{false};
    size_t size = 0;
} g_seen;

// The hook for records that can be checked from their own octets. Info is named where the hook is
// registered and must be the record type of that service, because sizeof(Info) decides how much is
// read from the untyped pointer.
template <typename Info>
DWORD remember(DWORD handle, const PELORIX_ADDRESS* requester, const PELORIX_ADDRESS*, void* info) {
    {
        std::lock_guard<std::mutex> hold(g_seen.lock);
        const auto* octets = static_cast<const uint8_t*>(info);
        // A shallow copy: a pointer within the record is kept as a pointer, not what it leads to.
        // Hooks whose records carry texts, blocks or lists copy those themselves first and then
        // pass the record on to this function.
        g_seen.record.assign(octets, octets + sizeof(Info));
        g_seen.requester = *requester;
    }
    // Stored after the record, so that a test that sees the new handle finds the record complete.
    // The count follows the handle for the same reason: a test that waits for the count may then
    // check the handle.
    g_seen.handle = handle;
    ++g_seen.calls;
    // 0 keeps the request, which the application must then answer through the handle. 1 hands it
    // back, and the library goes on as if there were no hook.
    return g_seen.keep ? 0 : 1;
}

// Gives back the last record as an Info. If no hook has run since SetUp(), or the stored record
// has another size, the result is all zeros and not an error, so expectations of zero alone do not
// prove that a hook ran. Records of different types but equal size are not told apart.
template <typename Info> Info seen() {
    std::lock_guard<std::mutex> hold(g_seen.lock);
    Info info{};
    if (g_seen.record.size() == sizeof info)
        std::memcpy(&info, g_seen.record.data(), sizeof info);
    return info;
}

// The records with a text as their hooks saw them, the text copied out.
struct SeenTexts {
    // One text serves both hooks below, so it belongs to whichever of them ran last. A test has to
    // look at it before it sends the next request with a text.
    std::mutex lock;
    PELORIX_ACK_ALARM ack{};
    PELORIX_LSI operation{};
    std::string text;
} g_texts;

// Copies the text to a string while the hook is still running, so the test does not depend on how
// long the library keeps it. The inner block releases this lock before remember() takes its own,
// so the two are not held together, and the text is in place before the call count changes.
DWORD see_acknowledgment(DWORD handle, const PELORIX_ADDRESS* requester, const PELORIX_ADDRESS* own,
                         void* info) {
    {
        std::lock_guard<std::mutex> hold(g_texts.lock);
        g_texts.ack = *static_cast<const PELORIX_ACK_ALARM*>(info);
        // Read up to its terminating zero, so the hook relies on the library ending the text with
        // one. The text on the wire has a length instead.
        g_texts.text = static_cast<const char*>(g_texts.ack.AckSource);
    }
    return remember<PELORIX_ACK_ALARM>(handle, requester, own, info);
}

// Works as see_acknowledgment() does, for the operation record and the text in its ReqSource.
DWORD see_operation(DWORD handle, const PELORIX_ADDRESS* requester, const PELORIX_ADDRESS* own,
                    void* info) {
    {
        std::lock_guard<std::mutex> hold(g_texts.lock);
        g_texts.operation = *static_cast<const PELORIX_LSI*>(info);
        g_texts.text = static_cast<const char*>(g_texts.operation.ReqSource);
    }
    return remember<PELORIX_LSI>(handle, requester, own, info);
}

// Sends requests as a peer on UDP and compares the answer octets. SetUp() resets g_seen alone. The
// other records of this file keep what an earlier call left in them, so a test has to cause a call
// before it reads them.
class HookedServices : public coretest::LocalDeviceService {
protected:
    // The state is reset before the base class sets up the device, so a call that comes in as soon
    // as the device is up is not wiped out again. With keep false, a hook that ends in remember()
    // hands its request back unless the test asks otherwise.
    void SetUp() override {
        g_seen.calls = 0;
        g_seen.handle = 0;
        g_seen.keep = false;
        g_seen.record.clear();
        LocalDeviceService::SetUp();
    }

    // Sends each request and expects its answer.
    struct Exchange {
        // Both are APDUs in hex text. A confirmed request starts with two header octets, then the
        // invoke id, then the service choice, and the answer has to repeat the invoke id as its
        // second octet.
        const char* request;
        const char* answer;
    };
    // Sends them one at a time in the order given. A mismatch does not stop the loop, so one run
    // shows every wrong answer together with its request and the log.
    void expect_answers(std::initializer_list<Exchange> exchanges) {
        for (const Exchange& e : exchanges)
            EXPECT_EQ(ask(e.request), Hex(e.answer)) << e.request << "\n" << log();
    }

    // Sends requests with invoke ids from 1 on, each refused as unrecognized.
    template <size_t N> void expect_unrecognized(const char* const (&requests)[N]) {
        // The ids are counted here but written by hand in the requests, so a request's third octet
        // must be its position in the array. The tenth, for example, has 0A there and must get 60
        // 0A 09. Inserting a request means renumbering those after it.
        uint8_t invoke = 1;
        for (const char* request : requests) {
            // A Reject PDU: its type, the invoke id of the request, and reason 9, unrecognized
            // service.
            const Bytes reject{0x60, invoke++, 0x09};
            EXPECT_EQ(ask(request), reject) << request << "\n" << log();
        }
    }

    // Sends a request its hook keeps, lets the application answer it and
    // gives what the requester got.
    template <typename Answer> Bytes kept(const char* apdu, Answer answer) {
        // Both are set before the request goes out, because the hook reads keep and writes the
        // handle on another thread. A handle left from an earlier request would end the wait below
        // at once and be answered a second time. keep stays true until the next SetUp().
        g_seen.keep = true;
        g_seen.handle = 0;
        EXPECT_TRUE(peer_.send(port_.ip, port_.udp, Hex(apdu), true));
        // If no hook takes the request, the empty result differs from the expected answer, and the
        // caller's comparison fails.
        if (!plxtest::wait_until([] { return g_seen.handle != 0; }))
            return {};
        // Runs on the test's thread with the handle the hook stored, so this is the path of an
        // application that answers later and not from within the hook.
        EXPECT_EQ(answer(g_seen.handle.load()), PELORIX_STATUS_OK);
        // The answer goes out only after the call above, so it is received here and not with
        // ask(). Nothing within three seconds gives empty octets.
        auto r = peer_.receive(3s);
        return r ? r->apdu : Bytes{};
    }
};

// Every service of this family is refused as unrecognized without its hook.
TEST_F(HookedServices, WithoutAHookTheServiceIsUnrecognized) {
    // The requests are well formed, and most of them come back in the tests below with a hook in
    // place. The refusal is therefore due to the missing hook and not to their parameters. File
    // access, ReadRange and GetAlarmSummary are not in the list, because without a hook they can
    // be answered in other ways.
    const char* requests[] = {
        "00 05 01 05 09 12 1C 00 00 00 01 29 01 39 3C",
        "00 05 02 1C 09 12 1C 00 00 00 01 4E 09 55 4F",
        "00 05 03 14 09 01 1D 07 00 73 65 63 72 65 74",
        "00 05 04 00 09 12 1C 00 00 00 01 29 03 3E 19 05 3F 4C 00 6F 70 73 5E 19 06 5F",
        "00 05 05 0B C4 00 00 00 05",
        "00 05 06 1B 09 12 1C 00 6F 70 73 29 03 3C 05 40 00 01",
        "00 05 07 1D",
        "00 05 08 13 0C 02 00 04 D2 29 00 3D 06 00 68 65 6C 6C 6F",
        "00 05 09 12 09 07 19 01",
        "00 05 0A 04 09 00",
        "00 05 0B 0A 0E 09 00 0F",
        "00 05 0C 0D 0E 09 00 0F",
    };
    expect_unrecognized(requests);
}

// Services the library has no handler for are refused as unrecognized:
// VT-Open, VT-Close, VT-Data, Authenticate and RequestKey by the service,
// with which the library does not register them; choices beyond the
// library's table by the library or the service.
TEST_F(HookedServices, ServicesWithoutAHandlerAreRefused) {
    // The fourth octet is the service choice: 15 to 19 hex for the five services named above, and
    // 1E, 1F, 27 and 28 for choices beyond the table. Both groups must give the same answer,
    // whichever layer refuses them.
    const char* requests[] = {
        "00 05 01 15 91 00 21 01",
        "00 05 02 16 21 01",
        "00 05 03 17 21 01 65 01 41 11",
        "00 05 04 18 21 01",
        "00 05 05 19 09 01",
        "00 05 06 1E 09 01",
        "00 05 07 1F",
        "00 05 08 27 09 01",
        "00 05 09 28 09 01",
    };
    expect_unrecognized(requests);
}

// The alarm and object services as their hooks see them.
TEST_F(HookedServices, HookOnlyServicesReachTheirHooksDecoded) {
    // The acknowledgment and the life safety operation carry a text and need the hooks that copy
    // it, while remember() is enough for the other two. keep is false, so each answer is the same
    // reject as without a hook. That the hook ran shows in the records alone.
    ASSERT_EQ(PelorixSetHook(PELORIX_HOOK_ACKNOWLEDGE_ALARM, see_acknowledgment),
              PELORIX_STATUS_OK);
    ASSERT_EQ(PelorixSetHook(PELORIX_HOOK_DELETE_OBJECT, remember<PELORIX_OBJECT_ID>),
              PELORIX_STATUS_OK);
    ASSERT_EQ(PelorixSetHook(PELORIX_HOOK_LIFE_SAFETY_OPERATION, see_operation), PELORIX_STATUS_OK);
    ASSERT_EQ(PelorixSetHook(PELORIX_HOOK_GET_EVENT_INFORMATION, remember<PELORIX_EII>),
              PELORIX_STATUS_OK);

    // Traced: 09 12 is process 18, 1C the object, 29 03 the event state, 3E 19 05 3F a time stamp
    // with sequence number 5, 4C 00 6F 70 73 the text "ops" after its character set octet 00, and
    // 5E 19 06 5F the acknowledgment time with sequence number 6.
    EXPECT_EQ(ask("00 05 01 00 09 12 1C 00 00 00 01 29 03 3E 19 05 3F 4C 00 6F 70 73 5E 19 06 5F"),
              Hex("60 01 09"));
    {
        std::lock_guard<std::mutex> hold(g_texts.lock);
        const auto& ack = g_texts.ack;
        EXPECT_EQ(+ack.ProcessID, 18u);
        EXPECT_EQ(+ack.ObjectID.InstNum, 1u);
        EXPECT_EQ(+ack.EventState, 3u);
        EXPECT_EQ(+ack.TimeStamp.Tag, PELORIX_TIME_STAMP_SEQ_NUMBER);
        EXPECT_EQ(+ack.TimeStamp.SeqNumber, 5u);
        EXPECT_EQ(+ack.AckTime.SeqNumber, 6u);
        EXPECT_EQ(+ack.ParamNameType, PELORIX_CHARSET_ANSI);
        EXPECT_EQ(g_texts.text, "ops");
    }

    // An object identifier is 32 bits, the type in the upper 10 and the instance in the lower 22.
    // 00 00 00 05 is therefore type 0, instance 5.
    EXPECT_EQ(ask("00 05 02 0B C4 00 00 00 05"), Hex("60 02 09"));
    const auto deleted = seen<PELORIX_OBJECT_ID>();
    EXPECT_EQ(+deleted.Type, 0u);
    EXPECT_EQ(+deleted.InstNum, 5u);

    // 05 40 00 01 shifted right by 22 bits gives type 21 and leaves instance 1. The object is
    // optional in this service, hence the check of ObjectIDPresent.
    EXPECT_EQ(ask("00 05 03 1B 09 12 1C 00 6F 70 73 29 03 3C 05 40 00 01"), Hex("60 03 09"));
    {
        std::lock_guard<std::mutex> hold(g_texts.lock);
        const auto& op = g_texts.operation;
        EXPECT_EQ(+op.ProcessID, 18u);
        EXPECT_EQ(+op.Request, 3u);
        EXPECT_EQ(+op.ObjectIDPresent, 1u);
        EXPECT_EQ(+op.ObjectID.Type, 21u);
        EXPECT_EQ(g_texts.text, "ops");
    }

    // Without a parameter the mask stays 0, which says that LastReceived is not set. The next
    // request has an object, which sets the mask bit and fills in instance 2.
    EXPECT_EQ(ask("00 05 04 1D"), Hex("60 04 09"));
    EXPECT_EQ(seen<PELORIX_EII>().Mask, 0u);
    EXPECT_EQ(ask("00 05 05 1D 0C 00 00 00 02"), Hex("60 05 09"));
    const auto from = seen<PELORIX_EII>();
    EXPECT_EQ(+from.Mask, PELORIX_EII_LAST_RECEIVED);
    EXPECT_EQ(+from.LastReceived.InstNum, 2u);
}

// Requests that break the order of the subscription's parameters never
// reach the hook: a lifetime without issue-confirmed, parameters after the
// last, a monitored property missing.
TEST_F(HookedServices, SubscriptionsOutOfOrderAreRejected) {
    ASSERT_EQ(PelorixSetHook(PELORIX_HOOK_SUBSCRIBE_COV, remember<PELORIX_COV_CONTEXT>),
              PELORIX_STATUS_OK);
    ASSERT_EQ(PelorixSetHook(PELORIX_HOOK_SUBSCRIBE_COV_PROPERTY, remember<PELORIX_COVP_INFO>),
              PELORIX_STATUS_OK);
    // The last octet of each answer is the reject reason: 4 for an invalid tag, where 39 comes
    // without the 29 before it; 7 for too many arguments, where 49 01 follows the last parameter;
    // and 5 for a missing parameter, where the monitored property in 4E to 4F is absent.
    expect_answers({
        {"00 05 01 05 09 12 1C 00 00 00 01 39 3C", "60 01 04"},
        {"00 05 02 05 09 12 1C 00 00 00 01 29 01 39 3C 49 01", "60 02 07"},
        {"00 05 03 1C 09 12 1C 00 00 00 01 29 00", "60 03 05"},
        {"00 05 04 1C 09 12 1C 00 00 00 01 4E 09 55 4F 49 01", "60 04 07"},
    });
    // Both hooks are registered, so a count of 0 shows that decoding failed before either was
    // called.
    EXPECT_EQ(g_seen.calls, 0);
}

TEST_F(HookedServices, SubscribeCOVReachesTheHookDecoded) {
    ASSERT_EQ(PelorixSetHook(PELORIX_HOOK_SUBSCRIBE_COV, remember<PELORIX_COV_CONTEXT>),
              PELORIX_STATUS_OK);
    struct Case {
        const char* params;
        // The record the hook should see, written in member order: subscription flag, process,
        // object, notification type, lifetime.
        PELORIX_COV_CONTEXT expected;
    };
    // In the second row 00 80 00 07 is type 2, instance 7, and 29 00 asks for unconfirmed
    // notifications with no lifetime. The third has a two-octet process number, 01 00 for 256, and
    // neither 29 nor 39. That is a cancellation, so Subscription is 0.
    const Case cases[] = {
        {"09 12 1C 00 00 00 01 29 01 39 3C", {1, 18, {0, 1}, 1, 60}},
        {"09 12 1C 00 80 00 07 29 00", {1, 18, {2, 7}, 0, 0}},
        {"0A 01 00 1C 00 00 00 02", {0, 256, {0, 2}, 0, 0}},
    };
    uint8_t invoke = 1;
    for (const Case& c : cases) {
        // Two decimal digits are put into hex text. They mean the same number only up to 9, which
        // is enough for the three rows here. A table of ten or more would need hex digits to match
        // the reject below.
        const std::string request = "00 05 " + std::to_string(invoke / 10) +
                                    std::to_string(invoke % 10) + " 05 " + c.params;
        // Handed back by the hook, the request is refused as without it.
        const Bytes reject{0x60, invoke++, 0x09};
        EXPECT_EQ(ask(request), reject) << c.params;
        const auto got = seen<PELORIX_COV_CONTEXT>();
        EXPECT_EQ(+got.Subscription, +c.expected.Subscription) << c.params;
        EXPECT_EQ(+got.ProcessID, +c.expected.ProcessID) << c.params;
        EXPECT_EQ(+got.ObjectID.Type, +c.expected.ObjectID.Type) << c.params;
        EXPECT_EQ(+got.ObjectID.InstNum, +c.expected.ObjectID.InstNum) << c.params;
        EXPECT_EQ(+got.NotifType, +c.expected.NotifType) << c.params;
        EXPECT_EQ(+got.Lifetime, +c.expected.Lifetime) << c.params;
    }
    // A BACnet/IP address has six octets, four for the IP address and two for the UDP port.
    EXPECT_EQ(+g_seen.requester.MACLength, 6);
}

TEST_F(HookedServices, AKeptSubscriptionIsAnsweredByTheApplication) {
    g_seen.keep = true;
    ASSERT_EQ(PelorixSetHook(PELORIX_HOOK_SUBSCRIBE_COV, remember<PELORIX_COV_CONTEXT>),
              PELORIX_STATUS_OK);
    // A SimpleACK: type 20, the invoke id 21 of the request and service 05. PelorixSrvcResponse
    // needs nothing but the handle, so it is passed to kept() as it is.
    EXPECT_EQ(kept("00 05 21 05 09 12 1C 00 00 00 01 29 01", PelorixSrvcResponse), Hex("20 21 05"));
}

TEST_F(HookedServices, SubscribeCOVPropertyReachesTheHookDecoded) {
    ASSERT_EQ(PelorixSetHook(PELORIX_HOOK_SUBSCRIBE_COV_PROPERTY, remember<PELORIX_COVP_INFO>),
              PELORIX_STATUS_OK);
    struct Case {
        // The request together with the members it must decode to. The process and the object are
        // the same in each row and are checked as constants.
        const char* request;
        DWORD mask;
        BYTE confirmed;
        DWORD lifetime;
        DWORD property;
        int32_t index;
        double increment;
    };
    // The mask tells which optional parameters came. The first row has issue-confirmed, lifetime
    // and increment, giving 7; the second has none of them, giving 0; the third has just the
    // lifetime, giving 2. An absent array index is -1, while 19 03 in the second row gives index
    // 3.
    const Case cases[] = {
        {"00 05 01 1C 09 12 1C 00 00 00 01 29 01 39 3C 4E 09 55 4F 5C 3F 00 00 00", 7, 1, 60, 85,
         -1, 0.5},
        {"00 05 02 1C 09 12 1C 00 00 00 01 4E 09 57 19 03 4F", 0, 0, 0, 87, 3, 0},
        {"00 05 03 1C 09 12 1C 00 00 00 01 39 0A 4E 09 55 4F", 2, 0, 10, 85, -1, 0},
    };
    uint8_t invoke = 1;
    for (const Case& c : cases) {
        const Bytes reject{0x60, invoke++, 0x09};
        EXPECT_EQ(ask(c.request), reject) << c.request;
        const auto got = seen<PELORIX_COVP_INFO>();
        EXPECT_EQ(+got.Mask, c.mask) << c.request;
        EXPECT_EQ(+got.ProcessID, 18u) << c.request;
        EXPECT_EQ(+got.ObjectID.InstNum, 1u) << c.request;
        EXPECT_EQ(+got.ConfFlag, c.confirmed) << c.request;
        EXPECT_EQ(+got.Lifetime, c.lifetime) << c.request;
        EXPECT_EQ(+got.MonitoredProp.PropID, c.property) << c.request;
        EXPECT_EQ(+got.MonitoredProp.Index, c.index) << c.request;
        // The increment travels as a four-octet REAL and is widened to double. 0.5 and 0 are exact
        // in both formats, so comparing for equality is sound; a value such as 0.1 would not
        // compare equal.
        EXPECT_EQ(+got.Increment, c.increment) << c.request;
    }
}

TEST_F(HookedServices, ReinitializeDeviceReachesTheHookWithItsPassword) {
    ASSERT_EQ(PelorixSetHook(PELORIX_HOOK_REINITIALIZE_DEVICE, remember<PELORIX_REINIT_DEV_INFO>),
              PELORIX_STATUS_OK);
    // 09 01 is the type. 1D 07 is the password with a length of 7: one character set octet and the
    // six letters of "secret".
    EXPECT_EQ(ask("00 05 01 14 09 01 1D 07 00 73 65 63 72 65 74"), Hex("60 01 09"));
    auto got = seen<PELORIX_REINIT_DEV_INFO>();
    EXPECT_EQ(+got.Type, 1u);
    EXPECT_EQ(+got.PasswordType, PELORIX_CHARSET_ANSI);
    // The password sits in the record's own area and not behind a pointer, so it survives the
    // plain copy made by remember(). The comparison also shows that the library ends it with a
    // zero, which the request does not contain.
    EXPECT_STREQ(reinterpret_cast<const char*>(got.Password), "secret");

    EXPECT_EQ(ask("00 05 02 14 09 00"), Hex("60 02 09"));
    got = seen<PELORIX_REINIT_DEV_INFO>();
    EXPECT_EQ(+got.Type, 0u);
    // A password type of all ones marks an absent password, since 0 already stands for a character
    // set.
    EXPECT_EQ(+got.PasswordType, 0xFFFFFFFFu) << "no password";

    // A password longer than the record's area never reaches the hook.
    const int calls = g_seen.calls;
    // C9 is 201: one character set octet and the 200 letters added below. The answer is reason 6,
    // parameter out of range, and the unchanged call count shows that the hook was not asked.
    std::string request = "00 05 03 14 09 01 1D C9 00";
    for (int i = 0; i < 200; ++i)
        request += " 61";
    EXPECT_EQ(ask(request), Hex("60 03 06"));
    EXPECT_EQ(g_seen.calls, calls);

    // This is the first request of the test that the hook keeps, because kept() turns keep on. The
    // SimpleACK repeats invoke id 04 and service 14.
    EXPECT_EQ(kept("00 05 04 14 09 00", PelorixSrvcResponse), Hex("20 04 14"));
}

// A private transfer as its hook saw it, with the parameter block the
// record leads to.
struct SeenTransfer {
    // info is a plain copy of the record, so its Parameters pointer may be compared with null
    // after the call but not followed. The octets to check are those in block.
    std::mutex lock;
    PELORIX_PT_INFO info{};
    std::vector<uint8_t> block;
} g_transfer;

DWORD see_transfer(DWORD handle, const PELORIX_ADDRESS* requester, const PELORIX_ADDRESS* own,
                   void* info) {
    {
        std::lock_guard<std::mutex> hold(g_transfer.lock);
        g_transfer.info = *static_cast<const PELORIX_PT_INFO*>(info);
        const BYTE* block = g_transfer.info.Parameters;
        // A transfer without a block has a null pointer. The length is then taken as 0, and the
        // empty range clears what the previous transfer left behind.
        g_transfer.block.assign(block, block + (block ? g_transfer.info.ParametersLength : 0));
    }
    return remember<PELORIX_PT_INFO>(handle, requester, own, info);
}

// Starts with a value that is not one of the codes the tests expect, so "the filter was not
// called" can be told from a call with code 0.
std::atomic<DWORD> g_filtered_code{0xFFFF};
std::atomic<DWORD> g_decision{PELORIX_IOCTL_EXECUTE};

// Notes the code and returns what the test has chosen in g_decision. Both variables are atomic
// because the filter is called by the library while the test's thread reads and writes them.
DWORD filter(const PELORIX_ADDRESS*, DWORD code, PELORIX_IOREQ) {
    g_filtered_code = code;
    return g_decision;
}

class PrivateTransfers : public HookedServices {
protected:
    // The filter is set in the library and not in the fixture, so it would outlast the test. It is
    // removed before the base class tears down the rest.
    void TearDown() override {
        PelorixSetIoctlAccessFilter(nullptr);
        HookedServices::TearDown();
    }
};

// Another vendor's transfer reaches the hook with its block; the
// application answers it with the transfer's own ComplexACK.
TEST_F(PrivateTransfers, AnotherVendorsTransferIsTheHooks) {
    ASSERT_EQ(PelorixSetIoctlAccessFilter(filter), PELORIX_STATUS_OK);
    ASSERT_EQ(PelorixSetHook(PELORIX_HOOK_CONF_PRIVATE_TRANSFER, see_transfer), PELORIX_STATUS_OK);
    // 09 07 is the vendor and 19 01 the service number. The tags 2E and 2F only enclose the block
    // and are not part of it, so the hook sees 21 05 75 02 00 41.
    EXPECT_EQ(ask("00 05 01 12 09 07 19 01 2E 21 05 75 02 00 41 2F"), Hex("60 01 09"));
    {
        std::lock_guard<std::mutex> hold(g_transfer.lock);
        EXPECT_EQ(+g_transfer.info.VendorID, 7u);
        EXPECT_EQ(+g_transfer.info.ServiceNumber, 1u);
        EXPECT_EQ(+g_transfer.info.ParametersPresent, 1);
        EXPECT_EQ(g_transfer.block, Hex("21 05 75 02 00 41"));
    }
    // The same vendor without a block: ParametersPresent is 0 and the pointer is null, so an
    // application can tell this from a transfer whose block is empty.
    EXPECT_EQ(ask("00 05 02 12 09 07 19 02"), Hex("60 02 09"));
    {
        std::lock_guard<std::mutex> hold(g_transfer.lock);
        EXPECT_EQ(+g_transfer.info.ServiceNumber, 2u);
        EXPECT_EQ(+g_transfer.info.ParametersPresent, 0);
        EXPECT_EQ(+g_transfer.info.Parameters, nullptr);
    }
    EXPECT_EQ(g_filtered_code, 0xFFFFu) << "the filter saw another vendor's transfer";

    // The application gives the bare octets, and the library adds the vendor, the service number
    // and the enclosing tags, so 22 01 00 goes out as 2E 22 01 00 2F. The array and the record are
    // locals of the test and are alive while kept() runs the answer.
    BYTE answer[] = {0x22, 0x01, 0x00};
    PELORIX_PT_INFO result{7, 1, 1, answer, sizeof answer, sizeof answer};
    EXPECT_EQ(kept("00 05 03 12 09 07 19 01 2E 21 05 2F",
                   [&](DWORD handle) { return PelorixPrivateTransferResponse(handle, &result); }),
              Hex("30 03 12 09 07 19 01 2E 22 01 00 2F"));
}

// Management requests of this stack go to the access filter, and what it
// lets through runs in the service, whose answer block goes back.
TEST_F(PrivateTransfers, ManagementRequestsGoToTheAccessFilter) {
    // The hook is registered beside the filter, so that the count checked further down can show
    // that management requests pass it by.
    ASSERT_EQ(PelorixSetIoctlAccessFilter(filter), PELORIX_STATUS_OK);
    ASSERT_EQ(PelorixSetHook(PELORIX_HOOK_CONF_PRIVATE_TRANSFER, see_transfer), PELORIX_STATUS_OK);
    // The vendor 03 EC with service number FF FF FF FF makes this a management request. The block
    // 91 00 holds code 0, which is what the filter must be given.
    const Bytes admitted = ask("00 05 01 12 0A 03 EC 1C FF FF FF FF 2E 91 00 2F");
    const Bytes head = Hex("30 01 12 0A 03 EC 1C FF FF FF FF 2E");
    // The service writes its own content into the block, so the test checks only what is fixed:
    // the head, at least one octet after it, and the closing tag. This has to be an ASSERT,
    // because std::equal below would read past the end of a shorter answer.
    ASSERT_GT(admitted.size(), head.size() + 1) << log();
    EXPECT_TRUE(std::equal(head.begin(), head.end(), admitted.begin()));
    EXPECT_EQ(admitted.back(), 0x2F);
    EXPECT_EQ(g_filtered_code, 0u);

    g_decision = PELORIX_IOCTL_DENY;
    // A denial is not a Reject or an Error PDU. It is a normal ComplexACK with the same vendor and
    // service number, and the refusal is in the block, 91 01.
    EXPECT_EQ(ask("00 05 02 12 0A 03 EC 1C FF FF FF FF 2E 91 00 2F"),
              Hex("30 02 12 0A 03 EC 1C FF FF FF FF 2E 91 01 2F"));
    // Put back at once, since g_decision is global and a later test with the filter would start
    // with the denial.
    g_decision = PELORIX_IOCTL_EXECUTE;
    EXPECT_EQ(g_seen.calls, 0) << "a management request reached the hook";

    // Without a filter, the block is an ordinary transfer of the application.
    ASSERT_EQ(PelorixSetIoctlAccessFilter(nullptr), PELORIX_STATUS_OK);
    // The same octets as the first request, now without a filter. They reach the hook, which hands
    // them back, so the answer is the usual reject and the call count goes from 0 to 1.
    EXPECT_EQ(ask("00 05 03 12 0A 03 EC 1C FF FF FF FF 2E 91 00 2F"), Hex("60 03 09"));
    EXPECT_EQ(g_seen.calls, 1);
}

// A text message as its hook saw it, with its texts copied out.
struct SeenMessage {
    // Has a call count of its own, because see_message() does not go through remember() and so
    // does not change g_seen.calls.
    std::mutex lock;
    PELORIX_MSG_INFO info{};
    std::string class_text;
    std::string text;
    std::atomic<int> calls{0};
} g_message;

DWORD see_message(DWORD handle, const PELORIX_ADDRESS*, const PELORIX_ADDRESS*, void* info) {
    {
        std::lock_guard<std::mutex> hold(g_message.lock);
        g_message.info = *static_cast<const PELORIX_MSG_INFO*>(info);
        const PELORIX_MSG_INFO& m = g_message.info;
        const bool text_class = m.ClassPresent != 0 && m.ClassType == PELORIX_MSG_CLASS_TEXT;
        // ClassString is read only if a class is present and is a text. In the other cases it is
        // not the member in use and must not be followed as a pointer.
        g_message.class_text = text_class ? static_cast<const char*>(m.ClassString) : "";
        g_message.text = static_cast<const char*>(m.Message);
    }
    // Counted after the copies are complete and the lock is released, so a test that waits for the
    // count finds the new message.
    ++g_message.calls;
    g_seen.handle = handle;
    // Hands back whatever g_seen.keep says, so this hook cannot be used with kept().
    return 1;
}

// The same text messages, confirmed and unconfirmed, as their hooks see them.
TEST_F(HookedServices, TextMessagesReachTheirHooksDecoded) {
    ASSERT_EQ(PelorixSetHook(PELORIX_HOOK_CONF_TEXT_MESSAGE, see_message), PELORIX_STATUS_OK);
    ASSERT_EQ(PelorixSetHook(PELORIX_HOOK_UNCONF_TEXT_MESSAGE, see_message), PELORIX_STATUS_OK);
    struct Case {
        // The parameters without a header, because the same octets are sent in a confirmed and an
        // unconfirmed request.
        const char* params;
        BYTE class_present;
        DWORD class_type;
        DWORD numeric;
        const char* class_text;
        DWORD priority;
    };
    // 02 00 04 D2 is object type 8, instance 1234. The class is optional: 1E 09 03 1F is the
    // number 3, 1E 1C 00 61 62 63 1F the text "abc", and the last row has none. 3D 06 is the
    // message, one character set octet and "hello".
    const Case cases[] = {
        {"0C 02 00 04 D2 1E 09 03 1F 29 01 3D 06 00 68 65 6C 6C 6F", 1, 0, 3, "", 1},
        {"0C 02 00 04 D2 1E 1C 00 61 62 63 1F 29 00 3D 06 00 68 65 6C 6C 6F", 1, 1, 0, "abc", 0},
        {"0C 02 00 04 D2 29 00 3D 06 00 68 65 6C 6C 6F", 0, 0, 0, "", 0},
    };
    uint8_t invoke = 1;
    for (const Case& c : cases) {
        for (const bool confirmed : {true, false}) {
            // Taken before the request goes out. An unconfirmed request has no answer to wait for,
            // so the test waits for the count to pass this value.
            const int calls = g_message.calls;
            if (confirmed) {
                const Bytes reject{0x60, invoke, 0x09};
                // Only the confirmed form has an invoke id, so the id goes up once per row. As
                // decimal digits read as hex it is right up to 9.
                const std::string head =
                    "00 05 " + std::to_string(invoke / 10) + std::to_string(invoke % 10) + " 13 ";
                ++invoke;
                EXPECT_EQ(ask(head + c.params), reject) << c.params;
            } else {
                ASSERT_TRUE(peer_.send(port_.ip, port_.udp, Hex(std::string("10 05 ") + c.params)));
                EXPECT_TRUE(plxtest::wait_until([&] { return g_message.calls > calls; }));
            }
            // Released at the end of each round. Held while the next request is sent, it would
            // block the hook, which takes the same lock.
            std::lock_guard<std::mutex> hold(g_message.lock);
            const PELORIX_MSG_INFO& m = g_message.info;
            EXPECT_EQ(+m.Device.Type, 8u) << c.params;
            EXPECT_EQ(+m.Device.InstNum, 1234u) << c.params;
            EXPECT_EQ(+m.ClassPresent, c.class_present) << c.params;
            // ClassType and NumericClassValue are compared only where the message sets them; the
            // zeros in the other rows are fillers.
            if (c.class_present != 0) {
                EXPECT_EQ(+m.ClassType, c.class_type) << c.params;
                if (c.class_type == PELORIX_MSG_CLASS_NUMERIC) {
                    EXPECT_EQ(+m.NumericClassValue, c.numeric) << c.params;
                }
            }
            EXPECT_EQ(g_message.class_text, c.class_text) << c.params;
            EXPECT_EQ(+m.Priority, c.priority) << c.params;
            EXPECT_EQ(+m.CharacterSet, PELORIX_CHARSET_ANSI) << c.params;
            EXPECT_EQ(g_message.text, "hello") << c.params;
        }
    }
}

// Unconfirmed services the library only hands to their hooks; a malformed
// one is dropped, and the next reaches the hook.
TEST_F(HookedServices, UnconfirmedServicesReachTheirHooks) {
    ASSERT_EQ(PelorixSetHook(PELORIX_HOOK_TIME_SYNCHRONIZATION, remember<PELORIX_TIME_SYNC_INFO>),
              PELORIX_STATUS_OK);
    ASSERT_EQ(
        PelorixSetHook(PELORIX_HOOK_UTC_TIME_SYNCHRONIZATION, remember<PELORIX_TIME_SYNC_INFO>),
        PELORIX_STATUS_OK);
    ASSERT_EQ(PelorixSetHook(PELORIX_HOOK_UNCONF_PRIVATE_TRANSFER, see_transfer),
              PELORIX_STATUS_OK);
    // Sends an unconfirmed request and waits until some hook has counted a call. The count is read
    // before the send, so a hook that runs at once is not missed.
    auto deliver = [&](const char* apdu) {
        const int calls = g_seen.calls;
        EXPECT_TRUE(peer_.send(port_.ip, port_.udp, Hex(apdu)));
        return plxtest::wait_until([&] { return g_seen.calls > calls; });
    };
    // The two differ only in the service, 06 for local time and 09 for UTC, and fill the same
    // record. A4 is a date whose year counts from 1900, so 7A, or 122, is 2022; then come month
    // 12, day 17 and weekday 4. B4 is the time, 14:30.
    for (const char* apdu :
         {"10 06 A4 7A 0C 11 04 B4 0E 1E 00 00", "10 09 A4 7A 0C 11 04 B4 0E 1E 00 00"}) {
        ASSERT_TRUE(deliver(apdu)) << apdu;
        const auto got = seen<PELORIX_TIME_SYNC_INFO>();
        EXPECT_EQ(+got.DateTime.Date.Year, 2022);
        EXPECT_EQ(+got.DateTime.Date.Month, 12u);
        EXPECT_EQ(+got.DateTime.Date.DayOfMonth, 17);
        EXPECT_EQ(+got.DateTime.Time.Hour, 14);
        EXPECT_EQ(+got.DateTime.Time.Minute, 30);
    }
    const int before = g_seen.calls;
    // A valid time with 21 01 left over after it. A dropped request gives no sign, so the test
    // sends a good one next and expects exactly one more call. With two, the malformed one got
    // through.
    EXPECT_TRUE(peer_.send(port_.ip, port_.udp, Hex("10 06 A4 7A 0C 11 04 B4 0E 1E 00 00 21 01")));
    ASSERT_TRUE(deliver("10 04 09 07 19 01 2E 21 05 2F"));
    EXPECT_EQ(g_seen.calls, before + 1) << "the malformed one reached its hook";
    std::lock_guard<std::mutex> hold(g_transfer.lock);
    EXPECT_EQ(+g_transfer.info.VendorID, 7u);
    EXPECT_EQ(g_transfer.block, Hex("21 05"));
    // An unconfirmed request has nothing to answer. remember() stored the handle of this last call
    // before it counted it, so the value checked belongs to the private transfer.
    EXPECT_EQ(g_seen.handle, 0u) << "unconfirmed requests have no handle";
}

// -1 for not called, 0 for called without a record, 1 for called with one. The start value keeps a
// hook that did not run from passing as one that got null.
std::atomic<int> g_summary_hook_info{-1};

DWORD see_summary(DWORD, const PELORIX_ADDRESS*, const PELORIX_ADDRESS*, void* info) {
    g_summary_hook_info = info == nullptr ? 0 : 1;
    return 1;
}

// The summary from the database: objects whose event state is not normal
// and whose notifications are alarms, ten octets each.
TEST_F(HookedServices, AlarmSummaryFromTheDatabase) {
    // Property identifiers, which the service looks up in the database for each object.
    constexpr uint32_t kAckedTransitions = 0, kEventState = 36, kNotifyType = 72;
    // Both objects start in event state 0, which is normal, with notify type 0, which is alarm.
    // The acknowledged transitions are a bit string: 05 says that five bits of the last octet are
    // unused, so E0 is three bits, all set.
    for (size_t object : {1, 2}) {
        local_.set(object, kEventState, {0x91, 0x00});
        local_.set(object, kNotifyType, {0x91, 0x00});
        local_.set(object, kAckedTransitions, {0x82, 0x05, 0xE0});
    }
    // With no object in alarm the answer is still a ComplexACK, just with nothing after the
    // service. The service takes no parameters, so the second request is refused with reason 7,
    // too many arguments.
    EXPECT_EQ(ask("00 05 01 03"), Hex("30 01 03"));
    EXPECT_EQ(ask("00 05 02 03 09 01"), Hex("60 02 07"));

    local_.set(1, kEventState, {0x91, 0x03});
    local_.set(1, kAckedTransitions, {0x82, 0x05, 0x60});
    local_.set(2, kEventState, {0x91, 0x01});
    // Each entry is an object identifier of five octets, an event state of two and a bit string of
    // three, which makes the ten. Object 1 is in state 3 with transitions 60, object 2 in state 1
    // with its transitions unchanged.
    EXPECT_EQ(ask("00 05 03 03"),
              Hex("30 03 03 C4 00 00 00 01 91 03 82 05 60 C4 00 00 00 02 91 01 82 05 E0"));

    // An event, not an alarm, is left out; the hook, given no record, hands
    // the request back.
    local_.set(2, kNotifyType, {0x91, 0x01});
    // Handing back does not lead to a reject here: the library answers from the database as it
    // does without a hook. Object 2 is still in state 1 but now has notify type 1, so only object
    // 1 is listed.
    ASSERT_EQ(PelorixSetHook(PELORIX_HOOK_GET_ALARM_SUMMARY, see_summary), PELORIX_STATUS_OK);
    EXPECT_EQ(ask("00 05 04 03"), Hex("30 04 03 C4 00 00 00 01 91 03 82 05 60"));
    EXPECT_EQ(g_summary_hook_info, 0);
}

// A file write as its hook saw it, the written octets copied out.
struct SeenWrite {
    // data has one entry for a stream and one for each record in record access, so a test can
    // compare both kinds in the same way.
    std::mutex lock;
    PELORIX_WRITE_FILE_INFO info{};
    std::vector<std::string> data;
} g_write;

DWORD see_write(DWORD handle, const PELORIX_ADDRESS* requester, const PELORIX_ADDRESS* own,
                void* info) {
    {
        std::lock_guard<std::mutex> hold(g_write.lock);
        g_write.info = *static_cast<const PELORIX_WRITE_FILE_INFO*>(info);
        const PELORIX_WRITE_FILE_INFO& w = g_write.info;
        // Octet strings go by their count. They may contain zeros and need not end with one, so
        // they are not read as C strings.
        auto text = [](const PELORIX_OCTET_STRING& s) {
            return std::string(reinterpret_cast<const char*>(s.Buffer), s.Count);
        };
        // The branches below add to the list, so it has to be emptied first. A write of no records
        // then leaves it empty and not with the records of the write before.
        g_write.data.clear();
        if (w.AccessType == PELORIX_ACCESS_STREAM)
            g_write.data.push_back(text(w.StreamData));
        else
            for (DWORD i = 0; i < w.RecordData.RecordCount; ++i)
                g_write.data.push_back(text(w.RecordData.Records[i]));
    }
    return remember<PELORIX_WRITE_FILE_INFO>(handle, requester, own, info);
}

// Without a hook the file (or the object of a range) is looked up first:
// a missing one is an unknown object, a present one an unrecognized service.
TEST_F(HookedServices, FilesAndRangesWithoutAHook) {
    // An Error PDU is 50, the invoke id, the service, and then class and code. 91 01 91 1F is
    // class 1, code 31, unknown object. The objects that are found need not be files: type 0 is
    // enough to get as far as the reject. The last request is for an object that exists, so the
    // error is about its count: 2 announced, one record present.
    expect_answers({
        {"00 05 01 06 C4 02 80 00 01 0E 31 00 21 10 0F", "50 01 06 91 01 91 1F"},
        {"00 05 02 06 C4 00 00 00 01 0E 31 00 21 10 0F", "60 02 09"},
        {"00 05 03 07 C4 02 80 00 01 0E 31 00 63 61 62 63 0F", "50 03 07 91 01 91 1F"},
        {"00 05 04 07 C4 00 00 00 02 0E 31 00 63 61 62 63 0F", "60 04 09"},
        {"00 05 05 1A 0C 05 00 00 01 19 83", "50 05 1A 91 01 91 1F"},
        {"00 05 06 1A 0C 00 00 00 01 19 55 3E 21 01 31 02 3F", "60 06 09"},
        // Record access whose count is not the records present.
        {"00 05 07 07 C4 00 00 00 02 1E 31 00 21 02 61 41 1F", "50 07 07 91 05 91 07"},
    });
}

TEST_F(HookedServices, FileAccessReachesTheHooksDecoded) {
    ASSERT_EQ(PelorixSetHook(PELORIX_HOOK_ATOMIC_READ_FILE, remember<PELORIX_READ_FILE_INFO>),
              PELORIX_STATUS_OK);
    ASSERT_EQ(PelorixSetHook(PELORIX_HOOK_ATOMIC_WRITE_FILE, see_write), PELORIX_STATUS_OK);
    // The hook runs before the object is looked up. It sees the request although file 1 is not in
    // the database, and since it hands the request back, the answer is the unknown object error as
    // without a hook.
    EXPECT_EQ(ask("00 05 01 06 C4 02 80 00 01 1E 31 02 21 05 1F"), Hex("50 01 06 91 01 91 1F"));
    const auto read = seen<PELORIX_READ_FILE_INFO>();
    EXPECT_EQ(+read.FileID.Type, 10u);
    EXPECT_EQ(+read.AccessType, PELORIX_ACCESS_RECORD);
    EXPECT_EQ(+read.StartRecord, 2);
    EXPECT_EQ(+read.RecordCount, 5u);

    struct Case {
        // The request, and the access type, start position and data that see_write() must have
        // stored for it.
        const char* request;
        DWORD access;
        int32_t start;
        std::vector<std::string> data;
    };
    // Tag 1E opens record access and 0E stream access. 61 41 and 62 42 43 are octet strings of one
    // and two octets, "A" and "BC". The start is signed, so 31 FF is -1. The last row writes no
    // records and must give an empty list.
    const Case cases[] = {
        {"00 05 02 07 C4 02 80 00 01 1E 31 03 21 02 61 41 62 42 43 1F", 1, 3, {"A", "BC"}},
        {"00 05 03 07 C4 02 80 00 01 0E 31 FF 63 61 62 63 0F", 0, -1, {"abc"}},
        {"00 05 04 07 C4 02 80 00 01 1E 31 00 21 00 1F", 1, 0, {}},
    };
    for (const Case& c : cases) {
        // What the answer says does not matter here. Waiting for it makes sure that the hook has
        // run before its record is read.
        ASSERT_FALSE(ask(c.request).empty()) << c.request;
        std::lock_guard<std::mutex> hold(g_write.lock);
        EXPECT_EQ(+g_write.info.AccessType, c.access) << c.request;
        EXPECT_EQ(+g_write.info.StartPos, c.start) << c.request;
        EXPECT_EQ(g_write.data, c.data) << c.request;
    }
}

// The range by its kind; a reference index by position is unsigned for
// callers of 4.1 on and was signed before.
TEST_F(HookedServices, ReadRangeReachesTheHookDecoded) {
    ASSERT_EQ(PelorixSetHook(PELORIX_HOOK_READ_RANGE, remember<PELORIX_READ_RANGE_INFO>),
              PELORIX_STATUS_OK);
    const std::string head = "0C 05 00 00 01 19 83 ";
    // 3E is a range by position. The index 21 FB is unsigned, 251, and the count 31 FE is signed,
    // -2. The hook hands back, and the missing object gives the error.
    EXPECT_EQ(ask("00 05 01 1A " + head + "3E 21 FB 31 FE 3F"), Hex("50 01 1A 91 01 91 1F"));
    auto got = seen<PELORIX_READ_RANGE_INFO>();
    EXPECT_EQ(+got.ObjectID.Type, 20u);
    EXPECT_EQ(+got.PropID, 131u);
    EXPECT_EQ(+got.Index, -1);
    EXPECT_EQ(+got.RangeType, PELORIX_RANGE_BY_POSITION);
    EXPECT_EQ(+got.Range.ByPosition.RefIndex, 251u);
    EXPECT_EQ(+got.Range.ByPosition.Count, -2);

    // The version counts while the request is decoded, so it is lowered just before the request
    // and raised again once ask() returns. Under 4.0 the octet FB is read as signed, -5, which as
    // an unsigned number is FFFFFFFB. Without the second call the rest of the test would run with
    // the old rule.
    ApilCheckVersion(4, 0);
    ask("00 05 02 1A " + head + "3E 21 FB 31 FE 3F");
    ApilCheckVersion(4, 2);
    EXPECT_EQ(seen<PELORIX_READ_RANGE_INFO>().Range.ByPosition.RefIndex, 0xFFFFFFFBu);

    // Tag 6E is a range by sequence number, and 7E in the next request a range by time. The union
    // member to read follows from RangeType, so the type is checked before the range.
    ask("00 05 03 1A " + head + "6E 21 07 31 03 6F");
    got = seen<PELORIX_READ_RANGE_INFO>();
    EXPECT_EQ(+got.RangeType, PELORIX_RANGE_BY_SEQ_NUM);
    EXPECT_EQ(+got.Range.BySeqNum.RefSeqNum, 7u);
    EXPECT_EQ(+got.Range.BySeqNum.Count, 3);

    ask("00 05 04 1A " + head + "7E A4 7A 0C 11 04 B4 0E 1E 00 00 31 05 7F");
    got = seen<PELORIX_READ_RANGE_INFO>();
    EXPECT_EQ(+got.RangeType, PELORIX_RANGE_BY_TIME2);
    EXPECT_EQ(+got.Range.ByTime.RefTime.Date.Year, 2022);
    EXPECT_EQ(+got.Range.ByTime.Count, 5);

    // 29 02 is the array index. With no range after it, RangeType says so, and the members of
    // Range are not to be read.
    ask("00 05 05 1A 0C 05 00 00 01 19 83 29 02");
    got = seen<PELORIX_READ_RANGE_INFO>();
    EXPECT_EQ(+got.RangeType, PELORIX_RANGE_NONE);
    EXPECT_EQ(+got.Index, 2);
}

// The filter of an enrollment summary as its hook saw it.
TEST_F(HookedServices, EnrollmentSummaryReachesTheHookDecoded) {
    ASSERT_EQ(PelorixSetHook(PELORIX_HOOK_GET_ENROLLMENT_SUMMARY, remember<PELORIX_ENRL_FILTER>),
              PELORIX_STATUS_OK);
    // The acknowledgment filter is the one required parameter and has no mask bit, so Mask is 0
    // although Ack is set.
    EXPECT_EQ(ask("00 05 01 04 09 02"), Hex("60 01 09"));
    auto got = seen<PELORIX_ENRL_FILTER>();
    EXPECT_EQ(+got.Mask, 0u);
    EXPECT_EQ(+got.Ack, 2u);

    // In order: 09 01 the acknowledgment filter, 1E to 1F the recipient with device 5 and process
    // 7, 29 03 the event state, 39 05 the event type, 4E to 4F the priorities 1 to 100 (64 hex),
    // and 59 0A class 10. Each optional one sets its bit in the mask.
    EXPECT_EQ(ask("00 05 02 04 09 01 1E 0E 0C 02 00 00 05 0F 19 07 1F 29 03 39 05 "
                  "4E 09 01 19 64 4F 59 0A"),
              Hex("60 02 09"));
    got = seen<PELORIX_ENRL_FILTER>();
    EXPECT_EQ(+got.Mask, PELORIX_ENRL_RECIPIENT | PELORIX_ENRL_EVENT_STATE |
                             PELORIX_ENRL_EVENT_TYPE | PELORIX_ENRL_PRIORITY |
                             PELORIX_ENRL_NOT_CLASS);
    EXPECT_EQ(+got.Ack, 1u);
    EXPECT_EQ(+got.Recipient.Recip.Tag, 0u);
    EXPECT_EQ(+got.Recipient.Recip.Device.Type, 8u);
    EXPECT_EQ(+got.Recipient.Recip.Device.InstNum, 5u);
    EXPECT_EQ(+got.Recipient.ID, 7u);
    EXPECT_EQ(+got.EventState, 3u);
    EXPECT_EQ(+got.EventType, 5u);
    EXPECT_EQ(+got.MinPriority, 1);
    EXPECT_EQ(+got.MaxPriority, 100);
    EXPECT_EQ(+got.NotClass, 10u);

    // The first member says whether the entry has a notification class. The first entry ends with
    // 21 0A for class 10; the second has the flag at 0, and its encoding stops after the priority,
    // 21 01.
    const PELORIX_ENRL_SUMMARY entries[2] = {{1, {0, 1}, 5, 3, 100, 10}, {0, {2, 7}, 0, 0, 1, 0}};
    EXPECT_EQ(kept("00 05 03 04 09 00",
                   [&](DWORD handle) {
                       // A count of 2 without entries is refused, and the handle must stay usable,
                       // since the real answer goes out through it in the next statement.
                       EXPECT_EQ(PelorixEnrollmentSummResponse(handle, nullptr, 2),
                                 PELORIX_STATUS_INVALID_PARAMETER);
                       return PelorixEnrollmentSummResponse(handle, entries, 2);
                   }),
              Hex("30 03 04 C4 00 00 00 01 91 05 91 03 21 64 21 0A C4 00 80 00 07 91 00 91 00 21 "
                  "01"));
    // No entries with a count of 0 is a valid answer: a ComplexACK with nothing after the service.
    EXPECT_EQ(kept("00 05 04 04 09 00",
                   [](DWORD handle) { return PelorixEnrollmentSummResponse(handle, nullptr, 0); }),
              Hex("30 04 04"));
}

// The texts and REAL values of decoded records, copied out.
struct SeenValues {
    std::string text;
    double real = 0;

    // Keeps the last value of each of the two types and ignores others, so a test can check one
    // text and one number per request. A value not present in a later request keeps its old
    // content.
    void take(const PELORIX_PROPERTY_CONTENTS& v) {
        if (v.Type == PELORIX_DT_STRING)
            text = static_cast<const char*>(v.Buffer);
        // The library gives a REAL as a double. Copying its octets avoids any assumption about how
        // the buffer is aligned.
        if (v.Type == PELORIX_DT_REAL)
            std::memcpy(&real, v.Buffer, sizeof real);
    }
};

// A CreateObject request as its hook saw it, with its initial values
// copied out.
struct SeenCreation {
    std::mutex lock;
    PELORIX_CREATE_OBJ_INFO info{};
    std::vector<PELORIX_PROPERTY_VALUE> values;
    SeenValues seen;
} g_creation;

DWORD see_creation(DWORD handle, const PELORIX_ADDRESS* requester, const PELORIX_ADDRESS* own,
                   void* info) {
    {
        std::lock_guard<std::mutex> hold(g_creation.lock);
        g_creation.info = *static_cast<const PELORIX_CREATE_OBJ_INFO*>(info);
        const PELORIX_CREATE_OBJ_INFO& c = g_creation.info;
        // Copies the value records but not their buffers, whose pointers must not be followed
        // after the hook returns. The texts and numbers are therefore taken in the loop below.
        // With no values the pointer is null and the count 0, which makes an empty range.
        g_creation.values.assign(c.Values, c.Values + c.ValueCount);
        for (const PELORIX_PROPERTY_VALUE& v : g_creation.values)
            g_creation.seen.take(v.Value);
    }
    return remember<PELORIX_CREATE_OBJ_INFO>(handle, requester, own, info);
}

// By object type without values, and by identifier with initial values
// decoded for the type the identifier names.
TEST_F(HookedServices, CreateObjectReachesTheHookWithItsInitialValues) {
    ASSERT_EQ(PelorixSetHook(PELORIX_HOOK_CREATE_OBJECT, see_creation), PELORIX_STATUS_OK);
    // Choice 0 names just an object type, 13 hex or 19, and leaves the instance to the
    // application.
    EXPECT_EQ(ask("00 05 01 0A 0E 09 13 0F"), Hex("60 01 09"));
    {
        std::lock_guard<std::mutex> hold(g_creation.lock);
        EXPECT_EQ(+g_creation.info.Spec.Type, 0u);
        EXPECT_EQ(+g_creation.info.Spec.ObjType, 19u);
        EXPECT_EQ(+g_creation.info.ValuesPresent, 0);
        EXPECT_EQ(+g_creation.info.ValueCount, 0u);
        EXPECT_EQ(+g_creation.info.Values, nullptr);
    }

    // Choice 1 names the object itself, type 2, instance 7. Two values follow: property 77 (4D)
    // with the text "abc", and property 85 (55) with 44 41 AC 00 00, which is 21.5, at priority 8.
    // A missing index or priority is -1.
    EXPECT_EQ(ask("00 05 02 0A 0E 1C 00 80 00 07 0F 1E 09 4D 2E 75 04 00 61 62 63 2F "
                  "09 55 2E 44 41 AC 00 00 2F 39 08 1F"),
              Hex("60 02 09"));
    {
        std::lock_guard<std::mutex> hold(g_creation.lock);
        const PELORIX_CREATE_OBJ_INFO& c = g_creation.info;
        EXPECT_EQ(+c.Spec.Type, 1u);
        EXPECT_EQ(+c.Spec.ObjID.Type, 2u);
        EXPECT_EQ(+c.Spec.ObjID.InstNum, 7u);
        EXPECT_EQ(+c.ValuesPresent, 1);
        ASSERT_EQ(g_creation.values.size(), 2u);
        EXPECT_EQ(+g_creation.values[0].PropID, 77u);
        EXPECT_EQ(+g_creation.values[0].Priority, -1);
        EXPECT_EQ(g_creation.seen.text, "abc");
        EXPECT_EQ(+g_creation.values[1].PropID, 85u);
        EXPECT_EQ(+g_creation.values[1].Index, -1);
        EXPECT_EQ(+g_creation.values[1].Priority, 8);
        EXPECT_EQ(g_creation.seen.real, 21.5);
    }

    // A value the property cannot take never reaches the hook.
    const int calls = g_seen.calls;
    // Property 85 with a character string instead of a REAL. The request is refused while it is
    // decoded, so the hook is not called and the count stays the same.
    EXPECT_EQ(ask("00 05 03 0A 0E 1C 00 80 00 07 0F 1E 09 55 2E 75 02 00 61 2F 1F"),
              Hex("60 03 08"));
    EXPECT_EQ(g_seen.calls, calls);
}

// The application answers a kept CreateObject with the identifier it
// created, or with the error and the first initial value that failed.
TEST_F(HookedServices, AKeptCreateObjectIsAnsweredByTheApplication) {
    ASSERT_EQ(PelorixSetHook(PELORIX_HOOK_CREATE_OBJECT, see_creation), PELORIX_STATUS_OK);
    const PELORIX_OBJECT_ID created{2, 7};
    // The created identifier need not be in the request, which named just type 2. The application
    // chooses instance 7, and the answer carries it as 00 80 00 07.
    EXPECT_EQ(kept("00 05 04 0A 0E 09 02 0F",
                   [&](DWORD handle) { return PelorixCreateObjectResponse(handle, &created); }),
              Hex("30 04 0A C4 00 80 00 07"));
    EXPECT_EQ(kept("00 05 05 0A 0E 09 02 0F 1E 09 55 2E 44 41 AC 00 00 2F 1F",
                   [](DWORD handle) {
                       // An error code of 70000 is out of range and refused, and the handle can
                       // still be used for the valid error after it. Code 37 goes out as 91 25.
                       // The position of the failed value counts from 1, so 1 is the first, sent
                       // as 19 01.
                       EXPECT_EQ(PelorixCreateObjectError(handle, 2, 70000, 1),
                                 PELORIX_STATUS_INVALID_PARAMETER);
                       return PelorixCreateObjectError(handle, 2, 37, 1);
                   }),
              Hex("50 05 0A 0E 91 02 91 25 0F 19 01"));
}

// A conditional read as its hook saw it: the criteria with their
// comparison values and the properties to read, copied out.
struct SeenConditional {
    std::mutex lock;
    PELORIX_RPC_INFO info{};
    std::vector<PELORIX_SEL_CRITERION> criteria;
    std::vector<PELORIX_PROP_REFERENCE> items;
    SeenValues seen;
} g_conditional;

DWORD see_conditional(DWORD handle, const PELORIX_ADDRESS* requester, const PELORIX_ADDRESS* own,
                      void* info) {
    {
        std::lock_guard<std::mutex> hold(g_conditional.lock);
        g_conditional.info = *static_cast<const PELORIX_RPC_INFO*>(info);
        const PELORIX_RPC_INFO& c = g_conditional.info;
        // The criteria and the items are arrays owned by the caller, so their records are copied
        // here, and the comparison values they point to are taken in the loop before the hook
        // returns.
        g_conditional.criteria.assign(c.Criteria, c.Criteria + c.CriteriaCount);
        g_conditional.items.assign(c.Items, c.Items + c.ItemCount);
        for (const PELORIX_SEL_CRITERION& k : g_conditional.criteria)
            g_conditional.seen.take(k.Value);
    }
    return remember<PELORIX_RPC_INFO>(handle, requester, own, info);
}

TEST_F(HookedServices, ConditionalReadReachesTheHookDecoded) {
    ASSERT_EQ(PelorixSetHook(PELORIX_HOOK_READ_PROPERTY_CONDITIONAL, see_conditional),
              PELORIX_STATUS_OK);
    // 0E to 0F is the selection: logic 1, then two criteria, property 85 with relation 3 and 20.0,
    // and property 77 at index 0 with relation 0 and "AI". The second 1E to 1F lists what to read:
    // 77, and 87 at index 2. A 09 after a complete reference starts the next one.
    EXPECT_EQ(ask("00 05 01 0D 0E 09 01 1E 09 55 29 03 3E 44 41 A0 00 00 3F "
                  "09 4D 19 00 29 00 3E 75 03 00 41 49 3F 1F 0F 1E 09 4D 09 57 19 02 1F"),
              Hex("60 01 09"));
    {
        std::lock_guard<std::mutex> hold(g_conditional.lock);
        EXPECT_EQ(+g_conditional.info.SelectionLogic, 1u);
        ASSERT_EQ(g_conditional.criteria.size(), 2u);
        EXPECT_EQ(+g_conditional.criteria[0].PropID, 85u);
        EXPECT_EQ(+g_conditional.criteria[0].Index, -1);
        EXPECT_EQ(+g_conditional.criteria[0].Relation, 3u);
        EXPECT_EQ(+g_conditional.criteria[0].Value.ElementsNum, 1);
        EXPECT_EQ(g_conditional.seen.real, 20.0);
        EXPECT_EQ(+g_conditional.criteria[1].PropID, 77u);
        // An index of 0 in the request stays 0. It must not be confused with -1, which stands for
        // no index.
        EXPECT_EQ(+g_conditional.criteria[1].Index, 0);
        EXPECT_EQ(+g_conditional.criteria[1].Relation, 0u);
        EXPECT_EQ(g_conditional.seen.text, "AI");
        ASSERT_EQ(g_conditional.items.size(), 2u);
        EXPECT_EQ(+g_conditional.items[0].PropID, 77u);
        EXPECT_EQ(+g_conditional.items[0].Index, -1);
        EXPECT_EQ(+g_conditional.items[1].PropID, 87u);
        EXPECT_EQ(+g_conditional.items[1].Index, 2);
    }

    // Without criteria or properties the lists are empty.
    EXPECT_EQ(ask("00 05 02 0D 0E 09 00 0F"), Hex("60 02 09"));
    {
        std::lock_guard<std::mutex> hold(g_conditional.lock);
        EXPECT_EQ(+g_conditional.info.SelectionLogic, 0u);
        EXPECT_EQ(+g_conditional.info.CriteriaCount, 0u);
        EXPECT_EQ(+g_conditional.info.Criteria, nullptr);
        EXPECT_EQ(+g_conditional.info.ItemCount, 0u);
        EXPECT_EQ(+g_conditional.info.Items, nullptr);
    }

    // One object with one property result. The value is a double here and goes out as a REAL of
    // four octets, 44 41 AC 00 00, between the tags 4E and 4F.
    PELORIX_OBJECT_ID object{0, 1};
    double real = 21.5;
    PELORIX_RPM_RESULT_ITEM item{
        85, -1, PELORIX_RESULT_VALUE, {PELORIX_DT_REAL, &real, sizeof real, 1}, 0, 0};
    const PELORIX_RPM_RESULT_LIST result{&object, 1, 1, &item};
    EXPECT_EQ(kept("00 05 03 0D 0E 09 00 0F",
                   [&](DWORD handle) { return PelorixReadPropConResponse(handle, &result, 1); }),
              Hex("30 03 0D 0C 00 00 00 01 1E 29 55 4E 44 41 AC 00 00 4F 1F"));
}

// Malformed requests are answered before any hook sees them.
TEST_F(HookedServices, MalformedObjectAndSummaryRequestsNeverReachTheHooks) {
    ASSERT_EQ(PelorixSetHook(PELORIX_HOOK_GET_ENROLLMENT_SUMMARY, remember<PELORIX_ENRL_FILTER>),
              PELORIX_STATUS_OK);
    ASSERT_EQ(PelorixSetHook(PELORIX_HOOK_CREATE_OBJECT, see_creation), PELORIX_STATUS_OK);
    ASSERT_EQ(PelorixSetHook(PELORIX_HOOK_READ_PROPERTY_CONDITIONAL, see_conditional),
              PELORIX_STATUS_OK);
    // Reason 5 is a missing parameter: the acknowledgment filter, the upper priority, the value of
    // a property, the comparison value of a criterion, the selection itself. Reason 7 is the extra
    // 21 01 after the last filter, and reason 4 the object specifier that is not closed.
    expect_answers({
        {"00 05 01 04 19 01", "60 01 05"},
        {"00 05 02 04 09 00 4E 09 01 4F", "60 02 05"},
        {"00 05 03 04 09 00 59 0A 21 01", "60 03 07"},
        {"00 05 04 0A 0E 09 00", "60 04 04"},
        {"00 05 05 0A 0E 09 00 0F 1E 09 55 1F", "60 05 05"},
        {"00 05 06 0D 0E 09 01 1E 09 55 29 03 1F 0F", "60 06 05"},
        {"00 05 07 0D 1E 09 55 1F", "60 07 05"},
    });
    EXPECT_EQ(g_seen.calls, 0);
}

// The application's own requests to its own device, written by the core's
// request encoders: each hook sees the record the application gave and
// answers from within, and the answer comes back decoded.
class OwnRequests : public HookedServices {
protected:
    // The base class comes first, because the local address is asked of the device it sets up. The
    // tests then use own_ as the destination, so request and answer pass through both the encoders
    // and the decoders.
    void SetUp() override {
        HookedServices::SetUp();
        NADDRESS own{};
        ASSERT_EQ(TlGetLocalAddress(&own), APIL_RV_OK);
        own_ = coretest::api_address(own);
    }

    PELORIX_ADDRESS own_{};
    PELORIX_ERROR error_{};
};

// Needs no lock: the hook writes it before it answers, and the test reads it after its request has
// returned with that answer.
PELORIX_ENRL_FILTER g_filter{};

// Answers from within the hook. If the library takes the answer, 0 tells it that the request is
// dealt with. Otherwise 1 hands the request back, so the requester gets a refusal and does not
// have to wait for nothing.
DWORD answer_enrollment(DWORD handle, const PELORIX_ADDRESS*, const PELORIX_ADDRESS*, void* info) {
    g_filter = *static_cast<const PELORIX_ENRL_FILTER*>(info);
    static const PELORIX_ENRL_SUMMARY kEntries[2] = {{1, {0, 1}, 5, 3, 100, 10},
                                                     {0, {2, 7}, 0, 0, 1, 0}};
    return PelorixEnrollmentSummResponse(handle, kEntries, 2) == PELORIX_STATUS_OK ? 0 : 1;
}

TEST_F(OwnRequests, EnrollmentFiltersAndSummariesRoundTrip) {
    ASSERT_EQ(PelorixSetHook(PELORIX_HOOK_GET_ENROLLMENT_SUMMARY, answer_enrollment),
              PELORIX_STATUS_OK);
    PELORIX_ENRL_FILTER filter{};
    filter.Mask = PELORIX_ENRL_RECIPIENT | PELORIX_ENRL_EVENT_STATE | PELORIX_ENRL_EVENT_TYPE |
                  PELORIX_ENRL_PRIORITY | PELORIX_ENRL_NOT_CLASS;
    filter.Ack = 1;
    filter.Recipient.Recip.Tag = 0;
    filter.Recipient.Recip.Device = {8, 5};
    filter.Recipient.ID = 7;
    filter.EventState = 3;
    filter.EventType = 5;
    filter.MinPriority = 1;
    filter.MaxPriority = 100;
    filter.NotClass = 10;
    // Has room for one more entry than the hook sends, so that count shows the number received and
    // not the capacity.
    PELORIX_ENRL_SUMMARY got[3]{};
    DWORD count = 0;
    ASSERT_EQ(PelorixGetEnrollmentSummaryEx(nullptr, &own_, &filter, nullptr, nullptr, nullptr, got,
                                            3, &count, &error_),
              PELORIX_STATUS_OK)
        << log();
    // Compares whole records, including members and padding that no one sets. This works because
    // filter starts zeroed, and the decoded record must be zero in the same places.
    EXPECT_EQ(std::memcmp(&g_filter, &filter, sizeof filter), 0) << "the filter as sent";
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(+got[0].ObjectID.InstNum, 1u);
    EXPECT_EQ(+got[0].EventType, 5u);
    EXPECT_EQ(+got[0].Priority, 100);
    EXPECT_EQ(+got[0].ContainsNotClass, 1);
    EXPECT_EQ(+got[0].NotClass, 10u);
    EXPECT_EQ(+got[1].ObjectID.Type, 2u);
    EXPECT_EQ(+got[1].ContainsNotClass, 0);
}

std::atomic<bool> g_creation_fails{false};

// see_creation() is called for its copies, and what it returns is ignored. Whether the request is
// kept depends on the answer given here, either the requested identifier or an error at the second
// initial value.
DWORD answer_creation(DWORD handle, const PELORIX_ADDRESS* requester, const PELORIX_ADDRESS* own,
                      void* info) {
    see_creation(handle, requester, own, info);
    const auto& request = *static_cast<const PELORIX_CREATE_OBJ_INFO*>(info);
    const PELORIX_STATUS s = g_creation_fails
                                 ? PelorixCreateObjectError(handle, 2, 37, 2)
                                 : PelorixCreateObjectResponse(handle, &request.Spec.ObjID);
    return s == PELORIX_STATUS_OK ? 0 : 1;
}

TEST_F(OwnRequests, CreateObjectRequestsAndTheirAnswersRoundTrip) {
    ASSERT_EQ(PelorixSetHook(PELORIX_HOOK_CREATE_OBJECT, answer_creation), PELORIX_STATUS_OK);
    char name[] = "abc";
    double real = 21.5;
    // The sizes are those of the buffers, so the text's 4 includes its ending zero. -1 leaves out
    // the index or the priority, and only the second value has a priority, 8.
    PELORIX_PROPERTY_VALUE values[2] = {
        {77, -1, {PELORIX_DT_STRING, name, sizeof name, 1}, -1},
        {85, -1, {PELORIX_DT_REAL, &real, sizeof real, 1}, 8},
    };
    PELORIX_CREATE_OBJ_INFO request{};
    request.Spec.Type = 1;
    request.Spec.ObjID = {2, 7};
    request.ValuesPresent = 1;
    request.Values = values;
    request.ValueCount = 2;
    PELORIX_OBJECT_ID created{};
    // Starts with a number that no answer here contains, so the 2 checked at the end must have
    // come from the error.
    DWORD failed = 99;
    ASSERT_EQ(PelorixCreateObjectEx(nullptr, &own_, &request, nullptr, nullptr, nullptr, &created,
                                    &error_, &failed),
              PELORIX_STATUS_OK)
        << log();
    EXPECT_EQ(+created.Type, 2u);
    EXPECT_EQ(+created.InstNum, 7u);
    {
        // Taken only after the request has returned. The hook locks the same mutex during the
        // request, so holding it across the call would block both sides.
        std::lock_guard<std::mutex> hold(g_creation.lock);
        ASSERT_EQ(g_creation.values.size(), 2u);
        EXPECT_EQ(g_creation.seen.text, "abc");
        EXPECT_EQ(g_creation.seen.real, 21.5);
        EXPECT_EQ(+g_creation.values[1].Priority, 8);
    }

    // The same request again, now refused by the hook. The call has to report the class, the code
    // and the position of the failed value through error_ and failed, as they were given to the
    // library.
    g_creation_fails = true;
    EXPECT_EQ(PelorixCreateObjectEx(nullptr, &own_, &request, nullptr, nullptr, nullptr, &created,
                                    &error_, &failed),
              PELORIX_STATUS_BACNET_ERROR);
    g_creation_fails = false;
    EXPECT_EQ(+error_.ErrorClass, 2u);
    EXPECT_EQ(+error_.ErrorCode, 37u);
    EXPECT_EQ(failed, 2u);
}

DWORD answer_conditional(DWORD handle, const PELORIX_ADDRESS* requester, const PELORIX_ADDRESS* own,
                         void* info) {
    see_conditional(handle, requester, own, info);
    // Static, so that the result and the object, item and number it points to stay in place after
    // the hook returns.
    static PELORIX_OBJECT_ID object{0, 1};
    static double real = 21.5;
    static PELORIX_RPM_RESULT_ITEM item{
        85, -1, PELORIX_RESULT_VALUE, {PELORIX_DT_REAL, &real, sizeof real, 1}, 0, 0};
    static const PELORIX_RPM_RESULT_LIST result{&object, 1, 1, &item};
    return PelorixReadPropConResponse(handle, &result, 1) == PELORIX_STATUS_OK ? 0 : 1;
}

TEST_F(OwnRequests, ConditionalReadsAndTheirResultsRoundTrip) {
    ASSERT_EQ(PelorixSetHook(PELORIX_HOOK_READ_PROPERTY_CONDITIONAL, answer_conditional),
              PELORIX_STATUS_OK);
    double limit = 20.0;
    char text[] = "AI";
    PELORIX_SEL_CRITERION criteria[2] = {
        {85, -1, 3, {PELORIX_DT_REAL, &limit, sizeof limit, 1}},
        {77, 0, 0, {PELORIX_DT_STRING, text, sizeof text, 1}},
    };
    // Without an index for property 77 and with index 2 for property 87, so that both forms of a
    // reference pass through the encoder.
    PELORIX_PROP_REFERENCE items[2] = {{77, -1}, {87, 2}};
    const PELORIX_RPC_INFO request{1, 2, criteria, 2, items};
    uint8_t value[64] = {};
    PELORIX_RPM_RESULT_ITEM read[2]{};
    // The caller supplies the memory for the values. Both items share one buffer, which works
    // because the hook answers with a single value; a second one would overwrite the first.
    for (PELORIX_RPM_RESULT_ITEM& r : read)
        r.Value = PELORIX_PROPERTY_CONTENTS{0, value, sizeof value, 0};
    // The 2 is the room for items in this list and the 1 below the room for lists. After the call
    // the list's Count is the number of items filled in, which is why it is expected to be 1 and
    // not 2.
    PELORIX_RPM_HOOK_RESULT_LIST lists[1] = {{{}, 2, read}};
    PELORIX_RPC_RESULT result{lists, 1, 0};
    ASSERT_EQ(PelorixReadPropertyConditionalEx(nullptr, &own_, &request, nullptr, nullptr, nullptr,
                                               &result, &error_),
              PELORIX_STATUS_OK)
        << log();
    {
        std::lock_guard<std::mutex> hold(g_conditional.lock);
        EXPECT_EQ(+g_conditional.info.SelectionLogic, 1u);
        ASSERT_EQ(g_conditional.criteria.size(), 2u);
        EXPECT_EQ(+g_conditional.criteria[0].Relation, 3u);
        EXPECT_EQ(+g_conditional.criteria[1].Index, 0);
        EXPECT_EQ(g_conditional.seen.real, 20.0);
        EXPECT_EQ(g_conditional.seen.text, "AI");
        ASSERT_EQ(g_conditional.items.size(), 2u);
        EXPECT_EQ(+g_conditional.items[1].PropID, 87u);
        EXPECT_EQ(+g_conditional.items[1].Index, 2);
    }
    ASSERT_EQ(+result.Count, 1u);
    EXPECT_EQ(+lists[0].ObjectID.InstNum, 1u);
    ASSERT_EQ(+lists[0].Count, 1u);
    EXPECT_EQ(+read[0].ID, 85u);
    EXPECT_EQ(+read[0].Status, PELORIX_RESULT_VALUE);
    double got = 0;
    // The buffer is an array of octets, so the double is copied out and not read through a cast
    // pointer. 21.5 is exact as a REAL, so it comes back unchanged.
    std::memcpy(&got, read[0].Value.Buffer, sizeof got);
    EXPECT_EQ(got, 21.5);
}

} // namespace
