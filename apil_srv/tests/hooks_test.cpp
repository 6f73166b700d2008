// Hooks of incoming services and the application's answers, through the
// real service from a device played on UDP. The library's handlers of
// ReadProperty and AddListElement are stood in for by a small handler that
// only runs the hook protocol, as the server library's handlers do.
#include <atomic>
#include <future>

#include "core_session.h"
#include "hex_bytes.h"
#include "indication_dispatch.h"
#include "plxapicore.h"

namespace {

using namespace std::chrono_literals;
using coretest::Bytes;
using coretest::CoreService;

#pragma pack(push, 1)
// The head comes first and the read info right behind it, with no padding because of the packing,
// so one allocation holds all that the hook and a later answer need.
struct HeldRecord {
    ApilHookHead head;
    PELORIX_READ_INFO info;
};
#pragma pack(pop)

// Hands the request to its hook; answers unknown-object when it comes back.
uint32_t hook_only(uint32_t tsm, TL_BUFFER* request, TSM_INFO* info) {
    // The service choice of the request picks the hook, so this one handler serves both
    // ReadProperty and AddListElement.
    PelorixHookProc hook = ApilConfHook(info->service_choice);
    auto* record = static_cast<HeldRecord*>(OSAAlloc(sizeof(HeldRecord)));
    if (hook != nullptr && record != nullptr) {
        *record = HeldRecord{};
        // The hook gets pointers into this head, so the request is tied to it before the hook
        // runs. The info behind it stays zeroed here.
        ApilSetHookRequest(tsm, &record->head, info);
        uint32_t result = hook(tsm, &record->head.requester, &record->head.own, &record->info);
        // Zero means that the request is now held: neither the record nor the request buffer may
        // be touched after that, as the answer comes later through the hook's handle. A nonzero
        // value falls through to the error below.
        if (ApilEndHook(tsm, result) == 0)
            return APIL_IND_HELD;
    }
    OSAFree(record);
    // Two values of one octet each: error class 1 and error code 31, the same pair that
    // PelorixSrvcError(handle, 1, 31) puts on the wire as 91 01 91 1F.
    const uint8_t error[4] = {0x91, 1, 0x91, 31};
    std::memcpy(request->data, error, 4);
    request->length = 4;
    return HIGH_REQ_ERROR;
}

// Indexed by service choice: the entries at 8 (AddListElement) and 12 (ReadProperty) are set. The
// last 17 of the 30 entries are not listed and are null by initialisation.
constexpr ApilConfHandler kHandlers[30] = {nullptr, nullptr, nullptr,  nullptr,   nullptr,
                                           nullptr, nullptr, nullptr,  hook_only, nullptr,
                                           nullptr, nullptr, hook_only};

} // namespace

// Stands outside the unnamed namespace, because a definition inside it would be local to this file
// and could not be linked to.
const ApilLibraryProfile ApilLibrary = {"Srv\\", ApilSetServicesSupported, false, kHandlers,
                                        nullptr};

namespace {

// What the hooks saw, and what they do.
struct HookState {
    // The fields are atomic because the test body polls them while a hook may be running on
    // another thread.
    std::atomic<DWORD> handle{0};
    std::atomic<int> calls{0};
    std::atomic<DWORD> values{0};
    // -1 means that no notification with a value has been seen.
    std::atomic<int32_t> first_type{-1};
    // Handed back by the hook: with 0 the request is kept for a later answer, with 1 it goes back
    // to the service.
    std::atomic<DWORD> result{0};
    std::atomic<bool> answer_first{false};
} g_hook;

// The handle is stored before the count goes up. Tests wait for the count and then use the handle,
// so the other order could give them a stale one.
DWORD keep(DWORD handle, const PELORIX_ADDRESS*, const PELORIX_ADDRESS*, void*) {
    g_hook.handle = handle;
    ++g_hook.calls;
    if (g_hook.answer_first)
        PelorixSrvcResponse(handle);
    return g_hook.result;
}

DWORD see_cov(DWORD handle, const PELORIX_ADDRESS* requester, const PELORIX_ADDRESS* own,
              void* info) {
    // The values are copied out here, ahead of keep(), which raises the call count the tests wait
    // for. An empty list must not be indexed, hence the test of the count.
    auto* notif = static_cast<PELORIX_COV_NOTIF*>(info);
    g_hook.values = notif->ValuesCount;
    g_hook.first_type = notif->ValuesCount > 0 ? notif->Values[0].Value.Type : -1;
    return keep(handle, requester, own, info);
}

// All that follows the process identifier, the same for both kinds of request. The tests expect
// two values from it, the first a REAL.
const char* const kCovParams = "1C 02 00 00 01 2C 00 00 00 01 39 00 4E 09 55 2E 44 41 AC 00 00 2F "
                               "09 6F 2E 82 04 00 2F 4F";

// Only the header differs between the kinds. The confirmed one carries invoke id 07 and service
// 01, which come back in the replies, as in 20 07 01.
Bytes cov_request(bool confirmed, uint8_t pid) {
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
        // g_hook lives as long as the process, so what an earlier test left must be cleared before
        // the service starts.
        g_hook.handle = 0;
        g_hook.calls = 0;
        g_hook.values = 0;
        g_hook.first_type = -1;
        g_hook.result = 0;
        g_hook.answer_first = false;
        CoreService::SetUp();
    }

    // The assertion leaves only this helper, not the test. A failed send therefore shows up again
    // in the caller as a missing reply or call.
    void request(const Bytes& apdu) { ASSERT_TRUE(peer_.send(port_.ip, port_.udp, apdu, true)); }

