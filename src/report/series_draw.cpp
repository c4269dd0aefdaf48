/*
 * Draws the buckets of a station_report as SVG paths: lines, points, shaded wind sectors by month,
 * the band from minimum to maximum, and precipitation bars. The drawing functions follow one
 * pattern: note the buffer's size before the path tag (start) and again once its d attribute is
 * open (body), write the points, and hand both marks with a title to end_path, which finishes the
 * path. Lines and points are drawn one value class at a time; line_class puts a bucket in at most
 * one class, so the paths of a series share the buckets out between them.
 */
#include "report/series_draw.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "report/dates.hpp"
#include "report/plot_parts.hpp"

namespace zarbet::page_parts {

namespace {

// The points of a line in tenths of a unit: each subpath starts absolute,
// later points are relative to the one before, which is exact since both
// are rounded; a day's point then takes about two thirds of the bytes.
class pen {
public:
    explicit pen(html_out& h) : h_(h) {}
    void move(double x, double y)
    {
        x_ = round_tenths(x);
        y_ = round_tenths(y);
        h_.step('M', x_, y_);
    }
    void line(double x, double y)
    {
        // The step is taken between rounded positions, so rounding errors do not add up along a
        // line. From x 10.04 to 20.06 the stored tenths go from 100 to 201, and the step written
        // is 101.
        const long long nx = round_tenths(x), ny = round_tenths(y);
        h_.step('l', nx - x_, ny - y_);
        x_ = nx;
        y_ = ny;
    }
    void vertical(double y)
    {
        const long long ny = round_tenths(y);
        h_.step('v', ny - y_);
        y_ = ny;
    }
    void dot()
    {
        // A subpath without length may not be drawn at all, depending on the line caps, so the dot
        // is a tenth of a unit long. x_ follows by one tenth; otherwise the rest of the run,
        // written relative to it, would sit 0.1 too far right.
        h_.raw("h0.1");
        ++x_;
    }

private:
    html_out& h_;
    long long x_ = 0, y_ = 0;
};

std::string series_title(const station_report& s, int k, value_class vc, const path_summary& m)
{
    if (m.n == 0) return {};
    html_out t;
    t.text(series_looks[static_cast<std::size_t>(k)].label).raw(", ");
    t.text(class_looks[vc].label).raw(": ");
    put_dates(t, s, m.first, m.last);
    t.raw(", ").integer(m.n).raw(s.daily ? (m.n == 1 ? " day" : " days") : " points");
    t.raw(", ");
    put_value(t, m.lo);
    t.raw(" to ");
    put_value(t, m.hi);
    t.raw(" ").text(panel_of_series(k).unit);
    return t.str();
}

phase_group group_of(std::uint8_t phase) noexcept
{
    const bool rain = (phase & phase_rain) != 0, snow = (phase & phase_snow) != 0;
    if (rain && snow) return g_mixed;
    if (rain) return g_rain;
    if (snow) return g_snow;
    return g_other;
}

// Leaves the tag open inside its d attribute, so only path data may follow until end_path is
// called.
void open_path(html_out& h, std::string_view cls, value_class vc, std::string_view colour)
{
    h.raw("<path class=\"").raw(cls).raw(" ").raw(class_looks[vc].css).raw("\" stroke=\"");
    h.raw(colour).raw("\" d=\"");
}

}  // namespace

value_class line_class(const station_report& s, int k, int b) noexcept
{
    const bucket_cell& c = s.cell[s.at(k, b)];
    // n_value_classes stands for no value at all. It matches no class asked for, so the drawing
    // loops treat such a bucket as a gap, and line_classes must skip it because it has no bit.
    if (c.n == 0) return n_value_classes;
    // Values at night only (by day, short-wave): nothing to tell.
    const std::uint32_t styled = c.n - c.nnight;
    if (styled == 0) return vc_observed;
    if (2 * c.nobs >= styled && c.nobs > 0) return vc_observed;
    return first_class(c.cls);
}

std::uint8_t line_classes(const station_report& s, int k) noexcept
{
    std::uint8_t bits = 0;
    for (int b = 0; b < s.nbuckets; ++b) {
        const value_class vc = line_class(s, k, b);
        if (vc != n_value_classes) bits |= class_bit(vc);
    }
    return bits;
}

// A run of the class starts at the previous bucket when that one has a
// value, so that runs of different classes join; a bucket without a value
// is a gap.
bool put_series(html_out& h, const station_report& s, int k, value_class vc, const value_axis& a,
                std::string_view colour)
{
    const std::size_t start = h.size();
    open_path(h, "s", vc, colour);
    const std::size_t body = h.size();
    pen p(h);
    bool open = false;
    // The height at which a bucket's stroke ends: its mean by day, otherwise its maximum, since
    // the stroke below goes from minimum up to maximum. A run that joins on to the bucket must
    // start there.
    const auto y_of = [&](int b) {
        const std::size_t at = s.at(k, b);
        return s.daily ? a.y(static_cast<double>(s.cell[at].sum) / s.cell[at].n)
                       : a.y(s.cell[at].hi);
    };
    const auto to = [&](double x, double y) { open ? p.line(x, y) : p.move(x, y); };
    path_summary m;
    for (int b = 0; b < s.nbuckets; ++b) {
        if (line_class(s, k, b) != vc) {
            open = false;
            continue;
        }
        {
            const bucket_cell& c = s.cell[s.at(k, b)];
            if (s.daily) {
                const double mean = static_cast<double>(c.sum) / c.n;
                m.add(b, mean, mean);
            } else {
                m.add(b, c.lo, c.hi);
            }
        }
        // With no run open, a bucket before this one that has values is of another class. If
        // bucket 4 is observed and 5 derived, the derived path starts at the end of 4 and leads to
        // 5. Setting open makes the next point a line and suppresses the dot.
        if (!open && b > 0 && s.cell[s.at(k, b - 1)].n != 0) {
            p.move(bucket_x(s, b - 1), y_of(b - 1));
            open = true;
        }
        const std::size_t at = s.at(k, b);
        if (s.daily) {
            to(bucket_x(s, b), y_of(b));
            // A lone day is drawn as a dot.
            if (!open) p.dot();
            open = true;
            continue;
        }
        const double ylo = a.y(s.cell[at].lo), yhi = a.y(s.cell[at].hi);
        to(bucket_x(s, b), ylo);
        // The first point of a run is drawn even alone (a dot); later
        // points only when the bucket spans a range.
        if (!open || round_tenths(ylo) != round_tenths(yhi)) p.vertical(yhi);
        open = true;
    }
    return end_path(h, start, body, series_title(s, k, vc, m));
}

bool put_points(html_out& h, const station_report& s, int k, value_class vc, const value_axis& a,
                std::string_view colour)
{
    const std::size_t start = h.size();
    open_path(h, "pt", vc, colour);
    const std::size_t body = h.size();
    constexpr double to_deg = 180.0 / 3.141592653589793;
    const bool mean = s.daily && !s.dir_x.empty();
    path_summary m;
    for (int b = 0; b < s.nbuckets; ++b) {
        if (line_class(s, k, b) != vc) continue;
        const std::size_t at = s.at(k, b);
        m.add(b, s.cell[at].lo, s.cell[at].hi);
        double ylo = a.y(s.cell[at].lo), yhi = a.y(s.cell[at].hi);
        if (mean) {
            // By day a dot at the mean direction.
            const auto i = static_cast<std::size_t>(b);
            // With dir_x as the first argument the angle is counted from the dir_y axis towards
            // dir_x, as a compass counts from north. For dir_x -1 and dir_y 0 it is -90, which the
            // next line turns into 270 to fit an axis from 0 to 360.
            double d = std::atan2(s.dir_x[i], s.dir_y[i]) * to_deg;
            if (d < 0.0) d += 360.0;
            ylo = yhi = a.y(d);
        }
        // The stroke is lengthened by 0.6 at both ends so that a single value still shows: at
        // height 50 it runs from 50.6 to 49.4.
        h.raw("M").coord(bucket_x(s, b)).raw(" ").coord(ylo + 0.6).raw("V");
        h.coord(yhi - 0.6);
    }
    return end_path(h, start, body, series_title(s, k, vc, m));
}

namespace {

// The x span of each month of the wind by month: from its first bucket to
// its last.
std::vector<std::array<double, 2>> month_spans(const station_report& s, int months)
{
    // Each span starts inside out, so the first bucket of a month sets both ends. A month without
    // buckets keeps its end below its start, by which put_direction_months skips it.
    std::vector<std::array<double, 2>> span(static_cast<std::size_t>(months), {1e9, -1e9});
    for (int b = 0; b < s.nbuckets; ++b) {
        const record_time& t = s.bucket_time[static_cast<std::size_t>(b)];
        int month = 1, dom = 1;
        month_and_day(t.year, t.day, month, dom);
        // Months are counted through the years, so a table may cross a new year: if
        // dir_first_month is November 2020, 2020 * 12 + 10 = 24250, then January 2021 is 24252 and
        // gets index 2.
        const int m = t.year * 12 + month - 1 - s.dir_first_month;
        if (m < 0 || m >= months) continue;
        auto& x = span[static_cast<std::size_t>(m)];
        x[0] = std::min(x[0], from_x(s, b));
        x[1] = std::max(x[1], to_x(s, b));
    }
    return span;
}

// The cells of month m whose share of the month's values is at the level;
// their count.
int put_level_cells(html_out& h, const station_report& s, int m, std::size_t level,
                    const std::array<double, 2>& x, const value_axis& a)
{
    const auto count = [&s, m](int k) {
        return s.dir_months[static_cast<std::size_t>(m * wind_sectors + k)];
    };
    std::uint64_t total = 0;
    for (int k = 0; k < wind_sectors; ++k) total += count(k);
    int cells = 0;
    for (int k = 0; k < wind_sectors; ++k) {
        // A month without values gives 0 / 0, a NaN, which passes none of the comparisons below,
        // so no cell is drawn for it.
        const double share = static_cast<double>(count(k)) / static_cast<double>(total);
        // A level includes its lower bound and excludes the next one, and the last has no upper
        // bound. With direction_shares ascending a share falls in one level at most, and one below
        // the first is not drawn.
        const bool here =
            share >= direction_shares[level] &&
            (level + 1 == direction_shares.size() || share < direction_shares[level + 1]);
        if (!here) continue;
        // North (the first sector) is split over both ends of the axis.
        const double lo = k * 22.5 - 11.25, hi = lo + 22.5;
        const auto cell = [&](double from, double to) {
            h.raw("M").coord(x[0]).raw(" ").coord(a.y(to)).raw("H").coord(x[1]).raw("V");
            h.coord(a.y(from)).raw("H").coord(x[0]).raw("z");
        };
        if (k == 0) {
            // Sector 0 reaches from -11.25 to 11.25 degrees and is drawn as 0 to 11.25 and 348.75
            // to 360, yet counts as one cell. Sector 4 is simply 78.75 to 101.25.
            cell(0.0, hi);
            cell(360.0 + lo, 360.0);
        } else {
            cell(lo, hi);
        }
        ++cells;
    }
    return cells;
}

// cells is summed over the months, so a sector at this level in three months counts three times.
std::string level_title(int cells, std::size_t level)
{
    html_out t;
    t.raw("WDir by month: ").integer(cells).raw(" sectors holding ");
    t.num(100.0 * direction_shares[level], 0);
    if (level + 1 < direction_shares.size()) {
        t.raw(" to ").num(100.0 * direction_shares[level + 1], 0);
    } else {
        t.raw(" or more");
    }
    t.raw(" % of the month&#39;s values");
    return t.str();
}

}  // namespace

std::uint8_t put_direction_months(html_out& h, const station_report& s, const value_axis& a)
{
    const int months = static_cast<int>(s.dir_months.size()) / wind_sectors;
    if (months == 0) return 0;
    const std::vector<std::array<double, 2>> span = month_spans(s, months);
    // One bit per level that has a path: levels 0 and 2 alone give 5.
    std::uint8_t drawn = 0;
    // One path per level of shade.
    for (std::size_t level = 0; level < direction_shares.size(); ++level) {
        const std::size_t start = h.size();
        h.raw("<path class=\"dir-cell\" fill-opacity=\"")
            .num(0.2 + 0.2 * static_cast<double>(level), 1);
        h.raw("\" fill=\"").raw(series_looks[3].colour).raw("\" d=\"");
        const std::size_t body = h.size();
        int cells = 0;
        for (int m = 0; m < months; ++m) {
            const auto& x = span[static_cast<std::size_t>(m)];
            if (x[1] > x[0]) cells += put_level_cells(h, s, m, level, x, a);
        }
        if (end_path(h, start, body, level_title(cells, level))) {
            drawn |= static_cast<std::uint8_t>(1U << level);
        }
    }
    return drawn;
}

void put_band(html_out& h, const station_report& s, int k, const value_axis& a,
              std::string_view colour)
{
    const std::size_t start = h.size();
    h.raw("<path class=\"band\" fill=\"").raw(colour).raw("\" d=\"");
    const std::size_t body = h.size();
    // The loop has no step of its own: b moves by one over an empty bucket and jumps to e, the
    // first bucket after the run, once its polygon is closed.
    for (int b = 0; b < s.nbuckets;) {
        if (s.cell[s.at(k, b)].n == 0) {
            ++b;
            continue;
        }
        // One polygon per run of days with values: through the maxima at
        // the middle of each day, back through the minima.
        int e = b;
        while (e < s.nbuckets && s.cell[s.at(k, e)].n != 0) ++e;
        pen p(h);
        for (int i = b; i < e; ++i) {
            const double y = a.y(s.cell[s.at(k, i)].hi);
            i == b ? p.move(bucket_x(s, i), y) : p.line(bucket_x(s, i), y);
        }
        for (int i = e - 1; i >= b; --i) p.line(bucket_x(s, i), a.y(s.cell[s.at(k, i)].lo));
        h.raw("z");
        b = e;
    }
    html_out t;
    t.raw("daily minimum to maximum of ").text(series_looks[static_cast<std::size_t>(k)].label);
    end_path(h, start, body, t.str());
}

// The least observed class decides for the whole bar: a single bit outside as_observed makes it
// not observed, even beside derived or observed values, so the order of the tests matters.
bar_look bar_look_of(std::uint8_t classes) noexcept
{
    if ((classes & ~as_observed) != 0) return bar_not_observed;
    if ((classes & class_bit(vc_derived)) != 0) return bar_derived;
    return bar_observed;
}

void put_bars(html_out& h, const station_report& s, const value_axis& a,
              bool (&used)[n_phase_groups], std::uint8_t& looks)
{
    // Bars stand one unit apart only where a bucket is at least 3 units wide; narrower ones would
    // lose too much of their width.
    const double gap = plot_w / s.nbuckets >= 3.0 ? 1.0 : 0.0;
    const double base = a.y(0.0);
    for (int g = 0; g < n_phase_groups; ++g) {
        // Colour and style belong to a whole path, so each pair of phase group and look gets its
        // own. A bucket with precipitation matches one pair only and is not drawn twice.
        for (const bar_look look : {bar_observed, bar_derived, bar_not_observed}) {
            const std::size_t start = h.size();
            h.raw("<path class=\"").raw(bar_css[look]).raw("\" fill=\"");
            h.raw(phase_looks[static_cast<std::size_t>(g)].colour).raw("\" d=\"");
            const std::size_t body = h.size();
            path_summary m;
            for (int b = 0; b < s.nbuckets; ++b) {
                const auto i = static_cast<std::size_t>(b);
                if (!(s.precip[i] > 0.0f) || group_of(s.precip_phase[i]) != g) continue;
                if (bar_look_of(s.bar_classes(b)) != look) continue;
                m.add(b, s.precip[i], s.precip[i]);
                // By day the amounts of a day's records fell in the steps
                // up to their stamps: one step earlier than the day.
                const double back =
                    s.daily ? s.step / 24.0 / s.days_per_bucket * plot_w / s.nbuckets : 0.0;
                // At a step of 3 hours and one day per bucket, back is 3 / 24 = 0.125 of a
                // bucket's width. The shift would push the first bar out of the plot on the left,
                // so its start is held at plot_x.
                const double x0 = std::max(from_x(s, b) - back, plot_x), x1 = to_x(s, b) - back;
                h.raw("M").coord(x0 + gap / 2.0).raw(" ").coord(base).raw("V");
                h.coord(a.y(s.precip[i])).raw("H").coord(x1 - gap / 2.0).raw("V").coord(base);
                h.raw("z");
            }
            html_out t;
            if (m.n > 0) {
                constexpr std::array<std::string_view, n_bar_looks> words{
                    "observed", "from the gauge&#39;s observed totals (a)", "not observed"};
                t.text(phase_looks[static_cast<std::size_t>(g)].label).raw(", ").raw(words[look]);
                t.raw(": ").integer(m.n).raw(m.n == 1 ? " bar, " : " bars, ");
                put_dates(t, s, m.first, m.last);
                t.raw(", largest ");
                put_value(t, m.hi);
                t.raw(" mm");
            }
            // used and looks are only added to, so the caller must set them to their empty state
            // before the call.
            if (end_path(h, start, body, t.str())) {
                used[g] = true;
                looks |= static_cast<std::uint8_t>(1U << look);
            }
        }
    }
}

}  // namespace zarbet::page_parts
