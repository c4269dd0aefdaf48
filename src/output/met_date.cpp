// Decimal year of a record time: the year plus the day, hour and minute as
// fractions of the length of that year.
#include "common/calendar.hpp"
#include "common/met_config.hpp"
#include "output/met_out.hpp"

namespace zarbet {

namespace {

// Reciprocals of the year length in days, hours and minutes, each rounded
// once from the exact quotient.
constexpr double day_leap = 1.0 / 366.0;
constexpr double hour_leap = 1.0 / (24.0 * 366.0);
constexpr double minute_leap = 1.0 / (1440.0 * 366.0);
constexpr double day_common = 1.0 / 365.0;
constexpr double hour_common = 1.0 / (24.0 * 365.0);
constexpr double minute_common = 1.0 / (1440.0 * 365.0);

}  // namespace

void met_date(int& ndays, double year, double day, double hour, double minute, double& dec_year)
{
    // The remainder keeps its sign here, so every negative year counts as
    // leap in the decimal year (the other stages test its absolute value).
    const bool leap = leap_remainder(year) <= eps;
    ndays = leap ? 366 : 365;
    // The day enters as it is, not as day - 1.
    if (leap) {
        dec_year = year + day * day_leap + hour * hour_leap + minute * minute_leap;
    } else {
        dec_year = year + day * day_common + hour * hour_common + minute * minute_common;
    }
}

}  // namespace zarbet
