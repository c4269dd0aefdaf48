/*
 * Writes the small pieces of SVG path and title text that the plot drawings share. A drawing notes
 * the output size before its element and again before its segments, appends the segments, for
 * instance with column_rect, and hands both sizes to end_path. That function closes the element or
 * cuts the output back to where it began. The lookups for panels and classes take the first match
 * in their table's order.
 */
#include "report/plot_parts.hpp"

#include "report/dates.hpp"

namespace zarbet::page_parts {

bool end_path(html_out& h, std::size_t start, std::size_t body, std::string_view title)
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

const panel_def& panel_of_series(int k) noexcept
{
    for (const panel_def& p : panels) {
        if (p.kind != panel_kind::precipitation && k >= p.first && k < p.first + p.nseries) {
            return p;
        }
    }
    // A k outside the panels' ranges gets the first panel, so the reference is valid for whatever
    // number is passed.
    return panels[0];
}

void put_value(html_out& h, double v)
{
    // Rounding comes first, so the digits are chosen from the value shown: 2.999 becomes 3 and
    // takes no decimals, 2.5 takes one, 2.256 becomes 2.26 and takes two.
    const double r = std::round(v * 100.0) / 100.0;
    const int d = r == std::round(r) ? 0 : r * 10.0 == std::round(r * 10.0) ? 1 : 2;
    h.num(r, d);
}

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

void column_rect(html_out& h, double x0, double x1)
{
    h.raw("M").coord(x0).raw(" ").num(plot_y, 0).raw("H").coord(x1).raw("V");
    h.num(plot_y + plot_h, 0).raw("H").coord(x0).raw("z");
}

value_class first_class(std::uint8_t bits) noexcept
{
    for (const value_class c : strip_order) {
        if ((bits & class_bit(c)) != 0) return c;
    }
    return vc_observed;
}

}  // namespace zarbet::page_parts
