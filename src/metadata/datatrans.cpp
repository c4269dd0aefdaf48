#include "metadata/datatrans.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <limits>
#include <string_view>

#include "common/fixed_edit.hpp"
#include "common/met_global.hpp"
#include "common/numbers.hpp"
#include "common/run_files.hpp"
#include "common/run_stop.hpp"
#include "metadata/units.hpp"
#include "metadata/word.hpp"

namespace zarbet {

namespace {

using gb = met_global_block;

// Only this much of a metadata line is read.
constexpr std::size_t card_len = 120;

// ---------------------------------------------------------------------------
// Value forms

// The value word as a fixed field of w characters: blanks do not count, an
// all-blank field reads 0, anything else must be a whole number.
int read_int_field(text_reader& meta, std::string_view key, std::string_view value, int w)
{
    char digits[word_value_len];
    std::size_t n = 0;
    for (char c : value.substr(0, static_cast<std::size_t>(w))) {
        if (c != ' ') digits[n++] = c;
    }
    if (n == 0) return 0;
    int v = 0;
    if (!parse_int(std::string_view(digits, n), v)) meta.fail(key, "a whole number", value);
    return v;
}

// The first 8 characters as a fixed field with two implied decimals: without
// a decimal point the last two digits of the mantissa are the decimals. An
// exponent may follow, introduced by E or D, or by its sign alone.
double read_fixed_field(text_reader& meta, std::string_view key, std::string_view value)
{
    constexpr std::size_t width = 8;
    constexpr std::size_t implied_decimals = 2;
    char packed[width];
    std::size_t n = 0;
    for (char c : value.substr(0, width)) {
        if (c != ' ') packed[n++] = c;
    }
    if (n == 0) return 0.0;
    const std::string_view t(packed, n);

    const std::size_t signs = t[0] == '+' || t[0] == '-' ? 1 : 0;
    std::size_t i = signs;
    while (i < n && ((t[i] >= '0' && t[i] <= '9') || t[i] == '.')) ++i;
    const std::string_view sign = t.substr(0, signs);
    const std::string_view mant = t.substr(signs, i - signs);
    std::string_view expo = t.substr(i);
    if (!expo.empty()) {
        const char c = expo[0];
        if (c == 'E' || c == 'e' || c == 'D' || c == 'd') expo.remove_prefix(1);
        int e = 0;
        if (!parse_int(expo, e)) meta.fail(key, "a number", value);
    }

    // Rebuilt as plain decimal text so that the conversion rounds only once.
    char text[3 * width];
    std::size_t k = 0;
    const auto put = [&](std::string_view s) {
        for (char c : s) text[k++] = c;
    };
    put(sign);
    if (mant.find('.') != std::string_view::npos) {
        put(mant);
    } else if (mant.size() <= implied_decimals) {
        put("0.");
        for (std::size_t z = mant.size(); z < implied_decimals; ++z) put("0");
        put(mant);
    } else {
        put(mant.substr(0, mant.size() - implied_decimals));
        put(".");
        put(mant.substr(mant.size() - implied_decimals));
    }
    if (!expo.empty()) {
        put("e");
        put(expo);
    }
    double v = 0.0;
    if (mant.empty() || !parse_real(std::string_view(text, k), v)) {
        meta.fail(key, "a number", value);
    }
    return v;
}

// A free-format real: the first number anywhere in the value word.
double read_free_field(text_reader& meta, std::string_view key, std::string_view value)
{
    std::string_view rest = value;
    std::string_view token;
    double v = 0.0;
    if (!next_token(rest, token) || !parse_real(token, v)) meta.fail(key, "a number", value);
    return v;
}

// ---------------------------------------------------------------------------
// Keys of the file and the site

enum class real_form { fixed, free };

struct real_key {
    std::string_view key;
    real_form form;
    double gb::*var;
    std::string_view scaled_unit;  // the one unit word that scales the value
    double factor;
};

constexpr std::array real_keys{
    real_key{"EDCS_AC_SPATIAL_GEODETIC_LATITUDE", real_form::fixed, &gb::lat, {}, 1.0},
    real_key{"EDCS_AC_SPATIAL_GEODETIC_LONGITUDE", real_form::fixed, &gb::mlong, {}, 1.0},
    real_key{"EDCS_CC_TERRAIN_ELEVATION", real_form::fixed, &gb::elev, "EDCS_UNITS_FOOT", 0.3048},
    real_key{"GMT-LOCAL_TIME", real_form::free, &gb::timeoffset, {}, 1.0},
    real_key{"TIME_STEP", real_form::free, &gb::timstep, "EDCS_UNITS_MINUTE", 0.016666666666666666},
    real_key{"MISSING_FLAG", real_form::free, &gb::mflag, {}, 1.0},
    real_key{"INSTRUMENT_HEIGHT", real_form::free, &gb::iheight, "EDCS_UNITS_FOOT", 0.3048},
};

struct int_key {
    std::string_view key;
    int width;
    int gb::*var;
};

constexpr std::array int_keys{
    int_key{"NO_OBSERVATIONS", 8, &gb::nlines},
    int_key{"NO_DATA_COLUMNS", 4, &gb::mxcol},
    int_key{"NO_POSITIONS", 5, &gb::ndatpos},
    int_key{"EDCS_AC_AVERAGING_PERIOD", 4, &gb::ave_period},
};

// Sets one unit or kind code of the shared state.
using code_setter = void (*)(std::string_view);
template <auto Field>
void set_code(std::string_view code)
{
    (met_global.*Field).set(code);
}

// ---------------------------------------------------------------------------
// Quantity keys

enum class rule {
    always,          // column; kind code (if any) and unit code when named
    first_kind,      // column; kind and unit code only while no kind is recorded
    own_kind,        // column; kind and unit code unless this kind is recorded
    while_no_kind,   // read only while no kind is recorded; then as always
    period_of,       // fixed value dropped; unit code when the column is named
    millibar_unless  // column; code "mb", then the unit code
};

struct quantity_key {
    std::string_view key;
    int gb::*col;  // for period_of: the column whose period this is
    rule how;
    unit_group units{};  // the group of its unit words, when it has a unit code
    code_setter unit = nullptr;
    fixed_text<1> gb::*kind = nullptr;
    std::string_view kind_code = {};
};

constexpr quantity_key qk(std::string_view key, int gb::*col)
{
    return {key, col, rule::always};
}
constexpr quantity_key qk(std::string_view key, int gb::*col, unit_group units, code_setter unit)
{
    return {key, col, rule::always, units, unit};
}

using ut = unit_group;

constexpr std::array quantity_keys{
    qk("EDCS_AC_DAY_OF_YEAR", &gb::jday_col),
    qk("EDCS_AC_HOUR_OF_DAY", &gb::hr_col),
    qk("EDCS_AC_MINUTE_OF_HOUR", &gb::m_col),
    quantity_key{"EDCS_AC_ATMOSPHERIC_PRESSURE", &gb::ap_col, rule::millibar_unless, ut::pressure,
                 &set_code<&gb::apflag>},
    quantity_key{"EDCS_AC_AIR_TEMPERATURE", &gb::tmp_col, rule::first_kind, ut::temperature,
                 &set_code<&gb::tflag>, &gb::ttflag, "1"},
    quantity_key{"EDCS_AC_AIR_TEMPERATURE_MEAN", &gb::tmp_col, rule::while_no_kind, ut::temperature,
                 &set_code<&gb::tflag>, &gb::ttflag, "2"},
    quantity_key{"EDCS_AC_AIR_TEMPERATURE_MINIMUM", &gb::tmp1_col, rule::while_no_kind,
                 ut::temperature, &set_code<&gb::tflag>, &gb::ttflag},
    quantity_key{"EDCS_AC_AIR_TEMPERATURE_MAXIMUM", &gb::tmp2_col, rule::while_no_kind,
                 ut::temperature, &set_code<&gb::t2flag>, &gb::ttflag},
    quantity_key{"EDCS_AC_AIR_TEMPERATURE_MINIMUM_PERIOD", &gb::tmp1_col, rule::period_of,
                 ut::period, &set_code<&gb::t3flag>},
    quantity_key{"EDCS_AC_AIR_TEMPERATURE_MAXIMUM_PERIOD", &gb::tmp2_col, rule::period_of,
                 ut::period, &set_code<&gb::t3flag>},
    qk("EDCS_AC_RELATIVE_HUMIDITY", &gb::rh_col),
    qk("EDCS_AC_DEWPOINT_TEMPERATURE", &gb::dt_col, ut::temperature, &set_code<&gb::dtflag>),
    qk("EDCS_AC_DEWPOINT_DEPRESSION", &gb::dd_col, ut::temperature, &set_code<&gb::ddflag>),
    qk("EDCS_AC_WIND_SPEED", &gb::ws_col, ut::speed, &set_code<&gb::wsflag>),
    qk("EDCS_AC_WIND_DIRECTION", &gb::wd_col),
    quantity_key{"EDCS_AC_PRECIPITATION_RATE", &gb::prcp_col, rule::own_kind, ut::rate,
                 &set_code<&gb::pflag>, &gb::prcp_flag, "1"},
    qk("EDCS_AC_PRECIPITATION_TYPE", &gb::pt_col),
    quantity_key{"EDCS_AC_PRECIPITATION_ACCUMULATED", &gb::pa_col, rule::while_no_kind, ut::length,
                 &set_code<&gb::paflag>, &gb::prcp_flag, "3"},
    quantity_key{"EDCS_AC_PRECIPITATION_RATE_SNOW", &gb::prcp2_col, rule::own_kind, ut::rate,
                 &set_code<&gb::p2flag>, &gb::prcp2_flag, "1"},
    qk("EDCS_AC_PRECIPITATION_TYPE_SNOW", &gb::pt2_col),
    quantity_key{"EDCS_AC_PRECIPITATION_ACCUMULATED_SNOW", &gb::pa2_col, rule::while_no_kind,
                 ut::length, &set_code<&gb::pa2flag>, &gb::prcp2_flag, "3"},
    qk("EDCS_AC_CLOUD_COVER_FRACTION_LOW", &gb::lcld_col),
    qk("EDCS_AC_CLOUD_LOW_TYPE", &gb::lct_col),
    qk("EDCS_AC_CLOUD_BASE_HEIGHT_LOW_LEVEL", &gb::lhgt_col, ut::height, &set_code<&gb::lcflag>),
    qk("EDCS_AC_CLOUD_COVER_FRACTION_MIDDLE", &gb::mcld_col),
    qk("EDCS_AC_CLOUD_MIDDLE_TYPE", &gb::mct_col),
    qk("EDCS_AC_CLOUD_BASE_HEIGHT_MIDDLE_LEVEL", &gb::mhgt_col, ut::height, &set_code<&gb::mcflag>),
    qk("EDCS_AC_CLOUD_COVER_FRACTION_HIGH", &gb::hcld_col),
    qk("EDCS_AC_CLOUD_HIGH_TYPE", &gb::hct_col),
    qk("EDCS_AC_CLOUD_BASE_HEIGHT_HIGH_LEVEL", &gb::hhgt_col, ut::height, &set_code<&gb::hcflag>),
    qk("RADIATION_SOLAR_GLOBAL", &gb::tsol_col),
    qk("EDCS_AC_RADIATION_SOLAR_DIRECT", &gb::dirsol_col),
    qk("EDCS_AC_RADIATION_SOLAR_DIFFUSED", &gb::difsol_col),
    qk("RADIATION_SOLAR_REFLECTED", &gb::upsol_col),
    qk("EDCS_AC_RADIATION_HEAT_FLUX_INFRARED", &gb::ir_col),
    qk("RADIATION_HEAT_FLUX_INFRARED_REFLECTED", &gb::irup_col),
    // The elevation key names the zenith-angle column.
    qk("EDCS_AC_ANGLE_ELEVATION_SOLAR_HORIZONTAL", &gb::zen_col),
    qk("EDCS_AC_ANGLE_AZIMUTH_SOLAR_TRUE_NORTH", &gb::az_col),
    qk("EDCS_AC_SOIL_TEMPERATURE_SURFACE_LAYER", &gb::tsoil_col, ut::temperature,
       &set_code<&gb::stflag>),
    quantity_key{"EDCS_AC_PRECIPITATION_SNOW_DEPTH", &gb::sndepth_col, rule::always, ut::length,
                 &set_code<&gb::sdflag2>, &gb::sdflag1, "1"},
    quantity_key{"EDCS_AC_PRECIPITATION_SNOW_DEPTH_EQUIVALENT", &gb::sndepth_col,
                 rule::while_no_kind, ut::length, &set_code<&gb::sdflag2>, &gb::sdflag1, "2"},
    qk("EDCS_AC_DENSITY_MATERIAL", &gb::denmat_col, ut::density, &set_code<&gb::dflag>),
    qk("PRECIPITATION_DIAMETER", &gb::precdiam_col, ut::diameter, &set_code<&gb::pdflag>),
    qk("VISIBILITY_DISTANCE", &gb::visdis_col, ut::visibility, &set_code<&gb::vdflag>),
    qk("VISIBILITY_TYPE", &gb::vistype_col),
};

void set_unit(const quantity_key& q, std::string_view unit)
{
    if (q.unit == nullptr) return;
    const std::string_view code = unit_code(q.units, unit);
    if (!code.empty()) q.unit(code);
}

void apply_quantity(const quantity_key& q, text_reader& meta, std::string_view value,
                    std::string_view unit)
{
    met_global_block& g = met_global;
    if (q.how == rule::period_of) {
        (void)read_fixed_field(meta, q.key, value);
        if (g.*q.col != absent_col) set_unit(q, unit);
        return;
    }
    if (q.how == rule::while_no_kind && !(g.*q.kind == "0")) return;

    const int col = read_int_field(meta, q.key, value, 4);
    g.*q.col = col;
    if (col == absent_col) return;

    switch (q.how) {
        case rule::always:
        case rule::while_no_kind:
            if (q.kind != nullptr && !q.kind_code.empty()) (g.*q.kind).set(q.kind_code);
            set_unit(q, unit);
            break;
        case rule::first_kind:
            if (g.*q.kind == "0") {
                (g.*q.kind).set(q.kind_code);
                set_unit(q, unit);
            }
            break;
        case rule::own_kind:
            if (!(g.*q.kind == q.kind_code)) {
                (g.*q.kind).set(q.kind_code);
                set_unit(q, unit);
            }
            break;
        case rule::millibar_unless:
            q.unit("mb");
            set_unit(q, unit);
            break;
        case rule::period_of:
            break;
    }
}

// One line's key, value and unit; returns silently for an unknown key.
void apply_line(text_reader& meta, std::string_view key, std::string_view value,
                std::string_view unit, int& nhrd_lines, int& nsubhrd_lines, bool& year_seen)
{
    met_global_block& g = met_global;
    if (key == "NHRD_LINES") {
        nhrd_lines = read_int_field(meta, key, value, 2);
        return;
    }
    if (key == "NSUBHRD_LINES") {
        nsubhrd_lines = read_int_field(meta, key, value, 2);
        return;
    }
    // The first year line gives the year of the data, later ones its column.
    if (key == "EDCS_AC_YEAR_COMMON_ERA") {
        const int v = read_int_field(meta, key, value, 4);
        if (year_seen) {
            g.y_col = v;
        } else {
            g.year0 = v;
            year_seen = true;
        }
        return;
    }
    for (const int_key& k : int_keys) {
        if (k.key == key) {
            g.*k.var = read_int_field(meta, key, value, k.width);
            return;
        }
    }
    for (const real_key& k : real_keys) {
        if (k.key == key) {
            double v = k.form == real_form::fixed ? read_fixed_field(meta, key, value)
                                                  : read_free_field(meta, key, value);
            if (!k.scaled_unit.empty() && unit == k.scaled_unit) v = v * k.factor;
            g.*k.var = v;
            return;
        }
    }
    for (const quantity_key& q : quantity_keys) {
        if (q.key == key) {
            apply_quantity(q, meta, value, unit);
            return;
        }
    }
}

}  // namespace

void datatrans(int& nhrd_lines, int& nsubhrd_lines, text_reader& meta)
{
    reset_met_global();
    met_global_block& g = met_global;
    nhrd_lines = 0;
    nsubhrd_lines = 0;
    bool year_seen = false;

    std::string_view line;
    while (meta.read_line(line)) {
        const std::string_view card = line.substr(0, std::min(line.size(), card_len));
        const std::size_t last = card.find_last_not_of(' ');
        if (last == std::string_view::npos) continue;
        std::string_view key, value, unit;
        word(card, static_cast<int>(last + 1), key, value, unit);
        apply_line(meta, key, value, unit, nhrd_lines, nsubhrd_lines, year_seen);
    }

    // With no column named, every index is absent_col and so is ncols.
    int ncols = std::numeric_limits<int>::min();
    for (const raw_column& c : raw_columns) {
        if (c.in_ncols) ncols = std::max(ncols, g.*c.field);
    }
    g.ncols = ncols;

    if (g.mxcol < g.ncols) {
        console_write(
            "Calculated number of columns does not agree with the maximum number of columns in "
            "the mta file.\n");
        // Free-format line: one leading blank, the texts as written, each
        // number right-aligned in 12 characters.
        line_buffer out;
        out.text(" calculated ").i(12, g.ncols).text(" mta file ").i(12, g.mxcol).newline();
        console_write(out.view());
    }

    if (g.timeoffset * g.mlong > 0.0) {
        stop_with_message(" longitude does not agree with the gmt offset\n");
    }
}

}  // namespace zarbet
