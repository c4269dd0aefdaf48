// The radiation models applied to one record: which columns feed them, what
// comes back into the record, and the conversion of stored cloud types.
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cmath>
#include <limits>

#include "common/met_config.hpp"
#include "common/met_table.hpp"
#include "radiation/module_radiation.hpp"
#include "radiation/record_radiation.hpp"

namespace {

using zarbet::met_col;
using zarbet::met_table;

constexpr double flag = -99.0;

class RecordRadiation : public ::testing::Test {
protected:
    void SetUp() override
    {
        met_.fill(flag);
        row()[met_col::day] = 172;
        row()[met_col::temperature] = 20;
        row()[met_col::humidity] = 50;
        row()[met_col::precip] = 0;
        row()[met_col::precip2] = 0;
        for (const auto& layer : zarbet::cloud_layers) {
            row()[layer.amount] = 0;
            row()[layer.type] = 0;
        }
    }

    zarbet::met_row row() { return met_.record(1); }

    // 45 N, flag -99, ground albedo 0.2.
    const zarbet::position_site site =
        zarbet::with_cloud_climate({.lat = 45.0, .mflag = flag, .albedo = 0.2});

    struct flux {
        double total = flag, direct = 0, diffuse = 0;
    };
    flux shortwave(double zenith)
    {
        flux f;
        zarbet::model_shortwave(row(), zenith, f.total, f.direct, f.diffuse, site);
        return f;
    }

private:
    met_table met_{1};
};

// Precipitation in either column over a cloudless record: the record takes
// the precipitation default of the insolation model (types 6, 3, 5, full
// cover, bases 1.5, 4 and 8 km), and the total is all diffuse.
TEST_F(RecordRadiation, PrecipitationDefaultIsStoredInTheRecord)
{
    for (const met_col wet : {met_col::precip, met_col::precip2}) {
        SCOPED_TRACE(title(wet));
        SetUp();
        row()[wet] = 2.0;
        const flux f = shortwave(30.0);
        EXPECT_NEAR(f.total, 256.88, 0.005);
        EXPECT_EQ(f.direct, 0.0);
        EXPECT_EQ(f.diffuse, f.total);
        constexpr double type[] = {6, 3, 5};
        constexpr double height[] = {1.5, 4.0, 8.0};
        for (std::size_t k = 0; k < 3; ++k) {
            const auto& layer = zarbet::cloud_layers[k];
            EXPECT_EQ(row()[layer.type], type[k]);
            EXPECT_EQ(row()[layer.amount], 1.0);
            EXPECT_EQ(row()[layer.height], height[k]);
        }
    }
}

// Clear sky at zenith 0 on day 172: total 1042.28, direct 911.55, diffuse
// 130.73 W/m2; an observed total of 800 keeps its value and is split by the
// not-overcast rule.
TEST_F(RecordRadiation, ModelledAndObservedTotal)
{
    const flux modelled = shortwave(0.0);
    EXPECT_NEAR(modelled.total, 1042.28, 0.005);
    EXPECT_NEAR(modelled.direct, 911.55, 0.005);
    EXPECT_NEAR(modelled.diffuse, 130.73, 0.005);

    flux observed;
    observed.total = 800.0;
    zarbet::model_shortwave(row(), 30.0, observed.total, observed.direct, observed.diffuse, site);
    EXPECT_EQ(observed.total, 800.0);
    EXPECT_NEAR(observed.direct, 703.77, 0.005);
    EXPECT_NEAR(observed.diffuse, 96.23, 0.005);
}

// A stored cloud type becomes the whole number toward zero, saturated at the
// 4-byte range; a type that is not a number counts as no cloud, and what the
// record gets back is the converted type.
TEST_F(RecordRadiation, StoredCloudTypesAreTruncatedAndSaturated)
{
    struct type_case {
        const char* name;
        double stored;
        double back;  // the type written back into the record
    };
    const type_case cases[] = {
        {"fraction truncated", 6.9, 6.0},
        {"negative fraction toward zero", -0.7, 0.0},
        {"beyond the 4-byte range", 1e12, INT_MAX},
        {"below the 4-byte range", -1e12, INT_MIN},
        {"infinite", std::numeric_limits<double>::infinity(), INT_MAX},
        {"not a number", std::nan(""), 0.0},
    };
    for (const type_case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        row()[met_col::low_amount] = 0.6;
        row()[met_col::low_type] = c.back;
        const flux want = shortwave(30.0);
        SetUp();
        row()[met_col::low_amount] = 0.6;
        row()[met_col::low_type] = c.stored;
        const flux got = shortwave(30.0);
        EXPECT_EQ(row()[met_col::low_type], c.back);
        EXPECT_EQ(got.total, want.total);
        EXPECT_EQ(got.direct, want.direct);
    }
}

// emisatm(20, 50) = 0.78157; under amounts 0.5, 0.5, 0.5 at 1, 3 and 8 km the
// effective covers are 0.5, 0.25, 0.125 and the flux is
// 0.5 (94 - 5.8) + 0.25 (94 - 17.4) + 0.125 (94 - 46.4) + 0.78157 sigma 293.15^4
// = 44.1 + 19.15 + 5.95 + 327.22 = 396.42 W/m2. The record keeps its amounts.
TEST_F(RecordRadiation, InfraredFromTheRecordClouds)
{
    double clear = 0.0;
    zarbet::model_infrared(row(), clear, site);
    EXPECT_NEAR(clear, 327.22, 0.005);

    constexpr double height[] = {1.0, 3.0, 8.0};
    for (std::size_t k = 0; k < 3; ++k) {
        row()[zarbet::cloud_layers[k].amount] = 0.5;
        row()[zarbet::cloud_layers[k].height] = height[k];
    }
    double ir = 0.0;
    zarbet::model_infrared(row(), ir, site);
    EXPECT_NEAR(ir, 396.42, 0.005);
    for (const auto& layer : zarbet::cloud_layers) EXPECT_EQ(row()[layer.amount], 0.5);
}

}  // namespace

