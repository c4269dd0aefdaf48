// The colours that must be told apart in one panel stay apart for readers
// with the common colour-vision deficiencies: simulated with the model of
// Machado, Oliveira and Fernandes (2009, "A physiologically-based model for
// simulation of color vision deficiency", IEEE TVCG 15(6), severity 1.0,
// applied in linear RGB), each pair is at least 40 apart in CIE 1976 L*a*b*.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

#include "report/panel_table.hpp"

using namespace zarbet;
using namespace zarbet::page_parts;

namespace {

using matrix = std::array<std::array<double, 3>, 3>;

struct vision {
    const char* name;
    matrix m;
};

constexpr vision visions[] = {
    {"normal", {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}},
    {"protanopia",
     {{{0.152286, 1.052583, -0.204868},
       {0.114503, 0.786281, 0.099216},
       {-0.003882, -0.048116, 1.051998}}}},
    {"deuteranopia",
     {{{0.367322, 0.860646, -0.227968},
       {0.280085, 0.672501, 0.047413},
       {-0.011820, 0.042940, 0.968881}}}},
    {"tritanopia",
     {{{1.255528, -0.076749, -0.178779},
       {-0.078411, 0.930809, 0.147602},
       {0.004733, 0.691367, 0.303900}}}},
};

double linear(int c)
{
    const double v = c / 255.0;
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

int hex_byte(std::string_view hex, std::size_t at)
{
    const auto digit = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
    return digit(hex[at]) * 16 + digit(hex[at + 1]);
}

// L*a*b* (D65) of an sRGB colour as seen with vision v.
std::array<double, 3> lab(std::string_view hex, const matrix& v)
{
    const std::array<double, 3> rgb{linear(hex_byte(hex, 1)), linear(hex_byte(hex, 3)),
                                    linear(hex_byte(hex, 5))};
    std::array<double, 3> s{};
    for (std::size_t i = 0; i < 3; ++i) {
        const double x = v[i][0] * rgb[0] + v[i][1] * rgb[1] + v[i][2] * rgb[2];
        s[i] = std::clamp(x, 0.0, 1.0);
    }
    const double x = (0.4124 * s[0] + 0.3576 * s[1] + 0.1805 * s[2]) / 0.95047;
    const double y = 0.2126 * s[0] + 0.7152 * s[1] + 0.0722 * s[2];
    const double z = (0.0193 * s[0] + 0.1192 * s[1] + 0.9505 * s[2]) / 1.08883;
    const auto f = [](double t) { return t > 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116.0; };
    return {116.0 * f(y) - 16.0, 500.0 * (f(x) - f(y)), 200.0 * (f(y) - f(z))};
}

double difference(std::string_view a, std::string_view b, const matrix& v)
{
    const auto p = lab(a, v), q = lab(b, v);
    return std::hypot(p[0] - q[0], p[1] - q[1], p[2] - q[2]);
}

}  // namespace

TEST(ReportPalette, PairsDrawnTogetherStayApartUnderColourVisionDeficiencies)
{
    // The model itself: the reddish purple and bluish green that once drew
    // snow and mixed bars come within 18 of each other under deuteranopia;
    // black and white stay apart.
    EXPECT_NEAR(difference("#CC79A7", "#009E73", visions[2].m), 17.9, 0.2);
    EXPECT_GT(difference("#000000", "#FFFFFF", visions[3].m), 90.0);

    struct pair_case {
        const char* name;
        std::string_view a, b;
    };
    const pair_case pairs[] = {
        {"global and direct short-wave", series_looks[5].colour, series_looks[6].colour},
        {"direct and diffuse short-wave", series_looks[6].colour, series_looks[7].colour},
        {"global and diffuse short-wave", series_looks[5].colour, series_looks[7].colour},
        {"air temperature and short-wave in the mean day", c_mean_day_temp, c_mean_day_sw},
        {"the m and r strips", class_colours[vc_modelled], class_colours[vc_replaced]},
        {"snow and mixed bars", phase_looks[g_snow].colour, phase_looks[g_mixed].colour},
        {"rain and snow bars", phase_looks[g_rain].colour, phase_looks[g_snow].colour},
    };
    for (const pair_case& p : pairs) {
        for (const vision& v : visions) {
            EXPECT_GE(difference(p.a, p.b, v.m), 40.0) << p.name << ", " << v.name;
        }
    }
}
