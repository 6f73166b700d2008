// Services a local device serves only through the application's hooks:
// AcknowledgeAlarm, GetEnrollmentSummary, DeleteObject, LifeSafetyOperation
// and GetEventInformation, each decoded for its hook and refused as
// unrecognized without one.
#include <vector>

#include "alarm_fields.h"
#include "handler_steps.h"
#include "request_fields.h"
#include "server_handlers.h"
#include "text_message_reader.h"

namespace {

uint32_t rejected(TL_BUFFER* b) {
    return ApilAnswerReason(b, HIGH_REQ_REJECT, PLX_REJECT_INVALID_TAG);
}

template <typename Info>
bool take(IO_READER& r, std::span<const apil::Field> fields, Info& record) {
    return ApilTakeFields(r, fields, &record, sizeof record) == APIL_RV_OK;
}

// [4] the priority filter: its lowest and highest priority.
bool read_priority_filter(IO_READER& r, PELORIX_ENRL_FILTER& filter) {
    constexpr uint32_t kLargestPriority = 0xFF;
    if (!ApilNextIs(r, 4, 6))
        return true;
    uint32_t low = 0, high = 0;
    if (!ApilReadOpening(r, 4) || !ApilReadContextUnsigned(r, 0, &low) ||
        !ApilReadContextUnsigned(r, 1, &high) || !ApilReadClosing(r, 4) || low > kLargestPriority ||
        high > kLargestPriority)
        return false;
    filter.MinPriority = static_cast<BYTE>(low);
    filter.MaxPriority = static_cast<BYTE>(high);
    filter.Mask |= PELORIX_ENRL_PRIORITY;
    return true;
}

} // namespace

// [0] process, [1] object, [2] event state, [3] time stamp, [4]
// acknowledgment source, [5] time of acknowledgment.
uint32_t ApilHandleAcknowledgeAlarm(uint32_t tsm, TL_BUFFER* b, TSM_INFO* info) {
    PELORIX_ACK_ALARM ack{};
    std::vector<uint8_t> storage = ApilTextStorage(*b, 1);
    ApilCursor into{storage.data(), static_cast<uint32_t>(storage.size())};
    IO_READER r{b->data, b->length};
    uint32_t set = 0;
    const void* source = nullptr;
    if (!take(r, apil::kAckAlarmHead, ack) || !ApilReadContextText(r, 4, into, &set, &source) ||
        !take(r, apil::kAckAlarmTail, ack) || r.avail != 0)
        return rejected(b);
    ack.ParamNameType = set;
    ack.AckSource = source;
    return ApilHookOnly(tsm, info, ack, b, storage);
}

// [0] acknowledgment filter, then the optional filters: [1] recipient, [2]
// event state, [3] event type, [4] priority, [5] notification class.
uint32_t ApilHandleGetEnrollmentSummary(uint32_t tsm, TL_BUFFER* b, TSM_INFO* info) {
    PELORIX_ENRL_FILTER filter{};
    IO_READER r{b->data, b->length};
    if (!take(r, apil::kEnrollmentHead, filter) || !read_priority_filter(r, filter) ||
        !take(r, apil::kEnrollmentTail, filter) || r.avail != 0)
        return rejected(b);
    return ApilHookOnly(tsm, info, filter, b);
}

// The object identifier, application-tagged, alone.
uint32_t ApilHandleDeleteObject(uint32_t tsm, TL_BUFFER* b, TSM_INFO* info) {
    static constexpr apil::Field kObject[] = {apil::application(PELORIX_DT_OBJECT_ID, 0)};
    PELORIX_OBJECT_ID object{};
    IO_READER r{b->data, b->length};
    if (!take(r, kObject, object) || r.avail != 0)
        return rejected(b);
    return ApilHookOnly(tsm, info, object, b);
}

// [0] process, [1] requesting source, [2] request, [3] optional object.
uint32_t ApilHandleLifeSafetyOperation(uint32_t tsm, TL_BUFFER* b, TSM_INFO* info) {
    PELORIX_LSI operation{};
    std::vector<uint8_t> storage = ApilTextStorage(*b, 1);
    ApilCursor into{storage.data(), static_cast<uint32_t>(storage.size())};
    IO_READER r{b->data, b->length};
    uint32_t process = 0, set = 0;
    const void* source = nullptr;
    if (!ApilReadContextUnsigned(r, 0, &process) ||
        !ApilReadContextText(r, 1, into, &set, &source) ||
        !take(r, apil::kLifeSafetyTail, operation) || r.avail != 0)
        return rejected(b);
    operation.ProcessID = process;
    operation.CharacterSet = set;
    operation.ReqSource = source;
    return ApilHookOnly(tsm, info, operation, b, storage);
}

// [0] the optional last object received.
uint32_t ApilHandleGetEventInformation(uint32_t tsm, TL_BUFFER* b, TSM_INFO* info) {
    PELORIX_EII request{};
    IO_READER r{b->data, b->length};
    if (!take(r, apil::kEventInformation, request) || r.avail != 0)
        return rejected(b);
    return ApilHookOnly(tsm, info, request, b);
}
