// The requests of the alarm, file, list, range, text and transfer services
// against hand-written octets, and their ACK decoders against hand-written
// answers, whole, cut short and mis-structured.
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "apil_rv.h"
#include "core_state.h"
#include "hex_bytes.h"
#include "private_transfer_codec.h"
#include "request_encoders.h"
#include "service_acks.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The status is kept next to the octets because some tests here expect the encoder to fail.
struct Encoded {
    APIL_RV rv;
    Bytes octets;
};

// Makes no check of its own. After a failure the octets hold whatever the writer counted up to
// then.
Encoded encode(ApilParamEncoder encoder, const void* request, uint32_t capacity = 200) {
    Bytes out(capacity);
    ApilWriter w = ApilMakeWriter(out.data(), capacity);
    const APIL_RV rv = encoder(w, request);
    out.resize(w.length);
    return {rv, out};
}

// The record is cleared first and the tag tells the encoder which member holds the stamp, so tag
// and member must be set together.
PELORIX_TIME_STAMP sequence_stamp(DWORD n) {
    PELORIX_TIME_STAMP t{};
    t.Tag = PELORIX_TIME_STAMP_SEQ_NUMBER;
    t.SeqNumber = n;
    return t;
}

PELORIX_TIME_STAMP time_stamp(BYTE h, BYTE m, BYTE s, BYTE hs) {
    PELORIX_TIME_STAMP t{};
    t.Tag = PELORIX_TIME_STAMP_TIME;
    t.Time = PELORIX_TIME{h, m, s, hs};
    return t;
}

// The weekday is passed in and not worked out from the date; the caller has to keep the two
// consistent.
PELORIX_DATE_TIME date_time(WORD year, DWORD month, BYTE day, DWORD weekday, PELORIX_TIME time) {
    PELORIX_DATE_TIME dt{};
    dt.Date.Year = year;
    dt.Date.Month = month;
    dt.Date.DayOfMonth = day;
    dt.Date.DayOfWeek = weekday;
    dt.Time = time;
    return dt;
}

// The records of the requests below; they live as long as the test.
struct Requests {
    PELORIX_ACK_ALARM ack{};
    PELORIX_ENRL_FILTER enrollment{};
    PELORIX_EII last_received{PELORIX_EII_LAST_RECEIVED, {0, 1}};
    PELORIX_LSI life_safety{1, 18, PELORIX_CHARSET_ANSI, "me", 4, {21, 3}};
    // Differs from the record above only in its leading 0, which leaves the object out although
    // one is filled in.
    PELORIX_LSI life_safety_no_object{0, 18, PELORIX_CHARSET_ANSI, "me", 4, {21, 3}};
    PELORIX_READ_FILE_INFO read_stream{{10, 1}, PELORIX_ACCESS_STREAM, {0}, {1024}};
    PELORIX_READ_FILE_INFO read_records{{10, 1}, PELORIX_ACCESS_RECORD, {2}, {3}};
    uint8_t ab[2] = {'A', 'B'};
    uint8_t x[1] = {'x'};
    PELORIX_WRITE_FILE_INFO write_stream{};
    // The second record is empty with a null pointer. It is valid and still takes one octet on the
    // wire, 60.
    PELORIX_OCTET_STRING records[2] = {{x, 1, 1}, {nullptr, 0, 0}};
    PELORIX_WRITE_FILE_INFO write_records{};
    // Two values of one type; they go out one after the other as 21 05 21 06, without anything
    // between them.
    DWORD unsigneds[2] = {5, 6};
    PELORIX_PROPERTY_CONTENTS elements{PELORIX_DT_UNSIGNED, unsigneds, sizeof unsigneds, 2};
    PELORIX_ARLE_HOOK_INFO list{{0, 1}, 200, -1, &elements};
    PELORIX_ARLE_HOOK_INFO list_indexed{{0, 1}, 200, 3, &elements};
    PELORIX_CREATE_OBJ_INFO create_by_type{};
    double one_and_a_half = 1.5;
    PELORIX_PROPERTY_VALUE initial[1] = {
        {85, -1, {PELORIX_DT_REAL, &one_and_a_half, sizeof(double), 1}, 8}};
    PELORIX_CREATE_OBJ_INFO create_by_id{};
    double twenty = 20.0;
    PELORIX_SEL_CRITERION criteria[1] = {
        {85, -1, 3, {PELORIX_DT_REAL, &twenty, sizeof(double), 1}}};
    PELORIX_PROP_REFERENCE references[2] = {{77, -1}, {85, 2}};
    // Joins one criterion with two references; the bare form below has neither, with null pointers
    // for both lists.
    PELORIX_RPC_INFO conditional{1, 1, criteria, 2, references};
    PELORIX_RPC_INFO conditional_bare{0, 0, nullptr, 0, nullptr};
    double one = 1.0;
    DWORD five = 5;
    // The two priorities show the difference between 0, which is sent as 39 00, and -1, which
    // sends no priority.
    PELORIX_WPM_ITEM items[2] = {
        {85, -1, {PELORIX_DT_REAL, &one, sizeof(double), 1}, 0},
        {65, -1, {PELORIX_DT_UNSIGNED, &five, sizeof(DWORD), 1}, -1},
    };
    PELORIX_WPM_HOOK_LIST writes[1] = {{{1, 3}, 2, items}};
    PELORIX_WPM_HOOK_INFO wpm{1, writes};
    // Already encoded (unsigned 5). The transfer encoder wraps it in 2E and 2F without looking
    // inside.
    uint8_t block[2] = {0x21, 0x05};
    PELORIX_PT_INFO transfer{260, 1, 1, block, sizeof block, sizeof block};
    PELORIX_PT_INFO transfer_bare{260, 1, 0, nullptr, 0, 0};
    PELORIX_MSG_INFO numeric_message{};
    PELORIX_MSG_INFO text_message{};
    PELORIX_READ_RANGE_INFO range_all{{20, 1}, 131, -1, PELORIX_RANGE_NONE, {}};
    PELORIX_READ_RANGE_INFO by_position{{20, 1}, 131, -1, PELORIX_RANGE_BY_POSITION, {}};
    PELORIX_READ_RANGE_INFO by_time{{20, 1}, 131, -1, PELORIX_RANGE_BY_TIME, {}};
    PELORIX_READ_RANGE_INFO by_time2{{20, 1}, 131, -1, PELORIX_RANGE_BY_TIME2, {}};
    PELORIX_READ_RANGE_INFO time_range{{20, 1}, 131, 2, PELORIX_RANGE_TIME_RANGE, {}};
    PELORIX_READ_RANGE_INFO by_sequence{{20, 1}, 131, -1, PELORIX_RANGE_BY_SEQ_NUM, {}};

