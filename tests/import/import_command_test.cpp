// zarbet import on small tables: what it refuses (and the option it names),
// daylight saving, --map, --force, an unknown column, gaps and duplicates.
#include <gtest/gtest.h>

#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "import/import_options.hpp"
#include "imported_files.hpp"
#include "test_support.hpp"

using namespace zarbet_test;

namespace {

// The hour (third value) of each record of a raw file is hours[k].
void expect_record_hours(const std::string& raw, const std::vector<std::string>& hours)
{
    const std::vector<std::string> recs = raw_records(raw);
    // The fatal check comes first because the loop below indexes hours with k; a differing count
    // would otherwise read past the shorter vector. In a helper, ASSERT returns from the helper
    // alone, so the calling test goes on with its next statement.
    ASSERT_EQ(recs.size(), hours.size());
    for (std::size_t k = 0; k < recs.size(); ++k) {
        std::istringstream w(recs[k]);
        std::string year, doy, hour;
        // The values stay strings, so the expected hours must be spelled as the raw file prints
        // them: "0" for midnight, not "00".
        w >> year >> doy >> hour;
        EXPECT_EQ(hour, hours[k]) << recs[k];
    }
}

// An hourly table of n rows from 2023-05-02 00:00, with the stamp suffix
// given (an offset, or none).
std::string hourly_table(int n, const std::string& suffix, const std::string& extra_header = "",
                         const std::string& extra_cell = "")
{
    // The extra header and cell are appended as they stand, so a caller passes them with their own
    // leading comma, as in ",mystery,Xtmp" with ",7,212".
    std::string t = "time,temperature (degC),rh" + extra_header + "\n";
    for (int h = 0; h < n; ++h) {
        char buf[80];
        // The temperature is a triangle over the day: 10.0 at 00:00, up by 0.5 an hour to 16.0 at
        // 12:00, then 15.5 at 13:00 and down to 10.5 at 23:00. Row h = 24 rolls over to
        // 2023-05-03T00:00. The day is plain arithmetic with no month end, so the stamps are real
        // dates up to n = 720, which ends on 31 May. Humidity is 60 throughout.
        std::snprintf(buf, sizeof buf, "2023-05-%02dT%02d:00%s,%.1f,%d", 2 + h / 24, h % 24,
                      suffix.c_str(), 10.0 + (h % 24 > 12 ? 24 - h % 24 : h % 24) * 0.5, 60);
        t += buf;
        t += extra_cell;
        t += '\n';
    }
    return t;
}

TEST(ImportCommand, RefusesWhatTheTableDoesNotTellWithStatusTwoAndNoFile)
{
    struct refusal {
        const char* what;
        std::string table;
        std::string args;
        const char* names;  // the option the line names
    };
    // Each case gives what an import needs apart from the one thing its label tells, so the option
    // named in the error belongs to that thing. The last case is a contradiction rather than a
    // lack: longitude -100 puts the sun's time near UTC-6.7, far from stamps at +02:00.
    const refusal cases[] = {
        {"no site", hourly_table(4, "Z"), "", "--site"},
        {"no clock", hourly_table(4, ""), "--site 45,10,300", "--utc-offset"},
        {"unknown unit", "time,temperature (bananas)\n2023-05-02T00:00Z,1\n2023-05-02T01:00Z,2\n",
         "--site 45,10,300", "--map 'temperature (bananas)=air_temperature:UNIT'"},
        {"unit of another quantity", hourly_table(4, "Z"),
         "--site 45,10,300 --map 'temperature (degC)=air_temperature:mph'", "--map"},
        {"no quantity", "time,mystery\n2023-05-02T00:00Z,1\n2023-05-02T01:00Z,2\n",
         "--site 45,10,300", "--map"},
        {"no time column", "when,temperature\nmonday,1\ntuesday,2\n", "--site 45,10,300",
         "--map 'HEADER=time'"},
        {"no air temperature, which the run needs",
         "time,rh\n2023-05-02T00:00Z,50\n2023-05-02T01:00Z,55\n", "--site 45,10,300",
         "--map 'HEADER=air_temperature[:UNIT]'"},
        {"clock against longitude", hourly_table(4, "+02:00"), "--site 45,-100,300",
         "--utc-offset"},
    };
    for (const refusal& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh folder for each case keeps the checks for missing files below from seeing what
        // another case left behind.
        temp_dir dir;
        write_file(dir / "t.csv", c.table);
        const run_result r = run_zarbet(dir.path(), "import " + c.args + " t.csv");
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_NE(r.err.find(c.names), std::string::npos) << r.err;
        // Exactly one newline means that the refusal is a single line, with no further warning or
        // usage text beside it.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        // These are names that a successful import writes for t.csv, as later tests read them; a
        // refused import must leave none of them, not even a partial set.
        EXPECT_FALSE(fs::exists(dir / "weather.inp"));
        EXPECT_FALSE(fs::exists(dir / "t.mta"));
        EXPECT_FALSE(fs::exists(dir / "t_raw.txt"));
    }
}

// Wall-clock stamps over the autumn change of Pacific time: 01:00 comes
// twice. The same over the spring change, where 02:00 never comes.
const char* const autumn =
    "time,temperature\n"
    "2023-11-05 00:00,10\n2023-11-05 01:00,9\n2023-11-05 01:00,9\n2023-11-05 02:00,8\n"
    "2023-11-05 03:00,8\n";
const char* const spring =
    "time,temperature\n"
    "2023-03-12 00:00,10\n2023-03-12 01:00,9\n2023-03-12 03:00,8\n2023-03-12 04:00,8\n";

// With a fixed offset of -8 the stamps would be wrong on one side of the change: 00:00 on
// 2023-11-05 was daylight time, 07:00 UTC, but would be read as 08:00 UTC. The import must
// therefore stop and point to --timezone instead of treating the rows as a repeat or a gap.
TEST(ImportCommand, AnOffsetAloneRefusesStampsThatRepeatOrSkipAnHourAtADaylightSavingChange)
{
    for (const char* table : {autumn, spring}) {
        temp_dir dir;
        write_file(dir / "t.csv", table);
        const run_result r =
            run_zarbet(dir.path(), "import --site 34,-118,100 --utc-offset -8 t.csv");
        EXPECT_EQ(r.status, 2);
        // The text ends before the number, so the check asks that some line of the table is named
        // without fixing which one.
        EXPECT_NE(r.err.find("t.csv, line "), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("--timezone"), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(dir / "weather.inp"));
    }
}

// Hourly wall-clock stamps through the given local hours of one day (a
// repeated hour is listed twice, a skipped one left out).
std::string wall_clock_table(const char* day, std::initializer_list<const char*> hours)
{
    std::string t = "time,temperature\n";
    // The temperature is a constant 10, since the stamps alone matter here; an hour listed twice
    // gives two identical rows.
    for (const char* h : hours) t += std::string(day) + " " + h + ",10\n";
    return t;
}

// Refused and accepted cases come in look-alike forms: a repeated hour and a skipped hour appear
// on both sides. What decides is whether a zone with the given offset changed its clock at that
// date, not the pattern of the stamps or the weekday.
TEST(ImportCommand, AnOffsetAloneKnowsDaylightSavingChangesFromTheZonesThatKeepIt)
{
    const struct {
        const char* what;
        std::string table;
        const char* args;
        bool refused;  // told to give --timezone
    } cases[] = {
        // Chile leaves daylight time at midnight into a Sunday: Saturday's
        // 23:00 comes twice.
        {"a repeated hour before midnight on a Saturday",
         wall_clock_table("2023-04-01", {"21:00", "22:00", "23:00", "23:00"}),
         "--site -33.4,-70.6,500 --utc-offset -4", true},
        // Iran changed at midnight on 22 March, whatever the weekday, until
        // it gave up daylight saving after 2022.
        {"a skipped hour at midnight on a Monday",
         "time,temperature\n2021-03-21 22:00,10\n2021-03-21 23:00,10\n"
         "2021-03-22 01:00,10\n2021-03-22 02:00,10\n",
         "--site 35.7,51.4,1200 --utc-offset 3.5", true},
        {"the same hour lacking after the zone's rules changed",
         "time,temperature\n2023-03-21 22:00,10\n2023-03-21 23:00,10\n"
         "2023-03-22 01:00,10\n2023-03-22 02:00,10\n",
         "--site 35.7,51.4,1200 --utc-offset 3.5", false},
        // A repeated stamp early on a Sunday when no zone on UTC+1 changes
        // is a repeated row, no change of the clock.
        {"a repeated hour early on a Sunday in June",
         wall_clock_table("2023-06-04", {"00:00", "01:00", "02:00", "02:00", "03:00"}),
         "--site 45,10,300 --utc-offset 1", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        temp_dir dir;
        write_file(dir / "t.csv", c.table);
        const run_result r = run_zarbet(dir.path(), std::string("import ") + c.args + " t.csv");
        if (c.refused) {
            EXPECT_EQ(r.status, 2) << r.err;
            EXPECT_NE(r.err.find("daylight saving"), std::string::npos) << r.err;
            EXPECT_NE(r.err.find("--timezone"), std::string::npos) << r.err;
            EXPECT_FALSE(fs::exists(dir / "weather.inp"));
        } else {
            // An accepted irregularity is still reported: the import succeeds, but warns with the
            // table's line and does not mention daylight saving. The absence of that phrase tells
            // this path from the refusal above.
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(r.err.find("daylight saving"), std::string::npos) << r.err;
            EXPECT_NE(r.err.find("zarbet import: warning: t.csv, line "), std::string::npos)
                << r.err;
        }
    }
}

// In the autumn case 22:00 and the first 23:00 are at UTC-3 and move back to 21 and 22, while the
// second 23:00 is already standard time and stays. In the spring case 01:00 at UTC-3 becomes hour
// 0. Both tables thus turn into consecutive hours with no gap and no repeat, though the change
// crosses a date.
TEST(ImportCommand, ATimeZoneThatChangesAtMidnightPutsItsStampsOnStandardTime)
{
    // America/Santiago: 2023-04-02 00:00 daylight time (UTC-3) becomes
    // 2023-04-01 23:00 standard time (UTC-4); 2023-09-03 00:00 standard
    // time is skipped to 01:00 daylight time.
    const struct {
        std::string table;
        std::vector<std::string> hours;  // of the records, in standard time
    } cases[] = {
        {wall_clock_table("2023-04-01", {"22:00", "23:00", "23:00"}), {"21", "22", "23"}},
        {"time,temperature\n2023-09-02 22:00,10\n2023-09-02 23:00,10\n2023-09-03 01:00,10\n",
         {"22", "23", "0"}},
    };
    for (const auto& c : cases) {
        temp_dir dir;
        write_file(dir / "t.csv", c.table);
        const run_result r = run_zarbet(
            dir.path(), "import --site -33.4,-70.6,500 --timezone America/Santiago t.csv");
        ASSERT_EQ(r.status, 0) << r.err;
        // The value is GMT minus local time, so a zone at UTC-4 is written as positive 4; it is
        // the standard offset even when the table begins in daylight time.
        EXPECT_EQ(key_value(read_file(dir / "t.mta"), "GMT-LOCAL_TIME"), "4.0000");
        expect_record_hours(read_file(dir / "t_raw.txt"), c.hours);
    }
}

// The autumn table's first stamp, 00:00 at UTC-7, falls at 23 on the day before in standard time,
// and the two 01:00 rows part into 0 and 1. Both tables become evenly spaced.
TEST(ImportCommand, ATimeZoneTurnsWallClockStampsIntoItsStandardTime)
{
    const struct {
        const char* table;
        std::vector<std::string> hours;  // hours of the records in standard time
    } cases[] = {
        {autumn, {"23", "0", "1", "2", "3"}},  // 00:00 and the first 01:00 were daylight time
        {spring, {"0", "1", "2", "3"}},        // 03:00 daylight time is 02:00 standard
    };
    for (const auto& c : cases) {
        temp_dir dir;
        write_file(dir / "t.csv", c.table);
        const run_result r = run_zarbet(
            dir.path(), "import --site 34,-118,100 --timezone America/Los_Angeles t.csv");
        ASSERT_EQ(r.status, 0) << r.err;
        const std::string mta = read_file(dir / "t.mta");
        EXPECT_EQ(key_value(mta, "GMT-LOCAL_TIME"), "8.0000");
        // The count equals the number of table rows, so the change of the clock neither drops a
        // repeated hour nor adds a record for the skipped one.
        EXPECT_EQ(key_value(mta, "NO_OBSERVATIONS"), std::to_string(c.hours.size()));
        expect_record_hours(read_file(dir / "t_raw.txt"), c.hours);
        // Without arguments the program runs on the files the import has just written, which
        // checks that they fit together as input and not merely that they hold the expected text.
        const run_result run = run_zarbet(dir.path());
        EXPECT_EQ(run.status, 0) << run.err;
    }
    // The autumn table was accepted above with a real zone, so the refusal here comes from the
    // zone name alone, and the error has to quote it.
    temp_dir dir;
    write_file(dir / "t.csv", autumn);
    const run_result r =
        run_zarbet(dir.path(), "import --site 34,-118,100 --timezone Mars/Olympus t.csv");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("Mars/Olympus"), std::string::npos);
}

TEST(ImportCommand, NeverReplacesAFileWithoutForce)
{
    temp_dir dir;
    write_file(dir / "t.csv", hourly_table(6, "Z"));
    ASSERT_EQ(run_zarbet(dir.path(), "import --site 45,10,300 t.csv").status, 0);
    // The marker replaces one output of the first import, so that the later steps can tell an
    // untouched file from a rewritten one.
    write_file(dir / "t.mta", "mine\n");
    const run_result again = run_zarbet(dir.path(), "import --site 45,10,300 t.csv");
    // An existing file gives status 1, unlike the status 2 of a table or option that is refused.
    EXPECT_EQ(again.status, 1);
    EXPECT_NE(again.err.find("weather.inp"), std::string::npos) << again.err;
    EXPECT_NE(again.err.find("--force"), std::string::npos) << again.err;
    // The import has to stop before it writes anything: weather.inp is the file named, yet t.mta,
    // another output, must still hold the marker.
    EXPECT_EQ(read_file(dir / "t.mta"), "mine\n");
    const run_result forced = run_zarbet(dir.path(), "import -f --site 45,10,300 t.csv");
    EXPECT_EQ(forced.status, 0) << forced.err;
    EXPECT_NE(read_file(dir / "t.mta"), "mine\n");
    // Into another folder, made when missing.
    const run_result elsewhere = run_zarbet(dir.path(), "import --site 45,10,300 -d run/one t.csv");
    EXPECT_EQ(elsewhere.status, 0) << elsewhere.err;
    // The run starts inside the new folder, so the imported files must be found there and not
    // through the folder that holds the table.
    EXPECT_EQ(run_zarbet(dir / "run/one").status, 0);
}

TEST(ImportCommand, ListsAColumnItCannotTellAndUsesWhatMapAssigns)
{
    temp_dir dir;
    // The additions become columns 4 and 5. Xtmp holds 212, which is 100 in Celsius when read as
    // Fahrenheit, far from the 10.0 that column 2 has at midnight, so a record shows at once which
    // column was taken.
    write_file(dir / "t.csv", hourly_table(6, "Z", ",mystery,Xtmp", ",7,212"));
    const run_result plain = run_zarbet(dir.path(), "import --site 45,10,300 t.csv");
    ASSERT_EQ(plain.status, 0) << plain.err;
    EXPECT_NE(plain.out.find("mystery"), std::string::npos);
    EXPECT_NE(plain.out.find("not told: ignored"), std::string::npos) << plain.out;
    const std::string mta = read_file(dir / "t.mta");
    // Time counts as four of the six: year, day of year, hour and minute, followed by temperature
    // and humidity. The two columns that were not recognised add nothing.
    EXPECT_EQ(key_value(mta, "NO_DATA_COLUMNS"), "6");  // time, temperature, rh
    EXPECT_EQ(without_summary(run_zarbet(dir.path()).err), "");

    // --map takes Xtmp for the temperature in Fahrenheit, over the column
    // the name would give, and mystery for the humidity.
    const run_result mapped =
        run_zarbet(dir.path(),
                   "import -f --site 45,10,300 --map 'Xtmp=air_temperature:degF' "
                   "--map 'mystery=ignore' t.csv");
    ASSERT_EQ(mapped.status, 0) << mapped.err;
    EXPECT_NE(mapped.out.find("--map"), std::string::npos) << mapped.out;
    // Columns are counted from 1, so Xtmp is column 5. The message belongs to the column whose
    // name would have given the air temperature and which --map has displaced.
    EXPECT_NE(mapped.out.find("not used: column 5 is taken for it by --map"), std::string::npos)
        << mapped.out;
    const std::vector<std::string> recs = raw_records(read_file(dir / "t_raw.txt"));
    ASSERT_EQ(recs.size(), 6U);
    // Day 122 is 2 May: 31 + 28 + 31 + 30 = 120 days up to the end of April, plus 2. The last
    // value, 60, still comes from the rh column.
    EXPECT_EQ(recs[0], "2023 122 0 0 100 60");  // the mapped column, not the first one
    // The same result by the other way: the column recognised by name is ignored explicitly, so
    // there is no rivalry left for --map to settle. It needs -f because the files of the earlier
    // import are in the folder.
    const run_result over =
        run_zarbet(dir.path(),
                   "import -f --site 45,10,300 --map 'temperature (degC)=ignore' "
                   "--map 'Xtmp=air_temperature:degF' t.csv");
    ASSERT_EQ(over.status, 0) << over.err;
    EXPECT_EQ(raw_records(read_file(dir / "t_raw.txt"))[0], "2023 122 0 0 100 60");
}

TEST(ImportCommand, ReportsGapsAndRepeatedStampsWithTheirLinesAndKeepsTheStep)
{
    temp_dir dir;
    std::string t = hourly_table(8, "Z");
    // drop the row of 03:00 (line 5) and repeat the row of 05:00
    std::istringstream in(t);
    std::string out;
    int n = 0;
    for (std::string line; std::getline(in, line);) {
        ++n;
        if (n == 5) continue;
        out += line + "\n";
        if (n == 7) out += line + "\n";
    }
    write_file(dir / "t.csv", out);
    const run_result r = run_zarbet(dir.path(), "import --site 45,10,300 t.csv");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("t.csv, line 5: 1 record lacking before 2023-05-02 04:00"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("t.csv, line 7: the stamp 2023-05-02 05:00 repeats"), std::string::npos)
        << r.err;
    const std::string mta = read_file(dir / "t.mta");
    // The step stays one hour, although the table also holds one interval of two hours and one of
    // zero.
    EXPECT_EQ(key_value(mta, "TIME_STEP"), "1");
    // Seven distinct stamps remain, and the filled hour makes eight; the repeated row adds no
    // record.
    EXPECT_EQ(key_value(mta, "NO_OBSERVATIONS"), "8");
    // Index 3 is the dropped 03:00, which gets a record of its own with -9999 for both quantities,
    // so the spacing stays even.
    EXPECT_EQ(raw_records(read_file(dir / "t_raw.txt"))[3], "2023 122 3 0 -9999 -9999");
    EXPECT_EQ(run_zarbet(dir.path()).status, 0);
}

// B7 comes first in both tables although A1 sorts before it, so an import that ordered stations by
// name would fail the listing checks at the end. The columns lat, lon and elev take the place of
// --site, while the clock still has to come from --utc-offset.
TEST(ImportCommand, StationRowsInAnyOrderGiveOnePositionEachInOrderOfFirstAppearance)
{
    std::string by_station = "station,date,time,lat,lon,elev,temp\n";
    std::string by_time = by_station;
    for (const char* s : {"B7", "A1"}) {
        for (int h = 0; h < 3; ++h) {
            // The hour is a fixed "0" followed by one digit, which holds for the three hours used
            // here and would for h up to 9.
            by_station += std::string(s) + ",2023-05-02,0" + std::to_string(h) + ":00,45,10,300," +
                          std::to_string(h) + "\n";
        }
    }
    for (int h = 0; h < 3; ++h) {
        for (const char* s : {"B7", "A1"}) {
            by_time += std::string(s) + ",2023-05-02,0" + std::to_string(h) + ":00,45,10,300," +
                       std::to_string(h) + "\n";
        }
    }
    temp_dir a, b;
    write_file(a / "t.csv", by_station);
    write_file(b / "t.csv", by_time);
    const run_result ra = run_zarbet(a.path(), "import --utc-offset 1 t.csv");
    const run_result rb = run_zarbet(b.path(), "import --utc-offset 1 t.csv");
    ASSERT_EQ(ra.status, 0) << ra.err;
    ASSERT_EQ(rb.status, 0) << rb.err;
    // The whole raw file must be identical, so grouping the rows by station may not depend on how
    // they are interleaved in the table.
    EXPECT_EQ(read_file(a / "t_raw.txt"), read_file(b / "t_raw.txt"));
    EXPECT_NE(ra.out.find("station 1: B7"), std::string::npos) << ra.out;
    EXPECT_NE(ra.out.find("station 2: A1"), std::string::npos) << ra.out;
}

// Station B lacks a row at 00:00 and has NA at 01:00, so its first temperature is the 7 of 02:00.
// That value is put into its first record, and the import warns of it.
TEST(ImportCommand, AStationThatStartsLaterStartsFromItsFirstTemperature)
{
    // Every position spans the same records; the run needs an air
    // temperature in the first one.
    temp_dir dir;
    write_file(dir / "t.csv",
               "station,time,temp\n"
               "A,2023-05-02T00:00Z,1\nA,2023-05-02T01:00Z,2\nA,2023-05-02T02:00Z,3\n"
               "B,2023-05-02T01:00Z,NA\nB,2023-05-02T02:00Z,7\n");
    const run_result r = run_zarbet(dir.path(), "import --site 45,10,300 t.csv");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("station B has no air temperature at 2023-05-02 00:00"), std::string::npos)
        << r.err;
    const std::vector<std::string> recs = raw_records(read_file(dir / "t_raw.txt"));
    // Two positions with three records each, one position after the other: A takes indices 0 to 2
    // and B takes 3 to 5.
    ASSERT_EQ(recs.size(), 6U);
    EXPECT_EQ(recs[3], "2023 122 0 0 7");
    // The fill reaches the first record only; 01:00 stays missing instead of taking the 7 as well.
    EXPECT_EQ(recs[4], "2023 122 1 0 -9999");
    const run_result run = run_zarbet(dir.path());
    EXPECT_EQ(run.status, 0) << run.out << run.err;
}

