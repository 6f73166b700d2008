// Notifications and text messages as the device played on UDP receives them
// through the real service, octet for octet, and the notification
// parameters encoder's forms.
#include <future>
#include <string>
#include <vector>

#include "core_session.h"
#include "hex_bytes.h"
#include "local_device.h"
#include "notification_parameters.h"
#include "plxserver_notifications.h"

namespace {

using namespace std::chrono_literals;
using coretest::Bytes;
using coretest::CoreService;

// Present value 21.5 and four clear status flags.
struct CovValues {
    // The entries of values point at real and flags of the same object, so a CovValues must stay
    // in place and outlive the call that sends it. The -1 before and behind each value stands for
    // no array index and no priority, which is why kCovValues has neither.
    double real = 21.5;
    PELORIX_BIT_STRING flags{4, {0}};
    PELORIX_PROPERTY_VALUE values[2] = {
        {85, -1, {PELORIX_DT_REAL, &real, sizeof real, 1}, -1},
        {111, -1, {PELORIX_DT_BIT_STRING, &flags, sizeof flags, 1}, -1},
    };
};

// The list in [4]: property 85 with the REAL 41 AC 00 00 = 21.5, then property 111 (0x6F) with a
// bit string of 4 unused bits and 4 clear flags.
const char* const kCovValues = "4E 09 55 2E 44 41 AC 00 00 2F 09 6F 2E 82 04 00 2F 4F";

// An out-of-range alarm of analog input 3 of device 1234 at sequence 42.
struct OutOfRangeEvent {
    PELORIX_EN_MANDATORY mandatory{};
    PELORIX_EN_COND conditional{};
    PELORIX_EVENT_INFO info{};

    // info points at mandatory and conditional of the same object. A test can therefore change
    // either one after construction and the sender sees it, but a copy would still refer to the
    // original's parts.
    OutOfRangeEvent() {
        mandatory.ProcessID = 1;
        mandatory.Stamp.Tag = PELORIX_TIME_STAMP_SEQ_NUMBER;
        mandatory.Stamp.SeqNumber = 42;
        mandatory.NotClass = 10;
        mandatory.Priority = 100;
        mandatory.EventType = 5;
        mandatory.NotifyType = 0;
        conditional.AckRequired = 1;
        conditional.FromState = 0;
        conditional.ToState = 3;
        // The tag of the values has to match EventType for an alarm; a different one is refused
        // before sending.
        conditional.Values.Tag = 5;
        conditional.Values.OutOfRange.ExceedingValue = 80.0;
        conditional.Values.OutOfRange.StatusFlags = {4, {0x80}};
        conditional.Values.OutOfRange.Deadband = 1.0;
        conditional.Values.OutOfRange.ExceededLimit = 75.0;
        info = {{8, 1234}, {0, 3}, 0, "hi", &mandatory, &conditional};
    }
};

// Process 1, device 1234 (0x4D2), analog input 3, sequence number 42 (2A) as the time stamp, class
// 10, priority 100 (64) and event type 5, up to where the optional message text would follow.
const char* const kEventHead = "09 01 1C 02 00 04 D2 2C 00 00 00 03 3E 19 2A 3F 49 0A 59 64 69 05";
const char* const kOutOfRange = "CE 5E 0C 42 A0 00 00 1A 04 80 2C 3F 80 00 00 3C 42 96 00 00 5F CF";

Bytes concat(std::initializer_list<std::string> parts) {
    Bytes out;
    for (const std::string& p : parts) {
        Bytes b = Hex(p.c_str());
        out.insert(out.end(), b.begin(), b.end());
    }
    return out;
}

class NotificationSenders : public CoreService {
protected:
    // A timeout gives empty octets, so the comparison in the test fails instead of reading a
    // missing request.
    Bytes unconfirmed(std::chrono::milliseconds limit = 3s) {
        auto r = peer_.receive(limit);
        return r ? r->apdu : Bytes{};
    }

