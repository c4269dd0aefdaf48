// The CF time units of a NetCDF file's time variable: "UNIT since DATE",
// with the date's time, seconds and zone in the forms files write them.
#include <gtest/gtest.h>

#include <optional>

#include "import/netcdf_layout.hpp"

namespace {

using zarbet::import::read_time_unit;
using zarbet::import::time_axis_unit;

// Checks how a text such as "hours since DATE" becomes the length of its unit in minutes and an
// epoch in UTC minutes. One table holds texts that must be read, with varied case, abbreviations,
// date forms and zones; the other holds texts that must give an empty optional. The tests share no
// state.
TEST(NetcdfTimeUnit, ReadsTheUnitAndTheEpochInUtcMinutes)
{
    const struct {
        const char* text;
        double minutes_per_unit;
        double epoch;  // minutes since 1970-01-01 00:00 UTC
    } cases[] = {
        {"hours since 1900-01-01 00:00:00.0", 60.0, -36816480.0},
        {"seconds since 1970-01-01", 1.0 / 60.0, 0.0},
        {"  Days Since 2000-01-01T12:00Z ", 1440.0, 15778800.0},
        {"minutes since 2020-03-01 06:30 +0130", 1.0, 26383980.0},
        {"hrs since 2020-03-01 06:00 -05:00", 60.0, 26384340.0},
        {"min since 1970-01-01 00:00:30", 1.0, 0.5},
        {"d since 1970-01-01 00:00 UTC", 1440.0, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<time_axis_unit> u = read_time_unit(c.text);
        ASSERT_TRUE(u.has_value());
        EXPECT_EQ(u->minutes_per_unit, c.minutes_per_unit);
        // The zone is taken off the written time: 06:30 +0130 is 05:00 UTC, so the epoch is 18322
        // days * 1440 + 300 = 26383980.
        EXPECT_EQ(u->epoch, c.epoch);
    }
}

TEST(NetcdfTimeUnit, RefusesWhatIsNoUnitSinceADate)
{
    for (const char* text : {
             "fortnights since 1970-01-01",
             "hours after 1970-01-01",
             "hours since",
             "hours since 1970-13-01",
             "hours since 1970-01-01 25:00",
             "hours since 1970-01-01 00:60",
             "hours since 1970-01-01 00:00 +01x",
             "hours since 1970-01-01 00:00 CET",
             "hours since 01/01/1970",
         }) {
        EXPECT_FALSE(read_time_unit(text).has_value()) << text;
    }
}

}  // namespace
