// Step 10 of a record: ground surface temperature, material density, snow
// depth, visibility, aerosol code and precipitation particle diameter, in
// that order (the snow depth needs the density of the same record).
#include <string_view>

#include "ingest/ingest_steps.hpp"
#include "ingest/met_log.hpp"

namespace zarbet {

namespace {

constexpr std::string_view tsoil_msg =
    "2     TALMO will calculate soil surface temperature, met_id = ";
constexpr int tsoil_width = 12;
constexpr std::string_view snow_msg = "2     TALMO will calculate snow depth, met_id = ";
constexpr int snow_width = 26;

constexpr range_block tsoil_block = {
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

// Ground surface temperature in K from the unit of stflag.
double to_kelvin(double x)
{
    const auto& u = met_global.stflag;
    if (u == "tc") return x + 273.15;
    if (u == "tf") return (x - 32.0) * 5.0 / 9.0 + 273.15;
    return x;
}

// Snow depth in m from the unit of sdflag2.
double snow_to_m(double x)
{
    switch (met_global.sdflag2.c[0]) {
        case 'i':
            return x * 0.0254;
        case 'f':
            return x * 0.3048;
        case 'c':
            return x * 0.01;
        case 'm':
            return x * 0.001;
        default:
            return x;
    }
}

// Material density in g/cm^3 from the unit of dflag.
double density_to_gcm3(double x)
{
    switch (met_global.dflag.c[0]) {
        case 'k':
            return x * 0.001;
        case 'p':
            return x * 0.01602;
        default:
            return x;
    }
}

// Particle diameter in mm from the unit of pdflag.
double diameter_to_mm(double x)
{
    switch (met_global.pdflag.c[0]) {
        case 'm':
            return x * 1000.0;
        case 'c':
            return x * 10.0;
        case 'f':
            return x * 304.8;
        case 'i':
            return x * 25.4;
        default:
            return x;
    }
}

double abs_of(double x)
{
    return x < 0.0 ? -x : x;
}

}  // namespace

void ingest_ground(ingest_record& r, text_writer& log)
{
    const met_global_block& g = met_global;
    const met_row row = r.row;
    const double precip = row[met_col::precip];
    const double precip2 = row[met_col::precip2];

    // Ground surface temperature (32): carried forward when missing.
    double& tsoil = row[met_col::ground_temp];
    if (!present(g.tsoil_col)) {
        tsoil = g.mflag;
        if (r.first()) log_code(log, tsoil_msg, tsoil_width);
    } else {
        tsoil = raw_at(r.in, g.tsoil_col);
        if (!is_missing(tsoil)) {
            tsoil = to_kelvin(tsoil);
        } else if (r.first()) {
            log_code(log, tsoil_msg, tsoil_width);
        } else {
            tsoil = r.prev_row[met_col::ground_temp];
        }
    }
    if (!is_missing(tsoil) && (tsoil < tsoil_min || tsoil > tsoil_max)) {
        log_range(log, tsoil_block, tsoil, row[met_col::day], row[met_col::hour]);
        tsoil = g.mflag;
    }

    // Material density (35).
    double& density = row[met_col::snow_density];
    if (!present(g.denmat_col)) {
        density = g.mflag;
    } else {
        density = raw_at(r.in, g.denmat_col);
        if (!is_missing(density)) density = density_to_gcm3(density);
    }

    // Snow depth (31). Without a column it stays the missing flag, even a
    // negative one: the growth rule and the clamp at 0 are skipped.
    double& depth = row[met_col::snow_depth];
    if (!present(g.sndepth_col)) {
        depth = g.mflag;
        if (r.first()) log_code(log, snow_msg, snow_width);
    } else {
        depth = raw_at(r.in, g.sndepth_col);
        if (!is_missing(depth)) {
            depth = snow_to_m(depth);
            if (g.sdflag1 == "2") {
                // A water equivalent: depth from the density of this record.
                depth = !is_missing(density) ? depth / density : depth * swe_to_depth;
            }
        } else if (r.first()) {
            log_code(log, snow_msg, snow_width);
        } else {
            depth = r.prev_row[met_col::snow_depth];
        }
        // Snow does not grow without precipitation.
        if (!r.first() && depth > r.prev_row[met_col::snow_depth] && abs_of(precip) <= eps)
            depth = r.prev_row[met_col::snow_depth];
        // Tested on the stored value: a negative missing flag becomes 0 too.
        if (depth < 0.0) depth = 0.0;
    }

    // Visibility (33).
    double& vis = row[met_col::visibility];
    if (!present(g.visdis_col)) {
        vis = g.mflag;
    } else {
        vis = raw_at(r.in, g.visdis_col);
        if (!is_missing(vis) && g.vdflag == "m") vis = vis * 1.609344;
    }

    // Aerosol code (34), kept unrounded.
    double& aerosol = row[met_col::aerosol];
    if (!present(g.vistype_col)) {
        aerosol = g.mflag;
    } else {
        aerosol = raw_at(r.in, g.vistype_col);
        if (is_code_missing(aerosol)) aerosol = g.mflag;
    }

    // Particle diameter (36): without a column, 0 unless both precipitations
    // are present.
    double& diameter = row[met_col::particle_diameter];
    if (!present(g.precdiam_col)) {
        diameter = abs_of(precip) > eps && abs_of(precip2) > eps ? g.mflag : 0.0;
    } else {
        diameter = raw_at(r.in, g.precdiam_col);
        if (!is_missing(diameter)) diameter = diameter_to_mm(diameter);
    }
}

}  // namespace zarbet
