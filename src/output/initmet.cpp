// Initmet mode of met_out: the block of a data position continues the
// matching block of an earlier output met file. The earlier records before
// the first new record stay, the time steps between the two are synthesised,
// and the new records follow.
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "common/calendar.hpp"
#include "common/fixed_edit.hpp"
#include "common/met_global.hpp"
#include "common/missing.hpp"
#include "common/numbers.hpp"
#include "common/run_stop.hpp"
#include "output/met_block.hpp"
#include "output/met_out.hpp"
#include "radiation/module_radiation.hpp"
#include "radiation/record_radiation.hpp"

namespace zarbet {

namespace {

using record = std::array<double, met_ncol>;

struct block_header {
    int nlines1 = 0;  // records announced
    int ncol1 = 0;    // values per record
    double lat = 0.0, mlong = 0.0, elev = 0.0;
    int index = 0;  // station number of the block
    int npos = 0;   // number of positions, repeated in the block written
    double mflag = 0.0, iheight = 0.0;
};

// The text of a fixed field; columns past the end of the line are blanks.
std::string_view field_text(std::string_view line, int start, int w) noexcept
{
    const auto s = static_cast<std::size_t>(start);
    if (s >= line.size()) return {};
    return line.substr(s, static_cast<std::size_t>(w));
}

// The one token of a field; false when the field is blank or holds more.
bool single_token(std::string_view field, std::string_view& token) noexcept
{
    if (!next_token(field, token)) return false;
    std::string_view more;
    return !next_token(field, more);
}

// A header line read by its fixed columns. Every field must hold a number of
// its kind; anything else makes the line unreadable.
bool parse_header(std::string_view line, block_header& h) noexcept
{
    int ints[header_nfields]{};
    double reals[header_nfields]{};
    int col = 0;
    for (int k = 0; k < header_nfields; ++k) {
        const field_edit& e = header_layout[k];
        col += e.blanks;
        std::string_view token;
        if (!single_token(field_text(line, col, e.w), token)) return false;
        col += e.w;
        if (e.d < 0 ? !parse_int(token, ints[k]) : !parse_real(token, reals[k])) return false;
    }
    h.nlines1 = ints[0];
    h.ncol1 = ints[1];
    h.lat = reals[2];
    h.mlong = reals[3];
    h.elev = reals[4];
    h.index = ints[5];
    h.npos = ints[6];
    // Fields 8 and 9 (GMT offset, time step) are read but not used.
    h.mflag = reals[9];
    h.iheight = reals[10];
    return true;
}

// Reads the header, title and units lines of the next block. An unreadable
// header means that the file holds no further block: the rest of the file is
// read past, so that later positions find its end as well.
bool next_header(text_reader& in, block_header& h)
{
    std::string_view line;
    if (!in.read_line(line)) return false;
    if (!parse_header(line, h)) {
        while (in.read_line(line)) {
        }
        return false;
    }
    (void)in.read_line(line);  // title
    (void)in.read_line(line);  // units
    return true;
}

// A line written in the record layout: 258 characters after trailing blanks
// are dropped, with blanks between the fields that are set apart.
bool in_record_layout(std::string_view line) noexcept
{
    while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
    if (line.size() != static_cast<std::size_t>(record_width)) return false;
    std::size_t col = 0;
    for (const field_edit& e : record_layout) {
        for (int b = 0; b < e.blanks; ++b) {
            if (line[col++] != ' ') return false;
        }
        col += static_cast<std::size_t>(e.w);
    }
    return true;
}

// Splits a record-layout line by its columns, so that touching values are
// read apart. A field of blanks or asterisks, or one that is not a number,
// reads as the missing flag.
void split_record(std::string_view line, double flag, double* vals) noexcept
{
    int col = 0;
    for (int k = 0; k < record_nvalues; ++k) {
        const field_edit& e = record_layout[k];
        col += e.blanks;
        const std::string_view f = field_text(line, col, e.w);
        col += e.w;
        std::string_view token;
        double v = flag;
        if (single_token(f, token) && parse_real(token, v)) {
            vals[k] = v;
        } else {
            vals[k] = flag;
        }
    }
}

// Reads one earlier record of ncol1 values into vals (every cell first set
// to flag). A line in the record layout is split by its columns; any other
// record is read in free format, over as many lines as it takes, until the
// values are read, a token is not a number or the file ends. Returns false
// when the file ends before the record.
bool read_record(text_reader& in, int ncol1, double flag, std::vector<double>& vals)
{
    std::fill(vals.begin(), vals.end(), flag);
    std::string_view line;
    if (!in.read_line(line)) return false;
    if (ncol1 == record_nvalues && in_record_layout(line)) {
        split_record(line, flag, vals.data());
        return true;
    }
    int got = 0;
    std::string_view token;
    while (got < ncol1) {
        if (!next_token(line, token)) {
            if (!in.read_line(line)) return true;
            continue;
        }
        double v = 0.0;
        if (!parse_real(token, v)) return true;
        vals[static_cast<std::size_t>(got++)] = v;
    }
    return true;
}

// A new record with the raw run's missing flag replaced by the block's in
// columns 5 to 36; the time columns stay.
void recode_flag(const_met_row row, double run_flag, double flag, met_row rec) noexcept
{
    for (int n = 1; n <= met_ncol; ++n) {
        const met_col c = met_col_at(n);
        rec[c] = c > met_col::minute && is_missing(row[c], run_flag) ? flag : row[c];
    }
}

double decimal_year(const_met_row rec) noexcept
{
    int ndays = 0;
    double t = 0.0;
    met_date(ndays, rec[met_col::year], rec[met_col::day], rec[met_col::hour], rec[met_col::minute],
             t);
    return t;
}

// Number of whole time steps strictly between the earlier record e and the
// new record f, from the elapsed days and hours, 0 when negative or not finite.
double gap_steps(const_met_row e, const_met_row f, double timstep) noexcept
{
    const double a_end = day_number(e[met_col::year], e[met_col::day]);
    const double a_new = day_number(f[met_col::year], f[met_col::day]);
    const double dh = (24.0 * (a_new - a_end) + (f[met_col::hour] - e[met_col::hour])) +
                      (f[met_col::minute] - e[met_col::minute]) / 60.0;
    const double steps = std::ceil(dh / timstep - 1e-6) - 1.0;
    if (!std::isfinite(steps) || steps < 0.0) return 0.0;
    return steps;
}

// Carries a day past the end of its year into the following years.
void roll_year(double& year, double& day) noexcept
{
    // Whole four-year cycles first, so that a far day takes few steps.
    const double cycle = year_length(year) + year_length(year + 1.0) + year_length(year + 2.0) +
                         year_length(year + 3.0);
    if (day > cycle) {
        const double k = std::floor((day - 1.0) / cycle);
        day -= cycle * k;
        year += 4.0 * k;
    }
    while (day > year_length(year)) {
        day -= year_length(year);
        year += 1.0;
    }
}

std::string whole_number(double v)
{
    char buf[400];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 0);
    return std::string(buf, r.ptr);
}

// The gap notice: on standard output the second time line has seven blanks
// before DOY, in the log one.
void write_gap_message(const_met_row t1, const_met_row t2, run_files& files)
{
    for (const bool to_log : {false, true}) {
        line_buffer text;
        text.text("Missing met data over 2 days apart. ")
            .text("Filled in parameters except solar and IR are dubious. ")
            .text("Persistance assumed.")
            .newline();
        text.text(" Time 1: Year ").i(5, t1[met_col::year]).text(", DOY ").i(4, t1[met_col::day]);
        text.text(", Hour ")
            .i(3, t1[met_col::hour])
            .text(", Minute ")
            .i(3, t1[met_col::minute])
            .newline();
        text.text(" Time 2: Year ")
            .i(5, t2[met_col::year])
            .text(to_log ? ", DOY " : ",       DOY ")
            .i(4, t2[met_col::day]);
        text.text(", Hour ")
            .i(3, t2[met_col::hour])
            .text(", Minute ")
            .i(3, t2[met_col::minute])
            .newline();
        text.newline();
        if (!to_log) {
            console_write(text.view());
        } else if (files.log != nullptr) {
            files.log->write(text.view());
        }
    }
}

// Solar position, short-wave and downwelling infrared of a synthesised record.
void fill_radiation(met_row rec, double flag)
{
    sol_zen(rec[met_col::year], rec[met_col::day], rec[met_col::hour], rec[met_col::minute],
            rec[met_col::zenith], rec[met_col::azimuth]);
    if (rec[met_col::zenith] >= 90.0) {
        rec[met_col::sw_total] = rec[met_col::sw_direct] = rec[met_col::sw_diffuse] =
            rec[met_col::sw_up] = 0.0;
    } else {
        rec[met_col::sw_total] = rec[met_col::sw_direct] = rec[met_col::sw_diffuse] =
            rec[met_col::sw_up] = flag;
        model_shortwave(rec, rec[met_col::zenith], rec[met_col::sw_total], rec[met_col::sw_direct],
                        rec[met_col::sw_diffuse]);
        if (rec[met_col::sw_total] == 0.0) rec[met_col::sw_up] = 0.0;
    }
    model_infrared(rec, rec[met_col::ir_down]);
}

// Type codes and the snow density are carried from the last record, never
// interpolated.
bool is_repeated_code(met_col c) noexcept
{
    return c == met_col::precip_type || c == met_col::precip2_type || c == met_col::low_type ||
           c == met_col::mid_type || c == met_col::high_type || c == met_col::snow_density;
}

// Writes the ngap records between the last kept record and the new record
// first; kept holds nkeep records of 36 values.
void write_gap(const std::vector<double>& kept, long long nkeep, long long ngap,
               const_met_row first, double flag, text_writer& out)
{
    const met_global_block& g = met_global;
    const auto kept_row = [&](long long r) {
        return const_met_row(kept.data() + (r - 1) * met_ncol);
    };
    const const_met_row last = kept_row(nkeep);

    // Repeat start: the kept record one step after the latest one at the
    // same time of day as the last.
    const double tod_last = last[met_col::hour] + last[met_col::minute] / 60.0;
    long long irep0 = 0;
    for (long long j = nkeep - 1; j >= 1; --j) {
        const const_met_row r = kept_row(j);
        if (std::fabs(r[met_col::hour] + r[met_col::minute] / 60.0 - tod_last) <= eps) {
            irep0 = j + 1;
            break;
        }
    }
    long long irep = irep0;

    const double timstep = g.timstep;
    const bool clock_hours =
        std::fabs((timstep - std::trunc(timstep)) * 10.0) <= eps && last[met_col::minute] < 60.0;
    // Every column of the table: the highest raw-column index has nothing to
    // do with which table columns a record holds, and bounding by it would
    // leave the temperature of a narrow raw file missing in every gap.
    const int cmax = met_ncol;
    const double weight_den = static_cast<double>(ngap + 1);
    record values;
    const met_row rec(values.data());
    for (long long j = 1; j <= ngap; ++j) {
        const double dj = static_cast<double>(j);
        values.fill(flag);
        double year = last[met_col::year];
        double day = last[met_col::day];
        double hour = 0.0;
        double minute = 0.0;
        if (clock_hours) {
            hour = last[met_col::hour] + dj * timstep;
            minute = last[met_col::minute];
        } else {
            // Minutes of the day, rounded to 1e-6 minute so that steps of a
            // third of an hour land on whole minutes.
            double t = 60.0 * last[met_col::hour] + last[met_col::minute] + 60.0 * (dj * timstep);
            t = std::round(t * 1e6) / 1e6;
            hour = std::floor(t / 60.0);
            minute = t - 60.0 * hour;
        }
        if (hour >= 24.0) {
            const double days = std::trunc(hour / 24.0);
            day += days;
            hour -= 24.0 * days;
        }
        roll_year(year, day);
        rec[met_col::year] = year;
        rec[met_col::day] = day;
        rec[met_col::hour] = hour;
        rec[met_col::minute] = minute;

        for (int n = number(met_col::pressure); n <= cmax; ++n) {
            const met_col c = met_col_at(n);
            if (c == met_col::zenith || c == met_col::azimuth) continue;
            if (irep != 0) {
                rec[c] = kept_row(irep)[c];
            } else if (is_repeated_code(c)) {
                rec[c] = last[c];
            } else if (is_missing(last[c], flag) || is_missing(first[c], flag)) {
                rec[c] = flag;  // no ramp from or towards a missing value
            } else {
                rec[c] = last[c] + (first[c] - last[c]) * dj / weight_den;
            }
        }
        rec[met_col::snow_depth] = flag;  // snow depth is left to the model

        // Precipitation type from the amount; a fixed 0 C separates snow.
        rec[met_col::precip_type] = std::fabs(rec[met_col::precip]) <= eps
                                        ? 1.0
                                        : (rec[met_col::temperature] <= 0.0 ? 3.0 : 2.0);
        rec[met_col::precip2_type] = std::fabs(rec[met_col::precip2]) <= eps ? 1.0 : 3.0;

        fill_radiation(rec, flag);

        if (irep != 0 && ++irep > nkeep) irep = irep0;
        write_record(out, const_met_row(values.data()));
    }
}

}  // namespace

