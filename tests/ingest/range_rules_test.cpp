// The range rules against their log texts: the limits line of each block
// names the rule's low and high ends, and the last line of a rule that
// replaces names the value it puts in.
#include <gtest/gtest.h>

#include <charconv>
#include <string>
#include <string_view>
#include <vector>

#include "ingest/range_rules.hpp"

namespace {

// The numbers of text in order: the words that begin with a digit (the 2
// of "W/m^2" is no word of its own).
std::vector<double> numbers_in(std::string_view text)
{
    std::vector<double> out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9' || (i > 0 && text[i - 1] != ' ')) continue;
        double v = 0.0;
        const auto r = std::from_chars(text.data() + i, text.data() + text.size(), v);
        out.push_back(v);
        i = static_cast<std::size_t>(r.ptr - text.data());
    }
    return out;
}

TEST(RangeRules, LogTextsNameTheRulesNumbers)
{
    for (const zarbet::range_rule& r : zarbet::range_rules) {
        SCOPED_TRACE(std::string(r.block.head));
        // "   0 < air pressure < 1500 mbar, your value is:"
        const std::vector<double> limits = numbers_in(r.block.limits);
        ASSERT_EQ(limits.size(), 2u) << r.block.limits;
        EXPECT_EQ(limits[0], r.low);
        EXPECT_EQ(limits[1], r.high);
        EXPECT_NE(r.block.limits.find(" < "), std::string_view::npos);
        const std::vector<double> action = numbers_in(r.block.action);
        if (r.action == zarbet::range_action::replace) {
            // "   used default air pressure of 1000.0 mbar, met_id = "
            ASSERT_EQ(action.size(), 1u) << r.block.action;
            EXPECT_EQ(action[0], r.replacement);
            EXPECT_NE(r.block.action.find("used default"), std::string_view::npos);
        } else {
            EXPECT_TRUE(action.empty()) << r.block.action;
            EXPECT_NE(r.block.action.find("calculate"), std::string_view::npos);
        }
    }
}

// Every ingested column has one rule at the most.
TEST(RangeRules, OneRuleAColumn)
{
    for (const zarbet::range_rule& a : zarbet::range_rules) {
        int n = 0;
        for (const zarbet::range_rule& b : zarbet::range_rules) n += a.col == b.col;
        EXPECT_EQ(n, 1) << zarbet::title(a.col);
    }
}

}  // namespace
