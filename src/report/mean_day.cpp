/*
 * Draws the mean-day figure of a station as inline SVG, from sums and counts kept per hour bin.
 * put_mean_day drives it: it takes the value ranges and the observed peak first, builds an axis
 * for each scale, then writes heading, axes, curves, hour lines and legend. Everything is appended
 * to one html_out, so the order of calls is the order of the markup, and later shapes paint over
 * earlier ones. Curves and the peak line both place a bin through bin_hour and hour_x, so the peak
 * line meets the top of the observed curve.
 */
#include "report/mean_day.hpp"

#include <algorithm>
#include <cmath>

#include "report/panel_table.hpp"
#include "report/value_axis.hpp"

namespace zarbet::page_parts {

namespace {

double mean_of(double sum, int n) noexcept
{
    // An empty bin gives 0, not a division by zero; where 0 could pass for a real mean, the caller
    // has to test the count itself.
    return n > 0 ? sum / n : 0.0;
}

// The clock hour a bin stands at: the mean clock time of its records.
double bin_hour(const mean_day& d, std::size_t h) noexcept
{
    // Clock times summing to 50.0 over 4 records put the bin at 12.5; a bin without any falls back
    // to its index.
    return d.n_clock[h] > 0 ? d.clock[h] / d.n_clock[h] : static_cast<double>(h);
}

double hour_x(double hour) noexcept
{
    // The clamp keeps marks inside the frame: hour 6 lies a quarter of the way across, 24 or more
    // on the right edge.
    return plot_x + plot_w * std::clamp(hour, 0.0, 24.0) / 24.0;
}

// How a curve of the mean day is drawn and titled.
struct curve_look {
    // css and colour are written raw, so they must need no escaping; what and unit go through
    // text().
    std::string_view css, colour, what, unit;
};

// The path through the bins that have values.
void put_curve(html_out& h, const mean_day& d, const std::array<double, 24>& sum,
               const std::array<int, 24>& n, const value_axis& a, const curve_look& look)
{
    // Both stay -1 until the first bin with values sets them together, so testing one of them
    // later is enough.
    int lo_at = -1, hi_at = -1;
    h.raw("<path class=\"s ").raw(look.css).raw("\" stroke=\"").raw(look.colour).raw("\" d=\"");
    bool open = false;
    for (std::size_t k = 0; k < 24; ++k) {
        if (n[k] == 0) {
            // An empty bin ends the stretch: the next bin with values starts with M, and no line
            // bridges the gap.
            open = false;
            continue;
        }
        h.raw(open ? "L" : "M").coord(hour_x(bin_hour(d, k))).raw(" ");
        const double m = mean_of(sum[k], n[k]);
        h.coord(a.y(m));
        // A bin with empty neighbours would be a bare move, which paints nothing; this tiny stroke
        // makes it show as a dot.
        if (!open) h.raw("h0.1");
        open = true;
        const auto at = static_cast<int>(k);
        // The strict comparisons keep the earliest of equal bins.
        if (lo_at < 0 ||
            m < mean_of(sum[static_cast<std::size_t>(lo_at)], n[static_cast<std::size_t>(lo_at)]))
            lo_at = at;
        if (hi_at < 0 ||
            m > mean_of(sum[static_cast<std::size_t>(hi_at)], n[static_cast<std::size_t>(hi_at)]))
            hi_at = at;
    }
    h.raw("\"><title>").text(look.what);
    if (hi_at >= 0) {
        const auto lo = static_cast<std::size_t>(lo_at), hi = static_cast<std::size_t>(hi_at);
        h.raw(" by hour of day: lowest ").num(mean_of(sum[lo], n[lo]), 1).raw(" ").text(look.unit);
        // The title names the bin by its index, while the peak line shows its mean clock time:
        // 12:00 here can be 12.5 h there.
        h.raw(" at ").two_digits(lo_at).raw(":00, highest ").num(mean_of(sum[hi], n[hi]), 1);
        h.raw(" ").text(look.unit).raw(" at ").two_digits(hi_at).raw(":00");
    }
    h.raw("</title></path>");
}

void put_hour(html_out& h, double hour)
{
    // Rounded before editing, halves away from zero: 12.25 becomes 12.3.
    h.num(std::round(hour * 10.0) / 10.0, 1).raw(" h");
}

// A vertical line at a clock hour, with its label at the top.
void put_hour_line(html_out& h, double hour, std::string_view css, std::string_view label,
                   double dy)
{
    const double x = hour_x(hour);
    h.raw("<path class=\"hour-line ").raw(css).raw("\" d=\"M").coord(x).raw(" ");
    h.num(plot_y, 0).raw("v").num(plot_h, 0).raw("\"/><text x=\"").coord(x + 3.0);
    h.raw("\" y=\"").num(plot_y + 10.0 + dy, 0).raw("\"");
    // Near the right edge the label ends left of the line instead: x + 3 with dx -6 puts its end
    // at x - 3.
    if (x > plot_x + plot_w - 160.0) {
        h.raw(" text-anchor=\"end\" dx=\"-6\"");
    }
    h.raw(">").text(label).raw(" ");
    put_hour(h, hour);
    h.raw("</text>");
}

}  // namespace

double observed_peak_hour(const mean_day& d) noexcept
{
    double best = -1.0, at = -1.0;
    for (std::size_t k = 0; k < 24; ++k) {
        if (d.n_sw_obs[k] == 0) continue;
        const double m = d.sw_obs[k] / d.n_sw_obs[k];
        if (m > best) {
            best = m;
            at = bin_hour(d, k);
        }
    }
    // Means that are all zero have no peak either and also give -1.
    return best > 0.0 ? at : -1.0;
}

namespace {

// The line under the heading: the observed peak and the modelled noon.
void put_clock(html_out& h, const mean_day& d, double peak)
{
    h.raw("<p class=\"clock\">");
    if (peak >= 0.0) {
        h.raw("Observed short-wave peak at ");
        put_hour(h, peak);
    } else {
        h.raw("No observed short-wave");
    }
    if (d.noon >= 0.0) {
        h.raw("; modelled solar noon at ");
        put_hour(h, d.noon);
    }
    h.raw(".</p>");
}

// Hour ticks every three hours (the last label ends at the frame), and the
// frame.
void put_hour_axis(html_out& h)
{
    h.raw("<g class=\"x-axis\">");
    const double base = plot_y + plot_h;
    for (int hr = 0; hr <= 24; hr += 3) {
        const double x = hour_x(hr);
        h.raw("<path class=\"grid\" d=\"M").coord(x).raw(" ").num(plot_y, 0).raw("v");
        h.num(plot_h, 0).raw("\"/><text x=\"").coord(x).raw("\" y=\"").num(base + 14.0, 0);
        h.raw("\" text-anchor=\"").raw(hr == 0 ? "start" : hr == 24 ? "end" : "middle").raw("\">");
        h.two_digits(hr).raw(":00</text>");
    }
    h.raw("<text class=\"axis-label x\" x=\"").num(plot_x + plot_w, 0).raw("\" y=\"");
    h.num(base + 28.0, 0).raw("\" text-anchor=\"end\">hour of day</text></g>");
    h.raw("<rect class=\"frame\" x=\"").num(plot_x, 0).raw("\" y=\"").num(plot_y, 0);
    h.raw("\" width=\"").num(plot_w, 0).raw("\" height=\"").num(plot_h, 0).raw("\"/>");
}

// The temperature on its own scale, labelled at the right.
void put_right_scale(html_out& h, const value_axis& ta)
{
    h.raw("<g class=\"y-axis right\">");
    h.raw("<text x=\"").num(svg_w - 2.0, 0).raw("\" y=\"").coord(ta.y(ta.hi) + 3.5);
    h.raw("\" text-anchor=\"end\">").num(ta.hi, ta.decimals).raw("\u00b0</text><text x=\"");
    h.num(svg_w - 2.0, 0).raw("\" y=\"").coord(ta.y(ta.lo) - 2.0);
    h.raw("\" text-anchor=\"end\">").num(ta.lo, ta.decimals).raw("\u00b0</text></g>");
}

void put_legend(html_out& h, bool any_t)
{
    h.raw("<g class=\"legend\"><path class=\"s c-o key\" stroke=\"").raw(c_mean_day_sw);
    h.raw("\" d=\"M64 7h18\"/><text x=\"86\" y=\"11\">short-wave observed</text>");
    h.raw("<path class=\"s c-m key\" stroke=\"").raw(c_mean_day_sw);
    h.raw("\" d=\"M220 7h18\"/><text x=\"242\" y=\"11\">short-wave modelled</text>");
    // The temperature key comes last, so leaving it out opens no hole in the row.
    if (any_t) {
        h.raw("<path class=\"s c-o key\" stroke=\"").raw(c_mean_day_temp);
        h.raw("\" d=\"M376 7h18\"/><text x=\"398\" y=\"11\">ATemp observed (right scale)</text>");
    }
    h.raw("</g>");
}

// The scales of the short-wave (from 0) and of the temperature (lo > hi
// when there is none).
struct mean_day_scales {
    double sw_hi = 0.0, t_lo = INFINITY, t_hi = -INFINITY;
};
mean_day_scales scales_of(const mean_day& d) noexcept
{
    mean_day_scales m;
    for (std::size_t k = 0; k < 24; ++k) {
        // The 0 of an empty bin is harmless here, since sw_hi starts at 0.
        m.sw_hi = std::max({m.sw_hi, mean_of(d.sw_obs[k], d.n_sw_obs[k]),
                            mean_of(d.sw_model[k], d.n_sw_model[k])});
        // Temperature needs the test: with means of 12 to 18, an empty bin would pull the low end
        // to 0.
        if (d.n_temp[k] > 0) {
            m.t_lo = std::min(m.t_lo, d.temp[k] / d.n_temp[k]);
            m.t_hi = std::max(m.t_hi, d.temp[k] / d.n_temp[k]);
        }
    }
    return m;
}

}  // namespace

void put_mean_day(html_out& h, const station_report& s)
{
    const mean_day& d = s.day;
    const mean_day_scales m = scales_of(d);
    // Without a positive mean the range would be 0 to 0, so 100 stands in as its top.
    const value_axis sw = nice_axis(0.0, m.sw_hi > 0.0 ? m.sw_hi : 100.0);
    // Still true when all means are equal; false only while the infinities are untouched.
    const bool any_t = m.t_hi >= m.t_lo;
    const value_axis ta = any_t ? nice_axis(m.t_lo, m.t_hi) : value_axis{};
    const double peak = observed_peak_hour(d);

    h.raw("<figure class=\"panel mean-day\" data-panel=\"mean-day\"><figcaption><h3>Mean day ");
    h.raw("by hour of day (the records&#39; clock), W/m\u00b2 and \u00b0C</h3></figcaption>");
    put_clock(h, d, peak);
    h.raw("<svg viewBox=\"0 0 ").num(svg_w, 0).raw(" ").num(svg_h, 0).raw("\" width=\"");
    h.num(svg_w, 0).raw("\" height=\"").num(svg_h, 0);
    h.raw("\" role=\"img\" aria-label=\"Mean day by hour of day\">");
    put_value_axis(h, sw, "W/m\u00b2");
    put_hour_axis(h);
    if (any_t) {
        put_right_scale(h, ta);
        put_curve(h, d, d.temp, d.n_temp, ta,
                  {"c-o", c_mean_day_temp, "ATemp observed, mean", "\u00b0C"});
    }
    put_curve(h, d, d.sw_model, d.n_sw_model, sw,
              {"c-m", c_mean_day_sw, "short-wave modelled, mean", "W/m\u00b2"});
    put_curve(h, d, d.sw_obs, d.n_sw_obs, sw,
              {"c-o", c_mean_day_sw, "short-wave observed, mean", "W/m\u00b2"});
    if (d.noon >= 0.0) put_hour_line(h, d.noon, "c-m", "modelled solar noon", 0.0);
    // Set 11 units lower than the noon label, so the two stay readable when the hours are close.
    if (peak >= 0.0) put_hour_line(h, peak, "c-o", "observed peak", 11.0);
    put_legend(h, any_t);
    h.raw("</svg></figure>");
}

}  // namespace zarbet::page_parts
