#include "report/report_page.hpp"

#include <charconv>

#include "report/dates.hpp"
#include "report/html_out.hpp"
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
    char b[32];
    const auto r = std::to_chars(b, b + sizeof b, hours);
    h.raw(std::string_view(b, static_cast<std::size_t>(r.ptr - b))).raw(" h");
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
    h.raw(" &middot; ").integer(s.count).raw(s.count == 1 ? " record" : " records").raw("</p>");
}

void put_station(html_out& h, const station_report& s, const report_context& ctx)
{
    put_station_head(h, s, ctx);
    put_provenance(h, s);
    if (s.nbuckets > 0) {
        html_out axis;
        put_time_axis(axis, s, pick_time_unit(s));
        for (const panel_def& p : panels) {
            if (p.snow && !s.any_snow) continue;
            put_panel(h, s, p, axis.str());
        }
    } else {
        h.raw("<p>The block has no records.</p>");
    }
    put_log(h, s, ctx.log_file);
    h.raw("</section>\n");
}

// The head with the style sheet, and the page's header: the files, the
// positions shown and left out, and a link to each section.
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
        h.raw(" (--report-stations).</p>");
    }
    if (!q.stations().empty()) {
        h.raw("<nav>");
        for (const station_report& s : q.stations()) {
            h.raw("<a href=\"#position-").integer(s.position).raw("\">Station ");
            h.integer(s.site.station).raw("</a>");
        }
        h.raw("</nav>");
    }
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
        h.clear();
        put_station(h, s, ctx);
        out.write(h.str());
    }
    out.write("</body></html>\n");
}

}  // namespace zarbet
