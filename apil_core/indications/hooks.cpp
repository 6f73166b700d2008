// The application's hooks: which incoming service each kind names, the hook
// tables, and the steps around the call of a confirmed request's hook.
#include <cstring>

#include "core_state.h"
#include "indication_dispatch.h"
#include "osa.h"
#include "self_requests.h"

namespace {

struct HookSlot {
    bool confirmed;
    uint8_t choice;
};

// By PELORIX_HOOK_KIND.
constexpr HookSlot kHookSlots[] = {
    {false, 8}, {false, 7}, {true, 12}, {true, 15}, {false, 6}, {true, 8},  {true, 9},
    {true, 20}, {false, 0}, {false, 1}, {true, 5},  {true, 1},  {false, 2}, {true, 2},
    {false, 3}, {true, 0},  {true, 3},  {true, 4},  {true, 14}, {true, 16}, {true, 17},
    {true, 26}, {true, 6},  {true, 7},  {true, 18}, {false, 4}, {true, 19}, {false, 5},
    {true, 10}, {true, 11}, {false, 9}, {true, 13}, {true, 28}, {true, 29}, {true, 27},
};
constexpr uint32_t kHookKinds = sizeof kHookSlots / sizeof kHookSlots[0];
static_assert(kHookKinds == 35);

// Application states of a server transaction.
enum : uint32_t { kTaken = 1, kHeld = 2, kAnswering = 3, kReleased = 4 };

PelorixHookProc* slot_of(const HookSlot& s) {
    ApilCoreState& core = ApilCore();
    return s.confirmed ? &core.conf_hooks[s.choice] : &core.unconf_hooks[s.choice];
}

PelorixHookProc read_hook(PelorixHookProc* slot) {
    ApilLocked lock(ApilCore().hook_lock);
    return *slot;
}

} // namespace

extern "C" PLX_EXPORT PELORIX_STATUS PelorixSetHook(PELORIX_HOOK_KIND kind, PelorixHookProc hook) {
    APIL_HOLD_LIBRARY(PELORIX_STATUS_NOT_INITIALIZED);
    if (kind >= kHookKinds)
        return PELORIX_STATUS_INVALID_PARAMETER;
    ApilLocked lock(ApilCore().hook_lock);
    *slot_of(kHookSlots[kind]) = hook;
    return PELORIX_STATUS_OK;
}

PelorixHookProc ApilConfHook(uint8_t choice) {
    return choice < kApilConfChoices ? read_hook(&ApilCore().conf_hooks[choice]) : nullptr;
}

PelorixHookProc ApilUnconfHook(uint8_t choice) {
    return choice < kApilUnconfChoices ? read_hook(&ApilCore().unconf_hooks[choice]) : nullptr;
}

// Runs when the transport stops: its hook lock goes next.
void ApilResetHooks() {
    ApilCoreState& core = ApilCore();
    std::memset(core.conf_hooks, 0, sizeof core.conf_hooks);
    std::memset(core.unconf_hooks, 0, sizeof core.unconf_hooks);
}

void ApilFillHookHead(ApilHookHead* head, const TSM_INFO& info) {
    ApilDecodeAddress(ApilRequesterOf(info.own_addr, info.peer_addr), head->requester);
    ApilDecodeAddress(info.own_addr, head->own);
}

void ApilSetHookRequest(uint32_t tsm, ApilHookHead* record, TSM_INFO* info) {
    ApilLocked lock(ApilCore().srv_tsm_lock);
    ApilFillHookHead(record, *info);
    TlSetSrvTsmInfo(tsm, record, kHeld);
    info->user_data = reinterpret_cast<uintptr_t>(record);
    info->app_state = kHeld;
}

// A hook that answered (or released) its request and still hands it back
// would have the library answer twice: nothing more is sent.
uint32_t ApilEndHook(uint32_t tsm, uint32_t hook_result) {
    if (hook_result == 0)
        return 0;
    ApilLocked lock(ApilCore().srv_tsm_lock);
    TSM_INFO info{};
    bool readable = TlGetSrvTsmInfo(tsm, &info) != FALSE;
    if (readable && info.app_state == kHeld) {
        TlSetSrvTsmInfo(tsm, nullptr, kTaken);
        return 1;
    }
    if (readable && (info.app_state == kTaken || info.app_state > kReleased))
        return 0;
    OSALogMessage(OSA_LOG_ERROR, "APIL: Hook termination is incorrect");
    return 0;
}