    // Silence until the limit gives an empty result, so a comparison with the expected octets
    // fails in the ordinary way.
    Bytes reply(std::chrono::milliseconds limit = 3s) {
        auto r = peer_.receive(limit);
        return r ? r->apdu : Bytes{};
    }
};

TEST_F(Hooks, KindsOfTheTableOnly) {
    EXPECT_EQ(PelorixSetHook(35, keep), PELORIX_STATUS_INVALID_PARAMETER);
    // This value would be -1 in a signed comparison and slip under an upper bound.
    EXPECT_EQ(PelorixSetHook(0xFFFFFFFF, keep), PELORIX_STATUS_INVALID_PARAMETER);
    for (DWORD kind = 0; kind <= 34; ++kind)
        EXPECT_EQ(PelorixSetHook(kind, keep), PELORIX_STATUS_OK) << kind;
    // A null procedure is accepted for each kind too, which takes the hooks set above out again.
    for (DWORD kind = 0; kind <= 34; ++kind)
        EXPECT_EQ(PelorixSetHook(kind, nullptr), PELORIX_STATUS_OK) << kind;
}

TEST_F(Hooks, ConfirmedCovNotificationWithoutHookIsRejected) {
    // With process 1 registered, the reject below comes from the missing hook and not from an
    // unknown process.
    ASSERT_EQ(PelorixRegisterProcessID(1), PELORIX_STATUS_OK);
    request(cov_request(true, 1));
    EXPECT_EQ(reply(), Hex("60 07 09")) << log();
}

TEST_F(Hooks, AKeptNotificationWaitsForTheApplicationsAnswer) {
    ASSERT_EQ(PelorixRegisterProcessID(1), PELORIX_STATUS_OK);
    ASSERT_EQ(PelorixSetHook(PELORIX_HOOK_CONF_COV_NOTIFICATION, see_cov), PELORIX_STATUS_OK);
    request(cov_request(true, 1));
    ASSERT_TRUE(plxtest::wait_until([] { return g_hook.calls == 1; })) << log();
    EXPECT_EQ(g_hook.values, 2u);
    EXPECT_EQ(g_hook.first_type, PELORIX_DT_REAL);
    // The hook returned 0, so nothing may go out until the application answers through the handle.
    EXPECT_TRUE(peer_.quiet(300ms)) << "held by the application";
    EXPECT_EQ(PelorixSrvcResponse(g_hook.handle), PELORIX_STATUS_OK);
    EXPECT_EQ(reply(), Hex("20 07 01"));
}

TEST_F(Hooks, AHookThatAnswersAndHandsBackIsLoggedAndAnsweredOnce) {
    ASSERT_EQ(PelorixRegisterProcessID(1), PELORIX_STATUS_OK);
    // The hook answers through its handle and still returns 1, which also hands the request back
    // to the service. The service must notice this, log it and send nothing more.
    g_hook.answer_first = true;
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
    // No process is registered in this test, so the confirmed notification for process 7 gets an
    // Error with class 5 and code 0 and never reaches the hook.
    request(cov_request(true, 7));
    EXPECT_EQ(reply(), Hex("50 07 01 91 05 91 00"));
    // The notification for process 7 is dropped without a reply, while process 0 needs no
    // registration. If both reached the hook, the count would go to 2 during the quiet time below.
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
    // 0x10000 is one more than 16 bits can hold. The refusal must not use up the handle, as the
    // next call answers with it.
    EXPECT_EQ(PelorixSrvcError(g_hook.handle, 1, 0x10000), PELORIX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(PelorixSrvcError(g_hook.handle, 1, 31), PELORIX_STATUS_OK);
    EXPECT_EQ(reply(), Hex("50 21 0C 91 01 91 1F"));
    EXPECT_NE(PelorixSrvcIgnore(g_hook.handle), PELORIX_STATUS_OK) << "answered";
}

// AddListElement has no plain Error: the refusal takes the change-list form.
TEST_F(Hooks, ErrorsTakeTheFormOfTheService) {
    ASSERT_EQ(PelorixSetHook(PELORIX_HOOK_ADD_LIST_ELEMENT, keep), PELORIX_STATUS_OK);
    request(Hex("00 05 22 08 0C 00 00 00 01 19 D4 3E 21 01 3F"));
    ASSERT_TRUE(plxtest::wait_until([] { return g_hook.calls == 1; })) << log();
    EXPECT_EQ(PelorixSrvcError(g_hook.handle, 2, 32), PELORIX_STATUS_OK);
    // Class 2 and code 32, which is 0x20, stand between 0E and 0F, and 19 00 follows them. A
    // ReadProperty error has the bare pair instead.
    EXPECT_EQ(reply(), Hex("50 22 08 0E 91 02 91 20 0F 19 00"));
}

TEST_F(Hooks, TheRejectAbortAndIgnoreAnswers) {
    ASSERT_EQ(PelorixSetHook(PELORIX_HOOK_READ_PROPERTY, keep), PELORIX_STATUS_OK);
    // Each request has its own invoke id, 31, 32 and 33, so a reply can be told from one to an
    // earlier request. The call count is not reset and is awaited as 1, 2 and 3.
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
    EXPECT_EQ(PelorixSrvcIgnore(g_hook.handle), PELORIX_STATUS_OK);
    EXPECT_TRUE(peer_.quiet(300ms));
    // Zero is also what a hook for an unconfirmed notification is given, so it can never be used
    // to answer.
    EXPECT_EQ(PelorixSrvcResponse(0), PELORIX_STATUS_INVALID_PARAMETER);
}

} // namespace
