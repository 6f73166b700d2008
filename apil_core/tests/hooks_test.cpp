// Hooks of incoming services and the application's answers, through the
// real service from a device played on UDP. The library's handlers of
// ReadProperty and AddListElement are stood in for by a small handler that
// only runs the hook protocol, as the server library's handlers do.
#include <atomic>
#include <future>

#include "core_session.h"
#include "discovery_hooks.h"
#include "held_by_hook.h"
#include "hex_bytes.h"
#include "indication_dispatch.h"
#include "plxapicore.h"

namespace {

using namespace std::chrono_literals;
using coretest::Bytes;
using coretest::CoreService;

using coretest::hook_only;

// Sends requests from the played device and watches which hook they reach, what the hook is shown
// and what goes back on the wire. The recording hooks copy what they are given into globals and
// end in keep(), which stores the handle and then raises the call count. A test waits for that
// count before it reads the globals or answers through the handle. The table is indexed by service
// choice: 8 and 12 run the bare hook protocol, and the remaining entries are null.
constexpr ApilConfHandler kHandlers[30] = {nullptr, nullptr, nullptr,  nullptr,   nullptr,
                                           nullptr, nullptr, nullptr,  hook_only, nullptr,
                                           nullptr, nullptr, hook_only};

} // namespace

// Defined between the two unnamed namespaces and not inside one, since a name in there could not
// be reached from the core. It brings the handler table above into the core.
const ApilLibraryProfile ApilLibrary = {"Srv\\", ApilSetServicesSupported, false, kHandlers,
                                        nullptr, ApilSetLibraryDcc,        false};