    Requests() {
        ack.ProcessID = 1;
        ack.ObjectID = {0, 2};
        ack.EventState = 3;
        ack.TimeStamp = sequence_stamp(5);
        ack.ParamNameType = PELORIX_CHARSET_ANSI;
        ack.AckSource = "op";
        ack.AckTime = time_stamp(10, 20, 30, 40);

        // The mask decides which filters are sent. The event type is left out of it on purpose, so
        // the 99 set below must not show up in the octets.
        enrollment.Mask = PELORIX_ENRL_RECIPIENT | PELORIX_ENRL_EVENT_STATE |
                          PELORIX_ENRL_PRIORITY | PELORIX_ENRL_NOT_CLASS;
        enrollment.Ack = 1;
        enrollment.Recipient.Recip.Tag = PELORIX_RECIPIENT_DEVICE;
        enrollment.Recipient.Recip.Device = {8, 5};
        enrollment.Recipient.ID = 7;
        enrollment.EventState = 2;
        enrollment.EventType = 99;
        enrollment.MinPriority = 3;
        enrollment.MaxPriority = 200;
        enrollment.NotClass = 9;

        write_stream.FileID = {10, 1};
        write_stream.AccessType = PELORIX_ACCESS_STREAM;
        // -1 is a valid start here and goes out as the signed octet FF.
        write_stream.StartPos = -1;
        write_stream.StreamData = {ab, sizeof ab, sizeof ab};
        write_records.FileID = {10, 1};
        write_records.AccessType = PELORIX_ACCESS_RECORD;
        write_records.StartRecord = 0;
        write_records.RecordData = {2, records};

        create_by_type.Spec.Type = 0;
        create_by_type.Spec.ObjType = 2;
        // Type 0 means that the device gets only an object type and type 1 a full identifier. The
        // encoder writes them under different tags, 09 and 1C.
        create_by_id.Spec.Type = 1;
        create_by_id.Spec.ObjID = {2, 7};
        create_by_id.ValuesPresent = 1;
        create_by_id.Values = initial;
        create_by_id.ValueCount = 1;

        numeric_message.Device = {8, 9};
        numeric_message.ClassPresent = 1;
        numeric_message.ClassType = PELORIX_MSG_CLASS_NUMERIC;
        numeric_message.NumericClassValue = 5;
        numeric_message.CharacterSet = PELORIX_CHARSET_ANSI;
        numeric_message.Message = "hi";
        // Copied from the finished numeric message, so this line has to stay below the assignments
        // above. The numeric class 5 comes along and must be ignored once the class type is text.
        text_message = numeric_message;
        text_message.ClassType = PELORIX_MSG_CLASS_TEXT;
        text_message.ClassCharacterSet = PELORIX_CHARSET_ANSI;
        text_message.ClassString = "c";
        text_message.Priority = 1;

        // 0x10001 needs more than 16 bits on purpose: cut to 16 bits it becomes 1, which the test
        // for old callers relies on.
        by_position.Range.ByPosition = {0x10001, 10};
        // 2 January 2024 was a Tuesday, weekday 2 when Monday is 1. The year goes out as its
        // distance from 1900, 124 = 7C.
        const PELORIX_DATE_TIME when = date_time(2024, 1, 2, 2, PELORIX_TIME{3, 4, 5, 6});
        // The negative count is sent as a signed octet, -5 = FB.
        by_time.Range.ByTime = {when, -5};
        by_time2.Range.ByTime = {when, -5};
        time_range.Range.TimeRange = {when, when};
        by_sequence.Range.BySeqNum = {100, 3};
    }
};

