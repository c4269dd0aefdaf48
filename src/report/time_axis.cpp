#include "report/time_axis.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

#include "common/calendar.hpp"
#include "report/dates.hpp"
#include "report/panel_table.hpp"

namespace zarbet::page_parts {

namespace {

// Rounds down where C++ division rounds toward zero. Hour -1 in steps of 6 gives quotient 0 with a
// remainder, so the result is -1; plain division would put hours -6 to -1 in the same period as 0
// to 5.
long long floor_div(long long a, long long b) noexcept
{
    const long long q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// The number of the unit period a time falls in: a tick stands where it
// changes.
long long unit_index(const record_time& t, const time_unit& u) noexcept
{
    const auto days = static_cast<long long>(day_number(t.year, t.day));
    switch (u.kind) {
        case time_unit::hour:
            // A day's hours are a multiple of each hour step in time_units, so periods start at
            // midnight. With step 6, day 10 at 17 h gives 257 / 6 = 42 and at 18 h gives 43: the
            // tick stands at 18 h.
            return floor_div(days * 24 + t.hour, u.step);
        case time_unit::day:
            return floor_div(days, u.step);
        case time_unit::month: {
            int month = 1, dom = 1;
            month_and_day(t.year, t.day, month, dom);
            // Months are counted through the years so that steps line up with January. With step
            // 3, March 2005 is 24062 / 3 = 8020 and April is 8021, a new quarter.
            return floor_div(static_cast<long long>(t.year) * 12 + month - 1, u.step);
        }
        case time_unit::year:
            break;
    }
    return floor_div(t.year, u.step);
}

// Hours from the start of t's unit period to t.
double hours_into(const record_time& t, const time_unit& u) noexcept
{
    const double in_day = t.hour + t.minute / 60.0;
    const auto days = static_cast<long long>(day_number(t.year, t.day));
    switch (u.kind) {
        case time_unit::hour: {
            const long long h = days * 24 + t.hour;
            return static_cast<double>(h - floor_div(h, u.step) * u.step) + t.minute / 60.0;
        }
        case time_unit::day:
            return static_cast<double>(days - floor_div(days, u.step) * u.step) * 24.0 + in_day;
        case time_unit::month: {
            int month = 1, dom = 1;
            month_and_day(t.year, t.day, month, dom);
            return (dom - 1) * 24.0 + in_day;
        }
        case time_unit::year:
            break;
    }
    return (t.day - 1) * 24.0 + in_day;
}

// The place of the tick at bucket b: where a record stamped at the start of
// the bucket's unit period is drawn.
double tick_x(const station_report& s, int b, const time_unit& u) noexcept
{
    const record_time& t = s.bucket_time[static_cast<std::size_t>(b)];
    double share = 0.0;
    if (s.daily) {
        // A bucket starts at midnight of its first day.
        const double days = std::floor((hours_into(t, u) - (t.hour + t.minute / 60.0)) / 24.0);
        share = (b - days / s.days_per_bucket) / s.nbuckets;
    } else {
        share = s.record_at(static_cast<double>(s.first_record(b)) - hours_into(t, u) / s.step);
    }
    return plot_x + std::clamp(share, 0.0, 1.0) * plot_w;
}

void put_tick_label(html_out& h, const record_time& t, const time_unit& u)
{
    int month = 1, dom = 1;
    month_and_day(t.year, t.day, month, dom);
    switch (u.kind) {
        case time_unit::hour:
            h.two_digits(month).raw("-").two_digits(dom).raw(" ");
            // The first bucket of a period may start late; the label names the period's start, so
            // 7 h with step 6 reads 06:00.
            h.two_digits(t.hour / u.step * u.step).raw(":00");
            return;
        case time_unit::day:
            put_date(h, t);
            return;
        case time_unit::month:
            h.integer(t.year).raw("-").two_digits(month);
            return;
        case time_unit::year:
            h.integer(t.year);
            return;
    }
}

// Calls at_tick(b) for each bucket b whose time is in another unit period
// than the bucket before it, while at_tick returns true.
template <class F>
void for_each_tick(const station_report& s, const time_unit& u, F&& at_tick)
{
    long long prev = unit_index(s.bucket_time[0], u);
    for (int b = 1; b < s.nbuckets; ++b) {
        const long long at = unit_index(s.bucket_time[static_cast<std::size_t>(b)], u);
        // The first bucket has no predecessor and gets no tick. A gap that skips several periods
        // gives one tick, at the bucket after it.
        if (at == prev) continue;
        prev = at;
        if (!at_tick(b)) return;
    }
}

}  // namespace

time_unit pick_time_unit(const station_report& s)
{
    // The units run from finest to coarsest, so the first that fits is the answer.
    for (const time_unit& u : time_units) {
        const int most = u.kind == time_unit::month ? max_month_ticks : max_time_ticks;
        // As many ticks as the period spans units, at most: a few buckets
        // over years get year ticks, not one per bucket.
        const auto last = static_cast<std::size_t>(s.nbuckets > 0 ? s.nbuckets - 1 : 0);
        const long long span =
            s.nbuckets > 0 ? unit_index(s.bucket_time[last], u) - unit_index(s.bucket_time[0], u)
                           : 0;
        // Five buckets at 2000, 2005 and so on to 2020 would give just 4 hourly ticks, but span
        // far too many hours. Steps of 2 years span 10, still over 9; steps of 5 years span 4 and
        // are taken.
        if (span > most) continue;
        int ticks = 0;
        // Returning false ends the walk at one tick too many, which is enough to reject the unit.
        // While times do not go back the span already bounds the ticks; this count also covers
        // times that do.
        for_each_tick(s, u, [&ticks, most](int) { return ++ticks <= most; });
        if (ticks <= most) return u;
    }
    return time_units[std::size(time_units) - 1];
}

time_unit minor_time_unit(const time_unit& u)
{
    // Step 0 stands for no minor ticks and must be tested before use, since unit_index divides by
    // the step.
    if (u.kind == time_unit::day && u.step <= 2) return {time_unit::hour, 6};
    return {time_unit::hour, 0};
}

void put_time_axis(html_out& h, const station_report& s, const time_unit& u)
{
    h.raw("<g class=\"x-axis\">");
    const auto& t = s.bucket_time;
    const double base = plot_y + plot_h + strip_h + 1.0;
    const time_unit minor = minor_time_unit(u);
    if (minor.step > 0) {
        h.raw("<path class=\"tick minor\" d=\"");
        for_each_tick(s, minor, [&](int b) {
            h.raw("M").coord(tick_x(s, b, minor)).raw(" ").num(base, 0).raw("v3");
            return true;
        });
        h.raw("\"/>");
        // The hours of the minor ticks (06, 12, 18) where they do not touch
        // a date's label.
        std::vector<double> major;
        for_each_tick(s, u, [&](int b) {
            major.push_back(tick_x(s, b, u));
            return true;
        });
        for_each_tick(s, minor, [&](int b) {
            const record_time& at = t[static_cast<std::size_t>(b)];
            const double x = tick_x(s, b, minor);
            const int hour = at.hour / minor.step * minor.step;
            const bool clear = std::none_of(major.begin(), major.end(),
                                            [x](double m) { return std::fabs(m - x) < 40.0; });
            if (hour != 0 && clear && x > plot_x + 8.0 && x < plot_x + plot_w - 8.0) {
                h.raw("<text class=\"hour\" x=\"").coord(x).raw("\" y=\"").num(base + 14.0, 0);
                h.raw("\" text-anchor=\"middle\">").two_digits(hour).raw("</text>");
            }
            return true;
        });
    }
    for_each_tick(s, u, [&](int b) {
        const double x = tick_x(s, b, u);
        h.raw("<path class=\"grid\" d=\"M").coord(x).raw(" ").num(plot_y, 0).raw("v");
        h.num(plot_h, 0).raw("\"/><path class=\"tick\" d=\"M").coord(x).raw(" ");
        h.num(base, 0).raw("v5\"/><text x=\"").coord(x).raw("\" y=\"").num(base + 14.0, 0);
        // A label near an edge ends (or starts) at its tick, so that none
        // is clipped.
        const double half = u.kind == time_unit::hour ? 33.0 : 30.0;
        const char* anchor = x + half > svg_w ? "end" : x - half < 0.0 ? "start" : "middle";
        h.raw("\" text-anchor=\"").raw(anchor).raw("\">");
        put_tick_label(h, t[static_cast<std::size_t>(b)], u);
        h.raw("</text>");
        return true;
    });
    h.raw("<text class=\"axis-label x\" x=\"").num(plot_x + plot_w, 0).raw("\" y=\"");
    h.num(base + 28.0, 0).raw("\" text-anchor=\"end\">date (time of the records)</text></g>");
}

}  // namespace zarbet::page_parts
