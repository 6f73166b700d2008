// A double taken into an integer type by a defined conversion: NaN gives 0,
// values beyond the type's range give its bounds, others are truncated.
#pragma once

#include <cmath>
#include <limits>

namespace xdi {

template <typename T> T Saturated(double v) {
    if (std::isnan(v))
        return 0;
    if (v <= static_cast<double>(std::numeric_limits<T>::min()))
        return std::numeric_limits<T>::min();
    if (v >= static_cast<double>(std::numeric_limits<T>::max()))
        return std::numeric_limits<T>::max();
    return static_cast<T>(v);
}

} // namespace xdi
