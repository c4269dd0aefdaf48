/*
 * Builds the quick-look page as HTML text and hands it to a writer in pieces. write_report_page
 * sends the head, which includes the index, and then the section of each reported station, reusing
 * one html_out that is cleared between sections. The helpers only append to the html_out they are
 * given, so the order of their calls is the order on the page. Index rows and sections are tied
 * together by the id "position-" plus the position number, which both sides must spell alike.
 */
#include "report/report_page.hpp"

#include <charconv>
#include <cmath>

#include "report/dates.hpp"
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
    // The shortest text of a double takes at most 24 characters, so 32 are enough and the error
    // code of to_chars needs no check. A step of 0.5 gives "0.5 h" and 1.0 gives "1 h".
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
    // The offset is GMT minus local time, so the sign turns round when local time is expressed
    // from GMT: 5 gives "GMT − 5 h" and -2 gives "GMT + 2 h". The sign is in the text already,
    // hence the absolute value below.
    h.raw(offset > 0.0 ? "GMT \u2212 " : "GMT + ");
    put_hours(h, std::fabs(offset));
    h.raw(")");
}

// Opens the section element that put_station closes after the log. The id is the target of the
// links in the index, so it uses the data position and not the station number.
void put_station_head(html_out& h, const station_report& s, const report_context& ctx)
{
    h.raw("<section class=\"station\" id=\"position-").integer(s.position);
    h.raw("\" data-station=\"").integer(s.site.station).raw("\"><h2>Station ");
    h.integer(s.site.station).raw("</h2><p class=\"site\">Data position ").integer(s.position);
    h.raw(" &middot; latitude ").num(s.site.lat, 3).raw("&deg;, longitude ");
    h.num(s.site.mlong, 3).raw("&deg;, elevation ").num(s.site.elev, 1).raw(" m &middot; ");
    // With no records there is no first or last time to show, so the period is left out together
    // with its separator.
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
    h.raw("</span></p>");
}

// The warnings zarbet gave for the position, as standard error has them.
void put_warnings(html_out& h, const std::vector<std::string>& lines, long long dropped,
                  std::string_view what)
{
    // This test comes before the one on dropped, so a count of dropped warnings shows only beneath
    // at least one listed warning.
    if (lines.empty()) return;
    h.raw("<div class=\"warnings\"><h3>").text(what).raw("</h3><ul>");
    for (const std::string& w : lines) h.raw("<li>").text(w).raw("</li>");
    h.raw("</ul>");
    if (dropped > 0) h.raw("<p>").integer(dropped).raw(" more on standard error.</p>");
    h.raw("</div>");
}

void put_station(html_out& h, const station_report& s, const report_context& ctx)
{
    put_station_head(h, s, ctx);
    put_warnings(h, s.warnings, s.warnings_dropped, "Warnings");
    put_provenance(h, s);
    if (s.nbuckets > 0) {
        // The time axis is the same for all panels of a station, so it is drawn once into its own
        // buffer and its text is passed to each panel.
        html_out axis;
        put_time_axis(axis, s, pick_time_unit(s));
        h.raw("<div class=\"panels\">");
        put_mean_day(h, s);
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

// A share of the records in whole percent; "&lt;1" for a few.
void put_share(html_out& h, long long n, long long of)
{
    // Also keeps an empty block, where the total is 0, from dividing by zero below.
    if (n == 0 || of <= 0) {
        h.raw("0");
        return;
    }
    const double pct = 100.0 * static_cast<double>(n) / static_cast<double>(of);
    // Below 0.5 a whole percent would read as 0 and hide that there are some: 1 of 744 is 0.13 and
    // shows as "<1", while 4 of 744 is 0.54 and shows as 1.
    if (pct < 0.5) {
        h.raw("&lt;1");
    } else {
        h.num(pct, 0);
    }
}

// The cells must keep the order of the header cells in put_index, and not_observed must hold one
// count per entry of index_columns, or the values land under the wrong headings.
void put_index_row(html_out& h, const position_index& e, double step)
{
    h.raw("<tr data-position=\"").integer(e.position).raw("\"><td>");
    // Only a position with a section on the page gets a link; the closing tag below repeats the
    // same test.
    if (e.shown) h.raw("<a href=\"#position-").integer(e.position).raw("\">");
    h.integer(e.position);
    if (e.shown) h.raw("</a>");
    h.raw("</td><td>").integer(e.station).raw("</td><td>");
    if (e.count > 0) {
        put_date(h, e.first);
        h.raw(" to ");
        put_date(h, e.last);
    }
    h.raw("</td><td>").integer(e.count).raw("</td><td");
    h.raw(e.warnings > 0 ? " class=\"flag\">" : ">").integer(e.warnings).raw("</td>");
    for (const long long n : e.not_observed) {
        h.raw("<td>");
        put_share(h, n, e.count);
        h.raw("</td>");
    }
    h.raw("<td").raw(e.replaced > 0 ? " class=\"flag\">" : ">").integer(e.replaced);
    // The run length is counted in records, so the step turns it into hours. The flag needs more
    // than 24: at a step of 1 h, 24 records are not marked and 25 are.
    const double hours = static_cast<double>(e.longest.records()) * step;
    h.raw("</td><td").raw(hours > 24.0 ? " class=\"flag\">" : ">");
    // A single record is no repetition, so the cell stays empty for it.
    if (e.longest.records() > 1) {
        h.text(title(e.longest.col)).raw(" ").num(hours, 0).raw(" h");
    }
    h.raw("</td></tr>");
}

// The index of every position written, shown or not.
void put_index(html_out& h, const quick_look& q)
{
    if (q.index().empty()) return;
    h.raw("<details class=\"index\" open=\"\"><summary>Index of the ");
    h.integer(static_cast<long long>(q.index().size()));
    h.raw(q.index().size() == 1 ? " data position" : " data positions");
    h.raw("</summary><table class=\"index\"><thead><tr><th>position</th><th>station</th>");
    h.raw("<th>period</th><th>records</th><th>warnings</th>");
    for (const met_col c : index_columns) h.raw("<th>").text(title(c)).raw(" % not obs.</th>");
    h.raw("<th>replaced</th><th>longest unchanged</th></tr></thead><tbody>");
    for (const position_index& e : q.index()) put_index_row(h, e, q.time_step());
    h.raw("</tbody></table><p class=\"key\">Share of each quantity&#39;s values that are not ");
    h.raw("observed; values replaced (code r); the longest run of one unchanged observed value ");
    h.raw("(marked beyond a day). A position links to its section when the page has one.</p>");
    h.raw("</details>");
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
    // The run's warnings come without a dropped count, so 0 suppresses the line about more on
    // standard error.
    put_warnings(h, q.run_warnings(), 0, "Warnings about the run as a whole");
    put_index(h, q);
    h.raw("</header>\n");
}

}  // namespace

// The head leaves the body element open, and the last write closes it, so the three steps must
// stay in this order.
void write_report_page(text_writer& out, const quick_look& q, const report_context& ctx)
{
    html_out h;
    put_page_head(h, q, ctx);
    out.write(h.str());
    // One section at a time: the page is never held whole.
    for (const station_report& s : q.stations()) {
        h.clear();
        put_station(h, s, ctx);
        out.write(h.str());
    }
    out.write("</body></html>\n");
}

}  // namespace zarbet
