// zarbet import, then the run, on the tables people download: the amounts
// of every precipitation record, the kinds of precipitation column told
// from their values, stamps before 1970 and the calendar, every problem of
// a table reported in one run, compact and 12-hour stamps, rows newest
// first, and wall-clock stamps over both daylight-saving changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "test_support.hpp"

using namespace zarbet_test;

namespace {

// The records of a met file of one position: its lines after the block
// header, the titles and the units.
std::vector<std::string> met_records(const std::string& met)
{
    std::vector<std::string> r;
    std::istringstream in(met);
    int line = 0;
    for (std::string l; std::getline(in, l);) {
        if (++line > 3) r.push_back(l);
    }
    return r;
}

// The precipitation of a met record (fixed columns 57 to 64).
double met_precipitation(const std::string& record)
{
    return std::strtod(record.substr(56, 8).c_str(), nullptr);
}

// The first n words of a line, joined by one blank.
std::string leading_words(const std::string& line, int n)
{
    std::istringstream in(line);
    std::string out, w;
    for (int k = 0; k < n && in >> w; ++k) out += (k > 0 ? " " : "") + w;
    return out;
}

// Import with args, then the run; both must succeed.
struct imported {
    run_result import, run;
    std::vector<std::string> records;  // of the met file
};

imported import_and_run(const temp_dir& dir, const std::string& table, const std::string& args)
{
    write_file(dir / "t.csv", table);
    imported r;
    r.import = run_zarbet(dir.path(), "import " + args + " t.csv");
    if (r.import.status != 0) return r;
    r.run = run_zarbet(dir.path());
    if (fs::exists(dir / "t.met")) r.records = met_records(read_file(dir / "t.met"));
    return r;
}

TEST(ImportCases, EveryAmountOfTheTableReachesTheMetFileTheFirstIncluded)
{
    // The met file's precipitation is mm per step: every record holds the
    // table's amount, the first included, whatever the step.
    const char* const amounts[] = {"0.6", "0.4", "0.2", "0", "NA", "1.3"};
    const struct {
        int step_minutes;
        bool daily;
    } cases[] = {{5, false}, {10, false}, {60, false}, {1440, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step_minutes);
        std::string t = "time,temperature,precipitation (mm)\n";
        for (int k = 0; k < 6; ++k) {
            const int m = k * c.step_minutes;
            char stamp[40];
            if (c.daily) {
                std::snprintf(stamp, sizeof stamp, "2023-05-%02d", 2 + k);
            } else {
                std::snprintf(stamp, sizeof stamp, "2023-05-02T%02d:%02d", 10 + m / 60, m % 60);
            }
            t += std::string(stamp) + ",12," + amounts[k] + "\n";
        }
        temp_dir dir;
        const imported r = import_and_run(dir, t, "--site 45,10,300 --utc-offset 1");
        ASSERT_EQ(r.import.status, 0) << r.import.err;
        EXPECT_NE(r.import.out.find("amounts per record, written as the amount of each record"),
                  std::string::npos)
            << r.import.out;
        ASSERT_EQ(r.run.status, 0) << r.run.err;
        ASSERT_EQ(r.records.size(), 6U);
        for (std::size_t k = 0; k < 6; ++k) {
            const double want = std::string(amounts[k]) == "NA" ? 0.0 : std::atof(amounts[k]);
            EXPECT_EQ(met_precipitation(r.records[k]), want) << r.records[k];
        }
    }
}

// An hourly export of a home station over three days: a total since the
// reset hour in inches, which rises in steps, stays flat and drops to 0 at
// that hour each day; 0.25 + 0.15, 0.1 and 0.07 inches of rain.
std::string daily_total_table(int reset_hour)
{
    std::string t = "Time,Temperature - °F,Rain - in\n";
    double total = 0.0;
    for (int h = 0; h < 72; ++h) {
        if (h % 24 == reset_hour) total = 0.0;
        if (h == 5) total += 0.25;
        if (h == 6) total += 0.15;
        if (h == 30) total += 0.1;
        if (h == 50) total += 0.07;
        char buf[80];
        std::snprintf(buf, sizeof buf, "2023-05-%02d %02d:00,50,%.2f\n", 2 + h / 24, h % 24, total);
        t += buf;
    }
    return t;
}

TEST(ImportCases, TheKindOfAPrecipitationColumnIsToldFromItsValues)
{
    // A gauge's total that never resets, under a name of amounts.
    std::string never = "time,temperature,rain (mm)\n";
    const double gauge[] = {101.0, 101.0, 101.2, 101.2, 101.2, 101.6, 101.6, 101.6, 102.0, 102.0};
    for (int h = 0; h < 10; ++h) {
        char buf[80];
        std::snprintf(buf, sizeof buf, "2023-05-02T%02d:00Z,12,%.1f\n", h, gauge[h]);
        never += buf;
    }
    const struct {
        const char* what;
        std::string table;
        const char* words;  // of the column table
        double sum_mm;      // of the met file's amounts
    } cases[] = {
        {"a total since midnight", daily_total_table(0),
         "a total reset each day at about 00:00 (it rises in steps, stays flat between them and "
         "drops to 0 then): read as a running total, the drop a reset",
         0.57 * 25.4},
        {"a total reset at nine each day", daily_total_table(9),
         "a total reset each day at about 09:00", 0.57 * 25.4},
        {"a running total", never, "a running total (it only rises, in steps, flat between them)",
         1.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        temp_dir dir;
        const imported r = import_and_run(dir, c.table, "--site 45,10,300 --utc-offset 0");
        ASSERT_EQ(r.import.status, 0) << r.import.err;
        EXPECT_NE(r.import.out.find(c.words), std::string::npos) << r.import.out;
        EXPECT_NE(r.import.out.find("precipitation_total"), std::string::npos) << r.import.out;
        ASSERT_EQ(r.run.status, 0) << r.run.err;
        double sum = 0.0;
        for (const std::string& rec : r.records) sum += met_precipitation(rec);
        EXPECT_NEAR(sum, c.sum_mm, 0.01);
    }
    // A --map names the kind, whatever the values look like.
    temp_dir dir;
    const imported r = import_and_run(dir, daily_total_table(0),
                                      "--site 45,10,300 --utc-offset 0 --map "
                                      "'Rain - in=precipitation:in'");
    ASSERT_EQ(r.import.status, 0) << r.import.err;
    EXPECT_EQ(r.import.out.find("precipitation_total"), std::string::npos) << r.import.out;
}

TEST(ImportCases, AmountsThatRiseAndFallStayAmounts)
{
    // Rain in some hours of two days, one amount repeated: no total.
    std::string t = "time,temperature,precipitation (mm)\n";
    for (int h = 0; h < 48; ++h) {
        const char* p = (h == 6 || h == 7 || h == 31) ? "0.4" : (h == 8 ? "0.2" : "0");
        char buf[80];
        std::snprintf(buf, sizeof buf, "2023-05-%02dT%02d:00Z,12,%s\n", 2 + h / 24, h % 24, p);
        t += buf;
    }
    temp_dir dir;
    const imported r = import_and_run(dir, t, "--site 45,10,300");
    ASSERT_EQ(r.import.status, 0) << r.import.err;
    EXPECT_EQ(r.import.out.find("precipitation_total"), std::string::npos) << r.import.out;
    ASSERT_EQ(r.run.status, 0) << r.run.err;
    double sum = 0.0;
    for (const std::string& rec : r.records) sum += met_precipitation(rec);
    EXPECT_NEAR(sum, 1.4, 1e-9);
}

TEST(ImportCases, StampsBefore1970AndTheRunsCalendar)
{
    // Rows before 1970 span only themselves; the first of March of 1900
    // and of 2100 is a day the run's calendar puts a day off, which stops.
    const struct {
        const char* what;
        const char* rows;
        int status;
        std::vector<std::string> first_last;  // year, day, hour of the met file
    } cases[] = {
        {"the last day of 1969",
         "1969-12-31 21:00,5\n1969-12-31 22:00,5\n1969-12-31 23:00,4\n",
         0,
         {"1969 365 21", "1969 365 23"}},
        {"January of 1900",
         "1900-01-10 00:00,1\n1900-01-10 01:00,1\n1900-01-10 02:00,1\n1900-01-10 03:00,0\n",
         0,
         {"1900 10 0", "1900 10 3"}},
        {"March of 1900", "1900-02-28 23:00,1\n1900-03-01 00:00,1\n", 1, {}},
        {"the end of 2100", "2100-12-31 22:00,1\n2100-12-31 23:00,1\n", 1, {}},
        {"2000 is a leap year in both",
         "2000-02-29 23:00,1\n2000-03-01 00:00,1\n",
         0,
         {"2000 60 23", "2000 61 0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        temp_dir dir;
        const imported r = import_and_run(dir, std::string("time,temperature\n") + c.rows,
                                          "--site 45,10,300 --utc-offset 1");
        ASSERT_EQ(r.import.status, c.status) << r.import.err;
        if (c.status != 0) {
            EXPECT_NE(r.import.err.find("is no leap year in the calendar of the tables, but the "
                                        "run counts every fourth year as one"),
                      std::string::npos)
                << r.import.err;
            EXPECT_FALSE(fs::exists(dir / "weather.inp"));
            continue;
        }
        ASSERT_EQ(r.run.status, 0) << r.run.err;
        ASSERT_GE(r.records.size(), 2U);
        EXPECT_EQ(static_cast<long>(r.records.size()),
                  std::count(c.rows, c.rows + std::strlen(c.rows), '\n'));
        EXPECT_EQ(leading_words(r.records.front(), 3), c.first_last[0]);
        EXPECT_EQ(leading_words(r.records.back(), 3), c.first_last[1]);
    }
}

TEST(ImportCases, EveryProblemOfATableIsReportedInOneRun)
{
    // An unreadable stamp, a unit that cannot be told and a missing flag
    // that appears once: three lines and a count, status 1, no file.
    temp_dir dir;
    write_file(dir / "t.csv",
               "time,temperature,wind (bananas)\n"
               "2023-05-02T00:00Z,12,1\n2023-05-02T01:00Z,-999.0,1\n2023-05-02 two o'clock,12,1\n"
               "2023-05-02T03:00Z,12,1\n");
    const run_result r = run_zarbet(dir.path(), "import --site 45,10,300 t.csv");
    EXPECT_EQ(r.status, 1);
    for (const char* words :
         {"t.csv, line 4: no date and time can be read from '2023-05-02 two o'clock,12,1'",
          "the unit 'bananas' of column 'wind (bananas)' cannot be told",
          "t.csv, line 3: '-999.0' in column 'temperature' is no air_temperature; if it marks a "
          "missing value, give --missing '-999.0'",
          "3 problems in all; nothing was written"}) {
        EXPECT_NE(r.err.find(words), std::string::npos) << words << "\n" << r.err;
    }
    EXPECT_FALSE(fs::exists(dir / "weather.inp"));

    // Many of one kind: the first few, then how many.
    std::string t = "time,temperature\n2023-05-02 00:00,12\n";
    for (int h = 1; h < 9; ++h) t += "2023-05-02 " + std::to_string(h) + "h,12\n";
    write_file(dir / "t.csv", t);
    const run_result many = run_zarbet(dir.path(), "import --site 45,10,300 --utc-offset 0 t.csv");
    EXPECT_EQ(many.status, 1);
    EXPECT_NE(many.err.find("... and 5 more rows whose date and time cannot be read, 8 in all"),
              std::string::npos)
        << many.err;
    EXPECT_EQ(std::count(many.err.begin(), many.err.end(), '\n'), 5) << many.err;

    // A row whose stamp cannot be read, and no site.
    write_file(dir / "t.csv",
               "time,temperature\n2023-05-02T00:00Z,12\n2023-05-02T1,12\n"
               "2023-05-02T02:00Z,12\n");
    const run_result two = run_zarbet(dir.path(), "import t.csv");
    EXPECT_EQ(two.status, 1);
    EXPECT_NE(two.err.find("line 3: no date and time"), std::string::npos) << two.err;
    EXPECT_NE(two.err.find("give --site LAT,LON,ELEV"), std::string::npos) << two.err;
    EXPECT_NE(two.err.find("2 problems in all"), std::string::npos) << two.err;

    // Only what an option supplies: status 2.
    write_file(
        dir / "t.csv",
        "time,temperature,wind (bananas)\n2023-05-02T00:00Z,12,1\n2023-05-02T01:00Z,-99.9,1\n");
    EXPECT_EQ(run_zarbet(dir.path(), "import --site 45,10,300 t.csv").status, 2);
}

TEST(ImportCases, CompactAndTwelveHourStampsAndRowsNewestFirst)
{
    // 2026-01-05 13:00 and 14:00 UTC in every form.
    const struct {
        const char* form;
        const char* table;
        const char* words;  // of the column table; empty: none looked for
    } cases[] = {
        {"yyyymmddhh", "STATIONS_ID;MESS_DATUM;temp\n433;2026010513;5\n433;2026010514;6\n", ""},
        {"yyyymmddhhmm", "MESS_DATUM,temp\n202601051300,5\n202601051400,6\n", ""},
        {"12-hour stamps",
         "time,temp\n1/5/2026 1:00 PM,5\n1/5/2026 2:00 PM,6\n1/13/2026 2:00 PM,6\n", ""},
        {"12-hour clock column", "date,time,temp\n2026-01-05,1:00 PM,5\n2026-01-05,2:00 PM,6\n",
         ""},
        {"rows newest first", "time,temp\n2026-01-05T14:00Z,6\n2026-01-05T13:00Z,5\n",
         "rows newest first: read in time order, oldest first"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.form);
        temp_dir dir;
        const imported r = import_and_run(dir, c.table, "--site 45,10,300 --utc-offset 0");
        ASSERT_EQ(r.import.status, 0) << r.import.err;
        EXPECT_NE(r.import.out.find(c.words), std::string::npos) << r.import.out;
        ASSERT_EQ(r.run.status, 0) << r.run.err;
        ASSERT_GE(r.records.size(), 2U);
        EXPECT_EQ(leading_words(r.records[0], 4), "2026 5 13 0");
        EXPECT_EQ(leading_words(r.records[1], 4), "2026 5 14 0");
    }
    // Midnight and noon on the 12-hour clock.
    temp_dir dir;
    const imported r = import_and_run(
        dir,
        "date,time,temp\n01/03/2026,11:00 PM,1\n01/04/2026,12:00 AM,2\n01/13/2026,12:00 PM,3\n",
        "--site 45,10,300 --utc-offset 0");
    ASSERT_EQ(r.import.status, 0) << r.import.err;
    const std::string raw = read_file(dir / "t_raw.txt");
    EXPECT_NE(raw.find("2026 3 23 0 1\n2026 4 0 0 2\n"), std::string::npos) << raw;
    EXPECT_NE(raw.find("2026 13 12 0 3\n"), std::string::npos) << raw;
    EXPECT_EQ(r.run.status, 0) << r.run.err;
}

TEST(ImportCases, WallClockStampsOverBothDaylightSavingChangesInBothHemispheres)
{
    // Hourly wall-clock rows over each change; the records are on the
    // zone's standard time, one hour apart. Of a repeated hour the first
    // row is the earlier.
    const struct {
        const char* zone;
        const char* site;
        const char* gmt_local;
        const char* day;
        std::vector<const char*> wall;  // hours of the rows
        std::vector<int> standard;      // hours of the records
    } cases[] = {
        {"Europe/London", "51.5,-0.1,20", "0.0000", "2023-03-26", {"00", "02", "03"}, {0, 1, 2}},
        {"Europe/London",
         "51.5,-0.1,20",
         "0.0000",
         "2023-10-29",
         {"00", "01", "01", "02"},
         {23, 0, 1, 2}},
        {"America/Chicago",
         "41.9,-87.6,180",
         "6.0000",
         "2023-03-12",
         {"00", "01", "03", "04"},
         {0, 1, 2, 3}},
        {"America/Chicago",
         "41.9,-87.6,180",
         "6.0000",
         "2023-11-05",
         {"00", "01", "01", "02"},
         {23, 0, 1, 2}},
        {"Australia/Sydney",
         "-33.9,151.2,40",
         "-10.0000",
         "2023-04-02",
         {"01", "02", "02", "03"},
         {0, 1, 2, 3}},
        {"Australia/Sydney",
         "-33.9,151.2,40",
         "-10.0000",
         "2023-10-01",
         {"01", "03", "04"},
         {1, 2, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + c.day);
        std::string t = "time,temperature\n";
        for (const char* h : c.wall) t += std::string(c.day) + " " + h + ":00,10\n";
        temp_dir dir;
        const imported r =
            import_and_run(dir, t, std::string("--site ") + c.site + " --timezone " + c.zone);
        ASSERT_EQ(r.import.status, 0) << r.import.err;
        EXPECT_EQ(r.import.err, "");
        EXPECT_NE(read_file(dir / "t.mta").find(std::string("GMT-LOCAL_TIME ") + c.gmt_local),
                  std::string::npos);
        ASSERT_EQ(r.run.status, 0) << r.run.err;
        ASSERT_EQ(r.records.size(), c.standard.size());
        for (std::size_t k = 0; k < r.records.size(); ++k) {
            std::istringstream w(r.records[k]);
            int year = 0, day = 0, hour = -1;
            w >> year >> day >> hour;
            EXPECT_EQ(hour, c.standard[k]) << r.records[k];
        }
    }
}

}  // namespace
