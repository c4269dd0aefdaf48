// The report of every example in a real browser (headless chromium): the
// page loads without a console message, the rendered DOM has one section
// per block with every panel and its axis labels, and the screenshot is not
// blank; a page of a wrong clock shows its warning; twenty station-years
// print to a PDF under 20 MB whose stations follow one another, and no
// printed page of twenty or five station-years but the last is more than
// 40 % blank (measured with pdftoppm, which is installed with chromium for
// the tests). Without chromium the
// tests are skipped, unless ZARBET_NEED_CHROMIUM=1 says they must run (CI),
// when a missing browser is a failure.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "../driver/station_file.hpp"
#include "page_check.hpp"
#include "test_support.hpp"

using namespace zarbet_test;

namespace {

int shell(const std::string& cmd)
{
    const int rc = std::system(cmd.c_str());
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

// The browser's command, empty when none is installed.
std::string find_chromium()
{
    for (const char* name : {"chromium", "chromium-browser"}) {
        if (shell(std::string("command -v ") + name + " >/dev/null 2>&1") == 0) return name;
    }
    return {};
}

bool chromium_required()
{
    const char* v = std::getenv("ZARBET_NEED_CHROMIUM");
    return v != nullptr && std::string_view(v) == "1";
}

struct browser {
    std::string exe;
    fs::path profile;

    // Runs the browser headless on page with the extra arguments; standard
    // output and error go to out and err.
    int run(const fs::path& page, const std::string& args, const fs::path& out,
            const fs::path& err) const
    {
        // Nothing is fetched or updated; the sandbox needs a user other
        // than root.
        const std::string cmd =
            "timeout 120 " + exe + " --headless --disable-gpu --hide-scrollbars --no-first-run" +
            (geteuid() == 0 ? " --no-sandbox" : "") +
            " --disable-background-networking --disable-component-update --disable-sync"
            " --disable-quic --enable-logging=stderr --v=0 --user-data-dir=\"" +
            profile.string() + "\" " + args + " \"file://" + page.string() + "\" >\"" +
            out.string() + "\" 2>\"" + err.string() + "\"";
        return shell(cmd);
    }
};

// Lines of the browser's log that tell of a fault of the page: a console
// message (the page has no script, so any is a fault) or a failed load.
std::string page_faults(const std::string& log)
{
    std::string faults;
    std::size_t at = 0;
    while (at < log.size()) {
        const std::size_t end = log.find('\n', at);
        const std::string line = log.substr(at, end - at);
        for (const std::string_view mark :
             {"CONSOLE", "Failed to load", "net::ERR", "Uncaught", "Refused to"}) {
            if (line.find(mark) != std::string::npos) faults += line + "\n";
        }
        at = end == std::string::npos ? log.size() : end + 1;
    }
    return faults;
}

// Every figure of the DOM: its panel name and whether both axis labels and
// a legend are in it.
std::string panels_without_axes(const std::string& dom, long long& figures)
{
    std::string bad;
    figures = 0;
    for (std::size_t at = dom.find("<figure"); at != std::string::npos;
         at = dom.find("<figure", at + 1)) {
        ++figures;
        const std::string fig = dom.substr(at, dom.find("</figure>", at) - at);
        const bool ok = fig.find("class=\"axis-label x\"") != std::string::npos &&
                        fig.find("class=\"axis-label y\"") != std::string::npos &&
                        fig.find("class=\"legend\"") != std::string::npos &&
                        fig.find("<svg") != std::string::npos;
        if (!ok) bad += fig.substr(0, 80) + "\n";
    }
    return bad;
}

// The share of the pixel rows of each printed page that hold nothing but
// white (the margins included), from the PDF rasterised in grey; empty when
// pdftoppm is not installed.
std::vector<double> blank_shares(const fs::path& pdf, const fs::path& dir)
{
    if (shell("command -v pdftoppm >/dev/null 2>&1") != 0) return {};
    fs::create_directories(dir);
    if (shell("pdftoppm -r 40 -gray \"" + pdf.string() + "\" \"" + (dir / "page").string() +
              "\"") != 0) {
        return {};
    }
    // page-1.pgm, ... (zero-padded to the same width): in page order.
    std::vector<fs::path> pages;
    for (const auto& e : fs::directory_iterator(dir)) {
        if (e.path().extension() == ".pgm") pages.push_back(e.path());
    }
    std::sort(pages.begin(), pages.end());
    std::vector<double> shares;
    for (const fs::path& page : pages) {
        const std::string pgm = read_file(page);
        std::istringstream head(pgm);
        std::string magic;
        std::size_t width = 0, height = 0, most = 0;
        head >> magic >> width >> height >> most;
        const auto pixels = static_cast<std::size_t>(head.tellg()) + 1;
        if (magic != "P5" || width == 0 || pgm.size() < pixels + width * height) return {};
        std::size_t blank = 0;
        for (std::size_t y = 0; y < height; ++y) {
            const std::string_view row(pgm.data() + pixels + y * width, width);
            blank += std::all_of(row.begin(), row.end(),
                                 [](char c) { return static_cast<unsigned char>(c) > 245; });
        }
        shares.push_back(static_cast<double>(blank) / static_cast<double>(height));
    }
    return shares;
}

constexpr const char* panel_names[] = {"mean-day",  "temperature", "humidity",      "wind",
                                       "direction", "pressure",    "precipitation", "shortwave",
                                       "infrared",  "clouds-low",  "clouds-middle", "clouds-high"};

// The browser, or an empty name when the test is to be skipped.
#define ZARBET_CHROMIUM_OR_SKIP(exe)                                                               \
    const std::string exe = find_chromium();                                                       \
    if (exe.empty()) {                                                                             \
        if (chromium_required()) {                                                                 \
            FAIL() << "ZARBET_NEED_CHROMIUM=1 but no chromium is installed; run "                  \
                      "scripts/bootstrap.sh as root with ZARBET_NEED_CHROMIUM=1";                  \
        }                                                                                          \
        GTEST_SKIP() << "chromium is not installed: the report is not rendered in a browser "      \
                        "(set ZARBET_NEED_CHROMIUM=1 and run scripts/bootstrap.sh to install it)"; \
    }

TEST(ReportBrowser, ExamplesRenderWithoutErrors)
{
    ZARBET_CHROMIUM_OR_SKIP(exe)
    temp_dir work;
    const browser b{exe, work / "profile"};

    // A blank page's screenshot: the least a rendered report must exceed.
    write_file(work / "blank.html", "<!DOCTYPE html><html><body></body></html>\n");
    const std::string shot_args = "--window-size=1000,2600 --screenshot=";
    ASSERT_EQ(b.run(work / "blank.html", shot_args + "\"" + (work / "blank.png").string() + "\"",
                    work / "blank.out", work / "blank.err"),
              0)
        << read_file(work / "blank.err");
    const auto blank_size = fs::file_size(work / "blank.png");

    // The fault check sees a page that does go wrong.
    write_file(work / "faulty.html",
               "<!DOCTYPE html><html><body><script>no_such_function();</script></body></html>\n");
    ASSERT_EQ(b.run(work / "faulty.html", "--dump-dom", work / "faulty.out", work / "faulty.err"),
              0);
    EXPECT_NE(page_faults(read_file(work / "faulty.err")), "");

    for (const char* example : {"hourly", "daily", "continuation"}) {
        SCOPED_TRACE(example);
        const fs::path dir = work / example;
        fs::create_directory(dir);
        copy_example(example, dir);
        const run_result r = run_zarbet(dir, "--report page.html weather.inp");
        ASSERT_EQ(r.status, 0) << r.err;
        const fs::path page = dir / "page.html";
        const std::string met_name = example == std::string("continuation")
                                         ? "continued.met"
                                         : std::string(example) + ".met";
        const long long blocks = met_block_count(read_file(dir / met_name));

        ASSERT_EQ(b.run(page, "--dump-dom", dir / "dom.html", dir / "dom.err"), 0)
            << read_file(dir / "dom.err");
        EXPECT_EQ(page_faults(read_file(dir / "dom.err")), "");
        const std::string dom = read_file(dir / "dom.html");
        EXPECT_EQ(count_of(dom, "<section class=\"station\""), blocks);
        long long figures = 0;
        EXPECT_EQ(panels_without_axes(dom, figures), "");
        EXPECT_GE(figures, blocks * 10);
        for (const char* panel : panel_names) {
            EXPECT_EQ(count_of(dom, std::string("data-panel=\"") + panel + "\""), blocks) << panel;
        }

        const fs::path png = dir / "page.png";
        ASSERT_EQ(
            b.run(page, shot_args + "\"" + png.string() + "\"", dir / "shot.out", dir / "shot.err"),
            0)
            << read_file(dir / "shot.err");
        EXPECT_EQ(page_faults(read_file(dir / "shot.err")), "");
        ASSERT_TRUE(fs::exists(png));
        EXPECT_GT(fs::file_size(png), 4 * blank_size)
            << "the screenshot is hardly larger than a blank page's";
    }
}

TEST(ReportBrowser, AWrongClockShowsItsWarningAndStationYearsPrintOnFullPages)
{
    ZARBET_CHROMIUM_OR_SKIP(exe)
    temp_dir work;
    const browser b{exe, work / "profile"};

    // The hourly example with GMT-LOCAL_TIME 1 instead of 7: six hours off.
    copy_example("hourly", work.path());
    std::string meta = read_file(work / "station.mta");
    meta.replace(meta.find("GMT-LOCAL_TIME 7"), 16, "GMT-LOCAL_TIME 1");
    write_file(work / "station.mta", meta);
    ASSERT_EQ(run_zarbet(work.path(), "-q --report clock.html weather.inp").status, 0);
    ASSERT_EQ(b.run(work / "clock.html", "--dump-dom", work / "clock.dom", work / "clock.err"), 0);
    EXPECT_EQ(page_faults(read_file(work / "clock.err")), "");
    const std::string dom = read_file(work / "clock.dom");
    const std::size_t w = dom.find("<div class=\"warnings\">");
    ASSERT_NE(w, std::string::npos);
    EXPECT_NE(dom.substr(w, dom.find("</div>", w) - w).find("does not match the sun"),
              std::string::npos);

    // Stations of a year each, printed under 20 MB, following one another
    // (no more pages than stations, the index sharing the first), no page
    // but the last more than 40 % blank.
    for (const int stations : {20, 5}) {
        SCOPED_TRACE(stations);
        const fs::path years = work / ("years" + std::to_string(stations));
        fs::create_directory(years);
        station_run s;
        s.positions = stations;
        s.records = 8760;
        s.first_day = 1;
        s.stride = 0;
        write_station_run(years, s);
        ASSERT_EQ(run_zarbet(years, "-q --report years.html weather.inp").status, 0);
        const fs::path pdf = years / "years.pdf";
        ASSERT_EQ(b.run(years / "years.html",
                        "--no-pdf-header-footer --print-to-pdf=\"" + pdf.string() + "\"",
                        years / "pdf.out", years / "pdf.err"),
                  0)
            << read_file(years / "pdf.err");
        ASSERT_TRUE(fs::exists(pdf));
        EXPECT_LT(fs::file_size(pdf), 20u * 1000u * 1000u);
        // The page objects of the file.
        const std::string doc = read_file(pdf);
        long long pages = 0;
        for (std::size_t at = doc.find("/Type /Page"); at != std::string::npos;
             at = doc.find("/Type /Page", at + 1)) {
            if (doc.compare(at, 12, "/Type /Pages") != 0) ++pages;
        }
        EXPECT_GT(pages, 1);
        EXPECT_LE(pages, stations);
        const std::vector<double> blank = blank_shares(pdf, years / "pages");
        if (blank.empty()) {
            ASSERT_FALSE(chromium_required())
                << "ZARBET_NEED_CHROMIUM=1 but pdftoppm is not installed; run "
                   "scripts/bootstrap.sh as root with ZARBET_NEED_CHROMIUM=1";
            continue;
        }
        EXPECT_EQ(static_cast<long long>(blank.size()), pages);
        for (std::size_t k = 0; k + 1 < blank.size(); ++k) {
            EXPECT_LE(blank[k], 0.4) << "page " << k + 1 << " is mostly blank";
        }
    }
}

}  // namespace

namespace {

// A page that shows page in a frame width pixels wide (the browser's
// window has a least width of its own) and writes the frame's layout into
// its body's data-probe attribute: the page's scroll width, the frame's
// width, the smallest text as drawn (in CSS pixels) and the left, top and
// width of two panels.
std::string layout_probe(const std::string& page, int width)
{
    std::string doc;
    for (const char c : page) {
        if (c == '&') {
            doc += "&amp;";
        } else if (c == '"') {
            doc += "&quot;";
        } else {
            doc += c;
        }
    }
    return "<!DOCTYPE html><html><body style=\"margin:0\"><iframe id=\"f\" width=\"" +
           std::to_string(width) + "\" height=\"900\" style=\"border:0\" srcdoc=\"" + doc +
           "\"></iframe><script>" + R"(
f.onload = () => {
  const d = f.contentDocument, w = f.contentWindow;
  let least = 1e9;
  for (const t of d.querySelectorAll('svg text, td, th, li, p, summary')) {
    if (!t.getClientRects().length) continue;
    let scale = 1;
    if (t.getScreenCTM) { const m = t.getScreenCTM(); if (m) scale = Math.hypot(m.a, m.b); }
    least = Math.min(least, parseFloat(w.getComputedStyle(t).fontSize) * scale);
  }
  const a = d.querySelector('[data-panel="temperature"]').getBoundingClientRect();
  const b = d.querySelector('[data-panel="humidity"]').getBoundingClientRect();
  document.body.setAttribute('data-probe', [d.documentElement.scrollWidth, w.innerWidth,
    least.toFixed(1), a.left.toFixed(0), a.top.toFixed(0), b.left.toFixed(0),
    b.top.toFixed(0), a.width.toFixed(0)].join(' '));
};
</script></body></html>
)";
}

}  // namespace

