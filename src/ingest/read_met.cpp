// Ingestion of one data position: its header lines, the site line and the
// record loop that runs the per-record steps in their fixed order.
#include "ingest/read_met.hpp"

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#include "common/met_config.hpp"
#include "common/numbers.hpp"
#include "ingest/ingest_steps.hpp"
#include "ingest/ingest_units.hpp"
#include "ingest/raw_checks.hpp"
#include "radiation/module_radiation.hpp"

namespace zarbet {

namespace {

// The first header line is held in this many characters; longer ones are cut.
constexpr int header_len = 300;

char upper(char c) noexcept
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Positions (1-based, inclusive) of one label word; 0 when not found.
struct label_word {
    int first = 0;
    int last = 0;
};

// Text from position a to position b (1-based, inclusive); empty when b < a.
std::string_view text_between(const char* h, int a, int b) noexcept
{
    if (b < a) return {};
    return {h + (a - 1), static_cast<std::size_t>(b - a + 1)};
}

double site_value(const text_reader& raw, std::string_view text, std::string_view what)
{
    std::string_view rest = text;
    std::string_view token;
    double v = 0.0;
    if (!next_token(rest, token)) raw.fail_with_hint(what, "a number", {});
    if (!parse_real(token, v)) raw.fail_with_hint(what, "a number", token);
    return v;
}

// Cut toward zero to ten decimal places.
double ten_decimals(double x) noexcept
{
    const double scaled = x * 1e10;
    // A value too large for the scaling has no decimals to cut.
    if (!std::isfinite(scaled)) return x;
    return std::trunc(scaled) * 1e-10;
}

// Site line: the labels of latitude (LA...), longitude (LO...), elevation
// (E...) and station (M...) words, each followed by its value.
void read_site_line(text_reader& raw, std::string_view line, position_site& site)
{
    char h[header_len];
    const std::size_t n = line.size() < header_len ? line.size() : header_len;
    for (std::size_t i = 0; i < header_len; ++i) h[i] = i < n ? line[i] : ' ';
    int last = header_len;
    while (last > 0 && h[last - 1] == ' ') --last;

    label_word lat_w, lon_w, elev_w, met_w;
    int i = 1;
    while (i <= last) {
        const char c = upper(h[i - 1]);
        const char next = i < header_len ? upper(h[i]) : ' ';
        label_word* w = nullptr;
        if (c == 'L' && next == 'A') {
            w = &lat_w;
        } else if (c == 'L' && next == 'O') {
            w = &lon_w;
        } else if (c == 'E') {
            w = &elev_w;
        } else if (c == 'M') {
            w = &met_w;
        }
        if (w == nullptr) {
            ++i;
            continue;
        }
        // A word without a blank after it ends with the line.
        int j = i + 1;
        while (j <= header_len && h[j - 1] != ' ') ++j;
        w->first = i;
        w->last = j - 1;
        i = j;
    }

    const double lat =
        site_value(raw, text_between(h, lat_w.last + 1, lon_w.first - 1), "site latitude");
    const double mlong =
        site_value(raw, text_between(h, lon_w.last + 1, elev_w.first - 1), "site longitude");
    const double elev =
        site_value(raw, text_between(h, elev_w.last + 1, met_w.first - 1), "site elevation");
    std::string_view rest = text_between(h, met_w.last + 1, last);
    std::string_view token;
    int id = 0;
    if (!next_token(rest, token)) raw.fail_with_hint("station number", "a whole number", {});
    if (!parse_int(token, id)) raw.fail_with_hint("station number", "a whole number", token);
    site.lat = ten_decimals(lat);
    site.mlong = ten_decimals(mlong);
    site.elev = ten_decimals(elev);
    site.station = id;
}

// Without a site line (no position header) the metadata's site holds.
position_site metadata_site(const met_config& config) noexcept
{
    position_site site{config.lat, config.mlong, config.elev, 0, config.mflag, config.iheight};
    site.timeoffset = config.timeoffset;
    site.albedo = config.albedo_talmo;
    return site;
}

void read_header(text_reader& raw, int nhead, position_site& site)
{
    std::string_view line;
    for (int k = 1; k <= nhead; ++k) {
        if (!raw.read_line(line)) raw.fail_at_end("header of a data position", "a header line");
        if (k == 1) read_site_line(raw, line, site);
    }
}

// "record 3 of station 7" for the records of a position in turn, composed
// without allocating: the text around the number is written once and the
// number is counted up in place.
class record_labels {
public:
    // Before record 1.
    explicit record_labels(int station) noexcept
    {
        put("record ");
        put("0");
        digits_ = 1;
        put(" of station ");
        char digits[16];
        const auto res = std::to_chars(digits, digits + sizeof digits, station);
        put(std::string_view(digits, static_cast<std::size_t>(res.ptr - digits)));
    }

