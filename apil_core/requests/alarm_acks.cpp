// Decoders of the GetAlarmSummary, GetEnrollmentSummary and
// GetEventInformation ACKs. Every summary is read by its tags, whatever the
// length of its values.
#include <algorithm>

#include "answer_reader.h"
#include "apil_rv.h"
#include "request_fields.h"
#include "service_acks.h"

namespace {

using apil::application;
using apil::context;
using apil::flagged;

// Turns the content of three list answers into arrays owned by the caller. Tables of field offsets
// drive ApilTakeFields, which fills one zeroed record at a time; read_summaries loops over the
// flat lists, while event summaries go through read_event_summary because two of their groups are
// enclosed in tags. One cursor is handed by reference through the helpers, so their calls must
// follow the order of the tags in the answer. Summaries beyond the capacity are still decoded and
// counted, so the caller learns the full number.
#define AT(record, field) offsetof(record, field)

constexpr apil::Field kAlarmSummary[] = {
    application(PELORIX_DT_OBJECT_ID, AT(PELORIX_ALARM_SUMMARY, ObjectID)),
    application(PELORIX_DT_ENUMERATED, AT(PELORIX_ALARM_SUMMARY, State)),
    application(PELORIX_DT_BIT_STRING, AT(PELORIX_ALARM_SUMMARY, Acked)),
};

// BACnet lets a summary leave out its notification class, which is why NotClass alone is paired
// with a second offset, ContainsNotClass.
constexpr apil::Field kEnrollmentSummary[] = {
    application(PELORIX_DT_OBJECT_ID, AT(PELORIX_ENRL_SUMMARY, ObjectID)),
    application(PELORIX_DT_ENUMERATED, AT(PELORIX_ENRL_SUMMARY, EventType)),
    application(PELORIX_DT_ENUMERATED, AT(PELORIX_ENRL_SUMMARY, EventState)),
    application(apil::kUnsigned8, AT(PELORIX_ENRL_SUMMARY, Priority)),
    flagged(application(PELORIX_DT_UNSIGNED, AT(PELORIX_ENRL_SUMMARY, NotClass)),
            AT(PELORIX_ENRL_SUMMARY, ContainsNotClass)),
};

// The event summary is split into four tables because groups [3] and [6] stand between opening and
// closing tags that read_enclosed_fields has to consume itself.
constexpr apil::Field kEventHead[] = {
    context(0, PELORIX_DT_OBJECT_ID, AT(PELORIX_EVENT_SUMM, ObjectID)),
    context(1, PELORIX_DT_ENUMERATED, AT(PELORIX_EVENT_SUMM, State)),
    context(2, PELORIX_DT_BIT_STRING, AT(PELORIX_EVENT_SUMM, AckedTrans)),
};
constexpr apil::Field kEventStamps[] = {
    application(PELORIX_DT_TIME_STAMP, AT(PELORIX_EVENT_SUMM, Stamp[0])),
    application(PELORIX_DT_TIME_STAMP, AT(PELORIX_EVENT_SUMM, Stamp[1])),
    application(PELORIX_DT_TIME_STAMP, AT(PELORIX_EVENT_SUMM, Stamp[2])),
};
constexpr apil::Field kEventMiddle[] = {
    context(4, PELORIX_DT_ENUMERATED, AT(PELORIX_EVENT_SUMM, NotifyType)),
    context(5, PELORIX_DT_BIT_STRING, AT(PELORIX_EVENT_SUMM, Enable)),
};
constexpr apil::Field kEventPriorities[] = {
    application(PELORIX_DT_UNSIGNED, AT(PELORIX_EVENT_SUMM, Priority[0])),
    application(PELORIX_DT_UNSIGNED, AT(PELORIX_EVENT_SUMM, Priority[1])),
    application(PELORIX_DT_UNSIGNED, AT(PELORIX_EVENT_SUMM, Priority[2])),
};

// A run of summaries to the end of the answer, each read into a record of
// its own and kept while the capacity lasts.
template <typename Summary>
APIL_RV read_summaries(const uint8_t* data, uint32_t length, std::span<const apil::Field> fields,
                       Summary* array, uint32_t capacity, uint32_t* count) {
    IO_READER r{data, length};
    uint32_t n = 0;
    // Counting goes on once the array is full: with capacity 2 and five summaries, two are stored
    // and *count becomes 5. A malformed summary leaves *count untouched, although earlier elements
    // may already have been written.
    for (; r.avail > 0; ++n) {
        Summary summary{};
        if (ApilTakeFields(r, fields, &summary, sizeof summary) != APIL_RV_OK)
            return APIL_RV_MALFORMED;
        if (n < capacity)
            array[n] = summary;
    }
    *count = n;
    return APIL_RV_OK;
}

bool read_enclosed_fields(IO_READER& r, uint32_t context, std::span<const apil::Field> fields,
                          PELORIX_EVENT_SUMM& summary) {
    return ApilReadOpening(r, context) &&
           ApilTakeFields(r, fields, &summary, sizeof summary) == APIL_RV_OK &&
           ApilReadClosing(r, context);
}

bool read_event_summary(IO_READER& r, PELORIX_EVENT_SUMM& summary) {
    return ApilTakeFields(r, kEventHead, &summary, sizeof summary) == APIL_RV_OK &&
           read_enclosed_fields(r, 3, kEventStamps, summary) &&
           ApilTakeFields(r, kEventMiddle, &summary, sizeof summary) == APIL_RV_OK &&
           read_enclosed_fields(r, 6, kEventPriorities, summary);
}

// [1] more-events, a context boolean of one content octet, ends the answer.
bool read_more_events(IO_READER& r, BYTE* more) {
    // 0x19 is 1 << 4 | 0x08 | 1: tag number 1, context class, length 1. Requiring exactly two
    // octets also rejects anything that follows the flag.
    if (r.avail != 2 || r.next[0] != 0x19 || r.next[1] > 1)
        return false;
    *more = r.next[1];
    r.avail = 0;
    return true;
}

} // namespace

