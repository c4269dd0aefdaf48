#include "report/series_draw.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "report/dates.hpp"

namespace zarbet::page_parts {

namespace {

// Where bucket b's values stand, and its span.
double bucket_x(const station_report& s, int b) noexcept
{
    return plot_x + s.bucket_at(b) * plot_w;
}
double from_x(const station_report& s, int b) noexcept
{
    return plot_x + s.bucket_from(b) * plot_w;
}
double to_x(const station_report& s, int b) noexcept
{
    return plot_x + s.bucket_to(b) * plot_w;
}
// The stamp of a fractional record index, within the plot.
double stamp_x(const station_report& s, double r) noexcept
{
    return std::clamp(plot_x + s.record_at(r) * plot_w, plot_x, plot_x + plot_w);
}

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
        h_.raw("h0.1");
        ++x_;
    }

private:
    html_out& h_;
    long long x_ = 0, y_ = 0;
};

// Ends a path element whose d attribute starts at body and the element at
// start: an element with no segment is dropped whole. True if kept. With a
// title, the element carries it: what its records are, readable without a
// script.
bool end_path(html_out& h, std::size_t start, std::size_t body, std::string_view title = {})
{
    if (h.size() == body) {
        h.truncate(start);
        return false;
    }
    if (title.empty()) {
        h.raw("\"/>");
    } else {
        h.raw("\"><title>").raw(title).raw("</title></path>");
    }
    return true;
}

// The panel that draws line series k.
const panel_def& panel_of_series(int k) noexcept
{
    for (const panel_def& p : panels) {
        if (p.kind != panel_kind::precipitation && k >= p.first && k < p.first + p.nseries) {
            return p;
        }
    }
    return panels[0];
}

// A value in a title or label: to two decimals, without trailing zeros.
void put_value(html_out& h, double v)
{
    const double r = std::round(v * 100.0) / 100.0;
    const int d = r == std::round(r) ? 0 : r * 10.0 == std::round(r * 10.0) ? 1 : 2;
    h.num(r, d);
}

// "first date to last date" of buckets b0 to b1.
void put_dates(html_out& h, const station_report& s, int b0, int b1)
{
    const record_time& t0 = s.bucket_time[static_cast<std::size_t>(b0)];
    if (s.daily) {
        put_date(h, t0);
    } else {
        put_date_time(h, t0);
    }
    if (b1 == b0) return;
    h.raw(" to ");
    const record_time& t1 = s.bucket_time[static_cast<std::size_t>(b1)];
    if (s.daily) {
        put_date(h, t1);
    } else {
        put_date_time(h, t1);
    }
}

// What a path of buckets drawn in one class says: the series, the class,
// the span of dates, how many buckets and their range.
struct path_summary {
    int first = -1, last = -1, n = 0;
    double lo = INFINITY, hi = -INFINITY;
    void add(int b, double l, double u) noexcept
    {
        if (first < 0) first = b;
        last = b;
        ++n;
        lo = std::min(lo, l);
        hi = std::max(hi, u);
    }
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

void open_path(html_out& h, std::string_view cls, value_class vc, std::string_view colour)
{
    h.raw("<path class=\"").raw(cls).raw(" ").raw(class_looks[vc].css).raw("\" stroke=\"");
    h.raw(colour).raw("\" d=\"");
}

// A rectangle over the whole height of the plot, from x0 to x1.
void column_rect(html_out& h, double x0, double x1)
{
    h.raw("M").coord(x0).raw(" ").num(plot_y, 0).raw("H").coord(x1).raw("V");
    h.num(plot_y + plot_h, 0).raw("H").coord(x0).raw("z");
}

// The first class of strip_order among bits.
value_class first_class(std::uint8_t bits) noexcept
{
    for (const value_class c : strip_order) {
        if ((bits & class_bit(c)) != 0) return c;
    }
    return vc_observed;
}

}  // namespace

