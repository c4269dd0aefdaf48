// The short-wave of a shown position against the model: the mean day by
// clock hour, the fingerprint's cells and the modelled solar noon.
#include <algorithm>
#include <cmath>

#include "common/missing.hpp"
#include "radiation/module_radiation.hpp"
#include "radiation/record_radiation.hpp"
#include "report/station_fill.hpp"

namespace zarbet {

namespace {

// The short-wave total the model gives for the record's sun and clouds (0
// at night).
double modelled_sw(station_report& s, const_met_row row, double flag)
{
    const double zen = row[met_col::zenith];
    if (is_missing(zen, flag) || zen >= 90.0) return 0.0;
    // The sun's distance once a day.
    const int day = trunc_to_int(row[met_col::day]);
    if (day != s.sun_day) {
        s.sun_day = day;
        s.sun_distance = sun_distance_squared(day);
    }
    return modelled_shortwave_total(row, zen, s.sun_distance, s.site);
}

prov code_at(const_prov_row codes, met_col c) noexcept
{
    return codes ? codes[c] : prov::observed;
}

// The cell of a difference of observed less modelled short-wave.
fingerprint_sw difference_cell(double d) noexcept
{
    return d < -300.0   ? fs_low2
           : d < -100.0 ? fs_low
           : d <= 100.0 ? fs_match
           : d <= 300.0 ? fs_high
                        : fs_high2;
}

}  // namespace

void add_mean_day(station_report& s, const_met_row row, const_prov_row codes, double flag)
{
    const double hour = row[met_col::hour];
    if (!(hour >= 0.0 && hour < 48.0)) return;
    const auto h = static_cast<std::size_t>(static_cast<int>(hour) % 24);
    mean_day& d = s.day;
    d.clock[h] += (hour >= 24.0 ? hour - 24.0 : hour) + row[met_col::minute] / 60.0;
    ++d.n_clock[h];
    const double t = row[met_col::temperature];
    if (!is_missing(t, flag) && code_at(codes, met_col::temperature) == prov::observed) {
        d.temp[h] += t;
        ++d.n_temp[h];
    }
    const double sw = row[met_col::sw_total];
    const prov sw_code = code_at(codes, met_col::sw_total);
    if (is_missing(sw, flag)) return;
    if (sw_code == prov::modelled) {
        d.sw_model[h] += sw;
        ++d.n_sw_model[h];
        return;
    }
    if (sw_code != prov::observed && sw_code != prov::replaced) return;
    // What the radiometer read, before the night rule set it to 0.
    const float read = raw_short_wave(s);
    d.sw_obs[h] += read > -1e29f ? static_cast<double>(read) : sw;
    ++d.n_sw_obs[h];
    // The model's mean day from every record of a block of up to 40 days;
    // from about 40 days spread over a longer one, which are as many calls
    // as such a block and give the same curve.
    const auto day = static_cast<long long>(static_cast<double>(s.seen - 1) * s.step / 24.0);
    if (day % s.model_every != 0) return;
    const double model = modelled_sw(s, row, flag);
    // The fingerprint of the same record takes it too.
    s.model_of = s.seen;
    s.model = model;
    d.sw_model[h] += model;
    ++d.n_sw_model[h];
}

void add_fingerprint(station_report& s, const_met_row row, const code_looks& looks,
                     const record_time& t, double flag)
{
    fingerprint& f = s.print;
    if (f.columns == 0) return;
    const double row_at = s.print_row;
    if (!(row_at >= 0.0 && row_at < f.rows)) return;
    const double hours = std::clamp(t.hour + t.minute / 60.0, 0.0, 23.999);
    const int col = std::min(f.columns - 1, static_cast<int>(hours * f.columns / 24.0));
    const auto at = static_cast<std::size_t>(row_at) * static_cast<std::size_t>(f.columns) +
                    static_cast<std::size_t>(col);
    const double zen = row[met_col::zenith];
    const bool day = is_missing(zen, flag) || zen < 90.0;
    f.codes[at] = looks.key_cell[day ? 1 : 0];
    const double sw = row[met_col::sw_total];
    if (is_missing(sw, flag)) {
        f.sw[at] = fs_none;
        return;
    }
    // What the radiometer read: before the night rule set it to 0.
    const float read = raw_short_wave(s);
    const bool was_read = read > -1e29f;
    const double raw = was_read ? static_cast<double>(read) : sw;
    if (!looks.sw_from_raw && !was_read) {
        f.sw[at] = day ? fs_not_observed : fs_night;
        return;
    }
    if (!day && !(raw > 20.0)) {
        f.sw[at] = fs_night;
        return;
    }
    f.sw[at] = difference_cell(raw - (s.model_of == s.seen ? s.model : modelled_sw(s, row, flag)));
}

// The whole hour of the least zenith, then to two minutes around that hour.
double modelled_noon(const station_report& s, const record_time& mid)
{
    const auto zenith = [&](int minutes) {
        return sol_zen(mid.year, mid.day, minutes / 60, minutes % 60, s.site).zenith;
    };
    int best = 0;
    double least = zenith(0);
    for (int m = 60; m < 24 * 60; m += 60) {
        const double z = zenith(m);
        if (z < least) {
            least = z;
            best = m;
        }
    }
    const int around = best;
    for (int m = std::max(0, around - 60); m <= std::min(24 * 60 - 2, around + 60); m += 2) {
        const double z = zenith(m);
        if (z < least) {
            least = z;
            best = m;
        }
    }
    return best / 60.0;
}

}  // namespace zarbet