TEST(ServiceEncoders, EveryRequestGivesItsOctets) {
    // The range encoder looks at the caller's API version in the global core state. From 4.1 on
    // the reference index is used in full, which the range by position below needs.
    ApilCore().version_major = 4;
    ApilCore().version_minor = 2;
    const Requests q;
    struct Case {
        const char* name;
        ApilParamEncoder encoder;
        // Untyped, as the encoders take a plain pointer: each row has to pair an encoder with the
        // record type it expects.
        const void* request;
        const char* octets;
    };
    // Some octets worked out: in the alarm row the time 10:20:30.40 is 0A 14 1E 28 and the
    // sequence number 5 stands in 3E..3F. 1024 octets to read are 22 04 00. The text class "c" is
    // 1A 00 63, character set first. A time range sends its two date-times one after the other.
    // Event information from the start is asked for with a null request and has no parameters at
    // all.
    const Case cases[] = {
        {"acknowledge alarm", ApilEncodeAcknowledgeAlarm, &q.ack,
         "09 01 1C 00 00 00 02 29 03 3E 19 05 3F 4B 00 6F 70 5E 0C 0A 14 1E 28 5F"},
        {"enrollment filter", ApilEncodeEnrollmentSummary, &q.enrollment,
         "09 01 1E 0E 0C 02 00 00 05 0F 19 07 1F 29 02 4E 09 03 19 C8 4F 59 09"},
        {"event information from the start", ApilEncodeEventInformation, nullptr, ""},
        {"event information after an object", ApilEncodeEventInformation, &q.last_received,
         "0C 00 00 00 01"},
        {"life safety on an object", ApilEncodeLifeSafetyOperation, &q.life_safety,
         "09 12 1B 00 6D 65 29 04 3C 05 40 00 03"},
        {"life safety without object", ApilEncodeLifeSafetyOperation, &q.life_safety_no_object,
         "09 12 1B 00 6D 65 29 04"},
        {"read stream", ApilEncodeReadFile, &q.read_stream, "C4 02 80 00 01 0E 31 00 22 04 00 0F"},
        {"read records", ApilEncodeReadFile, &q.read_records, "C4 02 80 00 01 1E 31 02 21 03 1F"},
        {"write stream", ApilEncodeWriteFile, &q.write_stream,
         "C4 02 80 00 01 0E 31 FF 62 41 42 0F"},
        {"write records", ApilEncodeWriteFile, &q.write_records,
         "C4 02 80 00 01 1E 31 00 21 02 61 78 60 1F"},
        {"list elements", ApilEncodeListElements, &q.list,
         "0C 00 00 00 01 19 C8 3E 21 05 21 06 3F"},
        {"list elements at an index", ApilEncodeListElements, &q.list_indexed,
         "0C 00 00 00 01 19 C8 29 03 3E 21 05 21 06 3F"},
        {"create by type", ApilEncodeCreateObject, &q.create_by_type, "0E 09 02 0F"},
        {"create by identifier with a value", ApilEncodeCreateObject, &q.create_by_id,
         "0E 1C 00 80 00 07 0F 1E 09 55 2E 44 3F C0 00 00 2F 39 08 1F"},
        {"conditional read", ApilEncodeRPCRequest, &q.conditional,
         "0E 09 01 1E 09 55 29 03 3E 44 41 A0 00 00 3F 1F 0F 1E 09 4D 09 55 19 02 1F"},
        {"conditional read without lists", ApilEncodeRPCRequest, &q.conditional_bare,
         "0E 09 00 0F"},
        {"write multiple, priority 0 carried", ApilEncodeWPMRequest, &q.wpm,
         "0C 00 40 00 03 1E 09 55 2E 44 3F 80 00 00 2F 39 00 09 41 2E 21 05 2F 1F"},
        {"private transfer", ApilEncodePrivateTransfer, &q.transfer, "0A 01 04 19 01 2E 21 05 2F"},
        {"private transfer without block", ApilEncodePrivateTransfer, &q.transfer_bare,
         "0A 01 04 19 01"},
        {"numeric text message", ApilEncodeTextMessage, &q.numeric_message,
         "0C 02 00 00 09 1E 09 05 1F 29 00 3B 00 68 69"},
        {"text message with a text class", ApilEncodeTextMessage, &q.text_message,
         "0C 02 00 00 09 1E 1A 00 63 1F 29 01 3B 00 68 69"},
        {"range: all", ApilEncodeReadRange, &q.range_all, "0C 05 00 00 01 19 83"},
        {"range by position", ApilEncodeReadRange, &q.by_position,
         "0C 05 00 00 01 19 83 3E 23 01 00 01 31 0A 3F"},
        {"range by time", ApilEncodeReadRange, &q.by_time,
         "0C 05 00 00 01 19 83 4E A4 7C 01 02 02 B4 03 04 05 06 31 FB 4F"},
        {"range by time, new form", ApilEncodeReadRange, &q.by_time2,
         "0C 05 00 00 01 19 83 7E A4 7C 01 02 02 B4 03 04 05 06 31 FB 7F"},
        {"time range", ApilEncodeReadRange, &q.time_range,
         "0C 05 00 00 01 19 83 29 02 5E A4 7C 01 02 02 B4 03 04 05 06 A4 7C 01 02 02 B4 03 04 "
         "05 06 5F"},
        {"range by sequence number", ApilEncodeReadRange, &q.by_sequence,
         "0C 05 00 00 01 19 83 6E 21 64 31 03 6F"},
    };
    // EXPECT lets the loop go on, so one wrong encoder does not hide the others; the row's name
    // tells which one failed.
    for (const Case& c : cases) {
        const Encoded e = encode(c.encoder, c.request);
        EXPECT_EQ(e.rv, APIL_RV_OK) << c.name;
        EXPECT_EQ(e.octets, Hex(c.octets)) << c.name;
    }
}

