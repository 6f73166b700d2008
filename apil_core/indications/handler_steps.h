// The steps every confirmed handler of a local device shares: the answers
// written into the request's buffer, the offer to the service's hook, the
// addressed device and object, and the room for a long answer.
#pragma once

#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "answer_reader.h"
#include "apil_descriptors.h"
#include "codec_contained.h"
#include "core_state.h"
#include "device_table.h"
#include "indication_dispatch.h"
#include "plxtools.h"

// The answer in the request's buffer: Error class/code, or one reason octet
// for Reject and Abort (code is the answer's message code).
uint32_t ApilAnswerError(TL_BUFFER* b, uint8_t cls, uint8_t code);
uint32_t ApilAnswerReason(TL_BUFFER* b, uint32_t code, uint8_t why);

// The error form of the services that name the first element that failed
// (ChangeList-Error, CreateObject-Error): [0] class and code, [1] the
// element's number (0 when none).
uint32_t ApilAnswerElementError(TL_BUFFER* b, uint8_t cls, uint8_t code, uint16_t failed);

// Handlers return this when they go on after a step.
inline constexpr uint32_t kApilGoOn = 0;

// A record whose pointers lead into itself follows it into the hook's copy.
template <typename Info> void ApilRelocateHookRecord(Info&, const Info&) {}
void ApilRelocateHookRecord(PELORIX_DCC_INFO& to, const PELORIX_DCC_INFO& from);
void ApilRelocateHookRecord(PELORIX_REINIT_DEV_INFO& to, const PELORIX_REINIT_DEV_INFO& from);

// Records whose pointers lead into storage of the handler's: the storage is
// copied behind the hook's record and the pointers follow it there.
template <typename Info> void ApilMoveHookStorage(Info&, const uint8_t*, uint8_t*) {}
void ApilMoveHookStorage(PELORIX_PT_INFO& info, const uint8_t* from, uint8_t* to);
void ApilMoveHookStorage(PELORIX_MSG_INFO& info, const uint8_t* from, uint8_t* to);
void ApilMoveHookStorage(PELORIX_ACK_ALARM& info, const uint8_t* from, uint8_t* to);
void ApilMoveHookStorage(PELORIX_LSI& info, const uint8_t* from, uint8_t* to);
void ApilMoveHookStorage(PELORIX_WRITE_FILE_INFO& info, const uint8_t* from, uint8_t* to);

// The record of a service whose hook is given no info (NULL).
struct ApilNoInfo {};
template <typename Info> void* ApilHookInfo(Info* info) {
    return info;
}
inline void* ApilHookInfo(ApilNoInfo*) {
    return nullptr;
}

// The service's hook with the handler's decoded record (behind the head
// every hook record starts with): kept (APIL_IND_HELD), answered for lack of
// a record (Error resources/other), or handed back (kApilGoOn). The record
// can carry `extra` octets of storage behind the info for the values and
// lists the info points to: `fill` writes them and gives kApilGoOn, or
// writes an answer into the request buffer and gives its code, the hook
// then not being called.
template <typename Info, typename Fill>
uint32_t ApilOfferedWith(uint32_t tsm, TSM_INFO* info, const Info& params, TL_BUFFER* b,
                         uint32_t extra, Fill fill) {
    PelorixHookProc hook = ApilConfHook(info->service_choice);
    if (hook == nullptr)
        return kApilGoOn;
#pragma pack(push, 1)
    struct Record {
        ApilHookHead head;
        Info info;
    };
#pragma pack(pop)
    auto* record = static_cast<Record*>(OSAAlloc(sizeof(Record) + extra));
    if (record == nullptr)
        return ApilAnswerError(b, PLX_ERR_CLASS_RESOURCES, PLX_ERR_OTHER);
    std::memset(record, 0, sizeof(Record) + extra);
    record->info = params;
    ApilRelocateHookRecord(record->info, params);
    if (const uint32_t answer = fill(record->info, reinterpret_cast<uint8_t*>(record + 1), b);
        answer != kApilGoOn) {
        OSAFree(record);
        return answer;
    }
    ApilSetHookRequest(tsm, &record->head, info);
    const uint32_t result =
        hook(tsm, &record->head.requester, &record->head.own, ApilHookInfo(&record->info));
    if (ApilEndHook(tsm, result) == 0)
        return APIL_IND_HELD;
    OSAFree(record);
    return kApilGoOn;
}

// A value of a request as it came: its opening tag, the octets from there
// to the end of the request, and the value inside the tags.
struct ApilEnclosedValue {
    const uint8_t* at;
    uint32_t avail;
    const uint8_t* value;
    uint32_t length;
};

bool ApilReadEnclosedValue(IO_READER& r, uint32_t tag, ApilEnclosedValue* v);

