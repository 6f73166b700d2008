// The application's hooks: which incoming service each kind names, the hook
// tables, and the steps around the call of a confirmed request's hook.
#include <array>
#include <cstring>
#include <iterator>

#include "core_state.h"
#include "indication_dispatch.h"
#include "osa.h"
#include "self_requests.h"

namespace {

// Keeps the application's hooks in two tables of the core state, one for confirmed and one for
// unconfirmed services, both indexed by service choice. PelorixSetHook turns a hook kind into its
// slot through a table built and checked at compile time, and the look-ups read the slot under the
// same hook_lock. Around the call of a confirmed hook, ApilSetHookRequest must come first: it
// attaches the record and marks the request kHeld. ApilEndHook then uses that state to tell
// whether the library goes on with the request.
struct HookSlot {
    bool confirmed;
    uint8_t choice;
};

// The kind is stored with its slot, so the order of the rows does not matter; slots_by_kind sorts
// them.
struct HookRow {
    PELORIX_HOOK_KIND kind;
    HookSlot slot;
};

// The incoming service of each hook kind: confirmed or not, and its service
// choice.
constexpr HookRow kHookRows[] = {
    {PELORIX_HOOK_WHO_IS, {false, PLX_UNCONF_WHO_IS}},
    {PELORIX_HOOK_WHO_HAS, {false, PLX_UNCONF_WHO_HAS}},
    {PELORIX_HOOK_READ_PROPERTY, {true, PLX_CONF_READ_PROPERTY}},
    {PELORIX_HOOK_WRITE_PROPERTY, {true, PLX_CONF_WRITE_PROPERTY}},
    {PELORIX_HOOK_TIME_SYNCHRONIZATION, {false, PLX_UNCONF_TIME_SYNCHRONIZATION}},
    {PELORIX_HOOK_ADD_LIST_ELEMENT, {true, PLX_CONF_ADD_LIST_ELEMENT}},
    {PELORIX_HOOK_REMOVE_LIST_ELEMENT, {true, PLX_CONF_REMOVE_LIST_ELEMENT}},
    {PELORIX_HOOK_REINITIALIZE_DEVICE, {true, PLX_CONF_REINITIALIZE_DEVICE}},
    {PELORIX_HOOK_I_AM, {false, PLX_UNCONF_I_AM}},
    {PELORIX_HOOK_I_HAVE, {false, PLX_UNCONF_I_HAVE}},
    {PELORIX_HOOK_SUBSCRIBE_COV, {true, PLX_CONF_SUBSCRIBE_COV}},
    {PELORIX_HOOK_CONF_COV_NOTIFICATION, {true, PLX_CONF_COV_NOTIFICATION}},
    {PELORIX_HOOK_UNCONF_COV_NOTIFICATION, {false, PLX_UNCONF_COV_NOTIFICATION}},
    {PELORIX_HOOK_CONF_EVENT_NOTIFICATION, {true, PLX_CONF_EVENT_NOTIFICATION}},
    {PELORIX_HOOK_UNCONF_EVENT_NOTIFICATION, {false, PLX_UNCONF_EVENT_NOTIFICATION}},
    {PELORIX_HOOK_ACKNOWLEDGE_ALARM, {true, PLX_CONF_ACKNOWLEDGE_ALARM}},
    {PELORIX_HOOK_GET_ALARM_SUMMARY, {true, PLX_CONF_GET_ALARM_SUMMARY}},
    {PELORIX_HOOK_GET_ENROLLMENT_SUMMARY, {true, PLX_CONF_GET_ENROLLMENT_SUMMARY}},
    {PELORIX_HOOK_READ_PROPERTY_MULTIPLE, {true, PLX_CONF_READ_PROPERTY_MULTIPLE}},
    {PELORIX_HOOK_WRITE_PROPERTY_MULTIPLE, {true, PLX_CONF_WRITE_PROPERTY_MULTIPLE}},
    {PELORIX_HOOK_DEVICE_COMM_CONTROL, {true, PLX_CONF_DEVICE_COMMUNICATION_CONTROL}},
    {PELORIX_HOOK_READ_RANGE, {true, PLX_CONF_READ_RANGE}},
    {PELORIX_HOOK_ATOMIC_READ_FILE, {true, PLX_CONF_ATOMIC_READ_FILE}},
    {PELORIX_HOOK_ATOMIC_WRITE_FILE, {true, PLX_CONF_ATOMIC_WRITE_FILE}},
    {PELORIX_HOOK_CONF_PRIVATE_TRANSFER, {true, PLX_CONF_PRIVATE_TRANSFER}},
    {PELORIX_HOOK_UNCONF_PRIVATE_TRANSFER, {false, PLX_UNCONF_PRIVATE_TRANSFER}},
    {PELORIX_HOOK_CONF_TEXT_MESSAGE, {true, PLX_CONF_TEXT_MESSAGE}},
    {PELORIX_HOOK_UNCONF_TEXT_MESSAGE, {false, PLX_UNCONF_TEXT_MESSAGE}},
    {PELORIX_HOOK_CREATE_OBJECT, {true, PLX_CONF_CREATE_OBJECT}},
    {PELORIX_HOOK_DELETE_OBJECT, {true, PLX_CONF_DELETE_OBJECT}},
    {PELORIX_HOOK_UTC_TIME_SYNCHRONIZATION, {false, PLX_UNCONF_UTC_TIME_SYNCHRONIZATION}},
    {PELORIX_HOOK_READ_PROPERTY_CONDITIONAL, {true, PLX_CONF_READ_PROPERTY_CONDITIONAL}},
    {PELORIX_HOOK_SUBSCRIBE_COV_PROPERTY, {true, PLX_CONF_SUBSCRIBE_COV_PROPERTY}},
    {PELORIX_HOOK_GET_EVENT_INFORMATION, {true, PLX_CONF_GET_EVENT_INFORMATION}},
    {PELORIX_HOOK_LIFE_SAFETY_OPERATION, {true, PLX_CONF_LIFE_SAFETY_OPERATION}},
};
constexpr uint32_t kHookKinds = std::size(kHookRows);
// PELORIX_HOOK_LIFE_SAFETY_OPERATION is taken as the highest kind. A new kind behind it needs a
// row and has to be named here in its place.
static_assert(kHookKinds == PELORIX_HOOK_LIFE_SAFETY_OPERATION + 1, "a row for every hook kind");

// True when every kind below kHookKinds has exactly one row.
constexpr bool each_kind_once() {
    std::array<bool, kHookKinds> named{};
    for (const HookRow& row : kHookRows) {
        // The range test must come first, since row.kind is then used as an index into named.
        if (row.kind >= kHookKinds || named[row.kind])
            return false;
        named[row.kind] = true;
    }
    return true;
}
// As there are as many rows as kinds, rows that are all in range and never repeat leave no kind
// out.
static_assert(each_kind_once(), "each hook kind has one row");

// The rows by kind, for the look-up of PelorixSetHook.
constexpr std::array<HookSlot, kHookKinds> slots_by_kind() {
    // The empty slots are only a start: the assertion above ensures that each one is overwritten.
    std::array<HookSlot, kHookKinds> slots{};
    for (const HookRow& row : kHookRows)
        slots[row.kind] = row.slot;
    return slots;
}
constexpr std::array<HookSlot, kHookKinds> kHookSlots = slots_by_kind();

// Does no range check of its own; the choices come from the constant rows, not from a request.
PelorixHookProc* slot_of(const HookSlot& s) {
    ApilCoreState& core = ApilCore();
    return s.confirmed ? &core.conf_hooks[s.choice] : &core.unconf_hooks[s.choice];
}

// Returns a copy of the pointer and lets go of the lock, so the lock is not held while the hook
// runs. A hook replaced in the meantime can therefore still be called once by a thread that has
// already read it.
PelorixHookProc read_hook(PelorixHookProc* slot) {
    ApilLocked lock(ApilCore().hook_lock);
    return *slot;
}

} // namespace

