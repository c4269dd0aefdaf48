#include "ingest/raw_checks.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>

#include "common/diagnostics.hpp"
#include "common/met_config.hpp"
#include "common/numbers.hpp"
#include "common/text.hpp"
#include "ingest/record_clock.hpp"
#include "metadata/metadata_keys.hpp"

namespace zarbet {

namespace {

// Quantities that no rule replaces or stops on within these limits, in the
// units of the met table; values outside are kept, and counted.
struct plausible_range {
    met_col col;
    std::string_view what;
    double low, high;
};

// Entry k belongs to element k of implausible_counts, whose size follows this table, so a new row
// needs no other change.
constexpr plausible_range plausible[] = {
    {met_col::day, "day of year", 1.0, 366.0},
    {met_col::hour, "hour", 0.0, 24.0},
    {met_col::pressure, "air pressure (mbar)", 300.0, 1100.0},
    {met_col::temperature, "air temperature (C)", -90.0, 60.0},
    {met_col::wind_speed, "wind speed (m/s)", 0.0, 75.0},
    {met_col::precip, "precipitation rate (mm/h)", 0.0, 300.0},
    {met_col::precip2, "snow precipitation rate (mm/h)", 0.0, 300.0},
};

// The values of a quantity outside its range that are neither missing nor
// NaN: how many, and the first.
struct implausible {
    int count = 0, first = 0;
    double first_value = 0.0;

