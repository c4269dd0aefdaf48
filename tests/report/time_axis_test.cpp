// The time axis of a station: the finest round unit that keeps at most nine
// ticks (thirteen months), the ticks drawn where the unit period changes, and
// labels kept inside the panel.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "report/time_axis.hpp"

using namespace zarbet;
using namespace zarbet::page_parts;

namespace {

// A station of hourly records, one per bucket, at the given times.
station_report buckets_at(const std::vector<record_time>& times)
{
    station_report s;
    s.nbuckets = static_cast<int>(times.size());
    s.count = s.nbuckets;
    s.step = 1.0;
    s.bucket_time = times;
    return s;
}

std::vector<record_time> hourly(int year, int day, int n)
{
    std::vector<record_time> t;
    for (int i = 0; i < n; ++i) t.push_back({year, day + i / 24, i % 24, 0});
    return t;
}

std::vector<record_time> daily(int year, int first_day, int n)
{
    std::vector<record_time> t;
    for (int i = 0; i < n; ++i) t.push_back({year, first_day + i, 0, 0});
    return t;
}

std::vector<record_time> yearly(int first_year, int n)
{
    std::vector<record_time> t;
    for (int i = 0; i < n; ++i) t.push_back({first_year + i, 1, 0, 0});
    return t;
}

std::vector<record_time> two_years()
{
    std::vector<record_time> t = daily(2019, 1, 365);
    for (const record_time& d : daily(2020, 1, 365)) t.push_back(d);
    return t;
}

TEST(TimeAxis, FinestUnitWithAtMostNineTicksOrAMonthEach)
{
    struct unit_case {
        const char* name;
        std::vector<record_time> times;
        time_unit::kind_t kind;
        int step;
    };
    const unit_case cases[] = {
        {"ten hours: nine hour ticks", hourly(2019, 1, 10), time_unit::hour, 1},
        {"eleven hours: every third hour", hourly(2019, 1, 11), time_unit::hour, 3},
        {"a day: every third hour", hourly(2019, 1, 24), time_unit::hour, 3},
        {"a week of hours: days", hourly(2019, 1, 24 * 7), time_unit::day, 1},
        {"thirty days: weeks", daily(2019, 1, 30), time_unit::day, 7},
        {"a year of days: months", daily(2019, 1, 365), time_unit::month, 1},
        {"two years of days: every second month", two_years(), time_unit::month, 2},
        {"January to October: months", daily(2019, 1, 300), time_unit::month, 1},
        {"twelve years: every second year", yearly(2000, 12), time_unit::year, 2},
        {"a thousand years: the coarsest unit", yearly(0, 1001), time_unit::year, 100},
    };
    for (const unit_case& c : cases) {
        const time_unit u = pick_time_unit(buckets_at(c.times));
        EXPECT_EQ(static_cast<int>(u.kind), static_cast<int>(c.kind)) << c.name;
        EXPECT_EQ(u.step, c.step) << c.name;
    }
}

TEST(TimeAxis, TicksStandAtTheFirstBucketOfEachPeriod)
{
    // Three records over 800 units, the plot spanning from a step before
    // the first stamp to the last (a third of the width per step): each tick
    // stands where a record stamped at the start of its period is drawn
    // (03:00 one hour before the record of 04:00, 06:00 an hour and a half
    // before the one of 07:30), labelled with that start.
    const station_report s = buckets_at({{2019, 1, 0, 0}, {2019, 1, 4, 0}, {2019, 32, 7, 30}});
    html_out h;
    put_time_axis(h, s, {time_unit::hour, 3});
    EXPECT_EQ(h.str(),
              "<g class=\"x-axis\">"
              "<path class=\"grid\" d=\"M330.7 30v110\"/><path class=\"tick\" d=\"M330.7 145v5\"/>"
              "<text x=\"330.7\" y=\"159\" text-anchor=\"middle\">01-01 03:00</text>"
              "<path class=\"grid\" d=\"M464 30v110\"/><path class=\"tick\" d=\"M464 145v5\"/>"
              "<text x=\"464\" y=\"159\" text-anchor=\"middle\">02-01 06:00</text>"
              "<text class=\"axis-label x\" x=\"864\" y=\"173\" text-anchor=\"end\">"
              "date (time of the records)</text></g>");
}

TEST(TimeAxis, LabelsNearTheEdgesEndAtTheirTickAndDaysGetSixHourlyTicks)
{
    // Days at 1 and 799 of 800 buckets: the first label has room around its
    // tick, the last (at the last stamp, the plot's right edge) ends there;
    // the minor ticks are six-hourly.
    std::vector<record_time> t(800, record_time{2019, 1, 0, 0});
    t[1] = {2019, 2, 0, 0};
    for (int b = 2; b < 799; ++b) t[static_cast<std::size_t>(b)] = {2019, 2, 6, 0};
    t[799] = {2019, 3, 0, 0};
    const station_report s = buckets_at(t);
    html_out h;
    put_time_axis(h, s, {time_unit::day, 1});
    const std::string& x = h.str();
    EXPECT_NE(x.find("<text x=\"66\" y=\"159\" text-anchor=\"middle\">2019-01-02</text>"),
              std::string::npos)
        << x;
    EXPECT_NE(x.find("<text x=\"864\" y=\"159\" text-anchor=\"end\">2019-01-03</text>"),
              std::string::npos)
        << x;
    EXPECT_NE(x.find("<path class=\"tick minor\" d=\"M66 145v3M67 145v3M864 145v3\"/>"),
              std::string::npos)
        << x;
}

}  // namespace
