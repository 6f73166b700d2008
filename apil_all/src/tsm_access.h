// The frame of every table function: an initialised link, the table's lock,
// and a handle that names an allocated record of the table.
#pragma once

#include "link_ops.h"

namespace apil {

template <typename F> BOOLEAN with_client(uint32_t handle, F&& work) {
    std::shared_ptr<Link> link = live_link();
    if (!link)
        return FALSE;
    Locked lock(link->cli_lock);
    ClientTsm* t = cli_record(*link, handle);
    return t != nullptr && work(*link, *t) ? TRUE : FALSE;
}

template <typename F> BOOLEAN with_server(uint32_t handle, F&& work) {
    std::shared_ptr<Link> link = live_link();
    if (!link)
        return FALSE;
    Locked lock(link->srv_lock);
    ServerTsm* t = srv_record(*link, handle);
    return t != nullptr && work(*link, *t) ? TRUE : FALSE;
}

} // namespace apil
