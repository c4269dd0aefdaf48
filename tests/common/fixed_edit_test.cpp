/*
 * Checks the editors that write numbers into fixed-width text fields, right-aligned and filled
 * with asterisks when the value does not fit. Small tables pin down the rules for integer and
 * fixed-point fields. The general fixed-point editor is then compared with std::to_chars over many
 * values, and the compile-time editors are compared with the general ones, so an error in the
 * general integer or fixed-point editor can also show up there. The last test joins fields in a
 * line buffer.
 */
#include "common/fixed_edit.hpp"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

// The editor returns the end of what it wrote and the string is built from that, so no terminating
// zero is needed. The width must stay within the buffer.
std::string edit_i(int w, double v)
{
    char buf[64];
    char* end = zarbet::put_i(buf, w, v);
    return std::string(buf, end);
}

// Overload for whole numbers. Call it with an LL literal: a plain int converts equally well to
// double and to long long, and the call would be ambiguous.
std::string edit_i(int w, long long v)
{
    char buf[64];
    char* end = zarbet::put_i(buf, w, v);
    return std::string(buf, end);
}

std::string edit_f(int w, int d, double v)
{
    char buf[128];
    char* end = zarbet::put_f(buf, w, d, v);
    return std::string(buf, end);
}

TEST(FixedEdit, IntegerFieldTruncatesTowardZero)
{
    struct i_case {
        int w;
        double v;
        std::string out;
    };
    // The fraction goes before the range is checked: 2147483647.9 becomes 2147483647 and fits,
    // while 2147483648.0 is past a four-byte integer and gives asterisks although 12 columns would
    // hold it. A value cut to zero loses its minus sign, as -0.5 shows.
    const i_case cases[] = {
        {5, 42.0, "   42"},
        {5, 2.9, "    2"},
        {5, -2.9, "   -2"},
        {3, -0.5, "  0"},
        {1, 0.0, "0"},
        {3, -12.0, "-12"},
        {2, -12.0, "**"},
        {2, 123.0, "**"},
        {12, 2147483647.9, "  2147483647"},
        {12, -2147483648.9, " -2147483648"},
        {12, 2147483648.0, "************"},
        {12, -2147483649.0, "************"},
        {4, 1e300, "****"},
        {4, std::numeric_limits<double>::quiet_NaN(), "****"},
        {4, -std::numeric_limits<double>::infinity(), "****"},
    };
    for (const i_case& c : cases) {
        SCOPED_TRACE(testing::Message() << "I" << c.w << " of " << c.v);
        EXPECT_EQ(edit_i(c.w, c.v), c.out);
    }
    EXPECT_EQ(edit_i(6, 1234LL), "  1234");
    // The four-byte limit holds for this overload too, even though its argument is wider.
    EXPECT_EQ(edit_i(12, -2147483649LL), "************");
    // A field of width 0 yields no text at all, not an asterisk.
    EXPECT_EQ(edit_i(0, 5.0), "");
}

// The exact binary value is rounded, ties to even, as printf does.
TEST(FixedEdit, FixedPointFieldRoundsTheBinaryValue)
{
    struct f_case {
        int w, d;
        double v;
        std::string out;
    };
    // Unlike the integer field, a negative value rounded to zero keeps its sign. 99999.995 lies
    // just below the tie in binary and stays at 99999.99, while 99999.996 rounds to 100000.00,
    // nine characters for a field of eight. The leading zero is not given up to save space: 0.5
    // with two decimals does not fit in 3 columns.
    const f_case cases[] = {
        {8, 2, 0.5, "    0.50"},       {5, 2, 0.125, " 0.12"},  // an exact tie goes to even
        {5, 2, 0.375, " 0.38"},                                 // an exact tie goes to even
        {5, 2, 2.675, " 2.67"},                                 // binary value is below 2.675
        {5, 2, 1.005, " 1.00"},                                 // binary value is below 1.005
        {6, 1, 0.05, "   0.1"},                                 // binary value is above 0.05
        {5, 2, -0.001, "-0.00"},       {5, 2, -0.0, "-0.00"},
        {8, 3, -1000.0, "********"},   {9, 3, -1000.0, "-1000.000"},
        {8, 2, 99999.995, "99999.99"}, {8, 2, 99999.996, "********"},
        {10, 5, -999.0, "-999.00000"}, {10, 3, 1355.0001, "  1355.000"},
        {8, 2, 1e39, "********"},      {8, 2, -1e300, "********"},
        {4, 2, 0.5, "0.50"},           {3, 2, 0.5, "***"},
    };
    for (const f_case& c : cases) {
        SCOPED_TRACE(testing::Message() << "F" << c.w << "." << c.d << " of " << c.v);
        EXPECT_EQ(edit_f(c.w, c.d, c.v), c.out);
    }
}

