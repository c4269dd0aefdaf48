// Runs of zarbet with --report: the met file, log and standard output stay
// those of a run without it, the page has one section per block written,
// it is put in place only when the run completes and it may be none of the
// run's other files.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "../driver/station_file.hpp"
#include "page_check.hpp"
#include "test_support.hpp"

using namespace zarbet_test;

namespace {

// An absent expected file stands for empty text, so an example that records no stdout demands that
// the run prints nothing there.
std::string expected_of(const std::string& example, const std::string& file)
{
    const fs::path p = fs::path(ZARBET_EXAMPLES) / example / "expected" / file;
    return fs::exists(p) ? read_file(p) : std::string();
}

// Files of dir whose name holds part.
int files_named(const fs::path& dir, const std::string& part)
{
    // The search looks at the file name alone, so a matching piece in the path of the temporary
    // directory itself does not count. Subdirectories are not entered.
    int n = 0;
    for (const auto& e : fs::directory_iterator(dir)) {
        if (e.path().filename().string().find(part) != std::string::npos) ++n;
    }
    return n;
}

// The directory of an example and the met file its run writes. Both are needed because one does
// not follow from the other: continuation writes continued.met.
struct example_case {
    const char* name;
    const char* met;
};
constexpr example_case examples[] = {
    {"hourly", "hourly.met"},
    {"daily", "daily.met"},
    {"continuation", "continued.met"},
};

TEST(ReportRun, ExamplesKeepTheirOutputsAndGetOneSectionPerBlock)
{
    for (const example_case& c : examples) {
        temp_dir dir;
        copy_example(c.name, dir.path());
        // The same run without the page, for its standard error.
        temp_dir plain;
        // The plain run gets a directory of its own, so neither run can find or overwrite files
        // the other has written.
        copy_example(c.name, plain.path());
        const run_result without = run_zarbet(plain.path(), "weather.inp");
        const run_result r = run_zarbet(dir.path(), "--report page.html weather.inp");
        ASSERT_EQ(r.status, 0) << c.name << r.err;
        const std::string met = read_file(dir / c.met);
        // The files are compared inside EXPECT_TRUE, so a mismatch reports the example's name
        // instead of printing two whole met files.
        EXPECT_TRUE(met == expected_of(c.name, c.met)) << c.name;
        EXPECT_TRUE(read_file(dir / "met_inferred.out") == expected_of(c.name, "met_inferred.out"))
            << c.name;
        EXPECT_EQ(r.out, expected_of(c.name, "stdout")) << c.name;
        EXPECT_EQ(r.err, without.err) << c.name;

        const std::string page = read_file(dir / "page.html");
        const page_problem p = check_page(page);
        EXPECT_TRUE(p.ok) << c.name << ": " << p.what;
        // Without a block in the met file the comparison below could hold as zero sections for
        // zero blocks, so at least one is demanded first.
        EXPECT_GE(met_block_count(met), 1) << c.name;
        EXPECT_EQ(count_of(page, "<section class=\"station\""), met_block_count(met)) << c.name;
        EXPECT_EQ(files_named(dir.path(), ".tmp-"), 0) << c.name;
    }
}

// Every end-to-end fixture run with --report: the same status, standard
// output and files as without it, and a well-formed page with a section per
// block when the run completes, none when it stops.
TEST(ReportRun, FixturesKeepTheirOutputs)
{
    const fs::path root = data_path("e2e");
    // Counts the fixtures that were really run. The check after the loop fails if the directory
    // holds none, where the loop alone would pass without testing anything.
    int fixtures = 0;
    for (const auto& fixture : fs::directory_iterator(root)) {
        const fs::path expected = fixture.path() / "expected";
        if (!fs::exists(expected)) continue;
        ++fixtures;
        const std::string name = fixture.path().filename().string();
        SCOPED_TRACE(name);
        temp_dir dir;
        // A file named status marks a fixture whose run has to stop and holds the exit status
        // expected of it. Without that file the run has to end with 0.
        const bool stops = fs::exists(expected / "status");
        copy_run_inputs(fixture.path(), dir.path(), stops);
        const run_result r = run_zarbet(dir.path(), "--report page.html");
        const int status = stops ? std::stoi(read_file(expected / "status")) : 0;
        EXPECT_EQ(r.status, status) << r.err;
        EXPECT_TRUE(r.out == (fs::exists(expected / "stdout") ? read_file(expected / "stdout")
                                                              : std::string()));
        // Standard error is compared for the fixtures that record it; for the others it goes
        // unchecked. Standard output differs: there a missing file means empty output.
        if (fs::exists(expected / "stderr")) {
            EXPECT_EQ(without_summary(r.err), read_file(expected / "stderr"));
        }
        // Blocks are summed over the expected met files, since one run may write several while the
        // page is one. The three stream and status files are skipped, and met_inferred.out is
        // compared like the others but adds no blocks.
        long long blocks = 0;
        for (const auto& e : fs::directory_iterator(expected)) {
            const std::string file = e.path().filename().string();
            if (file == "status" || file == "stdout" || file == "stderr") continue;
            // A missing output ends the whole test here, before the comparison tries to read it;
            // the fixtures that follow are then not run.
            ASSERT_TRUE(fs::exists(dir / file)) << file;
            EXPECT_TRUE(read_file(dir / file) == read_file(e.path())) << file;
            if (file != "met_inferred.out") blocks += met_block_count(read_file(e.path()));
        }
        EXPECT_EQ(files_named(dir.path(), ".tmp-"), 0);
        // A stopped run must leave no page at all, so there is nothing to count and the loop goes
        // on to the next fixture.
        if (status != 0) {
            EXPECT_FALSE(fs::exists(dir / "page.html"));
            continue;
        }
        const std::string page = read_file(dir / "page.html");
        const page_problem p = check_page(page);
        EXPECT_TRUE(p.ok) << p.what;
        EXPECT_EQ(count_of(page, "<section class=\"station\""), blocks);
    }
    EXPECT_GT(fixtures, 0);
}

TEST(ReportRun, ContinuedBlockShowsKeptAndSynthesisedRecords)
{
    temp_dir dir;
    copy_example("continuation", dir.path());
    const run_result r = run_zarbet(dir.path(), "--report page.html weather.inp");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string met = read_file(dir / "continued.met");
    const std::string page = read_file(dir / "page.html");
    // The section counts every record line of the block.
    const std::string count = std::to_string(std::stoll(met.substr(0, 6)));
    EXPECT_NE(page.find("&middot; " + count + " records &middot;"), std::string::npos) << count;
    // Kept and synthesised values have their own lines and bands, and are
    // counted.
    const std::string temp = page.substr(page.find("data-panel=\"temperature\""));
    for (const std::string_view mark :
         {"<path class=\"s c-k\"", "<path class=\"s c-g\"", "<path class=\"kept\"",
          "<path class=\"gap\"", ">synthesised gap (continuation)</text>",
          ">kept from the earlier met file</text>"}) {
        EXPECT_NE(temp.find(mark), std::string::npos) << mark;
    }
    EXPECT_NE(page.find("<tr><td>ATemp</td>"), std::string::npos);
}

using raw_records = std::vector<std::vector<std::string>>;

// The hourly example with its records changed: edit gets the fields of each
// record split at blanks; field 7 is the wind speed, 11 the global
// radiation, 2 the clock (hhmm).
void edit_hourly(const fs::path& dir, const std::function<void(raw_records&)>& edit)
{
    // The file is taken apart and written anew: lines that are not records go to out at once,
    // records are held back until edit has seen them all together, and then follow the other
    // lines. A caller can therefore move values from one record to another or count what it
    // changes.
    copy_example("hourly", dir);
    std::istringstream in(read_file(dir / "station_raw.txt"));
    std::string out, line;
    raw_records records;
    while (std::getline(in, line)) {
        // rfind with position 0 can match at the start of the line alone, so this tests for a
        // prefix: a line that begins with the year and a blank is a record.
        if (line.rfind("2006 ", 0) != 0) {
            out += line + "\n";
            continue;
        }
        std::istringstream fields(line);
        std::vector<std::string> f;
        for (std::string w; fields >> w;) f.push_back(w);
        records.push_back(f);
    }
    edit(records);
    for (const std::vector<std::string>& f : records) {
        // One blank follows each field, the last one too. The original column spacing is lost even
        // for records that edit leaves alone, so the edited file relies on fields being told apart
        // by blanks and not by column.
        for (const std::string& w : f) out += w + " ";
        out += "\n";
    }
    write_file(dir / "station_raw.txt", out);
}

// The part of the page from the section of position 1 to its end.
std::string section_of(const std::string& page, int position)
{
    // A position without a section gives an empty string, in which a later find fails normally.
    // The closing tag itself is left out of the result.
    const std::string key = "<section class=\"station\" id=\"position-" + std::to_string(position);
    const std::size_t at = page.find(key);
    return at == std::string::npos ? std::string()
                                   : page.substr(at, page.find("</section>", at) - at);
}

// The index row of a position.
// The crosses at raw values a rule replaced, in a panel's plot.
long long crosses_in(const std::string& panel)
{
    const std::size_t at = panel.find("<g class=\"marks\">");
    if (at == std::string::npos) return 0;
    return count_of(panel.substr(at, panel.find("</g>", at) - at), "l4 4m0-4l-4 4");
}

// The index row of a position.
std::string index_row(const std::string& page, int position)
{
    // The closing quote belongs to the key: without it, a search for position 1 could also match
    // the rows of positions 10 to 19.
    const std::size_t at = page.find("<tr data-position=\"" + std::to_string(position) + "\">");
    return at == std::string::npos ? std::string() : page.substr(at, page.find("</tr>", at) - at);
}

TEST(ReportRun, AClockSixHoursLateCarriesTheWarningAndShowsInTheMeanDay)
{
    // The logger's clock runs six hours late: each stamp holds the values of
    // six hours later. Standard error has the warning; the section carries
    // the same line, also under -q, and its mean day puts the observed peak
    // about six hours before the modelled noon.
    for (const char* quiet : {"", "-q "}) {
        temp_dir dir;
        edit_hourly(dir.path(), [](raw_records& all) {
            const raw_records was = all;
            for (std::size_t i = 0; i < all.size(); ++i) {
                const auto& later = was[(i + 6) % was.size()];
                for (std::size_t k = 3; k < all[i].size(); ++k) all[i][k] = later[k];
            }
        });
        const run_result r =
            run_zarbet(dir.path(), std::string(quiet) + "--report page.html weather.inp");
        ASSERT_EQ(r.status, 0) << r.err;
        const std::string section = section_of(read_file(dir / "page.html"), 1);
        const std::size_t w = section.find("<div class=\"warnings\">");
        ASSERT_NE(w, std::string::npos) << quiet;
        const std::string block = section.substr(w, section.find("</div>", w) - w);
        EXPECT_NE(block.find("does not match the sun"), std::string::npos) << quiet;
        if (*quiet == '\0') {
            const std::size_t at = r.err.find("zarbet: warning: station_raw.txt: station 1: ");
            ASSERT_NE(at, std::string::npos) << r.err;
            const std::string line = r.err.substr(at, r.err.find('\n', at) - at);
            EXPECT_NE(block.find("<li>" + line.substr(0, 60)), std::string::npos) << block;
        }
        // The warning is counted in the index, not marked there.
        EXPECT_NE(index_row(read_file(dir / "page.html"), 1).find("<td>1</td>"), std::string::npos);
        const std::size_t clock = section.find("<p class=\"clock\">Observed short-wave peak at ");
        ASSERT_NE(clock, std::string::npos);
        const double peak = std::stod(section.substr(clock + 44));
        const std::size_t noon = section.find("modelled solar noon at ", clock);
        ASSERT_NE(noon, std::string::npos);
        const double model = std::stod(section.substr(noon + 23));
        EXPECT_NEAR(model - peak, 6.0, 1.01) << peak << " " << model;
    }
}

TEST(ReportRun, AFrozenAnemometerIsFlaggedInTheIndexAndMarkedOnItsPanel)
{
    // From the second day on the wind speed reads 9.8 ft/s for 80 hours.
    temp_dir dir;
    edit_hourly(dir.path(), [](raw_records& all) {
        // Records 0 to 23 are the first day. Indices 24 to 103 make 104 - 24 = 80 hourly records,
        // the 80 hours looked for in the index row and on the wind panel.
        for (std::size_t i = 24; i < 104; ++i) all[i][7] = "9.8";
    });
    const run_result r = run_zarbet(dir.path(), "-q --report page.html weather.inp");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string page = read_file(dir / "page.html");
    EXPECT_NE(index_row(page, 1).find("<td class=\"flag\">WnSp 80 h</td>"), std::string::npos)
        << index_row(page, 1);
    const std::string wind = page.substr(page.find("data-panel=\"wind\""));
    EXPECT_NE(wind.find("<g class=\"run\" data-hours=\"80\">"), std::string::npos);
    EXPECT_NE(wind.find(">WnSp unchanged 80 h</text>"), std::string::npos);
    // The other quantities of the record are not flagged.
    EXPECT_EQ(page.find("unchanged", page.find("data-panel=\"direction\"")), std::string::npos);
}

TEST(ReportRun, ANightRadiometerIsCodedReplacedAndItsRawValuesMarked)
{
    // The radiometer reads 45 W/m2 between 22:00 and 04:00 local time: the
    // night rule sets those values to 0, the provenance file and the summary
    // code them r, and the short-wave panel marks each raw value; the met
    // file is that of the run without the page.
    temp_dir dir;
    int night = 0;
    edit_hourly(dir.path(), [&night](raw_records& all) {
        for (std::vector<std::string>& f : all) {
            const int hhmm = std::stoi(f[2]);
            if (hhmm >= 2200 || hhmm < 400) {
                f[11] = "45";
                ++night;
            }
        }
    });
    const run_result plain = run_zarbet(dir.path(), "-q weather.inp");
    ASSERT_EQ(plain.status, 0) << plain.err;
    const std::string met = read_file(dir / "hourly.met");
    const run_result r = run_zarbet(
        dir.path(), "-q --provenance prov.csv --summary sum.csv --report page.html weather.inp");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_file(dir / "hourly.met"), met);
    // STot is the 24th field of a provenance row.
    std::istringstream prov(read_file(dir / "prov.csv"));
    std::string row;
    std::getline(prov, row);
    int coded_r = 0;
    while (std::getline(prov, row)) {
        std::vector<std::string> f;
        std::istringstream fields(row);
        for (std::string w; std::getline(fields, w, ',');) f.push_back(w);
        ASSERT_EQ(f.size(), 35u);
        if (f[23] == "r") {
            ++coded_r;
            EXPECT_TRUE(std::stoi(f[3]) >= 22 || std::stoi(f[3]) < 4) << row;
        }
    }
    EXPECT_EQ(coded_r, night);
    EXPECT_NE(read_file(dir / "sum.csv").find("1,STot,r," + std::to_string(night) + "\n"),
              std::string::npos);
    const std::string page = read_file(dir / "page.html");
    const std::string sw = page.substr(page.find("data-panel=\"shortwave\""));
    EXPECT_EQ(crosses_in(sw.substr(0, sw.find("</figure>"))), night);
    EXPECT_NE(sw.find(">raw value replaced</text>"), std::string::npos);
    // The night rule's zeros are counted apart from replacements, unmarked.
    EXPECT_NE(index_row(page, 1).find("<td>" + std::to_string(night) + "</td>"), std::string::npos);
}

