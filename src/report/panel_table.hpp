// What the panels of a station section draw: their series with labels and
// colours, the precipitation phases, and the geometry shared by every panel.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "report/station_report.hpp"

namespace zarbet::page_parts {

// Okabe-Ito colours and black: distinguishable with the common
// colour-vision deficiencies, and in grey print by their lightness. The
// colours that must be told apart in one panel (global and direct
// short-wave, air temperature and short-wave in the mean day, the m and r
// strips, snow and mixed bars) are pairs at least 40 apart (CIE 1976 colour
// difference) under protanopia, deuteranopia and tritanopia.
inline constexpr std::string_view c_vermillion = "#D55E00";
inline constexpr std::string_view c_green = "#009E73";
inline constexpr std::string_view c_blue = "#0072B2";
inline constexpr std::string_view c_orange = "#E69F00";
inline constexpr std::string_view c_sky = "#56B4E9";
inline constexpr std::string_view c_purple = "#CC79A7";
inline constexpr std::string_view c_grey = "#7F7F7F";
inline constexpr std::string_view c_black = "#000000";
// The mean day: the short-wave curves and the air temperature.
inline constexpr std::string_view c_mean_day_sw = c_orange;
inline constexpr std::string_view c_mean_day_temp = c_blue;

struct series_look {
    std::string_view label;
    std::string_view colour;
};

// Label and colour of each line series, in the order of line_series.
inline constexpr std::array<series_look, nline_series> series_looks{{
    {"ATemp", c_vermillion},
    {"RH", c_green},
    {"WnSp", c_blue},
    {"WDir", c_blue},
    {"APres", c_purple},
    {"STot total", c_orange},
    {"SDir direct", c_blue},
    {"SDif diffuse", c_black},
    {"IR", c_purple},
    {"LCAmt low", c_blue},
    {"MCAmt middle", c_green},
    {"HCAmt high", c_orange},
    {"Snow", c_blue},
}};
static_assert(series_of(met_col::wind_direction) == 3 && series_of(met_col::snow_depth) == 12);

// The phase group of a precipitation bucket. Rain and snow differ in hue
// and lightness, so that a faded bar keeps its phase.
enum phase_group : std::uint8_t { g_rain, g_snow, g_mixed, g_other, n_phase_groups };
inline constexpr std::array<series_look, n_phase_groups> phase_looks{{
    {"rain", c_blue},
    {"snow", c_orange},
    {"rain and snow in one bar", c_black},
    {"other type", c_grey},
}};

// The looks of a precipitation bar, and their classes in the style sheet.
enum bar_look : std::uint8_t { bar_observed, bar_derived, bar_not_observed, n_bar_looks };
inline constexpr std::array<std::string_view, n_bar_looks> bar_css{"bar", "bar a", "bar n"};
// The classes of an amount that count as observed: an amount derived from
// a gauge's observed totals is one.
inline constexpr std::uint8_t as_observed =
    static_cast<std::uint8_t>(class_bit(vc_observed) | class_bit(vc_derived));

// How each class of values is drawn (the class names of the page's style
// sheet) and what the legend calls it.
struct class_look {
    std::string_view css;
    std::string_view label;
};
inline constexpr std::array<class_look, n_value_classes> class_looks{{
    {"c-o", "observed"},
    {"c-a", "derived (a)"},
    {"c-d", "default or persisted (d, p)"},
    {"c-m", "modelled (m)"},
    {"c-r", "replaced (r)"},
    {"c-g", "synthesised gap (g)"},
    {"c-k", "kept earlier records (k)"},
}};
// The strip under a panel: the colour of each class, and which class a
// bucket shows when it holds several (the first in this order).
inline constexpr std::array<std::string_view, n_value_classes> class_colours{
    "#FFFFFF", c_green, c_grey, c_orange, c_black, c_purple, c_sky};
inline constexpr std::array<value_class, 6> strip_order{vc_replaced, vc_gap,     vc_kept,
                                                        vc_modelled, vc_default, vc_derived};

enum class panel_kind : std::uint8_t { lines, points, precipitation };

struct panel_def {
    std::string_view id;
    std::string_view title;
    std::string_view unit;
    panel_kind kind;
    int first, nseries;  // line series first .. first + nseries - 1
    bool night;          // night shaded from the modelled zenith
    bool snow;           // drawn only when there is snow
    bool from_zero;      // the axis starts at 0 at most
    double top;          // the axis reaches at least this (0: no such bound)
};

// The panels of a station, in the order drawn.
inline constexpr std::array<panel_def, 12> panels{{
    {"temperature", "Air temperature", "\u00b0C", panel_kind::lines, 0, 1, true, false, false, 0.0},
    {"humidity", "Relative humidity", "%", panel_kind::lines, 1, 1, false, false, true, 100.0},
    {"wind", "Wind speed", "m/s", panel_kind::lines, 2, 1, false, false, true, 0.0},
    {"direction", "Wind direction", "degrees", panel_kind::points, 3, 1, false, false, true, 360.0},
    {"pressure", "Air pressure", "mbar", panel_kind::lines, 4, 1, false, false, false, 0.0},
    {"precipitation", "Precipitation", "mm/step", panel_kind::precipitation, 0, 0, false, false,
     true, 0.0},
    {"shortwave", "Short-wave radiation", "W/m\u00b2", panel_kind::lines, 5, 3, true, false, true,
     0.0},
    {"infrared", "Infrared down", "W/m\u00b2", panel_kind::lines, 8, 1, false, false, true, 0.0},
    // The three cloud layers as small multiples: one panel each, on the
    // same scale, so that none hides another.
    {"clouds-low", "Low cloud amount", "fraction", panel_kind::lines, 9, 1, false, false, true,
     1.0},
    {"clouds-middle", "Middle cloud amount", "fraction", panel_kind::lines, 10, 1, false, false,
     true, 1.0},
    {"clouds-high", "High cloud amount", "fraction", panel_kind::lines, 11, 1, false, false, true,
     1.0},
    {"snow", "Snow depth", "m", panel_kind::lines, 12, 1, false, true, true, 0.0},
}};

// Geometry of a panel, in SVG user units.
inline constexpr double svg_w = 880.0;
inline constexpr double plot_x = 64.0;
inline constexpr double plot_w = 800.0;
inline constexpr double plot_y = 30.0;
inline constexpr double plot_h = 110.0;
inline constexpr double strip_h = 4.0;  // the provenance strip, under the plot
inline constexpr double svg_h = plot_y + plot_h + strip_h + 34.0;

}  // namespace zarbet::page_parts
