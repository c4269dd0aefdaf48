/*
 * Checks the readers that turn input text into numbers, the splitter that feeds them words, and
 * the excerpt that shortens text. The number readers share one contract tested throughout: the
 * whole text must be a number, and on failure the result is false and the caller's variable keeps
 * its value. Preset values make a breach of that visible.
 */
#include "common/numbers.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <string_view>
#include <vector>

namespace {

using zarbet::parse_int;
using zarbet::parse_real;

TEST(ParseReal, ReadsEveryNumberForm)
{
    struct real_case {
        std::string text;
        double value;
    };
    const real_case cases[] = {
        {"1", 1.0},
        {"-2.5", -2.5},
        {"+3", 3.0},
        {".5", 0.5},
        {"-.5", -0.5},
        {"5.", 5.0},
        {"1.e2", 100.0},
        {"-.5e1", -5.0},
        {"0001.250", 1.25},
        {"1e3", 1000.0},
        {"1E+3", 1000.0},
        {"2.5e-1", 0.25},
        {"1.5D2", 150.0},
        {"1.5d-2", 0.015},
        {"+1.5D+2", 150.0},
        {"1e308", 1e308},
        {"0e999", 0.0},
        // Too small for an 8-byte real: reads 0.
        {"1e-999", 0.0},
        {"123456e-400", 0.0},
        {"0." + std::string(400, '0') + "1", 0.0},
        // Long texts with a sign or a D exponent.
        {"+1" + std::string(200, '0'), 1e200},
        {"1" + std::string(200, '0') + "D-100", 1e100},
    };
    for (const real_case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 40));
        // Preset to a value no case expects, so a reader that returns true without storing a
        // result fails.
        double v = -7.0;
        ASSERT_TRUE(parse_real(c.text, v));
        EXPECT_EQ(v, c.value);
    }
    double v = 1.0;
    ASSERT_TRUE(parse_real("-1e-999", v));
    // Zero and minus zero compare equal, so the sign needs its own test.
    EXPECT_TRUE(v == 0.0 && std::signbit(v));
}

TEST(ParseReal, RejectsWhatIsNotAFiniteNumber)
{
    // Overflow is refused, whereas the test above reads a value too small as 0. The largest double
    // is a little under 1.8e308, so that text is already too big. Names for infinity and
    // not-a-number, hexadecimal and doubled signs are refused too.
    const std::vector<std::string> bad = {
        "",
        "+",
        "-",
        ".",
        "-.",
        "e5",
        "d5",
        "1e",
        "1e+",
        "1.2.3",
        "1e5.0",
        "1.5q",
        "1 2",
        "1,2",
        "++1",
        "+-1",
        "0x10",
        "nan",
        "NaN",
        "inf",
        "-inf",
        "Infinity",
        "1e999",
        "-1e999",
        "1.8e308",
        "0.1e400",
        "1" + std::string(400, '0'),
        "+1" + std::string(400, '0'),
    };
    for (const std::string& t : bad) {
        SCOPED_TRACE("text '" + t.substr(0, 40) + "'");
        double v = -7.0;
        EXPECT_FALSE(parse_real(t, v));
        EXPECT_EQ(v, -7.0);  // left as it was
    }
}

TEST(ParseInt, ReadsWholeNumbersOfFourBytes)
{
    struct int_case {
        std::string_view text;
        bool ok;
        int value;
    };
    // The smallest value is written as a subtraction because 2147483648 alone does not fit an int.
    // Texts one past either limit must fail, not wrap round.
    const int_case cases[] = {
        {"0", true, 0},
        {"123", true, 123},
        {"-45", true, -45},
        {"+7", true, 7},
        {"007", true, 7},
        {"2147483647", true, 2147483647},
        {"-2147483648", true, -2147483647 - 1},
        {"2147483648", false, 0},
        {"-2147483649", false, 0},
        {"", false, 0},
        {"+", false, 0},
        {"-", false, 0},
        {"1.0", false, 0},
        {"1e2", false, 0},
        {"12a", false, 0},
        {" 1", false, 0},
        {"+-1", false, 0},
        {"-+1", false, 0},
        {"--1", false, 0},
    };
    for (const int_case& c : cases) {
        SCOPED_TRACE("text '" + std::string(c.text) + "'");
        int v = -7;
        EXPECT_EQ(parse_int(c.text, v), c.ok);
        EXPECT_EQ(v, c.ok ? c.value : -7);
    }
}

TEST(NextToken, SplitsAtBlanksTabsAndCommas)
{
    // Runs of mixed separators, including two commas together, count as one gap and give no empty
    // token.
    std::string_view rest = "  1.5, -2\t,,3e1  ,";
    std::vector<std::string_view> tokens;
    std::string_view token;
    while (zarbet::next_token(rest, token)) tokens.push_back(token);
    EXPECT_EQ(tokens, (std::vector<std::string_view>{"1.5", "-2", "3e1"}));
    // The separators after the last token are used up as well.
    EXPECT_TRUE(rest.empty());
}

TEST(MakeExcerpt, CutsLongTextAndMasksControlCharacters)
{
    const auto text = [](std::string_view s) {
        const zarbet::excerpt e = zarbet::make_excerpt(s);
        return std::string(e.text, static_cast<std::size_t>(e.size));
    };
    EXPECT_EQ(text("abc"), "abc");
    // The tab and the control character each become one question mark, so the length is unchanged.
    EXPECT_EQ(text("a\tb\x01"), "a?b?");
    EXPECT_EQ(text(std::string(44, 'x')), std::string(44, 'x'));
    // The limit of 44 applies to the text kept; the three dots come on top, making 47 characters.
    EXPECT_EQ(text(std::string(45, 'x')), std::string(44, 'x') + "...");
}

}  // namespace
