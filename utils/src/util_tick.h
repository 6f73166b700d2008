// The tick count of the timer queue: milliseconds of a monotonic clock as a
// u32 that wraps. Internal to plxtools; tests that link the library's objects
// directly set a clock of their own.
#pragma once

#include <cstdint>

namespace plxtools {

using TickSource = uint32_t (*)();

uint32_t tick_now();
// nullptr restores the monotonic clock.
void set_tick_source(TickSource source);

} // namespace plxtools
