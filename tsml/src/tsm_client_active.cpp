// The active client transactions of every user, which answers are matched
// against, and the invoke IDs they use.
#include <cstring>

#include "tsm_client.h"
#include "util_timer.h"

namespace {

// Keeps the active client transactions in a doubly linked list threaded through the records,
// newest first. An invoke ID is chosen before its record joins the list, and answers are matched
// on ID and path together, so different paths may use the same ID at once.
TSML_TSM* g_active = nullptr;
uint8_t g_last_invoke_id = 0;

bool invoke_id_used(const APDU_PATH& path, uint8_t invoke_id) {
    for (const TSML_TSM* t = g_active; t != nullptr; t = t->next_active)
        if (t->invoke_id == invoke_id && TsmSamePath(t, path))
            return true;
    return false;
}

} // namespace

void ClientActivate(TSML_TSM* tsm) {
    std::memcpy(tsm->tag, "CLIA", sizeof tsm->tag);
    tsm->alloc = TSM_ACTIVE;
    tsm->prev_active = nullptr;
    tsm->next_active = g_active;
    if (g_active != nullptr)
        g_active->prev_active = tsm;
    g_active = tsm;
}

void ClientDeactivate(TSML_TSM* tsm) {
    // A record that is not active is left alone, so ending a transaction twice cannot damage the
    // list.
    if (tsm->alloc != TSM_ACTIVE)
        return;
    if (tsm->prev_active != nullptr)
        tsm->prev_active->next_active = tsm->next_active;
    else
        g_active = tsm->next_active;
    if (tsm->next_active != nullptr)
        tsm->next_active->prev_active = tsm->prev_active;
    tsm->next_active = nullptr;
    tsm->prev_active = nullptr;
    std::memcpy(tsm->tag, "CLIP", sizeof tsm->tag);
    tsm->alloc = TSM_FREE;
}

bool ClientChooseInvokeId(const APDU_PATH& path, uint8_t* invoke_id) {
    // 256 tries visit each uint8_t value once: after 254 come 255, 0, 1 and so on. It fails only
    // when the path has every ID in use.
    for (int tries = 0; tries < 256; ++tries) {
        ++g_last_invoke_id;
        if (!invoke_id_used(path, g_last_invoke_id)) {
            *invoke_id = g_last_invoke_id;
            return true;
        }
    }
    return false;
}

TSML_TSM* ClientFind(const APDU_EVENT& event) {
    for (TSML_TSM* t = g_active; t != nullptr; t = t->next_active)
        if (t->invoke_id == event.head.invoke_id && TsmSamePath(t, event.path))
            return t;
    return nullptr;
}