TEST(ReportRun, RawValuesThatARangeRuleReplacedAreMarkedOnTheirPanel)
{
    // The fixture of values out of range: each replaced value (code r, as the
    // summary counts them) has a mark at its raw value on its own panel.
    temp_dir dir;
    const fs::path from = data_path("e2e") / "out_of_range";
    for (const char* f : {"weather.inp", "site.mta", "raw.txt"}) fs::copy_file(from / f, dir / f);
    const run_result r = run_zarbet(dir.path(), "-q --report page.html weather.inp");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string page = read_file(dir / "page.html");
    struct mark_case {
        const char* panel;
        long long marks;
    };
    for (const mark_case c :
         {mark_case{"pressure", 2}, mark_case{"humidity", 1}, mark_case{"wind", 2},
          mark_case{"direction", 2}, mark_case{"shortwave", 1}, mark_case{"temperature", 0}}) {
        const std::string key = std::string("data-panel=\"") + c.panel + "\"";
        const std::size_t at = page.find(key);
        ASSERT_NE(at, std::string::npos) << c.panel;
        const std::string panel = page.substr(at, page.find("</figure>", at) - at);
        EXPECT_EQ(crosses_in(panel), c.marks) << c.panel;
    }
}

TEST(ReportRun, TheIndexNamesEveryPositionAlsoBeyondTheLimit)
{
    temp_dir dir;
    station_run s;
    s.positions = 60;
    s.records = 48;
    write_station_run(dir.path(), s);
    const run_result r =
        run_zarbet(dir.path(), "-q --report page.html --report-stations 5 weather.inp");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string page = read_file(dir / "page.html");
    EXPECT_TRUE(check_page(page).ok);
    EXPECT_EQ(count_of(page, "<section class=\"station\""), 5);
    EXPECT_EQ(count_of(page, "<tr data-position=\""), 60);
    for (int p = 1; p <= 60; ++p) {
        const std::string row = index_row(page, p);
        ASSERT_FALSE(row.empty()) << p;
        // Station number, and a link only to the sections there are.
        EXPECT_NE(row.find("<td>" + std::to_string(station_number(s, p)) + "</td>"),
                  std::string::npos)
            << row;
        EXPECT_EQ(row.find("href=\"#position-") != std::string::npos, p <= 5) << row;
    }
    // Every position has 48 records: the column says nothing and is left out.
    EXPECT_EQ(page.find("<th>records</th>"), std::string::npos);
    EXPECT_NE(page.find("<th>period</th>"), std::string::npos);
    EXPECT_NE(page.find("55 data positions of the met file left out"), std::string::npos);
}

