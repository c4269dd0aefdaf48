// zarbet import of NetCDF files made by ncgen from the CDL texts under
// tests/data/import_netcdf: reanalysis grids accumulated over each hour and
// since 00 UTC, a packed file, stations as ragged and orthogonal arrays,
// sites on a grid, and the calendars it refuses. Values are checked one by
// one in the raw file and, where the run keeps them, in the met file.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "test_support.hpp"

using namespace zarbet_test;

namespace {

// Builds NetCDF files in a fresh temporary directory, imports them and compares the outcome with
// values worked out here. The import leaves a raw file, and a second call of zarbet without import
// arguments, in the same directory and after it, turns that into a met file. raw_positions and
// met_positions cut the two files into positions, records and words, so that a test can address a
// value by three indices. The expected numbers come from era_single_at or from tables inside the
// tests. Each test skips itself when ncgen is not there.
bool have_ncgen()
{
    // The shell exits with 0 when it finds ncgen; both output streams are dropped so that the
    // search leaves nothing in the test log.
    return std::system("command -v ncgen >/dev/null 2>&1") == 0;
}

// The NetCDF file NAME.nc in dir from its CDL text.
void make_nc(const temp_dir& dir, const std::string& name)
{
    // The quotes keep a data path with blanks in one piece; the output lands in dir under the bare
    // name, where the import is told to look for it.
    const run_result r =
        run_shell(dir.path(), "ncgen -o " + name + ".nc '" +
                                  data_path("import_netcdf/" + name + ".cdl").string() + "'");
    // A fatal assertion leaves this helper but not the test that called it. The test goes on to
    // its import, whose own status check then fails for lack of the file.
    ASSERT_EQ(r.status, 0) << r.err;
}

// Splits at any run of blanks, so the width of the columns does not matter; an empty line gives no
// words.
std::vector<std::string> words(const std::string& line)
{
    std::istringstream in(line);
    std::vector<std::string> w;
    for (std::string s; in >> s;) w.push_back(s);
    return w;
}

// The records of each position of a raw file, each split into its words.
using records = std::vector<std::vector<std::string>>;
// A line that begins with "LAT " opens a position and the lines after it are its records. What
// comes before the first such line is dropped, so a heading or a leading empty line does no harm.
std::vector<records> raw_positions(const std::string& raw)
{
    std::vector<records> out;
    std::istringstream in(raw);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("LAT ", 0) == 0) {
            out.emplace_back();
        } else if (!out.empty() && !line.empty()) {
            out.back().push_back(words(line));
        }
    }
    return out;
}

// The records of each position of a met file (its lines of 34 fields that
// begin with a year). A field that fills its width touches the one before:
// "1.20-9999.00" is two.
std::vector<records> met_positions(const std::string& met)
{
    // The lines are respaced before they are split, because fields of fixed width may touch each
    // other.
    std::vector<records> out;
    std::istringstream in(met);
    for (std::string line; std::getline(in, line);) {
        std::string spaced;
        for (std::size_t k = 0; k < line.size(); ++k) {
            // Only a minus right after a digit starts a new field. One after a blank is a plain
            // sign, and one after the e of an exponent stays where it is.
            if (line[k] == '-' && k > 0 && line[k - 1] >= '0' && line[k - 1] <= '9') spaced += ' ';
            spaced += line[k];
        }
        const std::vector<std::string> w = words(spaced);
        // A second word of 34, the number of fields, opens a position; records found before the
        // first one are dropped.
        if (w.size() >= 2 && w[1] == "34") out.emplace_back();
        if (w.size() == 34 && !out.empty() && w[0].size() == 4 && w[0][0] >= '0' &&
            w[0][0] <= '9') {
            out.back().push_back(w);
        }
    }
    return out;
}

// A word that is no number reads as 0, so a comparison with an expected 0 does not notice it.
double number(const std::string& s)
{
    return std::strtod(s.c_str(), nullptr);
}

// Formats an expected value as the met file prints it, so that the two can be compared as text,
// decimals included.
std::string fixed(double v, int decimals)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

// Columns of the met file.
enum met_col {
    // Indices count from 0 over the words of a split record, so the hour is the third word.
    m_hour = 2,
    m_pres = 4,
    m_temp = 5,
    m_speed = 7,
    m_dir = 8,
    m_prec = 9,
    m_stot = 22,
    m_ir = 26
};