TEST(ImportCommand, HelpListsEveryOptionAndUsageErrorsExitTwo)
{
    temp_dir dir;
    const run_result help = run_zarbet(dir.path(), "import --help");
    ASSERT_EQ(help.status, 0);
    // Every option is in the help, the README's options at a glance, the
    // manual's page of the import and the manual page.
    const fs::path top = fs::path(ZARBET_EXAMPLES).parent_path();
    const std::string readme = read_file(top / "README.md");
    const std::string import_page = read_file(top / "doc" / "manual" / "import.md");
    const std::string manual = read_file(top / "doc" / "zarbet.1");
    // The loop goes over the program's own option table, so an option added there fails this test
    // until the help and the three documents name it.
    for (const auto& o : zarbet::import::import_option_table) {
        const std::string name = "--" + std::string(o.long_name);
        std::string in_roff;
        // In roff source a literal hyphen is written with a backslash before it, so "--site" is
        // searched for as "\-\-site".
        for (const char c : name) in_roff += c == '-' ? std::string("\\-") : std::string(1, c);
        EXPECT_NE(help.out.find(name), std::string::npos) << name;
        // The space after the name keeps a longer option that starts the same way from counting as
        // this one; the manual page of the import is asked for a code span that opens with the
        // name.
        EXPECT_NE(readme.find(name + " "), std::string::npos) << name;
        EXPECT_NE(import_page.find("`" + name), std::string::npos) << name;
        EXPECT_NE(manual.find(in_roff), std::string::npos) << name;
    }
    // In turn: no table at all, an unknown option, a site of two values where three are needed, an
    // offset out of range, a mapping without "=", and two options that both set the clock.
    for (const char* args : {"", "--bogus t.csv", "--site 1,2 t.csv", "--utc-offset 20 t.csv",
                             "--map nothing t.csv", "--utc-offset 1 --timezone UTC t.csv"}) {
        SCOPED_TRACE(args);
        const run_result r = run_zarbet(dir.path(), std::string("import ") + args);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find("zarbet import: "), std::string::npos) << r.err;
    }
}

}  // namespace

