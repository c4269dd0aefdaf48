// The missing-value tests of ingestion, the driver and the output stage.
#pragma once

#include <cmath>

#include "common/met_config.hpp"

namespace zarbet {

// A value is missing when it equals the flag within eps (exact equality in
// practice; no wider tolerance).
[[nodiscard]] inline bool is_missing(double x, double flag) noexcept
{
    // fabs is one instruction; a comparison of -0 and 0 with eps is the same.
    return std::fabs(x - flag) <= eps;
}

// A code value (precipitation, cloud or aerosol type) is also missing when
// its whole-number part equals the flag's.
[[nodiscard]] inline bool is_code_missing(double x, double flag) noexcept
{
    return is_missing(x, flag) || std::trunc(x) == std::trunc(flag);
}

}  // namespace zarbet
