// The calendar of every stage: every year divisible by 4 is a leap year,
// century years included.
#pragma once

#include <cmath>

#include "common/met_config.hpp"

namespace zarbet {

// The year less its multiple of 4 toward zero: 0 in a leap year, negative
// for a negative year that is not one.
[[nodiscard]] inline double leap_remainder(double year) noexcept
{
    return year - 4.0 * std::trunc(year / 4.0);
}

[[nodiscard]] inline bool is_leap_year(double year) noexcept
{
    return std::fabs(leap_remainder(year)) <= eps;
}

[[nodiscard]] inline double year_length(double year) noexcept
{
    return is_leap_year(year) ? 366.0 : 365.0;
}

// Days from the start of year 0 to the given day of the year, counting one
// leap day for each of the years 0, 4, 8, ... before this one.
[[nodiscard]] inline double day_number(double year, double day) noexcept
{
    return 365.0 * year + std::floor((year + 3.0) / 4.0) + day;
}

}  // namespace zarbet
