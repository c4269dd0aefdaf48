// The 36 columns of a met record, named once and numbered from 1 as the met
// file and every stage number them; the titles are the met file's.
#pragma once

#include <array>
#include <string_view>

namespace zarbet {

// A scoped enumeration, so that a column name never indexes a plain array
// by accident; a record is reached through met_row (below).
enum class met_col : int {
    year = 1,
    day,
    hour,
    minute,
    pressure,
    temperature,
    humidity,
    wind_speed,
    wind_direction,
    precip,
    precip_type,
    precip2,
    precip2_type,
    low_amount,
    low_height,
    low_type,
    mid_amount,
    mid_height,
    mid_type,
    high_amount,
    high_height,
    high_type,
    sw_total,
    sw_direct,
    sw_diffuse,
    sw_up,
    ir_down,
    ir_up,
    zenith,
    azimuth,
    snow_depth,
    ground_temp,
    visibility,
    aerosol,
    snow_density,       // no title: not written to the met file
    particle_diameter,  // no title: not written to the met file
};

inline constexpr int met_ncol = 36;
static_assert(static_cast<int>(met_col::particle_diameter) == met_ncol);

[[nodiscard]] constexpr int number(met_col c) noexcept
{
    return static_cast<int>(c);
}
// Column n, 1 to 36.
[[nodiscard]] constexpr met_col met_col_at(int n) noexcept
{
    return static_cast<met_col>(n);
}

// Titles of columns 1 to 34 as the met file's title line writes them.
inline constexpr std::array<std::string_view, 34> met_titles{
    "Year", "JD",    "Hr",    "M",    "APres",  "ATemp", "RH",   "WnSp",  "WDir",
    "Prec", "PT",    "Prec2", "PT2",  "LCAmt",  "LCHt",  "LCT",  "MCAmt", "MCHt",
    "MCT",  "HCAmt", "HCHt",  "HCT",  "STot",   "SDir",  "SDif", "UpSol", "IR",
    "IRUp", "SZen",  "SAz",   "Snow", "Grtemp", "Vis",   "Aer"};

[[nodiscard]] constexpr std::string_view title(met_col c) noexcept
{
    return number(c) <= static_cast<int>(met_titles.size()) ? met_titles[number(c) - 1]
                                                            : std::string_view{};
}

// The cloud columns of the low, middle and high layer, in that order.
struct cloud_layer_cols {
    met_col amount, height, type;
};
inline constexpr std::array<cloud_layer_cols, 3> cloud_layers{{
    {met_col::low_amount, met_col::low_height, met_col::low_type},
    {met_col::mid_amount, met_col::mid_height, met_col::mid_type},
    {met_col::high_amount, met_col::high_height, met_col::high_type},
}};

// The values of one record from column First on, consecutive, addressed by
// column name: the 36 values of a met record, or the provenance codes of
// columns 5 to 34.
template <class T, met_col First>
class column_row {
public:
    constexpr column_row() noexcept = default;
    constexpr explicit column_row(T* values) noexcept : v_(values) {}
    // A writable row reads as a read-only one.
    template <class U>
    constexpr column_row(column_row<U, First> other) noexcept : v_(other.data())
    {
    }

    constexpr T& operator[](met_col c) const noexcept { return v_[number(c) - number(First)]; }
    [[nodiscard]] constexpr T* data() const noexcept { return v_; }
    [[nodiscard]] constexpr explicit operator bool() const noexcept { return v_ != nullptr; }

private:
    T* v_ = nullptr;
};

template <class T>
using basic_met_row = column_row<T, met_col::year>;
using met_row = basic_met_row<double>;
using const_met_row = basic_met_row<const double>;

// One value of each cloud layer of a record, low, middle, high: its
// amounts, heights or types.
[[nodiscard]] inline std::array<double, 3> layer_values(const_met_row row,
                                                        met_col cloud_layer_cols::*which) noexcept
{
    return {row[cloud_layers[0].*which], row[cloud_layers[1].*which], row[cloud_layers[2].*which]};
}

}  // namespace zarbet