// A null hook clears the slot, after which requests of that service go on without being offered to
// the application.
extern "C" PLX_EXPORT PELORIX_STATUS PelorixSetHook(PELORIX_HOOK_KIND kind, PelorixHookProc hook) {
    APIL_HOLD_LIBRARY(PELORIX_STATUS_NOT_INITIALIZED);
    if (kind >= kHookKinds)
        return PELORIX_STATUS_INVALID_PARAMETER;
    ApilLocked lock(ApilCore().hook_lock);
    *slot_of(kHookSlots[kind]) = hook;
    return PELORIX_STATUS_OK;
}

// The choice comes from the request, so a value beyond the table gives null, the same as a service
// with no hook set.
PelorixHookProc ApilConfHook(uint8_t choice) {
    return choice < PLX_CONF_CHOICES ? read_hook(&ApilCore().conf_hooks[choice]) : nullptr;
}

PelorixHookProc ApilUnconfHook(uint8_t choice) {
    return choice < PLX_UNCONF_CHOICES ? read_hook(&ApilCore().unconf_hooks[choice]) : nullptr;
}

// Runs when the transport stops: its hook lock goes next.
void ApilResetHooks() {
    ApilCoreState& core = ApilCore();
    std::memset(core.conf_hooks, 0, sizeof core.conf_hooks);
    std::memset(core.unconf_hooks, 0, sizeof core.unconf_hooks);
}

