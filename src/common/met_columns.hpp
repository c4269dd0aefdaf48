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

// One record of 36 consecutive values, addressed by column name.
template <class T>
class basic_met_row {
public:
    constexpr basic_met_row() noexcept = default;
    constexpr explicit basic_met_row(T* values) noexcept : v_(values) {}
    // A writable row reads as a read-only one.
    template <class U>
    constexpr basic_met_row(basic_met_row<U> other) noexcept : v_(other.data())
    {
    }

    constexpr T& operator[](met_col c) const noexcept { return v_[number(c) - 1]; }
    [[nodiscard]] constexpr T* data() const noexcept { return v_; }
    [[nodiscard]] constexpr explicit operator bool() const noexcept { return v_ != nullptr; }

private:
    T* v_ = nullptr;
};

using met_row = basic_met_row<double>;
using const_met_row = basic_met_row<const double>;

}  // namespace zarbet