namespace {

// What the hooks saw, and what they do.
struct HookState {
    // Atomic, because the tests poll these while the service is calling the hooks. A result of 0
    // keeps the request for the application and another value hands it back.
    std::atomic<DWORD> handle{0};
    std::atomic<int> calls{0};
    std::atomic<DWORD> values{0};
    std::atomic<int32_t> first_type{-1};
    std::atomic<DWORD> result{0};
    std::atomic<bool> answer_first{false};
} g_hook;

DWORD keep(DWORD handle, const PELORIX_ADDRESS*, const PELORIX_ADDRESS*, void*) {
    // The handle is stored before the count rises, so a test that has waited for the count reads
    // the handle of that call.
    g_hook.handle = handle;
    ++g_hook.calls;
    // Answers from within the hook, before the result is returned. Together with a result of 1
    // this breaks the protocol on purpose: the request is answered and handed back at once.
    if (g_hook.answer_first)
        PelorixSrvcResponse(handle);
    return g_hook.result;
}

DWORD see_cov(DWORD handle, const PELORIX_ADDRESS* requester, const PELORIX_ADDRESS* own,
              void* info) {
    auto* notif = static_cast<PELORIX_COV_NOTIF*>(info);
    g_hook.values = notif->ValuesCount;
    // The first value is looked at only if there is one; -1 then tells an empty list from a real
    // type.
    g_hook.first_type = notif->ValuesCount > 0 ? notif->Values[0].Value.Type : -1;
    // Called last, because the count raised in keep() is the sign that the fields above are
    // filled.
    return keep(handle, requester, own, info);
}

// What the event hook saw of the last notification.
struct EventSeen {
    DWORD object = 0;
    // Starts at -2 because -1 is a real result, that of a notification without message text.
    int32_t text_type = -2;
    std::string text;
    BYTE priority = 0;
    bool conditional = false;
    DWORD values_tag = 0;
    double increment = 0;
} g_event;

DWORD see_event(DWORD handle, const PELORIX_ADDRESS* requester, const PELORIX_ADDRESS* own,
                void* info) {
    auto* e = static_cast<PELORIX_EVENT_INFO*>(info);
    g_event.object = e->InitObject.InstNum;
    g_event.text_type = e->MessageTextType;
    // A missing text is a null pointer, which a std::string must not be given, so it is recorded
    // as empty.
    g_event.text = e->MessageText != nullptr ? static_cast<const char*>(e->MessageText) : "";
    g_event.priority = e->MandParams->Priority;
    g_event.conditional = e->CondParams != nullptr;
    // The conditional part is absent in acknowledgments, so it is tested before anything in it is
    // read.
    if (e->CondParams != nullptr) {
        g_event.values_tag = e->CondParams->Values.Tag;
        // Has a meaning only with the change-of-value tag, which the test checks along with it.
        g_event.increment = e->CondParams->Values.COV.PropIncrement;
    }
    return keep(handle, requester, own, info);
}

// What the I-Am and I-Have hooks saw.
struct DiscoverySeen {
    PELORIX_IAM_INFO iam{};
    DWORD device = 0;
    PELORIX_OBJECT_ID object{};
    // Starts at a value that no call here delivers, so the 0 seen later must have come from the
    // hook.
    DWORD name_type = 99;
    std::string name;
} g_discovery;

DWORD see_iam(DWORD handle, const PELORIX_ADDRESS* requester, const PELORIX_ADDRESS* own,
              void* info) {
    g_discovery.iam = *static_cast<PELORIX_IAM_INFO*>(info);
    return keep(handle, requester, own, info);
}

DWORD see_ihave(DWORD handle, const PELORIX_ADDRESS* requester, const PELORIX_ADDRESS* own,
                void* info) {
    auto* i = static_cast<PELORIX_IHAVE_INFO*>(info);
    g_discovery.device = i->DeviceNumber;
    g_discovery.object = i->ObjectID;
    g_discovery.name_type = i->ObjectNameType;
    // Read as plain characters, which fits the one character set used here, set 0.
    g_discovery.name = static_cast<const char*>(i->ObjectName);
    return keep(handle, requester, own, info);
}

// An event notification of analog input 3 (process, device, object, time
// stamp, class, priority 100, change of value, the text "hi", alarm, ack
// required, normal to high limit) with the given event values.
Bytes event_request(bool confirmed, uint8_t pid, const char* values) {
    // The confirmed head carries invoke id 9 and service 2, which the expected answers repeat. The
    // unconfirmed head has no invoke id, as nothing is sent back.
    Bytes apdu = confirmed ? Hex("00 05 09 02") : Hex("10 03");
    apdu.push_back(0x09);
    // One octet of content, in line with the 09 before it, so the process number can be at most
    // 255.
    apdu.push_back(pid);
    for (const char* part : {"1C 02 00 00 01 2C 00 00 00 03 3E 19 05 3F 49 04 59 64 69 02 "
                             "7B 00 68 69 89 00 99 01 A9 00 B9 03",
                             values}) {
        Bytes octets = Hex(part);
        apdu.insert(apdu.end(), octets.begin(), octets.end());
    }
    return apdu;
}

// A change of value whose new value is the REAL 41 AC 00 00, or 21.5, followed by the status
// flags. The test finds 21.5 again in the hook's record.
const char* const kCovEventValues = "CE 2E 0E 1C 41 AC 00 00 0F 1A 04 40 2F CF";

// From device 1 about object (0, 1), with no time remaining and two values: property 85 as the
// REAL 21.5 and property 111 as a bit string. That is why the hook sees a count of 2 and REAL as
// the first type.
const char* const kCovParams = "1C 02 00 00 01 2C 00 00 00 01 39 00 4E 09 55 2E 44 41 AC 00 00 2F "
                               "09 6F 2E 82 04 00 2F 4F";

Bytes cov_request(bool confirmed, uint8_t pid) {
    // The confirmed form has invoke id 7 and service 1, so the answers below begin their second
    // and third octets with 07 01.
    Bytes apdu = confirmed ? Hex("00 05 07 01") : Hex("10 02");
    apdu.push_back(0x09);
    apdu.push_back(pid);
    Bytes rest = Hex(kCovParams);
    apdu.insert(apdu.end(), rest.begin(), rest.end());
    return apdu;
}

class Hooks : public CoreService {
protected:
    void SetUp() override {
        // The globals outlive a test, so they are reset before the base class starts the service;
        // a count left over would end the next wait too early.
        g_hook.handle = 0;
        g_hook.calls = 0;
        g_hook.values = 0;
        g_hook.first_type = -1;
        g_hook.result = 0;
        g_hook.answer_first = false;
        g_event = EventSeen{};
        g_discovery = DiscoverySeen{};
        CoreService::SetUp();
    }

