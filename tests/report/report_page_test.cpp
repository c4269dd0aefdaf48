// The quick-look page built from generated blocks: well-formed markup, one
// section per position, every panel with its axes, the size limit on a
// station-year, gaps for missing values, escaping of texts from the inputs,
// the marking of values that are not observed.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "common/text_io.hpp"
#include "page_check.hpp"
#include "radiation/record_radiation.hpp"
#include "report/panel.hpp"
#include "report/png_out.hpp"
#include "report/quick_look.hpp"
#include "report/report_page.hpp"
#include "test_support.hpp"

using namespace zarbet;
using namespace zarbet_test;

namespace {

// Builds report pages from generated weather and checks the written text. station_record makes the
// values of one hour, report_fixture passes them with optional codes to a quick_look in the order
// it needs (position, block, records, end), and page() writes the file and reads it back. The
// tests then cut out single panels and their path data by searching the markup, so they depend on
// its exact class names and attribute order. A few tests look past the page at the buckets, marks
// and index that the collector holds.
constexpr double flag = -9999.0;
constexpr double pi = 3.141592653589793;

using values = std::array<double, met_ncol>;

// An hourly record of a plausible mid-latitude station: a diurnal cycle of
// temperature and sun, rain every few days, snow in winter.
values station_record(int i)
{
    // The record depends on i alone, counted from 0 at hour 0 of day 1, so tests can compute what
    // to expect. Columns not set here keep the flag and count as missing, the wind direction among
    // them. A test that needs a column changed overwrites it in the returned copy.
    values v;
    v.fill(flag);
    const met_row r(v.data());
    const int day = i / 24 + 1, hour = i % 24;
    // The season peaks at day 200 and the daily cycle at 15 h, so temperatures run from about 8 -
    // 12 - 5 = -9 in winter to 8 + 12 + 5 = 25 in summer.
    const double season = std::cos(2.0 * pi * (day - 200) / 365.0);
    const double daily = std::cos(2.0 * pi * (hour - 15) / 24.0);
    r[met_col::year] = 2019;
    r[met_col::day] = day;
    r[met_col::hour] = hour;
    r[met_col::minute] = 0;
    r[met_col::pressure] = 1000.0;
    r[met_col::temperature] = 8.0 + 12.0 * season + 5.0 * daily;
    r[met_col::humidity] = 70.0 - 20.0 * daily;
    r[met_col::wind_speed] = 2.0 + std::fmod(i * 0.37, 3.0);
    // Three wet hours in every 61. As 61 is not a multiple of 24, the wet hours move through the
    // day and meet both warm and cold records, which decides between type 2 and type 3 below.
    const bool wet = i % 61 < 3;
    r[met_col::precip] = wet ? 0.4 + 0.1 * (i % 5) : 0.0;
    r[met_col::precip_type] = wet ? (r[met_col::temperature] > 1.0 ? 2.0 : 3.0) : 1.0;
    r[met_col::precip2] = 0.0;
    r[met_col::precip2_type] = 1.0;
    // Zenith is lowest at hour 12, 90 - 55 - 10 = 25 degrees on day 200, and above 90 at night,
    // where the sun is set to 0. The short-wave peak of the records is therefore at 12 h.
    const double zen = 90.0 + 55.0 * std::cos(2.0 * pi * hour / 24.0) - 10.0 * season;
    r[met_col::zenith] = zen;
    const double sun = zen < 90.0 ? 900.0 * std::cos(zen * pi / 180.0) : 0.0;
    r[met_col::sw_total] = sun;
    r[met_col::sw_direct] = 0.7 * sun;
    r[met_col::sw_diffuse] = 0.3 * sun;
    r[met_col::ir_down] = 300.0 + 2.0 * r[met_col::temperature];
    // The first division is of integers, so an amount holds for 7 records and then steps by 0.1:
    // record 80 gives 80 / 7 = 11, 11 % 10 = 1, amount 0.1. The other two layers hold for 11 and
    // 13 records.
    r[met_col::low_amount] = (i / 7) % 10 / 10.0;
    r[met_col::mid_amount] = (i / 11) % 10 / 10.0;
    r[met_col::high_amount] = (i / 13) % 10 / 10.0;
    // Snow lies on days 1 to 59, so a short block, which starts in January, has a snow panel
    // unless the test clears this column.
    r[met_col::snow_depth] = day < 60 ? 0.2 : 0.0;
    return v;
}

position_site site_of(int station)
{
    position_site s;
    s.lat = 45.5;
    s.mlong = -73.25;
    s.elev = 30.0;
    s.station = station;
    // Must be the value station_record fills in, as this is how the collector learns which number
    // means missing.
    s.mflag = flag;
    s.iheight = 2.0;
    return s;
}

// The codes of one record: all o, with exceptions per column.
struct coded {
    std::array<prov, prov_ncol> c{};
    coded() { c.fill(prov::observed); }
    // Returns the object itself, so that several columns can be set in one expression.
    coded& set(met_col col, prov code)
    {
        prov_row(c.data())[col] = code;
        return *this;
    }
};

// A block handed to the page by a function of its sink, as the run's writer
// sends one.
template <class Send>
class sent_block final : public block_source {
public:
    explicit sent_block(Send send) : send_(std::move(send)) {}
    void send(record_sink& sink) const override { send_(sink); }

private:
    Send send_;
};

// The warnings of a position as standard error shows them.
std::vector<held_warning> held_of(const std::vector<std::string>& lines)
{
    constexpr std::string_view prefix = "zarbet: warning: ";
    std::vector<held_warning> held;
    for (const std::string& line : lines) {
        const bool prefixed = line.compare(0, prefix.size(), prefix) == 0;
        held.push_back({prefixed ? line.substr(prefix.size()) : line, true});
    }
    return held;
}

// A report collected from generated blocks, and its page.
class report_fixture {
public:
    explicit report_fixture(int limit = 50, double step = 1.0) : q_(limit, step) {}

    // A position whose block has n records made by make(i, row) and codes
    // by code(i) (nullptr: none); log_text is its log.
    template <class Make, class Code>
    void position(int n, Make make, Code code, std::string_view log_text = "", int station = 7)
    {
        ++positions_;
        const std::vector<held_warning> warnings = held_of(next_warnings_);
        next_warnings_.clear();
        replaced_raws replaced;
        for (const auto& [row, col, raw] : next_raw_) replaced.push_back({row, col, raw});
        next_raw_.clear();
        const std::string log(log_text);
        const position_site site = site_of(station);
        const sent_block block([&](record_sink& sink) {
            sink.begin_block({n, 1, &site});
            for (int i = 0; i < n; ++i) {
                values v = make(i);
                const std::optional<coded> c = code(i);
                sink.record(const_met_row(v.data()),
                            c ? const_prov_row(c->c.data()) : const_prov_row{});
            }
            sink.end_block();
        });
        q_.take_position({positions_, &log, &warnings, &replaced, nullptr}, block);
    }
    void plain(int n, std::string_view log_text = "", int station = 7)
    {
        position(
            n, station_record, [](int) { return std::optional<coded>{}; }, log_text, station);
    }

    // Warnings given while the next position is read, and outside any.
    void warn_next(std::string line) { next_warnings_.push_back(std::move(line)); }
    void warn_run(std::string_view line) { q_.take_run_warnings({std::string(line)}); }
    // A raw value a range rule replaced in the next position (row from 1).
    void raw_next(int row, met_col col, double raw) { next_raw_.emplace_back(row, col, raw); }
    quick_look& collector() { return q_; }

