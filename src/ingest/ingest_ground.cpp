// Step 10 of a record: ground surface temperature, material density, snow
// depth, visibility, aerosol code and precipitation particle diameter, in
// that order (the snow depth needs the density of the same record).
#include <cmath>
#include <string_view>

#include "ingest/ingest_steps.hpp"
#include "ingest/ingest_units.hpp"
#include "ingest/met_log.hpp"

namespace zarbet {

namespace {

constexpr std::string_view tsoil_msg =
    "2     TALMO will calculate soil surface temperature, met_id = ";
constexpr int tsoil_width = 12;
constexpr std::string_view snow_msg = "2     TALMO will calculate snow depth, met_id = ";
constexpr int snow_width = 26;

constexpr range_block tsoil_block = {
    // Spelt so, as the log readers in use match it.
    " Surface temperautres out of range, vitd_index = ",
    25,
    "   173.15 < surface temp < 373.15 K, your value  is:            ",
    3,
    hour_sep_plain,
    "   TALMO will calculate soil surface temperature, met_id = ",
    15};
static_assert(tsoil_block.limits.size() == 64);

constexpr double tsoil_min = 173.15;  // K
constexpr double tsoil_max = 373.15;
constexpr double swe_to_depth = 3.0;  // depth per water equivalent without a density

// The raw value of a column, converted when it is not missing; the missing
// flag without a column.
double converted_or_missing(const ingest_record& r, int col, const unit_conversion& unit,
                            prov& code)
{
    code = prov::missing;
    if (!present(col)) return met_global.mflag;
    const double v = raw_at(r.in, col);
    if (is_missing(v)) return v;
    code = prov::observed;
    return convert(unit, v);
}

double converted_or_missing(const ingest_record& r, int col, const unit_conversion& unit)
{
    prov unused = prov::missing;
    return converted_or_missing(r, col, unit, unused);
}

// Column 32, in K: carried forward when missing, missing when implausible.
void ground_temperature(ingest_record& r, station_log& log)
{
    const int col = met_global.tsoil_col;
    double& tsoil = r.row[met_col::ground_temp];
    prov& code = r.code[met_col::ground_temp];
    tsoil = converted_or_missing(r, col, r.units->ground_temperature, code);
    if (is_missing(tsoil)) {
        if (r.first()) {
            log_code(log, tsoil_msg, tsoil_width);
        } else if (present(col)) {
            tsoil = r.prev_row[met_col::ground_temp];
            code = carried(r.prev_code[met_col::ground_temp]);
        }
    }
    if (!is_missing(tsoil) && (tsoil < tsoil_min || tsoil > tsoil_max)) {
        log_range(log, tsoil_block, tsoil, r.row[met_col::day], r.row[met_col::hour]);
        tsoil = met_global.mflag;
        code = prov::missing;
    }
}

// Column 31, in m. Without a column it stays the missing flag, even a
// negative one: the growth rule and the clamp at 0 are skipped.
void snow_depth(ingest_record& r, station_log& log)
{
    double& depth = r.row[met_col::snow_depth];
    prov& code = r.code[met_col::snow_depth];
    code = prov::missing;
    if (!present(met_global.sndepth_col)) {
        depth = met_global.mflag;
        if (r.first()) log_code(log, snow_msg, snow_width);
        return;
    }
    depth = raw_at(r.in, met_global.sndepth_col);
    if (!is_missing(depth)) {
        depth = convert(r.units->snow_depth, depth);
        code = prov::observed;
        if (r.units->snow_water_equivalent) {
            // A water equivalent: depth from the density of this record.
            const double density = r.row[met_col::snow_density];
            depth = !is_missing(density) ? depth / density : depth * swe_to_depth;
            code = prov::derived;
        }
    } else if (r.first()) {
        log_code(log, snow_msg, snow_width);
    } else {
        depth = r.prev_row[met_col::snow_depth];
        code = carried(r.prev_code[met_col::snow_depth]);
    }
    // Snow does not grow without precipitation.
    if (!r.first() && depth > r.prev_row[met_col::snow_depth] &&
        std::fabs(r.row[met_col::precip]) <= eps) {
        depth = r.prev_row[met_col::snow_depth];
        code = carried(r.prev_code[met_col::snow_depth]);
    }
    // Tested on the stored value: a negative missing flag becomes 0 too,
    // a fixed value then; an observed negative depth keeps its code.
    if (depth < 0.0) {
        depth = 0.0;
        if (code == prov::missing) code = prov::defaulted;
    }
}

// Column 34, kept unrounded.
double aerosol_code(const ingest_record& r, prov& code)
{
    code = prov::missing;
    if (!present(met_global.vistype_col)) return met_global.mflag;
    const double v = raw_at(r.in, met_global.vistype_col);
    if (is_code_missing(v)) return met_global.mflag;
    code = prov::observed;
    return v;
}

// Column 36, in mm: without a column, 0 unless both precipitations are
// present.
double particle_diameter(const ingest_record& r)
{
    if (present(met_global.precdiam_col)) {
        return converted_or_missing(r, met_global.precdiam_col, r.units->particle_diameter);
    }
    const bool both =
        std::fabs(r.row[met_col::precip]) > eps && std::fabs(r.row[met_col::precip2]) > eps;
    return both ? met_global.mflag : 0.0;
}

}  // namespace

void ingest_ground(ingest_record& r, station_log& log)
{
    const met_global_block& g = met_global;
    ground_temperature(r, log);
    r.row[met_col::snow_density] = converted_or_missing(r, g.denmat_col, r.units->density);
    snow_depth(r, log);
    r.row[met_col::visibility] =
        converted_or_missing(r, g.visdis_col, r.units->visibility, r.code[met_col::visibility]);
    r.row[met_col::aerosol] = aerosol_code(r, r.code[met_col::aerosol]);
    r.row[met_col::particle_diameter] = particle_diameter(r);
}

}  // namespace zarbet