    void request(const Bytes& apdu) { ASSERT_TRUE(peer_.send(port_.ip, port_.udp, apdu, true)); }

    Bytes reply(std::chrono::milliseconds limit = 3s) {
        auto r = peer_.receive(limit);
        // A timeout gives an empty APDU, which compares unequal to any expected answer and so
        // fails the test instead of stopping it.
        return r ? r->apdu : Bytes{};
    }
};

TEST_F(Hooks, KindsOfTheTableOnly) {
    EXPECT_EQ(PelorixSetHook(35, keep), PELORIX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(PelorixSetHook(0xFFFFFFFF, keep), PELORIX_STATUS_INVALID_PARAMETER);
    // The kinds run from 0 to 34, so the 35 above is the first one outside. Setting a null hook
    // afterwards is accepted for each of them too.
    for (DWORD kind = 0; kind <= 34; ++kind)
        EXPECT_EQ(PelorixSetHook(kind, keep), PELORIX_STATUS_OK) << kind;
    for (DWORD kind = 0; kind <= 34; ++kind)
        EXPECT_EQ(PelorixSetHook(kind, nullptr), PELORIX_STATUS_OK) << kind;
}

TEST_F(Hooks, ConfirmedCovNotificationWithoutHookIsRejected) {
    // Without a registered process the notification would be answered with an Error, as the test
    // with process 7 shows, and the missing hook would not come into play.
    ASSERT_EQ(PelorixRegisterProcessID(1), PELORIX_STATUS_OK);
    request(cov_request(true, 1));
    EXPECT_EQ(reply(), Hex("60 07 09")) << log();
}

TEST_F(Hooks, AKeptNotificationWaitsForTheApplicationsAnswer) {
    ASSERT_EQ(PelorixRegisterProcessID(1), PELORIX_STATUS_OK);
    ASSERT_EQ(PelorixSetHook(PELORIX_HOOK_CONF_COV_NOTIFICATION, see_cov), PELORIX_STATUS_OK);
    request(cov_request(true, 1));
    // The request is handled apart from this thread, so the test waits for the hook instead of
    // looking at once.
    ASSERT_TRUE(plxtest::wait_until([] { return g_hook.calls == 1; })) << log();
    EXPECT_EQ(g_hook.values, 2u);
    EXPECT_EQ(g_hook.first_type, PELORIX_DT_REAL);
    EXPECT_TRUE(peer_.quiet(300ms)) << "held by the application";
    // The application answers later and from another place than the hook; the handle is what links
    // the answer to the held request, and invoke id 7 comes back with it.
    EXPECT_EQ(PelorixSrvcResponse(g_hook.handle), PELORIX_STATUS_OK);
    EXPECT_EQ(reply(), Hex("20 07 01"));
}

TEST_F(Hooks, AHookThatAnswersAndHandsBackIsLoggedAndAnsweredOnce) {
    ASSERT_EQ(PelorixRegisterProcessID(1), PELORIX_STATUS_OK);
    g_hook.answer_first = true;
    // Handing the request back would normally let the library answer. As the hook has already done
    // so, the library has to notice that and send nothing more.
    g_hook.result = 1;
    ASSERT_EQ(PelorixSetHook(PELORIX_HOOK_CONF_COV_NOTIFICATION, see_cov), PELORIX_STATUS_OK);
    request(cov_request(true, 1));
    EXPECT_EQ(reply(), Hex("20 07 01"));
    EXPECT_TRUE(peer_.quiet(300ms)) << "one answer only";
    EXPECT_TRUE(plxtest::wait_until([this] {
        return log().find("APIL: Hook termination is incorrect") != std::string::npos;
    })) << log();
}

TEST_F(Hooks, NotificationsOfAnotherProcess) {
    ASSERT_EQ(PelorixSetHook(PELORIX_HOOK_CONF_COV_NOTIFICATION, see_cov), PELORIX_STATUS_OK);
    ASSERT_EQ(PelorixSetHook(PELORIX_HOOK_UNCONF_COV_NOTIFICATION, see_cov), PELORIX_STATUS_OK);
    // No process is registered in this test. A confirmed notification still gets an answer, an
    // Error, without the hook being called.
    request(cov_request(true, 7));
    EXPECT_EQ(reply(), Hex("50 07 01 91 05 91 00"));
    // The one for process 7 goes first and the one for process 0 second, so the wait ends on a
    // call that is expected. The later check of the count would reveal the other.
    request(cov_request(false, 7));
    request(cov_request(false, 0));
    ASSERT_TRUE(plxtest::wait_until([] { return g_hook.calls == 1; })) << log();
    EXPECT_EQ(g_hook.handle, 0u) << "an unconfirmed one has no handle";
    EXPECT_TRUE(peer_.quiet(200ms));
    EXPECT_EQ(g_hook.calls, 1) << "only the one for process 0";
}

// A ReadProperty is answered with data: a SimpleACK is refused and the
// request stays answerable. A small request buffer still carries the Error.
TEST_F(Hooks, AnswersTheServiceDoesNotAllowAreRefused) {
    ASSERT_EQ(PelorixSetHook(PELORIX_HOOK_READ_PROPERTY, keep), PELORIX_STATUS_OK);
    request(Hex("00 05 21 0C 0C 00 00 00 01 19 55"));
    ASSERT_TRUE(plxtest::wait_until([] { return g_hook.calls == 1; })) << log();
    EXPECT_EQ(PelorixSrvcResponse(g_hook.handle), PELORIX_STATUS_ILLEGAL_RESPONSE);
    // An error code has 16 bits, and 0x10000 is one above the highest. The refusal leaves the
    // request open, which the next call relies on.
    EXPECT_EQ(PelorixSrvcError(g_hook.handle, 1, 0x10000), PELORIX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(PelorixSrvcError(g_hook.handle, 1, 31), PELORIX_STATUS_OK);
    // The class 1 and the code 31 (1F) follow the invoke id and the service, each as an encoded
    // value of its own.
    EXPECT_EQ(reply(), Hex("50 21 0C 91 01 91 1F"));
    // A handle is good for one answer; once that is sent, even ignoring the request is refused.
    EXPECT_NE(PelorixSrvcIgnore(g_hook.handle), PELORIX_STATUS_OK) << "answered";
}

// AddListElement has no plain Error: the refusal takes the change-list form.
TEST_F(Hooks, ErrorsTakeTheFormOfTheService) {
    ASSERT_EQ(PelorixSetHook(PELORIX_HOOK_ADD_LIST_ELEMENT, keep), PELORIX_STATUS_OK);
    request(Hex("00 05 22 08 0C 00 00 00 01 19 D4 3E 21 01 3F"));
    ASSERT_TRUE(plxtest::wait_until([] { return g_hook.calls == 1; })) << log();
    EXPECT_EQ(PelorixSrvcError(g_hook.handle, 2, 32), PELORIX_STATUS_OK);
    // The class 2 and the code 32 (20) are wrapped between 0E and 0F, and a first failed element
    // number of 0 follows.
    EXPECT_EQ(reply(), Hex("50 22 08 0E 91 02 91 20 0F 19 00"));
}

TEST_F(Hooks, TheRejectAbortAndIgnoreAnswers) {
    ASSERT_EQ(PelorixSetHook(PELORIX_HOOK_READ_PROPERTY, keep), PELORIX_STATUS_OK);
    // Each of the three requests has an invoke id of its own and waits for its own call count, so
    // g_hook.handle belongs to the newest request when it is answered.
    request(Hex("00 05 31 0C 0C 00 00 00 01 19 55"));
    ASSERT_TRUE(plxtest::wait_until([] { return g_hook.calls == 1; }));
    EXPECT_EQ(PelorixSrvcReject(g_hook.handle, 4), PELORIX_STATUS_OK);
    EXPECT_EQ(reply(), Hex("60 31 04"));
    request(Hex("00 05 32 0C 0C 00 00 00 01 19 55"));
    ASSERT_TRUE(plxtest::wait_until([] { return g_hook.calls == 2; }));
    EXPECT_EQ(PelorixSrvcAbort(g_hook.handle, 5), PELORIX_STATUS_OK);
    EXPECT_EQ(reply(), Hex("71 32 05"));
    request(Hex("00 05 33 0C 0C 00 00 00 01 19 55"));
    ASSERT_TRUE(plxtest::wait_until([] { return g_hook.calls == 3; }));
    // Ends the request without sending anything, so the device hears nothing at all.
    EXPECT_EQ(PelorixSrvcIgnore(g_hook.handle), PELORIX_STATUS_OK);
    EXPECT_TRUE(peer_.quiet(300ms));
    // Handle 0 is what unconfirmed requests are given, so there is nothing that could be answered
    // through it.
    EXPECT_EQ(PelorixSrvcResponse(0), PELORIX_STATUS_INVALID_PARAMETER);
}

TEST_F(Hooks, AnEventNotificationReachesItsHookWhole) {
    ASSERT_EQ(PelorixRegisterProcessID(1), PELORIX_STATUS_OK);
    ASSERT_EQ(PelorixSetHook(PELORIX_HOOK_CONF_EVENT_NOTIFICATION, see_event), PELORIX_STATUS_OK);
    request(event_request(true, 1, kCovEventValues));
    ASSERT_TRUE(plxtest::wait_until([] { return g_hook.calls == 1; })) << log();
    EXPECT_EQ(g_event.object, 3u);
    EXPECT_EQ(g_event.text_type, 0);
    EXPECT_EQ(g_event.text, "hi");
    EXPECT_EQ(g_event.priority, 100);
    EXPECT_TRUE(g_event.conditional);
    EXPECT_EQ(g_event.values_tag, PELORIX_EVENT_CHANGE_OF_VALUE);
    EXPECT_EQ(g_event.increment, 21.5);
    EXPECT_EQ(PelorixSrvcResponse(g_hook.handle), PELORIX_STATUS_OK);
    EXPECT_EQ(reply(), Hex("20 09 02"));
}

// Event values that pass the request's checks but do not decode whole (a
// complex event's present-value of an analog input that is no REAL) never
// reach the hook: the confirmed notification is rejected, the unconfirmed
// one dropped.
TEST_F(Hooks, EventValuesThatDoNotDecodeKeepTheNotificationFromTheHook) {
    ASSERT_EQ(PelorixRegisterProcessID(1), PELORIX_STATUS_OK);
    ASSERT_EQ(PelorixSetHook(PELORIX_HOOK_CONF_EVENT_NOTIFICATION, see_event), PELORIX_STATUS_OK);
    ASSERT_EQ(PelorixSetHook(PELORIX_HOOK_UNCONF_EVENT_NOTIFICATION, see_event), PELORIX_STATUS_OK);
    // The frame is that of a complex event, but property 85 carries an enumerated value (91 01)
    // where an analog input has a REAL.
    const char* const mistyped = "CE 6E 09 55 2E 91 01 2F 6F CF";
    request(event_request(true, 1, mistyped));
    EXPECT_EQ(reply(), Hex("60 09 04")) << log();
    request(event_request(false, 1, mistyped));
    // A good notification follows the bad one, so the wait has a call to end on, and a count of 1
    // shows that the bad one did not add another.
    request(event_request(false, 1, kCovEventValues));
    ASSERT_TRUE(plxtest::wait_until([] { return g_hook.calls == 1; })) << log();
    EXPECT_TRUE(peer_.quiet(200ms));
    EXPECT_EQ(g_hook.calls, 1) << "only the notification that decoded";
    EXPECT_EQ(g_event.values_tag, PELORIX_EVENT_CHANGE_OF_VALUE);
}

// An acknowledgment notification has neither message text nor a
// conditional part.
TEST_F(Hooks, AnAcknowledgmentNotificationHasNoConditionalPart) {
    ASSERT_EQ(PelorixSetHook(PELORIX_HOOK_UNCONF_EVENT_NOTIFICATION, see_event), PELORIX_STATUS_OK);
    // The last field is the notify type, 02 where event_request() has 00, and the message ends
    // there. Process 0 is used, so no registration is needed.
    request(Hex("10 03 09 00 1C 02 00 00 01 2C 00 00 00 03 3E 19 05 3F 49 04 59 64 69 02 89 02"));
    ASSERT_TRUE(plxtest::wait_until([] { return g_hook.calls == 1; })) << log();
    EXPECT_EQ(g_event.object, 3u);
    EXPECT_EQ(g_event.text_type, -1);
    EXPECT_EQ(g_event.text, "");
    EXPECT_FALSE(g_event.conditional);
}

TEST_F(Hooks, UnconfirmedEventNotificationsOfAnotherProcessStayAway) {
    ASSERT_EQ(PelorixSetHook(PELORIX_HOOK_UNCONF_EVENT_NOTIFICATION, see_event), PELORIX_STATUS_OK);
    // Same order as for the COV notifications: the one that must stay away goes first, and the one
    // for process 0 ends the wait.
    request(event_request(false, 7, kCovEventValues));
    request(event_request(false, 0, kCovEventValues));
    ASSERT_TRUE(plxtest::wait_until([] { return g_hook.calls == 1; })) << log();
    EXPECT_EQ(g_hook.handle, 0u);
    EXPECT_TRUE(peer_.quiet(200ms));
    EXPECT_EQ(g_hook.calls, 1) << "only the one for process 0";
}

// Device 1234, max-APDU 1476, segmentation 3 (none), vendor 15; and the
// same device having analog input 3 named "AI-3".
TEST_F(Hooks, IAmAndIHaveReachTheirHooksDecoded) {
    const Bytes iam = Hex("C4 02 00 04 D2 22 05 C4 91 03 21 0F");
    const Bytes ihave = Hex("C4 02 00 04 D2 C4 00 00 00 03 75 05 00 41 49 2D 33");
    TSM_INFO info{};
    info.peer_addr.mac_len = 6;
    info.peer_addr.mac[0] = 127;
    const auto call_iam = [&] {
        // The pointers go to the start of each encoded value, tag included: the identifier at 0,
        // the max-APDU at 5, the segmentation at 8 and the vendor at 10.
        return ApilCallIAmHook(info, &iam[0], &iam[5], &iam[8], &iam[10]);
    };
    const auto call_ihave = [&] {
        // Here the identifiers are passed without their tags, at 1 and 6, but the name with its
        // tag, at 10. Its 7 octets are 75 05 00 and the four letters.
        return ApilCallIHaveHook(info, &ihave[1], &ihave[6], &ihave[10], 7);
    };
    EXPECT_EQ(call_iam(), 1u) << "no hook: the library goes on";
    EXPECT_EQ(call_ihave(), 1u);
    EXPECT_EQ(g_hook.calls, 0);

    ASSERT_EQ(PelorixSetHook(PELORIX_HOOK_I_AM, see_iam), PELORIX_STATUS_OK);
    ASSERT_EQ(PelorixSetHook(PELORIX_HOOK_I_HAVE, see_ihave), PELORIX_STATUS_OK);
    // Any number other than 0 and 1 would do: it shows that the hook's own result is passed
    // through unchanged.
    g_hook.result = 7;
    EXPECT_EQ(call_iam(), 7u) << "the hook's result";
    EXPECT_EQ(g_hook.handle, 0u);
    EXPECT_EQ(+g_discovery.iam.DeviceNumber, 1234u);
    EXPECT_EQ(+g_discovery.iam.MaxAPDU, 1476u);
    EXPECT_EQ(+g_discovery.iam.Segmentation, 3u);
    EXPECT_EQ(+g_discovery.iam.VendorID, 15u);
    g_hook.result = 0;
    EXPECT_EQ(call_ihave(), 0u);
    EXPECT_EQ(g_discovery.device, 1234u);
    EXPECT_EQ(+g_discovery.object.Type, 0u);
    EXPECT_EQ(+g_discovery.object.InstNum, 3u);
    EXPECT_EQ(g_discovery.name_type, 0u);
    EXPECT_EQ(g_discovery.name, "AI-3");
    // The hooks ran inside the calls themselves, so no wait is needed. Two calls were made before
    // the hooks were set and are not counted.
    EXPECT_EQ(g_hook.calls, 2);
}

} // namespace