namespace {

// The precipitation field of the met file's records.
std::vector<std::string> met_precipitation(const std::string& met)
{
    std::vector<std::string> p;
    std::istringstream in(met);
    int line = 0;
    for (std::string l; std::getline(in, l);) {
        if (++line <= 3) continue;        // block header, titles, units
        // The offset counts from 0, so 56 is column 57. A line shorter than 56 characters would
        // make substr throw, which fails the test instead of giving a wrong value.
        std::string v = l.substr(56, 8);  // fixed columns 57 to 64
        // The field is padded on the left. If it were blank throughout, find_first_not_of would
        // return npos and erase would empty the string.
        v.erase(0, v.find_first_not_of(' '));
        p.push_back(v);
    }
    return p;
}

// Both steps expect the same list, which rules out a conversion to a rate: 1.0 over three hours
// stays 1.000 and does not become 0.333.
TEST(ImportCommand, PrecipitationAmountsPerRecordAreTheRunsAmountsPerStep)
{
    // The met file's precipitation is mm per step: each record holds the
    // table's amount, the first one included, hourly and three-hourly
    // alike. A missing amount is none.
    const struct {
        int step_hours;
        std::vector<std::string> want;
    } cases[] = {
        {1, {"0.500", "1.000", "0.000", "2.000", "0.000"}},
        {3, {"0.500", "1.000", "0.000", "2.000", "0.000"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step_hours);
        temp_dir dir;
        std::string t = "time,temperature,precipitation (mm)\n";
        const char* amounts[] = {"0.5", "1.0", "NA", "2.0", "0"};
        for (int k = 0; k < 5; ++k) {
            // Five rows from 10:00 end at 14:00 for the hourly case and at 22:00 for the
            // three-hourly one, so the hour keeps two digits and the date never rolls over.
            t += "2023-05-02T" + std::to_string(10 + k * c.step_hours) + ":00Z,12," + amounts[k] +
                 "\n";
        }
        write_file(dir / "t.csv", t);
        ASSERT_EQ(run_zarbet(dir.path(), "import --site 45,10,300 t.csv").status, 0);
        const run_result run = run_zarbet(dir.path());
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(met_precipitation(read_file(dir / "t.met")), c.want);
    }
}

}  // namespace

namespace {

TEST(ImportCommand, DailyTablesAreMeansOverTheDayStampedAtMidnight)
{
    // A daily mean temperature stands for the whole day as a mean of a
    // minimum and a maximum does, and radiation given as energy per day
    // becomes the day's mean flux.
    temp_dir dir;
    write_file(dir / "d.csv",
               "time,temperature_2m_mean (°C),shortwave_radiation_sum (MJ/m²)\n"
               "2023-03-10,5.1,8.64\n2023-03-11,6.0,17.28\n");
    const run_result r =
        run_zarbet(dir.path(), "import --site 52.5,13.4,38 --timezone Europe/Berlin d.csv");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string mta = read_file(dir / "d.mta");
    EXPECT_EQ(key_value(mta, "TIME_STEP"), "24");
    // Berlin's standard time is ahead of UTC, so GMT minus local time is negative.
    EXPECT_EQ(key_value(mta, "GMT-LOCAL_TIME"), "-1.0000");
    EXPECT_EQ(key_value(mta, "EDCS_AC_AIR_TEMPERATURE_MEAN"), "5");
    EXPECT_EQ(key_value(mta, "EDCS_AC_AVERAGING_PERIOD"), "20");
    // The flux is the energy over the seconds of a day: 8.64 MJ/m² / 86400 s = 100 W/m², and 17.28
    // gives 200. Day 69 is 10 March, 31 + 28 + 10. Numbers are written without trailing zeros, so
    // 6.0 appears as 6.
    EXPECT_EQ(raw_records(read_file(dir / "d_raw.txt")),
              (std::vector<std::string>{"2023 69 0 0 5.1 100", "2023 70 0 0 6 200"}));
    EXPECT_EQ(run_zarbet(dir.path()).status, 0);
}

}  // namespace

namespace {

// In the last form the first date could be 2 May or 5 February. The second, 05/31/2023, can only
// be month first, and it settles the order for the whole column, so the first record must fall on
// day 122 and not on day 36.
TEST(ImportCommand, EveryFormOfTimeColumnsGivesTheSameRecords)
{
    // 2023-05-02 (day 122) 13:00 and 14:00 UTC, in every form of time
    // columns; the raw file's records start "2023 122 13 0" and
    // "2023 122 14 0".
    const struct {
        const char* form;
        const char* table;
    } cases[] = {
        {"ISO stamp", "time,temp\n2023-05-02T13:00:00Z,5\n2023-05-02T14:00:00Z,6\n"},
        {"stamp with an offset", "time,temp\n2023-05-02 15:00+02:00,5\n2023-05-02 16:00+02:00,6\n"},
        {"date and time", "date,time,temp\n02.05.2023,13:00,5\n02.05.2023,14:00,6\n"},
        {"date and hour", "date,hour,temp\n20230502,13,5\n20230502,14,6\n"},
        {"year month day hour", "year,month,day,hour,temp\n2023,5,2,13,5\n2023,5,2,14,6\n"},
        {"year day-of-year hhmm", "year,doy,hhmm,temp\n2023,122,1300,5\n2023,122,1400,6\n"},
        {"year day-of-year hour minute",
         "yr,jday,hr,minute,temp\n2023,122,13,0,5\n2023,122,14,0,6\n"},
        {"month first slash dates", "date,time,temp\n05/02/2023,13:00,5\n05/31/2023,14:00,6\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.form);
        temp_dir dir;
        write_file(dir / "t.csv", c.table);
        // The offset of 0 serves the forms whose stamps carry none. Stamps with +02:00 must still
        // come out two hours earlier, 15:00 as 13:00, to match the others.
        const run_result r = run_zarbet(dir.path(), "import --site 45,10,300 --utc-offset 0 t.csv");
        ASSERT_EQ(r.status, 0) << r.err;
        const std::vector<std::string> recs = raw_records(read_file(dir / "t_raw.txt"));
        // This has to hold before front and back are used, since both are undefined on an empty
        // vector.
        ASSERT_GE(recs.size(), 2U);
        EXPECT_EQ(recs.front(), "2023 122 13 0 5");
        // The slash table runs on to 31 May, so its record count and last record differ from the
        // others and are left out of the comparison. The label is made a std::string so that its
        // text is compared and not the pointer.
        if (std::string(c.form) != "month first slash dates") {
            EXPECT_EQ(recs.size(), 2U);
            EXPECT_EQ(recs.back(), "2023 122 14 0 6");
        }
    }
}

}  // namespace
