// The loopback address of a BACnet device played by a test beside the
// service's own.
#pragma once

#include "service_process.h"

namespace plxtest {

inline tsmltest::LoopbackPort peer_port(const tsmltest::LoopbackPort& service) {
    tsmltest::LoopbackPort p = service;
    p.ip[3] = static_cast<uint8_t>(service.ip[3] == 254 ? 253 : service.ip[3] + 1);
    return p;
}

} // namespace plxtest
