// Incoming requests: the link's receive threads call the core, which checks
// each request and hands it to the library's handler of its service; hooks
// of the application see or take over services on the way.
#pragma once

#include <cstdint>

#include "plxapicore.h"
#include "plxcommon.h"
#include "plxenums.h"

// Application states of a server transaction.
enum : uint32_t { kTaken = 1, kHeld = 2, kAnswering = 3, kReleased = 4 };

// Message codes a confirmed handler returns besides 0x0E02 to 0x0E05 (the
// answer is in the request buffer): release without answer, or held by the
// application (nothing is sent now).
enum : uint32_t {
    APIL_IND_RELEASE = 20,
    APIL_IND_RELEASE_QUIETLY = 21,
    APIL_IND_HELD = 23,
};

// Handlers of one service; the request data stays the transaction's.
using ApilConfHandler = uint32_t (*)(uint32_t tsm, TL_BUFFER* request, TSM_INFO* info);
using ApilUnconfHandler = void (*)(uint32_t tsm, TL_BUFFER* request, TSM_INFO* info);

// The link's receive-thread handlers.
void ApilConfIndicationCallback(uint32_t tsm, APIL_RV result);
void ApilUnconfIndicationCallback(uint32_t tsm);

// The hook of a service, read under the hook lock; NULL when none.
PelorixHookProc ApilConfHook(uint8_t choice);
PelorixHookProc ApilUnconfHook(uint8_t choice);
void ApilResetHooks();

// The head every hook request record starts with.
#pragma pack(push, 1)
struct ApilHookHead {
    PELORIX_ADDRESS requester;
    PELORIX_ADDRESS own;
};
#pragma pack(pop)

// The steps around the hook of a confirmed request: the record (its head
// first) becomes the transaction's, then the hook's result is taken. 1: the
// library answers (the caller frees the record); 0: the application has it.
void ApilSetHookRequest(uint32_t tsm, ApilHookHead* record, TSM_INFO* info);
uint32_t ApilEndHook(uint32_t tsm, uint32_t hook_result);

// The head of an unconfirmed request's record from its addresses.
void ApilFillHookHead(ApilHookHead* head, const TSM_INFO& info);
