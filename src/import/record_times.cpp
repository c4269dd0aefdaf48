/*
 * Works out what each table's time stamps stand for and how many minutes its records must move to
 * sit at the middle of their intervals. A tally is filled per table while its used quantity
 * columns get their meanings; it then becomes a shift with a line of text or, when columns
 * disagree, a problem in context.found. The tables' shifts are compared last, because one shift is
 * returned for them all. Columns must already be assigned to their slots, and the time axis and
 * the stations' sun data must be ready.
 */
#include "import/record_times.hpp"

#include <cmath>
#include <optional>
#include <string>

#include "import/import_stop.hpp"

namespace zarbet::import {

namespace {

// What the radiation tells over a table's stations: the mean shift of the
// short-wave's day from the sun's, when some station tells one.
std::optional<double> sun_shift_of(const std::vector<station>& stations, std::size_t table,
                                   std::int64_t step)
{
    // Each station that tells a shift counts once, whatever its number of rows: 28 and 32 minutes
    // give 30. With no such station the result is empty rather than 0, which would read as a
    // measured shift of nothing.
    double shift_sum = 0.0;
    int shifts = 0;
    for (const station& st : stations) {
        if (st.table != static_cast<int>(table)) continue;
        if (const std::optional<double> m = st.sun.mean_shift(step)) {
            shift_sum += *m;
            ++shifts;
        }
    }
    if (shifts == 0) return std::nullopt;
    return shift_sum / shifts;
}

std::string minutes_text(double m)
{
    // The sign goes into the word and the size into the number, so -29.6 reads "30 minutes
    // before". The caller's sentence goes on with "the sun's".
    const long r = std::lround(std::fabs(m));
    return std::to_string(r) + (r == 1 ? " minute " : " minutes ") + (m < 0.0 ? "before" : "after");
}

bool same_header(std::string_view a, std::string_view b)
{
    // The column lookup and the check of --stamps names in tell_stamps both compare through here,
    // so they agree on which header a name fits.
    return a == b || normalized(a) == normalized(b);
}

// How a table's stamps were told, over its columns.
struct stamps_told {
    std::optional<double> sun_shift;  // of the short-wave's day from the sun's
    bool has_sun = false;             // the table has an observed short-wave
    // Each flag means that at least one used column was told this way; several can be set for one
    // table, and the text functions choose by their own order.
    bool by_option = false, by_row = false, by_radiation = false;
    stamp_meaning interval = stamp_meaning::unset;  // of the columns not instants
    bool conflict = false;
    std::string conflict_cols;
};

// What the stamps of column c stand for, and how that was told.
stamp_meaning meaning_of_column(const import_request& request, stamp_meaning table_meaning,
                                stamp_meaning by_sun, table_column& c, stamps_told& told)
{
    stamp_meaning m = stamp_meaning::unset;
    // The loop does not stop at a match, so the last --stamps entry for a column wins. Each later
    // source is tried only while the meaning is still unset.
    for (const column_stamps& cs : request.stamps) {
        if (!cs.header.empty() && same_header(cs.header, c.header)) {
            m = meaning_of_word(cs.meaning);
            c.meaning_told = "--stamps for the column";
        }
    }
    if (m == stamp_meaning::unset && table_meaning != stamp_meaning::unset) {
        m = table_meaning;
        c.meaning_told = "--stamps";
    }
    if (m == stamp_meaning::unset && !c.processing.empty()) {
        m = meaning_of_processing(c.processing);
        if (m != stamp_meaning::unset) {
            c.meaning_told = "processing " + c.processing;
            told.by_row = true;
        }
    }
    // The sun's evidence is applied only to averaged or summed quantities; another column without
    // a word from --stamps or the processing row stays an instant.
    if (m == stamp_meaning::unset && by_sun != stamp_meaning::unset && averaged_or_summed(c.what)) {
        m = by_sun;
        c.meaning_told = "the radiation";
        told.by_radiation = true;
    }
    // rfind from position 0 tests for a prefix, so it accepts both "--stamps" and "--stamps for
    // the column". The flag stays set once any column has set it.
    told.by_option = told.by_option || c.meaning_told.rfind("--stamps", 0) == 0;
    return m == stamp_meaning::unset ? stamp_meaning::instant : m;
}

// The meaning of each used quantity column of a table.
void tell_columns(const import_request& request, std::int64_t step, table_layout& t,
                  stamps_told& told)
{
    const stamp_meaning by_sun =
        told.sun_shift ? meaning_of_shift(*told.sun_shift, step) : stamp_meaning::unset;
    stamp_meaning table_meaning = stamp_meaning::unset;
    for (const column_stamps& cs : request.stamps) {
        if (cs.header.empty()) table_meaning = meaning_of_word(cs.meaning);
    }
    for (table_column& c : t.columns) {
        // A column that is not used gets no meaning, so it cannot raise a conflict with those that
        // are written.
        if (!c.used || !is_quantity(c.what)) continue;
        const stamp_meaning m = meaning_of_column(request, table_meaning, by_sun, c, told);
        c.meaning = m;
        // Instants do not count as a disagreement: they move along with the record. Only two
        // different interval meanings, such as end in one column and start in another, set the
        // conflict.
        if (m == stamp_meaning::instant) continue;
        if (told.interval != stamp_meaning::unset && told.interval != m) told.conflict = true;
        // Holds the latest interval meaning, which is read only when there is no conflict and so
        // is the same for all interval columns. The list of names takes in every interval column,
        // since it is not yet known whether a later one will differ.
        told.interval = m;
        told.conflict_cols += (told.conflict_cols.empty() ? "" : ", ") + quoted_text(c.header) +
                              " (" + std::string(word_of(m)) + ")";
    }
}

// "instants (how told)".
std::string instants_text(const stamps_told& told)
{
    std::string line = "instants";
    if (told.by_option) {
        line += " (--stamps)";
    } else if (told.by_row) {
        line += " (the processing row)";
    } else if (told.sun_shift) {
        // Reached when a shift was measured but made no used column an interval; the figure is
        // shown so that the user can judge it.
        line += " (the short-wave radiation's mean day is centred " +
                minutes_text(*told.sun_shift) + " the sun's)";
    } else if (told.has_sun) {
        line += " (the short-wave radiation has fewer than two full sunny days to tell)";
    } else {
        line += " (no processing row, no observed short-wave radiation)";
    }
    if (!told.by_option) line += "; --stamps end, start or middle tells otherwise";
    return line;
}

// The instants among a table's columns moved with a record, by number.
std::string moved_instants(const table_layout& t)
{
    std::string instants;
    for (std::size_t k = 0; k < t.columns.size(); ++k) {
        const table_column& c = t.columns[k];
        // Columns are numbered from 1 for the reader. A comma appears only from the second number
        // on, so its presence decides between "column 3" and "columns 3, 5".
        if (c.used && is_quantity(c.what) && c.meaning == stamp_meaning::instant)
            instants += (instants.empty() ? "" : ", ") + std::to_string(k + 1);
    }
    if (instants.empty()) return {};
    return ", and the instants (column" +
           std::string(instants.find(',') == std::string::npos ? " " : "s ") + instants +
           ") moved by half a step with it";
}

// "the ends of 60-minute intervals (how told); each record is written ...".
std::string intervals_text(const stamps_told& told, std::int64_t step, const table_state& ts)
{
    // Called only with an interval meaning set, so what is neither middle nor end is a start.
    std::string line = told.interval == stamp_meaning::middle ? "the middles of "
                       : told.interval == stamp_meaning::end  ? "the ends of "
                                                              : "the starts of ";
    line += std::to_string(step) + "-minute intervals";
    if (told.by_radiation) {
        line +=
            " for the radiation and precipitation (the short-wave radiation's mean day is "
            "centred " +
            minutes_text(told.sun_shift.value_or(0.0)) + " the sun's)";
    } else if (told.by_row) {
        line += told.by_option ? " (the processing row and --stamps)" : " (the processing row)";
    } else {
        line += " (--stamps)";
    }
    // ts.shift must be set before this text is built. A shift of -30 reads "30 minutes earlier";
    // with 0 the records stay at their stamps and nothing is said of moving.
    if (ts.shift != 0) {
        const std::int64_t a = ts.shift < 0 ? -ts.shift : ts.shift;
        line += "; each record is written at its intervals' middle, " + std::to_string(a) +
                " minutes " + (ts.shift < 0 ? "earlier" : "later") + moved_instants(ts.layout);
    }
    return line;
}

// Stamps put on the step, for the column table.
std::string moved_line(const table_state& ts)
{
    // Equal bounds are written once: 2 and 2 give "by 2 minutes", 1 and 4 give "by 1 to 4
    // minutes".
    const int lo = ts.phase.least_move, hi = ts.phase.most_move;
    return "  " + std::to_string(ts.phase.moved) + " stamp" + (ts.phase.moved == 1 ? "" : "s") +
           " off the time step put on it, by " +
           (lo == hi ? std::to_string(lo) : std::to_string(lo) + " to " + std::to_string(hi)) +
           (hi == 1 ? " minute" : " minutes") + " (within a tenth of the step)\n";
}

void tell_stamps_of(const import_context& context, const time_axis& axis,
                    const std::vector<station>& stations, std::size_t table, table_state& ts)
{
    // Daily records take no shift from --stamps or the sun, so ts.shift is left as it was.
    if (axis.daily) {
        // A daily record stands for its day, as a mean over it.
        if (!context.request.stamps.empty()) {
            ts.stamps_line =
                "  stamps: dates, each record stands for its whole day; --stamps is "
                "not used\n";
        }
        return;
    }
    table_layout& t = ts.layout;
    stamps_told told;
    told.sun_shift = sun_shift_of(stations, table, axis.step);
    // A slot holds -1 when no column feeds it. Both sun fields are filled before tell_columns,
    // which reads the shift to judge the columns.
    told.has_sun = t.slot_column[static_cast<std::size_t>(slot::shortwave_global)] >= 0;
    tell_columns(context.request, axis.step, t, told);
    if (told.conflict) {
        context.found.add(problem::table,
                          t.path +
                              ": the stamps are told as different places in the intervals "
                              "of " +
                              told.conflict_cols +
                              ", and a record is written at one time; give --stamps for the "
                              "table or for each column",
                          true);
        // Leaves before a shift or a stamps line is set, as no single offset would fit all the
        // columns.
        return;
    }
    ts.shift = middle_offset(told.interval, axis.step);
    ts.stamps_line = "  stamps: " +
                     (told.interval == stamp_meaning::unset ? instants_text(told)
                                                            : intervals_text(told, axis.step, ts)) +
                     "\n";
    if (axis.on_phase && ts.phase.moved > 0) ts.stamps_line += moved_line(ts);
}

}  // namespace

std::int64_t tell_stamps(const import_context& context, const time_axis& axis,
                         std::vector<table_state>& tables, const std::vector<station>& stations)
{
    for (const column_stamps& cs : context.request.stamps) {
        // A named column is looked for only when there is a single table; an entry with an empty
        // header speaks for the whole table and has no column to find.
        if (cs.header.empty() || tables.size() != 1) continue;
        bool found = false;
        for (const table_column& c : tables.front().layout.columns) {
            found = found || same_header(c.header, cs.header);
        }
        if (!found) {
            stop_import_usage("option --stamps: no column " + quoted_text(cs.header) + " in " +
                              tables.front().layout.path);
        }
    }
    // Every table's shift must be told before the comparison below, which measures each against
    // the first. There must be at least one table.
    for (std::size_t k = 0; k < tables.size(); ++k)
        tell_stamps_of(context, axis, stations, k, tables[k]);
    const std::int64_t shift = tables.front().shift;
    for (const table_state& ts : tables) {
        // If the first table moves by -30 and the second by 0, the second is reported; each
        // further table that differs gets its own problem.
        if (ts.shift == shift) continue;
        context.found.add(problem::table,
                          ts.layout.path + ": its records belong " + std::to_string(ts.shift) +
                              " minutes from its stamps, those of " + tables.front().layout.path +
                              " " + std::to_string(shift) +
                              ", and every position shares one time axis; import them apart",
                          true);
    }
    // The first table's shift is returned even when a mismatch was recorded, so the caller has to
    // look at context.found as well.
    return shift;
}

}  // namespace zarbet::import
