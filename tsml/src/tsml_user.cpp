// The process table: creating, finding, installing and taking out users.
#include "tsml_user.h"

#include <new>

#include "tsml_layer.h"

// Keeps the users in g_tsml.users, where the position of an entry is its user_id and a null marks
// an empty slot. A user is created outside the table, put in by TsmlInstallUser and taken out by
// TsmlTakeUser before TsmlUserDelete frees it.
TSML_USER* TsmlUserCreate(uint32_t slot) {
    auto* user = new (std::nothrow) TSML_USER{};
    if (user != nullptr)
        user->user_id = slot;
    return user;
}

void TsmlUserDelete(TSML_USER* user) {
    if (user == nullptr)
        return;
    if (user->port != nullptr)
        TsmlNetReleasePort(user->port);
    delete[] user->pids;
    delete user;
}

TSML_USER* TsmlGetUser(uint32_t user_id) {
    return user_id < g_tsml.users.size() ? g_tsml.users[user_id] : nullptr;
}

TSML_USER* TsmlNextUser(uint32_t user_id) {
    // The search includes user_id itself, so a caller walking the table continues from the found
    // user's ID plus one.
    for (size_t i = user_id; i < g_tsml.users.size(); ++i)
        if (g_tsml.users[i] != nullptr)
            return g_tsml.users[i];
    return nullptr;
}

void TsmlInstallUser(TSML_USER* user) {
    g_tsml.users[user->user_id] = user;
}

TSML_USER* TsmlTakeUser(uint32_t user_id) {
    TSML_USER* user = TsmlGetUser(user_id);
    // Clearing the slot passes ownership to the caller, who has to free the user.
    if (user != nullptr)
        g_tsml.users[user_id] = nullptr;
    return user;
}

uint32_t TsmlUserCount(void) {
    uint32_t n = 0;
    for (const TSML_USER* u : g_tsml.users)
        n += u != nullptr ? 1 : 0;
    return n;
}