    // May be called again on the same collection: each call writes page.html anew. The time offset
    // given here goes to the page writer only; the site of the records is not changed by it.
    std::string page(std::string_view met_file = "station.met", double time_offset = 0.0)
    {
        const fs::path p = dir_ / "page.html";
        {
            // The writer is closed before the file is read back, otherwise text still held in its
            // buffer could be absent from the result.
            text_writer out("report file", p.string());
            EXPECT_EQ(out.open(), 0);
            write_report_page(out, q_, {met_file, "met_inferred.out", q_.time_step(), time_offset});
            out.close();
        }
        return read_file(p);
    }

private:
    temp_dir dir_;
    quick_look q_;
    int positions_ = 0;
    std::vector<std::string> next_warnings_;
    std::vector<std::tuple<int, met_col, double>> next_raw_;
};

// The markup of one panel of the first section.
std::string panel_of(const std::string& page, std::string_view id)
{
    const std::string key = "data-panel=\"" + std::string(id) + "\"";
    const std::size_t at = page.find(key);
    if (at == std::string::npos) return {};
    return page.substr(at, page.find("</figure>", at) - at);
}

// The d attribute of every path of class cls in markup.
std::vector<std::string> paths_of(const std::string& markup, std::string_view cls)
{
    std::vector<std::string> out;
    const std::string key = "<path class=\"" + std::string(cls) + "\"";
    for (std::size_t at = markup.find(key); at != std::string::npos;
         at = markup.find(key, at + 1)) {
        // The key ends with the quote, so the class must match as a whole: "s c-o" does not find a
        // path with a further class after it. The d attribute has to follow the class, and the 4
        // skips the space, d, = and quote.
        const std::size_t d = markup.find(" d=\"", at) + 4;
        out.push_back(markup.substr(d, markup.find('"', d) - d));
    }
    return out;
}

// The points of a path of M, L, H, V, h, l, v and z commands, absolute.
std::vector<std::pair<double, double>> points_of(const std::string& d)
{
    std::vector<std::pair<double, double>> out;
    double x = 0.0, y = 0.0;
    std::size_t i = 0;
    const auto number = [&d, &i] {
        while (i < d.size() && (d[i] == ' ' || d[i] == ',')) ++i;
        std::size_t used = 0;
        const double v = std::stod(d.substr(i), &used);
        i += used;
        return v;
    };
    while (i < d.size()) {
        const char c = d[i++];
        switch (c) {
            case 'M':
            case 'L':
                x = number();
                y = number();
                break;
            case 'l':
                x += number();
                y += number();
                break;
            case 'H':
                x = number();
                break;
            case 'h':
                x += number();
                break;
            case 'V':
                y = number();
                break;
            case 'v':
                y += number();
                break;
            default:
                continue;
        }
        out.emplace_back(x, y);
    }
    return out;
}

// The y coordinates of a path.
std::vector<double> ys_of(const std::string& d)
{
    std::vector<double> ys;
    for (const auto& [x, y] : points_of(d)) ys.push_back(y);
    return ys;
}

constexpr std::array<std::string_view, 13> all_panels{
    "mean-day",      "temperature",   "humidity",  "wind",     "direction",
    "pressure",      "precipitation", "shortwave", "infrared", "clouds-low",
    "clouds-middle", "clouds-high",   "snow"};

TEST(ReportPage, StationYearIsWellFormedSmallAndComplete)
{
    report_fixture f;
    f.plain(8760, "1     used default air pressure of 1000.0 mbar, met_id =     7\n");
    const std::string page = f.page();
    const page_problem p = check_page(page);
    EXPECT_TRUE(p.ok) << p.what;
    // 8760 records are 365 days of 24 hours, and 2019 is a common year, so the block ends on
    // December 31. The page must fit in 400 KiB however many records lie behind it.
    EXPECT_LE(page.size(), 400u * 1024u);
    EXPECT_EQ(count_of(page, "<section class=\"station\""), 1);
    EXPECT_NE(page.find("2019-01-01 00:00 to 2019-12-31 23:00"), std::string::npos);
    EXPECT_NE(page.find("8760 records"), std::string::npos);
    EXPECT_NE(page.find("used default air pressure"), std::string::npos);
    for (const std::string_view id : all_panels) {
        const std::string panel = panel_of(page, id);
        ASSERT_FALSE(panel.empty()) << id;
        EXPECT_EQ(count_of(panel, "class=\"axis-label x\""), 1) << id;
        EXPECT_EQ(count_of(panel, "class=\"axis-label y\""), 1) << id;
        EXPECT_EQ(count_of(panel, "<g class=\"legend\">"), 1) << id;
        // a year of hourly records: month ticks on the time axis
        if (id != "mean-day") {
            EXPECT_NE(panel.find(">2019-07</text>"), std::string::npos) << id;
        }
    }
    // No script and nothing fetched from elsewhere.
    for (const std::string_view banned : {"<script", "<link", "src=", "url(", "@import", "http"}) {
        // The ban on http also rules out a namespace declaration on the drawings, which markup
        // embedded in an HTML page does not need.
        EXPECT_EQ(page.find(banned), std::string::npos) << banned;
    }
}

TEST(ReportPage, ManyStationYearsStayWithinTheLimitEach)
{
    report_fixture f;
    for (int s = 1; s <= 3; ++s) f.plain(8760, "", s);
    const std::string page = f.page();
    EXPECT_TRUE(check_page(page).ok);
    EXPECT_EQ(count_of(page, "<section class=\"station\""), 3);
    EXPECT_LE(page.size(), 3u * 400u * 1024u);
}

TEST(ReportPage, MissingValuesAreGapsNeverDives)
{
    // Temperatures of records 1000 to 1999 are missing: the line breaks
    // there and never leaves the plot toward the flag.
    const auto make = [](int i) {
        values v = station_record(i);
        // Columns are numbered from 1 while the array starts at 0, hence the - 1 wherever a test
        // indexes values directly.
        if (i >= 1000 && i < 2000) v[number(met_col::temperature) - 1] = flag;
        return v;
    };
    report_fixture f;
    f.position(8760, make, [](int) { return std::optional<coded>{}; });
    const std::string panel = panel_of(f.page(), "temperature");
    const std::vector<std::string> lines = paths_of(panel, "s c-o");
    ASSERT_EQ(lines.size(), 1u);
    // A year is drawn by day. Records 1000 to 1999 touch the days with index 41 to 83, of which 42
    // to 82 have no temperature at all, so the line has one break. Each M starts a run.
    EXPECT_EQ(count_of(lines[0], "M"), 2) << "one gap, so two runs of the line";
    for (const double y : ys_of(lines[0])) {
        EXPECT_GE(y, 30.0);
        EXPECT_LE(y, 140.0);
    }
    // The daily band has the same gap.
    const std::vector<std::string> band = paths_of(panel, "band");
    ASSERT_EQ(band.size(), 1u);
    EXPECT_EQ(count_of(band[0], "z"), 2);
    EXPECT_EQ(panel.find("-9999"), std::string::npos);
    // An axis stretched to take in the flag would show a rounded tick label such as -10000, so the
    // label is looked for as well as the flag itself.
    EXPECT_EQ(panel.find(">-10000<"), std::string::npos);
}

TEST(ReportPage, ShortSeriesGapsAndEmptyPanels)
{
    struct gap_case {
        const char* name;
        std::vector<int> missing;  // records whose temperature is missing
        long long runs;            // runs of the temperature line
    };
    // Ten hourly records. Missing records 2 and 6 leave 0-1, 3-5 and 7-9, so three runs, while
    // missing ends only shorten the single run. With every value missing there is no line, and the
    // panel must say so in words.
    const gap_case cases[] = {
        {"none", {}, 1},
        {"inside", {4}, 2},
        {"two apart", {2, 6}, 3},
        {"first and last", {0, 9}, 1},
        {"all", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 0},
    };
    for (const gap_case& c : cases) {
        const auto make = [&c](int i) {
            values v = station_record(i);
            for (const int m : c.missing) {
                if (m == i) v[number(met_col::temperature) - 1] = flag;
            }
            return v;
        };
        report_fixture f;
        f.position(10, make, [](int) { return std::optional<coded>{}; });
        const std::string page = f.page();
        EXPECT_TRUE(check_page(page).ok) << c.name;
        const std::string panel = panel_of(page, "temperature");
        const std::vector<std::string> lines = paths_of(panel, "s c-o");
        long long runs = 0;
        // The runs are counted over all observed paths, so the sum is 0 when no path was written.
        for (const std::string& d : lines) runs += count_of(d, "M");
        EXPECT_EQ(runs, c.runs) << c.name;
        EXPECT_EQ(panel.find("no values") != std::string::npos, c.runs == 0) << c.name;
    }
}

TEST(ReportPage, ValuesBeyondAnyRangeKeepThePageSound)
{
    // Values that no input should hold still give a well-formed page whose
    // numbers are all finite.
    const double odd[] = {1e300, -1e300, HUGE_VAL, -HUGE_VAL, NAN, 3e38};
    for (const double v : odd) {
        const auto make = [v](int i) {
            values r = station_record(i);
            // Records 2, 7, 12 and so on, 8 of the 40, so each odd value has ordinary neighbours
            // and the panel still has something to draw.
            if (i % 5 == 2) {
                r[number(met_col::temperature) - 1] = v;
                r[number(met_col::precip) - 1] = v;
                r[number(met_col::zenith) - 1] = v;
            }
            return r;
        };
        report_fixture f;
        f.position(40, make, [](int) { return std::optional<coded>{}; });
        const std::string page = f.page();
        const page_problem p = check_page(page);
        EXPECT_TRUE(p.ok) << v << ": " << p.what;
        // In the drawings: no "nan" or "inf", no number with an exponent.
        for (std::size_t at = page.find("<svg"); at != std::string::npos;
             at = page.find("<svg", at + 1)) {
            // Only the drawings are searched, since ordinary words may hold the same letters: the
            // file name met_inferred.out that page() passes contains "inf".
            const std::string svg = page.substr(at, page.find("</svg>", at) - at);
            EXPECT_EQ(svg.find("nan"), std::string::npos) << v;
            EXPECT_EQ(svg.find("inf"), std::string::npos) << v;
            // The bounds keep both neighbours of i inside the string. The test looks for a digit,
            // an e and a sign, as in 3e+38, so class names like "c-o" do not match.
            for (std::size_t i = 1; i + 1 < svg.size(); ++i) {
                const bool digit = svg[i - 1] >= '0' && svg[i - 1] <= '9';
                const bool sign = svg[i + 1] == '+' || svg[i + 1] == '-';
                EXPECT_FALSE(digit && (svg[i] == 'e' || svg[i] == 'E') && sign) << v;
            }
        }
    }
}

TEST(ReportPage, TextsFromTheInputsAreEscaped)
{
    report_fixture f;
    // The log text brings every character that needs an entity, and a control character on a line
    // of its own, which must not reach the page as it is.
    f.plain(24, "1     a <b>bold</b> & \"quoted\" 'text'\n\x01\n");
    const std::string page = f.page("out<1>&\"x\".met");
    const page_problem p = check_page(page);
    EXPECT_TRUE(p.ok) << p.what;
    EXPECT_NE(page.find("out&lt;1&gt;&amp;&quot;x&quot;.met"), std::string::npos);
    EXPECT_NE(page.find("a &lt;b&gt;bold&lt;/b&gt; &amp; &quot;quoted&quot; &#39;text&#39;"),
              std::string::npos);
    EXPECT_EQ(page.find("<b>bold"), std::string::npos);
    EXPECT_EQ(page.find('\x01'), std::string::npos);
}

TEST(ReportPage, StationLimitCountsThePositionsLeftOut)
{
    struct limit_case {
        int limit, positions;
        long long sections;
        const char* left_out;  // nullptr: no such line
    };
    // The message counts positions minus limit and changes between singular and plural: 3
    // positions at limit 2 leave out 1, 4 at limit 1 leave out 3. A limit of 0 must still give a
    // well-formed page, only without sections.
    const limit_case cases[] = {
        {50, 3, 3, nullptr},
        {3, 3, 3, nullptr},
        {2, 3, 2, "1 data position of the met file left out"},
        {1, 4, 1, "3 data positions of the met file left out"},
        {0, 2, 0, "2 data positions of the met file left out"},
    };
    for (const limit_case& c : cases) {
        report_fixture f(c.limit);
        // Station numbers start at 101, so that a heading cannot be mistaken for one that shows
        // the position number.
        for (int s = 1; s <= c.positions; ++s) f.plain(48, "x\n", 100 + s);
        const std::string page = f.page();
        EXPECT_TRUE(check_page(page).ok) << c.limit;
        EXPECT_EQ(count_of(page, "<section class=\"station\""), c.sections) << c.limit;
        EXPECT_EQ(page.find("left out") != std::string::npos, c.left_out != nullptr) << c.limit;
        if (c.left_out != nullptr) {
            EXPECT_NE(page.find(c.left_out), std::string::npos) << c.limit;
        }
        // the sections are the first positions, in order
        for (long long s = 1; s <= c.sections; ++s) {
            EXPECT_NE(page.find("<h2>Station " + std::to_string(100 + s) + "</h2>"),
                      std::string::npos);
        }
    }
}

TEST(ReportPage, ValuesNotObservedAreDashedAndCounted)
{
    // Temperature observed in the first half and persisted in the second;
    // humidity a default throughout; the rest observed.
    const auto code = [](int i) {
        coded c;
        // 4380 is half of 8760 and falls in the middle of a day, so one day of the drawing holds
        // both observed and persisted temperatures.
        if (i >= 4380) c.set(met_col::temperature, prov::persisted);
        c.set(met_col::humidity, prov::defaulted);
        return std::optional<coded>(c);
    };
    report_fixture f;
    f.position(8760, station_record, code);
    const std::string page = f.page();
    EXPECT_TRUE(check_page(page).ok);
    const std::string temp = panel_of(page, "temperature");
    // The legend's key has a longer class than the line, so paths_of leaves it out and finds the
    // line alone. The count by prefix for the wind below finds both.
    EXPECT_EQ(paths_of(temp, "s c-o").size(), 1u);
    EXPECT_EQ(paths_of(temp, "s c-d").size(), 1u);
    EXPECT_NE(temp.find(">default or persisted (d, p)</text>"), std::string::npos);
    const std::string rh = panel_of(page, "humidity");
    EXPECT_TRUE(paths_of(rh, "s c-o").empty());
    EXPECT_EQ(paths_of(rh, "s c-d").size(), 1u);
    const std::string wind = panel_of(page, "wind");
    EXPECT_EQ(paths_of(wind, "s c-o").size(), 1u);
    EXPECT_EQ(count_of(wind, "<path class=\"s c-"), 2);  // the line and its legend key
    EXPECT_EQ(wind.find("strip"), std::string::npos);
    // The counts table: only the columns with a code other than o.
    // (columns o a m p d r g k -)
    EXPECT_NE(page.find("<tr><td>ATemp</td><td>4380</td><td></td><td></td><td>4380</td>"),
              std::string::npos);
    EXPECT_NE(page.find("<tr><td>RH</td><td></td><td></td><td></td><td></td><td>8760</td>"),
              std::string::npos);
    EXPECT_EQ(page.find("<tr><td>WnSp</td>"), std::string::npos);
    // The 30 columns with codes less the two changed above. Cells for codes that do not occur are
    // left blank in the table, not written as 0.
    EXPECT_NE(page.find("Every value of the other 28 columns is observed."), std::string::npos);
    // A short table stands open.
    EXPECT_NE(page.find("<details class=\"prov\" open=\"\"><summary>Where the values came from: 2 "
                        "of 30 columns hold values that are not observed</summary>"),
              std::string::npos);
}

TEST(ReportPage, LongCountsTablesAreFolded)
{
    // Coding every column gives the longest table possible, 30 rows. It comes folded, without the
    // open attribute that the table of two rows has.
    const auto code = [](int) {
        coded c;
        c.c.fill(prov::modelled);
        return std::optional<coded>(c);
    };
    report_fixture f;
    f.position(48, station_record, code);
    const std::string page = f.page();
    EXPECT_TRUE(check_page(page).ok);
    EXPECT_NE(page.find("<details class=\"prov\"><summary>Where the values came from: 30 of 30 "
                        "columns hold values that are not observed</summary>"),
              std::string::npos);
    EXPECT_EQ(count_of(page, "<tr><td>"), 30);  // the index rows have their position
    EXPECT_NE(page.find("<tr><td>Aer</td><td></td><td></td><td>48</td>"), std::string::npos);
}

// Each record comes with an empty code row. The page must take this as observed, with no counts
// table and no special line style, rather than as an unknown origin.
TEST(ReportPage, RecordsWithoutCodesAreDrawnAsObserved)
{
    report_fixture f;
    f.plain(240);
    const std::string page = f.page();
    EXPECT_EQ(page.find("class=\"s n\""), std::string::npos);
    EXPECT_EQ(page.find("<table class=\"prov\">"), std::string::npos);
    EXPECT_NE(page.find("Every value of the block is observed."), std::string::npos);
    EXPECT_NE(page.find("Where the values came from: all observed</summary>"), std::string::npos);
}

TEST(ReportPage, PrecipitationBarsTakeTheirPhaseFromTheType)
{
    struct phase_case {
        const char* name;
        double prec, type, prec2, type2;
        std::string_view colour;  // fill of the bar
        const char* legend;
    };
    const phase_case cases[] = {
        {"rain", 1.5, 2.0, 0.0, 1.0, "#0072B2", "rain"},
        {"snow", 1.5, 3.0, 0.0, 1.0, "#E69F00", "snow"},
        {"second amount is snow", 0.0, 1.0, 2.0, 3.0, "#E69F00", "snow"},
        {"rain and snow", 1.0, 2.0, 0.5, 3.0, "#000000", "rain and snow in one bar"},
        {"other code", 1.0, 5.0, 0.0, 1.0, "#7F7F7F", "other type"},
    };
    for (const phase_case& c : cases) {
        const auto make = [&c](int i) {
            values v = station_record(i);
            const met_row r(v.data());
            const bool wet = i == 5;
            r[met_col::precip] = wet ? c.prec : 0.0;
            r[met_col::precip_type] = wet ? c.type : 1.0;
            r[met_col::precip2] = wet ? c.prec2 : 0.0;
            r[met_col::precip2_type] = wet ? c.type2 : 1.0;
            return v;
        };
        report_fixture f;
        f.position(24, make, [](int) { return std::optional<coded>{}; });
        const std::string panel = panel_of(f.page(), "precipitation");
        const std::string bar = "<path class=\"bar\" fill=\"" + std::string(c.colour) + "\"";
        EXPECT_EQ(count_of(panel, "<path class=\"bar"), 1) << c.name;
        EXPECT_EQ(count_of(panel, bar), 1) << c.name;
        EXPECT_NE(panel.find(std::string(">") + c.legend + "</text>"), std::string::npos) << c.name;
    }
}

// The x coordinates of the edges of the night rectangles of a panel.
std::vector<double> night_edges(const std::string& panel)
{
    std::vector<double> xs;
    // M gives the x where a rectangle starts and H the x of a side to which it is drawn. The same
    // edge may turn up more than once in the result.
    for (const std::string& d : paths_of(panel, "night")) {
        for (std::size_t i = 0; i < d.size(); ++i) {
            if (d[i] == 'M') xs.push_back(std::stod(d.substr(i + 1)));
            if (d[i] == 'H') xs.push_back(std::stod(d.substr(i + 1)));
        }
    }
    return xs;
}

TEST(ReportPage, NightIsShadedFromTheModelledSunBetweenStamps)
{
    // Three January days at 45.5 N, 73.25 W on GMT (the offset of the
    // shared state is 0): the sun sets near 21:30 and rises near 12:30 on
    // the records' clock. Hourly and 3-hourly records give the same edges,
    // which fall between the stamps; the zenith column of the records plays
    // no part, and the temperature panel is shaded as the short-wave one.
    const auto edges_at = [](double step) {
        const int n = static_cast<int>(72 / step);
        const auto make = [step](int i) {
            values v = station_record(0);
            const met_row r(v.data());
            const double hours = i * step;
            r[met_col::day] = 1 + static_cast<int>(hours / 24.0);
            r[met_col::hour] = std::fmod(hours, 24.0);
            r[met_col::zenith] = 30.0;
            return v;
        };
        report_fixture f(50, step);
        f.position(n, make, [](int) { return std::optional<coded>{}; });
        const std::string page = f.page();
        EXPECT_EQ(night_edges(panel_of(page, "temperature")),
                  night_edges(panel_of(page, "shortwave")));
        // In hours from the first record (the plot starts a step before
        // it); the edges of the plot aside.
        std::vector<double> hours;
        for (const double x : night_edges(panel_of(page, "shortwave"))) {
            const double h = (x - 64.0) / 800.0 * 72.0 - step;
            // Past the last 3-hourly stamp nothing is known.
            if (x > 64.0 && h < 68.0) hours.push_back(std::round(h * 100.0) / 100.0);
        }
        std::sort(hours.begin(), hours.end());
        hours.erase(std::unique(hours.begin(), hours.end()), hours.end());
        return hours;
    };
    const std::vector<double> hourly = edges_at(1.0), three_hourly = edges_at(3.0);
    ASSERT_EQ(hourly.size(), three_hourly.size());
    ASSERT_EQ(hourly.size(), 5u);
    for (std::size_t k = 0; k < hourly.size(); ++k) {
        EXPECT_NEAR(hourly[k], three_hourly[k], 0.02) << k;
        EXPECT_GT(std::fabs(hourly[k] - std::round(hourly[k])), 0.05) << hourly[k];
    }
}

TEST(ReportPage, SnowPanelOnlyWithSnow)
{
    // The first position has a snow depth of 0, which is a value and not the flag, and the second
    // keeps the generated 0.2. The panel is therefore decided for each section by itself: one for
    // snow, two for temperature.
    const auto no_snow = [](int i) {
        values v = station_record(i);
        v[number(met_col::snow_depth) - 1] = 0.0;
        return v;
    };
    report_fixture f;
    f.position(48, no_snow, [](int) { return std::optional<coded>{}; });
    f.plain(48);
    const std::string page = f.page();
    EXPECT_EQ(count_of(page, "data-panel=\"snow\""), 1);
    EXPECT_EQ(count_of(page, "data-panel=\"temperature\""), 2);
}

TEST(ReportPage, LongLogsAreFoldedAndCut)
{
    struct log_case {
        const char* name;
        int lines;
        bool folded, cut;
    };
    // Three lines stand open and 20 are folded. 2000 lines of nearly 70 bytes come to more than
    // 130 kB; these are folded and also cut, with a note on the bytes left out.
    const log_case cases[] = {
        {"none", 0, false, false},
        {"short", 3, false, false},
        {"long", 20, true, false},
        {"beyond the limit", 2000, true, true},
    };
    for (const log_case& c : cases) {
        std::string text;
        for (int i = 0; i < c.lines; ++i) {
            text += "2     model calculated total solar radiation, met_id =            7\n";
        }
        report_fixture f;
        f.plain(24, text);
        const std::string page = f.page();
        EXPECT_TRUE(check_page(page).ok) << c.name;
        EXPECT_EQ(page.find("<details class=\"log\">") != std::string::npos, c.folded) << c.name;
        EXPECT_EQ(page.find("more bytes of messages") != std::string::npos, c.cut) << c.name;
        EXPECT_EQ(page.find("No log messages.") != std::string::npos, c.lines == 0) << c.name;
        EXPECT_LE(page.size(), 200u * 1024u) << c.name;
    }
}

TEST(ReportPage, TimeAxisTicksFitThePeriod)
{
    struct tick_case {
        const char* name;
        int records;
        const char* label;  // one tick label expected
        long long most;     // labelled ticks
        bool six_hourly;    // minor ticks between the labels
    };
    const tick_case cases[] = {
        {"hours", 10, ">01-01 03:00<", 9, false},
        {"days", 24 * 7, ">2019-01-03<", 9, true},
        {"a month of days", 24 * 31, ">2019-01-", 9, false},
        {"months", 8760, ">2019-03<", 12, false},
    };
    for (const tick_case& c : cases) {
        report_fixture f;
        f.plain(c.records);
        const std::string panel = panel_of(f.page(), "temperature");
        const std::size_t axis = panel.find("<g class=\"x-axis\">");
        const std::string x = panel.substr(axis, panel.find("</g>", axis) - axis);
        const long long ticks = count_of(x, "class=\"tick\"");
        EXPECT_GE(ticks, 1) << c.name;
        EXPECT_LE(ticks, c.most) << c.name;
        EXPECT_EQ(x.find("tick minor") != std::string::npos, c.six_hourly) << c.name;
        EXPECT_NE(x.find(c.label), std::string::npos) << c.name << "\n" << x;
        // Between the days of a week the hours 06, 12 and 18 where there is
        // room: at least the noons.
        EXPECT_EQ(count_of(x, "<text class=\"hour\"") >= 5, c.six_hourly) << c.name;
        if (c.six_hourly) {
            EXPECT_NE(x.find(">12</text>"), std::string::npos) << x;
        }
    }
}

TEST(ReportPage, EmptyBlockHasASectionWithoutPanels)
{
    report_fixture f;
    // begin_block is told of 0 records and none follow, so there is no first or last time and no
    // range to draw. The section must still appear, so that the station is not lost from the page.
    f.plain(0);
    const std::string page = f.page();
    EXPECT_TRUE(check_page(page).ok);
    EXPECT_EQ(count_of(page, "<section class=\"station\""), 1);
    EXPECT_EQ(page.find("<figure"), std::string::npos);
    EXPECT_NE(page.find("0 records"), std::string::npos);
}

TEST(ReportCollect, RecordsFallIntoBucketsByTheirIndex)
{
    // Record i belongs to bucket i * buckets / count: each bucket starts at
    // its first record, and its range covers the records it holds (a block
    // of up to 40 days; a longer one is drawn by day).
    for (const int n : {1, 2, 799, 800, 801, 1601, 8761}) {
        quick_look q(1, 0.1);  // 6-minute records: all drawn by record
        const position_site site = site_of(1);
        q.take_position({1}, sent_block([&](record_sink& sink) {
                            sink.begin_block({n, 1, &site});
                            for (int i = 0; i < n; ++i) {
                                values v = station_record(0);
                                v[number(met_col::day) - 1] = i;  // the record's index, as its day
                                v[number(met_col::temperature) - 1] = i;
                                sink.record(const_met_row(v.data()), const_prov_row{});
                            }
                            sink.end_block();
                        }));
        const station_report& s = q.stations().at(0);
        ASSERT_EQ(s.nbuckets, n < report_buckets ? n : report_buckets) << n;
        for (int b = 0; b < s.nbuckets; ++b) {
            const long long first = (static_cast<long long>(b) * n + s.nbuckets - 1) / s.nbuckets;
            const long long next =
                (static_cast<long long>(b + 1) * n + s.nbuckets - 1) / s.nbuckets;
            EXPECT_EQ(s.bucket_time[static_cast<std::size_t>(b)].day, first) << n << " " << b;
            EXPECT_EQ(s.cell[s.at(0, b)].lo, static_cast<float>(first)) << n << " " << b;
            EXPECT_EQ(s.cell[s.at(0, b)].hi, static_cast<float>(next - 1)) << n << " " << b;
        }
        EXPECT_EQ(s.first.day, 0);
        EXPECT_EQ(s.last.day, n - 1);
    }
}

TEST(ReportPage, WarningsStandUnderTheirStationAndTheTimeZoneInTheHeading)
{
    // Room for one section only, so that the second position shows what becomes of the warnings of
    // a station left out: their text is not on the page, but they are still counted in the index.
    report_fixture f(1);
    f.warn_run("zarbet: warning: site.mta, line 3: about the run");
    f.warn_next("zarbet: warning: raw.txt: station 7: the clock <is> off");
    f.warn_next("zarbet: warning: raw.txt, line 9: second");
    f.plain(24);
    f.warn_next("zarbet: warning: raw.txt: station 8: not shown");
    f.plain(24, "", 8);
    const std::string page = f.page("station.met", 7.0);
    EXPECT_TRUE(check_page(page).ok);
    // Searched apart from the sections, so that a warning about the run cannot pass by standing
    // under a station.
    const std::string head = page.substr(0, page.find("</header>"));
    EXPECT_NE(head.find("<h3>Warnings about the run as a whole</h3><ul><li>zarbet: warning: "
                        "site.mta, line 3: about the run</li></ul>"),
              std::string::npos);
    const std::string section = page.substr(page.find("<section"));
    EXPECT_NE(section.find("<div class=\"warnings\"><h3>Warnings</h3><ul><li>zarbet: warning: "
                           "raw.txt: station 7: the clock &lt;is&gt; off</li><li>zarbet: "
                           "warning: raw.txt, line 9: second</li></ul></div>"),
              std::string::npos);
    EXPECT_EQ(page.find("not shown"), std::string::npos);
    // Counted in the index, the position without a section too.
    EXPECT_NE(page.find("<tr data-position=\"1\"><td><a href=\"#position-1\">1</a></td><td>7</td>"),
              std::string::npos);
    EXPECT_EQ(f.collector().index().at(0).warnings, 2);
    EXPECT_EQ(f.collector().index().at(1).warnings, 1);
    struct zone_case {
        double offset;
        const char* text;
    };
    // The offset is GMT minus local time, so the sign turns round in the words: 7 means a clock at
    // GMT - 7 h, and -5.5 one at GMT + 5.5 h. At 0 no difference is written.
    for (const zone_case& z :
         {zone_case{7.0,
                    "GMT-LOCAL_TIME 7 h (the records&#39; clock is GMT "
                    "\u2212 7 h)"},
          zone_case{-5.5,
                    "GMT-LOCAL_TIME -5.5 h (the records&#39; clock is "
                    "GMT + 5.5 h)"},
          zone_case{0.0, "GMT-LOCAL_TIME 0 h (the records&#39; clock is GMT)"}}) {
        EXPECT_NE(f.page("station.met", z.offset).find(std::string("<span class=\"tz\">") + z.text),
                  std::string::npos)
            << z.offset;
    }
}

TEST(ReportPage, TheIndexGivesSharesReplacementsAndTheLongestUnchangedRun)
{
    // A week; temperature persisted in a quarter of the records, the wind
    // speed replaced in 3 and stuck at 4 m/s for 30 hours, the humidity
    // stuck for 20 hours (not beyond a day); the index counts, the panels
    // mark only the run beyond a day.
    const auto make = [](int i) {
        values v = station_record(i);
        // The generated pressure is constant, which would be an unchanged run as long as the
        // block; a small rise in each record prevents that. The humidity of 97 below lies outside
        // the generated 50 to 90, so its run cannot join up with a neighbour.
        v[number(met_col::pressure) - 1] = 1000.0 + 0.1 * i;
        if (i >= 50 && i < 80) v[number(met_col::wind_speed) - 1] = 4.0;
        if (i >= 100 && i < 120) v[number(met_col::humidity) - 1] = 97.0;
        return v;
    };
    const auto code = [](int i) {
        coded c;
        if (i % 4 == 0) c.set(met_col::temperature, prov::persisted);
        if (i == 3 || i == 9 || i == 150) c.set(met_col::wind_speed, prov::replaced);
        return std::optional<coded>(c);
    };
    report_fixture f;
    f.position(168, make, code);
    const position_index& e = f.collector().index().at(0);
    // Slot 0 is the temperature: every fourth of 168 records gives 42, which the page shows as 25
    // percent.
    EXPECT_EQ(e.not_observed[0], 42);
    EXPECT_EQ(e.replaced, 3);
    // The generated dry spells last 58 hours and the snow depth does not change all week, yet the
    // wind's 30 hours must win, so neither of those may count as a stuck value.
    EXPECT_EQ(e.longest.col, met_col::wind_speed);
    EXPECT_EQ(e.longest.first, 50);
    EXPECT_EQ(e.longest.records(), 30);
    const std::string page = f.page();
    EXPECT_NE(page.find("<td class=\"flag\">WnSp 30 h</td>"), std::string::npos);
    EXPECT_NE(page.find("<td>25</td>"), std::string::npos);  // ATemp % not observed
    EXPECT_EQ(count_of(panel_of(page, "wind"), "<g class=\"run\""), 1);
    EXPECT_EQ(count_of(panel_of(page, "humidity"), "<g class=\"run\""), 0);
}

TEST(ReportPage, RawValuesTheNightRuleReplacedAreMarked)
{
    // Records 2 and 3 read 45 and 30 W/m2 that the night rule set to 0 (r);
    // record 4 read 0 (m): two marks, at the raw values, in the short-wave
    // panel only.
    quick_look q(1);
    met_table met(6);
    prov_table codes(6);
    codes.fill(prov::observed);
    for (int i = 1; i <= 6; ++i) {
        values v = station_record(i - 1);
        std::copy(v.begin(), v.end(), met.row(i));
    }
    met(2, met_col::sw_total) = 45.0;
    met(3, met_col::sw_total) = 30.0;
    met(4, met_col::sw_total) = 0.0;
    short_wave_read read;
    keep_short_wave(met, 6, codes, read);
    for (const int i : {2, 3, 4}) met(i, met_col::sw_total) = 0.0;
    codes.record(2)[met_col::sw_total] = codes.record(3)[met_col::sw_total] = prov::replaced;
    codes.record(4)[met_col::sw_total] = prov::modelled;
    const position_site site = site_of(7);
    q.take_position({1, nullptr, nullptr, nullptr, &read}, sent_block([&](record_sink& sink) {
                        sink.begin_block({6, 1, &site});
                        for (int i = 1; i <= 6; ++i) sink.record(met.record(i), codes.record(i));
                        sink.end_block();
                    }));
    const station_report& s = q.stations().at(0);
    ASSERT_EQ(s.marks.size(), 2u);
    EXPECT_EQ(s.marks[0].bucket, 1);
    EXPECT_FLOAT_EQ(s.marks[0].raw, 45.0f);
    EXPECT_EQ(s.marks[1].bucket, 2);
    EXPECT_FLOAT_EQ(s.marks[1].raw, 30.0f);
    html_out h;
    page_parts::put_panel(h, s, page_parts::panels[6], "");
    // A cross per mark with its date and raw value, and the legend's.
    EXPECT_EQ(paths_of(h.str(), "raw").size(), 3u);
    EXPECT_NE(h.str().find("<title>2019-01-01 01:00 STot total: raw value 45"), std::string::npos)
        << h.str();
    EXPECT_NE(h.str().find(">raw value replaced</text>"), std::string::npos);
    html_out t;
    page_parts::put_panel(t, s, page_parts::panels[0], "");
    EXPECT_TRUE(paths_of(t.str(), "raw").empty());
}

TEST(ReportPage, TheMeanDayWritesTheObservedPeakAndTheModelledNoon)
{
    // The generated sun peaks at hour 12 of the records' clock; shifted by
    // six hours it peaks at 18. The modelled noon at 73.25 W on GMT in
    // January is near 17.0 h either way.
    for (const int shift : {0, 6}) {
        const auto make = [shift](int i) {
            values v = station_record(i);
            // Hour i takes the sun of hour i - shift, which moves the peak from 12 to 18 h. The
            // 400 whole days added keep the index from going negative in the first hours and leave
            // the hour of the day as it was.
            const values later = station_record(i + 24 * 400 - shift);
            v[number(met_col::sw_total) - 1] = later[number(met_col::sw_total) - 1];
            return v;
        };
        report_fixture f;
        f.position(24 * 30, make, [](int) { return std::optional<coded>{}; });
        const std::string panel = panel_of(f.page(), "mean-day");
        const std::string peak = shift == 0 ? "12.0" : "18.0";
        // 73.25 degrees west are 73.25 / 15 = 4.88 h behind GMT, so noon is at 16.88 h, and the
        // equation of time in January adds several minutes. It depends on the site and not on the
        // records, so the shift leaves it alone.
        EXPECT_NE(panel.find("Observed short-wave peak at " + peak +
                             " h; modelled solar noon at "
                             "17.0 h."),
                  std::string::npos)
            << panel.substr(0, 400);
        EXPECT_EQ(count_of(panel, "<path class=\"hour-line"), 2);
    }
}

TEST(ReportPage, ALongPeriodIsDrawnByDayWithAStripOfWhereTheValuesCameFrom)
{
    // A year: one point per day, a min/max band, and the strip under each
    // panel coloured where values are not observed (humidity modelled in
    // summer, temperature all observed).
    const auto code = [](int i) {
        coded c;
        if (i / 24 >= 150 && i / 24 < 240) c.set(met_col::humidity, prov::modelled);
        return std::optional<coded>(c);
    };
    report_fixture f;
    f.position(8760, station_record, code);
    const std::string page = f.page();
    const station_report& s = f.collector().stations().at(0);
    EXPECT_TRUE(s.daily);
    EXPECT_EQ(s.nbuckets, 365);
    const std::string temp = panel_of(page, "temperature");
    const std::vector<std::string> line = paths_of(temp, "s c-o");
    ASSERT_EQ(line.size(), 1u);
    EXPECT_EQ(count_of(line[0], "l") + count_of(line[0], "M"), 365);
    EXPECT_EQ(paths_of(temp, "band").size(), 1u);
    EXPECT_EQ(temp.find("class=\"strip\""), std::string::npos);
    EXPECT_EQ(paths_of(temp, "night").size(), 0u) << "no stripes of night in a year";
    const std::string rh = panel_of(page, "humidity");
    const std::vector<std::string> strip = paths_of(rh, "strip");
    ASSERT_EQ(strip.size(), 1u);
    EXPECT_EQ(count_of(strip[0], "M"), 1);  // one rectangle over the summer
    EXPECT_NE(rh.find(">strip: m modelled</text>"), std::string::npos);
    EXPECT_EQ(paths_of(rh, "s c-m").size(), 1u);
    // Precipitation summed per day.
    EXPECT_NE(panel_of(page, "precipitation").find("<figcaption><h3>Precipitation, mm/day"),
              std::string::npos);
}

TEST(ReportPage, EachWayAValueCameHasItsLineStyleAndLegend)
{
    struct style_case {
        prov code;
        const char* css;
        const char* legend;
    };
    // Default and persisted values share one style and one legend entry; the other codes have
    // their own.
    const style_case cases[] = {
        {prov::derived, "s c-a", "derived (a)"},
        {prov::defaulted, "s c-d", "default or persisted (d, p)"},
        {prov::persisted, "s c-d", "default or persisted (d, p)"},
        {prov::modelled, "s c-m", "modelled (m)"},
        {prov::replaced, "s c-r", "replaced (r)"},
        {prov::gap, "s c-g", "synthesised gap (g)"},
        {prov::kept, "s c-k", "kept earlier records (k)"},
    };
    for (const style_case& c : cases) {
        // The middle third of a day coded c, the rest observed.
        const auto code = [&c](int i) {
            coded k;
            // Records 8 to 15 get the code in every column, and the observed ones lie on both
            // sides. Those two observed runs still make one path, which is why a single "s c-o" is
            // expected below.
            if (i >= 8 && i < 16) k.c.fill(c.code);
            return std::optional<coded>(k);
        };
        report_fixture f;
        f.position(24, station_record, code);
        const std::string page = f.page();
        const std::string temp = panel_of(page, "temperature");
        EXPECT_EQ(paths_of(temp, c.css).size(), 1u) << c.css;
        EXPECT_EQ(paths_of(temp, "s c-o").size(), 1u) << c.css;
        EXPECT_NE(temp.find(std::string(">") + c.legend + "</text>"), std::string::npos) << c.css;
        // Runs of a continuation are bands in every panel.
        const bool band = c.code == prov::gap || c.code == prov::kept;
        // For codes other than gap and kept the search is for a kept band, and none may be found.
        EXPECT_EQ(paths_of(temp, c.code == prov::gap ? "gap" : "kept").size(), band ? 1u : 0u);
        // Skipping the two characters "s " leaves the class of the code, so for derived the style
        // sheet must have a rule .c-a{.
        EXPECT_NE(page.find(std::string(".") + (c.css + 2) + "{"), std::string::npos) << c.css;
    }
}

TEST(ReportPage, PrecipitationLegendShowsFadedSwatchesAndAnAllDefaultColumnSaysSo)
{
    // Of each wet spell's three records, one observed, one derived from the
    // gauge's totals (observed, in a lighter shade) and one persisted
    // (faded): each phase with its solid and faded swatch. A column that is
    // default 0 throughout: a 0-based axis and the words.
    const auto code = [](int i) {
        coded c;
        if (i % 61 == 1) c.set(met_col::precip, prov::derived);
        if (i % 61 == 2) c.set(met_col::precip, prov::persisted);
        return std::optional<coded>(c);
    };
    report_fixture f;
    f.position(24 * 10, station_record, code);
    const std::string wet = panel_of(f.page(), "precipitation");
    EXPECT_EQ(count_of(wet, "<rect class=\"bar n\" fill=\"#0072B2\""), 1);
    EXPECT_EQ(count_of(wet, "<rect class=\"bar n\" fill=\"#E69F00\""), 1);
    EXPECT_NE(wet.find(">faded: not observed</text>"), std::string::npos);
    EXPECT_NE(wet.find(">lighter: from the gauge&#39;s observed totals (a)</text>"),
              std::string::npos);
    for (const std::string_view look : {"bar", "bar a", "bar n"}) {
        EXPECT_FALSE(paths_of(wet, look).empty()) << look;
    }
    EXPECT_EQ(wet.find("class=\"strip\" fill=\"#009E73\""), std::string::npos)
        << "a derived amount is no gap in the observations";

    const auto dry = [](int i) {
        values v = station_record(i);
        v[number(met_col::precip) - 1] = 0.0;
        return v;
    };
    const auto defaulted = [](int) {
        coded c;
        c.set(met_col::precip, prov::defaulted).set(met_col::precip2, prov::defaulted);
        return std::optional<coded>(c);
    };
    report_fixture g;
    g.position(48, dry, defaulted);
    const std::string none = panel_of(g.page(), "precipitation");
    EXPECT_NE(none.find(">all values default 0</text>"), std::string::npos);
    EXPECT_NE(none.find("text-anchor=\"end\">0.00</text>"), std::string::npos);
    EXPECT_NE(none.find("text-anchor=\"end\">1.00</text>"), std::string::npos);
    EXPECT_EQ(none.find(">-"), std::string::npos) << "no negative tick";
}

TEST(ReportPage, PressureAndWindDirectionHaveTheirPanels)
{
    const auto make = [](int i) {
        values v = station_record(i);
        v[number(met_col::wind_direction) - 1] = (i * 37) % 360;
        return v;
    };
    report_fixture f;
    f.position(48, make, [](int) { return std::optional<coded>{}; });
    const std::string page = f.page();
    const std::string dir = panel_of(page, "direction");
    ASSERT_FALSE(dir.empty());
    for (const char* tick :
         {">0</text>", ">90</text>", ">180</text>", ">270</text>", ">360</text>"})
        EXPECT_NE(dir.find(tick), std::string::npos) << tick;
    EXPECT_EQ(paths_of(dir, "pt c-o").size(), 1u);
    const std::string pres = panel_of(page, "pressure");
    EXPECT_NE(pres.find("<figcaption><h3>Air pressure, mbar</h3>"), std::string::npos);
    EXPECT_EQ(paths_of(pres, "s c-o").size(), 1u);
}

TEST(ReportPage, PrintLetsTheStationsFollowOneAnotherWithTheirPanelsSideBySide)
{
    // A page per station left most of the index's page blank: in print the
    // stations follow one another, a station's head kept with its panels.
    report_fixture f;
    f.plain(24);
    const std::string page = f.page();
    const std::size_t print = page.find("@media print{");
    ASSERT_NE(print, std::string::npos);
    const std::string css = page.substr(print, page.find("</style>") - print);
    EXPECT_EQ(css.find("break-before:page"), std::string::npos);
    EXPECT_NE(css.find("h2,p.site,.warnings,details.prov{break-after:avoid;break-inside:avoid}"),
              std::string::npos);
    EXPECT_NE(css.find(".panels{break-before:avoid}"), std::string::npos);
    EXPECT_NE(css.find(".panels{display:grid;grid-template-columns:1fr 1fr"), std::string::npos);
    EXPECT_NE(page.find("<div class=\"panels\">"), std::string::npos);
}

}  // namespace