    void add(double v, int i, double flag) noexcept
    {
        // The caller's negated range test also sends NaN here, and the missing flag may lie
        // outside the limits; neither counts as an implausible value.
        if (std::fabs(v - flag) < eps || std::isnan(v)) return;
        if (count++ == 0) {
            first = i;
            first_value = v;
        }
    }
};

using implausible_counts = std::array<implausible, std::size(plausible)>;

// One pass over the rows, each value tested against its limits.
implausible_counts implausible_values(const met_table& met, int nlines, double flag)
{
    implausible_counts found{};
    for (int i = 1; i <= nlines; ++i) {
        const const_met_row row = met.record(i);
        for (std::size_t k = 0; k < std::size(plausible); ++k) {
            const plausible_range& q = plausible[k];
            const double v = row[q.col];
            if (!(v >= q.low && v <= q.high)) found[k].add(v, i, flag);
        }
    }
    return found;
}

std::string station_text(int station)
{
    return "station " + std::to_string(station);
}

}  // namespace

// The records start on the line after the header.
position_checks::position_checks(const text_reader& raw, int station, const ingest_units& units,
                                 const met_config& config, diagnostics& diag)
    : active_(diag.wanted() && config.mxcol >= 1),
      config_(&config),
      diag_(&diag),
      path_(&raw.path()),
      station_(station)
{
    if (!active_) return;
    marks_.push_back({1, raw.line_number() + 1});
    columns_ = column_checks(units, config);
}

long position_checks::record_line(int icnt) const noexcept
{
    // The last mark at or before the record.
    const auto m = std::prev(
        std::upper_bound(marks_.begin(), marks_.end(), icnt,
                         [](int record, const line_mark& mark) { return record < mark.record; }));
    return m->line + (icnt - m->record);
}

void position_checks::odd_record(const text_reader& raw, int icnt)
{
    const text_reader::read_shape& s = raw.last_shape();
    if (s.lines != 1) marks_.push_back({icnt + 1, raw.line_number() + 1});
    if (++odd_lines_ > 1) return;
    const long line = raw.line_number() - s.lines + 1;
    first_odd_line_ = line;
    const int mxcol = config_->mxcol;
    std::string text = "record " + std::to_string(icnt) + " of " + station_text(station_) +
                       ": the line holds " + std::to_string(s.first_line_numbers) +
                       " numbers, NO_DATA_COLUMNS is " + std::to_string(mxcol);
    if (s.lines > 1) {
        text += "; the record takes numbers from the next " +
                (s.lines == 2 ? std::string("line") : std::to_string(s.lines - 1) + " lines");
    } else {
        text += "; the numbers beyond the first " + std::to_string(mxcol) + " are not read";
    }
    // Only a line that the decimal commas lengthen to more numbers than
    // NO_DATA_COLUMNS: in a file of commas every separator stands between
    // digits.
    if (s.lines == 1 && s.digit_commas > 0 && s.first_line_numbers - s.digit_commas == mxcol) {
        text +=
            "; zarbet reads a comma as a separator, so a decimal comma (16,2) makes two "
            "numbers: write a decimal point";
    }
    diag_->warn(*path_, line, text);
}

void position_checks::position_read(text_reader& raw, const met_table& met, int nlines,
                                    bool has_header)
{
    if (!active_) return;
    if (odd_lines_ > 1) {
        diag_->warn(*path_, first_odd_line_,
                    station_text(station_) + ": from this line on " + std::to_string(odd_lines_) +
                        " records in all hold more or fewer numbers on their line than "
                        "NO_DATA_COLUMNS " +
                        std::to_string(config_->mxcol));
    }

    // A column mostly out of range is reported as a whole, not counted.
    const std::vector<int> wrong_columns =
        columns_.report(*diag_, *path_, station_, [&](int icnt) { return record_line(icnt); });
    const implausible_counts found = implausible_values(met, nlines, config_->mflag);
    for (std::size_t k = 0; k < found.size(); ++k) {
        const plausible_range& q = plausible[k];
        const int count = found[k].count;
        if (count == 0) continue;
        if (std::any_of(wrong_columns.begin(), wrong_columns.end(),
                        [&](int rule) { return column_checks::met_column_of(rule) == q.col; })) {
            continue;
        }
        diag_->warn(*path_, record_line(found[k].first),
                    station_text(station_) + ": " + std::to_string(count) + " record" +
                        (count > 1 ? "s" : "") + " with " + std::string(q.what) + " outside " +
                        shortest_text(q.low) + " to " + shortest_text(q.high) +
                        ", the first record " + std::to_string(found[k].first) + " with " +
                        shortest_text(found[k].first_value) + "; the values are kept");
    }

    check_clock(met, nlines);
    check_rate_column(met, nlines, false);
    check_rate_column(met, nlines, true);

    // Record lines after the last record: with position headers the next
    // position would begin with them.
    std::string_view line;
    if (has_header && raw.peek_line(line) && looks_like_record(line)) {
        diag_->warn(*path_, raw.line_number() + 1,
                    station_text(station_) + ": a record line follows the " +
                        std::to_string(nlines) +
                        " records of the position (NO_OBSERVATIONS); it is not read as a record");
    }
}

// The records' own clock: its common step against TIME_STEP, and the first
// record that goes backwards or jumps.
void position_checks::check_clock(const met_table& met, int nlines)
{
    const met_config& config = *config_;
    const bool minute_column = config.col(quantity::minute) != absent_col;
    const record_step step = survey_clock(met, nlines, minute_column, config.timstep, config.mflag);
    if (step.count < 2) return;
    const std::string station = station_text(station_);
    const std::string common = "the records step by " + step_text(step.hours);
    if (config.timstep > 0.0 && std::fabs(config.timstep - step.hours) > 0.01 * step.hours) {
        const double minutes = std::round(step.hours * 60.0);
        std::string fix = "write 'TIME_STEP " + shortest_text(step.hours) + "'";
        if (std::fabs(config.timstep - minutes) < 1e-9) {
            fix = "for a step in minutes write 'TIME_STEP " + shortest_text(minutes) +
                  " EDCS_UNITS_MINUTE'";
        } else if (step.hours < 1.0) {
            fix += " or 'TIME_STEP " + shortest_text(minutes) + " EDCS_UNITS_MINUTE'";
        }
        diag_->warn(*path_, record_line(2),
                    station + ": " + common + " (" + std::to_string(step.count) + " of " +
                        std::to_string(nlines - 1) + " steps), TIME_STEP is read as " +
                        step_text(config.timstep) + "; " + fix);
    }
    if (step.first_break == 0) return;
    const const_met_row cur = met.record(step.first_break);
    const const_met_row prev = met.record(step.first_break - 1);
    const double d = record_hours(cur, minute_column) - record_hours(prev, minute_column);
    std::string what = "record " + std::to_string(step.first_break) + ", read as " +
                       record_clock_text(cur, minute_column);
    if (d > 0.0) {
        what += ", comes " + step_text(d) + " after record " + std::to_string(step.first_break - 1);
    } else {
        what += ", is not after record " + std::to_string(step.first_break - 1);
    }
    what += ", " + record_clock_text(prev, minute_column) + "; " + common;
    if (step.breaks > 1) what += "; " + std::to_string(step.breaks) + " records in all do not";
    what += ": check the day, hour and minute columns";
    if (!minute_column) what += " (without a minute column an hour above 24 is a clock time hhmm)";
    diag_->warn(*path_, record_line(step.first_break), station + ": " + what);
}

namespace {

// The clock time of a record, hours from midnight.
double clock_hour(const_met_row r, bool minute_column) noexcept
{
    const double h = std::fmod(record_hours(r, minute_column), 24.0);
    return h < 0.0 ? h + 24.0 : h;
}

// Hours between two clock times, across midnight too.
double clock_distance(double a, double b) noexcept
{
    const double d = std::fabs(a - b);
    return std::min(d, 24.0 - d);
}

// "07:30".
std::string clock_text(double hour)
{
    const long minutes = std::lround(hour * 60.0) % (24 * 60);
    const auto two = [](long v) { return std::string(v < 10 ? "0" : "") + std::to_string(v); };
    return two(minutes / 60) + ":" + two(minutes % 60);
}

// How a rate column moves from one record to the next.
struct rate_survey {
    int rises = 0, falls = 0, held = 0, first_rise = 0;
    // Falls to a quarter or less of the value before, and whether all of
    // them come within an hour of the first one's clock time.
    int resets = 0;
    double reset_hour = 0.0;
    bool same_hour = true;
    // The records added up as a running total and as rates.
    double as_total = 0.0, as_rates = 0.0;
};

rate_survey survey_rates(const met_table& met, int nlines, met_col at, bool minute_column)
{
    rate_survey survey;
    for (int i = 1; i <= nlines; ++i) {
        const double v = met(i, at);
        survey.as_rates += v;
        if (i == 1) continue;
        const double before = met(i - 1, at);
        if (v > before) {
            if (survey.rises++ == 0) survey.first_rise = i;
            survey.as_total += v - before;
        } else if (v < before) {
            ++survey.falls;
            survey.as_total += v;
            if (v <= 0.25 * before) {
                const double hour = clock_hour(met.record(i), minute_column);
                if (survey.resets++ == 0) {
                    survey.reset_hour = hour;
                } else if (clock_distance(hour, survey.reset_hour) > 1.0 + 1e-9) {
                    survey.same_hour = false;
                }
            }
        } else if (v > 0.0) {
            ++survey.held;
        }
    }
    return survey;
}

// Whether every fall is a reset near the same clock time, at most once a
// day over the records' span; a single reset only at midnight.
bool resets_daily(const rate_survey& survey, const met_table& met, int nlines, bool minute_column)
{
    if (survey.falls == 0 || survey.resets != survey.falls || !survey.same_hour) return false;
    const double days = (record_hours(met.record(nlines), minute_column) -
                         record_hours(met.record(1), minute_column)) /
                        24.0;
    return survey.falls <= std::floor(days + 1e-9) + 1 &&
           (survey.falls >= 2 || clock_distance(survey.reset_hour, 0.0) <= 1.0 + 1e-9);
}

// The unit word of the length of a rate's unit code: inches for inches per
// hour, and so on; millimetres for the others.
std::string_view length_word(const fixed_text<3>& rate_code) noexcept
{
    struct length_of_rate {
        std::string_view rate, length;
    };
    static constexpr length_of_rate lengths[] = {
        {"iph", "EDCS_UNITS_INCH"},
        {"fph", "EDCS_UNITS_FOOT"},
        {"mph", "EDCS_UNITS_METER"},
    };
    std::string_view word = "EDCS_UNITS_MILLIMETER";
    for (const length_of_rate& l : lengths) {
        if (rate_code == l.rate) word = l.length;
    }
    return word;
}

// The warning about a rate column that looks like a running total, with
// the key line that reads it as one.
std::string running_total_text(const rate_survey& survey, bool daily, bool snow, int col,
                               int station, const met_config& config)
{
    using metadata_keys::quantity;
    const std::string key(
        metadata_keys::row_of(snow ? quantity::precip2_rate : quantity::precip_rate).key);
    const std::string total_key(
        metadata_keys::row_of(snow ? quantity::precip2_amount : quantity::precip_amount).key);
    const auto mm = [](double v) { return shortest_text(std::round(v * 10.0) / 10.0 + 0.0); };
    std::string text = station_text(station) + ": the precipitation rate (" + key + ", column " +
                       std::to_string(col) + ") rises in " + std::to_string(survey.rises) +
                       " records";
    if (daily) {
        text += ", stays above 0 between its rises and drops to near 0 in " +
                std::to_string(survey.falls) + (survey.falls == 1 ? " record" : " records") + ", " +
                (survey.falls == 1 ? "at " : "each at about ") + clock_text(survey.reset_hour) +
                " on the records' clock: it looks like a running total reset each day";
    } else {
        text += ", falls in " + std::to_string(survey.falls) +
                " and stays above 0 between its rises: it looks like a running gauge total";
    }
    text += "; read as rates its records add up to " + mm(survey.as_rates * config.timstep) +
            " mm, as a total to " + mm(survey.as_total) + " mm; for a " +
            (daily ? "running total (a drop reads as a reset)" : "gauge total") + " write '" +
            total_key + " " + std::to_string(col) + " " +
            std::string(length_word(snow ? config.p2flag : config.pflag)) + "'";
    // The import's name of a running total, for a table that is imported.
    if (!snow) {
        text +=
            ", or import the table with zarbet import --map 'HEADER=precipitation_total' "
            "(HEADER the column's header)";
    }
    return text;
}

}  // namespace

// A rate column that never falls but in rare drops, and rises in most
// records with rain, is a running gauge total. One that falls only to near
// 0, at most once a day and at about the same clock time, is a running
// total reset each day (a home station's rain since midnight).
void position_checks::check_rate_column(const met_table& met, int nlines, bool snow)
{
    const met_config& config = *config_;
    if (!((snow ? config.prcp2_flag : config.prcp_flag) == "1")) return;
    const int col = snow ? config.col(quantity::precip2_rate) : config.col(quantity::precip_rate);
    if (col < 1 || col > config.mxcol) return;
    const bool minute_column = config.col(quantity::minute) != absent_col;
    const rate_survey survey =
        survey_rates(met, nlines, snow ? met_col::precip2 : met_col::precip, minute_column);
    if (survey.rises < 3 || survey.held < survey.rises) return;
    const bool never_falls = 10 * survey.falls <= survey.rises;
    const bool daily = resets_daily(survey, met, nlines, minute_column);
    if (!daily && !never_falls) return;
    diag_->warn(*path_, record_line(survey.first_rise),
                running_total_text(survey, daily, snow, col, station_, config));
}

void check_site_longitude(diagnostics& diag, const text_reader& raw, const position_site& site,
                          long line)
{
    const double offset = site.timeoffset;
    // West longitudes are negative, so a correct pair has a negative product: -90 degrees with 6
    // hours passes, 90 with 6 goes on. A zero or NaN in either value also ends the check here.
    if (!(offset * site.mlong > 0.0) || !diag.wanted()) return;
    // GMT minus local time is about the longitude west over 15 degrees.
    const auto near_offset = [&](double lon) { return std::fabs(-lon / 15.0 - offset) <= 1.5; };
    std::string text = station_text(site.station) + ": the site line's longitude " +
                       degrees_text(site.mlong) + " and GMT-LOCAL_TIME " + shortest_text(offset) +
                       " have the same sign; GMT-LOCAL_TIME is GMT minus local time, about " +
                       shortest_text(std::round(-site.mlong / 15.0) + 0.0) +
                       " hours at that longitude";
    // A swap is tried before a flipped sign and wins if both fit. Latitude -105, longitude 40 and
    // offset 7 suggest a swap, since 105 / 15 = 7; latitude 40, longitude 105 and offset 7 suggest
    // a flipped sign. If neither fits, the warning goes out without a guess.
    if (std::fabs(site.lat) <= 180.0 && near_offset(site.lat)) {
        text += "; the latitude " + degrees_text(site.lat) +
                " would fit as the longitude: are latitude and longitude swapped?";
    } else if (near_offset(-site.mlong)) {
        text += "; the longitude " + degrees_text(-site.mlong) +
                " would fit: is its sign flipped (east is positive)?";
    }
    diag.warn(raw.path(), line, text);
}

}  // namespace zarbet
