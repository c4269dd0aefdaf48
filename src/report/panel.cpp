#include "report/panel.hpp"

#include <algorithm>
#include <cmath>

#include "report/series_draw.hpp"
#include "report/value_axis.hpp"

namespace zarbet::page_parts {

namespace {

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

// What a panel's values span: lo > hi when it has none.
struct value_span {
    double lo = INFINITY, hi = -INFINITY;
    bool any_other = false;  // a value that is not observed
};

value_span span_of_lines(const station_report& s, const panel_def& p)
{
    value_span v;
    for (int k = p.first; k < p.first + p.nseries; ++k) {
        for (int b = 0; b < s.nbuckets; ++b) {
            const std::size_t at = s.at(k, b);
            if (s.cls[at] == 0) continue;
            v.lo = std::min(v.lo, static_cast<double>(s.lo[at]));
            v.hi = std::max(v.hi, static_cast<double>(s.hi[at]));
            v.any_other = v.any_other || (s.cls[at] & has_other) != 0;
        }
    }
    return v;
}

value_span span_of_precipitation(const station_report& s)
{
    value_span v;
    for (int b = 0; b < s.nbuckets; ++b) {
        const auto i = static_cast<std::size_t>(b);
        if (s.precip_cls[i] == 0) continue;
        v.lo = std::min(v.lo, 0.0);
        v.hi = std::max(v.hi, static_cast<double>(s.precip[i]));
        v.any_other = v.any_other || (s.precip_cls[i] & has_other) != 0;
    }
    return v;
}

// The axis of a panel over its values, within the bounds the panel sets;
// an empty panel gets the range 0 to its top (or 1).
value_axis axis_of(const panel_def& p, value_span v, bool empty)
{
    if (empty) {
        v.lo = 0.0;
        v.hi = p.top > 0.0 ? p.top : 1.0;
    }
    if (p.from_zero) v.lo = std::min(v.lo, 0.0);
    if (p.top > 0.0) v.hi = std::max(v.hi, p.top);
    return nice_axis(v.lo, v.hi);
}

void put_figure_head(html_out& h, const panel_def& p)
{
    h.raw("<figure class=\"panel\" data-panel=\"").raw(p.id).raw("\"><figcaption>").text(p.title);
    h.raw(", ").text(p.unit).raw("</figcaption>");
    h.raw("<svg viewBox=\"0 0 ").num(svg_w, 0).raw(" ").num(svg_h, 0).raw("\" width=\"");
    h.num(svg_w, 0).raw("\" height=\"").num(svg_h, 0).raw("\" role=\"img\" aria-label=\"");
    h.text(p.title).raw("\">");
}

void put_frame(html_out& h)
{
    h.raw("<rect class=\"frame\" x=\"").num(plot_x, 0).raw("\" y=\"").num(plot_y, 0);
    h.raw("\" width=\"").num(plot_w, 0).raw("\" height=\"").num(plot_h, 0).raw("\"/>");
}

void put_lines(html_out& h, const station_report& s, const panel_def& p, const value_axis& a,
               bool any_other, legend_row& legend)
{
    for (int k = p.first; k < p.first + p.nseries; ++k) {
        const series_look& look = series_looks[static_cast<std::size_t>(k)];
        put_series(h, s, k, false, a, look.colour);
        put_series(h, s, k, true, a, look.colour);
        legend.line(look.colour, look.label, false);
    }
    if (any_other) legend.line(c_grey, "dashed: not observed", true);
}

// The bars; rain and snow stay in the legend even when absent.
void put_precipitation(html_out& h, const station_report& s, const value_axis& a, bool any_other,
                       legend_row& legend)
{
    bool used[n_phase_groups]{};
    put_bars(h, s, a, used);
    for (int g = 0; g < n_phase_groups; ++g) {
        const series_look& look = phase_looks[static_cast<std::size_t>(g)];
        if (used[g] || g < g_mixed) legend.box("bar", look.colour, look.label);
    }
    if (any_other) legend.box("bar n", c_grey, "faded: not observed");
}

}  // namespace

void put_panel(html_out& h, const station_report& s, const panel_def& p, std::string_view time_axis)
{
    const value_span v =
        p.kind == panel_kind::lines ? span_of_lines(s, p) : span_of_precipitation(s);
    const bool empty = !(v.hi >= v.lo);
    const value_axis a = axis_of(p, v, empty);

    put_figure_head(h, p);
    if (p.night) put_night(h, s);
    put_value_axis(h, a, p.unit);
    h.raw(time_axis);
    put_frame(h);

    // The legend is drawn last, above the marks, but filled while they are.
    html_out legend_text;
    legend_row legend(legend_text);
    if (p.kind == panel_kind::lines) {
        put_lines(h, s, p, a, v.any_other, legend);
    } else {
        put_precipitation(h, s, a, v.any_other, legend);
    }
    if (p.night) legend.box("night", "", "night (sun at or below the horizon)");
    if (empty) {
        h.raw("<text class=\"empty\" x=\"").num(plot_x + plot_w / 2.0, 0).raw("\" y=\"");
        h.num(plot_y + plot_h / 2.0, 0).raw("\" text-anchor=\"middle\">no values</text>");
    }
    h.raw("<g class=\"legend\">").raw(legend_text.str()).raw("</g></svg></figure>");
}

}  // namespace zarbet::page_parts