value_class line_class(const station_report& s, int k, int b) noexcept
{
    const bucket_cell& c = s.cell[s.at(k, b)];
    if (c.n == 0) return n_value_classes;
    // Values at night only (by day, short-wave): nothing to tell.
    const std::uint32_t styled = c.n - c.nnight;
    if (styled == 0) return vc_observed;
    if (2 * c.nobs >= styled && c.nobs > 0) return vc_observed;
    return first_class(c.cls);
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
            double d = std::atan2(s.dir_x[i], s.dir_y[i]) * to_deg;
            if (d < 0.0) d += 360.0;
            ylo = yhi = a.y(d);
        }
        h.raw("M").coord(bucket_x(s, b)).raw(" ").coord(ylo + 0.6).raw("V");
        h.coord(yhi - 0.6);
    }
    return end_path(h, start, body, series_title(s, k, vc, m));
}

std::uint8_t put_direction_months(html_out& h, const station_report& s, const value_axis& a)
{
    const int months = static_cast<int>(s.dir_months.size()) / wind_sectors;
    if (months == 0) return 0;
    // The x span of each month: from its first bucket to its last.
    std::vector<std::array<double, 2>> span(static_cast<std::size_t>(months), {1e9, -1e9});
    for (int b = 0; b < s.nbuckets; ++b) {
        const record_time& t = s.bucket_time[static_cast<std::size_t>(b)];
        int month = 1, dom = 1;
        month_and_day(t.year, t.day, month, dom);
        const int m = t.year * 12 + month - 1 - s.dir_first_month;
        if (m < 0 || m >= months) continue;
        auto& x = span[static_cast<std::size_t>(m)];
        x[0] = std::min(x[0], from_x(s, b));
        x[1] = std::max(x[1], to_x(s, b));
    }
    std::uint8_t drawn = 0;
    for (std::size_t level = 0; level < direction_shares.size(); ++level) {
        const std::size_t start = h.size();
        h.raw("<path class=\"dir-cell\" fill-opacity=\"")
            .num(0.2 + 0.2 * static_cast<double>(level), 1);
        h.raw("\" fill=\"").raw(series_looks[3].colour).raw("\" d=\"");
        const std::size_t body = h.size();
        int cells = 0;
        for (int m = 0; m < months; ++m) {
            const auto& x = span[static_cast<std::size_t>(m)];
            if (x[1] <= x[0]) continue;
            std::uint64_t total = 0;
            for (int k = 0; k < wind_sectors; ++k) {
                total += s.dir_months[static_cast<std::size_t>(m * wind_sectors + k)];
            }
            for (int k = 0; k < wind_sectors; ++k) {
                const double share =
                    static_cast<double>(
                        s.dir_months[static_cast<std::size_t>(m * wind_sectors + k)]) /
                    static_cast<double>(total);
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
                    cell(0.0, hi);
                    cell(360.0 + lo, 360.0);
                } else {
                    cell(lo, hi);
                }
                ++cells;
            }
        }
        html_out t;
        t.raw("WDir by month: ").integer(cells).raw(" sectors holding ");
        t.num(100.0 * direction_shares[level], 0);
        if (level + 1 < direction_shares.size()) {
            t.raw(" to ").num(100.0 * direction_shares[level + 1], 0);
        } else {
            t.raw(" or more");
        }
        t.raw(" % of the month&#39;s values");
        if (end_path(h, start, body, t.str())) drawn |= static_cast<std::uint8_t>(1U << level);
    }
    return drawn;
}

void put_band(html_out& h, const station_report& s, int k, const value_axis& a,
              std::string_view colour)
{
    const std::size_t start = h.size();
    h.raw("<path class=\"band\" fill=\"").raw(colour).raw("\" d=\"");
    const std::size_t body = h.size();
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

bool put_night(html_out& h, const station_report& s)
{
    if (s.daily || s.count <= 0) return false;
    const std::size_t start = h.size();
    h.raw("<path class=\"night\" d=\"");
    const std::size_t body = h.size();
    bool night = s.starts_at_night;
    double from = -1.0;  // the left edge of the plot, in records
    for (const float edge : s.night_edges) {
        if (night) column_rect(h, stamp_x(s, from), stamp_x(s, edge));
        night = !night;
        from = edge;
    }
    if (night) column_rect(h, stamp_x(s, from), stamp_x(s, static_cast<double>(s.count) - 1.0));
    return end_path(h, start, body, "night: the modelled sun below the horizon");
}

bar_look bar_look_of(std::uint8_t classes) noexcept
{
    if ((classes & ~as_observed) != 0) return bar_not_observed;
    if ((classes & class_bit(vc_derived)) != 0) return bar_derived;
    return bar_observed;
}

void put_bars(html_out& h, const station_report& s, const value_axis& a,
              bool (&used)[n_phase_groups], std::uint8_t& looks)
{
    const double gap = plot_w / s.nbuckets >= 3.0 ? 1.0 : 0.0;
    const double base = a.y(0.0);
    for (int g = 0; g < n_phase_groups; ++g) {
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
            if (end_path(h, start, body, t.str())) {
                used[g] = true;
                looks |= static_cast<std::uint8_t>(1U << look);
            }
        }
    }
}

