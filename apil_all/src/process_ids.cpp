// The process identifiers the application receives notifications for, listed
// here and in the service; the list changes only when the service agreed.
#include <algorithm>
#include <cstring>

#include "link_ops.h"

namespace {

using apil::Link;

void append(Link& l, uint32_t pid) {
    // The bound keeps writes inside the array. An identifier set twice is stored twice, as no
    // search for duplicates is made.
    if (l.pid_count < l.pid_capacity)
        l.pids[l.pid_count++] = pid;
}

// Takes out one entry per call: removing 5 from {5, 7, 5} leaves {7, 5}, so the identifier still
// tests as present.
void remove_first(Link& l, uint32_t pid) {
    uint32_t* end = l.pids + l.pid_count;
    uint32_t* at = std::find(l.pids, end, pid);
    if (at == end)
        return;
    std::copy(at + 1, end, at);
    --l.pid_count;
}

// Asks the service about one identifier and, once it agreed, does the same here.
APIL_RV change_pid(uint16_t code, uint32_t pid, void (*apply)(Link&, uint32_t)) {
    std::shared_ptr<Link> link = apil::live_link();
    if (!link)
        return APIL_RV_NOT_INITIALIZED;
    // Held across the request and the local change, so that two calls cannot reach the service in
    // one order and the list in another. Readers of the list wait just as long.
    apil::Locked lock(link->props_lock);
    APIL_RV rv = apil::request_fixed(*link, code, &pid, sizeof pid, nullptr, 0);
    if (rv == APIL_RV_OK)
        apply(*link, pid);
    return rv;
}

} // namespace

extern "C" PLX_EXPORT APIL_RV TlSetProcessID(uint32_t pid) {
    return change_pid(HIGH_REQ_SET_PROCESS_ID, pid, append);
}

extern "C" PLX_EXPORT APIL_RV TlResetProcessID(uint32_t pid) {
    return change_pid(HIGH_REQ_RESET_PROCESS_ID, pid, remove_first);
}

extern "C" PLX_EXPORT APIL_RV TlSetNewProcessID(uint32_t* pid) {
    std::shared_ptr<Link> link = apil::live_link();
    if (!link)
        return APIL_RV_NOT_INITIALIZED;
    if (pid == nullptr)
        return APIL_RV_INVALID_ARGUMENT;
    apil::Locked lock(link->props_lock);
    uint32_t chosen = 0;
    // The request has no body; the service's choice comes back in the octets after code and
    // status. The caller's *pid is written only on success.
    APIL_RV rv =
        apil::request_fixed(*link, HIGH_REQ_NEW_PROCESS_ID, nullptr, 0, &chosen, sizeof chosen);
    if (rv == APIL_RV_OK) {
        append(*link, chosen);
        *pid = chosen;
    }
    return rv;
}

extern "C" PLX_EXPORT APIL_RV TlGetProcessIDList(uint32_t* values, uint32_t capacity,
                                                 uint32_t* count) {
    if (count == nullptr || (values == nullptr && capacity != 0))
        return APIL_RV_INVALID_ARGUMENT;
    *count = 0;
    // Unlike the calls that change the list, this one also reads a link that is not initialised;
    // no link at all gives an empty list and success.
    std::shared_ptr<Link> link = apil::current_link();
    if (!link)
        return APIL_RV_OK;
    apil::Locked lock(link->props_lock);
    // The copy stops at the capacity but the count is the full number: with 5 held and room for 2,
    // two values are written and count is 5. A null array with capacity 0 thus asks for the size.
    std::copy_n(link->pids, std::min(capacity, link->pid_count), values);
    *count = link->pid_count;
    return APIL_RV_OK;
}

extern "C" PLX_EXPORT BOOLEAN TlTestProcessID(uint32_t pid) {
    std::shared_ptr<Link> link = apil::current_link();
    if (!link)
        return FALSE;
    apil::Locked lock(link->props_lock);
    uint32_t* end = link->pids + link->pid_count;
    return std::find(link->pids, end, pid) != end ? TRUE : FALSE;
}
