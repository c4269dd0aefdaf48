// The marks over and under a panel's plot: the night, the bands of a
// continuation, the provenance strip, the brackets of unchanged runs and the
// raw values a rule replaced.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "report/dates.hpp"
#include "report/plot_parts.hpp"
#include "report/series_draw.hpp"

namespace zarbet::page_parts {

// The edges are taken as switches: starts_at_night gives the state at the first record and each
// edge flips it, so they have to come in time order. Daily reports and empty stations draw
// nothing. With edges 6.5 and 17.5 and a start at night, the first rectangle runs from the plot's
// left edge to 6.5, and the next opens at 17.5.
bool put_night(html_out& h, const station_report& s)
{
    if (s.daily || s.count <= 0) return false;
    const std::size_t start = h.size();
    h.raw("<path class=\"night\" d=\"");
    const std::size_t body = h.size();
    bool night = s.starts_at_night;
    double from = -1.0;  // the left edge of the plot, in records
    for (const float edge : s.night_edges) {
        if (night) column_rect(h, stamp_x(s, from), stamp_x(s, edge));
        night = !night;
        from = edge;
    }
    // A night still open after the last edge is closed at the last record, index count - 1.
    // Without this the final night of the period would stay unshaded.
    if (night) column_rect(h, stamp_x(s, from), stamp_x(s, static_cast<double>(s.count) - 1.0));
    return end_path(h, start, body, "night: the modelled sun below the horizon");
}

// Makes one path per kind, with one rectangle for each run of neighbouring buckets. The title is
// gathered in t during the same walk, because it can be written only after the d attribute has
// ended. The result holds the bits of the kinds that had at least one bucket.
std::uint8_t put_continuation(html_out& h, const station_report& s)
{
    std::uint8_t drawn = 0;
    for (const std::uint8_t bit : {bucket_gap, bucket_kept}) {
        const std::size_t start = h.size();
        h.raw("<path class=\"").raw(bit == bucket_gap ? "gap" : "kept").raw("\" d=\"");
        const std::size_t body = h.size();
        html_out t;
        t.raw(bit == bucket_gap ? "synthesised gap (continuation)"
                                : "kept from the earlier met file");
        for (int b = 0; b < s.nbuckets;) {
            if ((s.bucket_bits[static_cast<std::size_t>(b)] & bit) == 0) {
                ++b;
                continue;
            }
            int e = b;
            while (e < s.nbuckets && (s.bucket_bits[static_cast<std::size_t>(e)] & bit) != 0) ++e;
            // e is one past the run and can equal nbuckets, so bucket_from has to answer for that
            // index too.
            column_rect(h, from_x(s, b), from_x(s, e));
            // Both opening texts are 30 characters long, so the first span follows a colon. Once a
            // span of at least 9 characters is in, the size is past 40 and later spans follow a
            // semicolon. An opening text longer than 40 characters would break this test.
            t.raw(t.size() > 40 ? "; " : ": ");
            put_dates(t, s, b, e - 1);
            b = e;
        }
        if (end_path(h, start, body, t.str())) drawn |= bit;
    }
    return drawn;
}

namespace {

// Per bucket of the strip, a class and one of three levels of its share of
// values not observed (class * 4 + level; 0: all observed).
std::vector<std::uint8_t> strip_looks(const station_report& s, int k)
{
    // A negative k stands for the precipitation panel, whose classes come from the bars instead of
    // the series cells. Buckets left by continue keep the 0 set here and get no strip.
    std::vector<std::uint8_t> look(static_cast<std::size_t>(s.nbuckets), 0);
    for (int b = 0; b < s.nbuckets; ++b) {
        value_class vc = vc_observed;
        double share = 0.0;
        if (k >= 0) {
            const bucket_cell& c = s.cell[s.at(k, b)];
            // Values counted in nnight are left out of the share. A bucket with 24 values, 10 of
            // them in nnight and 7 observed, has 14 to judge and a share of 0.5.
            const std::uint32_t styled = c.n - c.nnight;
            if (styled == 0 || c.nobs == styled) continue;
            vc = first_class(c.cls);
            share = 1.0 - static_cast<double>(c.nobs) / styled;
        } else {
            // An amount derived from a gauge's observed totals counts as
            // observed.
            const std::uint8_t c = s.bar_classes(b);
            if ((c & ~as_observed) == 0) continue;
            vc = first_class(c & ~as_observed);
            // A bar gives class bits without counts, so its share is a stand: 0.5 when observed
            // and other classes meet, which is level 2, and 1.0 otherwise, which is level 3.
            share = (c & as_observed) != 0 ? 0.5 : 1.0;
        }
        const int level = share > 0.66 ? 3 : share > 0.33 ? 2 : 1;
        // The level is 1 to 3 and fits below the factor 4, so class and level can't run into each
        // other: class number 3 at level 2 is 14.
        look[static_cast<std::size_t>(b)] = static_cast<std::uint8_t>(vc * 4 + level);
    }
    return look;
}

std::string strip_title(const station_report& s, int vc, int level, const path_summary& m)
{
    // end_path copies the title with raw, so the text has to be fit for the page when it leaves
    // here.
    html_out t;
    if (m.n == 0) return t.str();
    constexpr std::array<std::string_view, 4> shares{"", "up to a third", "a third to two thirds",
                                                     "over two thirds"};
    t.raw("values ").text(class_looks[static_cast<std::size_t>(vc)].label).raw(", ");
    t.raw(shares[static_cast<std::size_t>(level)]).raw(" of the ");
    t.raw(s.daily ? "day" : "point").raw(": ").integer(m.n);
    t.raw(s.daily ? (m.n == 1 ? " day, " : " days, ") : " points, ");
    put_dates(t, s, m.first, m.last);
    return t.str();
}

// The strip's path of one look: equal neighbours as one rectangle. True
// when it has any.
bool put_strip_look(html_out& h, const station_report& s, const std::vector<std::uint8_t>& look,
                    int vc, int level)
{
    const auto want = static_cast<std::uint8_t>(vc * 4 + level);
    // One unit below the plot: 30 + 110 + 1 = 141, from where the strip reaches down to 145.
    const double y = plot_y + plot_h + 1.0;
    const std::size_t start = h.size();
    h.raw("<path class=\"strip\" fill=\"").raw(class_colours[static_cast<std::size_t>(vc)]);
    h.raw("\" fill-opacity=\"").num(level / 3.0, 2).raw("\" d=\"");
    const std::size_t body = h.size();
    path_summary m;
    for (int b = 0; b < s.nbuckets;) {
        if (look[static_cast<std::size_t>(b)] != want) {
            ++b;
            continue;
        }
        int e = b;
        while (e < s.nbuckets && look[static_cast<std::size_t>(e)] == want) ++e;
        // Just the count and the first and last bucket are used by the title; the zeros fill the
        // range, which a strip doesn't show.
        for (int i = b; i < e; ++i) m.add(i, 0.0, 0.0);
        const double x0 = from_x(s, b);
        h.raw("M").coord(x0).raw(" ").num(y, 0).raw("h");
        // The least width of 0.5 keeps a short run visible: with 8760 equal buckets over 800
        // units, one bucket is only about 0.09 wide.
        h.coord(std::max(from_x(s, e) - x0, 0.5)).raw("v").num(strip_h, 0).raw("H");
        h.coord(x0).raw("z");
        b = e;
    }
    return end_path(h, start, body, strip_title(s, vc, level, m));
}

}  // namespace

std::uint8_t put_strip(html_out& h, const station_report& s, int k)
{
    const std::vector<std::uint8_t> look = strip_looks(s, k);
    // The looks present: one with no bucket has no path.
    std::array<bool, n_value_classes * 4> present{};
    for (const std::uint8_t l : look) present[l] = true;
    std::uint8_t shown = 0;
    // Starting at 1 passes over the observed class, which is also what first_class gives when no
    // class of strip_order is set.
    for (int vc = 1; vc < n_value_classes; ++vc) {
        for (int level = 1; level <= 3; ++level) {
            if (!present[static_cast<std::size_t>(vc * 4 + level)]) continue;
            if (put_strip_look(h, s, look, vc, level)) {
                shown |= class_bit(static_cast<value_class>(vc));
            }
        }
    }
    return shown;
}

int put_runs(html_out& h, const station_report& s, const panel_def& p, double hours_per_record)
{
    int drawn = 0;
    for (const value_run& r : s.long_runs) {
        const int k = series_of(r.col);
        // The range test also turns away columns without a line series, whose series number is
        // negative.
        if (k < p.first || k >= p.first + p.nseries || p.kind == panel_kind::precipitation) {
            continue;
        }
        const double x0 = stamp_x(s, static_cast<double>(r.first));
        const double x1 = stamp_x(s, static_cast<double>(r.last));
        // The hours count the records, while the bracket joins the first and last stamps: 25
        // hourly records are labelled 25 h, though their stamps lie 24 h apart.
        const double hours = static_cast<double>(r.records()) * hours_per_record;
        h.raw("<g class=\"run\" data-hours=\"").num(hours, 0).raw("\"><title>");
        h.text(title(r.col)).raw(" unchanged at ");
        put_value(h, r.value);
        h.raw(" ");
        h.text(panel_of_series(k).unit).raw(", ");
        put_date_time(h, r.from);
        h.raw(" to ");
        put_date_time(h, r.to);
        h.raw(" (").num(hours, 0).raw(" h)</title><path d=\"M").coord(x0);
        // The bracket starts at y 39, rises 5 units, runs across to x1 and comes down again.
        h.raw(" ").num(plot_y + 9.0, 0).raw("v-5H").coord(x1).raw("v5\"/><text x=\"");
        // The label starts at 774 at the latest, which leaves 90 units for its text before the
        // plot ends at 864.
        h.coord(std::min(x0 + 2.0, plot_x + plot_w - 90.0)).raw("\" y=\"").num(plot_y + 2.0, 0);
        h.raw("\">").text(title(r.col)).raw(" unchanged ").num(hours, 0).raw(" h</text></g>");
        ++drawn;
    }
    return drawn;
}

// The result counts the marks of both kinds, titled and joined. With 150 marks, 120 get their own
// element and the last path speaks of 30 more.
int put_marks(html_out& h, const station_report& s, const panel_def& p, const value_axis& a)
{
    // Each cross its own element with its date and value, up to a number
    // per panel; the rest in one path.
    constexpr int titled_marks = 120;
    const std::size_t start = h.size();
    h.raw("<g class=\"marks\">");
    const std::size_t body = h.size();
    html_out rest;
    int drawn = 0;
    for (const replaced_mark& m : s.marks) {
        if (m.series < p.first || m.series >= p.first + p.nseries) continue;
        if (p.kind == panel_kind::precipitation) continue;
        const double x = bucket_x(s, m.bucket), y = a.y(m.raw);
        const auto cross = [&](html_out& o) {
            // Two diagonals of a square 4 units wide, centred on the value: down to the right, a
            // jump up to the top right corner, then down to the left.
            o.raw("M").coord(x - 2.0).raw(" ").coord(y - 2.0).raw("l4 4m0-4l-4 4");
        };
        ++drawn;
        if (drawn > titled_marks) {
            cross(rest);
            continue;
        }
        h.raw("<path class=\"raw\" d=\"");
        cross(h);
        h.raw("\"><title>");
        put_dates(h, s, m.bucket, m.bucket);
        h.raw(" ")
            .text(series_looks[static_cast<std::uint8_t>(m.series)].label)
            .raw(": raw value ");
        put_value(h, m.raw);
        h.raw(" ").text(p.unit).raw(", replaced (r)</title></path>");
        // A value off the scale says what it was.
        if (m.raw > a.hi || m.raw < a.lo) {
            // The text goes inward from the mark, below it for a value over the scale and above it
            // for one under. Its x stops at 824 so that 40 units remain for the number and unit.
            h.raw("<text class=\"off\" x=\"").coord(std::min(x + 4.0, plot_x + plot_w - 40.0));
            h.raw("\" y=\"").coord(m.raw > a.hi ? y + 9.0 : y - 3.0).raw("\">");
            put_value(h, m.raw);
            h.raw(" ").text(p.unit).raw("</text>");
        }
    }
    if (rest.size() > 0) {
        h.raw("<path class=\"raw\" d=\"").raw(rest.str()).raw("\"><title>");
        h.integer(drawn - titled_marks).raw(" more raw values replaced (r)</title></path>");
    }
    // Nothing was added after the opening tag, so the empty group is taken back.
    if (h.size() == body) {
        h.truncate(start);
    } else {
        h.raw("</g>");
    }
    return drawn;
}

}  // namespace zarbet::page_parts