namespace {

// The x of the tick labelled label in a panel's time axis.
double tick_at(const std::string& panel, std::string_view label)
{
    std::string key(">");
    key.append(label).append("</text>");
    const std::size_t at = panel.find(key);
    if (at == std::string::npos) return -1.0;
    const std::size_t x = panel.rfind("<text x=\"", at) + 9;
    return std::stod(panel.substr(x));
}

// The left and right ends of a path.
std::pair<double, double> x_extent(const std::string& d)
{
    double lo = 1e9, hi = -1e9;
    for (const auto& [x, y] : points_of(d)) {
        lo = std::min(lo, x);
        hi = std::max(hi, x);
    }
    return {lo, hi};
}

}  // namespace

TEST(ReportPage, ARecordIsDrawnAtItsStampAndAnAmountSpansTheStepUpToIt)
{
    // The record stamped 2019-01-02 00:00 is warmest and the only wet one:
    // its point stands at that day's tick and its bar ends there, a step
    // long. Hourly, 6-hourly and daily records drawn by record, and a year
    // of daily records drawn by day (the month tick of February).
    struct step_case {
        const char* name;
        double step;
        int records;
        int day;  // of the marked record
        const char* label;
    };
    const step_case cases[] = {
        {"hourly", 1.0, 24 * 5, 2, "01-02 00:00"},
        {"6-hourly", 6.0, 4 * 9, 2, "2019-01-02"},
        {"daily", 24.0, 9, 2, "2019-01-02"},
        {"a year of days", 24.0, 365, 32, "2019-02"},
    };
    for (const step_case& c : cases) {
        const auto make = [&c](int i) {
            values v = station_record(0);
            const met_row r(v.data());
            const double hours = i * c.step;
            r[met_col::day] = 1 + static_cast<int>(hours / 24.0);
            r[met_col::hour] = std::fmod(hours, 24.0);
            const bool marked = r[met_col::day] == c.day && r[met_col::hour] == 0.0;
            r[met_col::temperature] = marked ? 30.0 : 10.0 + (i % 3);
            r[met_col::precip] = marked ? 2.0 : 0.0;
            r[met_col::precip_type] = marked ? 2.0 : 1.0;
            return v;
        };
        report_fixture f(50, c.step);
        f.position(c.records, make, [](int) { return std::optional<coded>{}; });
        const std::string page = f.page();
        const std::string temp = panel_of(page, "temperature");
        const double tick = tick_at(temp, c.label);
        ASSERT_GT(tick, 64.0) << c.name << "\n" << temp;
        const std::vector<std::string> line = paths_of(temp, "s c-o");
        ASSERT_EQ(line.size(), 1u) << c.name;
        const auto pts = points_of(line[0]);
        const auto top = std::min_element(pts.begin(), pts.end(), [](const auto& a, const auto& b) {
            return a.second < b.second;
        });
        EXPECT_NEAR(top->first, tick, 0.11) << c.name;
        const std::string wet = panel_of(page, "precipitation");
        const std::vector<std::string> bar = paths_of(wet, "bar");
        ASSERT_EQ(bar.size(), 1u) << c.name;
        const auto [x0, x1] = x_extent(bar[0]);
        const double step_w = 800.0 / (c.records > 800 / 2 ? 365.0 : c.records);
        const double gap = step_w >= 3.0 ? 0.5 : 0.0;
        EXPECT_NEAR(x1 + gap, tick, 0.11) << c.name;
        EXPECT_NEAR(x1 - x0 + 2.0 * gap, step_w, 0.21) << c.name;
    }
}

