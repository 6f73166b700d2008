// A stand-in for the library's handlers of confirmed services in the core's
// tests: it only runs the hook protocol, as those handlers do, and answers
// unknown-object when the hook hands the request back.
#pragma once

#include <cstring>

#include "indication_dispatch.h"
#include "osa.h"

namespace coretest {

#pragma pack(push, 1)
struct HeldRecord {
    ApilHookHead head;
    PELORIX_READ_INFO info;
};
#pragma pack(pop)

inline uint32_t hook_only(uint32_t tsm, TL_BUFFER* request, TSM_INFO* info) {
    PelorixHookProc hook = ApilConfHook(info->service_choice);
    auto* record = static_cast<HeldRecord*>(OSAAlloc(sizeof(HeldRecord)));
    if (hook != nullptr && record != nullptr) {
        *record = HeldRecord{};
        ApilSetHookRequest(tsm, &record->head, info);
        uint32_t result = hook(tsm, &record->head.requester, &record->head.own, &record->info);
        if (ApilEndHook(tsm, result) == 0)
            return APIL_IND_HELD;
    }
    OSAFree(record);
    const uint8_t error[4] = {0x91, 1, 0x91, 31};
    std::memcpy(request->data, error, 4);
    request->length = 4;
    return HIGH_REQ_ERROR;
}

} // namespace coretest
