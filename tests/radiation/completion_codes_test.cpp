// The codes the radiation completion pass gives the values it fills or
// changes; the codes of values it keeps stay as ingestion set them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/met_config.hpp"
#include "common/met_table.hpp"
#include "common/provenance.hpp"
#include "completion_fixture.hpp"
#include "radiation/completion.hpp"
#include "radiation/module_radiation.hpp"

namespace {

using zarbet::met_col;
using zarbet::met_table;
using zarbet::prov;
using zarbet::prov_table;

using completion_fixture::flag;
using completion_fixture::site;

// A daytime row at 45 N on day 172 at 12:00 with observed clouds and
// weather; every given value observed.
void one_row(met_table& met, prov_table& codes)
{
    completion_fixture::reset_daytime_run(met);
    codes.resize(1);
    codes.fill(prov::missing);
    for (const auto& g : completion_fixture::daytime) {
        met(1, g.col) = g.v;
        if (g.col >= zarbet::prov_first) codes.record(1)[g.col] = prov::observed;
    }
}

std::string codes_of(const prov_table& codes, std::initializer_list<met_col> cols)
{
    std::string s;
    for (const met_col c : cols) s.push_back(zarbet::code_char(codes.record(1)[c]));
    return s;
}

TEST(CompletionCodes, ShortwaveAnglesAndInfrared)
{
    zarbet::met_config config = completion_fixture::daytime_run();
    struct code_case {
        const char* name;
        double zen, tot, dir, dif, ir;  // flag: missing
        const char* want;               // STot SDir SDif IR SZen SAz
    };
    const std::vector<code_case> cases = {
        {"consistent triple kept", 40, 500, 300, 200.0005, 300, "oooooo"},
        {"direct above total: both derived", 40, 500, 520, flag, 300, "oaaooo"},
        {"diffuse derived", 40, 500, 300, flag, 300, "ooaooo"},
        {"direct derived", 40, 500, flag, 150, 300, "oaoooo"},
        {"total from its parts", 40, flag, 300, 100, 300, "aooooo"},
        {"observed total split by the model", 40, 500, flag, flag, 300, "ommooo"},
        {"night zeros an observed total: replaced", 95, 20, flag, flag, 300, "rmmooo"},
        {"night leaves an observed 0 as it was", 95, 0, 0, flag, 300, "mmmooo"},
        {"night zeros observed parts and their total", 95, flag, 5, 3, 300, "mrrooo"},
        {"everything modelled", flag, flag, flag, flag, flag, "mmmmmm"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        met_table met;
        prov_table codes;
        one_row(met, codes);
        const zarbet::met_row r = met.record(1);
        const zarbet::prov_row k = codes.record(1);
        const struct {
            met_col col;
            double v;
        } set[] = {{met_col::zenith, c.zen},     {met_col::azimuth, c.zen == flag ? flag : 180},
                   {met_col::sw_total, c.tot},   {met_col::sw_direct, c.dir},
                   {met_col::sw_diffuse, c.dif}, {met_col::ir_down, c.ir}};
        for (const auto& s : set) {
            r[s.col] = s.v;
            k[s.col] = s.v == flag ? prov::missing : prov::observed;
        }
        zarbet::complete_radiation(config, 1, met, site, codes);
        EXPECT_EQ(codes_of(codes, {met_col::sw_total, met_col::sw_direct, met_col::sw_diffuse,
                                   met_col::ir_down, met_col::zenith, met_col::azimuth}),
                  c.want);
        // The clouds the model did not touch keep their codes.
        EXPECT_EQ(codes_of(codes, {met_col::low_amount, met_col::low_height, met_col::low_type}),
                  "ooo");
    }
}

// A layer without cloud gets height and type 0: worked out from an
// observed amount, a fixed value after a defaulted one.
TEST(CompletionCodes, EmptyLayersFollowTheirAmount)
{
    zarbet::met_config config = completion_fixture::daytime_run();
    const struct {
        prov amount;
        const char* want;  // LCHt LCT
    } cases[] = {{prov::observed, "aa"},
                 {prov::derived, "aa"},
                 {prov::defaulted, "dd"},
                 {prov::persisted, "dd"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(zarbet::code_char(c.amount));
        met_table met;
        prov_table codes;
        one_row(met, codes);
        met(1, met_col::low_amount) = 0.0;
        codes.record(1)[met_col::low_amount] = c.amount;
        zarbet::complete_radiation(config, 1, met, site, codes);
        EXPECT_EQ(met(1, met_col::low_height), 0.0);
        EXPECT_EQ(codes_of(codes, {met_col::low_height, met_col::low_type}), c.want);
        EXPECT_EQ(codes_of(codes, {met_col::mid_height, met_col::mid_type}), "oo");
    }
}

// Precipitation under a sky without cloud: the short-wave model puts its
// own overcast in every layer, and those values are the model's.
TEST(CompletionCodes, OvercastOfTheShortwaveModelIsModelled)
{
    zarbet::met_config config = completion_fixture::daytime_run();
    met_table met;
    prov_table codes;
    one_row(met, codes);
    for (const auto& l : zarbet::cloud_layers) met(1, l.amount) = 0.0;
    met(1, met_col::precip) = 2.0;
    zarbet::complete_radiation(config, 1, met, site, codes);
    EXPECT_EQ(met(1, met_col::low_amount), 1.0);
    EXPECT_EQ(codes_of(codes, {met_col::low_amount, met_col::low_height, met_col::low_type,
                               met_col::mid_amount, met_col::high_type}),
              "mmmmm");
    EXPECT_EQ(codes_of(codes, {met_col::precip}), "o");
}

// Averaged over sub-steps: an observed total kept by day and zeroed by
// night is the model's; an observed infrared, the same in every sub-step,
// stays observed.
TEST(CompletionCodes, SubStepsThatDisagreeAreModelled)
{
    zarbet::met_config config = completion_fixture::daytime_run();
    met_table met;
    prov_table codes;
    one_row(met, codes);
    config.ttflag.set("2");
    config.ave_period = 20;  // 24 sub-steps from the record's hour
    met(1, met_col::sw_total) = 600;
    met(1, met_col::ir_down) = 300;
    codes.record(1)[met_col::sw_total] = prov::observed;
    codes.record(1)[met_col::ir_down] = prov::observed;
    zarbet::complete_radiation(config, 1, met, site, codes);
    EXPECT_EQ(codes_of(codes, {met_col::sw_total, met_col::ir_down, met_col::zenith}), "mo-");
}

}  // namespace
