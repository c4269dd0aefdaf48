#include "report/report_page.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>

#include "common/calendar.hpp"
#include "report/html_out.hpp"

namespace zarbet {

namespace {

// Okabe-Ito colours: distinguishable with the common colour-vision
// deficiencies, and in grey print by their lightness.
constexpr std::string_view c_vermillion = "#D55E00";
constexpr std::string_view c_green = "#009E73";
constexpr std::string_view c_blue = "#0072B2";
constexpr std::string_view c_orange = "#E69F00";
constexpr std::string_view c_sky = "#56B4E9";
constexpr std::string_view c_purple = "#CC79A7";
constexpr std::string_view c_grey = "#7F7F7F";

// Label and colour of each line series, in the order of line_series.
struct series_look {
    std::string_view label;
    std::string_view colour;
};
constexpr std::array<series_look, nline_series> series_looks{{
    {"ATemp", c_vermillion},
    {"RH", c_green},
    {"WnSp", c_blue},
    {"STot total", c_orange},
    {"SDir direct", c_vermillion},
    {"SDif diffuse", c_blue},
    {"IR", c_purple},
    {"LCAmt low", c_blue},
    {"MCAmt middle", c_green},
    {"HCAmt high", c_orange},
    {"Snow", c_blue},
}};

enum class panel_kind : std::uint8_t { lines, precipitation };

struct panel_def {
    std::string_view id;
    std::string_view title;
    std::string_view unit;
    panel_kind kind;
    int first, nseries;  // line series first .. first + nseries - 1
    bool night;          // night shaded from the solar zenith
    bool snow;           // drawn only when there is snow
    bool from_zero;      // the axis starts at 0 at most
    double top;          // the axis reaches at least this (0: no such bound)
};

constexpr std::array<panel_def, 8> panels{{
    {"temperature", "Air temperature", "\u00b0C", panel_kind::lines, 0, 1, false, false, false,
     0.0},
    {"humidity", "Relative humidity", "%", panel_kind::lines, 1, 1, false, false, true, 100.0},
    {"wind", "Wind speed", "m/s", panel_kind::lines, 2, 1, false, false, true, 0.0},
    {"precipitation", "Precipitation", "mm/step", panel_kind::precipitation, 0, 0, false, false,
     true, 0.0},
    {"shortwave", "Short-wave radiation", "W/m\u00b2", panel_kind::lines, 3, 3, true, false, true,
     0.0},
    {"infrared", "Infrared down", "W/m\u00b2", panel_kind::lines, 6, 1, false, false, true, 0.0},
    {"clouds", "Cloud amount", "fraction", panel_kind::lines, 7, 3, false, false, true, 1.0},
    {"snow", "Snow depth", "m", panel_kind::lines, 10, 1, false, true, true, 0.0},
}};

// Geometry of a panel, in SVG user units.
constexpr double svg_w = 880.0;
constexpr double plot_x = 64.0;
constexpr double plot_w = 800.0;
constexpr double plot_y = 24.0;
constexpr double plot_h = 110.0;
constexpr double svg_h = plot_y + plot_h + 34.0;

// What every code means, in the order of prov_codes.
constexpr std::array<std::string_view, ncode_slots> code_meanings{
    "observed",
    "derived from observed values",
    "modelled",
    "persisted from the previous record",
    "default",
    "replaced: out of range",
    "synthesised in a continuation gap",
    "kept from the earlier met file",
    "missing flag written",
};
static_assert(prov_codes[2] == prov::modelled && prov_codes[8] == prov::missing);

void put_code(html_out& h, int slot)
{
    const char c[1] = {code_char(prov_codes[static_cast<std::size_t>(slot)])};
    h.text(std::string_view(c, 1));
}

constexpr std::string_view page_css =
    "body{font:13px/1.4 system-ui,sans-serif;color:#111;background:#fff;margin:1.5em auto;"
    "max-width:900px;padding:0 1em}"
    "h1{font-size:1.4em;margin:0 0 .3em}"
    "h2{font-size:1.15em;margin:1.6em 0 .2em;border-bottom:1px solid #999}"
    "h3{font-size:1em;margin:.6em 0 .2em}"
    "p.site{margin:.2em 0 .6em;color:#333}"
    "nav a{margin-right:.8em}"
    "figure{margin:.5em 0;break-inside:avoid}"
    "figcaption{font-weight:600;font-size:.95em}"
    "svg{display:block;width:100%;height:auto;max-width:880px}"
    "svg text{font-size:10px;fill:#222}"
    ".grid{stroke:#e2e2e2}"
    ".frame{fill:none;stroke:#888}"
    ".tick{stroke:#888}"
    ".s{fill:none;stroke-width:1.3;stroke-linejoin:round;stroke-linecap:round}"
    ".n{stroke-dasharray:3 2}"
    ".bar.n{fill-opacity:.45}"
    ".night{fill:#555}"
    ".legend .night{fill-opacity:.2}"
    ".empty{fill:#777;font-style:italic}"
    "table.prov{border-collapse:collapse;font-size:11px;margin:.3em 0}"
    "table.prov th,table.prov td{padding:1px 6px;text-align:right;border-bottom:1px solid #e6e6e6}"
    "table.prov th:first-child,table.prov td:first-child{text-align:left}"
    "p.key{font-size:11px;color:#333;margin:.2em 0}"
    "pre{font-size:11px;background:#f5f5f5;padding:4px 6px;overflow-x:auto;margin:.2em 0}"
    "summary{cursor:pointer;font-weight:600;margin:.4em 0 .2em}"
    ".left-out{font-weight:600}"
    "@media print{body{margin:0;max-width:none}nav{display:none}section{break-before:page}"
    "pre{white-space:pre-wrap}}";

// A time axis unit: hours, days, months or years, in steps.
struct time_unit {
    enum kind_t : std::uint8_t { hour, day, month, year } kind;
    int step;
};
constexpr time_unit time_units[] = {
    {time_unit::hour, 1},  {time_unit::hour, 3},  {time_unit::hour, 6},  {time_unit::hour, 12},
    {time_unit::day, 1},   {time_unit::day, 2},   {time_unit::day, 7},   {time_unit::month, 1},
    {time_unit::month, 2}, {time_unit::month, 3}, {time_unit::month, 6}, {time_unit::year, 1},
    {time_unit::year, 2},  {time_unit::year, 5},  {time_unit::year, 10}, {time_unit::year, 50},
    {time_unit::year, 100}};
constexpr int max_time_ticks = 9;

long long floor_div(long long a, long long b) noexcept
{
    const long long q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

long long unit_index(const record_time& t, const time_unit& u) noexcept
{
    const auto days = static_cast<long long>(day_number(t.year, t.day));
    switch (u.kind) {
        case time_unit::hour:
            return floor_div(days * 24 + t.hour, u.step);
        case time_unit::day:
            return floor_div(days, u.step);
        case time_unit::month: {
            int month = 1, dom = 1;
            month_and_day(t.year, t.day, month, dom);
            return floor_div(static_cast<long long>(t.year) * 12 + month - 1, u.step);
        }
        case time_unit::year:
            break;
    }
    return floor_div(t.year, u.step);
}

// The finest unit that puts at most max_time_ticks ticks on the axis.
time_unit pick_time_unit(const station_report& s)
{
    for (const time_unit& u : time_units) {
        int ticks = 0;
        long long prev = unit_index(s.bucket_time[0], u);
        for (int b = 1; b < s.nbuckets && ticks <= max_time_ticks; ++b) {
            const long long at = unit_index(s.bucket_time[static_cast<std::size_t>(b)], u);
            if (at != prev) ++ticks;
            prev = at;
        }
        if (ticks <= max_time_ticks) return u;
    }
    return time_units[std::size(time_units) - 1];
}

void put_date(html_out& h, const record_time& t)
{
    int month = 1, dom = 1;
    month_and_day(t.year, t.day, month, dom);
    h.integer(t.year).raw("-").two_digits(month).raw("-").two_digits(dom);
}

void put_date_time(html_out& h, const record_time& t)
{
    put_date(h, t);
    h.raw(" ").two_digits(t.hour).raw(":").two_digits(t.minute);
}

void put_tick_label(html_out& h, const record_time& t, const time_unit& u)
{
    int month = 1, dom = 1;
    month_and_day(t.year, t.day, month, dom);
    switch (u.kind) {
        case time_unit::hour:
            h.two_digits(month).raw("-").two_digits(dom).raw(" ");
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

// A value axis with round ticks.
struct value_axis {
    double lo = 0.0, hi = 1.0, step = 0.5;
    int decimals = 1;

    [[nodiscard]] double y(double v) const noexcept
    {
        const double f = (v - lo) / (hi - lo);
        const double c = f < -0.05 ? -0.05 : (f > 1.05 ? 1.05 : f);
        return plot_y + plot_h * (1.0 - c);
    }
};

value_axis nice_axis(double lo, double hi)
{
    if (!(hi > lo)) {
        const double pad = lo == 0.0 ? 1.0 : std::fabs(lo) * 0.1;
        lo -= pad;
        hi += pad;
    }
    const double raw = (hi - lo) / 4.0;
    const double mag = std::pow(10.0, std::floor(std::log10(raw)));
    const double norm = raw / mag;
    const double m = norm <= 1.0   ? 1.0
                     : norm <= 2.0 ? 2.0
                     : norm <= 2.5 ? 2.5
                     : norm <= 5.0 ? 5.0
                                   : 10.0;
    value_axis a;
    a.step = m * mag;
    a.lo = std::floor(lo / a.step) * a.step;
    a.hi = std::ceil(hi / a.step) * a.step;
    if (!(a.hi > a.lo)) a.hi = a.lo + a.step;
    const double places = -std::floor(std::log10(a.step) + 1e-9);
    a.decimals =
        static_cast<int>(places > 0.0 ? places : 0.0) + (m == 2.5 && a.step < 10.0 ? 1 : 0);
    if (a.decimals > 6) a.decimals = 6;
    return a;
}

double bucket_x(int b, int nb) noexcept
{
    return plot_x + (b + 0.5) * plot_w / nb;
}

// One legend row above the plot.
class legend_row {
public:
    explicit legend_row(html_out& h) : h_(h) {}

    void line(std::string_view colour, std::string_view label, bool dashed)
    {
        h_.raw("<path class=\"s").raw(dashed ? " n" : "").raw(" key\" stroke=\"").raw(colour);
        h_.raw("\" d=\"M").coord(x_).raw(" 12h18\"/>");
        label_at(label);
    }
    void box(std::string_view cls, std::string_view colour, std::string_view label)
    {
        h_.raw("<rect class=\"").raw(cls).raw("\"");
        if (!colour.empty()) h_.raw(" fill=\"").raw(colour).raw("\"");
        h_.raw(" x=\"").coord(x_).raw("\" y=\"7\" width=\"18\" height=\"10\"/>");
        label_at(label);
    }

private:
    void label_at(std::string_view label)
    {
        h_.raw("<text x=\"").coord(x_ + 22.0).raw("\" y=\"16\">").text(label).raw("</text>");
        x_ += 22.0 + 6.0 * static_cast<double>(label.size()) + 14.0;
    }
    html_out& h_;
    double x_ = plot_x;
};

void put_value_axis(html_out& h, const value_axis& a, std::string_view unit)
{
    h.raw("<g class=\"y-axis\">");
    const int n = static_cast<int>(std::lround((a.hi - a.lo) / a.step));
    for (int k = 0; k <= n && k <= 20; ++k) {
        const double v = a.lo + k * a.step;
        const double y = a.y(v);
        h.raw("<path class=\"grid\" d=\"M").num(plot_x, 0).raw(" ").coord(y).raw("h");
        h.num(plot_w, 0).raw("\"/>");
        h.raw("<text x=\"").num(plot_x - 4.0, 0).raw("\" y=\"").coord(y + 3.5);
        h.raw("\" text-anchor=\"end\">").num(v, a.decimals).raw("</text>");
    }
    h.raw("<text class=\"axis-label y\" transform=\"translate(12 ").num(plot_y + plot_h / 2.0, 0);
    h.raw(") rotate(-90)\" text-anchor=\"middle\">").text(unit).raw("</text></g>");
}

// The time axis of a station, the same in each of its panels.
void put_time_axis(html_out& h, const station_report& s, const time_unit& u)
{
    h.raw("<g class=\"x-axis\">");
    const auto& t = s.bucket_time;
    const double base = plot_y + plot_h;
    long long prev = unit_index(t[0], u);
    for (int b = 1; b < s.nbuckets; ++b) {
        const long long at = unit_index(t[static_cast<std::size_t>(b)], u);
        if (at == prev) continue;
        prev = at;
        const double x = plot_x + b * plot_w / s.nbuckets;
        h.raw("<path class=\"grid\" d=\"M").coord(x).raw(" ").num(plot_y, 0).raw("v");
        h.num(plot_h, 0).raw("\"/><path class=\"tick\" d=\"M").coord(x).raw(" ");
        h.num(base, 0).raw("v4\"/><text x=\"").coord(x).raw("\" y=\"").num(base + 14.0, 0);
        h.raw("\" text-anchor=\"middle\">");
        put_tick_label(h, t[static_cast<std::size_t>(b)], u);
        h.raw("</text>");
    }
    h.raw("<text class=\"axis-label x\" x=\"").num(plot_x + plot_w, 0).raw("\" y=\"");
    h.num(base + 28.0, 0).raw("\" text-anchor=\"end\">date (time of the records)</text></g>");
}

// The path of one series through the buckets of one class: observed only
// (solid) or holding a value that is not observed (dashed). A run of the
// class starts at the previous bucket when that one has a value, so that
// solid and dashed runs join; a bucket without a value is a gap.
void put_series(html_out& h, const station_report& s, int k, bool other, const value_axis& a,
                std::string_view colour)
{
    const std::size_t start = h.size();
    h.raw("<path class=\"s").raw(other ? " n" : "").raw("\" stroke=\"").raw(colour).raw("\" d=\"");
    const std::size_t body = h.size();
    bool open = false;
    for (int b = 0; b < s.nbuckets; ++b) {
        const std::uint8_t c = s.cls[s.at(k, b)];
        const bool in = other ? (c & has_other) != 0 : c == has_observed;
        if (!in) {
            open = false;
            continue;
        }
        if (!open && b > 0 && s.cls[s.at(k, b - 1)] != 0) {
            h.raw("M").coord(bucket_x(b - 1, s.nbuckets)).raw(" ");
            h.coord(a.y(s.hi[s.at(k, b - 1)]));
            open = true;
        }
        const double ylo = a.y(s.lo[s.at(k, b)]), yhi = a.y(s.hi[s.at(k, b)]);
        h.raw(open ? "L" : "M").coord(bucket_x(b, s.nbuckets)).raw(" ").coord(ylo);
        // The first point of a run is drawn even alone (a dot); later
        // points only when the bucket spans a range.
        if (!open || std::llround(ylo * 10.0) != std::llround(yhi * 10.0)) {
            h.raw("V").coord(yhi);
        }
        open = true;
    }
    if (h.size() == body) {
        // nothing of this class: no element at all
        h.truncate(start);
        return;
    }
    h.raw("\"/>");
}

// Night shading: per bucket the share of records with the sun at or below
// the horizon, in four steps of grey.
void put_night(html_out& h, const station_report& s)
{
    std::vector<std::uint8_t> level(static_cast<std::size_t>(s.nbuckets), 0);
    bool any = false;
    for (int b = 0; b < s.nbuckets; ++b) {
        const auto i = static_cast<std::size_t>(b);
        if (s.zenith_n[i] == 0) continue;
        level[i] = static_cast<std::uint8_t>(
            std::lround(4.0 * static_cast<double>(s.night_n[i]) / s.zenith_n[i]));
        any = any || level[i] > 0;
    }
    if (!any) return;
    const double bw = plot_w / s.nbuckets;
    for (int lv = 1; lv <= 4; ++lv) {
        const std::size_t start = h.size();
        h.raw("<path class=\"night\" fill-opacity=\"").num(0.07 * lv, 2).raw("\" d=\"");
        const std::size_t body = h.size();
        for (int b = 0; b < s.nbuckets;) {
            if (level[static_cast<std::size_t>(b)] != lv) {
                ++b;
                continue;
            }
            int e = b;
            while (e < s.nbuckets && level[static_cast<std::size_t>(e)] == lv) ++e;
            h.raw("M").coord(plot_x + b * bw).raw(" ").num(plot_y, 0).raw("h");
            h.coord((e - b) * bw).raw("v").num(plot_h, 0).raw("h-").coord((e - b) * bw).raw("z");
            b = e;
        }
        if (h.size() == body) {
            h.truncate(start);
            continue;
        }
        h.raw("\"/>");
    }
}

// The phase group of a precipitation bucket.
enum phase_group : std::uint8_t { g_rain, g_snow, g_mixed, g_other, n_phase_groups };
constexpr std::array<series_look, n_phase_groups> phase_looks{{
    {"rain", c_blue},
    {"snow", c_sky},
    {"mixed", c_purple},
    {"other type", c_grey},
}};

phase_group group_of(std::uint8_t phase) noexcept
{
    const bool rain = (phase & phase_rain) != 0, snow = (phase & phase_snow) != 0;
    if (rain && snow) return g_mixed;
    if (rain) return g_rain;
    if (snow) return g_snow;
    return g_other;
}

void put_bars(html_out& h, const station_report& s, const value_axis& a,
              bool (&used)[n_phase_groups])
{
    const double bw = plot_w / s.nbuckets;
    const double gap = bw >= 3.0 ? 1.0 : 0.0;
    const double base = a.y(0.0);
    for (int g = 0; g < n_phase_groups; ++g) {
        for (const bool other : {false, true}) {
            const std::size_t start = h.size();
            h.raw("<path class=\"bar").raw(other ? " n" : "").raw("\" fill=\"");
            h.raw(phase_looks[static_cast<std::size_t>(g)].colour).raw("\" d=\"");
            const std::size_t body = h.size();
            for (int b = 0; b < s.nbuckets; ++b) {
                const auto i = static_cast<std::size_t>(b);
                if (!(s.precip[i] > 0.0f) || group_of(s.precip_phase[i]) != g) continue;
                if (((s.precip_cls[i] & has_other) != 0) != other) continue;
                h.raw("M").coord(plot_x + b * bw + gap / 2.0).raw(" ").coord(base).raw("V");
                h.coord(a.y(s.precip[i])).raw("h").coord(bw - gap).raw("V").coord(base).raw("z");
            }
            if (h.size() == body) {
                h.truncate(start);
                continue;
            }
            h.raw("\"/>");
            used[g] = true;
        }
    }
}

void put_panel(html_out& h, const station_report& s, const panel_def& p, std::string_view time_axis)
{
    // The value range of the panel.
    double lo = INFINITY, hi = -INFINITY;
    bool any_other = false;
    if (p.kind == panel_kind::lines) {
        for (int k = p.first; k < p.first + p.nseries; ++k) {
            for (int b = 0; b < s.nbuckets; ++b) {
                const std::size_t at = s.at(k, b);
                if (s.cls[at] == 0) continue;
                lo = std::min(lo, static_cast<double>(s.lo[at]));
                hi = std::max(hi, static_cast<double>(s.hi[at]));
                any_other = any_other || (s.cls[at] & has_other) != 0;
            }
        }
    } else {
        for (int b = 0; b < s.nbuckets; ++b) {
            const auto i = static_cast<std::size_t>(b);
            if (s.precip_cls[i] == 0) continue;
            lo = std::min(lo, 0.0);
            hi = std::max(hi, static_cast<double>(s.precip[i]));
            any_other = any_other || (s.precip_cls[i] & has_other) != 0;
        }
    }
    const bool empty = !(hi >= lo);
    if (empty) {
        lo = 0.0;
        hi = p.top > 0.0 ? p.top : 1.0;
    }
    if (p.from_zero) lo = std::min(lo, 0.0);
    if (p.top > 0.0) hi = std::max(hi, p.top);
    const value_axis a = nice_axis(lo, hi);

    h.raw("<figure class=\"panel\" data-panel=\"").raw(p.id).raw("\"><figcaption>").text(p.title);
    h.raw(", ").text(p.unit).raw("</figcaption>");
    h.raw("<svg viewBox=\"0 0 ").num(svg_w, 0).raw(" ").num(svg_h, 0).raw("\" width=\"");
    h.num(svg_w, 0).raw("\" height=\"").num(svg_h, 0).raw("\" role=\"img\" aria-label=\"");
    h.text(p.title).raw("\">");
    if (p.night) put_night(h, s);
    put_value_axis(h, a, p.unit);
    h.raw(time_axis);
    h.raw("<rect class=\"frame\" x=\"").num(plot_x, 0).raw("\" y=\"").num(plot_y, 0);
    h.raw("\" width=\"").num(plot_w, 0).raw("\" height=\"").num(plot_h, 0).raw("\"/>");

    html_out legend_text;
    legend_row legend(legend_text);
    if (p.kind == panel_kind::lines) {
        for (int k = p.first; k < p.first + p.nseries; ++k) {
            const series_look& look = series_looks[static_cast<std::size_t>(k)];
            put_series(h, s, k, false, a, look.colour);
            put_series(h, s, k, true, a, look.colour);
            legend.line(look.colour, look.label, false);
        }
        if (any_other) legend.line(c_grey, "dashed: not observed", true);
    } else {
        bool used[n_phase_groups]{};
        put_bars(h, s, a, used);
        for (int g = 0; g < n_phase_groups; ++g) {
            const series_look& look = phase_looks[static_cast<std::size_t>(g)];
            if (used[g] || g < g_mixed) legend.box("bar", look.colour, look.label);
        }
        if (any_other) legend.box("bar n", c_grey, "faded: not observed");
    }
    if (p.night) legend.box("night", "", "night (sun at or below the horizon)");
    if (empty) {
        h.raw("<text class=\"empty\" x=\"").num(plot_x + plot_w / 2.0, 0).raw("\" y=\"");
        h.num(plot_y + plot_h / 2.0, 0).raw("\" text-anchor=\"middle\">no values</text>");
    }
    h.raw("<g class=\"legend\">").raw(legend_text.str()).raw("</g></svg></figure>");
}

// The counts table, folded under a one-line summary when it is long.
void put_provenance(html_out& h, const station_report& s)
{
    int coded_rows = 0;
    for (int c = 0; c < prov_ncol; ++c) {
        if (s.not_observed(met_col_at(c + number(prov_first))) != 0) ++coded_rows;
    }
    constexpr int fold_after = 8;
    h.raw("<details class=\"prov\"").raw(coded_rows <= fold_after ? " open=\"\"" : "");
    h.raw("><summary>Where the values came from: ");
    if (coded_rows == 0) {
        h.raw("all observed");
    } else {
        h.integer(coded_rows).raw(" of ").integer(prov_ncol);
        h.raw(" columns hold values that are not observed");
    }
    h.raw("</summary>");
    int all_observed = 0;
    bool head = false;
    for (int c = 0; c < prov_ncol; ++c) {
        const met_col col = met_col_at(c + number(prov_first));
        const long long other = s.not_observed(col);
        if (other == 0) {
            ++all_observed;
            continue;
        }
        if (!head) {
            h.raw("<table class=\"prov\"><thead><tr><th>column</th>");
            for (int k = 0; k < ncode_slots; ++k) {
                h.raw("<th title=\"").text(code_meanings[static_cast<std::size_t>(k)]).raw("\">");
                put_code(h, k);
                h.raw("</th>");
            }
            h.raw("</tr></thead><tbody>");
            head = true;
        }
        h.raw("<tr><td>").text(title(col)).raw("</td>");
        for (int k = 0; k < ncode_slots; ++k) {
            const long long n = s.code_count(c, k);
            h.raw("<td>");
            if (n != 0) h.integer(n);
            h.raw("</td>");
        }
        h.raw("</tr>");
    }
    if (head) h.raw("</tbody></table>");
    h.raw("<p class=\"key\">");
    if (all_observed == prov_ncol) {
        h.raw("Every value of the block is observed.");
    } else if (all_observed > 0) {
        h.raw("Every value of the other ").integer(all_observed).raw(" columns is observed. ");
    }
    if (head) {
        h.raw("Records per code: ");
        for (int k = 0; k < ncode_slots; ++k) {
            h.raw("<b>");
            put_code(h, k);
            h.raw("</b> ").text(code_meanings[static_cast<std::size_t>(k)]);
            h.raw(k + 1 < ncode_slots ? "; " : ".");
        }
    }
    h.raw("</p></details>");
}

void put_log(html_out& h, const station_report& s, std::string_view log_file)
{
    const std::string& text = s.log.text;
    if (text.empty() && s.log.dropped == 0) {
        h.raw("<p class=\"log\">No log messages.</p>");
        return;
    }
    const long long lines = std::count(text.begin(), text.end(), '\n');
    constexpr long long fold_after = 8;
    const bool fold = lines > fold_after || s.log.dropped > 0;
    if (fold) {
        h.raw("<details class=\"log\"><summary>Log messages (").integer(lines);
        h.raw(lines == 1 ? " line" : " lines").raw(s.log.dropped > 0 ? " shown" : "");
        h.raw(")</summary>");
    } else {
        h.raw("<div class=\"log\"><h3>Log messages</h3>");
    }
    h.raw("<pre>").text(text).raw("</pre>");
    if (s.log.dropped > 0) {
        h.raw("<p>").integer(static_cast<long long>(s.log.dropped));
        h.raw(" more bytes of messages are in the log file ").text(log_file).raw(".</p>");
    }
    h.raw(fold ? "</details>" : "</div>");
}

void put_hours(html_out& h, double hours)
{
    char b[32];
    const auto r = std::to_chars(b, b + sizeof b, hours);
    h.raw(std::string_view(b, static_cast<std::size_t>(r.ptr - b))).raw(" h");
}

void put_station(html_out& h, const station_report& s, const report_context& ctx)
{
    h.raw("<section class=\"station\" id=\"position-").integer(s.position);
    h.raw("\" data-station=\"").integer(s.site.station).raw("\"><h2>Station ");
    h.integer(s.site.station).raw("</h2><p class=\"site\">Data position ").integer(s.position);
    h.raw(" &middot; latitude ").num(s.site.lat, 3).raw("&deg;, longitude ");
    h.num(s.site.mlong, 3).raw("&deg;, elevation ").num(s.site.elev, 1).raw(" m &middot; ");
    if (s.count > 0) {
        put_date_time(h, s.first);
        h.raw(" to ");
        put_date_time(h, s.last);
        h.raw(" &middot; ");
    }
    h.raw("time step ");
    put_hours(h, ctx.time_step);
    h.raw(" &middot; ").integer(s.count).raw(s.count == 1 ? " record" : " records").raw("</p>");
    put_provenance(h, s);
    if (s.nbuckets > 0) {
        html_out axis;
        put_time_axis(axis, s, pick_time_unit(s));
        for (const panel_def& p : panels) {
            if (p.snow && !s.any_snow) continue;
            put_panel(h, s, p, axis.str());
        }
    } else {
        h.raw("<p>The block has no records.</p>");
    }
    put_log(h, s, ctx.log_file);
    h.raw("</section>\n");
}

}  // namespace

void write_report_page(text_writer& out, const quick_look& q, const report_context& ctx)
{
    html_out h;
    h.raw("<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"/>");
    h.raw("<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"/>");
    h.raw("<title>zarbet quick look: ").text(ctx.met_file).raw("</title><style>");
    h.raw(page_css).raw("</style></head>\n<body><header><h1>zarbet quick look</h1><p>Met file ");
    h.raw("<code>").text(ctx.met_file).raw("</code>, log <code>").text(ctx.log_file);
    h.raw("</code>: ").integer(static_cast<long long>(q.stations().size()));
    h.raw(q.stations().size() == 1 ? " data position" : " data positions").raw(" shown.</p>");
    if (q.left_out() > 0) {
        h.raw("<p class=\"left-out\">").integer(q.left_out());
        h.raw(q.left_out() == 1 ? " data position" : " data positions");
        h.raw(" of the met file left out: the page shows the first ").integer(q.limit());
        h.raw(" (--report-stations).</p>");
    }
    if (!q.stations().empty()) {
        h.raw("<nav>");
        for (const station_report& s : q.stations()) {
            h.raw("<a href=\"#position-").integer(s.position).raw("\">Station ");
            h.integer(s.site.station).raw("</a>");
        }
        h.raw("</nav>");
    }
    h.raw("</header>\n");
    out.write(h.str());
    for (const station_report& s : q.stations()) {
        h.clear();
        put_station(h, s, ctx);
        out.write(h.str());
    }
    out.write("</body></html>\n");
}

}  // namespace zarbet
