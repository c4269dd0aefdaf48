// The markup builder: escaping of texts and the editing of numbers and
// coordinates.
#include <gtest/gtest.h>

#include <cmath>
#include <string_view>

#include "report/html_out.hpp"

using namespace zarbet;

namespace {

TEST(HtmlOut, EscapesTextAndEditsNumbers)
{
    struct text_case {
        std::string_view in, out;
    };
    // Existing entities are not recognised, so the ampersand of "&amp;" is escaped again. The
    // length 8 counts both control characters; each becomes a blank, which with the real space
    // gives three, while newline and tab stay. That space also ends the \x1f escape, which would
    // otherwise take in the b.
    const text_case texts[] = {
        {"plain", "plain"},
        {"a<b>c", "a&lt;b&gt;c"},
        {"&amp;", "&amp;amp;"},
        {"\"'", "&quot;&#39;"},
        {std::string_view("a\x01\x1f b\n\tc", 8), "a   b\n\tc"},
        {"\u00b0C", "\u00b0C"},
    };
    for (const text_case& c : texts) {
        // A fresh builder for each case, because calls append to the same string.
        html_out h;
        h.text(c.in);
        EXPECT_EQ(h.str(), c.out) << c.in;
    }
    struct num_case {
        double v;
        int d;
        std::string_view out;
    };
    // 1.25 is an exact binary tie and goes to the even 1.2, whereas 1.35 is stored slightly above
    // the tie and gives 1.4. A result of zero loses its minus sign; 1e300 and NaN come out as
    // zero.
    const num_case nums[] = {
        {1.25, 1, "1.2"}, {1.35, 1, "1.4"}, {-0.04, 1, "0.0"},
        {-0.0, 0, "0"},   {-3.5, 0, "-4"},  {134.0, 1, "134.0"},
        {1e300, 1, "0"},  {NAN, 1, "0.0"},  {-12.345, 2, "-12.35"},
    };
    for (const num_case& c : nums) {
        html_out h;
        h.num(c.v, c.d);
        EXPECT_EQ(h.str(), c.out) << c.v;
    }
    html_out h;
    h.integer(-42).raw(" ").two_digits(5).raw(" ").two_digits(12);
    EXPECT_EQ(h.str(), "-42 05 12");
}

TEST(HtmlOut, CoordinatesToATenth)
{
    struct coord_case {
        double v;
        std::string_view out;
    };
    // A whole result drops its decimal: 799.96 rounds to 8000 tenths and prints as 800. The huge
    // 1e12 keeps its ".0".
    const coord_case cases[] = {
        {0.0, "0"},        {134.0, "134"},  {66.45, "66.5"},
        {66.44, "66.4"},   {-0.04, "0"},    {-0.06, "-0.1"},
        {-12.35, "-12.4"}, {799.96, "800"}, {1e12, "1000000000000.0"},
    };
    for (const coord_case& c : cases) {
        html_out h;
        h.coord(c.v);
        EXPECT_EQ(h.str(), c.out) << c.v;
    }
}

}  // namespace

namespace {

TEST(HtmlOut, TenthsRoundAsTheLibraryAndStepsJoinTheirNumbers)
{
    // Halves away from zero, as std::llround; a value too large for the
    // quick path is the library's.
    for (const double v : {0.0, 0.05, -0.05, 0.04999, 12.25, -12.25, 66.45, 799.96, -0.06,
                           123456789.95, 1e14, -3e15, 2.5e17}) {
        // Even 2.5e17 times ten fits a 64-bit long long, so std::llround stays defined for every
        // value here.
        EXPECT_EQ(round_tenths(v), std::llround(v * 10.0)) << v;
    }
    struct step_case {
        long long a, b;
        std::string_view out;
    };
    // A second number after a blank, unless its minus sign separates it.
    const step_case steps[] = {
        {0, 0, "l0 0"},           {12, -5, "l1.2-0.5"}, {-30, 47, "l-3 4.7"},
        {100, 1234, "l10 123.4"}, {-7, -10, "l-0.7-1"}, {987654, 0, "l98765.4 0"},
    };
    for (const step_case& c : steps) {
        html_out h;
        h.step('l', c.a, c.b);
        EXPECT_EQ(h.str(), c.out);
    }
    html_out h;
    h.step('v', -1005).raw(" ").step('M', 7).raw(" ").tenths(-20);
    EXPECT_EQ(h.str(), "v-100.5 M0.7 -2");
}

}  // namespace