// The hourly single-level extract: its values at hour k of the cell at
// row iy, column ix (tp.cdl and era_single.cdl say the same).
struct era_hour {
    // Units are those of the raw file after conversion: t and td in C, p in hPa, speed in m/s, dir
    // in degrees the wind comes from, prec_mm in mm over the hour, sw and lw in W/m2, cloud as a
    // fraction from 0 to 1.
    double t, td, p, speed, dir, prec_mm, sw, lw, cloud;
};
// The tables of rain and short-wave have 24 entries and are indexed by k itself, so k has to be 0
// to 23. Wind and cloud repeat every four hours.
era_hour era_single_at(int k, int iy, int ix)
{
    // The components behind the speeds and directions of the next line: u = 3, v = 0 blows towards
    // the east and so comes from 270 degrees, and v = -1.5 comes from the north, written 360 and
    // not 0. The result is taken from speed and dir.
    static constexpr double u[] = {3.0, 0.0, -2.0, 0.0}, v[] = {0.0, 4.0, 0.0, -1.5};
    static constexpr double speed[] = {3.0, 4.0, 2.0, 1.5}, dir[] = {270, 180, 90, 360};
    static constexpr double p[] = {0,   0,   0.4, 1.2, 0.2, 0, 0, 3.1, 0.5, 0, 0,   0,
                                   0.1, 0.7, 2.2, 0.9, 0,   0, 0, 0.3, 0,   0, 1.5, 0.1};
    static constexpr double s[] = {0,       0,       0,       0,       0,       18000,
                                   180000,  540000,  900000,  1260000, 1620000, 1800000,
                                   1800000, 1620000, 1260000, 900000,  540000,  180000,
                                   36000,   0,       0,       0,       0,       0};
    static constexpr double cloud[] = {0.0, 0.25, 0.5, 1.0};
    (void)u;
    (void)v;
    const auto q = static_cast<std::size_t>(k % 4);
    // For k = 6 in the first cell this gives 10 + 1.5 = 11.5 C, 900.6 hPa, 180000 / 3600 = 50 W/m2
    // of short-wave and 300 + 10 * (42 % 5) = 320 W/m2 of long-wave. Moving by a row adds 2 C, 10
    // hPa and 0.1 mm, moving by a column 1 C and 5 hPa, so a value from the wrong cell shows.
    return {10.0 + 0.25 * k + 2 * iy + ix,
            5.0 + 2 * iy + ix,
            900.0 + 0.1 * k + 10 * iy + 5 * ix,
            speed[q],
            dir[q],
            p[k] + 0.1 * iy,
            s[k] / 3600.0,
            300.0 + 10.0 * ((7 * k) % 5),
            cloud[q]};
}

// The tolerance grows with the value, from 1e-9 at 0 to about 9e-7 at 900, which leaves room for
// the rounding of the printed digits but not for a wrong conversion.
void expect_near_text(const std::string& got, double want, const char* what, int k)
{
    EXPECT_NEAR(number(got), want, 1e-9 * (1.0 + std::fabs(want))) << what << " at record " << k;
}

