// The NetCDF file's clock: a record's stamp (year, day of the year, hour,
// minute, local time) as UTC minutes since 1970 in the proleptic Gregorian
// calendar, and the ISO 8601 time of the history line.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>

#include "common/met_columns.hpp"
#include "common/met_config.hpp"
#include "common/position_site.hpp"
#include "output/netcdf_out.hpp"

namespace {

// Days between a date and 1970-01-01 across century years: 2000 is a leap
// year, 1900 and 2100 are not.
TEST(NetcdfTime, HistoryLineIsTheUtcTimeOfTheSeconds)
{
    struct time_case {
        long long seconds;
        std::string_view text;
    };
    const time_case cases[] = {
        {0, "1970-01-01T00:00:00Z"},          {-1, "1969-12-31T23:59:59Z"},
        {951782400, "2000-02-29T00:00:00Z"},  {951868799, "2000-02-29T23:59:59Z"},
        {4107542400, "2100-03-01T00:00:00Z"}, {-2208988800, "1900-01-01T00:00:00Z"},
        {1700000000, "2023-11-14T22:13:20Z"},
    };
    for (const time_case& c : cases) {
        EXPECT_EQ(zarbet::history_line(c.seconds, "zarbet -q"), std::string(c.text) + " zarbet -q")
            << c.seconds;
    }
}

TEST(NetcdfTime, RecordStampIsUtcMinutesSince1970)
{
    struct stamp_case {
        double year, day, hour, minute, gmt_offset;
        long long minutes;
    };
    const stamp_case cases[] = {
        {1970, 1, 0, 0, 0.0, 0},
        // Day 60 is the first of March where February has 28 days.
        {2100, 60, 0, 0, 0.0, 4107542400 / 60},
        {2000, 60, 0, 0, 0.0, 951782400 / 60},
        {1900, 1, 0, 0, 0.0, -2208988800 / 60},
        // Local time 7 hours behind GMT: 01:30 local is 08:30 UTC.
        {2005, 1, 1, 30, 7.0, 12784 * 1440 + 8 * 60 + 30},
        // A local time ahead of GMT moves the record into the day before.
        {2005, 1, 0, 0, -1.0, 12784 * 1440 - 60},
    };
    for (const stamp_case& c : cases) {
        zarbet::met_config config;
        config.timeoffset = c.gmt_offset;
        config.mflag = -999.0;
        zarbet::netcdf_columns columns(config);
        zarbet::position_site site;
        site.mflag = -999.0;
        columns.begin_block({1, 1, &site});
        std::array<double, zarbet::met_ncol> row{};
        zarbet::met_row r(row.data());
        r[zarbet::met_col::year] = c.year;
        r[zarbet::met_col::day] = c.day;
        r[zarbet::met_col::hour] = c.hour;
        r[zarbet::met_col::minute] = c.minute;
        columns.record(zarbet::const_met_row(row.data()), {});
        ASSERT_EQ(columns.block().size(), 1U);
        EXPECT_EQ(columns.block().minutes[0], c.minutes) << c.year << " day " << c.day;
    }
}

}  // namespace
