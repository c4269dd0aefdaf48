// The marks inside a panel's plot: the lines of a series through its
// buckets, the daily band, the night shading, the precipitation bars, the
// bands of a continuation, the provenance strip, the runs of an unchanged
// value and the raw values a rule replaced.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "report/html_out.hpp"
#include "report/panel_table.hpp"
#include "report/station_report.hpp"
#include "report/value_axis.hpp"

namespace zarbet::page_parts {

// The class a bucket of series k is drawn in: observed when most of its
// values are, else the first class of strip_order it holds; n_value_classes
// when it has no value.
[[nodiscard]] value_class line_class(const station_report& s, int k, int b) noexcept;
// The class_bit of each class some bucket of series k is drawn in.
[[nodiscard]] std::uint8_t line_classes(const station_report& s, int k) noexcept;

// The path of line series k through the buckets drawn in class vc; true
// when it has any. By record the path spans each bucket's range; by day it
// joins the daily means.
bool put_series(html_out& h, const station_report& s, int k, value_class vc, const value_axis& a,
                std::string_view colour);

// Points of series k (a direction, which wraps): each bucket's range as a
// short stroke, without joining buckets.
bool put_points(html_out& h, const station_report& s, int k, value_class vc, const value_axis& a,
                std::string_view colour);

// By day, the wind direction by month as a heat map: per month and sector
// of 22.5 degrees a cell shaded by the share of the month's values in it,
// so that a stuck vane or a regime shows. Bits of the shades drawn.
std::uint8_t put_direction_months(html_out& h, const station_report& s, const value_axis& a);
inline constexpr std::array<double, 4> direction_shares{0.05, 0.1, 0.2, 0.4};

// The daily band: each day's minimum to maximum of series k.
void put_band(html_out& h, const station_report& s, int k, const value_axis& a,
              std::string_view colour);

// Night shading from the modelled zenith crossings; true when any.
bool put_night(html_out& h, const station_report& s);

// How a bar of bar classes is drawn: observed, derived from a gauge's
// observed totals (which counts as observed), or holding a value not
// observed (faded).
[[nodiscard]] bar_look bar_look_of(std::uint8_t classes) noexcept;

// The precipitation bars, one path per phase group and look; used[g] is
// set for each group drawn, and looks gets the bit of each look drawn.
void put_bars(html_out& h, const station_report& s, const value_axis& a,
              bool (&used)[n_phase_groups], std::uint8_t& looks);

// The bands of a continued block: the synthesised gap and the kept
// records; bits of those drawn (bucket_gap, bucket_kept).
std::uint8_t put_continuation(html_out& h, const station_report& s);

// The strip under the plot: per bucket the class of its values that are
// not observed, its opacity their share; k: the panel's first series, or
// -1 for precipitation. Bits of the classes shown.
std::uint8_t put_strip(html_out& h, const station_report& s, int k);

// Brackets over the runs of an unchanged value of the panel's series;
// the count drawn.
int put_runs(html_out& h, const station_report& s, const panel_def& p, double hours_per_record);

// A small mark at each raw value a rule replaced; the count drawn.
int put_marks(html_out& h, const station_report& s, const panel_def& p, const value_axis& a);

}  // namespace zarbet::page_parts
