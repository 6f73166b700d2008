// The server transaction table: requests the application received, filled by
// the read thread and handled on the receive threads.
#include <cstring>

#include "link_ops.h"
#include "tsm_access.h"

using apil::Link;
using apil::ServerTsm;

namespace apil {

// Handles count from 1: handle 1 is srv[0], 0 names nothing, and with num_srv 4 handle 5 is
// refused. The caller holds srv_lock for as long as it uses the pointer.
ServerTsm* srv_record(Link& l, uint32_t handle) {
    if (handle == 0 || handle > l.num_srv)
        return nullptr;
    ServerTsm& t = l.srv[handle - 1];
    return std::memcmp(t.tag, kSrvUsedTag, 4) == 0 ? &t : nullptr;
}

// Zeroing app_data, as TlBufferFree clears the descriptor, keeps a second call from freeing the
// same memory again.
void free_srv_contents(ServerTsm& t) {
    TlBufferFree(&t.request);
    OSAFree(reinterpret_cast<void*>(t.app_data));
    t.app_data = 0;
}

void free_srv(ServerTsm& t) {
    free_srv_contents(t);
    std::memcpy(t.tag, kSrvFreeTag, 4);
    t.state = SRV_FREE;
    t.app_state = 0;
}

} // namespace apil

// The buffer described in info still belongs to the record; only its descriptor is copied.
extern "C" PLX_EXPORT BOOLEAN TlGetSrvTsmInfo(uint32_t tsm, TSM_INFO* info) {
    return info != nullptr && apil::with_server(tsm, [info](Link&, ServerTsm& t) {
               apil::fill_srv_info(t, *info);
               return true;
           });
}

// The record takes data over: free_srv_contents later hands it to OSAFree.
extern "C" PLX_EXPORT BOOLEAN TlSetSrvTsmInfo(uint32_t tsm, void* data, uint32_t app_state) {
    return apil::with_server(tsm, [data, app_state](Link&, ServerTsm& t) {
        t.app_data = reinterpret_cast<uintptr_t>(data);
        t.app_state = app_state;
        return true;
    });
}

extern "C" PLX_EXPORT BOOLEAN TlSetSrvTsmAstate(uint32_t tsm, uint32_t app_state) {
    return apil::with_server(tsm, [app_state](Link&, ServerTsm& t) {
        t.app_state = app_state;
        return true;
    });
}

extern "C" PLX_EXPORT BOOLEAN TlReleaseSrvTsmData(uint32_t tsm, TL_BUFFER* out) {
    return apil::with_server(tsm, [out](Link&, ServerTsm& t) {
        if (out != nullptr)
            *out = t.request;
        else
            TlBufferFree(&t.request);
        // After a hand-over the caller owns the buffer, so the record must forget it or free_srv
        // would free it too.
        TlBufferInit(&t.request);
        return true;
    });
}

extern "C" PLX_EXPORT BOOLEAN TlResetSrvTsmData(uint32_t tsm, TL_BUFFER* buf) {
    return buf != nullptr && apil::with_server(tsm, [buf](Link&, ServerTsm& t) {
               // If buf names the buffer already held, only the descriptor changes; freeing it
               // would leave the record pointing at released memory.
               if (t.request.pipe_buf != buf->pipe_buf)
                   TlBufferFree(&t.request);
               t.request = *buf;
               return true;
           });
}