TEST(ReportPage, TheYearViewStylesADayByItsDaylitShortWave)
{
    // A year of hourly records whose short-wave is modelled (0) at night,
    // as the run codes a clean station: observed all year, also in winter
    // when the night is longer than the day. A radiometer out for 21 days
    // of October is modelled by day as well: dashed there and on the strip,
    // and nowhere else.
    const auto night = [](int i) {
        const values v = station_record(i);
        return v[number(met_col::zenith) - 1] >= 90.0;
    };
    const auto clean = [&night](int i) {
        coded c;
        if (night(i)) {
            c.set(met_col::sw_total, prov::modelled)
                .set(met_col::sw_direct, prov::modelled)
                .set(met_col::sw_diffuse, prov::modelled);
        }
        return std::optional<coded>(c);
    };
    const auto outage = [&night](int i) {
        coded c;
        const int day = i / 24 + 1;
        if (night(i) || (day >= 280 && day < 301)) {
            c.set(met_col::sw_total, prov::modelled)
                .set(met_col::sw_direct, prov::modelled)
                .set(met_col::sw_diffuse, prov::modelled);
        }
        return std::optional<coded>(c);
    };
    report_fixture f;
    f.position(8760, station_record, clean);
    const std::string observed = panel_of(f.page(), "shortwave");
    EXPECT_TRUE(paths_of(observed, "s c-m").empty());
    EXPECT_TRUE(paths_of(observed, "strip").empty());

    report_fixture g;
    g.position(8760, station_record, outage);
    const std::string out = panel_of(g.page(), "shortwave");
    const std::vector<std::string> dashed = paths_of(out, "s c-m");
    ASSERT_FALSE(dashed.empty());
    const double day_w = 800.0 / 365.0;
    for (const std::string& d : dashed) {
        const auto [x0, x1] = x_extent(d);
        // A modelled run is joined to the day before it.
        EXPECT_GE(x0, 64.0 + 278.0 * day_w) << d;
        EXPECT_LE(x1, 64.0 + 301.0 * day_w) << d;
    }
    const std::vector<std::string> strip = paths_of(out, "strip");
    ASSERT_EQ(strip.size(), 1u);
    const auto [s0, s1] = x_extent(strip[0]);
    EXPECT_NEAR(s0, 64.0 + 279.0 * day_w, 0.11);
    EXPECT_NEAR(s1, 64.0 + 300.0 * day_w, 0.11);
}

