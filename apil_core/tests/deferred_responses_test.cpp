// Requests a hook keeps and the application answers later with the
// service-specific answers, through the real service from a device played
// on UDP. The library's handlers are stood in for by the hook protocol.
#include <atomic>
#include <vector>

#include "core_session.h"
#include "held_by_hook.h"
#include "hex_bytes.h"
#include "plxserver_responses.h"

namespace {

using namespace std::chrono_literals;
using coretest::Bytes;
using coretest::CoreService;
using coretest::hook_only;

// Runs service-specific answers end to end: the played device sends a confirmed request, the hook
// only notes its handle, and the test answers through that handle and compares the octets the
// device receives. held() covers the way in and reply() the way back, with g_kept carrying the
// handle from hook to test. The tests finish each request by an answer or an abort before they
// send the next, which reuses invoke id 7.
constexpr ApilConfHandler kHandlers[30] = {nullptr, nullptr,   nullptr,   hook_only, nullptr,
                                           nullptr, hook_only, nullptr,   hook_only, nullptr,
                                           nullptr, nullptr,   hook_only, nullptr,   hook_only,
                                           nullptr, hook_only, nullptr,   hook_only};

} // namespace

// The position in kHandlers is the service choice: 3, 6, 8, 12, 14, 16 and 18 are filled, the same
// choices the tests pass to held(). Entries 19 to 29 have no initialiser and are therefore null.
const ApilLibraryProfile ApilLibrary = {"Srv\\", ApilSetServicesSupported, false, kHandlers,
                                        nullptr, ApilSetLibraryDcc,        false};

namespace {

std::atomic<DWORD> g_kept{0};

// Returning 0 without answering leaves the request open. There is room for one handle, so a second
// request would overwrite the first if held() had not yet taken it.
DWORD keep(DWORD handle, const PELORIX_ADDRESS*, const PELORIX_ADDRESS*, void*) {
    g_kept = handle;
    return 0;
}

// Confirmed request heads: no segments taken and 1476 octets, or segments
// of 50 octets up to two of them.
const char* const kWhole = "00 05";
// Bit 02 of the first octet accepts a segmented answer. In 10 the high digit 1 codes two segments
// and the low digit 0 codes 50 octets; the 5 in kWhole codes 1476.
const char* const kTwoSmallSegments = "02 10";

class DeferredResponses : public CoreService {
protected:
    void SetUp() override {
        // The global survives from test to test; a leftover handle would make held() return before
        // its own request arrived.
        g_kept = 0;
        CoreService::SetUp();
        for (DWORD kind : {PELORIX_HOOK_READ_PROPERTY, PELORIX_HOOK_GET_ALARM_SUMMARY,
                           PELORIX_HOOK_ADD_LIST_ELEMENT, PELORIX_HOOK_READ_PROPERTY_MULTIPLE,
                           PELORIX_HOOK_ATOMIC_READ_FILE, PELORIX_HOOK_WRITE_PROPERTY_MULTIPLE,
                           PELORIX_HOOK_CONF_PRIVATE_TRANSFER})
            ASSERT_EQ(PelorixSetHook(kind, keep), PELORIX_STATUS_OK);
    }

    // Sends a confirmed request with invoke id 7 and waits until the hook
    // holds it.
    DWORD held(uint8_t choice, const char* params, const char* head = kWhole) {
        Bytes apdu = Hex(head);
        apdu.push_back(7);
        apdu.push_back(choice);
        Bytes p = Hex(params);
        apdu.insert(apdu.end(), p.begin(), p.end());
        EXPECT_TRUE(peer_.send(port_.ip, port_.udp, apdu, true));
        EXPECT_TRUE(plxtest::wait_until([] { return g_kept != 0; })) << log();
        // Taking the handle also resets g_kept to 0, so the next call waits for a new request.
        // After a timeout the result is 0.
        return g_kept.exchange(0);
    }

