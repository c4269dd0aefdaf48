// One daytime record for the tests of the radiation completion pass.
#pragma once

#include "common/met_config.hpp"
#include "common/met_table.hpp"
#include "radiation/module_radiation.hpp"

namespace completion_fixture {

inline constexpr double flag = -999.0;

// The site at 45 N, longitude 0, with the run's flag and ground albedo.
inline const zarbet::position_site site =
    zarbet::with_cloud_climate({.lat = 45.0, .mflag = flag, .albedo = 0.2});

// The weather of a daytime row at 45 N on day 172 at 12:00 with clouds and
// no radiation.
struct given_value {
    zarbet::met_col col;
    double v;
};
inline constexpr given_value daytime[] = {
    {zarbet::met_col::year, 2001},
    {zarbet::met_col::day, 172},
    {zarbet::met_col::hour, 12},
    {zarbet::met_col::minute, 0},
    {zarbet::met_col::pressure, 1000},
    {zarbet::met_col::temperature, 20},
    {zarbet::met_col::humidity, 50},
    {zarbet::met_col::wind_speed, 2},
    {zarbet::met_col::wind_direction, 180},
    {zarbet::met_col::precip, 0},
    {zarbet::met_col::precip_type, 1},
    {zarbet::met_col::precip2, 0},
    {zarbet::met_col::precip2_type, 1},
    {zarbet::met_col::low_amount, 0.3},
    {zarbet::met_col::low_height, 1.0},
    {zarbet::met_col::low_type, 6},
    {zarbet::met_col::mid_amount, 0.2},
    {zarbet::met_col::mid_height, 4.0},
    {zarbet::met_col::mid_type, 3},
    {zarbet::met_col::high_amount, 0.1},
    {zarbet::met_col::high_height, 8.0},
    {zarbet::met_col::high_type, 5},
};

// The configuration of such a run.
inline zarbet::met_config daytime_run()
{
    zarbet::met_config config;
    config.mflag = flag;
    config.albedo_talmo = 0.2;
    config.ttflag.set("1");
    return config;
}

// A one-row table of missing values.
inline void reset_daytime_run(zarbet::met_table& met)
{
    met.resize(1);
    met.fill(flag);
}

}  // namespace completion_fixture
