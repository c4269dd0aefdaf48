// Reading option values: what reads, and the usage line of what does not,
// word for word as both commands print it.
#include "common/option_values.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>
#include <string_view>

namespace {

// Carries the complaint out of a reading by exception, so that a test can compare its text.
struct usage_line {
    std::string line;
};

// Handed to each reading as its way to report a bad value. It must not return: the throw leaves
// the reading at once, so the variable that was to take the result keeps its starting value.
[[noreturn]] void throw_usage(const std::string& line)
{
    throw usage_line{line};
}

// The usage line a reading gives, or none when it reads.
template <class Read>
std::optional<std::string> usage_of(Read read)
{
    try {
        read();
    } catch (const usage_line& u) {
        // Only a usage_line is caught; another exception passes through and fails the test.
        return u.line;
    }
    return std::nullopt;
}

TEST(OptionValues, WholeNumbersReadWithinTheirBoundOrTellWhatIsNeeded)
{
    struct whole_case {
        std::string_view value;
        int high;
        int read;  // when no line
        std::string_view line;
    };
    // The bound itself reads: with high 8, "8" gives 8 and "9" gives the line. A sign is refused,
    // even a plus, and a number too large for int gets the same line as text.
    const whole_case cases[] = {
        {"0", 8, 0, ""},
        {"8", 8, 8, ""},
        {"007", 8, 7, ""},
        {"9", 8, 0, "option --jobs needs N, found '9'"},
        {"", 8, 0, "option --jobs needs N, found ''"},
        {"+3", 8, 0, "option --jobs needs N, found '+3'"},
        {"-1", 8, 0, "option --jobs needs N, found '-1'"},
        {"3x", 8, 0, "option --jobs needs N, found '3x'"},
        {"99999999999", INT_MAX, 0, "option --jobs needs N, found '99999999999'"},
    };
    for (const whole_case& c : cases) {
        // No row expects -1, so a reading that stored nothing cannot pass.
        int n = -1;
        const auto line = usage_of(
            [&] { n = zarbet::whole_number_value(c.value, "--jobs", "N", throw_usage, c.high); });
        if (c.line.empty()) {
            EXPECT_FALSE(line.has_value()) << c.value;
            EXPECT_EQ(n, c.read) << c.value;
        } else {
            // A value that reads by mistake gives no line; value_or makes that "", which differs
            // from the row's non-empty line.
            EXPECT_EQ(line.value_or(""), c.line) << c.value;
        }
    }
}

TEST(OptionValues, RangedNumbersTellAnUnreadValueApartFromOneOutOfRange)
{
    struct ranged_case {
        std::string_view value;
        double read;  // when no line
        std::string_view line;
    };
    // Both ends read, and a plus sign is accepted here. 14.01 is a number beyond the end and gets
    // the range wording; inf and nan get the wording for text that is no number.
    const ranged_case cases[] = {
        {"-14", -14.0, ""},
        {"+5.5", 5.5, ""},
        {"14", 14.0, ""},
        {"14.01", 0.0, "option --utc-offset needs hours from -14 to 14, found '14.01'"},
        {"x", 0.0, "option --utc-offset needs hours east of UTC, found 'x'"},
        {"", 0.0, "option --utc-offset needs hours east of UTC, found ''"},
        {"inf", 0.0, "option --utc-offset needs hours east of UTC, found 'inf'"},
        {"nan", 0.0, "option --utc-offset needs hours east of UTC, found 'nan'"},
    };
    for (const ranged_case& c : cases) {
        // Outside -14 to 14, so it cannot be mistaken for a value read.
        double v = -99.0;
        const auto line = usage_of([&] {
            v = zarbet::ranged_number_value(c.value, "--utc-offset", "hours east of UTC", -14.0,
                                            14.0, "hours from -14 to 14", throw_usage);
        });
        if (c.line.empty()) {
            EXPECT_FALSE(line.has_value()) << c.value;
            EXPECT_EQ(v, c.read) << c.value;
        } else {
            EXPECT_EQ(line.value_or(""), c.line) << c.value;
        }
    }
}

TEST(OptionValues, ANameMayNotBeEmpty)
{
    // Unlike the number readings, this line has no "found" part.
    EXPECT_EQ(usage_of([] { (void)zarbet::named_value("", "-o", "a file name", throw_usage); }),
              "option -o needs a file name");
    // Declared outside the lambda to outlive the call; the inner blank must be kept.
    std::string name;
    EXPECT_FALSE(usage_of([&] {
                     name = zarbet::named_value("a b", "-o", "a file name", throw_usage);
                 }).has_value());
    EXPECT_EQ(name, "a b");
}

}  // namespace