// Callers of API versions before 4.1 fill only 16 bits of the reference
// index.
TEST(ServiceEncoders, OldCallersGiveSixteenBitReferenceIndexes) {
    const Requests q;
    ApilCore().version_major = 4;
    ApilCore().version_minor = 0;
    // The position 0x10001 from the shared records is cut to 1 and sent as 21 01, where a newer
    // caller gets 23 01 00 01.
    EXPECT_EQ(encode(ApilEncodeReadRange, &q.by_position).octets,
              Hex("0C 05 00 00 01 19 83 3E 21 01 31 0A 3F"));
    // The version is global and outlives the test, so it is set back for the tests that run after
    // this one.
    ApilCore().version_minor = 2;
}

TEST(ServiceEncoders, RecordsOutsideTheirChoicesAndShortBuffers) {
    // Not const here, because each step spoils one field of a record that otherwise encodes: a
    // choice value outside the known ones, or two records announced with a null pointer.
    Requests q;
    q.read_stream.AccessType = 2;
    EXPECT_EQ(encode(ApilEncodeReadFile, &q.read_stream).rv, APIL_RV_INVALID_ARGUMENT);
    q.write_records.RecordData.Records = nullptr;
    EXPECT_EQ(encode(ApilEncodeWriteFile, &q.write_records).rv, APIL_RV_INVALID_ARGUMENT);
    q.range_all.RangeType = 6;
    EXPECT_EQ(encode(ApilEncodeReadRange, &q.range_all).rv, APIL_RV_INVALID_ARGUMENT);
    q.create_by_type.Spec.Type = 2;
    EXPECT_EQ(encode(ApilEncodeCreateObject, &q.create_by_type).rv, APIL_RV_INVALID_ARGUMENT);
    q.numeric_message.ClassType = 2;
    EXPECT_EQ(encode(ApilEncodeTextMessage, &q.numeric_message).rv, APIL_RV_INVALID_ARGUMENT);

    // Every encoder told there is too little room says so, at any length.
    const Requests fresh;
    // Encoders with nested or repeated parts, where running out of room can happen at many
    // different places.
    const std::pair<ApilParamEncoder, const void*> long_ones[] = {
        {ApilEncodeAcknowledgeAlarm, &fresh.ack},
        {ApilEncodeEnrollmentSummary, &fresh.enrollment},
        {ApilEncodeWPMRequest, &fresh.wpm},
        {ApilEncodeRPCRequest, &fresh.conditional},
        {ApilEncodeCreateObject, &fresh.create_by_id},
        {ApilEncodeWriteFile, &fresh.write_records},
        {ApilEncodePrivateTransfer, &fresh.transfer},
        {ApilEncodeTextMessage, &fresh.text_message},
        {ApilEncodeReadRange, &fresh.time_range},
        {ApilEncodeLifeSafetyOperation, &fresh.life_safety},
    };
    for (const auto& [encoder, request] : long_ones) {
        // The full length is measured with ample room first. Each smaller capacity must then fail,
        // from 0, where the vector's pointer may be null, up to one octet short.
        const uint32_t whole = static_cast<uint32_t>(encode(encoder, request).octets.size());
        for (uint32_t capacity = 0; capacity < whole; ++capacity)
            EXPECT_EQ(encode(encoder, request, capacity).rv, APIL_RV_TOO_SMALL) << capacity;
    }
}

// --- ACK decoders.

const char kSummary[] = "C4 00 00 00 01 91 03 82 05 E0 ";

// Each summary is an identifier, a state and a bit string, and the tags give their lengths. In the
// first, 82 05 E0 has 5 unused bits of 8, so 3 bits remain. In the second, 84 04 A0 01 80 has 24 -
// 4 = 20 bits, and the state 92 01 2C is 300.
TEST(ServiceAcks, AlarmSummariesAreReadByTheirTags) {
    PELORIX_ALARM_SUMMARY summaries[3]{};
    DWORD count = 0;
    const Bytes two = Hex("C4 00 00 00 01 91 03 82 05 E0 C4 00 40 00 02 92 01 2C 84 04 A0 01 80");
    ASSERT_EQ(ApilDecodeAlarmSummaryAck(two.data(), two.size(), summaries, 3, &count), APIL_RV_OK);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(+summaries[0].ObjectID.InstNum, 1u);
    EXPECT_EQ(+summaries[0].State, 3u);
    EXPECT_EQ(+summaries[0].Acked.BitCount, 3u);
    EXPECT_EQ(+summaries[0].Acked.Bits[0], 0xE0);
    EXPECT_EQ(+summaries[1].ObjectID.Type, 1u);
    EXPECT_EQ(+summaries[1].State, 300u) << "a two-octet state moves the rest along";
    EXPECT_EQ(+summaries[1].Acked.BitCount, 20u);

    std::string seven;
    // Seven equal summaries against an array of three, to tell counting from storing.
    for (int i = 0; i < 7; ++i)
        seven += kSummary;
    const Bytes many = Hex(seven.c_str());
    // Clears what the first answer left, so that the state checked in the last entry must come
    // from this decoding.
    std::memset(summaries, 0, sizeof summaries);
    ASSERT_EQ(ApilDecodeAlarmSummaryAck(many.data(), many.size(), summaries, 3, &count),
              APIL_RV_OK);
    EXPECT_EQ(count, 7u) << "all are counted, three are kept";
    EXPECT_EQ(+summaries[2].State, 3u);
    // A null array with room for none is allowed and only counts, which lets a caller learn the
    // size it needs.
    EXPECT_EQ(ApilDecodeAlarmSummaryAck(many.data(), many.size(), nullptr, 0, &count), APIL_RV_OK);
    EXPECT_EQ(count, 7u);

    for (size_t cut = 1; cut < two.size(); ++cut) {
        // The first summary takes 5 + 2 + 3 = 10 octets, so a cut there leaves a shorter but
        // complete answer.
        if (cut == 10)
            continue; // a whole first summary
        EXPECT_EQ(
            ApilDecodeAlarmSummaryAck(two.data(), static_cast<uint32_t>(cut), summaries, 3, &count),
            APIL_RV_MALFORMED)
            << cut;
    }
    // State and bit string have changed places. Each is well-formed by itself, but their order is
    // fixed.
    const Bytes swapped = Hex("C4 00 00 00 01 82 05 E0 91 03");
    EXPECT_EQ(ApilDecodeAlarmSummaryAck(swapped.data(), swapped.size(), summaries, 3, &count),
              APIL_RV_MALFORMED);
}

