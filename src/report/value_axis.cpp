/*
 * Builds a value axis with round ticks and draws it. nice_axis fixes range, step and decimals
 * together, and put_value_axis relies on the range being a whole number of steps.
 */
#include "report/value_axis.hpp"

#include <cmath>

namespace zarbet::page_parts {

value_axis nice_axis(double lo, double hi)
{
    if (!(hi > lo)) {
        // A tenth of zero would widen nothing, so zero gets 1. A constant 20 becomes 18 to 22 with
        // step 1.
        const double pad = lo == 0.0 ? 1.0 : std::fabs(lo) * 0.1;
        lo -= pad;
        hi += pad;
    }
    const double raw = (hi - lo) / 4.0;
    const double mag = std::pow(10.0, std::floor(std::log10(raw)));
    const double norm = raw / mag;
    // Rounding up keeps ticks few: 3 to 47 gives raw 11, norm 1.1 and step 20, so the axis runs
    // from 0 to 60.
    const double m = norm <= 1.0   ? 1.0
                     : norm <= 2.0 ? 2.0
                     : norm <= 2.5 ? 2.5
                     : norm <= 5.0 ? 5.0
                                   : 10.0;
    value_axis a;
    a.step = m * mag;
    a.lo = std::floor(lo / a.step) * a.step;
    a.hi = std::ceil(hi / a.step) * a.step;
    // An axis of no height would make y() divide by zero.
    if (!(a.hi > a.lo)) a.hi = a.lo + a.step;
    // The small term keeps a step such as 0.001 from losing a power of ten to rounding in log10.
    // Step 0.5 gets 1 decimal, 0.25 gets 2, 2.5 gets 1 and 25 none.
    const double places = -std::floor(std::log10(a.step) + 1e-9);
    a.decimals =
        static_cast<int>(places > 0.0 ? places : 0.0) + (m == 2.5 && a.step < 10.0 ? 1 : 0);
    if (a.decimals > 6) a.decimals = 6;
    return a;
}

void put_value_axis(html_out& h, const value_axis& a, std::string_view unit)
{
    h.raw("<g class=\"y-axis\">");
    // Rounded, since the quotient may fall just short of a whole number and lose the top tick.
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

}  // namespace zarbet::page_parts
