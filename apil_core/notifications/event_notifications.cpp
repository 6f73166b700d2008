// ConfirmedEventNotification and UnconfirmedEventNotification for the hooks:
// the request is decoded into one record {head, PELORIX_EVENT_INFO, its
// mandatory and conditional parts, the message text, the storage of the
// event values}, sized by a first walk over the request. A notification
// whose event values do not decode is refused whole: the hook never sees
// a record with parts missing.
#include <cstring>

#include "answer_reader.h"
#include "apil_codec.h"
#include "codec_primitives.h"
#include "device_table.h"
#include "notification_filter.h"
#include "notification_parameters.h"
#include "osa.h"
#include "tag_lengths.h"

namespace {

constexpr uint32_t kMaxPriority = 255;
// The event values of a conditional part without them: no choice.
constexpr DWORD kNoEventValues = 0xFFFFFFFF;

#pragma pack(push, 1)
struct EventRecord {
    ApilHookHead head;
    PELORIX_EVENT_INFO info;
    PELORIX_EN_MANDATORY mandatory;
    PELORIX_EN_COND cond;
};
#pragma pack(pop)

// The fields as walked, with the places and sizes of the parts of variable
// size.
struct EventRequest {
    PELORIX_EVENT_INFO info{};
    PELORIX_EN_MANDATORY mandatory{};
    PELORIX_EN_COND cond{};
    bool conditional = false;
    const uint8_t* text = nullptr;
    uint32_t text_length = 0;
    uint32_t text_size = 0;
    const uint8_t* values = nullptr;
    uint32_t values_length = 0;
    uint32_t values_size = 0;
};

using EventOutcome = ApilNotificationOutcome;

EventOutcome outcome_of(APIL_RV rv) {
    if (rv == APIL_RV_OK)
        return EventOutcome::Decoded;
    if (rv == APIL_RV_INVALID_ARGUMENT)
        return EventOutcome::InconsistentParameters;
    if (rv == APIL_RV_MALFORMED)
        return EventOutcome::InvalidTag;
    return EventOutcome::UndefinedEnumeration;
}

// A field decoded by its row from inside opening and closing tag n.
bool read_enclosed_row(IO_READER& r, uint32_t n, int32_t code, void* out, uint32_t size) {
    const uint8_t* inner = nullptr;
    uint32_t length = 0, used = 0;
    if (!ApilReadEnclosed(r, n, &inner, &length))
        return false;
    ApilCursor dest{static_cast<uint8_t*>(out), size};
    return ApilFindDatatype(code)->decode(inner, length, &used, nullptr, &dest) == APIL_RV_OK &&
           used == length;
}

bool read_mandatory(IO_READER& r, EventRequest& e) {
    // The records are packed: each field is read into an aligned local first.
    PELORIX_EN_MANDATORY& m = e.mandatory;
    uint32_t process = 0, not_class = 0, priority = 0, event_type = 0;
    PELORIX_TIME_STAMP stamp{};
    if (!ApilReadContextUnsigned(r, 0, &process) ||
        !ApilReadContextObjectId(r, 1, &e.info.InitDevice) ||
        !ApilReadContextObjectId(r, 2, &e.info.InitObject) ||
        !read_enclosed_row(r, 3, PELORIX_DT_TIME_STAMP, &stamp, sizeof stamp) ||
        !ApilReadContextUnsigned(r, 4, &not_class) || !ApilReadContextUnsigned(r, 5, &priority) ||
        priority > kMaxPriority || !ApilReadContextUnsigned(r, 6, &event_type))
        return false;
    m.ProcessID = process;
    m.NotClass = not_class;
    m.EventType = event_type;
    m.Stamp = stamp;
    m.Priority = static_cast<BYTE>(priority);
    return true;
}

// The optional message text [7]: its octets, measured.
bool read_text(IO_READER& r, EventRequest& e) {
    e.info.MessageTextType = -1;
    if (!ApilNextIs(r, 7))
        return true;
    const uint32_t whole = ApilElementLength(r.next, r.avail);
    e.text_size = apil::size_string(r.next, whole);
    if (whole == 0 || e.text_size == 0)
        return false;
    e.text = r.next;
    e.text_length = whole;
    r.next += whole;
    r.avail -= whole;
    return true;
}

// Ack-required [9] and from-state [10] go with alarm and event
// notifications; to-state [11] makes the conditional part.
bool read_conditional(IO_READER& r, EventRequest& e) {
    uint32_t ack = 0, from_state = 0, to_state = 0; // read aligned: the record is packed
    if (ApilNextIs(r, 9) && (!ApilReadContextUnsigned(r, 9, &ack) || ack > 1))
        return false;
    if (ApilNextIs(r, 10) && !ApilReadContextUnsigned(r, 10, &from_state))
        return false;
    e.cond.AckRequired = static_cast<BYTE>(ack);
    e.cond.FromState = from_state;
    e.conditional = ApilNextIs(r, 11);
    if (e.conditional && !ApilReadContextUnsigned(r, 11, &to_state))
        return false;
    e.cond.ToState = to_state;
    return true;
}

// The event values [12]: one choice of notification parameters inside
// opening and closing tag 12.
EventOutcome read_values(IO_READER& r, EventRequest& e) {
    e.cond.Values.Tag = kNoEventValues;
    if (!ApilNextIs(r, 12, 6))
        return EventOutcome::Decoded;
    if (!e.conditional || !ApilReadOpening(r, 12))
        return EventOutcome::InvalidTag;
    uint32_t used = 0;
    const APIL_RV rv = ApilNotificationParametersSize(e.info.InitObject.Type, r.next, r.avail,
                                                      &used, &e.values_size);
    if (rv != APIL_RV_OK)
        return outcome_of(rv);
    e.values = r.next;
    e.values_length = used;
    r.next += used;
    r.avail -= used;
    return ApilReadClosing(r, 12) ? EventOutcome::Decoded : EventOutcome::InvalidTag;
}

EventOutcome walk(const TL_BUFFER& request, EventRequest& e) {
    IO_READER r{request.data, request.length};
    uint32_t notify_type = 0;
    if (!read_mandatory(r, e))
        return EventOutcome::InvalidTag;
    if (!ApilIsObjectTypeAccepted(e.info.InitDevice.Type) ||
        !ApilIsObjectTypeAccepted(e.info.InitObject.Type))
        return EventOutcome::UnsupportedObjectType;
    if (!read_text(r, e) || !ApilReadContextUnsigned(r, 8, &notify_type) || !read_conditional(r, e))
        return EventOutcome::InvalidTag;
    e.mandatory.NotifyType = notify_type;
    const EventOutcome outcome = read_values(r, e);
    if (outcome != EventOutcome::Decoded)
        return outcome;
    return r.avail == 0 ? EventOutcome::Decoded : EventOutcome::InvalidTag;
}

// The text and the event values into the record's storage.
EventOutcome fill(EventRecord& rec, const EventRequest& e, uint8_t* storage) {
    if (e.text != nullptr) {
        ApilCursor text{storage, e.text_size};
        uint32_t used = 0, set = 0;
        if (ApilDecodeStringOfAnySet(e.text, e.text_length, &used, &set, &text) != APIL_RV_OK)
            return EventOutcome::InvalidTag;
        rec.info.MessageTextType = static_cast<int32_t>(set);
        rec.info.MessageText = storage;
    }
    if (e.values == nullptr)
        return EventOutcome::Decoded;
    const ApilNotifWriter writer{&rec.cond.Values, sizeof rec.cond.Values};
    return outcome_of(ApilDecodeNotificationParameters(e.info.InitObject.Type, e.values,
                                                       e.values_length, nullptr, writer,
                                                       storage + e.text_size, e.values_size));
}

EventOutcome decode_event(const TL_BUFFER& request, const TSM_INFO& info, void** record) {
    EventRequest e;
    EventOutcome outcome = walk(request, e);
    if (outcome != EventOutcome::Decoded)
        return outcome;
    const uint32_t storage = e.text_size + e.values_size;
    auto* rec = static_cast<EventRecord*>(OSAAlloc(sizeof(EventRecord) + storage));
    if (rec == nullptr)
        return EventOutcome::NoMemory;
    ApilFillHookHead(&rec->head, info);
    rec->info = e.info;
    rec->mandatory = e.mandatory;
    rec->cond = e.cond;
    rec->info.MandParams = &rec->mandatory;
    rec->info.CondParams = e.conditional ? &rec->cond : nullptr;
    outcome = fill(*rec, e, reinterpret_cast<uint8_t*>(rec + 1));
    if (outcome != EventOutcome::Decoded) {
        OSAFree(rec);
        return outcome;
    }
    *record = rec;
    return outcome;
}

uint32_t event_process_id_of(const void* record) {
    return static_cast<const EventRecord*>(record)->mandatory.ProcessID;
}

void* event_info_of(void* record) {
    return &static_cast<EventRecord*>(record)->info;
}

} // namespace

const ApilNotificationKind kApilEventNotification = {decode_event, event_process_id_of,
                                                     event_info_of};