void met_out_initmet(int n, const met_table& met, run_files& files)
{
    met_global_block& g = met_global;
    if (files.out == nullptr) return;
    text_writer& out = *files.out;
    const int nnew = n < 0 ? 0 : (n > met.rows() ? met.rows() : n);
    const double run_flag = g.mflag;

    // Read the next block; it is continued only when it is this position's,
    // has time columns and holds at least one record.
    block_header h;
    std::vector<double> kept;  // every record read, 36 values each
    long long nread = 0;
    bool continued = false;
    if (files.initmet != nullptr && next_header(*files.initmet, h)) {
        const bool usable = h.nlines1 >= 1 && h.ncol1 >= 4 && h.index == g.vitd_index;
        std::vector<double> vals(static_cast<std::size_t>(std::max(h.ncol1, met_ncol)));
        for (int r = 1; r <= h.nlines1; ++r) {
            if (!read_record(*files.initmet, h.ncol1, h.mflag, vals)) break;
            if (usable) kept.insert(kept.end(), vals.begin(), vals.begin() + met_ncol);
            ++nread;
        }
        continued = usable && nread >= 1;
    }

    if (!continued) {
        write_block_head(out, nnew, g.ndatpos);
        for (int r = 1; r <= nnew; ++r) write_record(out, met.record(r));
        return;
    }

    g.lat = h.lat;
    g.mlong = h.mlong;
    g.elev = h.elev;
    g.mflag = h.mflag;
    g.iheight = h.iheight;
    const double flag = h.mflag;
    const const_met_row last_read(kept.data() + (nread - 1) * met_ncol);

    // Earlier records before the first new record are kept; the gap is
    // counted from the last record of the earlier block.
    long long nkeep = 0;
    double ngap = 0.0;
    record first_values;
    first_values.fill(flag);
    const met_row first(first_values.data());
    if (nnew >= 1) {
        recode_flag(met.record(1), run_flag, flag, first);
        const double t_new = decimal_year(first);
        while (nkeep < nread &&
               decimal_year(const_met_row(kept.data() + nkeep * met_ncol)) < t_new) {
            ++nkeep;
        }
        if (nkeep >= 1) ngap = gap_steps(last_read, first, g.timstep);
    } else {
        nkeep = nread;  // nothing to continue towards: the earlier block stays whole
    }

    const double steps_per_day = std::trunc(24.0 / g.timstep);
    if (ngap >= 1.0) {
        const double ten_years =
            steps_per_day >= 1.0 ? 10.0 * 366.0 * steps_per_day : 10.0 * 366.0 * 24.0 / g.timstep;
        if (ngap > ten_years) {
            stop_with_error("initmet file '" + files.initmet->path() + "': gap of " +
                            whole_number(ngap) + " time steps before the new records of station " +
                            std::to_string(g.vitd_index) + " is longer than ten years");
        }
        // A short time step over a long gap can ask for more records than
        // the six characters of a block's record count can announce.
        constexpr double max_block_records = 999999.0;
        if (static_cast<double>(nkeep) + ngap + static_cast<double>(nnew) > max_block_records) {
            stop_with_error("initmet file '" + files.initmet->path() +
                            "': the gap before the new records of station " +
                            std::to_string(g.vitd_index) +
                            " needs more records than a block holds (999999)");
        }
        if (ngap > std::trunc(2.0 * steps_per_day)) {
            write_gap_message(last_read, first, files);
        }
    }
    const auto ngap_records = static_cast<long long>(ngap);

    write_block_head(out, nkeep + ngap_records + nnew, h.npos);
    for (long long r = 0; r < nkeep; ++r)
        write_record(out, const_met_row(kept.data() + r * met_ncol));
    if (ngap_records >= 1) write_gap(kept, nkeep, ngap_records, first, flag, out);
    record values;
    for (int r = 1; r <= nnew; ++r) {
        recode_flag(met.record(r), run_flag, flag, met_row(values.data()));
        write_record(out, const_met_row(values.data()));
    }
}

}  // namespace zarbet