TEST(NetcdfImport, AnHourlySingleLevelExtractGivesEachHoursValuesConverted)
{
    if (!have_ncgen()) GTEST_SKIP() << "ncgen (netcdf-bin) is not installed";
    temp_dir dir;
    make_nc(dir, "era_single");
    // The site is given 1450 m while the cell lies at 1500 m; the output has to report the cell's
    // height.
    const run_result r = run_zarbet(dir.path(), "import --site 45.95,10.05,1450 era_single.nc");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("t2m          air_temperature      K          short name"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("time step: 60 minutes, 24 records per station"), std::string::npos);
    // The nearest cell is the first; its elevation from the geopotential.
    EXPECT_NE(r.out.find("nearest cell 46.0000,10.0000, 6.8 km away"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("elevation 1500.00 m"), std::string::npos) << r.out;

    const std::vector<records> raw = raw_positions(read_file(dir / "era_single_raw.txt"));
    ASSERT_EQ(raw.size(), 1U);
    ASSERT_EQ(raw[0].size(), 24U);
    for (int k = 0; k < 24; ++k) {
        const std::vector<std::string>& w = raw[0][static_cast<std::size_t>(k)];
        // Four time fields and nine variables.
        ASSERT_EQ(w.size(), 13U);
        const era_hour e = era_single_at(k, 0, 0);
        // No clock option is given, so the hour in the file is the UTC hour k.
        EXPECT_EQ(w[2], std::to_string(k));
        expect_near_text(w[4], e.t, "temperature (K to C)", k);
        expect_near_text(w[5], e.td, "dew point", k);
        expect_near_text(w[6], e.p, "pressure (Pa to hPa)", k);
        expect_near_text(w[7], e.speed, "wind speed", k);
        expect_near_text(w[8], e.dir, "wind direction (from)", k);
        expect_near_text(w[9], e.prec_mm, "precipitation (m per hour to mm/h)", k);
        expect_near_text(w[10], e.sw, "short-wave (J/m2 per hour to W/m2)", k);
        expect_near_text(w[11], e.lw, "long-wave (J/m2 per hour to W/m2)", k);
        expect_near_text(w[12], e.cloud, "cloud fraction", k);
    }

    // The raw file is checked before this run, so a wrong value in the met file alone points to
    // the run and not to the import.
    const run_result run = run_zarbet(dir.path());
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<records> met = met_positions(read_file(dir / "era_single.met"));
    ASSERT_EQ(met.size(), 1U);
    ASSERT_EQ(met[0].size(), 24U);
    for (int k = 0; k < 24; ++k) {
        SCOPED_TRACE("hour " + std::to_string(k));
        const std::vector<std::string>& w = met[0][static_cast<std::size_t>(k)];
        const era_hour e = era_single_at(k, 0, 0);
        // Exact text from here on: two decimals for these fields and three for precipitation.
        EXPECT_EQ(w[m_temp], fixed(e.t, 2));
        EXPECT_EQ(w[m_pres], fixed(e.p, 2));
        EXPECT_EQ(w[m_speed], fixed(e.speed, 2));
        EXPECT_EQ(w[m_dir], fixed(e.dir, 2));
        // Every step keeps its amount and its energy.
        EXPECT_EQ(w[m_prec], fixed(e.prec_mm, 3));
        EXPECT_EQ(w[m_stot], fixed(e.sw, 2));
        EXPECT_EQ(w[m_ir], fixed(e.lw, 2));
    }
}

TEST(NetcdfImport, ALandExtractAccumulatedSinceMidnightGivesTheAmountOfEachHour)
{
    if (!have_ncgen()) GTEST_SKIP() << "ncgen (netcdf-bin) is not installed";
    // The amounts (mm) and energies (J/m2) of the hours that end at each
    // stamp; the file holds their sums since 00 UTC.
    static constexpr double p[] = {0.6, 0,   0,   0.4, 1.2, 0.2, 0,   0,   3.1, 0.5, 0, 0,
                                   0,   0.1, 0.7, 2.2, 0.9, 0,   0,   0,   0.3, 0,   0, 1.5,
                                   0.1, 0.2, 0,   0,   0,   0,   0.8, 0.4, 0,   0,   0, 0,
                                   1.6, 0.3, 0,   0,   0,   0,   0,   0.5, 0.5, 0,   0, 0.2};
    // One day of energies serves both days through k % 24, while the rain above has its own 48
    // values.
    static constexpr double s[] = {0,       0,       0,       0,       0,       18000,
                                   180000,  540000,  900000,  1260000, 1620000, 1800000,
                                   1800000, 1620000, 1260000, 900000,  540000,  180000,
                                   36000,   0,       0,       0,       0,       0};
    temp_dir dir;
    make_nc(dir, "era_land");
    // No site: every cell, with the elevation of the orography.
    const run_result r = run_zarbet(dir.path(), "import era_land.nc");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("accumulated since a start (reset before 01:00 UTC)"), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("station 1: cell 47.1000,8.0000, latitude 47.10000, longitude 8.00000, "
                         "elevation 512.50 m"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("station 2: cell 47.1000,8.1000, latitude 47.10000, longitude 8.10000, "
                         "elevation 688.00 m"),
              std::string::npos)
        << r.out;
    const std::vector<records> raw = raw_positions(read_file(dir / "era_land_raw.txt"));
    // Without a site both cells are imported, and they are expected to carry the same rain and
    // sun.
    ASSERT_EQ(raw.size(), 2U);
    for (const records& pos : raw) {
        ASSERT_EQ(pos.size(), 48U);
        // The first value is the day before's total: its hour is unknown.
        EXPECT_EQ(pos[0][5], "-9999");
        EXPECT_EQ(pos[0][6], "-9999");
        // Each hour is the difference of neighbouring sums. At record 8 the sum has grown from 1.8
        // to 4.9, so the raw file must hold 3.1; at 01:00 the sum has just restarted and is itself
        // the hour's amount.
        for (std::size_t k = 1; k < 48; ++k) {
            expect_near_text(pos[k][5], p[k], "precipitation", static_cast<int>(k));
            expect_near_text(pos[k][6], s[k % 24] / 3600.0, "short-wave", static_cast<int>(k));
        }
    }
    const run_result run = run_zarbet(dir.path());
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<records> met = met_positions(read_file(dir / "era_land.met"));
    ASSERT_EQ(met.size(), 2U);
    ASSERT_EQ(met[1].size(), 48U);
    // Starts at 1 because record 0 has neither rain nor short-wave in the raw file.
    for (std::size_t k = 1; k < 48; ++k) {
        SCOPED_TRACE("record " + std::to_string(k));
        EXPECT_EQ(met[1][k][m_prec], fixed(p[k], 3));
        EXPECT_EQ(met[1][k][m_stot], fixed(s[k % 24] / 3600.0, 2));
    }
}

TEST(NetcdfImport, TheClockOfAnOptionShiftsTheRecordsFromUtc)
{
    if (!have_ncgen()) GTEST_SKIP() << "ncgen (netcdf-bin) is not installed";
    // The records fall on days 152 to 154, when Zurich's clocks show summer time. Both options
    // still have to give one hour ahead of UTC, so a time zone stands for its standard time all
    // year.
    for (const char* clock : {"--utc-offset 1", "--timezone Europe/Zurich"}) {
        SCOPED_TRACE(clock);
        temp_dir dir;
        make_nc(dir, "era_land");
        const run_result r =
            run_zarbet(dir.path(), std::string("import ") + clock + " era_land.nc");
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_NE(read_file(dir / "era_land.mta").find("GMT-LOCAL_TIME -1.0000\n"),
                  std::string::npos);
        const std::vector<records> raw = raw_positions(read_file(dir / "era_land_raw.txt"));
        ASSERT_EQ(raw.size(), 2U);
        EXPECT_EQ(raw[0][0][2], "1");  // 00 UTC is 01:00 on UTC+1
        // Record 47 is 47 hours after 01:00 of day 152, which is 00:00 two days later; the day has
        // to move with the hour.
        EXPECT_EQ(raw[0][47][1], "154");
        EXPECT_EQ(raw[0][47][2], "0");
    }
}

TEST(NetcdfImport, PackedValuesAreUnpackedAndTheirFillAndMissingValuesAreMissing)
{
    if (!have_ncgen()) GTEST_SKIP() << "ncgen (netcdf-bin) is not installed";
    temp_dir dir;
    make_nc(dir, "packed");
    const run_result r = run_zarbet(dir.path(), "import --site 52.5,13.4,35 packed.nc");
    ASSERT_EQ(r.status, 0) << r.err;
    // The step is written in hours here, and the eight records below span one day.
    EXPECT_NE(read_file(dir / "packed.mta").find("TIME_STEP 3\n"), std::string::npos);
    const std::vector<records> raw = raw_positions(read_file(dir / "packed_raw.txt"));
    ASSERT_EQ(raw.size(), 1U);
    ASSERT_EQ(raw[0].size(), 8U);
    // temperature C, pressure hPa, speed, direction, precipitation (the
    // amount of each 3 hours, mm)
    const char* const want[8][5] = {
        {"4.7", "1000", "3", "270", "0"},
        {"5.85", "1000.02", "4", "180", "0.4"},
        {"6.85", "1000.04", "2", "90", "1.2"},
        {"-9999", "1000.06", "1.5", "360", "0.2"},
        {"8", "1000.08", "2.12132034356", "225", "0"},
        {"-9999", "1000.1", "-9999", "-9999", "3.1"},
        {"19.19", "1000.12", "0", "0", "0.05"},
        {"20", "1000.14", "2.5", "343.739795292", "0"},
    };
    // The table above holds the wind's special cases too: record 4 comes from 225 degrees at 2.12
    // m/s, a calm (record 6) has direction 0 where a north wind has 360 (record 3), and in record
    // 5 speed and direction are missing together.
    for (std::size_t k = 0; k < 8; ++k) {
        SCOPED_TRACE("record " + std::to_string(k));
        // every 3 hours from 06:00 UTC
        EXPECT_EQ(raw[0][k][2], std::to_string((6 + 3 * k) % 24));
        for (std::size_t c = 0; c < 5; ++c) {
            // Missing values are compared as text, because the raw file must hold the flag itself
            // and not a number near it, such as an unpacked fill value.
            if (std::string(want[k][c]) == "-9999") {
                EXPECT_EQ(raw[0][k][4 + c], "-9999");
            } else {
                expect_near_text(raw[0][k][4 + c], number(want[k][c]), want[k][c],
                                 static_cast<int>(k));
            }
        }
    }
}

TEST(NetcdfImport, StationsOfDifferentLengthsAreOnePositionEachRaggedOrOrthogonal)
{
    if (!have_ncgen()) GTEST_SKIP() << "ncgen (netcdf-bin) is not installed";
    std::vector<std::string> raws;
    // The same two stations in two array layouts; the raw text of each pass is kept so that the
    // layouts can be compared with each other after the loop.
    for (const std::string name : {"stations_ragged", "stations_orthogonal"}) {
        SCOPED_TRACE(name);
        temp_dir dir;
        make_nc(dir, name);
        const run_result r = run_zarbet(dir.path(), "import " + name + ".nc");
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.out.find("station 1: ALPHA, latitude 46.50000, longitude 7.25000, elevation "
                             "550.00 m (the file's latitude, longitude and altitude)"),
                  std::string::npos)
            << r.out;
        EXPECT_NE(r.out.find("station 2: BRAVO, latitude 47.25000, longitude 8.50000, elevation "
                             "1200.00 m"),
                  std::string::npos)
            << r.out;
        EXPECT_NE(r.out.find("ta           air_temperature      degC       standard_name"),
                  std::string::npos)
            << r.out;
        // BRAVO begins two hours late: its first temperature is put first.
        EXPECT_NE(r.err.find("station BRAVO has no air temperature at 2023-04-01 00:00"),
                  std::string::npos)
            << r.err;
        const std::string raw = read_file(dir / (name + "_raw.txt"));
        // The file's first line is left out of the comparison. The cut keeps the newline, which
        // raw_positions skips as an empty line.
        raws.push_back(raw.substr(raw.find('\n')));
        const run_result run = run_zarbet(dir.path());
        EXPECT_EQ(run.status, 0) << run.err;
    }
    // Both elements are read below, so the count has to hold before that.
    ASSERT_EQ(raws.size(), 2U);
    EXPECT_EQ(raws[0], raws[1]);
    const std::vector<records> pos = raw_positions(raws[0]);
    ASSERT_EQ(pos.size(), 2U);
    // temperature, humidity, speed (km/h to m/s), direction, precipitation
    // (kg/m2 per hour as mm/h)
    const std::vector<std::vector<std::string>> alpha = {
        {"4.5", "80", "5", "90", "0"},    {"5", "82", "10", "180", "0.2"},
        {"5.5", "84", "2", "270", "1.4"}, {"6", "86", "0", "360", "-9999"},
        {"6.5", "88", "1", "45", "0.6"},  {"7", "90", "3", "225", "0"}};
    // BRAVO reports from record 2 to record 4. Its first temperature, -1.5, is repeated at record
    // 0 alone; record 1 and the last one stay missing, as do the other columns of record 0.
    const std::vector<std::vector<std::string>> bravo = {
        {"-1.5", "-9999", "-9999", "-9999", "-9999"},
        {"-9999", "-9999", "-9999", "-9999", "-9999"},
        {"-1.5", "70", "20", "300", "2.5"},
        {"-1", "71", "15", "310", "0.1"},
        {"-0.5", "72", "10", "320", "0"},
        {"-9999", "-9999", "-9999", "-9999", "-9999"}};
    for (std::size_t s = 0; s < 2; ++s) {
        const auto& want = s == 0 ? alpha : bravo;
        // Both stations get the full six records although their series differ in length.
        ASSERT_EQ(pos[s].size(), 6U);
        for (std::size_t k = 0; k < 6; ++k) {
            for (std::size_t c = 0; c < 5; ++c) {
                // Missing values go through the same comparison, as the number -9999.
                EXPECT_NEAR(number(pos[s][k][4 + c]), number(want[k][c]), 1e-9)
                    << "station " << s + 1 << ", record " << k << ", column " << c + 5;
            }
        }
    }
}

