/*
 * Draws a station's records as two small pictures in one SVG, a row per day and a column per time
 * of day: short-wave misfit on the left, provenance codes on the right. Both are grids of palette
 * indices taken from the report's print member and embedded as PNG images, with ticks, dates and
 * legends added as vector text. The entry point fixes the height from the number of days, then
 * writes head, pictures and legends in that order, because the head opens the figure and svg
 * elements that the entry point closes at the end.
 */
#include "report/fingerprint.hpp"

#include <algorithm>
#include <array>
#include <string_view>

#include "common/calendar.hpp"
#include "report/dates.hpp"
#include "report/panel_table.hpp"
#include "report/png_out.hpp"

namespace zarbet::page_parts {

namespace {

// One entry of sw_swatches, which is indexed by fingerprint_sw both for the picture's palette and
// for the legend, so the table must keep the order of that enum. The colour is held twice, and the
// two forms must be changed together.
struct swatch {
    rgba colour;
    std::string_view css;  // the same colour for the legend
    std::string_view label;
};

// Blue where less was observed than modelled, red where more: the two
// hues stay apart under the common colour-vision deficiencies, and the
// lightness tells the size.
constexpr std::array<swatch, n_fingerprint_sw> sw_swatches{{
    {{0, 0, 0, 0}, "", "no record"},
    {{0xE3, 0xE3, 0xE3, 0xFF}, "#E3E3E3", "night"},
    {{0xFF, 0xFF, 0xFF, 0xFF}, "#FFFFFF", "within 100"},
    {{0x21, 0x66, 0xAC, 0xFF}, "#2166AC", "below -300"},
    {{0x92, 0xC5, 0xDE, 0xFF}, "#92C5DE", "-300 to -100"},
    {{0xF4, 0xA5, 0x82, 0xFF}, "#F4A582", "100 to 300"},
    {{0xB2, 0x18, 0x2B, 0xFF}, "#B2182B", "above 300"},
    {{0x44, 0x44, 0x44, 0xFF}, "#444444", "not observed by day"},
}};

// Expects "#RRGGBB" and checks neither length nor digits. Setting bit 0x20 folds upper case into
// lower, so both are read: "F4" gives 15 * 16 + 4 = 244. The result is opaque.
rgba from_hex(std::string_view hex) noexcept
{
    const auto digit = [](char c) {
        return static_cast<std::uint8_t>(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
    };
    const auto byte = [&](std::size_t at) {
        return static_cast<std::uint8_t>(digit(hex[at]) * 16 + digit(hex[at + 1]));
    };
    return {byte(1), byte(3), byte(5), 0xFF};
}

// Geometry: two pictures side by side under a legend row each.
constexpr double pic_w = 372.0;
// Each picture is 372 wide, so they span 56 to 428 and 492 to 864 of the 880 units; the space left
// of 56 holds the dates.
constexpr double left_x = 56.0, right_x = 492.0;
constexpr double pic_y = 34.0;

// The image is stretched to the frame whatever its number of cells: without preserveAspectRatio
// none it would keep its own proportions and miss the ticks, and without pixelated the browser
// could blur neighbouring cells.
void put_picture(html_out& h, const fingerprint& f, const std::vector<std::uint8_t>& cells,
                 std::span<const rgba> palette, double x, double pic_h, std::string_view what)
{
    h.raw("<image x=\"").num(x, 0).raw("\" y=\"").num(pic_y, 0).raw("\" width=\"");
    h.num(pic_w, 0).raw("\" height=\"").coord(pic_h);
    h.raw("\" preserveAspectRatio=\"none\" style=\"image-rendering:pixelated\" href=\"");
    put_png_uri(h, cells, f.columns, f.rows, palette);
    h.raw("\"><title>").text(what).raw("</title></image>");
    h.raw("<rect class=\"frame\" x=\"").num(x, 0).raw("\" y=\"").num(pic_y, 0);
    h.raw("\" width=\"").num(pic_w, 0).raw("\" height=\"").coord(pic_h).raw("\"/>");
    // Hours across.
    for (int hr = 0; hr <= 24; hr += 6) {
        // Hour 6 of the left picture falls at 56 + 372 * 6 / 24 = 149.
        const double hx = x + pic_w * hr / 24.0;
        h.raw("<path class=\"tick\" d=\"M").coord(hx).raw(" ").coord(pic_y + pic_h);
        h.raw("v4\"/><text x=\"").coord(hx).raw("\" y=\"").coord(pic_y + pic_h + 14.0);
        // The outer labels are anchored inwards so that 00 and 24 stay within the picture's width.
        h.raw("\" text-anchor=\"").raw(hr == 0 ? "start" : hr == 24 ? "end" : "middle");
        h.raw("\">").two_digits(hr).raw("</text>");
    }
}

// Dates down the left of the first picture: month starts for a long
// block, else every few days.
void put_days(html_out& h, const station_report& s, double pic_h)
{
    const fingerprint& f = s.print;
    // Zero selects month starts. The lower bound of 1 keeps blocks under 8 days out of that mode;
    // 30 days give a date every 3 rows.
    const int every = f.rows > 62 ? 0 : std::max(1, f.rows / 8);
    // Rows carry no date of their own: row r is taken as r calendar days after the first record.
    record_time t = s.first;
    // No month is 0, so the first row always gets a label in month mode, and last_y lets it
    // through.
    int prev_month = 0;
    int last_y = -100;
    for (int r = 0; r < f.rows; ++r) {
        int month = 1, dom = 1;
        month_and_day(t.year, t.day, month, dom);
        const bool tick = every == 0 ? month != prev_month : r % every == 0;
        const double y = pic_y + pic_h * r / f.rows;
        // Labels closer than 11 units would overlap. A month start dropped here is not retried: at
        // one unit per day, a block starting on 25 January shows no label for February, 7 units
        // below.
        if (tick && y - last_y >= 11.0) {
            h.raw("<text class=\"day\" x=\"").num(left_x - 3.0, 0).raw("\" y=\"").coord(y + 4.0);
            h.raw("\" text-anchor=\"end\">");
            if (every == 0) {
                h.integer(t.year).raw("-").two_digits(month);
            } else {
                h.two_digits(month).raw("-").two_digits(dom);
            }
            h.raw("</text>");
            last_y = static_cast<int>(y);
        }
        prev_month = month;
        ++t.day;
        if (t.day > (is_leap_year(t.year) ? 366 : 365)) {
            t.day = 1;
            ++t.year;
        }
    }
}

// Draws one key at offset at and moves at past it, so the caller starts each row from 0. The text
// width is estimated at 5.6 units a character: "night" advances by 11 + 28 + 8 = 47.
void put_key(html_out& h, double x, double y, std::string_view colour, std::string_view label,
             double& at)
{
    h.raw("<rect x=\"").coord(x + at).raw("\" y=\"").coord(y - 8.0);
    h.raw("\" width=\"8\" height=\"8\" fill=\"").raw(colour).raw("\" stroke=\"#888\"/>");
    h.raw("<text x=\"").coord(x + at + 11.0).raw("\" y=\"").coord(y).raw("\">").text(label);
    h.raw("</text>");
    at += 11.0 + 5.6 * static_cast<double>(label.size()) + 8.0;
}

// The heading, the frame of the drawing and the titles of the pictures.
void put_head(html_out& h, double height)
{
    h.raw("<figure class=\"panel fingerprint\" data-panel=\"fingerprint\"><figcaption>");
    h.raw("<h3>Fingerprint: hour of day across, one row per day</h3></figcaption>");
    h.raw("<svg viewBox=\"0 0 880 ").num(height, 0).raw("\" width=\"880\" height=\"");
    h.num(height, 0).raw("\" role=\"img\" aria-label=\"Fingerprint of the records\">");
    h.raw("<text class=\"pic-title\" x=\"").num(left_x, 0).raw("\" y=\"").num(pic_y - 8.0, 0);
    h.raw("\">STot observed minus modelled, W/m\u00b2</text><text class=\"pic-title\" x=\"");
    h.num(right_x, 0).raw("\" y=\"").num(pic_y - 8.0, 0);
    h.raw("\">codes of ATemp, RH, WnSp, Prec and STot by day</text>");
}

// The two pictures, the dates down the first and the axis labels.
void put_pictures(html_out& h, const station_report& s, double pic_h)
{
    const fingerprint& f = s.print;
    std::array<rgba, n_fingerprint_sw> sw_palette{};
    for (std::size_t k = 0; k < sw_palette.size(); ++k) sw_palette[k] = sw_swatches[k].colour;
    put_picture(h, f, f.sw, sw_palette, left_x, pic_h,
                "Short-wave observed minus modelled, by clock time (across) and day (down)");
    // Index 0 is transparent, so class k sits at k + 1; the cells of the codes picture must be
    // numbered the same way.
    std::array<rgba, n_value_classes + 1> code_palette{};
    code_palette[0] = {0, 0, 0, 0};
    for (std::size_t k = 0; k < n_value_classes; ++k) {
        code_palette[k + 1] = from_hex(class_colours[k]);
    }
    put_picture(h, f, f.codes, code_palette, right_x, pic_h,
                "The first not observed code of the key quantities, by clock time and day");
    // Dates are written once, since both pictures have the same rows.
    put_days(h, s, pic_h);
    h.raw("<text class=\"axis-label x\" x=\"864\" y=\"").coord(pic_y + pic_h + 27.0);
    h.raw("\" text-anchor=\"end\">hour of day (the records&#39; clock)</text>");
    h.raw("<text class=\"axis-label y\" transform=\"translate(10 ").coord(pic_y + pic_h / 2.0);
    h.raw(") rotate(-90)\" text-anchor=\"middle\">day</text>");
}

// The legends, in two rows under each picture.
void put_legends(html_out& h, double legend_y)
{
    h.raw("<g class=\"legend\">");
    constexpr std::array<std::array<fingerprint_sw, 4>, 2> sw_rows{
        {{fs_night, fs_match, fs_not_observed, fs_none}, {fs_low2, fs_low, fs_high, fs_high2}}};
    for (std::size_t row = 0; row < sw_rows.size(); ++row) {
        double at = 0.0;
        for (const fingerprint_sw k : sw_rows[row]) {
            // fs_none only fills the row up to four entries; it has no css colour to draw.
            if (k == fs_none) continue;
            put_key(h, left_x, legend_y + 12.0 * static_cast<double>(row), sw_swatches[k].css,
                    sw_swatches[k].label, at);
        }
    }
    // A value derived from observed ones counts as observed here.
    struct code_key {
        value_class vc;
        std::string_view label;
    };
    // Colours come from class_colours, as the picture's palette does, so key and cells agree.
    constexpr std::array<std::array<code_key, 3>, 2> code_rows{
        {{{{vc_observed, "all observed"}, {vc_replaced, "r replaced"}, {vc_gap, "g gap"}}},
         {{{vc_kept, "k kept"}, {vc_modelled, "m modelled"}, {vc_default, "d/p default"}}}}};
    for (std::size_t row = 0; row < code_rows.size(); ++row) {
        double at = 0.0;
        for (const code_key& k : code_rows[row]) {
            put_key(h, right_x, legend_y + 12.0 * static_cast<double>(row), class_colours[k.vc],
                    k.label, at);
        }
    }
    h.raw("</g>");
}

}  // namespace

void put_fingerprint(html_out& h, const station_report& s)
{
    const fingerprint& f = s.print;
    if (f.columns == 0 || f.rows == 0) return;
    // Six units a day, held between 72 and 366: 30 days give 180, which puts the legend at 34 +
    // 180 + 44 = 258 and makes the drawing 282 high. From 61 days on, the rows get thinner
    // instead.
    const double pic_h = std::clamp(f.rows * 6.0, 72.0, 366.0);
    const double legend_y = pic_y + pic_h + 44.0;
    put_head(h, legend_y + 24.0);
    put_pictures(h, s, pic_h);
    put_legends(h, legend_y);
    h.raw("</svg></figure>");
}

}  // namespace zarbet::page_parts