TEST(ReportRun, StationLimitOnTheCommandLine)
{
    temp_dir dir;
    copy_example("daily", dir.path());
    const run_result r =
        run_zarbet(dir.path(), "--report=page.html --report-stations 1 weather.inp");
    ASSERT_EQ(r.status, 0) << r.err;
    // The limit shortens the page alone: the met file still holds both positions of the example.
    EXPECT_TRUE(read_file(dir / "daily.met") == expected_of("daily", "daily.met"));
    const std::string page = read_file(dir / "page.html");
    EXPECT_EQ(count_of(page, "<section class=\"station\""), 1);
    // One of two positions is left out, so the note has to use the singular.
    EXPECT_NE(page.find("1 data position of the met file left out"), std::string::npos);
}

TEST(ReportRun, APartOfTheRunShowsItsOwnPositions)
{
    struct part_case {
        const char* args;
        const char* position;  // the one section's id
    };
    // The daily example has two positions, so each of these parts leaves one. Its section keeps
    // the number it has in the whole run: the second shard shows position-2, not position-1.
    const part_case cases[] = {
        {"--positions 2", "position-2"},
        {"--shard 1/2", "position-1"},
        {"--shard 2/2", "position-2"},
    };
    for (const part_case& c : cases) {
        temp_dir dir;
        copy_example("daily", dir.path());
        std::string args = c.args;
        args.append(" --report page.html weather.inp");
        const run_result r = run_zarbet(dir.path(), args);
        ASSERT_EQ(r.status, 0) << c.args << r.err;
        const std::string page = read_file(dir / "page.html");
        EXPECT_EQ(count_of(page, "<section class=\"station\""), 1) << c.args;
        EXPECT_NE(page.find(std::string("<section class=\"station\" id=\"") + c.position),
                  std::string::npos)
            << c.args;
    }
}