TEST(ReportPage, ThePrecipitationStripFollowsTheColumnTheBarsShow)
{
    // Prec observed but defaulted to 0 for five days from day 100; Prec2
    // absent (default 0 throughout). The strip marks those five days
    // only, and the bars elsewhere are not faded.
    const auto make = [](int i) {
        values v = station_record(i);
        const int day = i / 24 + 1;
        if (day >= 100 && day < 105) v[number(met_col::precip) - 1] = 0.0;
        return v;
    };
    const auto code = [](int i) {
        coded c;
        const int day = i / 24 + 1;
        c.set(met_col::precip2, prov::defaulted);
        if (day >= 100 && day < 105) c.set(met_col::precip, prov::defaulted);
        return std::optional<coded>(c);
    };
    report_fixture f;
    f.position(8760, make, code);
    const std::string wet = panel_of(f.page(), "precipitation");
    const std::vector<std::string> strip = paths_of(wet, "strip");
    ASSERT_EQ(strip.size(), 1u) << wet;
    const double day_w = 800.0 / 365.0;
    const auto [s0, s1] = x_extent(strip[0]);
    EXPECT_NEAR(s0, 64.0 + 99.0 * day_w, 0.11);
    EXPECT_NEAR(s1, 64.0 + 104.0 * day_w, 0.11);
    EXPECT_NE(wet.find(">strip: d/p default or persisted</text>"), std::string::npos);
    EXPECT_TRUE(paths_of(wet, "bar n").empty());
    EXPECT_FALSE(paths_of(wet, "bar").empty());
}

