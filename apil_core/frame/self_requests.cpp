// Requests a local device sends to its own address on a requester's behalf.
#include "self_requests.h"

#include <cstring>
#include <list>
#include <mutex>

#include "request_frame.h"

namespace {

struct OnBehalf {
    NADDRESS own;
    NADDRESS requester;
};

// One entry per multiple request waiting for its device.
std::mutex g_lock;
// A list, because its iterators stay valid while other entries come and go; each Asking keeps one
// to erase exactly its own entry.
std::list<OnBehalf> g_asking;

bool same(const NADDRESS& a, const NADDRESS& b) {
    // The length is checked against the array's size before the bytes are compared, so an
    // oversized length never matches and never reads past the array.
    return a.remote == b.remote && a.net == b.net && a.mac_len == b.mac_len &&
           a.mac_len <= NADDRESS_MAX_MAC && std::memcmp(a.mac, b.mac, a.mac_len) == 0;
}

class Asking {
public:
    explicit Asking(const TSM_INFO& indication) {
        std::lock_guard lock(g_lock);
        entry_ = g_asking.insert(g_asking.end(), {indication.own_addr, indication.peer_addr});
    }
    ~Asking() {
        std::lock_guard lock(g_lock);
        g_asking.erase(entry_);
    }
    Asking(const Asking&) = delete;
    Asking& operator=(const Asking&) = delete;

private:
    std::list<OnBehalf>::iterator entry_;
};

} // namespace

APIL_RV ApilAskItself(const TSM_INFO& indication, uint8_t choice, const void* request,
                      TL_BUFFER* answer) {
    // The entry must last until the answer is in, since ApilRequesterOf looks it up while the
    // request is being served; the destructor removes it on every return.
    Asking asking(indication);
    return ApilRunConfRequest(&indication.own_addr, &indication.own_addr, indication.priority,
                              choice, request, answer, nullptr, 0);
}

NADDRESS ApilRequesterOf(const NADDRESS& own, const NADDRESS& peer) {
    // Only a request from a device to itself can have an entry, so others are answered without the
    // lock.
    if (!same(own, peer))
        return peer;
    std::lock_guard lock(g_lock);
    for (const OnBehalf& a : g_asking)
        if (same(a.own, own))
            return a.requester;
    return peer;
}