    // The label of the next record.
    std::string_view next() noexcept
    {
        std::size_t i = first_digit + digits_;
        while (i > first_digit && buf_[i - 1] == '9') buf_[--i] = '0';
        if (i > first_digit) {
            ++buf_[i - 1];
        } else {
            // 9 to 10, 99 to 100, ...: the text after the number moves on.
            std::memmove(buf_ + first_digit + 1, buf_ + first_digit, used_ - first_digit);
            buf_[first_digit] = '1';
            ++digits_;
            ++used_;
        }
        return {buf_, used_};
    }

private:
    static constexpr std::size_t first_digit = 7;  // after "record "

    void put(std::string_view s) noexcept
    {
        for (char c : s) buf_[used_++] = c;
    }
    // "record ", ten digits, " of station " and eleven characters fit.
    char buf_[48];
    std::size_t used_ = 0;
    std::size_t digits_ = 0;
};

// The per-record steps, in their fixed order: later steps read what earlier
// ones finished (the precipitation type needs the final air temperature,
// the cloud defaults the precipitation flag, the snow depth the density).
void ingest_one_record(ingest_record& record, station_log& log)
{
    ingest_time(record);
    ingest_atmosphere(record, log);
    ingest_precipitation(record, log);
    ingest_clouds(record, log);
    ingest_radiation(record, log);
    ingest_ground(record, log);
}

}  // namespace

void read_met(const met_config& config, int nhead, double t_rain_snow, met_table& met,
              run_files& files, position_site& site, diagnostics& diag)
{
    prov_table codes(met.rows());
    read_met(config, nhead, t_rain_snow, met, files, site, codes, diag);
}

void read_met(const met_config& config, int nhead, double t_rain_snow, met_table& met,
              run_files& files, position_site& site, prov_table& codes, diagnostics& diag)
{
    text_reader& raw = *files.raw;

    site = metadata_site(config);
    read_header(raw, nhead, site);
    if (nhead > 0) check_site_longitude(diag, raw, site, raw.line_number() - nhead + 1);
    // The site is known: the cloud heights its records may need.
    site = with_cloud_climate(site);
    station_log log{*files.log, site.station};

    // Working storage of this call; the record loop allocates nothing.
    const int nlines = met.rows();
    const int mxcol = config.mxcol;
    const std::size_t ncol = mxcol > 0 ? static_cast<std::size_t>(mxcol) : 0;
    const std::size_t nrow = nlines > 0 ? static_cast<std::size_t>(nlines) : 0;
    std::vector<double> in_data(ncol, 0.0);
    std::vector<double> tmp(ncol, 0.0);
    std::vector<double> temp_prec(nrow, 0.0);
    std::vector<double> temp_prec2(nrow, 0.0);
    std::vector<double> dewpt(nrow, 0.0);

    ingest_units units;
    resolve_units(units, config);

    ingest_record record;
    record.t_rain_snow = t_rain_snow;
    record.temp_prec = temp_prec.data();
    record.temp_prec2 = temp_prec2.data();
    record.dewpt = dewpt.data();
    record.units = &units;
    record.config = &config;
    record.mflag = config.mflag;
    // Without a year column every position starts from the metadata year.
    record.year = config.year0;
    record.site = &site;
    record.replaced = files.replaced;

    // The previous record is kept by swapping the two buffers.
    double* cur = in_data.data();
    double* prev = tmp.data();
    record_labels labels(site.station);
    position_checks checks(raw, site.station, units, config, diag);

    for (int icnt = 1; icnt <= nlines; ++icnt) {
        raw.read_reals(cur, mxcol, labels.next());
        checks.record_read(raw, icnt, cur);
        record.in = cur;
        record.prev_in = prev;
        record.icnt = icnt;
        record.row = met.record(icnt);
        record.prev_row = icnt > 1 ? const_met_row(met.record(icnt - 1)) : const_met_row();
        record.code = codes.record(icnt);
        record.prev_code = icnt > 1 ? const_prov_row(codes.record(icnt - 1)) : const_prov_row();
        record.precip_present = 0;
        ingest_one_record(record, log);
        std::swap(cur, prev);
    }
    checks.position_read(raw, met, nlines, nhead > 0);
}

void read_past_met(const met_config& config, int nhead, int nlines, run_files& files,
                   position_site& site)
{
    text_reader& raw = *files.raw;
    site = metadata_site(config);
    read_header(raw, nhead, site);
    record_labels labels(site.station);
    std::string_view token;
    for (int icnt = 1; icnt <= nlines; ++icnt) {
        const std::string_view label = labels.next();
        switch (raw.skip_reals(config.mxcol, token)) {
            case text_reader::skip_result::ok:
                break;
            case text_reader::skip_result::bad_token:
                raw.fail(label, "a number", token);
            case text_reader::skip_result::at_end:
                raw.fail_at_end(label, "a number");
        }
    }
}

}  // namespace zarbet
