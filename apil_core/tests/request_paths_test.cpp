// Confirmed requests of the core through the real service to a device the
// test plays on UDP: both request paths, every kind of answer, and the
// services the core refuses before any transaction opens.
#include <future>

#include "apil_rv.h"
#include "core_session.h"
#include "hex_bytes.h"
#include "plxapicore.h"
#include "request_frame.h"

namespace {

using namespace std::chrono_literals;
using coretest::Bytes;
using coretest::CoreService;

// Lives for the whole program, so a request with a callback may keep pointing to it, and the
// callback test can compare the address it gets back.
const PELORIX_OBJ_PROP_REFERENCE kPresentValue{{0, 1}, 85, -1};

// What a completion routine was called with.
struct Completion {
    // Set once per completion. A second call of the routine for the same request would throw from
    // set_value, so each test uses a fresh Completion.
    std::promise<void> done;
    DWORD handle = 0;
    PELORIX_ADDRESS responder{};
    PELORIX_STATUS status = 0xFFFF;
    const void* first = nullptr;
    DWORD count = 0;
};
// The completion routines have no parameter for a caller's own data, so they find their target
// here. Point it at a Completion before starting the request, and wait for its promise before that
// object goes out of scope.
Completion* g_completion = nullptr;

void on_read_property(DWORD handle, const PELORIX_ADDRESS* responder, const PELORIX_ADDRESS*,
                      PELORIX_STATUS status, const PELORIX_OBJ_PROP_REFERENCE* request,
                      PELORIX_PROPERTY_CONTENTS*, PELORIX_ERROR*) {
    g_completion->handle = handle;
    // Copied by value, because the test looks at the address after this routine has returned.
    g_completion->responder = *responder;
    g_completion->status = status;
    g_completion->first = request;
    // Must stay the last step: it releases the waiting test, which then reads the fields written
    // above from another thread.
    g_completion->done.set_value();
}

void on_rpm(DWORD handle, const PELORIX_ADDRESS*, const PELORIX_ADDRESS*, PELORIX_STATUS status,
            PELORIX_RPM_RAW_RESULT_LIST* results, DWORD count, PELORIX_ERROR*) {
    g_completion->handle = handle;
    g_completion->status = status;
    g_completion->first = results;
    // The number of result lists, one per object, and not the number of properties in them.
    g_completion->count = count;
    g_completion->done.set_value();
}

class RequestPaths : public CoreService {
protected:
    // Outcome of one synchronous read. The buffer that contents refers to belongs to the reading
    // thread's function and is gone by then, so use value for the number and contents only for its
    // type and counts.
    struct Read {
        PELORIX_STATUS status;
        DWORD handle;
        double value;
        PELORIX_PROPERTY_CONTENTS contents;
        PELORIX_ERROR error;
    };

    // A synchronous ReadProperty on a thread of its own; the test plays the
    // device meanwhile.
    std::future<Read> read_async(PELORIX_OBJ_PROP_REFERENCE ref = kPresentValue) {
        // The launch policy matters: a deferred call would not start until the test waits for it,
        // and no request would reach the device. The reference is captured by value since the
        // thread may outlast this function. The future's destructor waits for the thread, so a
        // test that stops early still lets the call finish.
        return std::async(std::launch::async, [this, ref] {
            Read r{};
            alignas(8) uint8_t buffer[32]{};
            r.contents = PELORIX_PROPERTY_CONTENTS{0, buffer, sizeof buffer, 0};
            // A value no test expects, so that the 0 checked later must have been written by the
            // call.
            r.handle = 0xDEAD;
            r.status = PelorixReadPropertyEx(nullptr, &device_, &ref, nullptr, nullptr, &r.handle,
                                             &r.contents, &r.error);
            // Taken out before the local buffer disappears. An answer without a value leaves the
            // zeros it was initialised with.
            std::memcpy(&r.value, buffer, sizeof r.value);
            return r;
        });
    }

