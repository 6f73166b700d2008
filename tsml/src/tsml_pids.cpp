// Process identifiers: an application lists the identifiers whose
// notifications it receives; on one port each identifier belongs to one
// application.
#include <algorithm>

#include "tsml_layer.h"
#include "tsml_requests.h"

namespace {

bool listed_on_port(const NL_PORT* port, uint32_t pid) {
    for (const TSML_USER* u = TsmlNextUser(0); u != nullptr; u = TsmlNextUser(u->user_id + 1))
        if (u->port == port && TsmlUserListsPid(u, pid))
            return true;
    return false;
}

// The counter runs 1 to 0xFFFFFFFF and round again.
uint32_t next_counter_value() {
    g_tsml.pid_counter = g_tsml.pid_counter == UINT32_MAX ? 1 : g_tsml.pid_counter + 1;
    return g_tsml.pid_counter;
}

} // namespace

bool TsmlUserListsPid(const TSML_USER* user, uint32_t pid) {
    return std::find(user->pids, user->pids + user->pid_count, pid) != user->pids + user->pid_count;
}

uint16_t TsmlSetProcessId(TSML_USER* user, uint32_t pid) {
    if (user->pid_count >= user->pid_capacity)
        return TSML_STATUS_NO_RESOURCES;
    if (listed_on_port(user->port, pid))
        return TSML_STATUS_DUPLICATE_PID;
    user->pids[user->pid_count++] = pid;
    return TSML_STATUS_OK;
}

uint16_t TsmlResetProcessId(TSML_USER* user, uint32_t pid) {
    uint32_t* end = user->pids + user->pid_count;
    uint32_t* at = std::find(user->pids, end, pid);
    if (at == end)
        return TSML_STATUS_INVALID;
    std::copy(at + 1, end, at);
    --user->pid_count;
    return TSML_STATUS_OK;
}

// Every identifier on a port is listed by some user, so at most that many
// values are passed over before a free one comes.
uint16_t TsmlNewProcessId(TSML_USER* user, uint32_t* pid) {
    *pid = 0;
    if (user->pid_count >= user->pid_capacity)
        return TSML_STATUS_NO_RESOURCES;
    for (uint32_t tries = 0; tries < UINT32_MAX; ++tries) {
        uint32_t candidate = next_counter_value();
        if (!listed_on_port(user->port, candidate)) {
            user->pids[user->pid_count++] = candidate;
            *pid = candidate;
            return TSML_STATUS_OK;
        }
    }
    return TSML_STATUS_NO_RESOURCES;
}
