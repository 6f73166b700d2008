// The process table: creating, finding, installing and closing users.
#include "tsml_user.h"

#include <cinttypes>
#include <new>

#include "osa.h"
#include "tsml_dcc.h"
#include "tsml_layer.h"

TSML_USER* TsmlUserCreate(uint32_t slot) {
    auto* user = new (std::nothrow) TSML_USER{};
    if (user != nullptr)
        user->user_id = slot;
    return user;
}

void TsmlUserFree(TSML_USER* user) {
    if (user == nullptr)
        return;
    TsmTablesFree(user);
    if (user->port != nullptr)
        TsmlNetReleasePort(user->port);
    delete[] user->pids;
    delete user;
}

TSML_USER* TsmlGetUser(uint32_t user_id) {
    return user_id < g_tsml.users.size() ? g_tsml.users[user_id] : nullptr;
}

TSML_USER* TsmlNextUser(uint32_t user_id) {
    for (size_t i = user_id; i < g_tsml.users.size(); ++i)
        if (g_tsml.users[i] != nullptr)
            return g_tsml.users[i];
    return nullptr;
}

void TsmlInstallUser(TSML_USER* user) {
    g_tsml.users[user->user_id] = user;
}

// A user that served DeviceCommunicationControl takes its port's communication
// control with it: everything on the port is enabled again.
void TsmlCloseUser(uint32_t user_id) {
    TSML_USER* user = TsmlGetUser(user_id);
    if (user == nullptr)
        return;
    OSALogMessage(OSA_LOG_INFO, "TSML(Low): Close, userID=%" PRIu32, user_id);
    if (UserServes(user, kServiceBitDeviceCommunicationControl))
        TsmlDccRemovePort(user->port);
    g_tsml.users[user_id] = nullptr;
    TsmlUserFree(user);
}

uint32_t TsmlUserCount(void) {
    uint32_t n = 0;
    for (const TSML_USER* u : g_tsml.users)
        n += u != nullptr ? 1 : 0;
    return n;
}
