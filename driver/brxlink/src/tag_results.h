// What the host's tag reads and writes share: their results and the room a
// property value is decoded into.
#pragma once

#include <cstddef>

inline constexpr int kOk = 0;
inline constexpr int kFailed = 1;

inline constexpr size_t kReadBufferSize = 12288;
