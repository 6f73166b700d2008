// WritePropertyMultiple for local devices: after the application's hook,
// the writes go in request order as WriteProperty requests the device sends
// itself, so that the hooks, callbacks and checks of WriteProperty apply;
// the first that fails ends the request.
#include <algorithm>
#include <vector>

#include "answer_reader.h"
#include "apil_codec.h"
#include "codec_contained.h"
#include "handler_steps.h"
#include "object_database.h"
#include "request_encoders.h"
#include "request_writer.h"
#include "self_requests.h"
#include "server_handlers.h"

namespace {

// The value's context tag. The reader, the measuring pass and the decoding pass all use it, so it
// has to stay the same in the three.
constexpr uint32_t kValueTag = 2;

// One write as read from the request. The two passes for the hook's record work from value.at and
// value.avail; the WriteProperty request takes value.value and value.length.
struct Write {
    uint32_t property;
    int32_t index;
    ApilEnclosedValue value;
    int32_t priority; // -1 none
};

using WriteAccess = ApilAccessSpecification<Write>;

// A priority outside 1..16 stands as this one, which the request is
// rejected for once it has been read whole.
constexpr int32_t kPriorityOutOfRange = 0;

// [3] priority.
bool read_priority(IO_READER& r, int32_t* priority) {
    // An absent priority is no error: the result is true and the priority stays -1.
    uint32_t value = 0;
    *priority = -1;
    if (!ApilNextIs(r, 3))
        return true;
    if (!ApilReadContextUnsigned(r, 3, &value))
        return false;
    // The clamp keeps a huge number from turning negative in the cast. 0xFFFFFFFF would become -1
    // and pass for no priority; clamped it is 255, which fails the range check and is stored as 0.
    const auto number = static_cast<int32_t>(std::min(value, 0xFFu));
    *priority = ApilIsWritePriority(number) ? number : kPriorityOutOfRange;
    // True even for a number out of range, so that reading goes on and a malformed tag further
    // along is still answered with Reject invalid-tag first.
    return true;
}

bool priority_out_of_range(const std::vector<WriteAccess>& specs) {
    return std::any_of(specs.begin(), specs.end(), [](const WriteAccess& s) {
        return std::any_of(s.items.begin(), s.items.end(),
                           [](const Write& w) { return w.priority == kPriorityOutOfRange; });
    });
}

// [0] property, [1] index, [2] value, [3] priority of a property value.
bool read_write(IO_READER& r, Write& w) {
    // Property and value are required, index and priority may be absent. The fields are taken
    // strictly in tag order.
    if (!ApilReadContextUnsigned(r, 0, &w.property) || !ApilReadOptionalIndex(r, 1, &w.index))
        return false;
    return ApilReadEnclosedValue(r, kValueTag, &w.value) && read_priority(r, &w.priority);
}

// Both passes over a value must name the same owner, since the size measured for it is the room
// its decoding gets.
apil::ValueOwner owner_of(const WriteAccess& s, const Write& w) {
    return apil::ValueOwner{s.object.Type, w.property, w.index};
}

// The hook's record: the specifications, every write with its value
// decoded, and the values' storage. A record that cannot be had, or a
// value that fails on the second pass, is answered with Reject other.
uint32_t offer_write(uint32_t tsm, TSM_INFO* info, const std::vector<WriteAccess>& specs,
                     TL_BUFFER* b) {
    // Without a hook nothing is measured or decoded here, so a value that cannot be measured draws
    // the Reject below only when a hook is set.
    if (ApilConfHook(info->service_choice) == nullptr)
        return kApilGoOn;
    // The first pass adds up the room the record needs, before any storage is asked for.
    size_t items = 0;
    uint32_t bodies = 0;
    for (const WriteAccess& s : specs) {
        for (const Write& w : s.items) {
            uint32_t used = 0, body = 0;
            if (apil::measure_contained(owner_of(s, w), w.value.at, w.value.avail, kValueTag, &used,
                                        &body) != APIL_RV_OK)
                return ApilAnswerReason(b, HIGH_REQ_REJECT, PLX_REJECT_UNDEFINED_ENUMERATION);
            bodies += body;
            ++items;
        }
    }
    // The storage is one block: the lists, then the items of all lists, then the decoded bodies.
    // Two specifications with 1 and 2 writes take 2 lists, 3 items and the sum of three bodies.
    const auto lists_size = static_cast<uint32_t>(specs.size() * sizeof(PELORIX_WPM_HOOK_LIST));
    const auto items_size = static_cast<uint32_t>(items * sizeof(PELORIX_WPM_ITEM));
    // The second pass, run on storage of the size given to ApilOfferedWith. It captures locals by
    // reference and so must not outlive this call.
    auto fill = [&](PELORIX_WPM_HOOK_INFO& record, uint8_t* storage, TL_BUFFER* out) {
        auto* lists = reinterpret_cast<PELORIX_WPM_HOOK_LIST*>(storage);
        auto* item = reinterpret_cast<PELORIX_WPM_ITEM*>(storage + lists_size);
        // One cursor serves all values and is limited to the measured total.
        ApilCursor area{storage + lists_size + items_size, bodies};
        for (size_t i = 0; i < specs.size(); ++i) {
            const auto count = static_cast<DWORD>(specs[i].items.size());
            // item stands at the first write of this specification, and the inner loop moves it
            // on. With 2 writes and then 1, the lists point at items 0 and 2. An empty
            // specification gets count 0.
            lists[i] = PELORIX_WPM_HOOK_LIST{specs[i].object, count, item};
            for (const Write& w : specs[i].items) {
                *item = PELORIX_WPM_ITEM{w.property, w.index, {}, w.priority};
                // The body goes to the shared area, while the item itself holds the value's
                // description.
                if (apil::decode_contained(owner_of(specs[i], w), w.value.at, w.value.avail,
                                           kValueTag, &item->Value, &area) != APIL_RV_OK)
                    return ApilAnswerReason(out, HIGH_REQ_REJECT, PLX_REJECT_OTHER);
                ++item;
            }
        }
        // The list can be set only here, because the storage did not exist when params was made
        // with a null one.
        record.List = lists;
        return kApilGoOn;
    };
    const PELORIX_WPM_HOOK_INFO params{static_cast<DWORD>(specs.size()), nullptr};
    const uint32_t answer =
        ApilOfferedWith(tsm, info, params, b, lists_size + items_size + bodies, fill);
    // An Error of this service has to name the write that failed, and nothing here tells which one
    // that would be, so Reject stands in for it.
    return answer == HIGH_REQ_ERROR ? ApilAnswerReason(b, HIGH_REQ_REJECT, PLX_REJECT_OTHER)
                                    : answer;
}

// WritePropertyMultiple-Error: [0] the error's class and code, [1] the
// object, property and index of the write that failed.
uint32_t failed_write(const WriteAccess& s, const Write& w, const uint8_t* error, uint32_t length,
                      uint32_t tsm, TSM_INFO* info, TL_BUFFER* b) {
    // From here b takes the answer in place of the request. Only the object, property and index
    // are used, which are plain fields of the specifications, and the error octets, which the
    // caller holds apart.
    if (!ApilEnsureAnswerRoom(tsm, info, b))
        return ApilAnswerReason(b, HIGH_REQ_REJECT, PLX_REJECT_OTHER);
    ApilWriter out = ApilMakeWriter(b->data, b->capacity);
    // The chain stops at the first part that does not fit; b->length is set only when all of it
    // did.
    const bool ok = ApilPutOpening(out, 0) && ApilPutOctets(out, error, length) &&
                    ApilPutClosing(out, 0) && ApilPutOpening(out, 1) &&
                    ApilPutContextObjectId(out, 0, s.object) &&
                    ApilPutContextUnsigned(out, 1, w.property) &&
                    ApilPutOptionalIndex(out, 2, w.index) && ApilPutClosing(out, 1);
    if (!ok)
        return ApilAnswerTooLong(info, b);
    b->length = out.length;
    return HIGH_REQ_ERROR;
}

// TimedOut is kept apart from Failed because the handler answers it with an Abort when it befalls
// the first write.
enum class WriteOutcome { Done, Failed, TimedOut };

// One write by the device itself; the error's octets when it failed.
WriteOutcome write_one(const TSM_INFO& info, const WriteAccess& s, const Write& w,
                       std::vector<uint8_t>& error) {
    // The value goes on in its encoded form; the copy decoded for the hook plays no part in the
    // write.
    const ApilWriteRequest request{s.object,      w.property,     w.index,
                                   w.value.value, w.value.length, w.priority};
    TL_BUFFER a{};
    const APIL_RV rv = ApilAskItself(info, PLX_CONF_WRITE_PROPERTY, &request, &a);
    PELORIX_ERROR_TYPE pair{};
    uint32_t used = 0;
    // Failed is the starting point: a refusal without a readable class and code leaves error as
    // the caller filled it.
    WriteOutcome outcome = WriteOutcome::Failed;
    // Of an error answer only the octets of class and code are kept, used of them, and they are
    // copied before the buffer is freed below.
    if (rv == APIL_RV_OK)
        outcome = WriteOutcome::Done;
    else if (rv == APIL_RV_TERM_ERROR &&
             ApilDecodeErrorClassCode(a.data, a.length, &pair, &used) == APIL_RV_OK)
        error.assign(a.data, a.data + used);
    else if (rv == APIL_RV_NO_CONFIRMATION || rv == APIL_RV_SEGMENT_TIMEOUT)
        outcome = WriteOutcome::TimedOut;
    TlBufferFree(&a);
    return outcome;
}

} // namespace

