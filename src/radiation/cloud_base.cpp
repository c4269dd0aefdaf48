#include "radiation/cloud_base.hpp"

namespace zarbet {

namespace {

// p1..p4 of the low, middle, high layer in the (season, band) columns
// (1,1), (2,1), (1,2), (2,2).
constexpr double coef[3][4][4] = {
    {{1.05, 1.15, 1.05, 1.15}, {0.6, 0.45, 0.6, 0.6}, {5.0, 5.0, 1.5, 1.5}, {25, 25, 25, 25}},
    {{4.1, 4.4, 4.1, 4.4}, {0.3, 0.3, 2.0, 1.2}, {4.0, 4.0, 1.7, 3.0}, {25, 25, 25, 25}},
    {{7.0, 7.0, 7.0, 7.0}, {1.5, 1.5, 1.5, 1.5}, {3.0, 3.0, 3.0, 3.0}, {30, 30, 30, 30}},
};

double climate_height(int level, int column, double latitude)
{
    const double p1 = coef[level][0][column];
    const double p2 = coef[level][1][column];
    const double p3 = coef[level][2][column];
    const double p4 = coef[level][3][column];
    // The cosine argument is in degrees times p3, taken as radians.
    return p1 - p2 * (1.0 - std::abs(std::cos((latitude - p4) * p3)));
}

double layer_base(int level, int column, double h, double amt, const position_site& site)
{
    if (cloud_base_from_climate(h, amt, site)) h = site.cloud_climate[level][column];
    return h > eps ? h : 0.0;
}

}  // namespace

void cloud_climatology(double latitude, double (&height)[3][4])
{
    for (int level = 0; level < 3; ++level) {
        for (int column = 0; column < 4; ++column) {
            height[level][column] = climate_height(level, column, latitude);
        }
    }
}

position_site with_cloud_climate(position_site site)
{
    cloud_climatology(site.lat, site.cloud_climate);
    return site;
}

level_values cloudbase(double day, double latitude, const level_values& height,
                       const level_values& amount, const position_site& site)
{
    // Whole days count: winter in the north before day 65 or after day 330,
    // in the south after day 150 and before day 250 (day 330.5 is day 330).
    const bool winter = (latitude > 0.0 && (day < 65.0 || day >= 331.0)) ||
                        (latitude < 0.0 && day >= 151.0 && day < 250.0);
    const int s = winter ? 1 : 2;
    const int b = latitude < 25.0 ? 1 : 2;
    const int column = (s - 1) + 2 * (b - 1);
    return {layer_base(0, column, height[0], amount[0], site),
            layer_base(1, column, height[1], amount[1], site),
            layer_base(2, column, height[2], amount[2], site)};
}

}  // namespace zarbet