TEST(ServiceAcks, EnrollmentSummariesWithAndWithoutClass) {
    PELORIX_ENRL_SUMMARY entries[1]{};
    DWORD count = 0;
    // The notification class is optional and has no mark of its own: after the priority, a 21 is
    // the class and a C4 starts the next summary. The first entry has class 0A = 10, the second
    // none.
    const Bytes ack =
        Hex("C4 00 00 00 01 91 05 91 03 21 64 21 0A C4 00 00 00 02 91 05 91 00 21 FF");
    ASSERT_EQ(ApilDecodeEnrollmentSummaryAck(ack.data(), ack.size(), entries, 1, &count),
              APIL_RV_OK);
    // Two are counted although the array takes one.
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(+entries[0].EventType, 5u);
    EXPECT_EQ(+entries[0].EventState, 3u);
    EXPECT_EQ(+entries[0].Priority, 100);
    EXPECT_EQ(+entries[0].ContainsNotClass, 1);
    EXPECT_EQ(+entries[0].NotClass, 10u);

    PELORIX_ENRL_SUMMARY two[2]{};
    ASSERT_EQ(ApilDecodeEnrollmentSummaryAck(ack.data(), ack.size(), two, 2, &count), APIL_RV_OK);
    EXPECT_EQ(+two[1].ContainsNotClass, 0);
    EXPECT_EQ(+two[1].Priority, 255);

    // 22 01 00 is 256, one more than the highest priority. The 255 in the answer above is still
    // accepted.
    const Bytes priority_too_big = Hex("C4 00 00 00 01 91 05 91 03 22 01 00");
    EXPECT_EQ(ApilDecodeEnrollmentSummaryAck(priority_too_big.data(), priority_too_big.size(), two,
                                             2, &count),
              APIL_RV_MALFORMED);
    // 12 octets end right after the tag of the first entry's class, whose value is then missing.
    EXPECT_EQ(ApilDecodeEnrollmentSummaryAck(ack.data(), 12, two, 2, &count), APIL_RV_MALFORMED);
}

// One event between 0E and 0F, then the flag 19 01 for more events. Inside 3E..3F stand three
// stamps, one of each form: sequence number 1, a time, and a date-time in 2E..2F. The three
// priorities in 6E..6F are 1, 2 and 200 (C8).
const char kEventAck[] = "0E 0C 00 00 00 01 19 03 2A 05 E0 3E 19 01 0C 0A 14 1E 28 2E A4 7C 01 "
                         "02 02 B4 03 04 05 06 2F 3F 49 00 5A 05 E0 6E 21 01 21 02 21 C8 6F 0F 19 "
                         "01";