    // Runs a confirmed sender, answers it with `answer` (from the invoke id
    // on) and gives the request's choice and parameters.
    template <typename F>
    std::pair<PELORIX_STATUS, Request> confirmed(F send, const std::string& answer_tail) {
        // The sender waits for its answer, so it runs on a second thread while this one plays the
        // device. Status is collected before returning, which keeps the locals captured by
        // reference in send alive long enough.
        auto status = std::async(std::launch::async, send);
        auto request = next_request();
        EXPECT_TRUE(request.has_value()) << log();
        if (request) {
            Bytes reply = Hex(answer_tail.c_str());
            // The invoke id is known only once the request has arrived and goes in as the second
            // octet: "20 02" answered to invoke id 7 becomes 20 07 02. The tail therefore needs at
            // least one octet.
            reply.insert(reply.begin() + 1, request->invoke);
            answer(reply);
        }
        // Without a request no answer is sent, and get() waits until the sender gives up by
        // itself.
        return {status.get(), request.value_or(Request{})};
    }
};

TEST_F(NotificationSenders, UnconfirmedCovNotificationCarriesTheValues) {
    CovValues v;
    PELORIX_COV_NOTIF n{5, {8, 1234}, {0, 3}, 60, v.values, 2};
    ASSERT_EQ(PelorixUnconfCOVNotificationEx(nullptr, &device_, &n, nullptr), PELORIX_STATUS_OK);
    // 10 02 is the unconfirmed request header with service 2; 39 3C is the remaining lifetime of
    // 60.
    EXPECT_EQ(unconfirmed(),
              concat({"10 02 09 05 1C 02 00 04 D2 2C 00 00 00 03 39 3C", kCovValues}));
}

TEST_F(NotificationSenders, ConfirmedEventNotificationOfAnAlarm) {
    OutOfRangeEvent e;
    auto [status, request] = confirmed(
        [&] {
            return PelorixConfEventNotificationEx(nullptr, &device_, &e.info, nullptr, nullptr,
                                                  nullptr, nullptr);
        },
        "20 02");
    EXPECT_EQ(status, PELORIX_STATUS_OK);
    EXPECT_EQ(request.choice, 2);
    // Between head and values: 7B holds character set 0 and "hi", then notify type 0,
    // acknowledgement required, from state 0 and to state 3.
    EXPECT_EQ(request.params,
              concat({kEventHead, "7B 00 68 69 89 00 99 01 A9 00 B9 03", kOutOfRange}));
}

// An acknowledgement carries the new state only, whatever else the
// conditional part holds; without a text there is no [7].
TEST_F(NotificationSenders, AnAcknowledgementNotificationCarriesOnlyTheNewState) {
    OutOfRangeEvent e;
    e.mandatory.NotifyType = 2;
    // 99 doesn't match event type 5 and would be refused for an alarm, so success shows that the
    // values aren't looked at for notify type 2.
    e.conditional.Values.Tag = 99;
    // A type of -1 leaves the text out although MessageText still points to "hi".
    e.info.MessageTextType = -1;
    ASSERT_EQ(PelorixUnconfEventNotificationEx(nullptr, &device_, &e.info, nullptr),
              PELORIX_STATUS_OK);
    EXPECT_EQ(unconfirmed(), concat({"10 03", kEventHead, "89 02 B9 03"}));
}

TEST_F(NotificationSenders, TextMessagesWithEitherClass) {
    PELORIX_MSG_INFO m{};
    m.Device = {8, 1234};
    m.ClassPresent = 1;
    m.ClassType = 0;
    m.NumericClassValue = 7;
    m.Priority = 1;
    m.CharacterSet = 0;
    m.Message = "ok";
    PELORIX_ERROR error{};
    auto [status, request] = confirmed(
        [&] {
            return PelorixConfTextMessageEx(nullptr, &device_, &m, nullptr, nullptr, nullptr,
                                            &error);
        },
        "50 13 91 05 91 1D");
    EXPECT_EQ(status, PELORIX_STATUS_BACNET_ERROR);
    EXPECT_EQ(+error.ErrorClass, 5u);
    EXPECT_EQ(+error.ErrorCode, 29u);
    EXPECT_EQ(request.choice, 19);
    // The numeric class is [0] inside 1E 1F (09 07). The text 3B has length 3: character set 0 and
    // "ok".
    EXPECT_EQ(request.params, Hex("0C 02 00 04 D2 1E 09 07 1F 29 01 3B 00 6F 6B"));

    // The class now goes out as [1] with character set 0 and "A" (1A 00 41), in place of the
    // number.
    m.ClassType = 1;
    m.ClassCharacterSet = 0;
    m.ClassString = "A";
    ASSERT_EQ(PelorixUnconfTextMessageEx(nullptr, &device_, &m, nullptr), PELORIX_STATUS_OK);
    EXPECT_EQ(unconfirmed(), Hex("10 05 0C 02 00 04 D2 1E 1A 00 41 1F 29 01 3B 00 6F 6B"));
}

TEST_F(NotificationSenders, RecordsThatCannotBeSentAreRefusedBeforeAnythingGoesOut) {
    CovValues v;
    // The list pointer is good but the count is 0: a notification without values is refused.
    PELORIX_COV_NOTIF empty{5, {8, 1234}, {0, 3}, 60, v.values, 0};
    EXPECT_EQ(PelorixUnconfCOVNotificationEx(nullptr, &device_, &empty, nullptr),
              PELORIX_STATUS_INVALID_PARAMETER);
    OutOfRangeEvent other_parameters;
    other_parameters.conditional.Values.Tag = 2;
    OutOfRangeEvent no_conditional;
    no_conditional.info.CondParams = nullptr;
    OutOfRangeEvent bad_notify_type;
    bad_notify_type.mandatory.NotifyType = 3;
    OutOfRangeEvent no_text;
    no_text.info.MessageText = nullptr;
    // Walks over pointers because copied events would point back at the parts of the originals.
    // Each event differs from a valid one in a single field.
    for (OutOfRangeEvent* e : {&other_parameters, &no_conditional, &bad_notify_type, &no_text})
        EXPECT_EQ(PelorixUnconfEventNotificationEx(nullptr, &device_, &e->info, nullptr),
                  PELORIX_STATUS_INVALID_PARAMETER);
    PELORIX_MSG_INFO no_class_text{{8, 1}, 1, 1, 0, {}, 0, 0, "x"};
    EXPECT_EQ(PelorixUnconfTextMessageEx(nullptr, &device_, &no_class_text, nullptr),
              PELORIX_STATUS_INVALID_PARAMETER);
    // One wait after the last call covers the refusals above: a request sent by any of them would
    // be waiting at the peer.
    EXPECT_TRUE(peer_.quiet(200ms));
}

TEST_F(NotificationSenders, ValuesBeyondTheApduAreTooLong) {
    // The 1500 octets alone exceed the largest APDU of BACnet/IP (1476), and an unconfirmed
    // request can't be split into segments.
    std::vector<uint8_t> octets(1500, 0x55);
    PELORIX_OCTET_STRING big{octets.data(), 1500, 1500};
    PELORIX_PROPERTY_VALUE value{85, -1, {PELORIX_DT_OCTET_STRING, &big, sizeof big, 1}, -1};
    PELORIX_COV_NOTIF n{5, {8, 1234}, {0, 3}, 60, &value, 1};
    EXPECT_EQ(PelorixUnconfCOVNotificationEx(nullptr, &device_, &n, nullptr),
              PELORIX_STATUS_REQUEST_TOO_LONG);
    EXPECT_TRUE(peer_.quiet(200ms));
}

// The handle forms take the identifiers from the database and send from the
// device's own address.
TEST_F(NotificationSenders, HandleFormsSendTheDatabasesIdentifiers) {
    coretest::LocalDevice local;
    // Points the core's device table at the record inside local, where the handle forms find the
    // identifiers.
    local.install(1234);
    CovValues v;
    // This call has no destination; the next one passes an object's handle in the place of the
    // device's.
    EXPECT_EQ(
        PelorixUnconfCOVNotification(local.device(), local.object(0), 5, 60, v.values, 2, nullptr),
        PELORIX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(PelorixUnconfCOVNotification(local.object(1), local.object(1), 5, 60, v.values, 2,
                                           &device_),
              PELORIX_STATUS_INVALID_PARAMETER);
    ASSERT_EQ(
        PelorixUnconfCOVNotification(local.device(), local.object(2), 5, 60, v.values, 2, &device_),
        PELORIX_STATUS_OK);
    EXPECT_EQ(unconfirmed(),
              concat({"10 02 09 05 1C 02 00 04 D2 2C 00 00 00 02 39 3C", kCovValues}));

    OutOfRangeEvent e;
    auto [status, request] = confirmed(
        [&] {
            return PelorixConfEventNotification(local.device(), local.object(1), &e.mandatory,
                                                &e.conditional, nullptr, &device_, nullptr);
        },
        "20 02");
    EXPECT_EQ(status, PELORIX_STATUS_OK);
    // The object is instance 1 from the database, not the 3 that e.info names, and there is no [7]
    // because this form takes no message text.
    EXPECT_EQ(request.params,
              concat({"09 01 1C 02 00 04 D2 2C 00 00 00 01 3E 19 2A 3F 49 0A 59 64 69 05",
                      "89 00 99 01 A9 00 B9 03", kOutOfRange}));
    local.remove();
}

// The parameters encoder alone: forms with lists and values of any type.
struct ParametersCase {
    const char* name;
    // A plain function pointer, so the lambdas in the table can't capture anything.
    void (*fill)(PELORIX_NOTIFICATION_PARAMETER& p);
    APIL_RV rv;
    const char* octets;
};

// Values the cases point to. They have static storage because the encoder reads them after fill
// has returned; cases that share one have to set it anew.
double g_real = 20.0;
uint32_t g_unsigned = 7;
PELORIX_NP_EXT_PARAM g_ext[2];
PELORIX_PROPERTY_VALUE g_complex;

const ParametersCase kParameterCases[] = {
    {"command failure with values of any type",
     [](PELORIX_NOTIFICATION_PARAMETER& p) {
         p.Tag = 3;
         // The stored double goes out as a 4-octet REAL (20.0 = 41 A0 00 00), and the unsigned 7
         // shrinks to a single octet (21 07).
         p.CmdFailure.CmdValue = {PELORIX_DT_REAL, &g_real, sizeof g_real, 1};
         p.CmdFailure.StatusFlags = {4, {0x40}};
         p.CmdFailure.FeedbackValue = {PELORIX_DT_UNSIGNED, &g_unsigned, sizeof g_unsigned, 1};
     },
     APIL_RV_OK, "3E 0E 44 41 A0 00 00 0F 1A 04 40 2E 21 07 2F 3F"},
    {"change of value by its increment",
     [](PELORIX_NOTIFICATION_PARAMETER& p) {
         p.Tag = 2;
         p.COV.COVType = PELORIX_COV_INCREMENT;
         p.COV.PropIncrement = 0.5;
         p.COV.StatusFlags = {4, {0}};
     },
     APIL_RV_OK, "2E 0E 1C 3F 00 00 00 0F 1A 04 00 2F"},
    {"an unknown choice is a complex event",
     [](PELORIX_NOTIFICATION_PARAMETER& p) {
         g_complex = {85, -1, {PELORIX_DT_REAL, &g_real, sizeof g_real, 1}, -1};
         // The encoder sends tag 12 as choice 6, taking the list from Complex; the decoder, in
         // contrast, refuses an encoding with choice 12.
         p.Tag = 12;
         p.Complex.ComplexValues = &g_complex;
         p.Complex.ComplexValueCount = 1;
     },
     APIL_RV_OK, "6E 09 55 2E 44 41 A0 00 00 2F 6F"},
    {"extended with an unsigned and a boolean",
     [](PELORIX_NOTIFICATION_PARAMETER& p) {
         // Cleared first, since g_ext is shared and may hold what an earlier case left.
         g_ext[0] = {};
         g_ext[0].Tag = PELORIX_DT_UNSIGNED;
         g_ext[0].Unsigned = 300;
         g_ext[1] = {};
         g_ext[1].Tag = PELORIX_DT_BOOLEAN;
         g_ext[1].Boolean = 1;
         p.Tag = 9;
         // Vendor 260 takes two octets (0A 01 04), as does the value 300 (22 01 2C). The boolean
         // is the single octet 11, with its value in the tag's length bits.
         p.Extended = {260, 3, g_ext, 2};
     },
     APIL_RV_OK, "9E 0A 01 04 19 03 2E 22 01 2C 11 2F 9F"},
    {"extended with a character string",
     [](PELORIX_NOTIFICATION_PARAMETER& p) {
         g_ext[0] = {};
         g_ext[0].Tag = PELORIX_DT_STRING;
         p.Tag = 9;
         p.Extended = {260, 3, g_ext, 1};
     },
     APIL_RV_INVALID_ARGUMENT, ""},
    {"a list count without its list",
     [](PELORIX_NOTIFICATION_PARAMETER& p) {
         p.Tag = 6;
         // A count of 1 with a null list must be refused rather than followed.
         p.Complex = {nullptr, 1};
     },
     APIL_RV_INVALID_ARGUMENT, ""},
    {"buffer ready with its property reference",
     [](PELORIX_NOTIFICATION_PARAMETER& p) {
         p.Tag = 10;
         // The index -1 is left out, so the device in [3] (3C) follows directly on property 131
         // (19 83). Object type 20, instance 1 packs to 05 00 00 01.
         p.BufferReady.BufferProp = {{20, 1}, 131, -1, 1, {8, 1234}};
         p.BufferReady.PrevNotif = 1;
         p.BufferReady.CurrNotif = 300;
     },
     APIL_RV_OK, "AE 0E 0C 05 00 00 01 19 83 3C 02 00 04 D2 0F 19 01 2A 01 2C AF"},
    {"unsigned range",
     [](PELORIX_NOTIFICATION_PARAMETER& p) {
         // 500 is 01 F4 and 400 is 01 90, two octets each.
         p.Tag = 11;
         p.UnsignedRange = {500, {4, {0x80}}, 400};
     },
     APIL_RV_OK, "BE 0A 01 F4 1A 04 80 2A 01 90 BF"},
};

TEST(NotificationParameters, FormsOfTheEncoder) {
    for (const ParametersCase& c : kParameterCases) {
        PELORIX_NOTIFICATION_PARAMETER p{};
        c.fill(p);
        uint8_t out[64] = {};
        uint32_t written = 0;
        // Made anew for each case, because the encoder takes the record's octets from it and
        // lowers avail.
        ApilSource src{reinterpret_cast<const uint8_t*>(&p), sizeof p};
        EXPECT_EQ(ApilEncodeNotificationParameters(&src, out, sizeof out, &written), c.rv)
            << c.name;
        // Refused cases have no octets to compare; their empty string is never looked at.
        if (c.rv != APIL_RV_OK)
            continue;
        EXPECT_EQ(Bytes(out, out + written), Hex(c.octets)) << c.name;
        // The whole record must be taken even when the choice uses a small part of it, so that a
        // caller's source stands behind the record afterwards.
        EXPECT_EQ(src.avail, 0u) << c.name;
    }
}

TEST(NotificationParameters, ShortRecordOrOutputIsRefused) {
    PELORIX_NOTIFICATION_PARAMETER p{};
    uint8_t out[8];
    uint32_t written = 0;
    // One octet less than the record is refused as a bad argument, whatever the choice needs.
    ApilSource shorter{reinterpret_cast<const uint8_t*>(&p), sizeof p - 1};
    EXPECT_EQ(ApilEncodeNotificationParameters(&shorter, out, sizeof out, &written),
              APIL_RV_INVALID_ARGUMENT);
    ApilSource whole{reinterpret_cast<const uint8_t*>(&p), sizeof p};
    // The source is complete here and a single octet of output is not enough, which gives a
    // different result than a short record.
    EXPECT_EQ(ApilEncodeNotificationParameters(&whole, out, 1, &written), APIL_RV_TOO_SMALL);
}

} // namespace
