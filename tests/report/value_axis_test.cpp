// The value axis of a panel: about four round steps over the values, the
// decimals the step needs, and values beyond the axis held at its edge.
#include <gtest/gtest.h>

#include "report/value_axis.hpp"

using namespace zarbet;
using namespace zarbet::page_parts;

namespace {

TEST(ValueAxis, RoundStepsOverTheValues)
{
    // lo .. hi split in four, the quarter rounded up to 1, 2, 2.5, 5 or 10
    // times a power of ten; the ends moved out to whole steps. A step of
    // 2.5 times a power below 10 needs one more decimal than its magnitude.
    struct axis_case {
        double lo, hi;
        double a_lo, a_hi, step;
        int decimals;
    };
    const axis_case cases[] = {
        {0.0, 100.0, 0.0, 100.0, 25.0, 0},     // quarter 25: a 2.5 step of tens
        {0.0, 1.0, 0.0, 1.0, 0.25, 2},         // quarter 0.25: two decimals
        {0.0, 1000.0, 0.0, 1000.0, 250.0, 0},  // 2.5 steps of 100 need none
        {-3.2, 17.9, -10.0, 20.0, 10.0, 0},    // quarter 5.275 rounds to 10
        {0.0, 1.2, 0.0, 1.5, 0.5, 1},          // quarter 0.3 rounds to 0.5
        {0.0, 3.0, 0.0, 3.0, 1.0, 0},          // quarter 0.75 rounds to 1
        {0.0, 4.0, 0.0, 4.0, 1.0, 0},          // a quarter of exactly 1
        {5.0, 5.0, 4.5, 5.5, 0.25, 2},         // one value: widened by a tenth
        {0.0, 0.0, -1.0, 1.0, 0.5, 1},         // zero alone: widened by 1
        {12.5, 12.5, 11.0, 14.0, 1.0, 0},      // 11.25 .. 13.75 out to whole steps
        {-40.0, -30.0, -40.0, -30.0, 2.5, 1},  // a 2.5 step below 10
    };
    for (const axis_case& c : cases) {
        const value_axis a = nice_axis(c.lo, c.hi);
        EXPECT_DOUBLE_EQ(a.lo, c.a_lo) << c.lo << " " << c.hi;
        EXPECT_DOUBLE_EQ(a.hi, c.a_hi) << c.lo << " " << c.hi;
        EXPECT_DOUBLE_EQ(a.step, c.step) << c.lo << " " << c.hi;
        EXPECT_EQ(a.decimals, c.decimals) << c.lo << " " << c.hi;
    }
}

TEST(ValueAxis, ValuesBeyondTheAxisStayAtItsEdge)
{
    // The plot spans y 30 (top) to 140 (bottom); a value is held within a
    // twentieth of the range beyond either end.
    value_axis a;
    a.lo = 0.0;
    a.hi = 10.0;
    struct y_case {
        double v, y;
    };
    const y_case cases[] = {
        {0.0, 140.0}, {10.0, 30.0}, {5.0, 85.0}, {10.5, 24.5}, {1e30, 24.5}, {-1e30, 145.5},
    };
    for (const y_case& c : cases) EXPECT_DOUBLE_EQ(a.y(c.v), c.y) << c.v;
}

}  // namespace
