// Conversions of stored 8-byte values to 4-byte integers.
#pragma once

#include <cmath>
#include <cstdint>

namespace zarbet {

// Truncation toward zero, saturated at the 4-byte range; NaN gives 0. Used
// where a stored real becomes a code for a table lookup, so that no value
// can index out of range or overflow.
[[nodiscard]] inline int trunc_to_int(double v) noexcept
{
    if (!(v == v)) return 0;
    if (v >= 2147483647.0) return INT32_MAX;
    if (v <= -2147483648.0) return INT32_MIN;
    return static_cast<int>(v);
}

}  // namespace zarbet
