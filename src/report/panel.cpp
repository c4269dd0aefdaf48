#include "report/panel.hpp"

#include <algorithm>
#include <cmath>

#include "report/dates.hpp"
#include "report/series_draw.hpp"
#include "report/value_axis.hpp"

namespace zarbet::page_parts {

namespace {

// The legend above the plot, in rows that wrap at the panel's width.
class legend_row {
public:
    explicit legend_row(html_out& h) : h_(h) {}

    void line(std::string_view colour, std::string_view css, std::string_view label)
    {
        place(label);
        h_.raw("<path class=\"s ").raw(css).raw(" key\" stroke=\"").raw(colour);
        h_.raw("\" d=\"M").coord(x_).raw(" ").num(y_ - 4.0, 0).raw("h18\"/>");
        label_at(label);
    }
    void box(std::string_view cls, std::string_view colour, std::string_view label)
    {
        place(label);
        put_box(cls, colour, x_);
        label_at(label);
    }
    // A swatch of a colour at an opacity.
    void shade(std::string_view colour, double opacity, std::string_view label)
    {
        place(label);
        h_.raw("<rect fill=\"").raw(colour).raw("\" fill-opacity=\"").num(opacity, 1);
        h_.raw("\" x=\"").coord(x_ + 10.0).raw("\" y=\"").num(y_ - 9.0, 0);
        h_.raw("\" width=\"8\" height=\"8\"/>");
        label_at(label);
    }
    // A solid and a faded swatch of one colour.
    void pair(std::string_view colour, std::string_view label)
    {
        place(label);
        put_box("bar", colour, x_ - 10.0);
        put_box("bar n", colour, x_);
        label_at(label);
    }
    void mark(std::string_view label)
    {
        place(label);
        h_.raw("<path class=\"raw\" d=\"M").coord(x_ + 7.0).raw(" ").num(y_ - 6.0, 0);
        h_.raw("l4 4m0-4l-4 4\"/>");
        label_at(label);
    }

private:
    void put_box(std::string_view cls, std::string_view colour, double x)
    {
        h_.raw("<rect class=\"").raw(cls).raw("\"");
        if (!colour.empty()) h_.raw(" fill=\"").raw(colour).raw("\"");
        h_.raw(" x=\"").coord(x + 10.0).raw("\" y=\"").num(y_ - 9.0, 0);
        h_.raw("\" width=\"8\" height=\"8\"/>");
    }
    static double width(std::string_view label)
    {
        return 22.0 + 5.6 * static_cast<double>(label.size()) + 12.0;
    }
    void place(std::string_view label)
    {
        if (x_ > plot_x && x_ + width(label) > plot_x + plot_w) {
            x_ = plot_x;
            y_ += 11.0;
        }
    }
    void label_at(std::string_view label)
    {
        h_.raw("<text x=\"").coord(x_ + 22.0).raw("\" y=\"").num(y_, 0).raw("\">").text(label);
        h_.raw("</text>");
        x_ += width(label);
    }
    html_out& h_;
    double x_ = plot_x;
    double y_ = 11.0;
};

// The legend of the strip under the plot, per class.
constexpr std::array<std::string_view, n_value_classes> strip_labels{
    "",
    "strip: a derived",
    "strip: d/p default or persisted",
    "strip: m modelled",
    "strip: r replaced",
    "strip: g synthesised gap",
    "strip: k kept earlier records"};

// What a panel's values span: lo > hi when it has none.
struct value_span {
    double lo = INFINITY, hi = -INFINITY;
    std::uint8_t classes = 0;  // class_bit of each class present
};

value_span span_of_lines(const station_report& s, const panel_def& p)
{
    value_span v;
    for (int k = p.first; k < p.first + p.nseries; ++k) {
        for (int b = 0; b < s.nbuckets; ++b) {
            const std::size_t at = s.at(k, b);
            if (s.cell[at].n == 0) continue;
            v.lo = std::min(v.lo, static_cast<double>(s.cell[at].lo));
            v.hi = std::max(v.hi, static_cast<double>(s.cell[at].hi));
            v.classes |= s.cell[at].cls;
        }
    }
    return v;
}

value_span span_of_precipitation(const station_report& s)
{
    value_span v;
    for (int b = 0; b < s.nbuckets; ++b) {
        const auto i = static_cast<std::size_t>(b);
        const std::uint8_t c = s.bar_classes(b);
        if (c == 0) continue;
        v.lo = std::min(v.lo, 0.0);
        v.hi = std::max(v.hi, static_cast<double>(s.precip[i]));
        v.classes |= c;
    }
    return v;
}

// The axis of a panel over its values, within the bounds the panel sets;
// an empty panel, or one of zeros, gets the range 0 to its top (or 1).
value_axis axis_of(const panel_def& p, value_span v, bool empty)
{
    if (empty || (p.from_zero && v.hi <= 0.0 && v.lo >= 0.0)) {
        v.lo = 0.0;
        v.hi = p.top > 0.0 ? p.top : 1.0;
    }
    if (p.from_zero) v.lo = std::min(v.lo, 0.0);
    if (p.top > 0.0) v.hi = std::max(v.hi, p.top);
    value_axis a = nice_axis(v.lo, v.hi);
    // A direction has its quarter ticks.
    if (p.kind == panel_kind::points && a.hi <= 400.0) {
        a.lo = 0.0;
        a.hi = 360.0;
        a.step = 90.0;
        a.decimals = 0;
    }
    return a;
}

// The unit of a panel; precipitation drawn by day is summed over the day.
void put_unit(html_out& h, const station_report& s, const panel_def& p)
{
    if (p.kind != panel_kind::precipitation || !s.daily) {
        h.text(p.unit);
    } else if (s.days_per_bucket == 1) {
        h.raw("mm/day");
    } else {
        h.raw("mm per ").integer(s.days_per_bucket).raw(" days");
    }
}

// A value in a summary: to two decimals, without trailing zeros.
void put_short(html_out& h, double v)
{
    const double r = std::round(v * 100.0) / 100.0;
    const int d = r == std::round(r) ? 0 : r * 10.0 == std::round(r * 10.0) ? 1 : 2;
    h.num(r, d);
}

// The one-line summary under a panel's heading: the range, the share not
// observed and the dates flagged (runs of an unchanged value); for
// precipitation the total of the period and, over months, per month.
void put_summary(html_out& h, const station_report& s, const panel_def& p, const value_span& v)
{
    h.raw("<span class=\"summary\">");
    if (p.kind == panel_kind::precipitation) {
        h.raw("total ");
        put_short(h, s.precip_total);
        h.raw(" mm");
        if (s.precip_months.size() > 1) {
            h.raw("; per month:");
            constexpr std::array<std::string_view, 12> names{
                "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
            for (const auto& [key, mm] : s.precip_months) {
                h.raw(" ").raw(names[static_cast<std::size_t>(key % 12)]).raw(" ");
                put_short(h, mm);
            }
        }
        h.raw("</span>");
        return;
    }
    if (!(v.hi >= v.lo)) {
        h.raw("no values</span>");
        return;
    }
    put_short(h, v.lo);
    h.raw(" to ");
    put_short(h, v.hi);
    h.raw(" ").text(p.unit);
    long long n = 0, obs = 0;
    for (int b = 0; b < s.nbuckets; ++b) {
        const bucket_cell& c = s.cell[s.at(p.first, b)];
        n += c.n - c.nnight;
        obs += c.nobs;
    }
    if (n > obs) {
        const double pct = 100.0 * static_cast<double>(n - obs) / static_cast<double>(n);
        h.raw(" &middot; ");
        if (pct < 0.5) {
            h.raw("&lt;1");
        } else {
            h.num(pct, 0);
        }
        h.raw(" % not observed");
    }
    for (const value_run& r : s.long_runs) {
        const int k = series_of(r.col);
        if (k < p.first || k >= p.first + p.nseries) continue;
        h.raw(" &middot; ").text(title(r.col)).raw(" unchanged ");
        put_date(h, r.from);
        h.raw(" to ");
        put_date(h, r.to);
    }
    h.raw("</span>");
}

void put_figure_head(html_out& h, const station_report& s, const panel_def& p, const value_span& v)
{
    h.raw("<figure class=\"panel\" data-panel=\"").raw(p.id).raw("\"><figcaption><h3>");
    h.text(p.title).raw(", ");
    put_unit(h, s, p);
    h.raw("</h3>");
    put_summary(h, s, p, v);
    h.raw("</figcaption>");
    h.raw("<svg viewBox=\"0 0 ").num(svg_w, 0).raw(" ").num(svg_h, 0).raw("\" width=\"");
    h.num(svg_w, 0).raw("\" height=\"").num(svg_h, 0).raw("\" role=\"img\" aria-label=\"");
    h.text(p.title).raw("\">");
}

void put_frame(html_out& h)
{
    h.raw("<rect class=\"frame\" x=\"").num(plot_x, 0).raw("\" y=\"").num(plot_y, 0);
    h.raw("\" width=\"").num(plot_w, 0).raw("\" height=\"").num(plot_h, 0).raw("\"/>");
}

// The lines of the panel's series, one path per class drawn; the classes
// other than observed go to the legend once each, in grey.
void put_lines(html_out& h, const station_report& s, const panel_def& p, const value_axis& a,
               legend_row& legend)
{
    std::uint8_t drawn = 0;
    for (int k = p.first; k < p.first + p.nseries; ++k) {
        const series_look& look = series_looks[static_cast<std::size_t>(k)];
        // The band of the first series only: the others' would hide it.
        if (s.daily && p.kind == panel_kind::lines && k == p.first) {
            put_band(h, s, k, a, look.colour);
        }
        // A path per class drawn; a class no bucket is drawn in has none.
        const std::uint8_t present = line_classes(s, k);
        for (int vc = 0; vc < n_value_classes; ++vc) {
            const auto c = static_cast<value_class>(vc);
            if ((present & class_bit(c)) == 0) continue;
            const bool any = p.kind == panel_kind::points ? put_points(h, s, k, c, a, look.colour)
                                                          : put_series(h, s, k, c, a, look.colour);
            if (any) drawn |= class_bit(c);
        }
        legend.line(look.colour, class_looks[vc_observed].css, look.label);
    }
    for (int vc = 1; vc < n_value_classes; ++vc) {
        if ((drawn & class_bit(static_cast<value_class>(vc))) == 0) continue;
        legend.line(c_grey, class_looks[static_cast<std::size_t>(vc)].css,
                    class_looks[static_cast<std::size_t>(vc)].label);
    }
    if (s.daily && p.kind == panel_kind::lines) legend.box("band", c_grey, "daily min to max");
}

// The bars; rain and snow stay in the legend even when absent, each with
// its faded swatch when any bar is faded.
void put_precipitation(html_out& h, const station_report& s, const value_axis& a,
                       legend_row& legend)
{
    bool used[n_phase_groups]{};
    std::uint8_t looks = 0;
    put_bars(h, s, a, used, looks);
    const bool faded = (looks & (1U << bar_not_observed)) != 0;
    for (int g = 0; g < n_phase_groups; ++g) {
        const series_look& look = phase_looks[static_cast<std::size_t>(g)];
        if (!used[g] && g >= g_mixed) continue;
        if (faded) {
            legend.pair(look.colour, look.label);
        } else {
            legend.box("bar", look.colour, look.label);
        }
    }
    if ((looks & (1U << bar_derived)) != 0) {
        legend.box("bar a", c_grey, "lighter: from the gauge's observed totals (a)");
    }
    if (faded) legend.box("bar n", c_grey, "faded: not observed");
}

// Text across the middle of the plot.
void put_note(html_out& h, std::string_view text, double value, bool with_value)
{
    h.raw("<text class=\"empty\" x=\"").num(plot_x + plot_w / 2.0, 0).raw("\" y=\"");
    h.num(plot_y + plot_h / 2.0, 0).raw("\" text-anchor=\"middle\">").text(text);
    if (with_value) {
        const double r = std::round(value * 100.0) / 100.0;
        h.raw(" ").num(r, r == std::round(r) ? 0 : 2);
    }
    h.raw("</text>");
}

}  // namespace

void put_panel(html_out& h, const station_report& s, const panel_def& p, std::string_view time_axis)
{
    const value_span v =
        p.kind == panel_kind::precipitation ? span_of_precipitation(s) : span_of_lines(s, p);
    const bool empty = !(v.hi >= v.lo);
    const value_axis a = axis_of(p, v, empty);

    put_figure_head(h, s, p, v);
    const std::uint8_t continuation = put_continuation(h, s);
    const bool night = p.night && put_night(h, s);
    html_out unit;
    put_unit(unit, s, p);
    put_value_axis(h, a, unit.str());
    h.raw(time_axis);
    put_frame(h);

    // The legend is drawn last, above the marks, but filled while they are.
    html_out legend_text;
    legend_row legend(legend_text);
    if (p.kind == panel_kind::precipitation) {
        put_precipitation(h, s, a, legend);
    } else {
        if (p.kind == panel_kind::points && s.daily && !s.dir_months.empty()) {
            const std::uint8_t shades = put_direction_months(h, s, a);
            for (std::size_t k = 0; k < direction_shares.size(); ++k) {
                if ((shades & (1U << k)) == 0) continue;
                html_out label;
                label.num(100.0 * direction_shares[k], 0)
                    .raw(k + 1 < direction_shares.size() ? "-" : "+");
                if (k + 1 < direction_shares.size()) label.num(100.0 * direction_shares[k + 1], 0);
                label.raw(" % of the month");
                legend.shade(series_looks[3].colour, 0.2 + 0.2 * static_cast<double>(k),
                             label.str());
            }
        } else {
            put_lines(h, s, p, a, legend);
        }
    }
    if (put_marks(h, s, p, a) > 0) legend.mark("raw value replaced");
    put_runs(h, s, p, s.step);
    const int strip_series = p.kind == panel_kind::precipitation ? -1 : p.first;
    const std::uint8_t strip = put_strip(h, s, strip_series);
    if (night) legend.box("night", "", "night (modelled sun below the horizon)");
    if ((continuation & bucket_gap) != 0) legend.box("gap", "", "synthesised gap (continuation)");
    if ((continuation & bucket_kept) != 0) legend.box("kept", "", "kept from the earlier met file");
    for (const value_class vc : strip_order) {
        if ((strip & class_bit(vc)) == 0) continue;
        legend.box("strip-key", class_colours[vc], strip_labels[vc]);
    }
    if (empty) {
        put_note(h, "no values", 0.0, false);
    } else if (v.classes == class_bit(vc_default) && v.lo == v.hi) {
        put_note(h, "all values default", v.lo, true);
    }
    h.raw("<g class=\"legend\">").raw(legend_text.str()).raw("</g></svg></figure>");
}

}  // namespace zarbet::page_parts