TEST(ServiceAcks, EventInformation) {
    PELORIX_EVENT_SUMM summary{};
    // Gives the decoder the array and its room of one; the two zeros are the count and the flag it
    // fills in.
    PELORIX_EVENT_INFO_ACK result{&summary, 1, 0, 0};
    const Bytes ack = Hex(kEventAck);
    ASSERT_EQ(ApilDecodeEventInformationAck(ack.data(), ack.size(), &result), APIL_RV_OK);
    EXPECT_EQ(+result.ActualCount, 1);
    EXPECT_EQ(+result.MoreFlag, 1);
    EXPECT_EQ(+summary.ObjectID.InstNum, 1u);
    EXPECT_EQ(+summary.State, 3u);
    EXPECT_EQ(+summary.Stamp[0].Tag, PELORIX_TIME_STAMP_SEQ_NUMBER);
    EXPECT_EQ(+summary.Stamp[0].SeqNumber, 1u);
    EXPECT_EQ(+summary.Stamp[1].Time.Hour, 10);
    EXPECT_EQ(+summary.Stamp[2].DateTime.Date.Year, 2024);
    EXPECT_EQ(+summary.Enable.BitCount, 3u);
    EXPECT_EQ(+summary.Priority[2], 200u);

    // Room for no events with a null array: the answer is still checked and counted.
    PELORIX_EVENT_INFO_ACK counting{nullptr, 0, 0, 0};
    ASSERT_EQ(ApilDecodeEventInformationAck(ack.data(), ack.size(), &counting), APIL_RV_OK);
    EXPECT_EQ(+counting.ActualCount, 1);

    // An empty list is a valid answer. The record is used again, so the count must go back from 1
    // to 0.
    const Bytes empty = Hex("0E 0F 19 00");
    ASSERT_EQ(ApilDecodeEventInformationAck(empty.data(), empty.size(), &result), APIL_RV_OK);
    EXPECT_EQ(+result.ActualCount, 0);
    EXPECT_EQ(+result.MoreFlag, 0);

    // The flag for more events stands at the very end and is required, so no shorter form of this
    // answer is complete.
    for (size_t cut = 0; cut < ack.size(); ++cut)
        EXPECT_EQ(ApilDecodeEventInformationAck(ack.data(), static_cast<uint32_t>(cut), &result),
                  APIL_RV_MALFORMED)
            << cut;
    // The same layout with two stamps instead of three. Being otherwise well-formed, it must fail
    // on that number alone.
    const Bytes two_stamps =
        Hex("0E 0C 00 00 00 01 19 03 2A 05 E0 3E 19 01 19 02 3F 49 00 5A 05 E0 6E 21 01 21 02 "
            "21 03 6F 0F 19 00");
    EXPECT_EQ(ApilDecodeEventInformationAck(two_stamps.data(), two_stamps.size(), &result),
              APIL_RV_MALFORMED);
}

TEST(ServiceAcks, ReadFileStreamAndRecords) {
    uint8_t data[4]{};
    PELORIX_READ_FILE_RESULT result{};
    result.StreamData = {data, sizeof data, 0};
    // 11 is the boolean true for end of file, 31 FE the start -2, and 63 the tag of three data
    // octets.
    const Bytes stream = Hex("11 0E 31 FE 63 41 42 43 0F");
    ASSERT_EQ(ApilDecodeReadFileAck(stream.data(), stream.size(), PELORIX_ACCESS_STREAM, &result),
              APIL_RV_OK);
    EXPECT_EQ(+result.EndOfFile, 1);
    EXPECT_EQ(+result.AccessType, PELORIX_ACCESS_STREAM);
    EXPECT_EQ(+result.StartPos, -2);
    EXPECT_EQ(+result.StreamData.Count, 3u);
    EXPECT_EQ(std::memcmp(data, "ABC", 3), 0);

    // Three octets into room for two. This decoder has its own status for a caller's buffer that
    // is too small, not the APIL_RV_TOO_SMALL used for property values.
    result.StreamData.BufferSize = 2;
    EXPECT_EQ(ApilDecodeReadFileAck(stream.data(), stream.size(), PELORIX_ACCESS_STREAM, &result),
              APIL_RV_CALLER_TOO_SMALL);

    uint8_t first[2]{}, second[4]{};
    // Each record brings its own buffer and size, and the decoder sets its count. The third has no
    // buffer and stays unused, as the answer has two records.
    PELORIX_OCTET_STRING records[3] = {{first, sizeof first, 0}, {second, sizeof second, 0}, {}};
    PELORIX_READ_FILE_RESULT by_record{};
    // The room for records is given in bytes, not as a number of entries.
    by_record.RecordData = {0, records, sizeof records};
    const Bytes record_ack = Hex("10 1E 31 02 21 02 61 78 62 79 7A 1F");
    ASSERT_EQ(ApilDecodeReadFileAck(record_ack.data(), record_ack.size(), PELORIX_ACCESS_RECORD,
                                    &by_record),
              APIL_RV_OK);
    EXPECT_EQ(+by_record.AccessType, PELORIX_ACCESS_RECORD);
    EXPECT_EQ(+by_record.StartRecord, 2);
    EXPECT_EQ(+by_record.RecordData.RecordCount, 2u);
    EXPECT_EQ(+records[1].Count, 2u);
    EXPECT_EQ(std::memcmp(second, "yz", 2), 0);

    // Room for one entry while the answer has two. The size is set back afterwards so that the
    // refusals below do not fail for lack of room.
    by_record.RecordData.RecordsSize = sizeof(PELORIX_OCTET_STRING);
    EXPECT_EQ(ApilDecodeReadFileAck(record_ack.data(), record_ack.size(), PELORIX_ACCESS_RECORD,
                                    &by_record),
              APIL_RV_CALLER_TOO_SMALL);
    by_record.RecordData.RecordsSize = sizeof records;

    struct Refused {
        const char* ack;
        APIL_RV rv;
    };
    const Refused refused[] = {
        {"10 1E 31 02 21 03 61 78 62 79 7A 1F", APIL_RV_MALFORMED}, // fewer records than counted
        {"10 1E 31 02 21 01 61 78 62 79 7A 1F", APIL_RV_MALFORMED}, // more records than counted
        {"10 2E 31 02 21 01 61 78 2F", APIL_RV_NOT_SUPPORTED},      // neither stream nor record
        {"10 0E 31 00 62 41 42 0F", APIL_RV_MALFORMED},             // stream for records
        {"10 1E 31 02 21 02 61 78 62 79", APIL_RV_MALFORMED},       // cut inside the data
        {"10 1E 31 02 21 02 61 78 62 79 7A", APIL_RV_MALFORMED},    // no closing tag
        {"1E 31 02 21 02 61 78 62 79 7A 1F", APIL_RV_MALFORMED},    // no end-of-file flag
        {"", APIL_RV_MALFORMED},
    };
    for (const Refused& r : refused) {
        const Bytes ack = Hex(r.ack);
        // Records are asked for in each row, which is why a well-formed stream answer is malformed
        // here.
        EXPECT_EQ(ApilDecodeReadFileAck(ack.data(), ack.size(), PELORIX_ACCESS_RECORD, &by_record),
                  r.rv)
            << r.ack;
    }
}

