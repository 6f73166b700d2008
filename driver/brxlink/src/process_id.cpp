/*
 * Registers a process identifier with the client library, and asks for a unique one when the
 * refusal is anything but a duplicate. Whether this process already holds the identifier is looked
 * up before the attempt, and the answer counts only for a duplicate. The caller's id changes only
 * when the fallback succeeds.
 */
#include "process_id.h"

#include <algorithm>
#include <vector>

namespace brxlink {
namespace {

bool HeldByThisProcess(uint32_t id) {
    DWORD count = 0;
    if (PelorixGetProcessIDList(nullptr, 0, &count) != PELORIX_STATUS_OK || count == 0)
        return false;
    std::vector<DWORD> ids(count);
    if (PelorixGetProcessIDList(ids.data(), count, &count) != PELORIX_STATUS_OK)
        return false;
    // The second call sets count again. If the list shrank from 3 to 2, the unused zero at the end
    // is dropped and cannot match id 0; if it grew, the vector's size is the limit.
    ids.resize(std::min<size_t>(count, ids.size()));
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

} // namespace

PELORIX_STATUS RegisterProcessIdentifier(int32_t& id, std::string& failure) {
    const auto wanted = static_cast<uint32_t>(id);
    const bool own = HeldByThisProcess(wanted);
    const PELORIX_STATUS status = PelorixRegisterProcessID(wanted);
    if (status == PELORIX_STATUS_OK)
        return status;
    if (status == PELORIX_STATUS_ALREADY_EXISTS) {
        if (own)
            return PELORIX_STATUS_OK;
        failure = "Process ID " + std::to_string(wanted) +
                  " is already registered by another application on this port; "
                  "notifications for it would not reach this driver";
        return status;
    }
    DWORD unique = 0;
    const PELORIX_STATUS fallback = PelorixRegisterUniqueProcessID(&unique);
    if (fallback == PELORIX_STATUS_OK)
        id = static_cast<int32_t>(unique);
    else
        failure = "No process ID could be registered, status " + std::to_string(fallback);
    return fallback;
}

} // namespace brxlink
