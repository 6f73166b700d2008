// Fields of packed records in checks: the test framework takes the values it
// compares by reference, and a reference to a field that lies misaligned is
// undefined behaviour, so the check is given a copy.
#pragma once

namespace plxtest {

template <typename T> constexpr T copy(T field) {
    return field;
}

} // namespace plxtest