TEST(ServiceAcks, WriteFile) {
    struct Case {
        const char* ack;
        APIL_RV rv;
        DWORD access;
        int32_t start;
    };
    // The tag number tells the form: tag 0 is a stream start and tag 1 a record start, and tag 2
    // is neither. FF is read as signed -1. An octet left over after the value makes the answer
    // malformed.
    const Case cases[] = {
        {"09 05", APIL_RV_OK, PELORIX_ACCESS_STREAM, 5},
        {"19 FF", APIL_RV_OK, PELORIX_ACCESS_RECORD, -1},
        {"29 00", APIL_RV_NOT_SUPPORTED, 0, 0},
        {"09", APIL_RV_MALFORMED, 0, 0},
        {"09 05 00", APIL_RV_MALFORMED, 0, 0},
    };
    for (const Case& c : cases) {
        // Fresh for each row, so that nothing from the row before can make a check pass.
        PELORIX_WRITE_FILE_RESULT result{};
        const Bytes ack = Hex(c.ack);
        ASSERT_EQ(ApilDecodeWriteFileAck(ack.data(), ack.size(), &result), c.rv) << c.ack;
        if (c.rv == APIL_RV_OK) {
            EXPECT_EQ(+result.AccessType, c.access) << c.ack;
            EXPECT_EQ(+result.StartPos, c.start) << c.ack;
        }
    }
}

TEST(ServiceAcks, ReadRangeItemsAndFirstSequenceNumber) {
    // The decoder takes a first sequence number only from callers of newer API versions, so the
    // version is set before anything is decoded.
    ApilCore().version_major = 4;
    ApilCore().version_minor = 2;
    alignas(8) uint8_t room[64]{};
    PELORIX_READ_RANGE_RAW_RESULT result{};
    result.Items = {0, room, sizeof room, 0};
    // Object {8, 5}, property 4C = 76 and no index, hence the -1 below. 3A 05 E0 are three flags
    // and 49 02 announces two items, which follow in 5E..5F. The last two octets, 69 07, are the
    // sequence number.
    const Bytes ack = Hex("0C 02 00 00 05 19 4C 3A 05 E0 49 02 5E C4 00 00 00 01 C4 00 80 00 02 "
                          "5F 69 07");
    ASSERT_EQ(ApilDecodeReadRangeAck(ack.data(), ack.size(), &result), APIL_RV_OK);
    EXPECT_EQ(+result.ObjectID.Type, 8u);
    EXPECT_EQ(+result.PropID, 76u);
    EXPECT_EQ(+result.Index, -1);
    EXPECT_EQ(+result.Flags.BitCount, 3u);
    EXPECT_EQ(+result.Items.Type, PELORIX_DT_OBJECT_ID);
    EXPECT_EQ(+result.Items.ElementsNum, 2);
    EXPECT_EQ(+result.SeqNum, 7u);
    // Read from one record size into the buffer, since the items are stored back to back as
    // decoded records. The encoded 00 80 00 02 has type 2.
    PELORIX_OBJECT_ID second{};
    std::memcpy(&second, room + sizeof(PELORIX_OBJECT_ID), sizeof second);
    EXPECT_EQ(+second.Type, 2u);

    const Bytes no_sequence = Bytes(ack.begin(), ack.end() - 2);
    // Set to something else first: without a sequence number in the answer the decoder has to
    // write 0, not leave the old value.
    result.SeqNum = 99;
    ASSERT_EQ(ApilDecodeReadRangeAck(no_sequence.data(), no_sequence.size(), &result), APIL_RV_OK);
    EXPECT_EQ(+result.SeqNum, 0u);

    ApilCore().version_minor = 0;
    EXPECT_EQ(ApilDecodeReadRangeAck(ack.data(), ack.size(), &result), APIL_RV_MALFORMED)
        << "old callers have no room for a sequence number";
    // The same old caller still gets the answer that has no sequence number.
    EXPECT_EQ(ApilDecodeReadRangeAck(no_sequence.data(), no_sequence.size(), &result), APIL_RV_OK);
    ApilCore().version_minor = 2;

    // The count says 3 and the list holds two identifiers; the decoder compares the two.
    const Bytes miscounted = Hex("0C 02 00 00 05 19 4C 3A 05 E0 49 03 5E C4 00 00 00 01 C4 00 80 "
                                 "00 02 5F");
    EXPECT_EQ(ApilDecodeReadRangeAck(miscounted.data(), miscounted.size(), &result),
              APIL_RV_MALFORMED);
    // No items is a normal result: count 0 with 5E directly followed by 5F.
    const Bytes empty = Hex("0C 02 00 00 05 19 4C 3A 05 00 49 00 5E 5F");
    ASSERT_EQ(ApilDecodeReadRangeAck(empty.data(), empty.size(), &result), APIL_RV_OK);
    EXPECT_EQ(+result.Items.ElementsNum, 0);
    // Stops before the cut two octets short, which is the complete answer without a sequence
    // number decoded above.
    for (size_t cut = 0; cut + 2 < ack.size(); ++cut)
        EXPECT_EQ(ApilDecodeReadRangeAck(ack.data(), static_cast<uint32_t>(cut), &result),
                  APIL_RV_MALFORMED)
            << cut;
    // Too little for the two decoded identifiers, although the answer itself is well-formed.
    result.Items.BufferSize = 8;
    EXPECT_EQ(ApilDecodeReadRangeAck(ack.data(), ack.size(), &result), APIL_RV_TOO_SMALL);
}

