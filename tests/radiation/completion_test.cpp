// The radiation completion pass over one position's table.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "common/met_config.hpp"
#include "common/met_table.hpp"
#include "completion_fixture.hpp"
#include "radiation/completion.hpp"
#include "radiation/module_radiation.hpp"

namespace {

using zarbet::met_col;
using zarbet::met_table;

using completion_fixture::flag;
using completion_fixture::site;

// A daytime row at 45 N on day 172 at 12:00 with clouds and no radiation.
met_table one_row()
{
    met_table met;
    completion_fixture::reset_daytime_run(met);
    for (const auto& g : completion_fixture::daytime) met(1, g.col) = g.v;
    return met;
}

struct shortwave_case {
    const char* name;
    double zen;  // observed zenith, or flag
    double tot, dir, dif;
    double want_tot, want_dir, want_dif;  // NAN: whatever the model gives
};

TEST(CompletionPass, ShortwaveRules)
{
    zarbet::met_config config = completion_fixture::daytime_run();
    const std::vector<shortwave_case> cases = {
        {"consistent triple kept", 40, 500, 300, 200.0005, 500, 300, 200.0005},
        {"direct above total: all direct", 40, 500, 520, flag, 500, 500, 0},
        {"diffuse derived", 40, 500, 300, flag, 500, 300, 200},
        {"direct derived", 40, 500, flag, 150, 500, 350, 150},
        {"diffuse above total: all diffuse", 40, 500, flag, 510, 500, 0, 500},
        {"total from its parts", 40, flag, 300, 100, 400, 300, 100},
        {"inconsistent triple: diffuse re-derived", 40, 500, 300, 100, 500, 300, 200},
        {"night zeros an observed total", 95, 20, flag, flag, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        met_table met = one_row();
        const zarbet::met_row r = met.record(1);
        r[met_col::zenith] = c.zen;
        r[met_col::azimuth] = 180;
        r[met_col::sw_total] = c.tot;
        r[met_col::sw_direct] = c.dir;
        r[met_col::sw_diffuse] = c.dif;
        zarbet::complete_radiation(config, 1, met, site);
        EXPECT_NEAR(r[met_col::sw_total], c.want_tot, 1e-9);
        EXPECT_NEAR(r[met_col::sw_direct], c.want_dir, 1e-9);
        EXPECT_NEAR(r[met_col::sw_diffuse], c.want_dif, 1e-9);
        EXPECT_DOUBLE_EQ(r[met_col::zenith], c.zen);
        // Without a model call the clouds stay as they were.
        EXPECT_DOUBLE_EQ(r[met_col::low_amount], 0.3);
        EXPECT_DOUBLE_EQ(r[met_col::low_type], 6);
    }
}

// The row of one_row() worked by hand from the model formulas:
// - sun: day angle g = (0 + 172 - 1) 2 pi / 365, declination 0.40932 rad,
//   equation of time -1.3282 min, hour angle (720 - 1.3282) / 4 - 180 =
//   -0.33206 deg; zenith 21.550 deg, azimuth 180 - 0.829 = 179.171 deg.
// - short-wave at mu = cos 21.550 = 0.93010, S = 1369.2 mu e^2 = 1232.58:
//   high type 5 over low cloud is class 1 (W = 0.00702), middle class 3
//   (W = 0.08140), low class 4 (W = 0.08002); T = 0.93549, 0.86985, 0.86376,
//   R = 0.02497, 0.07775, 0.08260, denominator 0.95933; total 903.07, direct
//   S D1 D2 D3 = 694.43, diffuse 208.65 W/m2, which add up to the total.
// - infrared: e = 11.586 mb, emissivity 0.78157, clear term 327.217; covers
//   0.3, 0.7 * 0.2 = 0.14, 0.1 * 0.7 * 0.8 = 0.056 at 1, 4 and 8 km:
//   26.46 + 9.912 + 2.6656 + 327.217 = 366.25 W/m2.
TEST(CompletionPass, ModelFillsAnglesShortwaveAndInfrared)
{
    zarbet::met_config config = completion_fixture::daytime_run();
    met_table met = one_row();
    const zarbet::met_row r = met.record(1);
    zarbet::complete_radiation(config, 1, met, site);
    EXPECT_NEAR(r[met_col::zenith], 21.550, 0.0005);
    EXPECT_NEAR(r[met_col::azimuth], 179.171, 0.0005);
    EXPECT_NEAR(r[met_col::sw_total], 903.07, 0.005);
    EXPECT_NEAR(r[met_col::sw_direct], 694.43, 0.005);
    EXPECT_NEAR(r[met_col::sw_diffuse], 208.65, 0.005);
    EXPECT_NEAR(r[met_col::ir_down], 366.25, 0.005);
    // The table keeps the given clouds, not the effective covers.
    EXPECT_EQ(r[met_col::mid_amount], 0.2);
    EXPECT_EQ(r[met_col::high_amount], 0.1);
    EXPECT_EQ(r[met_col::low_type], 6);
    EXPECT_EQ(r[met_col::low_height], 1.0);
}

TEST(CompletionPass, ObservedInfraredKeptAndEmptyLayersCleared)
{
    zarbet::met_config config = completion_fixture::daytime_run();
    met_table met = one_row();
    const zarbet::met_row r = met.record(1);
    r[met_col::ir_down] = 300;
    // No low cloud, at night: no model call.
    r[met_col::low_amount] = 0.0;
    r[met_col::low_height] = 1.5;
    r[met_col::low_type] = 6;
    r[met_col::zenith] = 95;
    r[met_col::azimuth] = 10;
    zarbet::complete_radiation(config, 1, met, site);
    EXPECT_DOUBLE_EQ(r[met_col::ir_down], 300);
    EXPECT_DOUBLE_EQ(r[met_col::low_height], 0);
    EXPECT_DOUBLE_EQ(r[met_col::low_type], 0);
    EXPECT_DOUBLE_EQ(r[met_col::mid_height], 4.0);  // middle layer has cloud
}

TEST(CompletionPass, MeanTemperaturesAverageOverTheirPeriod)
{
    zarbet::met_config config = completion_fixture::daytime_run();
    struct period_case {
        int ave_period;
        const char* ttflag;
        int steps;
    };
    for (const period_case& c :
         {period_case{16, "2", 4}, period_case{17, "2", 6}, period_case{18, "2", 8},
          period_case{19, "2", 12}, period_case{20, "2", 24}, period_case{15, "2", 1},
          period_case{21, "2", 1}, period_case{18, "1", 1}}) {
        config.ttflag.set(c.ttflag);
        config.ave_period = c.ave_period;
        EXPECT_EQ(zarbet::radiation_sub_steps(config), c.steps) << c.ave_period << c.ttflag;
    }

    for (int steps_period : {16, 20}) {
        SCOPED_TRACE(steps_period);
        met_table met = one_row();
        config.ttflag.set("2");
        config.ave_period = steps_period;
        const int nsub = zarbet::radiation_sub_steps(config);
        const zarbet::met_row r = met.record(1);
        r[met_col::hour] = 6;  // from 06:00 on
        r[met_col::sw_total] = 600;
        r[met_col::sw_direct] = flag;
        r[met_col::sw_diffuse] = flag;
        r[met_col::ir_down] = 300;
        int day_steps = 0;
        for (int k = 1; k <= nsub; ++k) {
            if (zarbet::sol_zen(2001, 172, 6 + k - 1, 0, site).zenith < 90) ++day_steps;
        }
        ASSERT_GT(day_steps, 0);
        ASSERT_LE(day_steps, nsub);
        zarbet::complete_radiation(config, 1, met, site);
        EXPECT_NEAR(r[met_col::sw_total], 600.0 * day_steps / nsub, 1e-9);
        EXPECT_DOUBLE_EQ(r[met_col::ir_down], 300);  // observed infrared in every sub-step
        // Angles are not stored when averaging.
        EXPECT_DOUBLE_EQ(r[met_col::zenith], flag);
        EXPECT_DOUBLE_EQ(r[met_col::azimuth], flag);
    }
}

TEST(CompletionPass, TwentyFourStepsWithTenHoursOfDaylight)
{
    zarbet::met_config config = completion_fixture::daytime_run();
    // A winter site where exactly 10 of the 24 hours from midnight are day.
    met_table met = one_row();
    config.ttflag.set("2");
    config.ave_period = 20;
    const zarbet::met_row r = met.record(1);
    bool found = false;
    for (int day = 1; day <= 365 && !found; ++day) {
        int n = 0;
        for (int k = 0; k < 24; ++k) {
            if (zarbet::sol_zen(2001, day, k, 0, site).zenith < 90) ++n;
        }
        if (n == 10) {
            r[met_col::day] = day;
            found = true;
        }
    }
    ASSERT_TRUE(found);
    r[met_col::hour] = 0;
    r[met_col::sw_total] = 600;
    r[met_col::sw_direct] = flag;
    r[met_col::sw_diffuse] = flag;
    zarbet::complete_radiation(config, 1, met, site);
    EXPECT_NEAR(r[met_col::sw_total], 250.0, 1e-9);
}

}  // namespace