// The hook's record of a request naming one property, its `field` pointing
// to the value between [tag] decoded with the property's datatype (kept
// encoded for a property the library has no datatype for). Checked first:
// an object type the library does not take (Error object), a value that
// does not decode (Reject undefined-enumeration).
template <typename Info>
uint32_t ApilOfferedWithValue(uint32_t tsm, TSM_INFO* info, const Info& params,
                              const ApilEnclosedValue& v, uint32_t tag,
                              PELORIX_PROPERTY_CONTENTS* Info::*field, TL_BUFFER* b) {
    if (ApilConfHook(info->service_choice) == nullptr)
        return kApilGoOn;
    if (params.ObjectID.Type >= APIL_OBJECT_TYPES)
        return ApilAnswerError(b, PLX_ERR_CLASS_OBJECT, PLX_ERR_UNSUPPORTED_OBJECT_TYPE);
    const apil::ValueOwner owner{params.ObjectID.Type, params.PropID, params.Index};
    uint32_t used = 0, body = 0;
    if (apil::measure_contained(owner, v.at, v.avail, tag, &used, &body) != APIL_RV_OK)
        return ApilAnswerReason(b, HIGH_REQ_REJECT, PLX_REJECT_UNDEFINED_ENUMERATION);
    auto fill = [&](Info& record, uint8_t* storage, TL_BUFFER* out) {
        auto* value = reinterpret_cast<PELORIX_PROPERTY_CONTENTS*>(storage);
        ApilCursor area{storage + sizeof *value, body};
        if (apil::decode_contained(owner, v.at, v.avail, tag, value, &area) != APIL_RV_OK)
            return ApilAnswerReason(out, HIGH_REQ_REJECT, PLX_REJECT_OTHER);
        std::memcpy(&(record.*field), &value, sizeof value);
        return kApilGoOn;
    };
    return ApilOfferedWith(tsm, info, params, b, sizeof(PELORIX_PROPERTY_CONTENTS) + body, fill);
}

template <typename Info>
uint32_t ApilOffered(uint32_t tsm, TSM_INFO* info, const Info& params, TL_BUFFER* b,
                     std::span<const uint8_t> storage = {}) {
    auto fill = [storage](Info& record, uint8_t* tail, TL_BUFFER*) {
        if (!storage.empty())
            std::memcpy(tail, storage.data(), storage.size());
        ApilMoveHookStorage(record, storage.data(), tail);
        return kApilGoOn;
    };
    return ApilOfferedWith(tsm, info, params, b, static_cast<uint32_t>(storage.size()), fill);
}

// A service the library serves only through the application's hook: the
// database waited for and the addressed device (and the object the request
// names, when given) found as for any request, then Reject
// unrecognized-service.
uint32_t ApilUnservedByLibrary(const TSM_INFO* info, TL_BUFFER* b,
                               const PELORIX_OBJECT_ID* object = nullptr);

// The hook's, or else refused as ApilUnservedByLibrary says.
template <typename Info>
uint32_t ApilHookOnly(uint32_t tsm, TSM_INFO* info, const Info& params, TL_BUFFER* b,
                      std::span<const uint8_t> storage = {},
                      const PELORIX_OBJECT_ID* object = nullptr) {
    const uint32_t answer = ApilOffered(tsm, info, params, b, storage);
    return answer != kApilGoOn ? answer : ApilUnservedByLibrary(info, b, object);
}

// The database, waited for at most its time-out (else Abort 3), and the
// local device the request was sent to (none: released unanswered).
uint32_t ApilAddressedDevice(const ApilDataLock& lock, const TSM_INFO* info, TL_BUFFER* b,
                             ApilDeviceRecord** device);

// The object a request names on the device it was sent to: 0, or the code
// (of class object) of the error that says why there is none.
uint8_t ApilFindRequestedObject(ApilDeviceRecord* device, const PELORIX_OBJECT_ID& id,
                                ApilObjectRecord** object);
// The object on the device the request was sent to, with the answer
// written when there is none (as ApilAddressedDevice, or Error object).
uint32_t ApilAddressedObject(const ApilDataLock& lock, const TSM_INFO* info,
                             const PELORIX_OBJECT_ID& id, TL_BUFFER* b, ApilObjectRecord** object);

// The answer buffer grows to the largest answer the requester takes.
bool ApilEnsureAnswerRoom(uint32_t tsm, TSM_INFO* info, TL_BUFFER* b);

// Abort for an answer that does not fit: buffer-overflow when the requester
// takes segments, segmentation-not-supported when it does not.
uint32_t ApilAnswerTooLong(const TSM_INFO* info, TL_BUFFER* b);

// The object, property and optional array index ([0], [1], [2]) that start
// the requests naming one property; false with the answer written: Reject
// invalid-tag, or Error invalid-array-index for an index of 2^31 or more.
bool ApilReadPropertyHead(IO_READER& r, PELORIX_OBJECT_ID* object, uint32_t* property,
                          int32_t* index, TL_BUFFER* b, uint32_t* answer);

// The log-buffer of a trend-log is never read or written by property.
bool ApilIsTrendLogBuffer(const PELORIX_OBJECT_ID& object, uint32_t property);

// The read or write access specifications of the multiple services: [0]
// object, then between [1] the items `read_item` takes from the reader.
template <typename Item> struct ApilAccessSpecification {
    PELORIX_OBJECT_ID object;
    std::vector<Item> items;
};

template <typename Item, typename ReadItem>
bool ApilReadAccessSpecifications(const TL_BUFFER& b,
                                  std::vector<ApilAccessSpecification<Item>>& out,
                                  ReadItem read_item) {
    IO_READER r{b.data, b.length};
    while (r.avail != 0) {
        ApilAccessSpecification<Item> s{};
        if (!ApilReadContextObjectId(r, 0, &s.object) || !ApilReadOpening(r, 1))
            return false;
        while (!ApilNextIs(r, 1, 7)) {
            Item item{};
            if (!read_item(r, item))
                return false;
            s.items.push_back(item);
        }
        if (!ApilReadClosing(r, 1))
            return false;
        out.push_back(std::move(s));
    }
    return true;
}