TEST(ServiceAcks, ReadPropertyConditional) {
    alignas(8) uint8_t room[16]{};
    PELORIX_RPM_RESULT_ITEM items[2]{};
    items[0].Value = {0, room, sizeof room, 0};
    // Count is read and written: the room in items when the call starts, the number filled in when
    // it returns. It must be set again before the lists are used for another answer.
    PELORIX_RPM_HOOK_RESULT_LIST lists[1] = {{{}, 2, items}};
    PELORIX_RPC_RESULT result{lists, 1, 0};
    const Bytes ack =
        Hex("0C 00 00 00 01 1E 29 55 4E 44 41 AC 00 00 4F 29 4D 5E 91 02 91 20 5F 1F");
    ASSERT_EQ(ApilDecodeReadPropCondAck(ack.data(), ack.size(), &result), APIL_RV_OK);
    EXPECT_EQ(+result.Count, 1u);
    EXPECT_EQ(+lists[0].Count, 2u);
    EXPECT_EQ(+lists[0].ObjectID.InstNum, 1u);
    EXPECT_EQ(+items[0].Value.Type, PELORIX_DT_REAL);
    EXPECT_EQ(+items[1].ErrCode, 32u);

    // With room for one item the decoder stops, unlike the one for ReadPropertyMultiple, which
    // goes on counting beyond its capacity.
    lists[0].Count = 1;
    EXPECT_EQ(ApilDecodeReadPropCondAck(ack.data(), ack.size(), &result), APIL_RV_TOO_SMALL);
    lists[0].Count = 2;
    // Two whole objects one after the other, against a result with room for one list.
    Bytes twice = ack;
    twice.insert(twice.end(), ack.begin(), ack.end());
    EXPECT_EQ(ApilDecodeReadPropCondAck(twice.data(), twice.size(), &result), APIL_RV_TOO_SMALL);
    lists[0].Count = 2;
    // One octet short, so the closing 1F of the property list is missing.
    EXPECT_EQ(ApilDecodeReadPropCondAck(ack.data(), ack.size() - 1, &result), APIL_RV_MALFORMED);
    // No octets at all is valid here and means that no object met the criteria.
    const Bytes none;
    ASSERT_EQ(ApilDecodeReadPropCondAck(none.data(), 0, &result), APIL_RV_OK);
    EXPECT_EQ(+result.Count, 0u);
}

TEST(ServiceAcks, PrivateTransferResultBlock) {
    uint8_t block[4]{};
    PELORIX_PT_INFO result{0, 0, 0, block, sizeof block, 0};
    // 0A 01 04 is 260 and 19 01 the service number. The block is delivered without its tags 2E and
    // 2F, so its length is 2.
    const Bytes ack = Hex("0A 01 04 19 01 2E 21 05 2F");
    ASSERT_EQ(ApilDecodePrivateTransfer(ack.data(), ack.size(), &result), APIL_RV_OK);
    EXPECT_EQ(+result.VendorID, 260u);
    EXPECT_EQ(+result.ServiceNumber, 1u);
    EXPECT_EQ(+result.ParametersPresent, 1);
    EXPECT_EQ(+result.ParametersLength, 2u);
    EXPECT_EQ(block[1], 0x05);

    // The block has two octets and the room is one. The call fails, yet it copies what fits and
    // reports the full length, so a caller can come back with enough room.
    result.ParametersSize = 1;
    // Cleared so that the 21 checked below must have been copied by this call.
    block[0] = 0;
    EXPECT_EQ(ApilDecodePrivateTransfer(ack.data(), ack.size(), &result), APIL_RV_CALLER_TOO_SMALL);
    EXPECT_EQ(+result.ParametersLength, 2u);
    EXPECT_EQ(block[0], 0x21) << "the first part is copied";

    // The block is optional. Its absence has to reset the presence flag, as the record still holds
    // 1 from the earlier answers.
    const Bytes bare = Hex("0A 01 04 19 01");
    ASSERT_EQ(ApilDecodePrivateTransfer(bare.data(), bare.size(), &result), APIL_RV_OK);
    EXPECT_EQ(+result.ParametersPresent, 0);
    // In turn: no service number, a block that is never closed, tag 2 as a plain value where an
    // opening tag belongs, and an octet after the closing tag.
    for (const char* bad : {"0A 01 04", "0A 01 04 19 01 2E 21 05", "0A 01 04 19 01 29 00",
                            "0A 01 04 19 01 2E 2F 00"}) {
        const Bytes b = Hex(bad);
        EXPECT_EQ(ApilDecodePrivateTransfer(b.data(), b.size(), &result), APIL_RV_MALFORMED) << bad;
    }
}

} // namespace
