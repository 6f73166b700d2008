// Fields whose place in a record depends on the algorithm's variant.
#pragma once

#include <cstddef>
#include <cstdint>

// The offset given for a field the variant does not have.
constexpr size_t kNoField = SIZE_MAX;
