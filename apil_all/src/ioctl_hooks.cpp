// The hooks of the management library: its confirmation and close callbacks
// and the access filter for management requests that arrive from the network.
#include "link_ops.h"

namespace {

using apil::Link;

// The hooks can be set only while the receive threads run, which call them.
template <typename F> BOOLEAN set_hooks(F&& set) {
    std::shared_ptr<Link> link = apil::live_link();
    if (!link || !link->rx.running)
        return FALSE;
    apil::Locked lock(link->rx.filter_lock);
    set(link->rx);
    return TRUE;
}

} // namespace

extern "C" PLX_EXPORT BOOLEAN ApSetIORCallbacks(AP_IOR_CONFIRM_PROC confirm,
                                                AP_IOR_CLOSE_PROC close) {
    return set_hooks([=](apil::ReceiveSide& rx) {
        rx.ior_confirm = confirm;
        rx.ior_close = close;
    });
}

extern "C" PLX_EXPORT BOOLEAN ApSetIoctlAccessFilter(AP_IOCTL_FILTER_PROC filter,
                                                     void* app_filter) {
    return set_hooks([=](apil::ReceiveSide& rx) {
        rx.filter = filter;
        rx.app_filter = app_filter;
    });
}

extern "C" PLX_EXPORT uint32_t ApIoctlIndication(uint32_t srv_tsm, TL_BUFFER* request,
                                                 TSM_INFO* info) {
    std::shared_ptr<Link> link = apil::live_link();
    if (!link)
        return 1;
    AP_IOCTL_FILTER_PROC filter;
    void* app_filter;
    {
        apil::Locked lock(link->rx.filter_lock);
        filter = link->rx.filter;
        app_filter = link->rx.app_filter;
    }
    if (filter == nullptr || app_filter == nullptr)
        return 1;
    return filter(srv_tsm, request, info, app_filter);
}