    // Takes the device's request and answers it with the APDU whose invoke
    // id the request gives (octet 1 of the answer).
    void answer_next(Bytes apdu, uint8_t expected_choice = 12) {
        auto request = next_request();
        ASSERT_TRUE(request) << log();
        EXPECT_EQ(request->choice, expected_choice);
        apdu[1] = request->invoke;
        answer(apdu);
    }
};

TEST_F(RequestPaths, ReadPropertyWaitsForItsAnswer) {
    auto reading = read_async();
    auto request = next_request();
    ASSERT_TRUE(request) << log();
    EXPECT_EQ(request->choice, 12);
    EXPECT_EQ(request->params, Hex("0C 00 00 00 01 19 55"));
    // The call must still be blocked after 100 ms: it has sent its request but may not return
    // before the answer.
    EXPECT_EQ(reading.wait_for(100ms), std::future_status::timeout) << "no answer yet";
    // 30 marks a ComplexACK, 00 is the place of the invoke id and 0C repeats service 12. From the
    // fourth octet on come the parameters the decoder sees.
    Bytes ack = Hex("30 00 0C 0C 00 00 00 01 19 55 3E 44 41 AC 00 00 3F");
    ack[1] = request->invoke;
    answer(ack);
    ASSERT_EQ(reading.wait_for(5s), std::future_status::ready);
    Read r = reading.get();
    EXPECT_EQ(r.status, PELORIX_STATUS_OK);
    EXPECT_EQ(r.handle, 0u) << "synchronous calls have no handle";
    EXPECT_EQ(+r.contents.Type, PELORIX_DT_REAL);
    EXPECT_EQ(r.value, 21.5);
}

TEST_F(RequestPaths, ReadPropertyWithACallback) {
    Completion c;
    g_completion = &c;
    // The value buffer and the error record are filled after the call has returned, so they must
    // live until the routine has been called.
    alignas(8) uint8_t buffer[16];
    PELORIX_PROPERTY_CONTENTS value{0, buffer, sizeof buffer, 0};
    PELORIX_ERROR error{};
    DWORD handle = 0;
    ASSERT_EQ(PelorixReadPropertyEx(nullptr, &device_, &kPresentValue,
                                    reinterpret_cast<PelorixConfirmProc>(on_read_property), nullptr,
                                    &handle, &value, &error),
              PELORIX_STATUS_OK);
    // The call returns before the device has answered. The handle, not zero here, is what ties the
    // later completion to this request.
    EXPECT_NE(handle, 0u);
    answer_next(Hex("30 00 0C 0C 00 00 00 01 19 55 3E 44 41 AC 00 00 3F"));
    ASSERT_EQ(c.done.get_future().wait_for(5s), std::future_status::ready);
    EXPECT_EQ(c.handle, handle);
    EXPECT_EQ(c.status, PELORIX_STATUS_OK);
    // The routine gets the caller's own request pointer back, not a copy of the record.
    EXPECT_EQ(c.first, &kPresentValue);
    // Six octets are compared: on BACnet/IP a MAC is four octets of IP address and two of port.
    EXPECT_EQ(std::memcmp(c.responder.MAC, device_.MAC, 6), 0);
    EXPECT_EQ(+value.Type, PELORIX_DT_REAL);
}

// Every kind of failed answer, with the error record it fills.
TEST_F(RequestPaths, ErrorsRejectsAbortsAndWrongAnswers) {
    struct Case {
        const char* apdu;
        PELORIX_STATUS status;
        // Expected failure type and the first number of the error record: the error class for an
        // Error, the reason for a Reject or Abort. The code is compared for Errors only.
        DWORD failure, first, code;
    };
    // 91 20 gives code 32 in one octet and 92 01 2C gives 300 in two. The last two rows are
    // well-formed ACKs that do not fit the request: one answers property 77 instead of 85, the
    // other carries an index nobody asked for. The 9s in them mean that the error record is not
    // compared.
    const Case cases[] = {
        {"50 00 0C 91 02 91 20", PELORIX_STATUS_BACNET_ERROR, PELORIX_FAILURE_ERROR, 2, 32},
        {"50 00 0C 91 02 92 01 2C", PELORIX_STATUS_BACNET_ERROR, PELORIX_FAILURE_ERROR, 2, 300},
        {"60 00 04", PELORIX_STATUS_BACNET_REJECT, PELORIX_FAILURE_REJECT, 4, 0},
        {"71 00 05", PELORIX_STATUS_BACNET_ABORT, PELORIX_FAILURE_ABORT, 5, 0},
        {"30 00 0C 0C 00 00 00 01 19 4D 3E 44 41 AC 00 00 3F", PELORIX_STATUS_INVALID_PACKET, 9, 9,
         9},
        {"30 00 0C 0C 00 00 00 01 19 55 29 01 3E 44 41 AC 00 00 3F", PELORIX_STATUS_INVALID_PACKET,
         9, 9, 9},
    };
    for (const Case& c : cases) {
        auto reading = read_async();
        answer_next(Hex(c.apdu));
        ASSERT_EQ(reading.wait_for(5s), std::future_status::ready) << c.apdu;
        Read r = reading.get();
        EXPECT_EQ(r.status, c.status) << c.apdu;
        if (c.failure == 9)
            continue;
        EXPECT_EQ(+r.error.FailureType, c.failure) << c.apdu;
        EXPECT_EQ(+r.error.ErrorClass, c.first) << c.apdu;
        if (c.failure == PELORIX_FAILURE_ERROR) {
            EXPECT_EQ(+r.error.ErrorCode, c.code) << c.apdu;
        }
    }
}

TEST_F(RequestPaths, NoAnswerIsATimeout) {
    auto reading = read_async();
    // The device takes the request and stays silent. The 10 seconds below are the test's limit;
    // the call has to give up by itself within them.
    ASSERT_TRUE(next_request());
    ASSERT_EQ(reading.wait_for(10s), std::future_status::ready);
    EXPECT_EQ(reading.get().status, PELORIX_STATUS_TIMEOUT);
}

TEST_F(RequestPaths, ReadPropertyMultipleBothWays) {
    PELORIX_PROP_REFERENCE refs[] = {{85, -1}, {77, -1}};
    PELORIX_RPM_HOOK_LIST list{{0, 1}, 2, refs};
    PELORIX_RPM_HOOK_INFO request{1, &list};
    // One buffer is enough, as the second property is answered with an error.
    alignas(8) uint8_t room[16];
    PELORIX_RPM_RESULT_ITEM items[2]{};
    items[0].Value = PELORIX_PROPERTY_CONTENTS{0, room, sizeof room, 0};
    PELORIX_RPM_RAW_RESULT_LIST results{{}, 2, 0, items};
    const Bytes ack = Hex("30 00 0E 0C 00 00 00 01 1E 29 55 4E 44 41 AC 00 00 4F 29 4D 5E 91 02 "
                          "91 20 5F 1F");
    // The thread works on the records of this test by reference, so the test must wait for it
    // before touching them again.
    auto reading = std::async(std::launch::async, [&] {
        return PelorixReadPropertyMultipleEx(nullptr, &device_, &request, nullptr, nullptr, nullptr,
                                             &results, nullptr);
    });
    auto r = next_request();
    ASSERT_TRUE(r) << log();
    EXPECT_EQ(r->params, Hex("0C 00 00 00 01 1E 09 55 09 4D 1F"));
    // A copy gets the invoke id, so that ack can serve again for the second request with its own
    // id.
    Bytes a = ack;
    a[1] = r->invoke;
    answer(a);
    ASSERT_EQ(reading.wait_for(5s), std::future_status::ready);
    EXPECT_EQ(reading.get(), PELORIX_STATUS_OK);
    EXPECT_EQ(+results.ActualCount, 2u);
    EXPECT_EQ(+items[1].ErrCode, 32u);

    Completion c;
    g_completion = &c;
    // Cleared so that the 2 checked at the end must come from the second request.
    results.ActualCount = 0;
    DWORD handle = 0;
    ASSERT_EQ(PelorixReadPropertyMultipleEx(nullptr, &device_, &request,
                                            reinterpret_cast<PelorixConfirmProc>(on_rpm), nullptr,
                                            &handle, &results, nullptr),
              PELORIX_STATUS_OK);
    answer_next(ack, 14);
    ASSERT_EQ(c.done.get_future().wait_for(5s), std::future_status::ready);
    EXPECT_EQ(c.status, PELORIX_STATUS_OK);
    EXPECT_EQ(c.handle, handle);
    EXPECT_EQ(c.first, &results);
    // One list for one object, while the list itself reports its two properties in ActualCount.
    EXPECT_EQ(c.count, 1u);
    EXPECT_EQ(+results.ActualCount, 2u);
}

void on_plain(DWORD handle, const PELORIX_ADDRESS*, const PELORIX_ADDRESS*, PELORIX_STATUS status,
              PELORIX_ERROR* error) {
    g_completion->handle = handle;
    g_completion->status = status;
    // There is no result to pass on, so the error record's address is noted to compare it with the
    // one the caller gave.
    g_completion->first = error;
    g_completion->done.set_value();
}

// Services without result data: a SimpleACK is success, an Error with a
// code of two octets is read whole.
TEST_F(RequestPaths, ServicesWithoutResultData) {
    // The caller gives a double; on the wire it becomes the four-octet real 41 AC 00 00 behind its
    // tag 44.
    double real = 21.5;
    PELORIX_PROPERTY_CONTENTS value{PELORIX_DT_REAL, &real, sizeof real, 1};
    PELORIX_WRITE_INFO write{{1, 3}, 85, -1, 8, &value};
    auto writing = std::async(std::launch::async, [&] {
        return PelorixWritePropertyEx(nullptr, &device_, &write, nullptr, nullptr, nullptr,
                                      nullptr);
    });
    auto r = next_request();
    ASSERT_TRUE(r) << log();
    EXPECT_EQ(r->choice, 15);
    EXPECT_EQ(r->params, Hex("0C 00 40 00 03 19 55 3E 44 41 AC 00 00 3F 49 08"));
    // A SimpleACK has three octets: type 20, the invoke id and the confirmed service, 0F for 15.
    answer(Bytes{0x20, r->invoke, 0x0F});
    ASSERT_EQ(writing.wait_for(5s), std::future_status::ready);
    EXPECT_EQ(writing.get(), PELORIX_STATUS_OK);

    // Priorities end at 16. Had this request gone out, the device would next see service 15 where
    // answer_next below expects 11.
    write.Priority = 17;
    EXPECT_EQ(PelorixWritePropertyEx(nullptr, &device_, &write, nullptr, nullptr, nullptr, nullptr),
              PELORIX_STATUS_INVALID_PARAMETER);

    Completion c;
    g_completion = &c;
    PELORIX_OBJECT_ID doomed{10, 4};
    PELORIX_ERROR error{};
    DWORD handle = 0;
    ASSERT_EQ(PelorixDeleteObjectEx(nullptr, &device_, &doomed,
                                    reinterpret_cast<PelorixConfirmProc>(on_plain), nullptr,
                                    &handle, &error),
              PELORIX_STATUS_OK);
    // Error class 1 in one octet and code 300 in two (92 01 2C). A decoder assuming one octet
    // would miss the code.
    answer_next(Hex("50 00 0B 91 01 92 01 2C"), 11);
    ASSERT_EQ(c.done.get_future().wait_for(5s), std::future_status::ready);
    EXPECT_EQ(c.handle, handle);
    EXPECT_EQ(c.status, PELORIX_STATUS_BACNET_ERROR);
    EXPECT_EQ(c.first, &error);
    EXPECT_EQ(+error.ErrorClass, 1u);
    EXPECT_EQ(+error.ErrorCode, 300u);
}

// VT services, Authenticate and RequestKey have no encoder: no transaction
// opens and nothing goes out.
TEST_F(RequestPaths, ServicesWithoutEncoderOpenNoTransaction) {
    NADDRESS to{};
    ASSERT_TRUE(EncodeNetworkAddress(&device_, &to));
    // Each choice goes through both paths. The same record is passed for all of them, as there is
    // no encoder to read it. The synchronous path's result is recoded to a general status, while
    // the asynchronous one returns the internal value and leaves the handle at 0.
    for (uint8_t choice : {21, 22, 23, 24, 25, 30}) {
        TL_BUFFER answer{};
        EXPECT_EQ(RVRecode(ApilRunConfRequest(nullptr, &to, 0, choice, &kPresentValue, &answer,
                                              nullptr, 0)),
                  PELORIX_STATUS_ERROR)
            << int(choice);
        uint32_t handle = 0;
        ApilAsyncRequest call{};
        EXPECT_EQ(
            ApilStartConfRequest(nullptr, &to, 0, choice, &kPresentValue, nullptr, &call, &handle),
            APIL_RV_NO_ENCODER);
        EXPECT_EQ(handle, 0u);
    }
    // Checked once after the loop, so it covers all twelve calls.
    EXPECT_TRUE(peer_.quiet(200ms));
}

TEST_F(RequestPaths, WhoIsWithAndWithoutRange) {
    // A range must be in order, end at 4194303 at most, and have both limits or neither: a single
    // -1 is refused too.
    EXPECT_EQ(PelorixWhoIs(&device_, 5, 3), PELORIX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(PelorixWhoIs(&device_, 0, 4194304), PELORIX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(PelorixWhoIs(&device_, -1, 7), PELORIX_STATUS_INVALID_PARAMETER);
    ASSERT_EQ(PelorixWhoIs(&device_, -1, -1), PELORIX_STATUS_OK);
    // Who-Is is unconfirmed and has no invoke id, so the raw APDU is read from the peer. The first
    // one to arrive is the call without a range, which also shows that the three refused calls
    // sent nothing.
    auto r = peer_.receive();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->apdu, Hex("10 08"));
    ASSERT_EQ(PelorixWhoIs(&device_, 3, 300), PELORIX_STATUS_OK);
    r = peer_.receive();
    ASSERT_TRUE(r);
    // Each limit takes the octets it needs: 3 as 09 03 and 300 as 1A 01 2C.
    EXPECT_EQ(r->apdu, Hex("10 08 09 03 1A 01 2C"));
}

} // namespace