TEST(NetcdfImport, EachSiteOnAGridIsAPositionAtItsNearestCell)
{
    if (!have_ncgen()) GTEST_SKIP() << "ncgen (netcdf-bin) is not installed";
    temp_dir dir;
    make_nc(dir, "era_single");
    // The first site is 300 m off its cell's 1500 m and gets the remark on the difference; the
    // second is 20 m off its cell's 420 m, within the 100 m limit, and gets none.
    const run_result r =
        run_zarbet(dir.path(), "import --site 45.95,10.05,1200 --site 45.7,10.3,400 era_single.nc");
    ASSERT_EQ(r.status, 0) << r.err;
    // The first site lies 300 m below its cell: the table says so.
    EXPECT_NE(r.out.find("station 1: site 45.9500,10.0500, latitude 45.95000, longitude 10.05000, "
                         "elevation 1500.00 m (--site; nearest cell 46.0000,10.0000, 6.8 km "
                         "away; elevation of the cell from the geopotential 'z' over 9.80665 "
                         "m/s2, the site's 1200.0 m differs by more than 100 m (no lapse-rate "
                         "adjustment is made))"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("station 2: site 45.7000,10.3000, latitude 45.70000, longitude 10.30000, "
                         "elevation 420.00 m (--site; nearest cell 45.7500,10.2500, 6.8 km away; "
                         "elevation of the cell from the geopotential 'z' over 9.80665 m/s2)"),
              std::string::npos)
        << r.out;
    const std::vector<records> raw = raw_positions(read_file(dir / "era_single_raw.txt"));
    ASSERT_EQ(raw.size(), 2U);
    for (int k = 0; k < 24; ++k) {
        const auto kk = static_cast<std::size_t>(k);
        expect_near_text(raw[0][kk][4], era_single_at(k, 0, 0).t, "site 1 temperature", k);
        // The second site's nearest cell, 45.75 N and 10.25 E, is row 1 and column 1: at hour 0 it
        // has 13 C and 915 hPa where the first has 10 C and 900 hPa. Mixed-up sites or swapped
        // axes would show here.
        expect_near_text(raw[1][kk][4], era_single_at(k, 1, 1).t, "site 2 temperature", k);
        expect_near_text(raw[1][kk][6], era_single_at(k, 1, 1).p, "site 2 pressure", k);
        expect_near_text(raw[1][kk][9], era_single_at(k, 1, 1).prec_mm, "site 2 precipitation", k);
    }
    const run_result run = run_zarbet(dir.path());
    EXPECT_EQ(run.status, 0) << run.err;
    // The number of positions has to survive the run as well as the import.
    EXPECT_EQ(met_positions(read_file(dir / "era_single.met")).size(), 2U);
}

TEST(NetcdfImport, RefusesWhatItCannotReadWithTheLineThatSaysWhy)
{
    if (!have_ncgen()) GTEST_SKIP() << "ncgen (netcdf-bin) is not installed";
    struct refusal {
        const char* what;
        std::string prepare;  // shell lines after the CDL texts are made
        std::string args;
        // The cases expect 1 for a calendar that cannot be read and 2 for arguments that do not
        // fit the files.
        int status;
        const char* says;
    };
    const refusal cases[] = {
        {"a 360-day calendar", "", "calendar_360.nc", 1, "calendar '360_day'"},
        {"a calendar without leap years",
         "sed 's/360_day/noleap/' '" + data_path("import_netcdf/calendar_360.cdl").string() +
             "' > n.cdl && ncgen -o n.nc n.cdl",
         "n.nc", 1, "calendar 'noleap'"},
        {"a NetCDF file beside a table", "printf 'time,t\\n' > t.csv", "packed.nc t.csv", 2,
         "imported alone"},
        {"a --map of a variable it lacks", "",
         "--site 52.5,13.4,35 --map nothing=air_temperature packed.nc", 2, "no variable 'nothing'"},
        {"a grid without orography or site", "", "packed.nc", 2, "--site"},
    };
    for (const refusal& c : cases) {
        SCOPED_TRACE(c.what);
        temp_dir dir;
        // Both files are made for every case, so args can name either and prepare can add more
        // beside them.
        make_nc(dir, "calendar_360");
        make_nc(dir, "packed");
        if (!c.prepare.empty()) {
            // If this step failed, the import would stop for want of a file and not for the reason
            // under test.
            ASSERT_EQ(run_shell(dir.path(), c.prepare).status, 0);
        }
        const run_result r = run_zarbet(dir.path(), "import " + c.args);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        // A refused import must not leave this file behind in the directory.
        EXPECT_FALSE(fs::exists(dir / "weather.inp"));
    }
}

// A year of hourly values of ten cells: the import reads each cell's
// series in slabs and takes well under a second.
TEST(NetcdfImport, AYearOfTenCellsImportsInUnderASecond)
{
    if (!have_ncgen()) GTEST_SKIP() << "ncgen (netcdf-bin) is not installed";
    temp_dir dir;
    // The same sizes stand as plain numbers in the CDL text below; change both together, or ncgen
    // gets a number of values that does not match the dimensions.
    constexpr int hours = 8760, ny = 2, nx = 5;
    std::string cdl =
        "netcdf year {\ndimensions:\n  time = 8760 ;\n  latitude = 2 ;\n  longitude = 5 ;\n"
        "variables:\n  int time(time) ;\n    time:units = \"hours since 2022-01-01\" ;\n"
        "  float latitude(latitude) ;\n  float longitude(longitude) ;\n"
        "  short t2m(time, latitude, longitude) ;\n    t2m:scale_factor = 0.01 ;\n"
        "    t2m:add_offset = 273.15 ;\n    t2m:units = \"K\" ;\n"
        "  short tp(time, latitude, longitude) ;\n    tp:scale_factor = 1.e-5 ;\n"
        "    tp:units = \"m\" ;\n"
        "  float z(latitude, longitude) ;\n    z:units = \"m**2 s**-2\" ;\n"
        "data:\n  latitude = 46, 45.75 ;\n  longitude = 10, 10.25, 10.5, 10.75, 11 ;\n"
        "  z = 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 ;\n  time = ";
    // CDL separates values with commas and closes the list with a semicolon, so the last value
    // needs its own ending.
    for (int k = 0; k < hours; ++k) cdl += std::to_string(k) + (k + 1 < hours ? "," : " ;\n");
    for (const char* var : {"t2m", "tp"}) {
        cdl += std::string("  ") + var + " = ";
        for (int k = 0; k < hours * ny * nx; ++k) {
            // Values run from 0 to 1999, which fit a short, and neighbouring cells differ by 37
            // before the wrap. The largest product, 87599 * 37, is far inside the range of int.
            // The offset of t2m equals 0 C in kelvin, so the temperatures are 0 to 19.99 C.
            cdl += std::to_string((k * 37) % 2000);
            cdl += k + 1 < hours * ny * nx ? "," : " ;\n";
        }
    }
    cdl += "}\n";
    write_file(dir / "year.cdl", cdl);
    ASSERT_EQ(run_shell(dir.path(), "ncgen -k nc4 -o year.nc year.cdl").status, 0);
    // Started after ncgen has finished, so that the time is the import's alone; a steady clock
    // does not jump when the system time is set.
    const auto t0 = std::chrono::steady_clock::now();
    const run_result r = run_zarbet(dir.path(), "import year.nc");
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("time step: 60 minutes, 8760 records per station"), std::string::npos);
    const std::vector<records> raw = raw_positions(read_file(dir / "year_raw.txt"));
    ASSERT_EQ(raw.size(), 10U);
    // Cell 7 (row 1, column 2) at hour 5000.
    const int n = ((5000 * ny * nx + 7) * 37) % 2000;
    // Positions follow the grid row by row, so row 1, column 2 is 1 * 5 + 2 = 7. Its packed value
    // is (50007 * 37) % 2000 = 259, which is 2.59 C.
    expect_near_text(raw[7][5000][4], n * 0.01, "temperature", 5000);
#if defined(__SANITIZE_ADDRESS__)
    (void)seconds;  // the sanitizers slow every step
#else
    // The limit is left out of builds with the address sanitizer; the checks of the values above
    // hold in both.
    EXPECT_LT(seconds, 1.0);
#endif
}

}  // namespace
