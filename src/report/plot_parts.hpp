// What the drawings inside a panel's plot share: where a bucket or a record
// stands on the time axis, the ending of a path element with its title, and
// the texts of values and dates in titles.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "report/html_out.hpp"
#include "report/panel_table.hpp"
#include "report/station_report.hpp"

namespace zarbet::page_parts {

// Where bucket b's values stand, and its span.
[[nodiscard]] inline double bucket_x(const station_report& s, int b) noexcept
{
    return plot_x + s.bucket_at(b) * plot_w;
}
[[nodiscard]] inline double from_x(const station_report& s, int b) noexcept
{
    return plot_x + s.bucket_from(b) * plot_w;
}
[[nodiscard]] inline double to_x(const station_report& s, int b) noexcept
{
    return plot_x + s.bucket_to(b) * plot_w;
}
// The stamp of a fractional record index, within the plot.
[[nodiscard]] inline double stamp_x(const station_report& s, double r) noexcept
{
    return std::clamp(plot_x + s.record_at(r) * plot_w, plot_x, plot_x + plot_w);
}

// Ends a path element whose d attribute starts at body and the element at
// start: an element with no segment is dropped whole. True if kept. With a
// title, the element carries it: what its records are, readable without a
// script.
bool end_path(html_out& h, std::size_t start, std::size_t body, std::string_view title = {});

// The panel that draws line series k.
[[nodiscard]] const panel_def& panel_of_series(int k) noexcept;

// A value in a title or label: to two decimals, without trailing zeros.
void put_value(html_out& h, double v);

// "first date to last date" of buckets b0 to b1.
void put_dates(html_out& h, const station_report& s, int b0, int b1);

// A rectangle over the whole height of the plot, from x0 to x1.
void column_rect(html_out& h, double x0, double x1);

// The first class of strip_order among bits.
[[nodiscard]] value_class first_class(std::uint8_t bits) noexcept;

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

}  // namespace zarbet::page_parts
