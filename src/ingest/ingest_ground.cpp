// Step 10 of a record: ground surface temperature, material density, snow
// depth, visibility, aerosol code and precipitation particle diameter, in
// that order (the snow depth needs the density of the same record).
#include <cmath>
#include <string_view>

#include "ingest/ingest_steps.hpp"
#include "ingest/ingest_units.hpp"
#include "ingest/met_log.hpp"
#include "ingest/range_rules.hpp"

namespace zarbet {

namespace {

constexpr std::string_view tsoil_msg =
    "2     TALMO will calculate soil surface temperature, met_id = ";
constexpr int tsoil_width = 12;
constexpr std::string_view snow_msg = "2     TALMO will calculate snow depth, met_id = ";
constexpr int snow_width = 26;

constexpr double swe_to_depth = 3.0;  // depth per water equivalent without a density

using qt = metadata_keys::quantity;

// The raw value of a quantity's column, converted when it is not missing;
// the missing flag without a column.
inline double converted_or_missing(const ingest_record& record, qt q, double flag, prov& code)
{
    const raw_source col = record.units->source(q);
    code = prov::missing;
    if (!col.present()) return flag;
    const double v = raw_at(record.in, col, flag);
    if (is_missing(v, flag)) return v;
    code = prov::observed;
    return convert(record.units->conversion(q), v);
}

double converted_or_missing(const ingest_record& record, qt q, double flag)
{
    prov unused = prov::missing;
    return converted_or_missing(record, q, flag, unused);
}

// Column 32, in K: carried forward when missing, missing when implausible
// or without a column.
void ground_temperature(ingest_record& record, double flag, station_log& log)
{
    double& tsoil = record.row[met_col::ground_temp];
    prov& code = record.code[met_col::ground_temp];
    tsoil = converted_or_missing(record, qt::ground_temperature, flag, code);
    if (!record.units->source(qt::ground_temperature).present()) {
        if (record.first()) log_code(log, tsoil_msg, tsoil_width);
        return;
    }
    if (is_missing(tsoil, flag)) {
        if (record.first()) {
            log_code(log, tsoil_msg, tsoil_width);
        } else {
            tsoil = record.prev_row[met_col::ground_temp];
            code = carried(record.prev_code[met_col::ground_temp]);
        }
    }
    apply_range(rule_of(met_col::ground_temp), tsoil, code, record, log);
}

// Column 31, in m. Without a column it stays the missing flag, even a
// negative one: the growth rule and the clamp at 0 are skipped.
void snow_depth(ingest_record& record, double flag, station_log& log)
{
    const raw_source col = record.units->source(qt::snow_depth);
    double& depth = record.row[met_col::snow_depth];
    prov& code = record.code[met_col::snow_depth];
    code = prov::missing;
    if (!col.present()) {
        depth = flag;
        if (record.first()) log_code(log, snow_msg, snow_width);
        return;
    }
    depth = raw_at(record.in, col, flag);
    if (!is_missing(depth, flag)) {
        depth = convert(record.units->conversion(qt::snow_depth), depth);
        code = prov::observed;
        if (record.units->snow_water_equivalent) {
            // A water equivalent: depth from the density of this record.
            const double density = record.row[met_col::snow_density];
            depth = !is_missing(density, flag) ? depth / density : depth * swe_to_depth;
            code = prov::derived;
        }
    } else if (record.first()) {
        log_code(log, snow_msg, snow_width);
    } else {
        depth = record.prev_row[met_col::snow_depth];
        code = carried(record.prev_code[met_col::snow_depth]);
    }
    // Snow does not grow without precipitation.
    if (!record.first() && depth > record.prev_row[met_col::snow_depth] &&
        std::fabs(record.row[met_col::precip]) <= eps) {
        depth = record.prev_row[met_col::snow_depth];
        code = carried(record.prev_code[met_col::snow_depth]);
    }
    // Tested on the stored value: a negative missing flag becomes 0 too,
    // a fixed value then; an observed negative depth keeps its code.
    if (depth < 0.0) {
        depth = 0.0;
        if (code == prov::missing) code = prov::defaulted;
    }
}

// Column 34, kept unrounded.
double aerosol_code(const ingest_record& record, double flag, prov& code)
{
    const raw_source col = record.units->source(qt::visibility_type);
    code = prov::missing;
    if (!col.present()) return flag;
    const double v = raw_at(record.in, col, flag);
    if (is_code_missing(v, flag)) return flag;
    code = prov::observed;
    return v;
}

// Column 36, in mm: without a column, 0 unless both precipitations are
// present.
double particle_diameter(const ingest_record& record, double flag)
{
    if (record.units->source(qt::particle_diameter).present())
        return converted_or_missing(record, qt::particle_diameter, flag);
    const bool both = std::fabs(record.row[met_col::precip]) > eps &&
                      std::fabs(record.row[met_col::precip2]) > eps;
    return both ? flag : 0.0;
}

}  // namespace

void ingest_ground(ingest_record& record, station_log& log)
{
    const double flag = record.mflag;
    ground_temperature(record, flag, log);
    record.row[met_col::snow_density] = converted_or_missing(record, qt::density, flag);
    snow_depth(record, flag, log);
    record.row[met_col::visibility] =
        converted_or_missing(record, qt::visibility, flag, record.code[met_col::visibility]);
    record.row[met_col::aerosol] = aerosol_code(record, flag, record.code[met_col::aerosol]);
    record.row[met_col::particle_diameter] = particle_diameter(record, flag);
}

}  // namespace zarbet
