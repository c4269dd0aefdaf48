#include "ingest/raw_checks.hpp"

#include <cmath>
#include <string>
#include <string_view>

#include "common/diagnostics.hpp"
#include "common/met_global.hpp"

namespace zarbet {

namespace {

// Quantities that no rule replaces or stops on within these limits, in the
// units of the met table; values outside are kept, and counted.
struct plausible_range {
    met_col col;
    std::string_view what;
    double low, high;
};

constexpr plausible_range plausible[] = {
    {met_col::day, "day of year", 1.0, 366.0},
    {met_col::hour, "hour", 0.0, 24.0},
    {met_col::pressure, "air pressure (mbar)", 300.0, 1100.0},
    {met_col::temperature, "air temperature (C)", -90.0, 60.0},
    {met_col::wind_speed, "wind speed (m/s)", 0.0, 75.0},
    {met_col::precip, "precipitation rate (mm/h)", 0.0, 300.0},
    {met_col::precip2, "snow precipitation rate (mm/h)", 0.0, 300.0},
};

std::string station_text(int station)
{
    return "station " + std::to_string(station);
}

// A line that the count of the first position takes for a record.
bool looks_like_record(std::string_view line) noexcept
{
    const std::size_t first = line.find_first_not_of(' ');
    if (first == std::string_view::npos) return false;
    const char c = line[first];
    return c >= '-' && c <= '9';
}

}  // namespace

position_checks::position_checks(const text_reader& raw, int station, int nlines)
    : active_(warnings_wanted() && met_global.mxcol >= 1), path_(&raw.path()), station_(station)
{
    if (active_ && nlines > 0) record_lines_.assign(static_cast<std::size_t>(nlines), 0);
}

void position_checks::odd_record(const text_reader::read_shape& s, long line, int icnt)
{
    if (++odd_lines_ > 1) return;
    first_odd_line_ = line;
    const int mxcol = met_global.mxcol;
    std::string text = "record " + std::to_string(icnt) + " of " + station_text(station_) +
                       ": the line holds " + std::to_string(s.first_line_numbers) +
                       " numbers, NO_DATA_COLUMNS is " + std::to_string(mxcol);
    if (s.lines > 1) {
        text += "; the record takes numbers from the next " +
                (s.lines == 2 ? std::string("line") : std::to_string(s.lines - 1) + " lines");
    } else {
        text += "; the numbers beyond the first " + std::to_string(mxcol) + " are not read";
    }
    if (s.comma_in_number) {
        text +=
            "; zarbet reads a comma as a separator, so a decimal comma (16,2) makes two "
            "numbers: write a decimal point";
    }
    warn(*path_, line, text);
}

void position_checks::position_read(text_reader& raw, const met_table& met, int nlines,
                                    bool has_header)
{
    if (!active_) return;
    if (odd_lines_ > 1) {
        warn(*path_, first_odd_line_,
             station_text(station_) + ": from this line on " + std::to_string(odd_lines_) +
                 " records in all hold more or fewer numbers on their line than "
                 "NO_DATA_COLUMNS " +
                 std::to_string(met_global.mxcol));
    }

    const double flag = met_global.mflag;
    for (const plausible_range& q : plausible) {
        int count = 0, first = 0;
        double first_value = 0.0;
        for (int i = 1; i <= nlines; ++i) {
            const double v = met(i, q.col);
            if (v >= q.low && v <= q.high) continue;
            if (std::fabs(v - flag) < eps || std::isnan(v)) continue;
            if (count++ == 0) {
                first = i;
                first_value = v;
            }
        }
        if (count == 0) continue;
        warn(*path_, record_lines_[static_cast<std::size_t>(first - 1)],
             station_text(station_) + ": " + std::to_string(count) + " record" +
                 (count > 1 ? "s" : "") + " with " + std::string(q.what) + " outside " +
                 shortest_text(q.low) + " to " + shortest_text(q.high) + ", the first record " +
                 std::to_string(first) + " with " + shortest_text(first_value) +
                 "; the values are kept");
    }

    // Record lines after the last record: with position headers the next
    // position would begin with them.
    std::string_view line;
    if (has_header && raw.peek_line(line) && looks_like_record(line)) {
        warn(*path_, raw.line_number() + 1,
             station_text(station_) + ": a record line follows the " + std::to_string(nlines) +
                 " records of the position (NO_OBSERVATIONS); it is not read as a record");
    }
}

}  // namespace zarbet