TEST(ReportRun, NoPageWithoutTheOption)
{
    temp_dir dir;
    copy_example("hourly", dir.path());
    const run_result r = run_zarbet(dir.path(), "weather.inp");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(files_named(dir.path(), ".html"), 0);
}

TEST(ReportRun, ThePageIsNoneOfTheRunsOtherFiles)
{
    struct clash_case {
        const char* name;  // the file --report names
        const char* what;  // how the message calls it
    };
    // The last case spells the output file in another way: the names have to be recognised as the
    // same file although their texts differ.
    const clash_case cases[] = {
        {"weather.inp", "control file"},     {"station.mta", "metadata file"},
        {"station_raw.txt", "raw met file"}, {"met_inferred.out", "log file"},
        {"hourly.met", "output file"},       {"./hourly.met", "output file"},
    };
    for (const clash_case& c : cases) {
        temp_dir dir;
        copy_example("hourly", dir.path());
        // Gives the run an earlier log, so that the check below shows the clash is found before
        // the log is written anew.
        write_file(dir / "met_inferred.out", "earlier log\n");
        // True for the files that exist before the run and must survive it: the control, metadata
        // and raw files. The met file does not exist yet, and the log is checked separately below.
        const bool input = fs::exists(dir / c.name) && std::string(c.what) != "log file";
        const std::string before = input ? read_file(dir / c.name) : std::string();
        std::string args = "--report ";
        args.append(c.name).append(" weather.inp");
        const run_result r = run_zarbet(dir.path(), args);
        EXPECT_EQ(r.status, 1) << c.name;
        // The message repeats the name as given on the command line, with "./" where it was typed.
        std::string named = "the file '";
        named.append(c.name).append("' named by --report is the ");
        EXPECT_NE(r.err.find(named), std::string::npos) << c.name << ": " << r.err;
        EXPECT_NE(r.err.find(c.what), std::string::npos) << c.name << ": " << r.err;
        if (input) {
            EXPECT_EQ(read_file(dir / c.name), before) << c.name;
        }
        EXPECT_EQ(read_file(dir / "met_inferred.out"), "earlier log\n") << c.name;
        // No met file at all means that the run was refused before it put any output in place.
        EXPECT_FALSE(fs::exists(dir / "hourly.met")) << c.name;
        EXPECT_EQ(files_named(dir.path(), ".tmp-"), 0) << c.name;
    }
}

