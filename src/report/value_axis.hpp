// The value axis of a panel: a range widened to round ticks, and its grid
// lines, tick labels and unit.
#pragma once

#include <string_view>

#include "report/html_out.hpp"
#include "report/panel_table.hpp"

namespace zarbet::page_parts {

// A value axis with round ticks.
struct value_axis {
    double lo = 0.0, hi = 1.0, step = 0.5;
    int decimals = 1;

    // The y of a value; one far outside the axis is held just beyond the
    // plot, so that a spike shows without leaving the panel.
    [[nodiscard]] double y(double v) const noexcept
    {
        const double f = (v - lo) / (hi - lo);
        const double c = f < -0.05 ? -0.05 : (f > 1.05 ? 1.05 : f);
        return plot_y + plot_h * (1.0 - c);
    }
};

// About four round steps (1, 2, 2.5 or 5 times a power of ten) over
// lo .. hi; an empty range is widened first.
[[nodiscard]] value_axis nice_axis(double lo, double hi);

void put_value_axis(html_out& h, const value_axis& a, std::string_view unit);

}  // namespace zarbet::page_parts