// Every value, whatever path the editor takes, reads exactly as the exact
// conversion of the binary value: values on a decimal grid (where ties and
// near-ties sit), their neighbours one ulp away, and values spread over
// every magnitude that fits a field.
TEST(FixedEdit, FixedPointFieldAgreesWithExactConversion)
{
    // A fixed seed, so that a failure can be repeated.
    std::mt19937_64 gen(20261222);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<double> values;
    // Covers -100 to 100. A step of 7 shares no factor with 10, so k passes through all last
    // digits; odd k lie midway between two values of three decimals, such as 0.0035 for k = 7.
    for (int k = -200000; k <= 200000; k += 7) {
        const double grid = k * 0.0005;  // ties of two and three decimals nearby
        // The neighbours must round by their own side of the tie, which a shortcut with a
        // tolerance would get wrong.
        values.insert(values.end(), {grid, std::nextafter(grid, 1e9), std::nextafter(grid, -1e9)});
    }
    for (int i = 0; i < 200000; ++i) {
        // Magnitudes from 1e-6 to 1e8, spread evenly over the powers of ten.
        const double mag = std::pow(10.0, -6.0 + 14.0 * unit(gen));
        values.push_back((unit(gen) < 0.5 ? -mag : mag));
    }
    // The last value is 2 to the power 52 less a half, the largest double with a fraction; with no
    // decimals it is a tie. The values of 1e-300 print as zeros, with a minus sign for the
    // negative one.
    for (double x : {0.125, 0.375, 2.5, 1e-300, -1e-300, 999999.5, 4503599627370495.5}) {
        values.push_back(x);
    }
    char want[128];
    for (int d : {0, 1, 2, 3, 4, 5, 6}) {
        for (double v : values) {
            const auto r = std::to_chars(want, want + sizeof want, v, std::chars_format::fixed, d);
            const std::string exact(want, r.ptr);
            // Wider than the longest text here, 23 characters, so asterisks cannot occur and the
            // padding below is not negative.
            const int w = 40;
            const std::string got = edit_f(w, d, v);
            ASSERT_EQ(got, std::string(w - exact.size(), ' ') + exact) << v << " with " << d;
        }
    }
}

// The record-line edits, with width and decimals fixed at compile time, write
// the same text as the general ones into a blank field.
template <int W, int D>
void expect_field_agrees(double v)
{
    char field[32];
    std::memset(field, ' ', sizeof field);
    // A negative D selects the integer edit; its size has no meaning.
    if constexpr (D < 0) {
        zarbet::put_i_field<W>(field, v);
        ASSERT_EQ(std::string(field, W), edit_i(W, v)) << v;
    } else {
        zarbet::put_f_field<W, D>(field, v);
        ASSERT_EQ(std::string(field, W), edit_f(W, D, v)) << v;
    }
    // The blank after the field is a sentinel: an editor that writes one character too many
    // overwrites it.
    ASSERT_EQ(field[W], ' ') << "written past the field for " << v;
}

TEST(FixedEdit, RecordFieldsAgreeWithGeneralEdits)
{
    std::mt19937_64 gen(4242);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    // Signed zeros, ties, values too wide for some of the fields, both sides of the four-byte
    // limits, and values that are not finite.
    std::vector<double> values = {0.0,
                                  -0.0,
                                  0.005,
                                  -0.005,
                                  0.125,
                                  99999.995,
                                  -9999.0,
                                  -999.0,
                                  1e9,
                                  -1e9,
                                  1e300,
                                  -1e300,
                                  2147483647.5,
                                  -2147483648.9,
                                  4294967296.0,
                                  12345678901.5,
                                  std::numeric_limits<double>::quiet_NaN(),
                                  std::numeric_limits<double>::infinity()};
    for (int i = 0; i < 100000; ++i) {
        const double mag = std::pow(10.0, -4.0 + 13.0 * unit(gen));
        values.push_back(unit(gen) < 0.5 ? -mag : mag);
        // Rounds the value just added to three decimals and moves it half a unit on: 12.3456
        // becomes 12.346, then 12.3465, close to a tie for the three-decimal fields.
        values.push_back(std::round(values.back() * 1000.0) / 1000.0 + 0.0005);  // near ties
    }
    for (double v : values) {
        expect_field_agrees<8, 2>(v);
        expect_field_agrees<8, 3>(v);
        expect_field_agrees<9, 2>(v);
        expect_field_agrees<11, 3>(v);
        expect_field_agrees<4, -1>(v);
        expect_field_agrees<5, -1>(v);
    }
}

TEST(FixedEdit, LineBufferJoinsFields)
{
    zarbet::line_buffer b;
    // The parts are "2005", one blank, " 38.500" in 7 columns, " x" and " -1": -1.9 is cut toward
    // zero here as well.
    b.i(4, 2005).blanks(1).f(7, 3, 38.5).text(" x").i(3, -1.9).newline();
    EXPECT_EQ(b.view(), "2005  38.500 x -1\n");
    b.clear();
    EXPECT_EQ(b.view(), "");
    // Text past the capacity is dropped, never written beyond it.
    const std::string big(zarbet::line_buffer::capacity + 10, 'a');
    // The text is cut at the capacity, and the integer field after it finds no room, so the size
    // stays at the capacity.
    b.text(big).i(5, 1);
    EXPECT_EQ(b.view().size(), zarbet::line_buffer::capacity);
}

}  // namespace