TEST(ReportRun, ThePageIsNoneOfTheOtherOptionFiles)
{
    // Both options name same.out, a file that does not exist beforehand, so its absence after the
    // run shows that neither of them created it.
    for (const char* option : {"--provenance", "--summary"}) {
        temp_dir dir;
        copy_example("hourly", dir.path());
        std::string args = option;
        args.append(" same.out --report same.out weather.inp");
        const run_result r = run_zarbet(dir.path(), args);
        EXPECT_EQ(r.status, 1) << option;
        std::string named = "named by --report is the file named by ";
        named.append(option);
        EXPECT_NE(r.err.find(named), std::string::npos) << option << ": " << r.err;
        EXPECT_FALSE(fs::exists(dir / "same.out")) << option;
        EXPECT_FALSE(fs::exists(dir / "hourly.met")) << option;
    }
}

TEST(ReportRun, AStoppedRunLeavesAnEarlierPageAsItWas)
{
    temp_dir dir;
    copy_example("hourly", dir.path());
    // The last record holds a word where a number belongs: the run stops
    // after the page was begun.
    const std::string raw = read_file(dir / "station_raw.txt");
    // The file ends in a line break, so the search starts one character before it and finds the
    // break that ends the last line but one; the next character begins the last record.
    const std::size_t last_line = raw.rfind('\n', raw.size() - 2) + 1;
    // Skips the first field and the blanks after it to reach the start of the second field.
    const std::size_t second = raw.find_first_not_of(' ', raw.find(' ', last_line));
    std::string broken(raw, 0, second);
    broken.append("x ");
    // Goes on from the blank behind the old second field, so a record "2006 120 0" would become
    // "2006 x  0" and keep its number of fields.
    broken.append(raw, raw.find(' ', second));
    write_file(dir / "station_raw.txt", broken);
    write_file(dir / "page.html", "earlier page\n");
    const run_result r = run_zarbet(dir.path(), "--report page.html weather.inp");
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_TRUE(read_file(dir / "page.html") == "earlier page\n");
    EXPECT_EQ(files_named(dir.path(), ".tmp-"), 0);
}