std::uint8_t put_continuation(html_out& h, const station_report& s)
{
    std::uint8_t drawn = 0;
    for (const std::uint8_t bit : {bucket_gap, bucket_kept}) {
        const std::size_t start = h.size();
        h.raw("<path class=\"").raw(bit == bucket_gap ? "gap" : "kept").raw("\" d=\"");
        const std::size_t body = h.size();
        html_out t;
        t.raw(bit == bucket_gap ? "synthesised gap (continuation)"
                                : "kept from the earlier met file");
        for (int b = 0; b < s.nbuckets;) {
            if ((s.bucket_bits[static_cast<std::size_t>(b)] & bit) == 0) {
                ++b;
                continue;
            }
            int e = b;
            while (e < s.nbuckets && (s.bucket_bits[static_cast<std::size_t>(e)] & bit) != 0) ++e;
            column_rect(h, from_x(s, b), from_x(s, e));
            t.raw(t.size() > 40 ? "; " : ": ");
            put_dates(t, s, b, e - 1);
            b = e;
        }
        if (end_path(h, start, body, t.str())) drawn |= bit;
    }
    return drawn;
}

std::uint8_t put_strip(html_out& h, const station_report& s, int k)
{
    // Per bucket a class and one of three levels of its share; equal
    // neighbours are drawn as one rectangle.
    std::vector<std::uint8_t> look(static_cast<std::size_t>(s.nbuckets), 0);
    for (int b = 0; b < s.nbuckets; ++b) {
        value_class vc = vc_observed;
        double share = 0.0;
        if (k >= 0) {
            const bucket_cell& c = s.cell[s.at(k, b)];
            const std::uint32_t styled = c.n - c.nnight;
            if (styled == 0 || c.nobs == styled) continue;
            vc = first_class(c.cls);
            share = 1.0 - static_cast<double>(c.nobs) / styled;
        } else {
            // An amount derived from a gauge's observed totals counts as
            // observed.
            const std::uint8_t c = s.bar_classes(b);
            if ((c & ~as_observed) == 0) continue;
            vc = first_class(c & ~as_observed);
            share = (c & as_observed) != 0 ? 0.5 : 1.0;
        }
        const int level = share > 0.66 ? 3 : share > 0.33 ? 2 : 1;
        look[static_cast<std::size_t>(b)] = static_cast<std::uint8_t>(vc * 4 + level);
    }
    const double y = plot_y + plot_h + 1.0;
    std::uint8_t shown = 0;
    for (int vc = 1; vc < n_value_classes; ++vc) {
        for (int level = 1; level <= 3; ++level) {
            const auto want = static_cast<std::uint8_t>(vc * 4 + level);
            const std::size_t start = h.size();
            h.raw("<path class=\"strip\" fill=\"").raw(class_colours[static_cast<std::size_t>(vc)]);
            h.raw("\" fill-opacity=\"").num(level / 3.0, 2).raw("\" d=\"");
            const std::size_t body = h.size();
            path_summary m;
            for (int b = 0; b < s.nbuckets;) {
                if (look[static_cast<std::size_t>(b)] != want) {
                    ++b;
                    continue;
                }
                int e = b;
                while (e < s.nbuckets && look[static_cast<std::size_t>(e)] == want) ++e;
                for (int i = b; i < e; ++i) m.add(i, 0.0, 0.0);
                const double x0 = from_x(s, b);
                h.raw("M").coord(x0).raw(" ").num(y, 0).raw("h");
                h.coord(std::max(from_x(s, e) - x0, 0.5)).raw("v").num(strip_h, 0).raw("H");
                h.coord(x0).raw("z");
                b = e;
            }
            html_out t;
            if (m.n > 0) {
                constexpr std::array<std::string_view, 4> shares{
                    "", "up to a third", "a third to two thirds", "over two thirds"};
                t.raw("values ").text(class_looks[static_cast<std::size_t>(vc)].label).raw(", ");
                t.raw(shares[static_cast<std::size_t>(level)]).raw(" of the ");
                t.raw(s.daily ? "day" : "point").raw(": ").integer(m.n);
                t.raw(s.daily ? (m.n == 1 ? " day, " : " days, ") : " points, ");
                put_dates(t, s, m.first, m.last);
            }
            if (end_path(h, start, body, t.str())) {
                shown |= class_bit(static_cast<value_class>(vc));
            }
        }
    }
    return shown;
}