TEST(ReportPage, TheIndexLeadsToTheLeastObservedStation)
{
    // Four station-months of hourly records. 7: clean (short-wave modelled
    // at night, a few dusk values the night rule set to 0); 8: humidity
    // persisted for three days; 9: temperature and humidity defaulted for
    // ten days, the most missing; 10: the wind stuck for 40 hours. A warning
    // about the run stands once, above the index.
    constexpr int n = 24 * 30;
    const auto night = [](int i) { return station_record(i)[number(met_col::zenith) - 1] >= 90.0; };
    const auto base = [&night](int i) {
        coded c;
        if (night(i)) {
            c.set(met_col::sw_total, prov::modelled)
                .set(met_col::sw_direct, prov::modelled)
                .set(met_col::sw_diffuse, prov::modelled);
        }
        return c;
    };
    const auto clean = [&](int i) {
        coded c = base(i);
        if (night(i) && i % 24 == 20 && i < 24 * 5) c.set(met_col::sw_total, prov::replaced);
        return std::optional<coded>(c);
    };
    const auto humid = [&](int i) {
        coded c = base(i);
        if (i >= 100 && i < 172) c.set(met_col::humidity, prov::persisted);
        return std::optional<coded>(c);
    };
    const auto missing = [&](int i) {
        coded c = base(i);
        if (i >= 240 && i < 480) {
            c.set(met_col::temperature, prov::defaulted).set(met_col::humidity, prov::defaulted);
        }
        return std::optional<coded>(c);
    };
    const auto varied = [](int i) {
        values v = station_record(i);
        v[number(met_col::pressure) - 1] = 1000.0 + 0.01 * i;
        return v;
    };
    const auto stuck = [&varied](int i) {
        values v = varied(i);
        if (i >= 300 && i < 340) v[number(met_col::wind_speed) - 1] = 3.5;
        return v;
    };
    report_fixture f;
    f.warn_run("zarbet: warning: site.mta, line 3: about the run");
    f.position(n, varied, clean, "", 7);
    f.position(n, varied, humid, "", 8);
    f.position(n, varied, missing, "", 9);
    f.position(
        n, stuck, [&](int i) { return std::optional<coded>(base(i)); }, "", 10);
    const std::string page = f.page();
    EXPECT_EQ(count_of(page, "site.mta, line 3"), 1);
    EXPECT_LT(page.find("site.mta, line 3"), page.find("<table class=\"index\">"));

    const std::size_t body = page.find("<tbody>", page.find("<table class=\"index\">"));
    const std::string table = page.substr(body, page.find("</tbody>", body) - body);
    std::vector<int> order;
    for (std::size_t at = table.find("<tr data-position=\""); at != std::string::npos;
         at = table.find("<tr data-position=\"", at + 1)) {
        order.push_back(std::stoi(table.substr(at + 19)));
    }
    // Positions 3 (station 9), 2 (8), then the two whose key quantities
    // are all observed by day, in file order.
    EXPECT_EQ(order, (std::vector<int>{3, 2, 1, 4}));
    const auto row = [&table](int position) {
        const std::string key = "<tr data-position=\"" + std::to_string(position) + "\">";
        const std::size_t at = table.find(key);
        return table.substr(at, table.find("</tr>", at) - at);
    };
    EXPECT_EQ(row(1).find("class=\"flag\""), std::string::npos) << row(1);
    EXPECT_NE(row(3).find("<span class=\"stretch\">ATemp defaulted 2019-01-11 to 2019-01-20 "
                          "(240 h)</span>"),
              std::string::npos)
        << row(3);
    EXPECT_NE(row(2).find("RH defaulted 2019-01-05 to 2019-01-08 (72 h)"), std::string::npos)
        << row(2);
    EXPECT_NE(row(4).find("WnSp unchanged 2019-01-13 to 2019-01-15 (40 h)"), std::string::npos)
        << row(4);
    // Every position has as many records, the same period and no range
    // rule replacement: those columns are omitted; the night rule's zeros
    // have their own column.
    EXPECT_EQ(page.find("<th>records</th>"), std::string::npos);
    EXPECT_EQ(page.find("<th>period</th>"), std::string::npos);
    EXPECT_EQ(page.find("<th>replaced by a range rule</th>"), std::string::npos);
    EXPECT_NE(page.find("<th>STot set to 0 at night</th>"), std::string::npos);
    EXPECT_EQ(f.collector().index().at(0).night_rule, 5);
}

