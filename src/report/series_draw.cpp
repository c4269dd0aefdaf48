#include "report/series_draw.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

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
        x_ = tenths(x);
        y_ = tenths(y);
        h_.raw("M");
        pair(x_, y_);
    }
    void line(double x, double y)
    {
        const long long nx = tenths(x), ny = tenths(y);
        h_.raw("l");
        pair(nx - x_, ny - y_);
        x_ = nx;
        y_ = ny;
    }
    void vertical(double y)
    {
        const long long ny = tenths(y);
        h_.raw("v");
        put(ny - y_);
        y_ = ny;
    }
    void dot()
    {
        h_.raw("h0.1");
        ++x_;
    }

private:
    static long long tenths(double v) noexcept { return std::llround(v * 10.0); }
    void pair(long long a, long long b)
    {
        put(a);
        if (b >= 0) h_.raw(" ");  // a minus sign separates by itself
        put(b);
    }
    void put(long long t)
    {
        if (t < 0) h_.raw("-");
        const long long u = t < 0 ? -t : t;
        h_.integer(u / 10);
        if (u % 10 != 0) {
            const char d[2] = {'.', static_cast<char>('0' + u % 10)};
            h_.raw(std::string_view(d, 2));
        }
    }
    html_out& h_;
    long long x_ = 0, y_ = 0;
};

// Ends a path element whose d attribute starts at body and the element at
// start: an element with no segment is dropped whole. True if kept.
bool end_path(html_out& h, std::size_t start, std::size_t body)
{
    if (h.size() == body) {
        h.truncate(start);
        return false;
    }
    h.raw("\"/>");
    return true;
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
    for (int b = 0; b < s.nbuckets; ++b) {
        if (line_class(s, k, b) != vc) {
            open = false;
            continue;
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
        if (!open || std::llround(ylo * 10.0) != std::llround(yhi * 10.0)) p.vertical(yhi);
        open = true;
    }
    return end_path(h, start, body);
}

bool put_points(html_out& h, const station_report& s, int k, value_class vc, const value_axis& a,
                std::string_view colour)
{
    const std::size_t start = h.size();
    open_path(h, "pt", vc, colour);
    const std::size_t body = h.size();
    constexpr double to_deg = 180.0 / 3.141592653589793;
    const bool mean = s.daily && !s.dir_x.empty();
    for (int b = 0; b < s.nbuckets; ++b) {
        if (line_class(s, k, b) != vc) continue;
        const std::size_t at = s.at(k, b);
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
    return end_path(h, start, body);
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
    end_path(h, start, body);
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
    return end_path(h, start, body);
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
            for (int b = 0; b < s.nbuckets; ++b) {
                const auto i = static_cast<std::size_t>(b);
                if (!(s.precip[i] > 0.0f) || group_of(s.precip_phase[i]) != g) continue;
                if (bar_look_of(s.bar_classes(b)) != look) continue;
                // By day the amounts of a day's records fell in the steps
                // up to their stamps: one step earlier than the day.
                const double back =
                    s.daily ? s.step / 24.0 / s.days_per_bucket * plot_w / s.nbuckets : 0.0;
                const double x0 = std::max(from_x(s, b) - back, plot_x), x1 = to_x(s, b) - back;
                h.raw("M").coord(x0 + gap / 2.0).raw(" ").coord(base).raw("V");
                h.coord(a.y(s.precip[i])).raw("H").coord(x1 - gap / 2.0).raw("V").coord(base);
                h.raw("z");
            }
            if (end_path(h, start, body)) {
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
        for (int b = 0; b < s.nbuckets;) {
            if ((s.bucket_bits[static_cast<std::size_t>(b)] & bit) == 0) {
                ++b;
                continue;
            }
            int e = b;
            while (e < s.nbuckets && (s.bucket_bits[static_cast<std::size_t>(e)] & bit) != 0) ++e;
            column_rect(h, from_x(s, b), from_x(s, e));
            b = e;
        }
        if (end_path(h, start, body)) drawn |= bit;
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
            for (int b = 0; b < s.nbuckets;) {
                if (look[static_cast<std::size_t>(b)] != want) {
                    ++b;
                    continue;
                }
                int e = b;
                while (e < s.nbuckets && look[static_cast<std::size_t>(e)] == want) ++e;
                const double x0 = from_x(s, b);
                h.raw("M").coord(x0).raw(" ").num(y, 0).raw("h");
                h.coord(std::max(from_x(s, e) - x0, 0.5)).raw("v").num(strip_h, 0).raw("H");
                h.coord(x0).raw("z");
                b = e;
            }
            if (end_path(h, start, body)) shown |= class_bit(static_cast<value_class>(vc));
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
        h.raw("<g class=\"run\" data-hours=\"").num(hours, 0).raw("\"><path d=\"M").coord(x0);
        h.raw(" ").num(plot_y + 9.0, 0).raw("v-5H").coord(x1).raw("v5\"/><text x=\"");
        h.coord(std::min(x0 + 2.0, plot_x + plot_w - 90.0)).raw("\" y=\"").num(plot_y + 2.0, 0);
        h.raw("\">").text(title(r.col)).raw(" unchanged ").num(hours, 0).raw(" h</text></g>");
        ++drawn;
    }
    return drawn;
}

int put_marks(html_out& h, const station_report& s, const panel_def& p, const value_axis& a)
{
    const std::size_t start = h.size();
    h.raw("<path class=\"raw\" d=\"");
    const std::size_t body = h.size();
    int drawn = 0;
    for (const replaced_mark& m : s.marks) {
        if (m.series < p.first || m.series >= p.first + p.nseries) continue;
        if (p.kind == panel_kind::precipitation) continue;
        const double x = bucket_x(s, m.bucket), y = a.y(m.raw);
        h.raw("M").coord(x - 2.0).raw(" ").coord(y - 2.0).raw("l4 4m0-4l-4 4");
        ++drawn;
    }
    end_path(h, start, body);
    return drawn;
}

}  // namespace zarbet::page_parts
