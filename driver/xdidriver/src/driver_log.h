// The code the driver's failures carry in the host's error log.
#pragma once

#include <cstdint>

namespace xdi {

constexpr int32_t kErrCode = 32;

} // namespace xdi