TEST(ReportCollect, TheFingerprintShowsAClockThatShiftsInJuly)
{
    // A year of hourly records whose short-wave is what the model gives,
    // until the radiometer's clock runs three hours late from day 182. The
    // short-wave cells of the first half match the model by day; from July
    // each day has cells far off it. An October outage of the short-wave
    // shows as modelled in the codes.
    const auto modelled = [](int i) {
        values v = station_record(i);
        const met_row r(v.data());
        double tot = flag, dir = flag, dif = flag;
        model_shortwave(r, r[met_col::zenith], tot, dir, dif, site_of(7));
        return r[met_col::zenith] < 90.0 ? tot : 0.0;
    };
    const auto make = [&modelled](int i) {
        values v = station_record(i);
        const int day = i / 24 + 1;
        v[number(met_col::sw_total) - 1] = modelled(day >= 182 && i >= 3 ? i - 3 : i);
        return v;
    };
    const auto code = [](int i) {
        coded c;
        const int day = i / 24 + 1;
        if (day >= 280 && day < 301) c.set(met_col::sw_total, prov::modelled);
        return std::optional<coded>(c);
    };
    report_fixture f;
    f.position(8760, make, code);
    const fingerprint& fp = f.collector().stations().at(0).print;
    ASSERT_EQ(fp.columns, 24);
    ASSERT_GE(fp.rows, 365);
    const auto cells = [&fp](int row, auto pick) {
        int n = 0;
        for (int c = 0; c < fp.columns; ++c) {
            const std::size_t at = static_cast<std::size_t>(row * fp.columns + c);
            if (pick(fp.sw[at], fp.codes[at])) ++n;
        }
        return n;
    };
    const auto off = [](std::uint8_t sw, std::uint8_t) {
        return sw == fs_low || sw == fs_low2 || sw == fs_high || sw == fs_high2;
    };
    const auto matched = [](std::uint8_t sw, std::uint8_t) { return sw == fs_match; };
    for (int row = 0; row < 181; ++row) {
        EXPECT_EQ(cells(row, off), 0) << row;
        EXPECT_GT(cells(row, matched), 4) << row;
    }
    for (int row = 182; row < 279; ++row) EXPECT_GE(cells(row, off), 2) << row;
    const auto outage = [](std::uint8_t sw, std::uint8_t codes) {
        return sw == fs_not_observed && codes == 1 + vc_modelled;
    };
    EXPECT_GT(cells(285, outage), 4);
    EXPECT_EQ(cells(100, outage), 0);

    const std::string panel = panel_of(f.page(), "fingerprint");
    EXPECT_EQ(count_of(panel, "<image "), 2);
    EXPECT_EQ(count_of(panel, "href=\"data:image/png;base64,"), 2);
    EXPECT_EQ(count_of(panel, "</title></image>"), 2);
    EXPECT_LT(panel.size(), 16u * 1024u);
}

