// Step 6 of a record: precipitation and its type, the second (snow)
// precipitation and its type (columns 10 to 13), and the precipitation flag.
#include <cmath>
#include <string_view>

#include "ingest/ingest_steps.hpp"
#include "ingest/ingest_units.hpp"
#include "ingest/met_log.hpp"

namespace zarbet {

namespace {

struct precip_source {
    int rate_col;                        // raw column of a rate
    bool rate_selected;                  // the kind code names a rate
    const unit_conversion& rate_unit;    // to mm/h
    int amount_col;                      // raw column of an accumulated amount
    const unit_conversion& amount_unit;  // to mm
    double* series;                      // converted amounts of this call, by row - 1
    std::string_view missing_msg;
    std::string_view none_msg;
    int width;
};

// A rate as converted; an accumulated amount as its increase since the
// previous record, or in full after a drop.
double precipitation(const ingest_record& r, const precip_source& s, station_log& log, prov& code)
{
    double p = 0.0;
    code = prov::defaulted;
    if (present(s.rate_col) && s.rate_selected) {
        p = raw_at(r.in, s.rate_col);
        if (is_missing(p)) {
            p = 0.0;
            if (r.first()) log_code(log, s.missing_msg, s.width);
        } else {
            p = convert(s.rate_unit, p);
            code = prov::observed;
        }
    } else if (!present(s.amount_col)) {
        if (r.first()) log_code(log, s.none_msg, s.width);
    } else {
        double amount = raw_at(r.in, s.amount_col);
        if (is_missing(amount)) {
            amount = 0.0;
            if (r.first()) log_code(log, s.missing_msg, s.width);
        } else {
            amount = convert(s.amount_unit, amount);
            code = prov::derived;  // a rate from accumulated totals
        }
        s.series[r.icnt - 1] = amount;
        p = amount;
        if (!r.first()) {
            const double increase = amount - s.series[r.icnt - 2];
            if (increase >= 0.0) p = increase;
        }
    }
    if (p < 0.0) p = 0.0;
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
double precip_type(const ingest_record& r, int col, double p, double wet_type, prov p_code,
                   prov& code)
{
    const bool dry = is_zero(p);
    double type = present(col) ? std::trunc(raw_at(r.in, col)) : met_global.mflag;
    code = prov::observed;
    if (!present(col) || is_code_missing(type)) {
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

void ingest_precipitation(ingest_record& r, station_log& log)
{
    const met_global_block& g = met_global;
    const met_row row = r.row;

    const precip_source first_source{
        g.prcp_col,
        r.units->precip_is_rate,
        r.units->precip_rate,
        g.pa_col,
        r.units->precip_amount,
        r.temp_prec,
        "1     used default precipitation rate of 0 mm/step, met_id = ",
        "1     used default precipitation rate of 0 mm/step, met_id = ",
        13};
    // "precipition" in the second message: spelt so, as the log readers in
    // use match it.
    const precip_source second_source{
        g.prcp2_col,
        r.units->precip2_is_rate,
        r.units->precip2_rate,
        g.pa2_col,
        r.units->precip2_amount,
        r.temp_prec2,
        "1     used default snow precipitation rate of 0 mm/step, met_id = ",
        "1     used default snow precipition rate of 0 mm/step, met_id = ",
        10};

    // Column 10 and its type: without a usable type, rain above the
    // threshold temperature and snow at or below it.
    const prov_row code = r.code;
    const double p = precipitation(r, first_source, log, code[met_col::precip]);
    row[met_col::precip] = p;
    const double wet_type = row[met_col::temperature] > r.t_rain_snow ? rain : snow;
    row[met_col::precip_type] =
        precip_type(r, g.pt_col, p, wet_type, code[met_col::precip], code[met_col::precip_type]);

    // Column 12 and its type: snow whenever there is any.
    const double p2 = precipitation(r, second_source, log, code[met_col::precip2]);
    row[met_col::precip2] = p2;
    row[met_col::precip2_type] =
        precip_type(r, g.pt2_col, p2, snow, code[met_col::precip2], code[met_col::precip2_type]);

    r.precip_present = std::fabs(row[met_col::precip_type] - 1.0) > eps ||
                               std::fabs(row[met_col::precip2_type] - 1.0) > eps
                           ? 1
                           : 0;
}

}  // namespace zarbet
