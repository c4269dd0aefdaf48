// The range rules against the log texts they have always written: the
// limits line and the last line of every block, byte for byte (typos,
// doubled blanks and the short reflected short-wave line included).
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "ingest/range_rules.hpp"

namespace {

using zarbet::met_col;

struct block_texts {
    met_col col;
    std::string_view limits;  // line 2 before the value
    std::string_view action;  // line 4 before the station number
};

// clang-format off
constexpr block_texts expected[] = {
    {met_col::pressure,
     "   0 < air pressure < 1500 mbar, your value is:                 ",
     "   used default air pressure of 1000.0 mbar, met_id = "},
    {met_col::humidity,
     "   0 < RH < 100, your value is:                                 ",
     "   used default relative humidity of 60 %, met_id = "},
    {met_col::wind_speed,
     "   0 < WS < 110 m/s, your value is:                             ",
     "   used default wind speed of 2.1 m/s, met_id = "},
    {met_col::wind_direction,
     "   0 < wind dir < 360, your value is:                           ",
     "   used default wind direction of 0.0, met_id = "},
    {met_col::sw_total,
     "   0 < incoming < 1355 W/m^2, your value is:                    ",
     "   model calculated total solar radiation, met_id = "},
    {met_col::sw_direct,
     "   0 < direct < 1355 W/m^2, your value is:                      ",
     "   model calculated direct solar radiation, met_id = "},
    {met_col::sw_diffuse,
     "   0 < diffuse < 1355 W/m^2, your value is:                     ",
     "   model calculated diffuse solar radiation, met_id = "},
    {met_col::sw_up,
     "   0 < reflected < 1355 W/m^2, your value is: ",
     "   TALMO will calculate reflected solar radiation, met_id = "},
    {met_col::ir_down,
     "   0 < Downwelling IR < 1355 W/m^2, your value is:              ",
     "   model calculated downwelling IR, met_id = "},
    {met_col::ir_up,
     "   0 < upwelling IR < 1355 W/m^2, your value is:                ",
     "   TALMO will calculate upwelling IR, met_id = "},
    {met_col::zenith,
     "   0 < solar zenith < 180, your value is:                       ",
     "   model calculated solar zenith angle, met_id = "},
    {met_col::azimuth,
     "   0 < solar azimuth < 360, your value is:                      ",
     "   model calculated solar azimuth angle, met_id = "},
    {met_col::ground_temp,
     "   173.15 < surface temp < 373.15 K, your value  is:            ",
     "   TALMO will calculate soil surface temperature, met_id = "},
};
// clang-format on

TEST(RangeRules, LogTextsAsTheLogHasAlwaysShownThem)
{
    // Every rule is in the table above, so none goes unchecked.
    ASSERT_EQ(std::size(zarbet::range_rules), std::size(expected));
    for (const block_texts& want : expected) {
        SCOPED_TRACE(std::string(zarbet::title(want.col)));
        const zarbet::range_rule* rule = nullptr;
        for (const zarbet::range_rule& r : zarbet::range_rules) {
            if (r.col == want.col) rule = &r;
        }
        ASSERT_NE(rule, nullptr);
        EXPECT_EQ(rule->block.limits, want.limits);
        EXPECT_EQ(rule->block.action, want.action);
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