TEST(PngOut, RunsOfOneByteDeflateToTheirData)
{
    // The stream inflates back (checked by its length codes' arithmetic:
    // a run of 300 zeros after a literal is one repeat of 258 and one of
    // 41), and its Adler-32 stands at the end.
    std::vector<std::uint8_t> data(301, 0);
    data[0] = 7;
    const std::vector<std::uint8_t> z = page_parts::zlib_runs(data);
    ASSERT_GE(z.size(), 6u);
    EXPECT_EQ(z[0], 0x78);
    EXPECT_EQ(z[1], 0x01);
    std::uint32_t a = 1, b = 0;
    for (const std::uint8_t x : data) {
        a = (a + x) % 65521U;
        b = (b + a) % 65521U;
    }
    const std::uint32_t adler = (b << 16) | a;
    const std::size_t n = z.size();
    EXPECT_EQ((static_cast<std::uint32_t>(z[n - 4]) << 24) |
                  (static_cast<std::uint32_t>(z[n - 3]) << 16) |
                  (static_cast<std::uint32_t>(z[n - 2]) << 8) | z[n - 1],
              adler);
    EXPECT_LT(z.size(), 16u) << "runs, not literals";
}

TEST(ReportPage, EveryElementThatStandsForRecordsHasATitle)
{
    // A week and a year with every kind of mark: lines of several classes,
    // the band, bars, strips, a continuation's bands, a run of an
    // unchanged value and crosses at raw values, one far off the scale.
    const auto make = [](int i) {
        values v = station_record(i);
        v[number(met_col::pressure) - 1] = 1000.0 + 0.01 * i;
        if (i >= 40 && i < 80) v[number(met_col::wind_speed) - 1] = 3.5;
        return v;
    };
    const auto code = [](int i) {
        coded c;
        if (i < 10) c.set(met_col::temperature, prov::kept);
        if (i >= 10 && i < 20) c.set(met_col::temperature, prov::gap);
        if (i % 17 == 0) c.set(met_col::humidity, prov::modelled);
        if (i % 19 == 1) c.set(met_col::precip, prov::persisted);
        if (i == 30 || i == 90) c.set(met_col::wind_speed, prov::replaced);
        return std::optional<coded>(c);
    };
    for (const int n : {24 * 7, 8760}) {
        report_fixture f;
        f.raw_next(31, met_col::wind_speed, 120.0);
        f.raw_next(91, met_col::wind_speed, 40.0);
        f.position(n, make, code);
        std::string page = f.page();
        // Legends aside: their swatches stand for no record.
        for (std::size_t at = page.find("<g class=\"legend\">"); at != std::string::npos;
             at = page.find("<g class=\"legend\">", at)) {
            page.erase(at, page.find("</g>", at) + 4 - at);
        }
        long long elements = 0;
        for (const std::string_view open :
             {"<path class=\"s ", "<path class=\"pt ", "<path class=\"band\"", "<path class=\"bar",
              "<path class=\"strip\"", "<path class=\"raw\"", "<path class=\"gap\"",
              "<path class=\"kept\"", "<g class=\"run\"", "<image "}) {
            for (std::size_t at = page.find(open); at != std::string::npos;
                 at = page.find(open, at + 1)) {
                ++elements;
                const std::size_t end = page.find('>', at);
                EXPECT_NE(page[end - 1], '/') << page.substr(at, 120);
                EXPECT_EQ(page.compare(end + 1, 7, "<title>"), 0) << page.substr(at, 120);
            }
        }
        EXPECT_GT(elements, 20) << n;
        const std::string wind = panel_of(page, "wind");
        EXPECT_NE(wind.find(">120 m/s</text>"), std::string::npos) << "a cross off the scale";
        EXPECT_NE(wind.find("<title>WnSp unchanged at 3.5 m/s, 2019-01-02 16:00 to "),
                  std::string::npos);
    }
}

TEST(ReportPage, TheYearViewShowsAStuckVaneInTheWindDirectionByMonth)
{
    // The direction turns through every sector until day 200, then reads
    // 200 degrees: from July on one sector of each month holds 40 % of its
    // values or more, and none before.
    const auto make = [](int i) {
        values v = station_record(i);
        v[number(met_col::wind_direction) - 1] = i / 24 < 199 ? std::fmod(i * 37.0, 360.0) : 200.0;
        return v;
    };
    report_fixture f;
    f.position(8760, make, [](int) { return std::optional<coded>{}; });
    const std::string dir = panel_of(f.page(), "direction");
    EXPECT_TRUE(paths_of(dir, "pt c-o").empty()) << "no daily points";
    EXPECT_NE(dir.find("<title>WDir by month: 6 sectors holding 40 or more % of the month"),
              std::string::npos)
        << dir.substr(0, 3000);
    const station_report& s = f.collector().stations().at(0);
    ASSERT_EQ(s.dir_months.size(), 12u * wind_sectors);
    // Sector 9 (191.25 to 213.75 degrees) in December: every value.
    EXPECT_EQ(s.dir_months[11 * wind_sectors + 9], 31u * 24u);
}

TEST(ReportPage, DailyRecordsSayThereIsNoMeanDayAndAGapHasItsDatesInTheHeading)
{
    const auto daily = [](int i) {
        values v = station_record(0);
        v[number(met_col::day) - 1] = i + 1;
        return v;
    };
    report_fixture f(50, 24.0);
    f.position(30, daily, [](int) { return std::optional<coded>{}; });
    const std::string page = f.page();
    EXPECT_NE(page.find("there is no mean day by hour"), std::string::npos);
    EXPECT_EQ(page.find("<figure class=\"panel mean-day\""), std::string::npos);

    const auto gap = [](int i) {
        coded c;
        if (i >= 30 && i < 54) c.c.fill(prov::gap);
        return std::optional<coded>(c);
    };
    report_fixture g;
    g.position(24 * 4, station_record, gap);
    const std::string continued = g.page();
    const std::size_t site = continued.find("<p class=\"site\">");
    EXPECT_NE(continued.substr(site, continued.find("</p>", site) - site)
                  .find("synthesised gap 2019-01-02 06:00 to 2019-01-03 05:00 (24 records)"),
              std::string::npos);
}
