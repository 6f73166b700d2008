/*
 * Counts the holders of the one client object under a mutex, so that fetching and counting it, or
 * dropping the last hold and deleting it, is one step.
 */
#include "shared_client.h"

#include <mutex>

#include "BacGeneral.h"

namespace xdi {

namespace {
std::mutex g_holdersLock;
int g_holders = 0;
} // namespace

CBacGeneral* HoldClient() {
    std::lock_guard hold(g_holdersLock);
    CBacGeneral* client = CBacGeneral::GetInstance();
    if (client != nullptr)
        ++g_holders;
    return client;
}

void DropClient(CBacGeneral* client) {
    if (client == nullptr)
        return;
    std::lock_guard hold(g_holdersLock);
    if (g_holders > 0 && --g_holders == 0)
        delete client;
}

} // namespace xdi