// The model's own total without the split equals what model_shortwave
// gives a record whose total is missing, to the bit, on any day with its
// sun's distance worked out apart; the record is left as it was (no sky of
// the model's own written back).
TEST_F(RecordRadiation, ModelledTotalIsTheModelsOwnAndLeavesTheRecord)
{
    struct sky_case {
        double low, mid, high, type_low, precip;
    };
    const sky_case skies[] = {
        {0.0, 0.0, 0.0, 0, 0.0},
        {0.6, 0.0, 0.3, 7, 0.0},
        {1.0, 1.0, 1.0, 6, 0.0},
        {0.0, 0.0, 0.0, 0, 1.5},
    };
    for (const sky_case& c : skies) {
        for (const double day : {1.0, 172.0, 366.0}) {
            for (const double zenith : {5.0, 47.3, 89.5}) {
                SetUp();
                row()[met_col::day] = day;
                row()[met_col::precip] = c.precip;
                row()[zarbet::cloud_layers[0].amount] = c.low;
                row()[zarbet::cloud_layers[0].type] = c.type_low;
                row()[zarbet::cloud_layers[1].amount] = c.mid;
                row()[zarbet::cloud_layers[1].type] = c.mid > 0 ? 4 : 0;
                row()[zarbet::cloud_layers[2].amount] = c.high;
                row()[zarbet::cloud_layers[2].type] = c.high > 0 ? 1 : 0;
                met_table before(1);
                std::copy(row().data(), row().data() + zarbet::met_ncol, before.record(1).data());
                const double own = zarbet::modelled_shortwave_total(
                    row(), zenith, zarbet::sun_distance_squared(static_cast<int>(day)), site);
                EXPECT_TRUE(std::equal(row().data(), row().data() + zarbet::met_ncol,
                                       before.record(1).data()))
                    << "the record was changed";
                const flux f = shortwave(zenith);
                EXPECT_EQ(own, f.total) << day << " " << zenith << " " << c.low;
            }
        }
    }
}
