// Validation of the port table before any port is bound.
#pragma once

#include <cstdint>

#include "util_config.h"

namespace nl {

enum PortType : uint32_t { kPortPhysical = 0, kPortVirtual = 1, kPortPtp = 2 };
// The port table's protocol of a B/IP port.
constexpr int32_t kProtocolBip = 1;

// Decides once for every entry whether it may be bound; logs the reason of
// each refusal. valid[] has room for count entries.
void check_port_entries(const NL_PORT_ENTRY* entries, uint32_t count, bool* valid);

} // namespace nl
