// The records of a NetCDF position for the raw file: each chosen column's
// value at each stamp, an accumulation since a start as its rise, energy as
// the mean flux, a rate as the amount of the step, sea-level pressure at
// the station's height, and the wind from its components.
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "import/netcdf_series.hpp"

namespace zarbet::import {

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double pi = 3.14159265358979323846;

// A column read, with its slab and, when accumulated, the value before.
struct reading {
    const nc_column* column;
    std::vector<double> v;
    double prev = nan;
};

// The direction the wind comes from, clockwise from north: 360 for a wind
// from the north, 0 for calm.
double wind_from(double u, double v, double speed)
{
    if (!std::isfinite(speed)) return nan;
    double dir = speed > 0.0 ? std::atan2(-u, -v) * 180.0 / pi : 0.0;
    if (speed > 0.0 && dir <= 0.0) dir += 360.0;
    return dir;
}

class record_maker {
public:
    record_maker(const nc_series& series, const nc_variables& variables, std::int64_t step,
                 const nc_position& p)
        : series_(series),
          p_(p),
          step_(step),
          step_hours_(static_cast<double>(step) / 60.0),
          step_seconds_(static_cast<double>(step) * 60.0)
    {
        slot_reading_.fill(-1);
        for (int k = 0; k < slot_count; ++k) {
            const int c = variables.slot_col[static_cast<std::size_t>(k)];
            if (c < 0) continue;
            slot_reading_[static_cast<std::size_t>(k)] = static_cast<int>(in_.size());
            in_.push_back({&variables.columns[static_cast<std::size_t>(c)], {}, nan});
        }
        if (variables.u_col >= 0) {
            u_in_ = static_cast<int>(in_.size());
            in_.push_back({&variables.columns[static_cast<std::size_t>(variables.u_col)], {}, nan});
            v_in_ = static_cast<int>(in_.size());
            in_.push_back({&variables.columns[static_cast<std::size_t>(variables.v_col)], {}, nan});
        }
    }

    void emit(const std::vector<std::int64_t>& t,
              const std::function<void(std::int64_t, const nc_values&)>& sink)
    {
        nc_values out{};
        std::int64_t before = 0;
        for (std::size_t from = 0; from < t.size(); from += slab) {
            const std::size_t n = std::min(slab, t.size() - from);
            for (reading& r : in_) series_.read_slab(*r.column, p_, from, n, r.v);
            for (std::size_t k = 0; k < n; ++k) {
                const std::int64_t at = t[from + k];
                const bool follows = from + k > 0 && at - before == step_;
                out.fill(nan);
                for (int s = 0; s < slot_count; ++s) {
                    const int ri = slot_reading_[static_cast<std::size_t>(s)];
                    if (ri < 0) continue;
                    out[static_cast<std::size_t>(s)] =
                        value(in_[static_cast<std::size_t>(ri)], k, at, follows);
                }
                if (u_in_ >= 0) wind(k, out);
                before = at;
                sink(at, out);
            }
        }
    }

private:
    // The value of record k of a column in the raw file's units.
    double value(reading& r, std::size_t k, std::int64_t at, bool follows) const
    {
        const nc_column& c = *r.column;
        double x = r.v[k];
        if (c.acc == accumulation::since_start) {
            const double raw = x;
            const bool after_reset = minute_of_day(at) == c.reset_minute;
            if (std::isfinite(x) && follows && std::isfinite(r.prev)) {
                // A drop is a reset: the value is what fell since.
                x = x < r.prev - 1e-9 * (1.0 + std::fabs(r.prev)) ? x : std::max(0.0, x - r.prev);
            } else if (!after_reset) {
                x = nan;
            }
            r.prev = raw;
        }
        // The raw file's precipitation is the amount of each step; energy
        // becomes the mean flux over the step.
        if (c.energy && std::isfinite(x)) x /= step_seconds_;
        if (c.what == field::precipitation_rate && std::isfinite(x)) x *= step_hours_;
        if (c.what == field::sea_level_pressure && std::isfinite(x)) {
            // Station pressure from sea-level pressure with the standard
            // atmosphere (ICAO): p = p0 (1 - 2.25577e-5 h)^5.25588.
            x *= std::pow(1.0 - 2.25577e-5 * p_.elev, 5.25588);
        }
        return x;
    }

    // The speed and direction of record k from the wind's components.
    void wind(std::size_t k, nc_values& out) const
    {
        const double u = in_[static_cast<std::size_t>(u_in_)].v[k];
        const double v = in_[static_cast<std::size_t>(v_in_)].v[k];
        const double speed = std::hypot(u, v);
        out[static_cast<std::size_t>(slot::wind_speed)] = speed;
        out[static_cast<std::size_t>(slot::wind_direction)] = wind_from(u, v, speed);
    }

    const nc_series& series_;
    const nc_position& p_;
    std::int64_t step_;
    double step_hours_, step_seconds_;
    std::vector<reading> in_;
    std::array<int, slot_count> slot_reading_{};
    int u_in_ = -1, v_in_ = -1;
};

}  // namespace

void emit_records(const nc_series& series, const nc_variables& variables, const nc_axis& axis,
                  const nc_position& p,
                  const std::function<void(std::int64_t, const nc_values&)>& sink)
{
    std::vector<std::int64_t> times;
    const std::vector<std::int64_t>& t = axis.stamps(series, p, times);
    record_maker(series, variables, axis.step, p).emit(t, sink);
}

}  // namespace zarbet::import
