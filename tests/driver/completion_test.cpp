// The radiation completion pass over one position's table.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "common/met_global.hpp"
#include "common/met_table.hpp"
#include "driver/completion.hpp"
#include "radiation/module_radiation.hpp"

namespace {

using zarbet::met_global;
using zarbet::met_table;

constexpr double flag = -999.0;

// A daytime row at 45 N on day 172 at 12:00 with clouds and no radiation.
met_table one_row()
{
    zarbet::reset_met_global();
    met_global.mflag = flag;
    met_global.lat = 45.0;
    met_global.mlong = 0.0;
    met_global.timeoffset = 0.0;
    met_global.albedo_talmo = 0.2;
    met_global.ttflag.set("1");
    met_table met(1);
    met.fill(flag);
    double* r = met.row(1);
    r[0] = 2001, r[1] = 172, r[2] = 12, r[3] = 0;
    r[4] = 1000, r[5] = 20, r[6] = 50, r[7] = 2, r[8] = 180;
    r[9] = 0, r[10] = 1, r[11] = 0, r[12] = 1;
    r[13] = 0.3, r[14] = 1.0, r[15] = 6;  // low
    r[16] = 0.2, r[17] = 4.0, r[18] = 3;  // middle
    r[19] = 0.1, r[20] = 8.0, r[21] = 5;  // high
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
        double* r = met.row(1);
        r[28] = c.zen, r[29] = 180;
        r[22] = c.tot, r[23] = c.dir, r[24] = c.dif;
        zarbet::complete_radiation(1, met);
        EXPECT_NEAR(r[22], c.want_tot, 1e-9);
        EXPECT_NEAR(r[23], c.want_dir, 1e-9);
        EXPECT_NEAR(r[24], c.want_dif, 1e-9);
        EXPECT_DOUBLE_EQ(r[28], c.zen);
        // Without a model call the clouds stay as they were.
        EXPECT_DOUBLE_EQ(r[13], 0.3);
        EXPECT_DOUBLE_EQ(r[15], 6);
    }
}

TEST(CompletionPass, ModelFillsAnglesShortwaveAndInfrared)
{
    met_table met = one_row();
    double* r = met.row(1);
    zarbet::complete_radiation(1, met);
    double zen = 0, az = 0;
    zarbet::sol_zen(2001, 172, 12, 0, zen, az);
    EXPECT_DOUBLE_EQ(r[28], zen);
    EXPECT_DOUBLE_EQ(r[29], az);
    // The model's split, observed total missing.
    std::array<int, 3> type{6, 3, 5};
    std::array<double, 3> amt{0.3, 0.2, 0.1}, hgt{1.0, 4.0, 8.0};
    double tot = flag, dir = 0, dif = 0;
    zarbet::solflx(type, zen, 172, 0.0, tot, amt, hgt, dir, dif);
    EXPECT_DOUBLE_EQ(r[22], tot);
    EXPECT_DOUBLE_EQ(r[23], dir);
    EXPECT_DOUBLE_EQ(r[24], dif);
    double emis = 0, ir = 0, amid = 0.2, ahigh = 0.1;
    zarbet::emisatm(20, 50, emis);
    zarbet::dnirflx(emis, 20, 172, 1.0, 4.0, 8.0, 0.3, amid, ahigh, ir);
    EXPECT_DOUBLE_EQ(r[26], ir);
    // The table keeps the given amounts, not the effective covers.
    EXPECT_DOUBLE_EQ(r[16], 0.2);
    EXPECT_DOUBLE_EQ(r[19], 0.1);
}

TEST(CompletionPass, ObservedInfraredKeptAndEmptyLayersCleared)
{
    met_table met = one_row();
    double* r = met.row(1);
    r[26] = 300;
    r[13] = 0.0, r[14] = 1.5, r[15] = 6;  // no low cloud
    r[28] = 95, r[29] = 10;               // night: no model call
    zarbet::complete_radiation(1, met);
    EXPECT_DOUBLE_EQ(r[26], 300);
    EXPECT_DOUBLE_EQ(r[14], 0);
    EXPECT_DOUBLE_EQ(r[15], 0);
    EXPECT_DOUBLE_EQ(r[17], 4.0);  // middle layer has cloud
}

TEST(CompletionPass, MeanTemperaturesAverageOverTheirPeriod)
{
    struct period_case {
        int ave_period;
        const char* ttflag;
        int steps;
    };
    for (const period_case& c :
         {period_case{16, "2", 4}, period_case{17, "2", 6}, period_case{18, "2", 8},
          period_case{19, "2", 12}, period_case{20, "2", 24}, period_case{15, "2", 1},
          period_case{21, "2", 1}, period_case{18, "1", 1}}) {
        met_global.ttflag.set(c.ttflag);
        met_global.ave_period = c.ave_period;
        EXPECT_EQ(zarbet::radiation_sub_steps(), c.steps) << c.ave_period << c.ttflag;
    }

    for (int steps_period : {16, 20}) {
        SCOPED_TRACE(steps_period);
        met_table met = one_row();
        met_global.ttflag.set("2");
        met_global.ave_period = steps_period;
        const int nsub = zarbet::radiation_sub_steps();
        double* r = met.row(1);
        r[2] = 6;  // from 06:00 on
        r[22] = 600, r[23] = flag, r[24] = flag;
        r[26] = 300;
        int day_steps = 0;
        for (int k = 1; k <= nsub; ++k) {
            double zen = 0, az = 0;
            zarbet::sol_zen(2001, 172, 6 + k - 1, 0, zen, az);
            if (zen < 90) ++day_steps;
        }
        ASSERT_GT(day_steps, 0);
        ASSERT_LE(day_steps, nsub);
        zarbet::complete_radiation(1, met);
        EXPECT_NEAR(r[22], 600.0 * day_steps / nsub, 1e-9);
        EXPECT_DOUBLE_EQ(r[26], 300);  // observed infrared in every sub-step
        // Angles are not stored when averaging.
        EXPECT_DOUBLE_EQ(r[28], flag);
        EXPECT_DOUBLE_EQ(r[29], flag);
    }
}

TEST(CompletionPass, TwentyFourStepsWithTenHoursOfDaylight)
{
    // A winter site where exactly 10 of the 24 hours from midnight are day.
    met_table met = one_row();
    met_global.ttflag.set("2");
    met_global.ave_period = 20;
    double* r = met.row(1);
    bool found = false;
    for (int day = 1; day <= 365 && !found; ++day) {
        int n = 0;
        for (int k = 0; k < 24; ++k) {
            double zen = 0, az = 0;
            zarbet::sol_zen(2001, day, k, 0, zen, az);
            if (zen < 90) ++n;
        }
        if (n == 10) {
            r[1] = day;
            found = true;
        }
    }
    ASSERT_TRUE(found);
    r[2] = 0;
    r[22] = 600, r[23] = flag, r[24] = flag;
    zarbet::complete_radiation(1, met);
    EXPECT_NEAR(r[22], 250.0, 1e-9);
}

}  // namespace