int put_runs(html_out& h, const station_report& s, const panel_def& p, double hours_per_record)
{
    int drawn = 0;
    for (const value_run& r : s.long_runs) {
        const int k = series_of(r.col);
        if (k < p.first || k >= p.first + p.nseries || p.kind == panel_kind::precipitation) {
            continue;
        }
        const double x0 = stamp_x(s, static_cast<double>(r.first));
        const double x1 = stamp_x(s, static_cast<double>(r.last));
        const double hours = static_cast<double>(r.records()) * hours_per_record;
        h.raw("<g class=\"run\" data-hours=\"").num(hours, 0).raw("\"><title>");
        h.text(title(r.col)).raw(" unchanged at ");
        put_value(h, r.value);
        h.raw(" ");
        h.text(panel_of_series(k).unit).raw(", ");
        put_date_time(h, r.from);
        h.raw(" to ");
        put_date_time(h, r.to);
        h.raw(" (").num(hours, 0).raw(" h)</title><path d=\"M").coord(x0);
        h.raw(" ").num(plot_y + 9.0, 0).raw("v-5H").coord(x1).raw("v5\"/><text x=\"");
        h.coord(std::min(x0 + 2.0, plot_x + plot_w - 90.0)).raw("\" y=\"").num(plot_y + 2.0, 0);
        h.raw("\">").text(title(r.col)).raw(" unchanged ").num(hours, 0).raw(" h</text></g>");
        ++drawn;
    }
    return drawn;
}

int put_marks(html_out& h, const station_report& s, const panel_def& p, const value_axis& a)
{
    // Each cross its own element with its date and value, up to a number
    // per panel; the rest in one path.
    constexpr int titled_marks = 120;
    const std::size_t start = h.size();
    h.raw("<g class=\"marks\">");
    const std::size_t body = h.size();
    html_out rest;
    int drawn = 0;
    for (const replaced_mark& m : s.marks) {
        if (m.series < p.first || m.series >= p.first + p.nseries) continue;
        if (p.kind == panel_kind::precipitation) continue;
        const double x = bucket_x(s, m.bucket), y = a.y(m.raw);
        const auto cross = [&](html_out& o) {
            o.raw("M").coord(x - 2.0).raw(" ").coord(y - 2.0).raw("l4 4m0-4l-4 4");
        };
        ++drawn;
        if (drawn > titled_marks) {
            cross(rest);
            continue;
        }
        h.raw("<path class=\"raw\" d=\"");
        cross(h);
        h.raw("\"><title>");
        put_dates(h, s, m.bucket, m.bucket);
        h.raw(" ")
            .text(series_looks[static_cast<std::uint8_t>(m.series)].label)
            .raw(": raw value ");
        put_value(h, m.raw);
        h.raw(" ").text(p.unit).raw(", replaced (r)</title></path>");
        // A value off the scale says what it was.
        if (m.raw > a.hi || m.raw < a.lo) {
            h.raw("<text class=\"off\" x=\"").coord(std::min(x + 4.0, plot_x + plot_w - 40.0));
            h.raw("\" y=\"").coord(m.raw > a.hi ? y + 9.0 : y - 3.0).raw("\">");
            put_value(h, m.raw);
            h.raw(" ").text(p.unit).raw("</text>");
        }
    }
    if (rest.size() > 0) {
        h.raw("<path class=\"raw\" d=\"").raw(rest.str()).raw("\"><title>");
        h.integer(drawn - titled_marks).raw(" more raw values replaced (r)</title></path>");
    }
    if (h.size() == body) {
        h.truncate(start);
    } else {
        h.raw("</g>");
    }
    return drawn;
}

}  // namespace zarbet::page_parts
