/*
 * Writes two HTML pieces of a station section: the table of provenance codes and the log messages.
 * put_provenance calls its helpers in page order and they share open tags: the details element
 * opened by put_counts_summary is closed by put_counts_key, and the table opened by
 * put_counts_head is closed by put_provenance itself. Moving or skipping one of these calls leaves
 * the page unbalanced.
 */
#include "report/station_text.hpp"

#include <algorithm>

#include "report/code_meanings.hpp"

namespace zarbet::page_parts {

namespace {

// Here c counts from 0 among the coded columns, while met_col_at counts among all columns, hence
// the shift by prov_first.
met_col coded_column(int c) noexcept
{
    return met_col_at(c + number(prov_first));
}

void put_code(html_out& h, int slot)
{
    // The array has no terminating zero, so the view is given its length.
    const char c[1] = {code_char(prov_codes[static_cast<std::size_t>(slot)])};
    h.text(std::string_view(c, 1));
}

void put_counts_summary(html_out& h, const station_report& s)
{
    // Counted ahead of the table because the summary line and the open attribute come before it in
    // the page: 8 rows stay open, 9 are folded.
    int coded_rows = 0;
    for (int c = 0; c < prov_ncol; ++c) {
        if (s.not_observed(coded_column(c)) != 0) ++coded_rows;
    }
    constexpr int fold_after = 8;
    h.raw("<details class=\"prov\"").raw(coded_rows <= fold_after ? " open=\"\"" : "");
    h.raw("><summary>Where the values came from: ");
    if (coded_rows == 0) {
        h.raw("all observed");
    } else {
        h.integer(coded_rows).raw(" of ").integer(prov_ncol);
        h.raw(" columns hold values that are not observed");
    }
    h.raw("</summary>");
}

void put_counts_head(html_out& h)
{
    h.raw("<table class=\"prov\"><thead><tr><th>column</th>");
    for (int k = 0; k < ncode_slots; ++k) {
        h.raw("<th title=\"").text(code_meanings[static_cast<std::size_t>(k)]).raw("\">");
        put_code(h, k);
        h.raw("</th>");
    }
    h.raw("</tr></thead><tbody>");
}

// The k-th coded column's counts per code; a count of 0 is left blank.
void put_counts_row(html_out& h, const station_report& s, int c)
{
    h.raw("<tr><td>").text(title(coded_column(c))).raw("</td>");
    // The cells follow the slot order of put_counts_head; the two loops must stay alike or counts
    // land under the wrong code.
    for (int k = 0; k < ncode_slots; ++k) {
        const long long n = s.code_count(c, k);
        h.raw("<td>");
        if (n != 0) h.integer(n);
        h.raw("</td>");
    }
    h.raw("</tr>");
}

// The line under the table: the columns left out of it, and the key.
void put_counts_key(html_out& h, int all_observed, bool table)
{
    h.raw("<p class=\"key\">");
    // When this holds the caller has written no table, so the key of codes below is left out as
    // well.
    if (all_observed == prov_ncol) {
        h.raw("Every value of the block is observed.");
    } else if (all_observed > 0) {
        h.raw("Every value of the other ").integer(all_observed).raw(" columns is observed. ");
    }
    if (table) {
        h.raw("Records per code: ");
        for (int k = 0; k < ncode_slots; ++k) {
            h.raw("<b>");
            put_code(h, k);
            h.raw("</b> ").text(code_meanings[static_cast<std::size_t>(k)]);
            h.raw(k + 1 < ncode_slots ? "; " : ".");
        }
    }
    h.raw("</p></details>");
}

}  // namespace

void put_provenance(html_out& h, const station_report& s)
{
    put_counts_summary(h, s);
    int all_observed = 0;
    bool table = false;
    for (int c = 0; c < prov_ncol; ++c) {
        if (s.not_observed(coded_column(c)) == 0) {
            ++all_observed;
            continue;
        }
        // The head waits for the first column with something to show, so a fully observed block
        // gets no empty table.
        if (!table) put_counts_head(h);
        table = true;
        put_counts_row(h, s, c);
    }
    if (table) h.raw("</tbody></table>");
    put_counts_key(h, all_observed, table);
}

void put_log(html_out& h, const station_report& s, std::string_view log_file)
{
    const std::string& text = s.log.text;
    // An empty text with bytes dropped still goes on, so that the reader is pointed to the log
    // file.
    if (text.empty() && s.log.dropped == 0) {
        h.raw("<p class=\"log\">No log messages.</p>");
        return;
    }
    const long long lines = std::count(text.begin(), text.end(), '\n');
    constexpr long long fold_after = 8;
    // A cut log folds even when short: 3 lines with bytes dropped read "3 lines shown".
    const bool fold = lines > fold_after || s.log.dropped > 0;
    if (fold) {
        h.raw("<details class=\"log\"><summary>Log messages (").integer(lines);
        h.raw(lines == 1 ? " line" : " lines").raw(s.log.dropped > 0 ? " shown" : "");
        h.raw(")</summary>");
    } else {
        h.raw("<div class=\"log\"><h3>Log messages</h3>");
    }
    h.raw("<pre>").text(text).raw("</pre>");
    if (s.log.dropped > 0) {
        h.raw("<p>").integer(static_cast<long long>(s.log.dropped));
        h.raw(" more bytes of messages are in the log file ").text(log_file).raw(".</p>");
    }
    // Must test the same flag as the opening tag above.
    h.raw(fold ? "</details>" : "</div>");
}

}  // namespace zarbet::page_parts