// Both addresses are decoded into the record itself because the hook is given pointers to them;
// they last as long as the record does.
void ApilFillHookHead(ApilHookHead* head, const TSM_INFO& info) {
    ApilDecodeAddress(ApilRequesterOf(info.own_addr, info.peer_addr), head->requester);
    ApilDecodeAddress(info.own_addr, head->own);
}

void ApilSetHookRequest(uint32_t tsm, ApilHookHead* record, TSM_INFO* info) {
    // Filling the head, attaching the record and marking the request held form one step under the
    // lock that ApilEndHook takes to read the state.
    ApilLocked lock(ApilCore().srv_tsm_lock);
    ApilFillHookHead(record, *info);
    TlSetSrvTsmInfo(tsm, record, kHeld);
    // info is the handler's own copy of the transaction's data and does not follow the call above,
    // so it is brought in line by hand.
    info->user_data = reinterpret_cast<uintptr_t>(record);
    info->app_state = kHeld;
}

// A hook that answered (or released) its request and still hands it back
// would have the library answer twice: nothing more is sent.
uint32_t ApilEndHook(uint32_t tsm, uint32_t hook_result) {
    // A result of 0 means the hook keeps the request. Returning 0 makes ApilOfferedWith report
    // APIL_IND_HELD and leave the record allocated and attached.
    if (hook_result == 0)
        return 0;
    ApilLocked lock(ApilCore().srv_tsm_lock);
    // The state is read afresh, since the hook may have answered or released the request while it
    // ran.
    TSM_INFO info{};
    bool readable = TlGetSrvTsmInfo(tsm, &info) != FALSE;
    if (readable && info.app_state == kHeld) {
        // The record is detached before returning 1, because ApilOfferedWith frees it right
        // afterwards. The state goes back to kTaken, as it was before the hook was offered the
        // request.
        TlSetSrvTsmInfo(tsm, nullptr, kTaken);
        return 1;
    }
    // In these states the request has already moved on from kHeld, so 0 keeps the library from
    // answering it; this is not logged.
    if (readable && (info.app_state == kTaken || info.app_state > kReleased))
        return 0;
    // Reached when the transaction cannot be read or is in a state not covered above; the result
    // is still 0, so the handler does not go on.
    OSALogMessage(OSA_LOG_ERROR, "APIL: Hook termination is incorrect");
    return 0;
}
