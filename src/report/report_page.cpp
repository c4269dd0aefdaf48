/*
 * Builds the quick-look page from a finished quick_look and writes it in pieces: the head with the
 * index, then one section for each station_report, then the closing tags. write_report_page drives
 * this with a single html_out that it reuses from piece to piece. Index rows come from the
 * position_index entries and are first turned into finished cell texts, because the choice of
 * columns depends on comparing those texts. The id written by put_station_head and the link
 * written by index_cells must be spelled alike, or the index leads nowhere.
 */
#include "report/report_page.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

#include "report/dates.hpp"
#include "report/fingerprint.hpp"
#include "report/html_out.hpp"
#include "report/mean_day.hpp"
#include "report/page_css.hpp"
#include "report/panel.hpp"
#include "report/panel_table.hpp"
#include "report/station_text.hpp"
#include "report/time_axis.hpp"

namespace zarbet {

namespace {

using namespace page_parts;

// The time step as the shortest text that reads back to it.
void put_hours(html_out& h, double hours)
{
    // The shortest text of a double has at most 24 characters, so 32 bytes cannot run out and the
    // error code in r goes unchecked. A step of 0.5 gives "0.5 h", 1.0 gives "1 h".
    char b[32];
    const auto r = std::to_chars(b, b + sizeof b, hours);
    h.raw(std::string_view(b, static_cast<std::size_t>(r.ptr - b))).raw(" h");
}

// GMT-LOCAL_TIME and what it makes of the records' clock.
void put_time_zone(html_out& h, double offset)
{
    h.raw("GMT-LOCAL_TIME ");
    put_hours(h, offset);
    h.raw(" (the records&#39; clock is ");
    if (offset == 0.0) {
        h.raw("GMT)");
        return;
    }
    // The offset is GMT minus local time, so local time is GMT minus the offset: 5 reads "GMT − 5
    // h" and -1 reads "GMT + 1 h". The sign is in the words, hence the absolute value next.
    h.raw(offset > 0.0 ? "GMT \u2212 " : "GMT + ");
    put_hours(h, std::fabs(offset));
    h.raw(")");
}

void put_station_head(html_out& h, const station_report& s, const report_context& ctx)
{
    h.raw("<section class=\"station\" id=\"position-").integer(s.position);
    h.raw("\" data-station=\"").integer(s.site.station).raw("\"><h2>Station ");
    h.integer(s.site.station).raw("</h2><p class=\"site\">Data position ").integer(s.position);
    h.raw(" &middot; latitude ").num(s.site.lat, 3).raw("&deg;, longitude ");
    h.num(s.site.mlong, 3).raw("&deg;, elevation ").num(s.site.elev, 1).raw(" m &middot; ");
    if (s.count > 0) {
        put_date_time(h, s.first);
        h.raw(" to ");
        put_date_time(h, s.last);
        h.raw(" &middot; ");
    }
    h.raw("time step ");
    put_hours(h, ctx.time_step);
    h.raw(" &middot; ").integer(s.count).raw(s.count == 1 ? " record" : " records");
    h.raw(" &middot; <span class=\"tz\">");
    put_time_zone(h, ctx.time_offset);
    h.raw("</span>");
    if (s.gap_records > 0) {
        h.raw(" &middot; synthesised gap ");
        put_date_time(h, s.gap_from);
        h.raw(" to ");
        put_date_time(h, s.gap_to);
        h.raw(" (").integer(s.gap_records).raw(s.gap_records == 1 ? " record)" : " records)");
    }
    h.raw("</p>");
}

// The warnings zarbet gave for the position, as standard error has them.
void put_warnings(html_out& h, const std::vector<std::string>& lines, long long dropped,
                  std::string_view what)
{
    if (lines.empty()) return;
    h.raw("<div class=\"warnings\"><h3>").text(what).raw("</h3><ul>");
    for (const std::string& w : lines) h.raw("<li>").text(w).raw("</li>");
    h.raw("</ul>");
    if (dropped > 0) h.raw("<p>").integer(dropped).raw(" more on standard error.</p>");
    h.raw("</div>");
}

// Writes one section from opening to closing tag. A position without buckets gets a sentence in
// place of the panels, so the panel functions are not called with nothing to draw; the log is
// written in both cases.
void put_station(html_out& h, const station_report& s, const report_context& ctx)
{
    put_station_head(h, s, ctx);
    put_warnings(h, s.warnings, s.warnings_dropped, "Warnings");
    put_provenance(h, s);
    if (s.nbuckets > 0) {
        // The panels of a position share one time axis, so it is drawn once into its own buffer
        // and its text is handed to each put_panel call.
        html_out axis;
        put_time_axis(axis, s, pick_time_unit(s));
        h.raw("<div class=\"panels\">");
        if (ctx.time_step >= 24.0) {
            // A day per record has no hours to average.
            h.raw("<div class=\"panel note\" data-panel=\"mean-day\"><p>The records are daily ");
            h.raw("or coarser: there is no mean day by hour; the clock cannot be checked ");
            h.raw("against the sun.</p></div>");
        } else {
            put_mean_day(h, s);
        }
        put_fingerprint(h, s);
        for (const panel_def& p : panels) {
            if (p.snow && !s.any_snow) continue;
            put_panel(h, s, p, axis.str());
        }
        h.raw("</div>");
    } else {
        h.raw("<p>The block has no records.</p>");
    }
    put_log(h, s, ctx.log_file);
    h.raw("</section>\n");
}

// A share in whole percent; "&lt;1" for a little.
void put_share(html_out& h, double share)
{
    // Written as a negated test so that a NaN share also lands here and reads 0. A share of 0.004
    // would round to 0 and is shown as below 1 instead, while 0.25 reads 25.
    if (!(share > 0.0)) {
        h.raw("0");
    } else if (share < 0.005) {
        h.raw("&lt;1");
    } else {
        h.num(100.0 * share, 0);
    }
}

// The cells of a line of the index, and the columns they are in.
enum index_column : std::uint8_t {
    // The enumerators serve as indexes into index_line and into the shown flags, and give the
    // order of the cells. ix_shares is 6, so with n index_columns their cells take 6 to 5 + n and
    // ix_replaced is 6 + n: a new quantity moves the later columns by itself. A new fixed column
    // also needs its head in put_index_head.
    ix_position,
    ix_station,
    ix_attention,
    ix_period,
    ix_records,
    ix_warnings,
    ix_shares,  // one per index_columns
    ix_replaced = ix_shares + index_columns.size(),
    ix_night,
    ix_longest,
    ix_stretches,
    n_index_columns
};

struct index_cell {
    std::string html;
    bool flag = false;
};
using index_line = std::array<index_cell, n_index_columns>;

// A share of the key quantities that is worth a look.
constexpr double attention_flag = 0.01;

// The length is given in hours: 10 records at a step of 3 read 30 h. A stretch as long as the
// block gets no dates, as they would be those of the whole period.
void put_stretch(html_out& h, const long_stretch& st, const position_index& e, double step)
{
    h.raw("<span class=\"stretch\">").text(title(st.col));
    h.raw(st.defaulted ? " defaulted " : " unchanged ");
    if (st.records == e.count) {
        // A column the raw file lacks, or a sensor stuck for good.
        h.raw("throughout</span>");
        return;
    }
    put_date(h, st.from);
    h.raw(" to ");
    put_date(h, st.to);
    h.raw(" (").num(static_cast<double>(st.records) * step, 0).raw(" h)</span>");
}

// Renders one entry of the index. The cells share one buffer: whatever was put in h since the last
// call of cell becomes that call's column, and the buffer is emptied. Each write must therefore
// stay directly before its own cell call.
index_line index_cells(const position_index& e, double step)
{
    index_line line;
    html_out h;
    const auto cell = [&](index_column c, bool flag) {
        line[c].html = h.str();
        line[c].flag = flag;
        h.clear();
    };
    if (e.shown) h.raw("<a href=\"#position-").integer(e.position).raw("\">");
    h.integer(e.position);
    if (e.shown) h.raw("</a>");
    cell(ix_position, false);
    h.integer(e.station);
    cell(ix_station, false);
    const double attention = e.attention();
    // To a tenth below 10 %: the order is read from it.
    if (attention > 0.0 && attention < 0.1) {
        // 0.034 reads 3.4 here, where whole percent would show it equal to 0.031. For 0, and from
        // 0.1 on, put_share writes whole percent.
        h.num(100.0 * attention, 1);
    } else {
        put_share(h, attention);
    }
    cell(ix_attention, attention >= attention_flag);
    if (e.count > 0) {
        put_date(h, e.first);
        h.raw(" to ");
        put_date(h, e.last);
    }
    cell(ix_period, false);
    h.integer(e.count);
    cell(ix_records, false);
    h.integer(e.warnings);
    cell(ix_warnings, false);
    for (std::size_t k = 0; k < index_columns.size(); ++k) {
        const met_col c = index_columns[k];
        // The place of c in key_columns, or their size if c is not among them. That second case
        // selects the plain count below: 12 of 48 records not observed give 0.25, and an empty
        // block gives 0 instead of a division by zero.
        const auto key = static_cast<std::size_t>(
            std::find(key_columns.begin(), key_columns.end(), c) - key_columns.begin());
        const double share =
            key < key_columns.size() ? e.key_share(key)
            : e.count > 0 ? static_cast<double>(e.not_observed[k]) / static_cast<double>(e.count)
                          : 0.0;
        put_share(h, share);
        cell(static_cast<index_column>(ix_shares + k), false);
    }
    h.integer(e.replaced);
    cell(ix_replaced, e.replaced > 0);
    h.integer(e.night_rule);
    cell(ix_night, false);
    // 24 hourly records make exactly 24 h and are not flagged; 25 are. A single record is no run,
    // so it gets no text.
    const double hours = static_cast<double>(e.longest.records()) * step;
    if (e.longest.records() > 1) h.text(title(e.longest.col)).raw(" ").num(hours, 0).raw(" h");
    cell(ix_longest, hours > 24.0);
    for (const long_stretch& st : e.stretches) {
        if (h.size() > 0) h.raw("; ");
        put_stretch(h, st, e, step);
    }
    if (e.stretches_dropped > 0) h.raw("; ").integer(e.stretches_dropped).raw(" more");
    cell(ix_stretches, !e.stretches.empty());
    return line;
}

// heads holds only the fixed columns, in enum order; the names of the share columns come from
// index_columns. Past the shares the index is shifted back by their number n, so ix_replaced, 6 +
// n, finds heads[6].
void put_index_head(html_out& h, const std::array<bool, n_index_columns>& shown)
{
    constexpr std::array<std::string_view, n_index_columns - index_columns.size()> heads{
        "position",
        "station",
        "key % not obs.",
        "period",
        "records",
        "warnings",
        "replaced by a range rule",
        "STot set to 0 at night",
        "longest unchanged",
        "longer than a day: unchanged or defaulted"};
    h.raw("<thead><tr>");
    for (int c = 0; c < n_index_columns; ++c) {
        if (!shown[static_cast<std::size_t>(c)]) continue;
        h.raw("<th>");
        if (c >= ix_shares && c < ix_replaced) {
            h.text(title(index_columns[static_cast<std::size_t>(c - ix_shares)]));
            h.raw(" % not obs.");
        } else {
            h.raw(heads[static_cast<std::size_t>(c < ix_shares ? c : c - index_columns.size())]);
        }
        h.raw("</th>");
    }
    h.raw("</tr></thead>");
}

// The index of every position written, shown or not: the positions whose
// key quantities are least observed first (in file order among equals);
// a column that reads the same for every position is left out.
void put_index(html_out& h, const quick_look& q)
{
    const std::vector<position_index>& all = q.index();
    if (all.empty()) return;
    std::vector<std::size_t> order(all.size());
    std::vector<double> attention(all.size());
    for (std::size_t k = 0; k < all.size(); ++k) {
        order[k] = k;
        attention[k] = all[k].attention();
    }
    // The sort must be stable: positions with equal shares keep the file order that the text below
    // the table promises.
    std::stable_sort(order.begin(), order.end(), [&attention](std::size_t a, std::size_t b) {
        return attention[a] > attention[b];
    });
    std::vector<index_line> lines;
    lines.reserve(all.size());
    for (const std::size_t k : order) lines.push_back(index_cells(all[k], q.time_step()));
    std::array<bool, n_index_columns> shown{};
    for (std::size_t c = 0; c < n_index_columns; ++c) {
        // Position and station stay in any case, and a lone row, with nothing to differ from,
        // shows all its columns. Otherwise a column is shown once one cell's text differs from the
        // first row's; the flags are not compared.
        shown[c] = c <= ix_station || lines.size() == 1;
        for (const index_line& l : lines) {
            if (l[c].html != lines[0][c].html) shown[c] = true;
        }
    }
    h.raw("<details class=\"index\" open=\"\"><summary>Index of the ");
    h.integer(static_cast<long long>(all.size()));
    h.raw(all.size() == 1 ? " data position" : " data positions");
    h.raw(
        ", the least observed first</summary><div class=\"index-scroll\"><table class=\"index\">");
    put_index_head(h, shown);
    h.raw("<tbody>");
    // lines is already in sorted order while all is not, so row k belongs to all[order[k]].
    for (std::size_t k = 0; k < lines.size(); ++k) {
        h.raw("<tr data-position=\"").integer(all[order[k]].position).raw("\">");
        for (std::size_t c = 0; c < n_index_columns; ++c) {
            if (!shown[c]) continue;
            h.raw("<td").raw(lines[k][c].flag ? " class=\"flag\">" : ">");
            h.raw(lines[k][c].html).raw("</td>");
        }
        h.raw("</tr>");
    }
    h.raw(
        "</tbody></table></div><p class=\"key\">Positions in order of key % not obs.: the share ");
    h.raw("of the values ");
    h.raw("of ATemp, RH, WnSp, Prec and STot that are not observed (their mean; a value ");
    h.raw("derived from observed ones, such as RH from the dew point or Prec from a gauge&#39;s ");
    h.raw("totals, counts as observed, and STot counts only with the sun above the horizon), ");
    h.raw("then in file order. Per quantity the share not observed; values a range ");
    h.raw("rule replaced (code r) and short-wave the night rule set to 0, apart; the longest run ");
    h.raw("of one unchanged observed value, and every run of an unchanged or defaulted value ");
    h.raw("longer than a day with its dates. Marked: what is worth a look. A column that reads ");
    h.raw("the same for every position is omitted. A position links to its section when the ");
    h.raw("page has one.</p></details>");
}

// The head with the style sheet, and the page's header: the files, the
// positions shown and left out, the warnings about the run as a whole and
// the index.
void put_page_head(html_out& h, const quick_look& q, const report_context& ctx)
{
    h.raw("<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"/>");
    h.raw("<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"/>");
    h.raw("<title>zarbet quick look: ").text(ctx.met_file).raw("</title><style>");
    h.raw(page_css).raw("</style></head>\n<body><header><h1>zarbet quick look</h1><p>Met file ");
    h.raw("<code>").text(ctx.met_file).raw("</code>, log <code>").text(ctx.log_file);
    h.raw("</code>: ").integer(static_cast<long long>(q.stations().size()));
    h.raw(q.stations().size() == 1 ? " data position" : " data positions").raw(" shown.</p>");
    if (q.left_out() > 0) {
        h.raw("<p class=\"left-out\">").integer(q.left_out());
        h.raw(q.left_out() == 1 ? " data position" : " data positions");
        h.raw(" of the met file left out: the page shows the first ").integer(q.limit());
        h.raw(" (--report-stations); the index lists them all.</p>");
    }
    put_warnings(h, q.run_warnings(), 0, "Warnings about the run as a whole");
    put_index(h, q);
    h.raw("</header>\n");
}

}  // namespace

void write_report_page(text_writer& out, const quick_look& q, const report_context& ctx)
{
    html_out h;
    put_page_head(h, q, ctx);
    out.write(h.str());
    // One section at a time: the page is never held whole.
    for (const station_report& s : q.stations()) {
        // Clearing comes first because h still holds the head, or the section before, which is
        // already written; without it that text would go out again.
        h.clear();
        put_station(h, s, ctx);
        out.write(h.str());
    }
    out.write("</body></html>\n");
}

}  // namespace zarbet