TEST(ReportBrowser, ThePageFitsAPhoneAndUsesAWideScreen)
{
    // At 400 px the page does not scroll sideways, its text is at least
    // 11 px and the panels stand one under the other; at 1400 px they
    // stand two side by side over most of the width.
    ZARBET_CHROMIUM_OR_SKIP(exe)
    temp_dir work;
    const browser b{exe, work / "profile"};
    copy_example("hourly", work.path());
    ASSERT_EQ(run_zarbet(work.path(), "-q --report page.html weather.inp").status, 0);
    const std::string page = read_file(work / "page.html");
    struct width_case {
        int width;
        bool side_by_side;
    };
    for (const width_case c : {width_case{400, false}, width_case{1400, true}}) {
        SCOPED_TRACE(c.width);
        write_file(work / "probe.html", layout_probe(page, c.width));
        ASSERT_EQ(b.run(work / "probe.html", "--window-size=1600,1000 --dump-dom",
                        work / "dom.html", work / "dom.err"),
                  0)
            << read_file(work / "dom.err");
        const std::string dom = read_file(work / "dom.html");
        const std::size_t at = dom.find("data-probe=\"");
        ASSERT_NE(at, std::string::npos) << read_file(work / "dom.err");
        std::istringstream probe(dom.substr(at + 12, dom.find('"', at + 12) - at - 12));
        double scroll = 0, window = 0, least = 0, left_a = 0, top_a = 0, left_b = 0, top_b = 0,
               panel = 0;
        probe >> scroll >> window >> least >> left_a >> top_a >> left_b >> top_b >> panel;
        ASSERT_TRUE(probe) << dom.substr(at, 80);
        EXPECT_LE(scroll, window) << "the page scrolls sideways";
        if (!c.side_by_side) {
            EXPECT_GE(least, 11.0);
        }
        EXPECT_EQ(top_a == top_b && left_a != left_b, c.side_by_side)
            << left_a << " " << top_a << " " << left_b << " " << top_b;
        if (c.side_by_side) {
            EXPECT_GT(2.0 * panel, 0.8 * c.width);
        }
    }
}
