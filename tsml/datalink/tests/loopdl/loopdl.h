// What tests know of the loopback data link: the protocol it serves, the
// frames it carries and the management code it answers.
#pragma once

#include <cstdint>

namespace loopdl {

// Protocol number of the port table that the loopback link serves.
constexpr uint32_t kProtocol = 200;
// A port's one-octet MAC is the /MAC switch of its Secondary_Info (1 to 255).
// A frame carries two link-header octets: destination MAC (0 = broadcast),
// source MAC.
constexpr uint32_t kHeaderSize = 2;
constexpr uint32_t kMaxNpdu = 1024;
// The management code the link answers: result 0, then Unsigned 42.
constexpr uint32_t kIoctlCode = 300;

} // namespace loopdl