    // A timeout gives an empty value, which fails the comparison with the expected octets instead
    // of ending the test early.
    Bytes reply(std::chrono::milliseconds limit = 3s) {
        auto r = peer_.receive(limit);
        return r ? r->apdu : Bytes{};
    }
};

// 0C tags the four-octet object identifier, type 0 and instance 3; 19 55 is property 85.
const char* const kReadPresentValue = "0C 00 00 00 03 19 55";

TEST_F(DeferredResponses, AKeptReadPropertyIsAnsweredOnceLater) {
    const DWORD handle = held(12, kReadPresentValue);
    EXPECT_TRUE(peer_.quiet(200ms)) << "held by the application";
    double real = 21.5;
    const PELORIX_READ_INFO read{{0, 3}, 85, -1};
    const PELORIX_PROPERTY_CONTENTS value{PELORIX_DT_REAL, &real, sizeof real, 1};
    ASSERT_EQ(PelorixReadPropResponse(handle, &read, &value), PELORIX_STATUS_OK);
    // Until the service has taken the answer the request is known as
    // answered (50); after that the handle names nothing (16).
    const PELORIX_STATUS again = PelorixReadPropResponse(handle, &read, &value);
    EXPECT_TRUE(again == PELORIX_STATUS_ILLEGAL_RESPONSE ||
                again == PELORIX_STATUS_INVALID_PARAMETER)
        << again;
    // 30 07 0C is the acknowledgement of invoke id 7, service 12. Object and property follow, then
    // 3E and 3F enclose the real: 44 announces four octets and 41 AC 00 00 is 21.5. The index -1
    // in the record adds nothing.
    EXPECT_EQ(reply(), Hex("30 07 0C 0C 00 00 00 03 19 55 3E 44 41 AC 00 00 3F"));
    EXPECT_TRUE(peer_.quiet(200ms)) << "one answer only";
    EXPECT_EQ(PelorixReadPropResponse(handle, &read, &value), PELORIX_STATUS_INVALID_PARAMETER);
}

TEST_F(DeferredResponses, AnAnswerOfAnotherServiceLeavesTheRequestAnswerable) {
    const DWORD handle = held(12, kReadPresentValue);
    PELORIX_READ_FILE_RESULT file{};
    EXPECT_EQ(PelorixReadFileResponse(handle, &file), PELORIX_STATUS_ILLEGAL_RESPONSE);
    EXPECT_EQ(PelorixAlarmSummResponse(handle, nullptr, 0), PELORIX_STATUS_ILLEGAL_RESPONSE);
    EXPECT_TRUE(peer_.quiet(200ms));
    uint32_t count = 4;
    // Index 0 is a real array index, unlike -1, and goes out as 29 00. The four-octet count
    // shrinks to 21 04.
    const PELORIX_READ_INFO read{{0, 3}, 87, 0};
    const PELORIX_PROPERTY_CONTENTS value{PELORIX_DT_UNSIGNED, &count, sizeof count, 1};
    ASSERT_EQ(PelorixReadPropResponse(handle, &read, &value), PELORIX_STATUS_OK);
    EXPECT_EQ(reply(), Hex("30 07 0C 0C 00 00 00 03 19 57 29 00 3E 21 04 3F"));
}

// 1500 octets fit neither one APDU of 1476 nor two segments of 50: the
// request stays held and can still be aborted.
TEST_F(DeferredResponses, AnAnswerTooLongForTheRequesterIsRefused) {
    std::vector<uint8_t> octets(1500, 0xAA);
    PELORIX_OCTET_STRING big{octets.data(), 1500, 1500};
    const PELORIX_READ_INFO read{{0, 3}, 85, -1};
    const PELORIX_PROPERTY_CONTENTS value{PELORIX_DT_OCTET_STRING, &big, sizeof big, 1};
    struct Case {
        const char* head;
        PELORIX_STATUS status;
    };
    for (const Case& c : {Case{kWhole, PELORIX_STATUS_SEGMENTATION_NOT_SUPPORTED},
                          Case{kTwoSmallSegments, PELORIX_STATUS_RESPONSE_TOO_LONG}}) {
        const DWORD handle = held(12, kReadPresentValue, c.head);
        EXPECT_EQ(PelorixReadPropResponse(handle, &read, &value), c.status) << c.head;
        // The abort succeeds only because the refused answer left the handle valid. It goes out as
        // 71, the invoke id and reason 1, and ends the request before the next round.
        EXPECT_EQ(PelorixSrvcAbort(handle, 1), PELORIX_STATUS_OK);
        EXPECT_EQ(reply(), Hex("71 07 01")) << c.head;
    }
}

TEST_F(DeferredResponses, AlarmSummaryListsAndTheirCounts) {
    DWORD handle = held(3, "");
    // A count without records is refused before the request is used up, so the same handle still
    // takes the empty list below.
    EXPECT_EQ(PelorixAlarmSummResponse(handle, nullptr, 2), PELORIX_STATUS_INVALID_PARAMETER);
    ASSERT_EQ(PelorixAlarmSummResponse(handle, nullptr, 0), PELORIX_STATUS_OK);
    EXPECT_EQ(reply(), Hex("30 07 03"));

    handle = held(3, "");
    const PELORIX_ALARM_SUMMARY alarms[1] = {{{0, 3}, 3, {3, {0x60}}}};
    ASSERT_EQ(PelorixAlarmSummResponse(handle, alarms, 1), PELORIX_STATUS_OK);
    // The three-bit string 0x60 becomes 82 05 60, where 05 counts the unused bits, 8 - 3.
    EXPECT_EQ(reply(), Hex("30 07 03 C4 00 00 00 03 91 03 82 05 60"));
}

TEST_F(DeferredResponses, ErrorFormsOfTheServices) {
    DWORD handle = held(8, "0C 00 00 00 03 19 55 3E 44 41 AC 00 00 3F");
    // 70000 is above 65535 and is refused; the handle stays usable for the valid code 37, sent as
    // 91 25.
    EXPECT_EQ(PelorixChangeListError(handle, 2, 70000, 1), PELORIX_STATUS_INVALID_PARAMETER);
    ASSERT_EQ(PelorixChangeListError(handle, 2, 37, 2), PELORIX_STATUS_OK);
    EXPECT_EQ(reply(), Hex("50 07 08 0E 91 02 91 25 0F 19 02"));

    handle = held(16, "0C 00 00 00 03 1E 09 55 2E 44 41 AC 00 00 2F 1F");
    const PELORIX_OBJ_PROP_REFERENCE failed{{0, 3}, 85, 2};
    ASSERT_EQ(PelorixWritePropMultipleError(handle, 2, 40, &failed), PELORIX_STATUS_OK);
    // 0E and 0F enclose class and code, 1E and 1F the failed reference, whose array index 2 is the
    // 29 02.
    EXPECT_EQ(reply(), Hex("50 07 10 0E 91 02 91 28 0F 1E 0C 00 00 00 03 19 55 29 02 1F"));

    handle = held(18, "09 07 19 01");
    uint8_t params[2] = {0x21, 0x05};
    const PELORIX_PT_INFO transfer{7, 1, 1, params, sizeof params, sizeof params};
    ASSERT_EQ(PelorixPrivateTransferError(handle, 5, 0, &transfer), PELORIX_STATUS_OK);
    // The error pair takes tag 0, so vendor 7 and service 1 move to tags 1 and 2 (19 07 29 01); in
    // an acknowledgement they are 09 07 19 01. The parameter octets are copied as they stand
    // between 3E and 3F.
    EXPECT_EQ(reply(), Hex("50 07 12 0E 91 05 91 00 0F 19 07 29 01 3E 21 05 3F"));
}

// A range of a ReadPropertyMultiple request goes back as a ReadRange
// acknowledgement would.
TEST_F(DeferredResponses, AcknowledgementsFromRecords) {
    DWORD handle = held(14, "0C 00 00 00 03 1E 09 55 1F");
    uint32_t item = 9;
    // The request asked for property 85 of object 0, 3, yet the answer names object 20, 1 and
    // property 131: the record decides what is sent. Type 20 shifted left by 22 bits plus instance
    // 1 gives 05 00 00 01.
    const PELORIX_READ_RANGE_RAW_RESULT range{
        {20, 1}, 131, -1, {3, {0x40}}, {PELORIX_DT_UNSIGNED, &item, sizeof item, 1}, 0};
    ASSERT_EQ(PelorixReadRangeResponse(handle, &range), PELORIX_STATUS_OK);
    EXPECT_EQ(reply(), Hex("30 07 0E 0C 05 00 00 01 19 83 3A 05 40 49 01 5E 21 09 5F"));

    handle = held(6, "C4 02 80 00 01 0E 31 00 21 10 0F");
    uint8_t data[3] = {'a', 'b', 'c'};
    PELORIX_READ_FILE_RESULT file{};
    file.EndOfFile = 1;
    file.AccessType = 0;
    file.StartPos = 0;
    file.StreamData = {data, 3, 3};
    ASSERT_EQ(PelorixReadFileResponse(handle, &file), PELORIX_STATUS_OK);
    // 11 is the true end-of-file flag, 31 00 the start position and 63 an octet string of three
    // octets.
    EXPECT_EQ(reply(), Hex("30 07 06 11 0E 31 00 63 61 62 63 0F"));

    handle = held(18, "09 07 19 01");
    // With no parameters the acknowledgement ends after the service number, without an empty
    // parameter block.
    const PELORIX_PT_INFO transfer{7, 1, 0, nullptr, 0, 0};
    ASSERT_EQ(PelorixPrivateTransferResponse(handle, &transfer), PELORIX_STATUS_OK);
    EXPECT_EQ(reply(), Hex("30 07 12 09 07 19 01"));
}

TEST_F(DeferredResponses, UnknownHandlesAndRecordsAreRefused) {
    const PELORIX_READ_INFO read{{0, 3}, 85, -1};
    double real = 1;
    const PELORIX_PROPERTY_CONTENTS value{PELORIX_DT_REAL, &real, sizeof real, 1};
    // No request is held in this test, so 12345 names nothing.
    EXPECT_EQ(PelorixReadPropResponse(12345, &read, &value), PELORIX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(PelorixReadPropResponse(12345, nullptr, &value), PELORIX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(PelorixCreateObjectResponse(12345, nullptr), PELORIX_STATUS_INVALID_PARAMETER);
}

} // namespace