// The checks run from the cheapest to the hook, and no write starts before the whole request has
// passed them. Writes already done when a later one fails are not undone.
uint32_t ApilHandleWritePropertyMultiple(uint32_t tsm, TL_BUFFER* b, TSM_INFO* info) {
    std::vector<WriteAccess> specs;
    if (!ApilReadAccessSpecifications(*b, specs, read_write))
        return ApilAnswerReason(b, HIGH_REQ_REJECT, PLX_REJECT_INVALID_TAG);
    // all_of is also true of an empty vector, so a request with no specifications is rejected too.
    // One empty specification beside another that holds a write passes.
    if (std::all_of(specs.begin(), specs.end(), [](const auto& s) { return s.items.empty(); }))
        return ApilAnswerReason(b, HIGH_REQ_REJECT, PLX_REJECT_MISSING_REQUIRED_PARAMETER);
    if (priority_out_of_range(specs))
        return ApilAnswerReason(b, HIGH_REQ_REJECT, PLX_REJECT_PARAMETER_OUT_OF_RANGE);
    // Anything but kApilGoOn is a finished answer, from the hook or from a failed record, and no
    // write is made.
    if (const uint32_t answer = offer_write(tsm, info, specs, b); answer != kApilGoOn)
        return answer;
    bool first = true;
    for (const WriteAccess& s : specs) {
        for (const Write& w : s.items) {
            // The default error, services and other, in the encoding failed_write copies out: 0x91
            // is the application tag of an enumerated value of one octet. write_one replaces it
            // when the device gave its own error.
            std::vector<uint8_t> error{0x91, PLX_ERR_CLASS_SERVICES, 0x91, PLX_ERR_OTHER};
            const WriteOutcome outcome = write_one(*info, s, w, error);
            // While no write has been confirmed, a timeout aborts the request. After one success
            // it is reported as an error instead, with the default class and code, so that the
            // client learns which write was not confirmed.
            if (outcome == WriteOutcome::TimedOut && first)
                return ApilAnswerReason(b, HIGH_REQ_ABORT_SRV, PLX_ABORT_OTHER);
            if (outcome != WriteOutcome::Done)
                return failed_write(s, w, error.data(), static_cast<uint32_t>(error.size()), tsm,
                                    info, b);
            first = false;
        }
    }
    // b still has the request's length; zero makes the answer an acknowledgement without content.
    b->length = 0;
    return HIGH_REQ_CONF_SERV_RESPONSE;
}
