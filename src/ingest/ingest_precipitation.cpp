// Step 6 of a record: precipitation and its type, the second (snow)
// precipitation and its type (columns 10 to 13), and the precipitation flag.
#include <cmath>
#include <limits>
#include <string_view>

#include "ingest/ingest_steps.hpp"
#include "ingest/ingest_units.hpp"
#include "ingest/met_log.hpp"

namespace zarbet {

namespace {

using qt = metadata_keys::quantity;

struct precip_source {
    qt rate;                            // raw column of a rate, to mm/h
    bool ingest_units::*rate_selected;  // the kind code names a rate
    qt amount;                          // raw column of an accumulated amount, to mm
    double* ingest_record::*series;     // converted amounts of this call, by row - 1
    std::string_view missing_msg;
    std::string_view none_msg;
    int width;
};

constexpr precip_source first_source{
    qt::precip_rate,
    &ingest_units::precip_is_rate,
    qt::precip_amount,
    &ingest_record::temp_prec,
    "1     used default precipitation rate of 0 mm/step, met_id = ",
    "1     used default precipitation rate of 0 mm/step, met_id = ",
    13};
// "precipition" in the second message: spelt so, as the log readers in
// use match it.
constexpr precip_source second_source{
    qt::precip2_rate,
    &ingest_units::precip2_is_rate,
    qt::precip2_amount,
    &ingest_record::temp_prec2,
    "1     used default snow precipitation rate of 0 mm/step, met_id = ",
    "1     used default snow precipition rate of 0 mm/step, met_id = ",
    10};

// A rate as converted. An accumulated amount as its increase since the last
// amount read: the first amount of a position is the gauge's total before
// the period and counts 0; a missing amount counts 0 and keeps the last
// amount read for the next one; a drop (the gauge was reset) counts the new
// amount in full. An instance per source, so that its rules are constants
// of its code.
template <const precip_source& s>
double precipitation(const ingest_record& record, station_log& log, prov& code)
{
    const ingest_units& units = *record.units;
    const raw_source rate_col = units.source(s.rate);
    const raw_source amount_col = units.source(s.amount);
    const double flag = record.mflag;
    double p = 0.0;
    code = prov::defaulted;
    if (rate_col.present() && units.*s.rate_selected) {
        p = raw_at(record.in, rate_col, flag);
        if (is_missing(p, flag)) {
            p = 0.0;
            if (record.first()) log_code(log, s.missing_msg, s.width);
        } else {
            p = convert(units.conversion(s.rate), p);
            code = prov::observed;
        }
    } else if (!amount_col.present()) {
        if (record.first()) log_code(log, s.none_msg, s.width);
    } else {
        // The series holds, by row, the last amount read up to that row:
        // NaN while none has been read.
        double* const series = record.*s.series;
        const double last =
            record.first() ? std::numeric_limits<double>::quiet_NaN() : series[record.icnt - 2];
        double& entry = series[record.icnt - 1];
        const double amount = raw_at(record.in, amount_col, flag);
        if (is_missing(amount, flag)) {
            entry = last;
            if (record.first()) log_code(log, s.missing_msg, s.width);
        } else {
            entry = convert(units.conversion(s.amount), amount);
            code = prov::derived;  // a rate from accumulated totals
            if (!std::isnan(last)) {
                const double increase = entry - last;
                p = increase >= 0.0 ? increase : entry;
            }
        }
    }
    if (!(p >= 0.0)) p = 0.0;
    return p;
}

bool is_zero(double x) noexcept
{
    return std::fabs(x) <= eps;
}

constexpr double no_precip = 1.0;  // type codes
constexpr double rain = 2.0;
constexpr double snow = 3.0;

// The type from the file, cut to a whole number, when usable; otherwise none
// for no precipitation and wet_type for some. A type 0 without
// precipitation is none as well.
inline double precip_type(const ingest_record& record, raw_source col, double p, double wet_type,
                          prov p_code, prov& code)
{
    const bool dry = is_zero(p);
    const double flag = record.mflag;
    double type = col.present() ? std::trunc(raw_at(record.in, col, flag)) : flag;
    code = prov::observed;
    if (!col.present() || is_code_missing(type, flag)) {
        type = dry ? no_precip : wet_type;
        // Inferred from the amount (and the air temperature): a default
        // when the amount is.
        code = p_code == prov::defaulted ? prov::defaulted : prov::derived;
    }
    if (type == 0.0 && dry) {
        type = no_precip;
        code = prov::derived;
    }
    return type;
}

}  // namespace

void ingest_precipitation(ingest_record& record, station_log& log)
{
    const ingest_units& units = *record.units;
    const met_row row = record.row;

    // Column 10 and its type: without a usable type, rain above the
    // threshold temperature and snow at or below it.
    const prov_row code = record.code;
    const double p = precipitation<first_source>(record, log, code[met_col::precip]);
    row[met_col::precip] = p;
    const double wet_type = row[met_col::temperature] > record.t_rain_snow ? rain : snow;
    row[met_col::precip_type] = precip_type(record, units.source(qt::precip_type), p, wet_type,
                                            code[met_col::precip], code[met_col::precip_type]);

    // Column 12 and its type: snow whenever there is any.
    const double p2 = precipitation<second_source>(record, log, code[met_col::precip2]);
    row[met_col::precip2] = p2;
    row[met_col::precip2_type] = precip_type(record, units.source(qt::precip2_type), p2, snow,
                                             code[met_col::precip2], code[met_col::precip2_type]);

    record.precip_present = std::fabs(row[met_col::precip_type] - 1.0) > eps ||
                                    std::fabs(row[met_col::precip2_type] - 1.0) > eps
                                ? 1
                                : 0;
}

}  // namespace zarbet
