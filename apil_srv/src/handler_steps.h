// The steps every confirmed handler of a local device shares: the answers
// written into the request's buffer, the offer to the service's hook, the
// addressed device and object, and the room for a long answer.
#pragma once

#include <cstdint>
#include <cstring>

#include "core_state.h"
#include "device_table.h"
#include "indication_dispatch.h"

// Reasons, classes and codes of the answers.
inline constexpr uint8_t kApilRejectOther = 0;
inline constexpr uint8_t kApilRejectInvalidTag = 4;
inline constexpr uint8_t kApilRejectMissingParameter = 5;
inline constexpr uint8_t kApilRejectOutOfRange = 6;
inline constexpr uint8_t kApilRejectTooManyArguments = 7;
inline constexpr uint8_t kApilRejectUndefinedEnumeration = 8;
inline constexpr uint8_t kApilRejectUnrecognizedService = 9;
inline constexpr uint8_t kApilAbortOther = 0;
inline constexpr uint8_t kApilAbortBufferOverflow = 1;
inline constexpr uint8_t kApilAbortPreempted = 3;
inline constexpr uint8_t kApilAbortNoSegmentation = 4;
inline constexpr uint8_t kApilClassDevice = 0;
inline constexpr uint8_t kApilClassObject = 1;
inline constexpr uint8_t kApilClassProperty = 2;
inline constexpr uint8_t kApilClassResources = 3;
inline constexpr uint8_t kApilClassSecurity = 4;
inline constexpr uint8_t kApilClassServices = 5;
inline constexpr uint8_t kApilCodeOther = 0;

// The answer in the request's buffer: Error class/code, or one reason octet
// for Reject and Abort (code is the answer's message code).
uint32_t ApilAnswerError(TL_BUFFER* b, uint8_t cls, uint8_t code);
uint32_t ApilAnswerReason(TL_BUFFER* b, uint32_t code, uint8_t why);

// Handlers return this when they go on after a step.
inline constexpr uint32_t kApilGoOn = 0;

// The service's hook with the handler's decoded record (behind the head
// every hook record starts with): kept (APIL_IND_HELD), answered for lack of
// a record (Error resources/other), or handed back (kApilGoOn).
enum class ApilOffer { Kept, Back, NoMemory };

template <typename Info> void ApilRelocateHookRecord(Info&, const Info&) {}
void ApilRelocateHookRecord(PELORIX_DCC_INFO& to, const PELORIX_DCC_INFO& from);

template <typename Info>
ApilOffer ApilOfferToHook(uint32_t tsm, TSM_INFO* info, const Info& params) {
    PelorixHookProc hook = ApilConfHook(info->service_choice);
    if (hook == nullptr)
        return ApilOffer::Back;
#pragma pack(push, 1)
    struct Record {
        ApilHookHead head;
        Info info;
    };
#pragma pack(pop)
    auto* record = static_cast<Record*>(OSAAlloc(sizeof(Record)));
    if (record == nullptr)
        return ApilOffer::NoMemory;
    std::memset(record, 0, sizeof *record);
    record->info = params;
    ApilRelocateHookRecord(record->info, params);
    ApilSetHookRequest(tsm, &record->head, info);
    const uint32_t result = hook(tsm, &record->head.requester, &record->head.own, &record->info);
    if (ApilEndHook(tsm, result) == 0)
        return ApilOffer::Kept;
    OSAFree(record);
    return ApilOffer::Back;
}

template <typename Info>
uint32_t ApilOffered(uint32_t tsm, TSM_INFO* info, const Info& params, TL_BUFFER* b) {
    switch (ApilOfferToHook(tsm, info, params)) {
    case ApilOffer::Kept:
        return APIL_IND_HELD;
    case ApilOffer::NoMemory:
        return ApilAnswerError(b, kApilClassResources, kApilCodeOther);
    default:
        return kApilGoOn;
    }
}

// The database, waited for at most its time-out (else Abort 3), and the
// local device the request was sent to (none: released unanswered).
uint32_t ApilAddressedDevice(const ApilDataLock& lock, const TSM_INFO* info, TL_BUFFER* b,
                             ApilDeviceRecord** device);

// The object a request names on the device it was sent to; false with the
// error answer written when there is none.
bool ApilRequestedObject(ApilDeviceRecord* device, const PELORIX_OBJECT_ID& id, TL_BUFFER* b,
                         ApilObjectRecord** object, uint32_t* answer);

// The answer buffer grows to the largest answer the requester takes.
bool ApilEnsureAnswerRoom(uint32_t tsm, TSM_INFO* info, TL_BUFFER* b);

// Abort for an answer that does not fit: buffer-overflow when the requester
// takes segments, segmentation-not-supported when it does not.
uint32_t ApilAnswerTooLong(const TSM_INFO* info, TL_BUFFER* b);
