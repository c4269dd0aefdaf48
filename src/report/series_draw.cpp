#include "report/series_draw.hpp"

#include <cmath>
#include <cstdint>
#include <vector>

namespace zarbet::page_parts {

namespace {

double bucket_x(int b, int nb) noexcept
{
    return plot_x + (b + 0.5) * plot_w / nb;
}

// Ends a path element whose d attribute starts at body and the element at
// start: an element with no segment is dropped whole. True if kept.
bool end_path(html_out& h, std::size_t start, std::size_t body)
{
    if (h.size() == body) {
        h.truncate(start);
        return false;
    }
    h.raw("\"/>");
    return true;
}

phase_group group_of(std::uint8_t phase) noexcept
{
    const bool rain = (phase & phase_rain) != 0, snow = (phase & phase_snow) != 0;
    if (rain && snow) return g_mixed;
    if (rain) return g_rain;
    if (snow) return g_snow;
    return g_other;
}

}  // namespace

// A run of the class starts at the previous bucket when that one has a
// value, so that solid and dashed runs join; a bucket without a value is a
// gap.
void put_series(html_out& h, const station_report& s, int k, bool other, const value_axis& a,
                std::string_view colour)
{
    const std::size_t start = h.size();
    h.raw("<path class=\"s").raw(other ? " n" : "").raw("\" stroke=\"").raw(colour).raw("\" d=\"");
    const std::size_t body = h.size();
    bool open = false;
    for (int b = 0; b < s.nbuckets; ++b) {
        const std::uint8_t c = s.cls[s.at(k, b)];
        const bool in = other ? (c & has_other) != 0 : c == has_observed;
        if (!in) {
            open = false;
            continue;
        }
        if (!open && b > 0 && s.cls[s.at(k, b - 1)] != 0) {
            h.raw("M").coord(bucket_x(b - 1, s.nbuckets)).raw(" ");
            h.coord(a.y(s.hi[s.at(k, b - 1)]));
            open = true;
        }
        const double ylo = a.y(s.lo[s.at(k, b)]), yhi = a.y(s.hi[s.at(k, b)]);
        h.raw(open ? "L" : "M").coord(bucket_x(b, s.nbuckets)).raw(" ").coord(ylo);
        // The first point of a run is drawn even alone (a dot); later
        // points only when the bucket spans a range.
        if (!open || std::llround(ylo * 10.0) != std::llround(yhi * 10.0)) {
            h.raw("V").coord(yhi);
        }
        open = true;
    }
    end_path(h, start, body);
}

void put_night(html_out& h, const station_report& s)
{
    std::vector<std::uint8_t> level(static_cast<std::size_t>(s.nbuckets), 0);
    bool any = false;
    for (int b = 0; b < s.nbuckets; ++b) {
        const auto i = static_cast<std::size_t>(b);
        if (s.zenith_n[i] == 0) continue;
        level[i] = static_cast<std::uint8_t>(
            std::lround(4.0 * static_cast<double>(s.night_n[i]) / s.zenith_n[i]));
        any = any || level[i] > 0;
    }
    if (!any) return;
    const double bw = plot_w / s.nbuckets;
    for (int lv = 1; lv <= 4; ++lv) {
        const std::size_t start = h.size();
        h.raw("<path class=\"night\" fill-opacity=\"").num(0.07 * lv, 2).raw("\" d=\"");
        const std::size_t body = h.size();
        for (int b = 0; b < s.nbuckets;) {
            if (level[static_cast<std::size_t>(b)] != lv) {
                ++b;
                continue;
            }
            int e = b;
            while (e < s.nbuckets && level[static_cast<std::size_t>(e)] == lv) ++e;
            h.raw("M").coord(plot_x + b * bw).raw(" ").num(plot_y, 0).raw("h");
            h.coord((e - b) * bw).raw("v").num(plot_h, 0).raw("h-").coord((e - b) * bw).raw("z");
            b = e;
        }
        end_path(h, start, body);
    }
}

void put_bars(html_out& h, const station_report& s, const value_axis& a,
              bool (&used)[n_phase_groups])
{
    const double bw = plot_w / s.nbuckets;
    const double gap = bw >= 3.0 ? 1.0 : 0.0;
    const double base = a.y(0.0);
    for (int g = 0; g < n_phase_groups; ++g) {
        for (const bool other : {false, true}) {
            const std::size_t start = h.size();
            h.raw("<path class=\"bar").raw(other ? " n" : "").raw("\" fill=\"");
            h.raw(phase_looks[static_cast<std::size_t>(g)].colour).raw("\" d=\"");
            const std::size_t body = h.size();
            for (int b = 0; b < s.nbuckets; ++b) {
                const auto i = static_cast<std::size_t>(b);
                if (!(s.precip[i] > 0.0f) || group_of(s.precip_phase[i]) != g) continue;
                if (((s.precip_cls[i] & has_other) != 0) != other) continue;
                h.raw("M").coord(plot_x + b * bw + gap / 2.0).raw(" ").coord(base).raw("V");
                h.coord(a.y(s.precip[i])).raw("h").coord(bw - gap).raw("V").coord(base).raw("z");
            }
            if (end_path(h, start, body)) used[g] = true;
        }
    }
}

}  // namespace zarbet::page_parts
