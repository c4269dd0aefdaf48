// Steps 2 to 5 of a record: air pressure, air temperature, relative
// humidity, wind speed and wind direction (columns 5 to 9).
#include <cmath>
#include <string>
#include <string_view>

#include "common/fixed_edit.hpp"
#include "common/run_stop.hpp"
#include "ingest/ingest_steps.hpp"
#include "ingest/ingest_units.hpp"
#include "ingest/met_log.hpp"
#include "ingest/range_rules.hpp"
#include "ingest/read_met.hpp"

namespace zarbet {

// Saturation ratio in the Magnus form exp(a t / (t + b)), a = 22.452,
// b = 272.55 degrees Celsius; humidity = 100 rh(dew point) / rh(air).
double rh(double t)
{
    return std::exp(22.452 * t / (t + 272.55));
}

namespace {

using qt = metadata_keys::quantity;

constexpr std::string_view pressure_default =
    "1     used default air pressure of 1000.0 mbar, met_id = ";
constexpr std::string_view humidity_default =
    "1     used default relative humidity of 60 %, met_id = ";
constexpr std::string_view wind_default = "1     used default wind speed of 1.2 m/s, met_id = ";

[[noreturn]] void stop_no_temperature(int mxcol)
{
    throw run_stop(" No temperature information, STOPPING\n",
                   "zarbet: hint: the air temperature is read from the column of "
                   "EDCS_AC_AIR_TEMPERATURE or EDCS_AC_AIR_TEMPERATURE_MEAN, or from the mean of "
                   "EDCS_AC_AIR_TEMPERATURE_MINIMUM and EDCS_AC_AIR_TEMPERATURE_MAXIMUM (columns "
                   "1 to NO_DATA_COLUMNS " +
                       std::to_string(mxcol) + "); the first record's value must not be missing");
}

[[noreturn]] void stop_temperature_range(double t, double day, double hour)
{
    line_buffer b;
    b.text(" Air temperature out of range, STOPPING").newline();
    b.text(" -100 < air temp < 100 C, your value is: ").f(10, 3, t).newline();
    b.text(" On day ").i(5, day).text(" hour ").i(3, hour).newline();
    stop_with_message(std::string(b.view()));
}

// A quantity that is defaulted when lacking, carried forward when missing
// after the first record, and checked by the range rule of its column.
struct defaulted_quantity {
    qt q;  // its raw column and unit
    met_col col;
    double fallback;         // when lacking
    std::string_view msg;    // logged at the first record when lacking
    int width_absent;        // its field width without a column
    int width_missing;       // and with a column but a missing value
    const range_rule* rule;  // of its column
};

constexpr defaulted_quantity pressure{
    qt::pressure, met_col::pressure, 1000.0, pressure_default, 17, 10, &rule_of(met_col::pressure)};
constexpr defaulted_quantity wind_speed{
    qt::wind_speed, met_col::wind_speed, 1.2, wind_default, 23, 23, &rule_of(met_col::wind_speed)};

// An instance per quantity, so that its rules are constants of its code.
template <const defaulted_quantity& q>
void defaulted_column(ingest_record& record, station_log& log)
{
    const raw_source src = record.units->source(q.q);
    const double flag = record.mflag;
    double v = q.fallback;
    prov code = prov::defaulted;
    if (!src.present()) {
        if (record.first()) log_code(log, q.msg, q.width_absent);
    } else {
        v = raw_at(record.in, src, flag);
        if (!is_missing(v, flag)) {
            v = convert(record.units->conversion(q.q), v);
            code = prov::observed;
        } else if (record.first()) {
            v = q.fallback;
            log_code(log, q.msg, q.width_missing);
        } else {
            v = record.prev_row[q.col];
            code = carried(record.prev_code[q.col]);
        }
    }
    store_checked(*q.rule, v, code, record, log);
}

void air_temperature(ingest_record& record)
{
    const raw_source mean = record.units->source(qt::air_temperature);
    const double flag = record.mflag;
    // The minimum and maximum too are converted by the air temperature's
    // unit code.
    const unit_conversion& unit = record.units->conversion(qt::air_temperature);
    double t = flag;
    prov code = prov::observed;
    if (mean.present()) {
        if (record.units->temperature_kind) {
            t = raw_at(record.in, mean, flag);
            if (!is_missing(t, flag)) {
                t = convert(unit, t);
            } else if (record.first()) {
                stop_no_temperature(record.config->mxcol);
            } else {
                t = record.prev_row[met_col::temperature];
                code = carried(record.prev_code[met_col::temperature]);
            }
        }
    } else {
        const raw_source low = record.units->source(qt::min_temperature);
        const raw_source high = record.units->source(qt::max_temperature);
        if (!low.present() || !high.present()) stop_no_temperature(record.config->mxcol);
        const double tmin = raw_at(record.in, low, flag);
        const double tmax = raw_at(record.in, high, flag);
        if (!is_missing(tmin, flag) && !is_missing(tmax, flag)) {
            t = convert(unit, 0.5 * (tmin + tmax));
            code = prov::derived;
        } else if (record.first()) {
            stop_no_temperature(record.config->mxcol);
        } else {
            t = record.prev_row[met_col::temperature];
            code = carried(record.prev_code[met_col::temperature]);
        }
    }
    if (is_missing(t, flag)) stop_no_temperature(record.config->mxcol);
    if (!(t >= -100.0 && t <= 100.0))
        stop_temperature_range(t, record.row[met_col::day], record.row[met_col::hour]);
    record.row[met_col::temperature] = t;
    record.code[met_col::temperature] = code;
}

void relative_humidity(ingest_record& record, station_log& log)
{
    const raw_source humidity = record.units->source(qt::humidity);
    const double flag = record.mflag;
    const double t = record.row[met_col::temperature];
    double h = 60.0;
    prov code = prov::defaulted;
    if (humidity.present()) {
        h = raw_at(record.in, humidity, flag);
        code = prov::observed;
        if (is_missing(h, flag)) {
            if (record.first()) {
                h = 60.0;
                code = prov::defaulted;
                log_code(log, humidity_default, 19);
            } else {
                h = record.prev_row[met_col::humidity];
                code = carried(record.prev_code[met_col::humidity]);
            }
        } else if (h >= 0.0 && h <= 1.0) {
            h *= 100.0;  // a fraction
        }
    } else if (record.units->source(qt::dew_point).present() ||
               record.units->source(qt::dew_point_depression).present()) {
        // The dew point of this row; the missing flag while none is known.
        double& dew = record.dewpt[record.icnt - 1];
        const bool dew_point = record.units->source(qt::dew_point).present();
        const double raw = raw_at(
            record.in, record.units->source(dew_point ? qt::dew_point : qt::dew_point_depression),
            flag);
        if (!is_missing(raw, flag)) {
            dew = dew_point ? convert(record.units->conversion(qt::dew_point), raw)
                            : t - convert(record.units->conversion(qt::dew_point_depression), raw);
        } else {
            // The previous record's dew point stands for this one's.
            dew = record.first() ? flag : record.dewpt[record.icnt - 2];
        }
        if (!is_missing(dew, flag)) {
            // The ratio first, so that a dew point equal to the air
            // temperature gives exactly 100.
            h = 100.0 * (rh(dew) / rh(t));
            code = prov::derived;
        } else if (!record.first()) {
            h = record.prev_row[met_col::humidity];
            code = carried(record.prev_code[met_col::humidity]);
        }
    } else if (record.first()) {
        log_code(log, humidity_default, 19);
    }
    // A dew point far beyond any air temperature can make the ratio not a
    // number: it fails the rule as a value out of range does.
    store_checked(rule_of(met_col::humidity), h, code, record, log);
}

// Column 9 stays missing without a column.
void wind_direction(ingest_record& record, station_log& log)
{
    const raw_source src = record.units->source(qt::wind_direction);
    const double flag = record.mflag;
    if (!src.present()) return;
    double wd = raw_at(record.in, src, flag);
    prov code = prov::observed;
    if (is_missing(wd, flag)) {
        if (record.first()) {
            wd = 0.0;
            code = prov::defaulted;
        } else {
            wd = record.prev_row[met_col::wind_direction];
            code = carried(record.prev_code[met_col::wind_direction]);
        }
    }
    store_checked(rule_of(met_col::wind_direction), wd, code, record, log);
}

}  // namespace

void ingest_atmosphere(ingest_record& record, station_log& log)
{
    defaulted_column<pressure>(record, log);
    air_temperature(record);
    relative_humidity(record, log);
    defaulted_column<wind_speed>(record, log);
    wind_direction(record, log);
}

}  // namespace zarbet
