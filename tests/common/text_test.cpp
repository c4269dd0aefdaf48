// The text helpers of messages: the trimming variants (blanks or spaces
// only), quoting, number text and the edit distance behind the suggestions.
#include "common/text.hpp"

#include <gtest/gtest.h>

#include <array>
#include <span>
#include <string>
#include <string_view>

namespace {

// A tab is a blank, not a space: the spaces-only forms keep it, so that a
// field padded with spaces does not lose a tab that belongs to it.
TEST(Trimming, BlanksDropTabsSpacesKeepThem)
{
    struct trim_case {
        std::string_view in;
        std::string_view leading_blanks, trailing_blanks, both_blanks;
        std::string_view leading_spaces, trailing_spaces, both_spaces;
    };
    const trim_case cases[] = {
        {"", "", "", "", "", "", ""},
        {"   ", "", "", "", "", "", ""},
        {"\t \t", "", "", "", "\t \t", "\t \t", "\t \t"},
        {"a b", "a b", "a b", "a b", "a b", "a b", "a b"},
        {"  a b  ", "a b  ", "  a b", "a b", "a b  ", "  a b", "a b"},
        {"\t a\t ", "a\t ", "\t a", "a", "\t a\t ", "\t a\t", "\t a\t"},
        {" \ta\t ", "a\t ", " \ta", "a", "\ta\t ", " \ta\t", "\ta\t"},
    };
    for (const trim_case& c : cases) {
        EXPECT_EQ(zarbet::without_leading_blanks(c.in), c.leading_blanks) << '[' << c.in << ']';
        EXPECT_EQ(zarbet::without_trailing_blanks(c.in), c.trailing_blanks) << '[' << c.in << ']';
        EXPECT_EQ(zarbet::trimmed(c.in), c.both_blanks) << '[' << c.in << ']';
        EXPECT_EQ(zarbet::without_leading_spaces(c.in), c.leading_spaces) << '[' << c.in << ']';
        EXPECT_EQ(zarbet::without_trailing_spaces(c.in), c.trailing_spaces) << '[' << c.in << ']';
        EXPECT_EQ(zarbet::trimmed_spaces(c.in), c.both_spaces) << '[' << c.in << ']';
    }
    static_assert(zarbet::trimmed(" \tx\t ") == "x");
}

TEST(MessageText, QuotesAndNumbers)
{
    EXPECT_EQ(zarbet::quoted_text("TIME_STEP"), "'TIME_STEP'");
    EXPECT_EQ(zarbet::quoted_text(""), "''");
    // The shortest text that reads back: no trailing zeros, no binary noise.
    EXPECT_EQ(zarbet::shortest_text(0.5), "0.5");
    EXPECT_EQ(zarbet::shortest_text(0.1 + 0.2), "0.30000000000000004");
    EXPECT_EQ(zarbet::shortest_text(-3.0), "-3");
    EXPECT_EQ(zarbet::shortest_text(1e21), "1e+21");
    // Degrees: ten significant digits, what a site line keeps.
    EXPECT_EQ(zarbet::degrees_text(-105.123456789012), "-105.1234568");
    EXPECT_EQ(zarbet::degrees_text(40.0), "40");
}

TEST(EditDistance, CountsInsertionsDeletionsAndChanges)
{
    struct distance_case {
        std::string_view a, b;
        bool fold;
        std::size_t d;
    };
    const distance_case cases[] = {
        {"", "", false, 0},
        {"", "abc", false, 3},
        {"abc", "", false, 3},
        {"TIME_STEP", "TIME_STEP", false, 0},
        {"TIMESTEP", "TIME_STEP", false, 1},             // insertion
        {"GMT_LOCAL_TIME", "GMT-LOCAL_TIME", false, 1},  // change
        {"MISSING_FLAGG", "MISSING_FLAG", false, 1},     // deletion
        {"time_step", "TIME_STEP", false, 8},
        {"time_step", "TIME_STEP", true, 0},
        {"kitten", "sitting", false, 3},
        {"EDCS_UNITS_DEGREE_FARENHEIT", "EDCS_UNITS_DEGREE_FAHRENHEIT", false, 1},
    };
    for (const distance_case& c : cases) {
        EXPECT_EQ(zarbet::edit_distance(c.a, c.b, c.fold), c.d) << c.a << " / " << c.b;
        EXPECT_EQ(zarbet::edit_distance(c.b, c.a, c.fold), c.d) << c.b << " / " << c.a;
    }
}

TEST(EditDistance, NearestWordIsTheFirstOfTheNearest)
{
    constexpr std::array<std::string_view, 3> words{"EDCS_UNITS_METER", "EDCS_UNITS_INCH",
                                                    "EDCS_UNITS_FOOT"};
    EXPECT_EQ(zarbet::nearest_word("EDCS_UNITS_INCHES", words), "EDCS_UNITS_INCH");
    EXPECT_EQ(zarbet::nearest_word("edcs_units_foot", words), "EDCS_UNITS_FOOT");
    // INCH and FOOT are both 4 edits from X, METER 5: the first of the two.
    EXPECT_EQ(zarbet::nearest_word("EDCS_UNITS_X", words), "EDCS_UNITS_INCH");
    EXPECT_EQ(zarbet::nearest_word("x", std::span<const std::string_view>()), "");
}

}  // namespace
