// Confirmed services for local devices: ReadProperty answered from the
// database and DeviceCommunicationControl applied to the link, each after
// the application's hook.
#include <cstring>
#include <string>

#include "answer_reader.h"
#include "apil_codec.h"
#include "apil_rv.h"
#include "core_state.h"
#include "property_storage.h"
#include "server_handlers.h"

namespace {

// Reasons, classes and codes of the answers.
constexpr uint8_t kRejectInvalidTag = 4;
constexpr uint8_t kRejectOutOfRange = 6;
constexpr uint8_t kAbortBufferOverflow = 1;
constexpr uint8_t kAbortPreempted = 3;
constexpr uint8_t kAbortNoSegmentation = 4;
constexpr uint8_t kClassObject = 1;
constexpr uint8_t kClassProperty = 2;
constexpr uint8_t kClassResources = 3;
constexpr uint8_t kClassSecurity = 4;
constexpr uint8_t kClassServices = 5;
constexpr uint8_t kCodeOther = 0;
constexpr uint8_t kCodePasswordFailure = 26;
constexpr uint8_t kCodeReadAccessDenied = 27;
constexpr uint8_t kCodeServiceRequestDenied = 29;
constexpr uint8_t kCodeUnknownObject = 31;
constexpr uint8_t kCodeUnsupportedObjectType = 36;
constexpr uint8_t kCodeInvalidArrayIndex = 42;
constexpr uint32_t kLargestIndex = 0x7FFFFFFF;
constexpr uint32_t kTrendLog = 20;
constexpr uint32_t kLogBuffer = 131;
constexpr uint32_t kNoPassword = 0xFFFFFFFF;

// The answer in the request's buffer.
uint32_t error(TL_BUFFER* b, uint8_t cls, uint8_t code) {
    // 0x91 is the application tag of an enumerated value of one octet, so class 2 with code 42
    // becomes 91 02 91 2A. This overwrites the start of the request, so callers must be done
    // reading it.
    const uint8_t octets[4] = {0x91, cls, 0x91, code};
    std::memcpy(b->data, octets, sizeof octets);
    b->length = sizeof octets;
    return HIGH_REQ_ERROR;
}

uint32_t reason(TL_BUFFER* b, uint32_t code, uint8_t why) {
    b->data[0] = why;
    b->length = 1;
    return code;
}

uint32_t error_from_area(TL_BUFFER* b, const uint8_t area[4]) {
    return error(b, area[1], area[3]);
}

// A record's pointers into itself follow it into the hook's copy.
template <typename Info> void relocate(Info&, const Info&) {}

// A DBCS password area begins with a descriptor whose String points further into the same area.
// After a plain copy it still points into `from`, a local of the handler that is gone when a kept
// request returns. It is therefore moved to the same distance from to.Password: 16 octets in stays
// 16 octets in.
void relocate(PELORIX_DCC_INFO& to, const PELORIX_DCC_INFO& from) {
    PELORIX_DBCS_STRING text;
    std::memcpy(&text, to.Password, sizeof text);
    if (to.PasswordType != PELORIX_CHARSET_DBCS || text.String == nullptr)
        return;
    text.String = reinterpret_cast<const char*>(to.Password) +
                  (text.String - reinterpret_cast<const char*>(from.Password));
    std::memcpy(to.Password, &text, sizeof text);
}

// The hook of the service with its record (behind the head every hook
// record starts with): kept, handed back, or no record to be had.
enum class Offer { Kept, Back, NoMemory };

// A record is allocated only when the service has a hook. Its ownership follows ApilEndHook: on 0
// the request is kept and the record is not freed here; any other result frees it, and the handler
// goes on with its own params, not with the hook's copy.
template <typename Info> Offer offer(uint32_t tsm, TSM_INFO* info, const Info& params) {
    PelorixHookProc hook = ApilConfHook(info->service_choice);
    if (hook == nullptr)
        return Offer::Back;
#pragma pack(push, 1)
    struct Record {
        ApilHookHead head;
        Info info;
    };
#pragma pack(pop)
    auto* record = static_cast<Record*>(OSAAlloc(sizeof(Record)));
    if (record == nullptr)
        return Offer::NoMemory;
    std::memset(record, 0, sizeof *record);
    record->info = params;
    relocate(record->info, params);
    ApilSetHookRequest(tsm, &record->head, info);
    const uint32_t result = hook(tsm, &record->head.requester, &record->head.own, &record->info);
    if (ApilEndHook(tsm, result) == 0)
        return Offer::Kept;
    OSAFree(record);
    return Offer::Back;
}

// The first steps of every handler. The hook: kept, answered for lack of
// a record, or handed back (kGoOn).
constexpr uint32_t kGoOn = 0;

template <typename Info>
uint32_t offered(uint32_t tsm, TSM_INFO* info, const Info& params, TL_BUFFER* b) {
    switch (offer(tsm, info, params)) {
    case Offer::Kept:
        return APIL_IND_HELD;
    case Offer::NoMemory:
        return error(b, kClassResources, kCodeOther);
    default:
        return kGoOn;
    }
}

// Then the database, waited for at most its time-out (else Abort 3), and
// the local device the request was sent to (none: released unanswered).
uint32_t addressed_device(const ApilDataLock& lock, const TSM_INFO* info, TL_BUFFER* b,
                          ApilDeviceRecord** device) {
    if (!lock.held())
        return reason(b, HIGH_REQ_ABORT_SRV, kAbortPreempted);
    *device = ApilFindDeviceByAddress(&info->own_addr);
    return *device != nullptr ? kGoOn : APIL_IND_RELEASE;
}

// The object a request names on the device it was sent to; an error answer
// when there is none.
bool find_object(ApilDeviceRecord* device, const PELORIX_OBJECT_ID& id, TL_BUFFER* b,
                 ApilObjectRecord** object, uint32_t* answer) {
    if (id.Type >= APIL_OBJECT_TYPES) {
        *answer = error(b, kClassObject, kCodeUnsupportedObjectType);
        return false;
    }
    uint8_t packed[4];
    ApilPackObjectId(id.Type, id.InstNum, packed);
    *object = ApilFindObjectById(device, packed);
    if (*object == nullptr)
        *answer = error(b, kClassObject, kCodeUnknownObject);
    return *object != nullptr;
}

// The answer buffer grows to the largest answer the requester takes.
bool ensure_room(uint32_t tsm, TSM_INFO* info, TL_BUFFER* b) {
    if (b->capacity >= info->max_data)
        return true;
    TL_BUFFER bigger;
    if (!TlBufferAlloc(info->max_data, &bigger))
        return false;
    // The request's octets move along because answer_value keeps them as the head of the answer.
    // *b changes only after the transaction has accepted the new buffer; on failure the new one is
    // freed and b still describes the old.
    std::memcpy(bigger.data, b->data, b->length);
    bigger.length = b->length;
    if (!TlResetSrvTsmData(tsm, &bigger)) {
        TlBufferFree(&bigger);
        return false;
    }
    *b = bigger;
    return true;
}

// The stored value behind the request's own object, property and index
// octets, inside [3].
uint32_t answer_value(ApilObjectRecord* object, const PELORIX_READ_INFO& read, uint32_t head,
                      TSM_INFO* info, TL_BUFFER* b) {
    // Room for the opening and closing tags is required first, or capacity - head - 2 below would
    // wrap to a huge size.
    if (b->capacity < head + 2)
        return reason(b, HIGH_REQ_ABORT_SRV, kAbortNoSegmentation);
    uint8_t area[4] = {};
    uint32_t length = 0;
    const APIL_RV rv = ApilRetrievePropertyValue(
        object, read.PropID, read.Index, b->data + head + 1, b->capacity - head - 2, &length, area);
    if (rv == APIL_RV_CALLER_TOO_SMALL)
        return reason(b, HIGH_REQ_ABORT_SRV,
                      info->needs_segmentation != 0 ? kAbortBufferOverflow : kAbortNoSegmentation);
    if (rv == APIL_RV_BACNET_ERROR)
        return error_from_area(b, area);
    if (rv != APIL_RV_OK)
        return error(b, kClassResources, kCodeOther);
    // 0x3E and 0x3F are opening and closing tag 3. With a 7-octet request and a 5-octet value,
    // data[7] is 0x3E, the value fills 8 to 12, data[13] is 0x3F and the length is 14.
    b->data[head] = 0x3E;
    b->data[head + 1 + length] = 0x3F;
    b->length = head + 2 + length;
    return HIGH_REQ_CONF_SERV_RESPONSE;
}

uint32_t read_property(uint32_t tsm, TL_BUFFER* b, TSM_INFO* info) {
    IO_READER r{b->data, b->length};
    PELORIX_READ_INFO read{{}, 0, -1};
    uint32_t index = 0;
    bool indexed = false;
    // The index is optional and read only when tag 2 comes next; octets left after the last
    // parameter reject the request.
    if (!ApilReadContextObjectId(r, 0, &read.ObjectID) ||
        !ApilReadContextUnsigned(r, 1, &read.PropID) ||
        ((indexed = ApilNextIs(r, 2)) && !ApilReadContextUnsigned(r, 2, &index)) || r.avail != 0)
        return reason(b, HIGH_REQ_REJECT, kRejectInvalidTag);
    // The record holds the index as an int32 with -1 for absent. Without this limit 4294967295
    // would turn into -1 and pass for a request without an index.
    if (index > kLargestIndex)
        return error(b, kClassProperty, kCodeInvalidArrayIndex);
    read.Index = indexed ? static_cast<int32_t>(index) : -1;
    // The hook runs before the lock is taken, so the time the application spends in it does not
    // hold up the database.
    uint32_t answer = offered(tsm, info, read, b);
    if (answer != kGoOn)
        return answer;
    // Held until the return, so the lookups and the copying of the value happen under one lock.
    ApilDataLock lock(static_cast<int32_t>(ApilCore().object_db_timeout));
    ApilDeviceRecord* device = nullptr;
    if (answer = addressed_device(lock, info, b, &device); answer != kGoOn)
        return answer;
    ApilObjectRecord* object = nullptr;
    if (!find_object(device, read.ObjectID, b, &object, &answer))
        return answer;
    if (read.ObjectID.Type == kTrendLog && read.PropID == kLogBuffer)
        return error(b, kClassProperty, kCodeReadAccessDenied);
    // b still holds the request here, since every path above that writes an answer returns. An
    // offset survives the change of buffer in ensure_room, which a pointer into data would not.
    const uint32_t head = b->length;
    if (!ensure_room(tsm, info, b))
        return error(b, kClassResources, kCodeOther);
    return answer_value(object, read, head, info, b);
}

// DeviceCommunicationControl: [0] time duration, [1] enable-disable, [2]
// password (into the record's password area; longer: Reject 6).
bool read_dcc(const TL_BUFFER& b, PELORIX_DCC_INFO& dcc, uint32_t* answer, TL_BUFFER* out) {
    IO_READER r{b.data, b.length};
    uint32_t value = 0;
    // Stays in place when the request has no password, which password_accepted then refuses if one
    // is configured. A missing duration leaves the 0 of the caller's dcc{}.
    dcc.PasswordType = kNoPassword;
    if ((ApilNextIs(r, 0) && !ApilReadContextUnsigned(r, 0, &dcc.Duration)) ||
        !ApilReadContextUnsigned(r, 1, &value)) {
        *answer = reason(out, HIGH_REQ_REJECT, kRejectInvalidTag);
        return false;
    }
    dcc.Value = static_cast<PELORIX_DCC_VALUE>(value);
    if (r.avail == 0)
        return true;
    ApilCursor area{dcc.Password, sizeof dcc.Password};
    uint32_t used = 0, set = 0;
    const APIL_RV rv = ApilDecodeStringOfAnySet(r.next, r.avail, &used, &set, &area);
    if (rv != APIL_RV_OK || used != r.avail) {
        *answer = reason(out, HIGH_REQ_REJECT,
                         rv == APIL_RV_TOO_SMALL ? kRejectOutOfRange : kRejectInvalidTag);
        return false;
    }
    dcc.PasswordType = set;
    return true;
}

// The device's password: the library's "Dcc_Password" setting; none when
// it is empty or missing.
bool password_accepted(const PELORIX_DCC_INFO& dcc) {
    char configured[PELORIX_PASSWORD_AREA] = {};
    uint32_t size = sizeof configured;
    const std::string path = std::string(ApilLibrary.group) + "Dcc_Password";
    if (!OSAReadString(path.c_str(), configured, &size, "") || configured[0] == '\0')
        return true;
    // A DBCS password has a descriptor at the start of the area instead of its text, so the
    // comparison below would read pointer octets.
    if (dcc.PasswordType != PELORIX_CHARSET_ANSI && dcc.PasswordType != PELORIX_CHARSET_88591)
        return false;
    const auto* given = reinterpret_cast<const char*>(dcc.Password);
    // strnlen first proves a terminating zero inside the area, as strcmp could otherwise read past
    // its end.
    return strnlen(given, sizeof dcc.Password) < sizeof dcc.Password &&
           std::strcmp(given, configured) == 0;
}

uint32_t device_communication_control(uint32_t tsm, TL_BUFFER* b, TSM_INFO* info) {
    PELORIX_DCC_INFO dcc{};
    uint32_t answer = 0;
    if (!read_dcc(*b, dcc, &answer, b))
        return answer;
    if (answer = offered(tsm, info, dcc, b); answer != kGoOn)
        return answer;
    {
        // The device only has to exist: the lock ends with this block, before the password setting
        // is read and the link is changed.
        ApilDataLock lock(static_cast<int32_t>(ApilCore().object_db_timeout));
        ApilDeviceRecord* device = nullptr;
        if (answer = addressed_device(lock, info, b, &device); answer != kGoOn)
            return answer;
    }
    if (!password_accepted(dcc))
        return error(b, kClassSecurity, kCodePasswordFailure);
    // A nonzero duration is accepted only with value 0. Value 1 with duration 10 is refused with
    // class 5, code 29, while value 1 with duration 0 goes on to TlSetDCCValue.
    if (dcc.Value != 0 && dcc.Duration != 0)
        return error(b, kClassServices, kCodeServiceRequestDenied);
    if (TlSetDCCValue(dcc.Value) != APIL_RV_OK)
        return error(b, kClassServices, kCodeOther);
    // The success answer carries no parameters, so the request's octets are dropped from the
    // buffer.
    b->length = 0;
    return HIGH_REQ_CONF_SERV_RESPONSE;
}

} // namespace

// The index is the service choice: read_property stands at 12 and device_communication_control at
// 17. A null entry means this table has no handler for the choice.
const ApilConfHandler kApilLocalDeviceConfHandlers[kApilConfChoices] = {
    nullptr,       nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr,       nullptr, nullptr, nullptr, nullptr, nullptr,
    read_property, nullptr, nullptr, nullptr, nullptr, device_communication_control,
};
