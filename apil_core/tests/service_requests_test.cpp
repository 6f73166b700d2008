// The alarm, file, list, object and transfer requests through the real
// service to a device the test plays on UDP: the octets that go out, the
// decoded ACKs, the Errors that name what failed first, and the unconfirmed
// senders.
#include <functional>
#include <future>

#include "core_session.h"
#include "hex_bytes.h"
#include "plxapicore.h"

namespace {

using namespace std::chrono_literals;
using coretest::Bytes;
using coretest::CoreService;

// One asynchronous call's outcome. The callback fills the plain fields first and sets the promise
// last, so once the future is ready the test thread can read them without a lock. A promise can be
// set just once, so a second asynchronous call needs a fresh Completion.
struct Completion {
    std::promise<void> done;
    DWORD handle = 0;
    PELORIX_STATUS status = 0xFFFF;
    const void* first = nullptr;
    DWORD value = 0;
};
// The callbacks get no user pointer, so they find the test's Completion here. Point it at the new
// object before sending the request. That object lives on the test's stack, so the test has to
// wait for the callback before it returns.
Completion* g_completion = nullptr;

void on_summaries(DWORD handle, const PELORIX_ADDRESS*, const PELORIX_ADDRESS*,
                  PELORIX_STATUS status, void* summaries, DWORD capacity, DWORD* count,
                  PELORIX_ERROR*) {
    g_completion->handle = handle;
    g_completion->status = status;
    g_completion->first = summaries;
    // Packs two numbers into one: capacity 3 with a count of 1 gives 301. They stay separable
    // while the count is below 100.
    g_completion->value = capacity * 100 + *count;
    g_completion->done.set_value();
}

// Takes the error record before the failed position, which arrives by value. The reinterpret_cast
// at registration keeps the compiler from checking this signature, so it has to match what the
// service calls for list elements.
void on_list_element(DWORD handle, const PELORIX_ADDRESS*, const PELORIX_ADDRESS*,
                     PELORIX_STATUS status, PELORIX_ERROR* error, WORD first_failed) {
    g_completion->handle = handle;
    g_completion->status = status;
    g_completion->first = error;
    g_completion->value = first_failed;
    g_completion->done.set_value();
}

// Serves calls that hand back a single result record. It leaves value at 0, so a test using it
// should look at first and at the record itself.
void on_result(DWORD handle, const PELORIX_ADDRESS*, const PELORIX_ADDRESS*, PELORIX_STATUS status,
               void* result, PELORIX_ERROR*) {
    g_completion->handle = handle;
    g_completion->status = status;
    g_completion->first = result;
    g_completion->done.set_value();
}

class ServiceRequests : public CoreService {
protected:
    // Takes the device's request, checks its choice and parameters, and
    // answers it with the APDU whose invoke id the request gives.
    void expect_and_answer(uint8_t choice, const char* params, Bytes apdu) {
        auto request = next_request();
        // ASSERT_TRUE returns from the enclosing function and needs it to be void. It doesn't end
        // the caller, so run still goes on to wait for its call after a missing request.
        ASSERT_TRUE(request) << log();
        EXPECT_EQ(request->choice, choice);
        EXPECT_EQ(request->params, Hex(params));
        // The second octet of a SimpleACK, ComplexACK or Error is the invoke id. The tests write
        // it as 00 and the real id goes in here, since the service matches a reply to its request
        // by it. The APDU is taken by value, so the patch stays local, and it must hold at least
        // two octets.
        apdu[1] = request->invoke;
        answer(apdu);
    }