TEST(ReportRun, OptionValuesAreChecked)
{
    struct usage_case {
        const char* args;
        const char* message;
    };
    // The cases cover a word, a negative number, one of eleven digits, an empty file name, a
    // missing one and a limit without a page to apply it to.
    const usage_case cases[] = {
        {"--report-stations x --report p.html", "--report-stations needs a whole number"},
        {"--report-stations -1 --report p.html", "--report-stations needs a whole number"},
        {"--report-stations 99999999999 --report p.html", "--report-stations needs a whole"},
        {"--report= weather.inp", "--report needs a file name"},
        {"--report", "--report needs 'FILE'"},
        {"--report-stations 3 weather.inp", "--report-stations needs --report FILE"},
    };
    for (const usage_case& c : cases) {
        temp_dir dir;
        copy_example("hourly", dir.path());
        const run_result r = run_zarbet(dir.path(), c.args);
        // Errors in the options themselves end with status 2, whereas a page that clashes with
        // another file of the run ends with 1.
        EXPECT_EQ(r.status, 2) << c.args;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << ": " << r.err;
        EXPECT_EQ(files_named(dir.path(), ".html"), 0) << c.args;
    }
}

TEST(ReportRun, HelpNamesTheOptions)
{
    temp_dir dir;
    // The directory is empty, so the help has to come without a control file, and on standard
    // output rather than standard error.
    const run_result r = run_zarbet(dir.path(), "--help");
    ASSERT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("--report FILE"), std::string::npos);
    EXPECT_NE(r.out.find("--report-stations N"), std::string::npos);
}

}  // namespace