APIL_RV ApilDecodeAlarmSummaryAck(const uint8_t* data, uint32_t length,
                                  PELORIX_ALARM_SUMMARY* array, uint32_t capacity,
                                  uint32_t* count) {
    return read_summaries(data, length, kAlarmSummary, array, capacity, count);
}

APIL_RV ApilDecodeEnrollmentSummaryAck(const uint8_t* data, uint32_t length,
                                       PELORIX_ENRL_SUMMARY* array, uint32_t capacity,
                                       uint32_t* count) {
    return read_summaries(data, length, kEnrollmentSummary, array, capacity, count);
}

APIL_RV ApilDecodeEventInformationAck(const uint8_t* data, uint32_t length,
                                      PELORIX_EVENT_INFO_ACK* result) {
    IO_READER r{data, length};
    if (!ApilReadOpening(r, 0))
        return APIL_RV_MALFORMED;
    uint32_t n = 0;
    // An empty list shows its closing tag at once and gives n = 0. A truncated one cannot loop on:
    // with no octets left, read_event_summary fails at the latest at its first opening tag.
    for (; !ApilNextIs(r, 0, 7); ++n) {
        PELORIX_EVENT_SUMM summary{};
        if (!read_event_summary(r, summary))
            return APIL_RV_MALFORMED;
        // Count is the caller's input, the room in Summary, and stays unchanged; the total goes to
        // ActualCount.
        if (n < result->Count)
            result->Summary[n] = summary;
    }
    BYTE more = 0;
    if (!ApilReadClosing(r, 0) || !read_more_events(r, &more))
        return APIL_RV_MALFORMED;
    // Set only after the whole answer has been read. Without the clamp a total of 65537 would be
    // cast to 1; with it the caller sees 65535.
    result->ActualCount = static_cast<WORD>(std::min<uint32_t>(n, UINT16_MAX));
    result->MoreFlag = more;
    return APIL_RV_OK;
}
