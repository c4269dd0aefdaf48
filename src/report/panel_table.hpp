// What the panels of a station section draw: their series with labels and
// colours, the precipitation phases, and the geometry shared by every panel.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "report/quick_look.hpp"

namespace zarbet::page_parts {

// Okabe-Ito colours: distinguishable with the common colour-vision
// deficiencies, and in grey print by their lightness.
inline constexpr std::string_view c_vermillion = "#D55E00";
inline constexpr std::string_view c_green = "#009E73";
inline constexpr std::string_view c_blue = "#0072B2";
inline constexpr std::string_view c_orange = "#E69F00";
inline constexpr std::string_view c_sky = "#56B4E9";
inline constexpr std::string_view c_purple = "#CC79A7";
inline constexpr std::string_view c_grey = "#7F7F7F";

struct series_look {
    std::string_view label;
    std::string_view colour;
};

// Label and colour of each line series, in the order of line_series.
inline constexpr std::array<series_look, nline_series> series_looks{{
    {"ATemp", c_vermillion},
    {"RH", c_green},
    {"WnSp", c_blue},
    {"STot total", c_orange},
    {"SDir direct", c_vermillion},
    {"SDif diffuse", c_blue},
    {"IR", c_purple},
    {"LCAmt low", c_blue},
    {"MCAmt middle", c_green},
    {"HCAmt high", c_orange},
    {"Snow", c_blue},
}};

// The phase group of a precipitation bucket.
enum phase_group : std::uint8_t { g_rain, g_snow, g_mixed, g_other, n_phase_groups };
inline constexpr std::array<series_look, n_phase_groups> phase_looks{{
    {"rain", c_blue},
    {"snow", c_sky},
    {"mixed", c_purple},
    {"other type", c_grey},
}};

enum class panel_kind : std::uint8_t { lines, precipitation };

struct panel_def {
    std::string_view id;
    std::string_view title;
    std::string_view unit;
    panel_kind kind;
    int first, nseries;  // line series first .. first + nseries - 1
    bool night;          // night shaded from the solar zenith
    bool snow;           // drawn only when there is snow
    bool from_zero;      // the axis starts at 0 at most
    double top;          // the axis reaches at least this (0: no such bound)
};

// The panels of a station, in the order drawn.
inline constexpr std::array<panel_def, 8> panels{{
    {"temperature", "Air temperature", "\u00b0C", panel_kind::lines, 0, 1, false, false, false,
     0.0},
    {"humidity", "Relative humidity", "%", panel_kind::lines, 1, 1, false, false, true, 100.0},
    {"wind", "Wind speed", "m/s", panel_kind::lines, 2, 1, false, false, true, 0.0},
    {"precipitation", "Precipitation", "mm/step", panel_kind::precipitation, 0, 0, false, false,
     true, 0.0},
    {"shortwave", "Short-wave radiation", "W/m\u00b2", panel_kind::lines, 3, 3, true, false, true,
     0.0},
    {"infrared", "Infrared down", "W/m\u00b2", panel_kind::lines, 6, 1, false, false, true, 0.0},
    {"clouds", "Cloud amount", "fraction", panel_kind::lines, 7, 3, false, false, true, 1.0},
    {"snow", "Snow depth", "m", panel_kind::lines, 10, 1, false, true, true, 0.0},
}};

// Geometry of a panel, in SVG user units.
inline constexpr double svg_w = 880.0;
inline constexpr double plot_x = 64.0;
inline constexpr double plot_w = 800.0;
inline constexpr double plot_y = 24.0;
inline constexpr double plot_h = 110.0;
inline constexpr double svg_h = plot_y + plot_h + 34.0;

}  // namespace zarbet::page_parts
