// The missing-value tests of ingestion, the driver and the output stage.
#pragma once

#include <cmath>

#include "common/met_global.hpp"

namespace zarbet {

// A value is missing when it equals the flag within eps (exact equality in
// practice; no wider tolerance).
[[nodiscard]] inline bool is_missing(double x, double flag) noexcept
{
    const double d = x - flag;
    return (d < 0 ? -d : d) <= eps;
}

// The same against the run's flag.
[[nodiscard]] inline bool is_missing(double x) noexcept
{
    return is_missing(x, met_global.mflag);
}

// A code value (precipitation, cloud or aerosol type) is also missing when
// its whole-number part equals the flag's.
[[nodiscard]] inline bool is_code_missing(double x) noexcept
{
    return is_missing(x) || std::trunc(x) == std::trunc(met_global.mflag);
}

}  // namespace zarbet