    // Runs a blocking call on a second thread while this one plays the device, then returns the
    // call's status. The lambdas capture test locals by reference, which holds because get() waits
    // for the call to end before run returns.
    template <typename F>
    PELORIX_STATUS run(F call, uint8_t choice, const char* params, const char* apdu) {
        // Without launch::async the call could be deferred until get(), and no request would go
        // out for the device side to answer.
        auto running = std::async(std::launch::async, call);
        expect_and_answer(choice, params, Hex(apdu));
        // A timeout here is recorded but doesn't cut the call short: get() below still blocks
        // until the call returns.
        EXPECT_EQ(running.wait_for(5s), std::future_status::ready);
        return running.get();
    }
};

// Seven summaries arrive for an array of three. The blocking call still succeeds, fills what fits
// and reports the full number. Then come the refused arguments and a truncated ACK delivered
// through the callback.
TEST_F(ServiceRequests, AlarmSummariesBeyondTheCapacityAreCounted) {
    std::string ack = "30 00 03";
    // A summary takes ten octets: C4 and four for object (0, 1), 91 03 for state 3, and 82 05 E0
    // for a bit string with five unused bits, leaving 111.
    for (int i = 0; i < 7; ++i)
        ack += " C4 00 00 00 01 91 03 82 05 E0";
    PELORIX_ALARM_SUMMARY summaries[3]{};
    DWORD count = 0;
    EXPECT_EQ(run(
                  [&] {
                      return PelorixGetAlarmSummaryEx(nullptr, &device_, nullptr, nullptr, nullptr,
                                                      summaries, 3, &count, nullptr);
                  },
                  3, "", ack.c_str()),
              PELORIX_STATUS_OK);
    // The count is what the device sent, not what was stored, so a caller must limit its loop to
    // the capacity: here 3 of 7.
    EXPECT_EQ(count, 7u);
    EXPECT_EQ(+summaries[2].State, 3u);

    // Called directly, not through run: these must return by themselves, as nothing here answers a
    // request.
    EXPECT_EQ(PelorixGetAlarmSummaryEx(nullptr, &device_, nullptr, nullptr, nullptr, summaries, 0,
                                       &count, nullptr),
              PELORIX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(PelorixGetAlarmSummaryEx(nullptr, &device_, nullptr, nullptr, nullptr, summaries, 3,
                                       nullptr, nullptr),
              PELORIX_STATUS_INVALID_PARAMETER);

    Completion c;
    g_completion = &c;
    DWORD handle = 0;
    // With a callback the call returns at once and fills in the handle, so this same thread can go
    // on to play the device.
    ASSERT_EQ(PelorixGetAlarmSummaryEx(nullptr, &device_,
                                       reinterpret_cast<PelorixConfirmProc>(on_summaries), nullptr,
                                       &handle, summaries, 3, &count, nullptr),
              PELORIX_STATUS_OK);
    // One whole summary, then a lone C4 that announces four octets which never come. The complete
    // first entry doesn't save the ACK: the status is an invalid packet, though the callback still
    // gets the caller's array.
    expect_and_answer(3, "", Hex("30 00 03 C4 00 00 00 01 91 03 82 05 E0 C4"));
    ASSERT_EQ(c.done.get_future().wait_for(5s), std::future_status::ready);
    EXPECT_EQ(c.handle, handle);
    EXPECT_EQ(c.status, PELORIX_STATUS_INVALID_PACKET) << "a summary cut short";
    EXPECT_EQ(c.first, summaries);
}

TEST_F(ServiceRequests, ListElementErrorsNameTheFirstFailedElement) {
    DWORD values[2] = {5, 6};
    PELORIX_PROPERTY_CONTENTS elements{PELORIX_DT_UNSIGNED, values, sizeof values, 2};
    // Index -1 means no array index, so nothing stands between property 19 C8 (200) and the
    // opening tag 3E in the expected request. The two values follow as 21 05 and 21 06 up to 3F.
    PELORIX_ARLE_HOOK_INFO request{{0, 1}, 200, -1, &elements};
    PELORIX_ERROR error{};
    WORD first_failed = 0;
    EXPECT_EQ(run(
                  [&] {
                      return PelorixAddListElementEx(nullptr, &device_, &request, nullptr, nullptr,
                                                     nullptr, &error, &first_failed);
                  },
                  8, "0C 00 00 00 01 19 C8 3E 21 05 21 06 3F", "50 00 08 0E 91 02 91 25 0F 19 02"),
              PELORIX_STATUS_BACNET_ERROR);
    // The reply carries class 02 and code 25 hex, 37, between 0E and 0F, then 19 02 for the failed
    // element. That position counts from 1, so 2 means the value 6.
    EXPECT_EQ(+error.FailureType, PELORIX_FAILURE_ERROR);
    EXPECT_EQ(+error.ErrorClass, 2u);
    EXPECT_EQ(+error.ErrorCode, 37u);
    EXPECT_EQ(first_failed, 2);

    Completion c;
    g_completion = &c;
    DWORD handle = 0;
    ASSERT_EQ(PelorixRemoveListElementEx(nullptr, &device_, &request,
                                         reinterpret_cast<PelorixConfirmProc>(on_list_element),
                                         nullptr, &handle, &error, &first_failed),
              PELORIX_STATUS_OK);
    // The same parameters under choice 9. The Error now has code 2A hex, 42, and element 1, both
    // different from the earlier reply, so values left over from the first call can't pass.
    expect_and_answer(9, "0C 00 00 00 01 19 C8 3E 21 05 21 06 3F",
                      Hex("50 00 09 0E 91 02 91 2A 0F 19 01"));
    ASSERT_EQ(c.done.get_future().wait_for(5s), std::future_status::ready);
    EXPECT_EQ(c.handle, handle);
    EXPECT_EQ(c.status, PELORIX_STATUS_BACNET_ERROR);
    // In the asynchronous form the position is read from the callback's argument, while the error
    // code is read from the record passed with the request.
    EXPECT_EQ(c.value, 1u);
    EXPECT_EQ(+error.ErrorCode, 42u);

    EXPECT_EQ(run(
                  [&] {
                      return PelorixAddListElementEx(nullptr, &device_, &request, nullptr, nullptr,
                                                     nullptr, &error, &first_failed);
                  },
                  8, "0C 00 00 00 01 19 C8 3E 21 05 21 06 3F", "20 00 08"),
              PELORIX_STATUS_OK);

    // Just the property changes; the values that were accepted for 200 are refused for 87.
    request.PropID = 87;
    EXPECT_EQ(PelorixAddListElementEx(nullptr, &device_, &request, nullptr, nullptr, nullptr,
                                      &error, &first_failed),
              PELORIX_STATUS_INVALID_PARAMETER);
}

TEST_F(ServiceRequests, CreateObjectAndWritePropertyMultiple) {
    PELORIX_CREATE_OBJ_INFO create{};
    // Specifier 0 creates by object type and leaves the instance to the device: type 2 goes out as
    // 09 02 inside 0E and 0F.
    create.Spec.Type = 0;
    create.Spec.ObjType = 2;
    PELORIX_OBJECT_ID created{};
    PELORIX_ERROR error{};
    DWORD failed_element = 0;
    EXPECT_EQ(run(
                  [&] {
                      return PelorixCreateObjectEx(nullptr, &device_, &create, nullptr, nullptr,
                                                   nullptr, &created, &error, &failed_element);
                  },
                  10, "0E 09 02 0F", "30 00 0A C4 00 80 00 09"),
              PELORIX_STATUS_OK);
    // An object identifier holds the type in its top ten bits and the instance in the lower 22. 00
    // 80 00 09 is therefore 2 shifted left by 22, plus 9.
    EXPECT_EQ(+created.Type, 2u);
    EXPECT_EQ(+created.InstNum, 9u);

    EXPECT_EQ(run(
                  [&] {
                      return PelorixCreateObjectEx(nullptr, &device_, &create, nullptr, nullptr,
                                                   nullptr, &created, &error, &failed_element);
                  },
                  10, "0E 09 02 0F", "50 00 0A 0E 91 01 91 04 0F 19 03"),
              PELORIX_STATUS_BACNET_ERROR);
    EXPECT_EQ(+error.ErrorCode, 4u);
    EXPECT_EQ(failed_element, 3u);

    // The caller supplies a double, but a REAL travels in single precision: 1.0 becomes 44 3F 80
    // 00 00.
    double one = 1.0;
    PELORIX_WPM_ITEM items[1] = {{85, -1, {PELORIX_DT_REAL, &one, sizeof one, 1}, 0}};
    PELORIX_WPM_HOOK_LIST list{{1, 3}, 1, items};
    PELORIX_WPM_HOOK_INFO wpm{1, &list};
    PELORIX_OBJ_PROP_REFERENCE failed{};
    EXPECT_EQ(run(
                  [&] {
                      return PelorixWritePropertyMultipleEx(nullptr, &device_, &wpm, nullptr,
                                                            nullptr, nullptr, &error, &failed);
                  },
                  16, "0C 00 40 00 03 1E 09 55 2E 44 3F 80 00 00 2F 39 00 1F",
                  "50 00 10 0E 91 02 91 25 0F 1E 0C 00 40 00 03 19 55 1F"),
              PELORIX_STATUS_BACNET_ERROR);
    // After the error pair, 1E to 1F encloses the reference that failed: 00 40 00 03 is object (1,
    // 3) and 19 55 is property 85. No index follows, so Index must be set to -1, not left at its
    // initial 0.
    EXPECT_EQ(+error.ErrorCode, 37u);
    EXPECT_EQ(+failed.ObjID.Type, 1u);
    EXPECT_EQ(+failed.ObjID.InstNum, 3u);
    EXPECT_EQ(+failed.PropID, 85u);
    EXPECT_EQ(+failed.Index, -1);
}

TEST_F(ServiceRequests, FilesAndPrivateTransfer) {
    PELORIX_READ_FILE_INFO read{{10, 1}, PELORIX_ACCESS_STREAM, {0}, {1024}};
    uint8_t data[2]{};
    PELORIX_READ_FILE_RESULT result{};
    // The buffer comes with its capacity and a length of 0, to be filled from the ACK. The reply's
    // 63 41 42 43 is three octets, one too many. Unlike the alarm summaries, which still return
    // OK, too little room here is an error status.
    result.StreamData = {data, sizeof data, 0};
    EXPECT_EQ(run(
                  [&] {
                      return PelorixReadFileEx(nullptr, &device_, &read, nullptr, nullptr, nullptr,
                                               &result, nullptr);
                  },
                  6, "C4 02 80 00 01 0E 31 00 22 04 00 0F", "30 00 06 11 0E 31 00 63 41 42 43 0F"),
              PELORIX_STATUS_VALUE_OUT_OF_SPACE)
        << "three octets for a buffer of two";

    uint8_t ab[2] = {'A', 'B'};
    PELORIX_WRITE_FILE_INFO write{};
    write.FileID = {10, 1};
    write.AccessType = PELORIX_ACCESS_STREAM;
    // The start position is signed, so -1 is sent as 31 FF. The device answers with the position
    // it used, 09 20, which is 32.
    write.StartPos = -1;
    write.StreamData = {ab, sizeof ab, sizeof ab};
    PELORIX_WRITE_FILE_RESULT written{};
    Completion c;
    g_completion = &c;
    DWORD handle = 0;
    // The service writes into this record after the call has returned, so it must stay alive until
    // the callback has run.
    ASSERT_EQ(PelorixWriteFileEx(nullptr, &device_, &write,
                                 reinterpret_cast<PelorixConfirmProc>(on_result), nullptr, &handle,
                                 &written, nullptr),
              PELORIX_STATUS_OK);
    expect_and_answer(7, "C4 02 80 00 01 0E 31 FF 62 41 42 0F", Hex("30 00 07 09 20"));
    ASSERT_EQ(c.done.get_future().wait_for(5s), std::future_status::ready);
    EXPECT_EQ(c.status, PELORIX_STATUS_OK);
    EXPECT_EQ(c.first, &written);
    EXPECT_EQ(+written.StartPos, 32);

    // Parameters are copied as raw octets between 2E and 2F. A lone 21 isn't a complete tagged
    // value, yet it must go out unchanged.
    uint8_t params[1] = {0x21};
    PELORIX_PT_INFO transfer{260, 1, 1, params, 1, 1};
    uint8_t block[4]{};
    // The same record type serves as result: on entry it gives a room of four octets, and on
    // return ParametersLength says how many were filled.
    PELORIX_PT_INFO answer{0, 0, 0, block, sizeof block, 0};
    PELORIX_ERROR error{};
    EXPECT_EQ(run(
                  [&] {
                      return PelorixConfPrivateTransferEx(nullptr, &device_, &transfer, nullptr,
                                                          nullptr, nullptr, &answer, &error);
                  },
                  18, "0A 01 04 19 01 2E 21 2F", "30 00 12 0A 01 04 19 01 2E 21 07 2F"),
              PELORIX_STATUS_OK);
    EXPECT_EQ(+answer.ParametersLength, 2u);
    EXPECT_EQ(block[1], 0x07);

    // A private transfer Error brings its own vendor, service and parameters, numbered one tag
    // higher because tag 0 holds the error pair. They land in the result record although the
    // status is an error. Vendor 261 and service 2 differ from the request, so an echo of the sent
    // values would be noticed.
    EXPECT_EQ(run(
                  [&] {
                      return PelorixConfPrivateTransferEx(nullptr, &device_, &transfer, nullptr,
                                                          nullptr, nullptr, &answer, &error);
                  },
                  18, "0A 01 04 19 01 2E 21 2F",
                  "50 00 12 0E 91 07 91 2D 0F 1A 01 05 29 02 3E 21 09 3F"),
              PELORIX_STATUS_BACNET_ERROR);
    EXPECT_EQ(+error.ErrorClass, 7u);
    EXPECT_EQ(+error.ErrorCode, 45u);
    EXPECT_EQ(+answer.VendorID, 261u);
    EXPECT_EQ(+answer.ServiceNumber, 2u);
    EXPECT_EQ(+answer.ParametersLength, 2u);
    EXPECT_EQ(block[1], 0x09);
}

// Records that fail their checks are refused before any transaction opens.
TEST_F(ServiceRequests, RecordsThatFailTheirChecksSendNothing) {
    PELORIX_ERROR error{};
    PELORIX_ACK_ALARM ack{};
    // The source is declared as DBCS and the string record exists, but its text pointer is null,
    // so the check has to look inside the record.
    ack.ParamNameType = PELORIX_CHARSET_DBCS;
    PELORIX_DBCS_STRING no_text{932, nullptr};
    ack.AckSource = &no_text;
    PELORIX_LSI life_safety{0, 1, 0xFFFFFFFF, "me", 1, {}};
    DWORD count = 0;
    PELORIX_EVENT_SUMM events[1]{};
    PELORIX_EVENT_INFO_ACK event_result{events, 0, 0, 0};
    // Record access asks for three records while the zeroed result offers no array to put them in.
    PELORIX_READ_FILE_INFO read{{10, 1}, PELORIX_ACCESS_RECORD, {0}, {3}};
    PELORIX_READ_FILE_RESULT read_result{};
    PELORIX_READ_RANGE_INFO range{{20, 1}, 131, -2, PELORIX_RANGE_NONE, {}};
    PELORIX_READ_RANGE_RAW_RESULT range_result{};
    PELORIX_RPC_INFO conditional{3, 0, nullptr, 0, nullptr};
    PELORIX_RPC_RESULT conditional_result{};
    PELORIX_PT_INFO transfer{1, 1, 1, nullptr, 0, 4};
    PELORIX_PT_INFO transfer_result{};
    // Two unsigned values in one contents record pass as list elements in the earlier test; two
    // daily schedules must not.
    DWORD schedules[2]{};
    PELORIX_PROPERTY_CONTENTS two_schedules{PELORIX_DT_DAILY_SCHEDULE, schedules, sizeof schedules,
                                            2};
    PELORIX_ARLE_HOOK_INFO list{{17, 1}, 123, -1, &two_schedules};
    PELORIX_CREATE_OBJ_INFO create{};
    create.Spec.Type = 2;
    PELORIX_WPM_ITEM item{85, -1, {}, 17};
    PELORIX_WPM_HOOK_LIST writes{{1, 1}, 1, &item};
    PELORIX_WPM_HOOK_INFO wpm{1, &writes};
    // Pairs a label with a call. The lambdas hold references to the records above, which therefore
    // have to outlive the table. Callbacks are null throughout, so a call that got past its checks
    // would wait for a device that doesn't answer in this test.
    const std::pair<const char*, std::function<PELORIX_STATUS()>> calls[] = {
        {"DBCS source without text",
         [&] {
             return PelorixAcknowledgeAlarmEx(nullptr, &device_, &ack, nullptr, nullptr, nullptr,
                                              &error);
         }},
        {"source without character set",
         [&] {
             return PelorixLifeSafetyOperationEx(nullptr, &device_, &life_safety, nullptr, nullptr,
                                                 nullptr, &error);
         }},
        {"summaries without room but a capacity",
         [&] {
             return PelorixGetAlarmSummaryEx(nullptr, &device_, nullptr, nullptr, nullptr, nullptr,
                                             1, &count, &error);
         }},
        {"enrollment without filter",
         [&] {
             return PelorixGetEnrollmentSummaryEx(nullptr, &device_, nullptr, nullptr, nullptr,
                                                  nullptr, nullptr, 0, &count, &error);
         }},
        {"event summaries without capacity",
         [&] {
             return PelorixGetEventInfoEx(nullptr, &device_, nullptr, nullptr, nullptr, nullptr,
                                          &event_result, &error);
         }},
        {"records without their array",
         [&] {
             return PelorixReadFileEx(nullptr, &device_, &read, nullptr, nullptr, nullptr,
                                      &read_result, &error);
         }},
        {"write without result",
         [&] {
             return PelorixWriteFileEx(nullptr, &device_, nullptr, nullptr, nullptr, nullptr,
                                       nullptr, &error);
         }},
        {"range index below -1",
         [&] {
             return PelorixReadRangeEx(nullptr, &device_, &range, nullptr, nullptr, nullptr,
                                       &range_result, &error);
         }},
        {"selection logic 3",
         [&] {
             return PelorixReadPropertyConditionalEx(nullptr, &device_, &conditional, nullptr,
                                                     nullptr, nullptr, &conditional_result, &error);
         }},
        {"parameters announced without buffer",
         [&] {
             return PelorixConfPrivateTransferEx(nullptr, &device_, &transfer, nullptr, nullptr,
                                                 nullptr, &transfer_result, &error);
         }},
        {"two daily schedules in one element",
         [&] {
             return PelorixAddListElementEx(nullptr, &device_, &list, nullptr, nullptr, nullptr,
                                            &error, nullptr);
         }},
        {"specifier kind 2",
         [&] {
             return PelorixCreateObjectEx(nullptr, &device_, &create, nullptr, nullptr, nullptr,
                                          nullptr, &error, nullptr);
         }},
        {"priority 17",
         [&] {
             return PelorixWritePropertyMultipleEx(nullptr, &device_, &wpm, nullptr, nullptr,
                                                   nullptr, &error, nullptr);
         }},
    };
    // EXPECT rather than ASSERT lets the remaining rows run after a failure, and the label tells
    // which row it was.
    for (const auto& [name, call] : calls)
        EXPECT_EQ(call(), PELORIX_STATUS_INVALID_PARAMETER) << name;
    EXPECT_TRUE(peer_.quiet(200ms));
}

// Unconfirmed requests have no invoke id and get no reply, so the calls run on the test thread and
// the datagram is read afterwards. Octet 10 marks the PDU type and the next one is the service
// choice.
TEST_F(ServiceRequests, UnconfirmedSenders) {
    PELORIX_WHO_HAS_PARAM by_id{};
    by_id.Type = PELORIX_WHO_HAS_BY_ID;
    by_id.ID = {0, 1};
    // With both limits at -1 the range is left out, and the object identifier under tag 2 follows
    // the choice directly.
    ASSERT_EQ(PelorixWhoHas(&device_, -1, -1, &by_id), PELORIX_STATUS_OK);
    auto r = peer_.receive();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->apdu, Hex("10 07 2C 00 00 00 01"));

    PELORIX_WHO_HAS_PARAM by_name{};
    by_name.Type = PELORIX_WHO_HAS_BY_NAME;
    by_name.NameType = PELORIX_CHARSET_ANSI;
    by_name.Name = "AHU";
    ASSERT_EQ(PelorixWhoHas(&device_, 1, 10, &by_name), PELORIX_STATUS_OK);
    r = peer_.receive();
    ASSERT_TRUE(r);
    // The limits 1 and 10 come first. Then 3C announces four octets: 00 for the character set and
    // the three letters of the name.
    EXPECT_EQ(r->apdu, Hex("10 07 09 01 19 0A 3C 00 41 48 55"));

    // The limits go together: one given and the other -1 is refused.
    EXPECT_EQ(PelorixWhoHas(&device_, 1, -1, &by_id), PELORIX_STATUS_INVALID_PARAMETER);
    by_name.Name = nullptr;
    EXPECT_EQ(PelorixWhoHas(&device_, -1, -1, &by_name), PELORIX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(PelorixWhoHas(&device_, -1, -1, nullptr), PELORIX_STATUS_INVALID_PARAMETER);

    PELORIX_DATE_TIME now{};
    // The year is sent as an offset from 1900, so 2024 becomes 7C, 124. Month, day and weekday
    // follow as they are.
    now.Date = {2024, 1, 2, 2};
    now.Time = {3, 4, 5, 6};
    ASSERT_EQ(PelorixTimeSynchronization(&device_, &now), PELORIX_STATUS_OK);
    r = peer_.receive();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->apdu, Hex("10 06 A4 7C 01 02 02 B4 03 04 05 06"));
    // The same record gives the same octets under choice 09. Nothing is converted, so the caller
    // has to supply UTC itself.
    ASSERT_EQ(PelorixUTCTimeSynchronization(&device_, &now), PELORIX_STATUS_OK);
    r = peer_.receive();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->apdu, Hex("10 09 A4 7C 01 02 02 B4 03 04 05 06"));
    EXPECT_EQ(PelorixTimeSynchronization(&device_, nullptr), PELORIX_STATUS_INVALID_PARAMETER);

    uint8_t params[2] = {0x21, 0x05};
    PELORIX_PT_INFO transfer{260, 1, 1, params, sizeof params, sizeof params};
    ASSERT_EQ(PelorixUnconfPrivateTransferEx(nullptr, &device_, &transfer, nullptr),
              PELORIX_STATUS_OK);
    r = peer_.receive();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->apdu, Hex("10 04 0A 01 04 19 01 2E 21 05 2F"));
    // The length still says two octets, so a null pointer now contradicts it.
    transfer.Parameters = nullptr;
    EXPECT_EQ(PelorixUnconfPrivateTransferEx(nullptr, &device_, &transfer, nullptr),
              PELORIX_STATUS_INVALID_PARAMETER);
    // Covers the refusals after the last receive. A datagram from the refused Who-Has calls would
    // have turned up earlier, in place of the time synchronization.
    EXPECT_TRUE(peer_.quiet(100ms));
}

} // namespace
