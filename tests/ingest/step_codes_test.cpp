// The codes each ingestion step gives the values it sets: observed from the
// record's raw column, derived, carried, defaulted, replaced after a range
// block, modelled, or left missing. Three records run through one step; the
// quantity is in raw column 3, the air temperature (degrees Celsius) in raw
// column 1.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ingest_fixture.hpp"

namespace zarbet_test {
namespace {

// Fixture of the code table below. On top of the base set-up it gives the run a site with a cloud
// climatology, which the cloud height case relies on for the value it expects in its second
// record.
class StepCodes : public StepFixture {
protected:
    void SetUp() override
    {
        StepFixture::SetUp();
        // The whole site is assigned, so this follows the base set-up. Its missing flag must be
        // the same miss that the cases put in their raw columns.
        site = zarbet::with_cloud_climate({.lat = 45.0, .station = station, .mflag = miss});
    }
};

// One case: columns sets the run configuration, step runs over three records, and want spells the
// resulting codes. The letters are o observed, a derived, p carried from the record before, d
// defaulted, r replaced after a range block, m modelled and - left missing.
struct code_case {
    const char* name;
    std::function<void(zarbet::met_config&)> columns;
    void (*step)(zarbet::ingest_record&, zarbet::station_log&);
    double raw[3];  // raw column 3 of records 1 to 3
    met_col col;
    // Compared as a whole string, so it needs exactly three letters, the first for record 1.
    const char* want;    // the codes of col in records 1 to 3
    // Last and defaulted, so that only cases with a second input column spell it out.
    double raw4 = miss;  // raw column 4, every record
};

TEST_F(StepCodes, EachStepCodesTheValuesItSets)
{
    // Makes raw column 1 the air temperature in degrees Celsius. Each atmosphere case starts from
    // it. The lambdas that call it hold it by reference, so it must outlive the table.
    const auto with_temperature = [](zarbet::met_config& run_config) {
        run_config.col(zarbet::quantity::air_temperature) = 1;
        run_config.tflag.set("tc");
        run_config.ttflag.set("1");
    };
    const auto atm = zarbet::ingest_atmosphere;
    const std::vector<code_case> cases = {
        {"pressure observed, then carried",
         [&](auto& run_config) {
             // The carry chains: record 2 takes the 1013 of record 1, and record 3 takes the value
             // record 2 was given, hence "opp".
             with_temperature(run_config), run_config.col(zarbet::quantity::pressure) = 3,
                                           run_config.apflag.set("mb");
         },
         atm,
         {1013, miss, miss},
         met_col::pressure,
         "opp"},
        {"pressure defaulted, observed, replaced",
         [&](auto& run_config) {
             // A missing first record has nothing to carry and gets the default. 2000 lies outside
             // 0 to 1500 mbar, so it is replaced and coded r, not d.
             with_temperature(run_config), run_config.col(zarbet::quantity::pressure) = 3,
                                           run_config.apflag.set("mb");
         },
         atm,
         {miss, 900, 2000},
         met_col::pressure,
         "dor"},
        {"pressure without a column",
         with_temperature,
         atm,
         {1013, 1013, 1013},
         met_col::pressure,
         "ddd"},
        {"air temperature observed, then carried",
         with_temperature,
         atm,
         {0, 0, 0},
         met_col::temperature,
         "ooo"},
        {"mean of minimum and maximum",
         [&](auto& run_config) {
             with_temperature(run_config);
             // Takes back the column set just above, so that the step turns to the minimum and
             // maximum. Record 1 averages 2 and 6 to 4, and record 3 averages 4 and 6 to 5. Record
             // 2 lacks its minimum, and the maximum alone gives no mean, so the temperature is
             // carried.
             run_config.col(zarbet::quantity::air_temperature) = zarbet::absent_col,
             run_config.col(zarbet::quantity::min_temperature) = 3,
             run_config.col(zarbet::quantity::max_temperature) = 4;
         },
         atm,
         {2, miss, 4},
         met_col::temperature,
         "apa",
         6},
        {"humidity: fraction scaled, carried, replaced",
         [&](auto& run_config) {
             // Scaling the fraction 0.5 to percent still counts as observed. 150 is above the
             // limit of 100 and is replaced.
             with_temperature(run_config), run_config.col(zarbet::quantity::humidity) = 3;
         },
         atm,
         {0.5, miss, 150},
         met_col::humidity,
         "opr"},
        {"humidity from a dew point, its last one standing in",
         [&](auto& run_config) {
             // In record 2 the last dew point is carried, not the humidity. The humidity is
             // derived anew from it, so the code is a and not p.
             with_temperature(run_config), run_config.col(zarbet::quantity::dew_point) = 3,
                                           run_config.dtflag.set("tc");
         },
         atm,
         {5, miss, 5},
         met_col::humidity,
         "aaa"},
        {"humidity before any dew point is known",
         [&](auto& run_config) {
             // With no earlier dew point to stand in, record 1 gets the default humidity and
             // record 2 carries that humidity. Only record 3 can be derived.
             with_temperature(run_config), run_config.col(zarbet::quantity::dew_point) = 3,
                                           run_config.dtflag.set("tc");
         },
         atm,
         {miss, miss, 5},
         met_col::humidity,
         "dpa"},
        {"humidity without a column",
         with_temperature,
         atm,
         {50, 50, 50},
         met_col::humidity,
         "ddd"},
        {"wind direction defaulted, observed, replaced",
         [&](auto& run_config) {
             // A column with a missing value gives the default, whereas the next case, with no
             // column, leaves the direction missing. 400 is beyond the limit of 360.
             with_temperature(run_config), run_config.col(zarbet::quantity::wind_direction) = 3;
         },
         atm,
         {miss, 90, 400},
         met_col::wind_direction,
         "dor"},
        {"wind direction without a column",
         with_temperature,
         atm,
         {90, 90, 90},
         met_col::wind_direction,
         "---"},
        {"precipitation rate",
         [](auto& run_config) {
             // Unlike pressure, a missing rate is not carried: record 2 is defaulted although
             // record 1 had a value.
             run_config.col(zarbet::quantity::precip_rate) = 3, run_config.prcp_flag.set("1");
         },
         zarbet::ingest_precipitation,
         {1, miss, 2},
         met_col::precip,
         "odo"},
        {"its type inferred from the amount",
         [](auto& run_config) {
             run_config.col(zarbet::quantity::precip_rate) = 3, run_config.prcp_flag.set("1");
         },
         zarbet::ingest_precipitation,
         {1, miss, 2},
         met_col::precip_type,
         "ada"},
        {"observed type",
         [](auto& run_config) { run_config.col(zarbet::quantity::precip_type) = 3; },
         zarbet::ingest_precipitation,
         {2, miss, 0},
         met_col::precip_type,
         "oda"},
        {"rate from accumulated amounts",
         [](auto& run_config) {
             run_config.col(zarbet::quantity::precip_amount) = 3, run_config.prcp_flag.set("3");
         },
         zarbet::ingest_precipitation,
         {1, 2, miss},
         met_col::precip,
         "aad"},
        {"no precipitation column",
         [](auto&) {},
         zarbet::ingest_precipitation,
         {1, 1, 1},
         met_col::precip2,
         "ddd"},
        {"cloud amount observed, carried once, then none",
         [](auto& run_config) { run_config.col(zarbet::quantity::low_amount) = 3; },
         zarbet::ingest_clouds,
         {0.4, miss, miss},
         met_col::low_amount,
         "opd"},
        {"cloud amount without a column",
         [](auto&) {},
         zarbet::ingest_clouds,
         {1, 1, 1},
         met_col::mid_amount,
         "ddd"},
        {"cloud height observed or from the climatology",
         [](auto& run_config) { run_config.col(zarbet::quantity::low_height) = 3; },
         zarbet::ingest_clouds,
         {1.5, miss, 2},
         met_col::low_height,
         "omo"},
        {"cloud type observed, carried, defaulted",
         [](auto& run_config) { run_config.col(zarbet::quantity::low_type) = 3; },
         zarbet::ingest_clouds,
         {7, miss, miss},
         met_col::low_type,
         "opp"},
        {"shortwave: negative and out of range are missing",
         [](auto& run_config) { run_config.col(zarbet::quantity::sw_total) = 3; },
         zarbet::ingest_radiation,
         {500, -5, 2000},
         met_col::sw_total,
         "o--"},
        {"total from direct and diffuse",
         [](auto& run_config) {
             // Both parts are needed: in record 2 the diffuse 100 is there but the direct value is
             // not, so the total stays missing.
             run_config.col(zarbet::quantity::sw_direct) = 3,
             run_config.col(zarbet::quantity::sw_diffuse) = 4;
         },
         zarbet::ingest_radiation,
         {300, miss, 200},
         met_col::sw_total,
         "a-a",
         100},
        {"infrared carried, then out of range",
         [](auto& run_config) { run_config.col(zarbet::quantity::ir_down) = 3; },
         zarbet::ingest_radiation,
         {300, miss, 2000},
         met_col::ir_down,
         "op-"},
        {"zenith not carried",
         [](auto& run_config) { run_config.col(zarbet::quantity::zenith) = 3; },
         zarbet::ingest_radiation,
         {40, miss, 50},
         met_col::zenith,
         "o-o"},
        {"ground temperature carried, then out of range",
         [](auto& run_config) {
             // 500 K is above the limit of 373.15 K. It is left missing, not replaced as an
             // out-of-range pressure would be.
             run_config.col(zarbet::quantity::ground_temperature) = 3, run_config.stflag.set("tk");
         },
         zarbet::ingest_ground,
         {280, miss, 500},
         met_col::ground_temp,
         "op-"},
        {"snow depth observed, carried, kept from growing",
         [](auto& run_config) {
             // Record 3 has a raw depth of 0.5, yet is coded p: without precipitation the snow may
             // not grow, so the earlier 0.2 is kept.
             run_config.col(zarbet::quantity::snow_depth) = 3, run_config.sdflag2.set("a");
         },
         zarbet::ingest_ground,
         {0.2, miss, 0.5},
         met_col::snow_depth,
         "opp"},
        {"snow depth from a water equivalent",
         [](auto& run_config) {
             // The depth is converted from the raw value, hence a. Equal amounts keep the rule
             // against growth out of this case.
             run_config.col(zarbet::quantity::snow_depth) = 3, run_config.sdflag2.set("a"),
             run_config.sdflag1.set("2");
         },
         zarbet::ingest_ground,
         {0.1, 0.1, 0.1},
         met_col::snow_depth,
         "aaa"},
        {"visibility observed or missing",
         [](auto& run_config) { run_config.col(zarbet::quantity::visibility) = 3; },
         zarbet::ingest_ground,
         {10, miss, 5},
         met_col::visibility,
         "o-o"},
        {"aerosol code missing by its whole part",
         [](auto& run_config) { run_config.col(zarbet::quantity::visibility_type) = 3; },
         zarbet::ingest_ground,
         {1, -999.5, 2},
         met_col::aerosol,
         "o-o"},
    };
    for (const code_case& c : cases) {
        SCOPED_TRACE(c.name);
        // The framework runs SetUp once for the whole test, so it is called again here to keep one
        // case's columns and flags from reaching the next.
        SetUp();
        restart();
        // Must follow SetUp, which would otherwise undo the case's settings.
        c.columns(config);
        for (int i = 0; i < 3; ++i) {
            raw_rec& r = add_record(200.0, 12.0 + i);
            r[0] = 10.0;
            // Raw columns count from 1 and the array from 0, so index 2 is raw column 3 and index
            // 3 is raw column 4.
            r[2] = c.raw[i];
            r[3] = c.raw4;
            // No precipitation, as the precipitation step would leave it.
            row(i)[met_col::precip] = row(i)[met_col::precip2] = 0.0;
        }
        // Runs only once all three records are in place, since the carried codes depend on their
        // order.
        run_step(c.step);
        std::string got;
        for (std::size_t i = 0; i < 3; ++i) got.push_back(code_at(i, c.col));
        EXPECT_EQ(got, c.want);
        log.close();
    }
}

}  // namespace
}  // namespace zarbet_test
