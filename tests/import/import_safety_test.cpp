// What zarbet import guarantees about the files around it, through the real
// program: values outside their range and names it cannot write stop it, a
// written file is never one of the tables, its three files are put in place
// together (a full disk or a signal before that leaves every earlier file
// byte for byte), of two imports into one folder one wins, a table from a
// pipe is read, and rows under the names row are data unless they hold no
// time.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "imported_files.hpp"
#include "test_support.hpp"

#if defined(__unix__) || defined(__APPLE__)
#include <sys/stat.h>
#include <unistd.h>

#include <thread>
#endif

using namespace zarbet_test;

namespace {

// The calendar date of a count of days since 1970-01-01 (the civil
// calendar's algorithm of H. Hinnant, "chrono-Compatible Low-Level Date
// Algorithms").
void date_of(long days, int& y, int& m, int& d)
{
    days += 719468;
    const long era = (days >= 0 ? days : days - 146096) / 146097;
    const long doe = days - era * 146097;
    const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yoe + era * 400 + (m <= 2 ? 1 : 0));
}

// An hourly table of n rows from 2023-05-02 00:00 UTC.
std::string hourly_table(int n)
{
    std::string t = "time,temperature (degC),rh\n";
    constexpr long first_day = 19479;  // 2023-05-02
    for (int h = 0; h < n; ++h) {
        int y = 0, m = 0, d = 0;
        date_of(first_day + h / 24, y, m, d);
        char buf[80];
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:00Z,%.1f,%d\n", y, m, d, h % 24,
                      10.0 + (h % 24) * 0.5, 40 + h % 50);
        t += buf;
    }
    return t;
}

const std::string small_table = hourly_table(6);
constexpr const char* site = "--site 40,-105,1600";

// Every file of a folder by its bytes (a link by its target), but for the
// standard output and error that the test runs leave there.
std::map<std::string, std::string> snapshot(const fs::path& dir)
{
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        const std::string rel = fs::relative(e.path(), dir).string();
        if (e.path().filename().string().rfind(".std", 0) == 0) continue;
        if (e.is_symlink()) {
            files[rel] = "link to " + fs::read_symlink(e.path()).string();
        } else if (e.is_regular_file()) {
            files[rel] = read_file(e.path());
        } else {
            files[rel] = e.is_directory() ? "folder" : "special file";
        }
    }
    return files;
}

// The earlier files of an import into dir (or dir/sub): to be kept, byte
// for byte, by an import that stops.
void write_earlier_files(const fs::path& dir)
{
    write_file(dir / "weather.inp", "earlier control file\n");
    write_file(dir / "t.mta", "earlier metadata file\n");
    write_file(dir / "t_raw.txt", "earlier raw file\n");
}

struct stop_case {
    const char* name;
    std::string table;  // t.csv
    std::string args;   // before the table's name
    int status;
    std::string err;  // standard error, exactly
};

// Each stops with its one line and leaves every file of the folder as it
// was: the out-of-range values, names with a line end.
TEST(ImportSafety, ValuesOutOfRangeAndUnwritableNamesStopWithOneLineAndChangeNothing)
{
    const std::string usage = "\nTry 'zarbet import --help' for more information.\n";
    const std::string site_columns =
        "time,temperature,latitude,longitude,elevation\n"
        "2023-05-02T00:00Z,1,40,-105,1600\n2023-05-02T01:00Z,2,40,-105,1600\n";
    const auto with_site = [&](const std::string& from, const std::string& to) {
        std::string t = site_columns;
        t.replace(t.find(from), from.size(), to);
        return t;
    };
    const stop_case cases[] = {
        {"elevation of --site far beyond a real", small_table, "--site 40,-105,1e300", 2,
         "zarbet import: option --site: an elevation outside -500 to 9000 m in "
         "'40,-105,1e300'" +
             usage},
        {"elevation of --site below the lowest land", small_table, "--site 40,-105,-501", 2,
         "zarbet import: option --site: an elevation outside -500 to 9000 m in '40,-105,-501'" +
             usage},
        {"elevation of --site above the highest", small_table, "--site 40,-105,9000.5", 2,
         "zarbet import: option --site: an elevation outside -500 to 9000 m in "
         "'40,-105,9000.5'" +
             usage},
        {"latitude of --site beyond 90", small_table, "--site 90.5,-105,100", 2,
         "zarbet import: option --site: latitude beyond 90 or longitude beyond 360 degrees in "
         "'90.5,-105,100'" +
             usage},
        {"height far beyond a real", small_table, std::string(site) + " --height 1e300", 2,
         "zarbet import: option --height needs a height from 0 to 100 m, found '1e300'" + usage},
        {"negative height", small_table, std::string(site) + " --height -1", 2,
         "zarbet import: option --height needs a height from 0 to 100 m, found '-1'" + usage},
        {"threshold far below a real", small_table, std::string(site) + " --rain-snow -1e300", 2,
         "zarbet import: option --rain-snow needs a temperature from -10 to 10 C, found "
         "'-1e300'" +
             usage},
        {"threshold above 10", small_table, std::string(site) + " --rain-snow 10.5", 2,
         "zarbet import: option --rain-snow needs a temperature from -10 to 10 C, found "
         "'10.5'" +
             usage},
        {"albedo above 1", small_table, std::string(site) + " --albedo 1.5", 2,
         "zarbet import: option --albedo needs an albedo from 0 to 1, found '1.5'" + usage},
        {"elevation column far beyond a real", with_site("1600\n2023", "1e300\n2023"), "", 1,
         "zarbet import: t.csv, line 2: the elevation '1e300' in column 'elevation' is outside "
         "-500 to 9000 m; correct the table or give --site LAT,LON,ELEV\n"},
        {"elevation column in feet beyond the highest", with_site("elevation", "elevation (ft)"),
         "", 0, ""},  // 1600 ft: within
        {"latitude column beyond 90", with_site("40,", "91,"), "", 1,
         "zarbet import: t.csv, line 2: the latitude '91' in column 'latitude' is outside -90 to "
         "90 degrees; correct the table or give --site LAT,LON,ELEV\n"},
        {"longitude column beyond 360", with_site("-105,1600\n2023", "-361,1600\n2023"), "", 1,
         "zarbet import: t.csv, line 2: the longitude '-361' in column 'longitude' is outside "
         "-360 to 360 degrees; correct the table or give --site LAT,LON,ELEV\n"},
        {"elevation of the preamble",
         "latitude: 40\nlongitude: -105\nelevation: 12000\n" + small_table, "", 1,
         "zarbet import: t.csv: the preamble's elevation 12000 is outside -500 to 9000 m; "
         "correct the table or give --site LAT,LON,ELEV\n"},
        {"table name with a line end", small_table, std::string(site) + " 'a\nb.csv'", 1,
         "zarbet import: the table name 'a\\nb.csv' holds a line end, which the files the "
         "import writes cannot hold; rename it\n"},
        {"table name with a carriage return", small_table, std::string(site) + " 'a\rb.csv'", 1,
         "zarbet import: the table name 'a\\rb.csv' holds a line end, which the files the "
         "import writes cannot hold; rename it\n"},
        {"folder name with a line end", small_table, std::string(site) + " -d 'x\ny'", 1,
         "zarbet import: the folder name given by -d 'x\\ny' holds a line end, which the files "
         "the import writes cannot hold; rename it\n"},
    };
    for (const stop_case& c : cases) {
        SCOPED_TRACE(c.name);
        temp_dir dir;
        write_file(dir / "t.csv", c.table);
        write_file(dir / "a\nb.csv", c.table);
        write_file(dir / "a\rb.csv", c.table);
        if (c.status == 0) {
            // The limits hold after the unit's conversion: 1600 ft is 487.68 m.
            const run_result r = run_zarbet(dir.path(), "import t.csv");
            ASSERT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(key_value(read_file(dir / "t.mta"), "EDCS_CC_TERRAIN_ELEVATION"), "487.68");
            continue;
        }
        write_earlier_files(dir.path());
        const auto before = snapshot(dir.path());
        const run_result r =
            run_zarbet(dir.path(), "import -f " + c.args +
                                       (c.args.find(".csv") == std::string::npos ? " t.csv" : ""));
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(snapshot(dir.path()), before);
    }
}

// Values at the ends of their ranges are written so that the run reads them
// as given, each within its field.
TEST(ImportSafety, ValuesAtTheEndsOfTheirRangesAreWrittenAsTheRunReadsThem)
{
    temp_dir dir;
    write_file(dir / "t.csv", small_table);
    const run_result r = run_zarbet(
        dir.path(), "import --site -90,-360,9000 --height 100 --rain-snow -10 --albedo 1 t.csv");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string mta = read_file(dir / "t.mta");
    EXPECT_EQ(key_value(mta, "EDCS_AC_SPATIAL_GEODETIC_LATITUDE"), "-90.0000");
    EXPECT_EQ(key_value(mta, "EDCS_AC_SPATIAL_GEODETIC_LONGITUDE"), "-360.000");
    EXPECT_EQ(key_value(mta, "EDCS_CC_TERRAIN_ELEVATION"), "9000.00");
    EXPECT_EQ(key_value(mta, "INSTRUMENT_HEIGHT"), "100.000");
    EXPECT_EQ(mta.find('\0'), std::string::npos);
    const std::string control = read_file(dir / "weather.inp");
    EXPECT_EQ(control, "t.mta\nt_raw.txt\nt.met\n0\n1.000 -10.00\n");
    EXPECT_EQ(run_zarbet(dir.path(), "-q").status, 0);
}

// A file the import writes that is one of its tables, by any name, stops
// it, with or without -f, before anything is read or written.
TEST(ImportSafety, AWrittenFileThatIsOneOfTheTablesStopsTheImport)
{
    const auto is_table = [](const std::string& written, const std::string& table) {
        return "zarbet import: the " + written + " that the import writes is the table '" + table +
               "'; rename the table or give -d another folder\n";
    };
    struct table_case {
        const char* name;
        std::string tables;  // the operands
        std::string err;
        void (*prepare)(const fs::path&);
    };
    const table_case cases[] = {
        {"table named as the control file", "weather.inp",
         is_table("control file './weather.inp'", "weather.inp"), nullptr},
        {"table named as its own metadata file", "t.mta",
         is_table("metadata file './t.mta'", "t.mta"), nullptr},
        {"second table named as the metadata file", "a.csv a.mta",
         is_table("metadata file './a.mta'", "a.mta"), nullptr},
        {"second table named as the raw file", "x.csv x_raw.txt",
         is_table("raw file './x_raw.txt'", "x_raw.txt"), nullptr},
        {"control file a hard link to the table", "t.csv",
         is_table("control file './weather.inp'", "t.csv"),
         [](const fs::path& d) {
             fs::remove(d / "weather.inp");
             fs::create_hard_link(d / "t.csv", d / "weather.inp");
         }},
        {"-d a link to the tables' folder", "-d link data/t.mta",
         is_table("metadata file 'link/t.mta'", "data/t.mta"),
         [](const fs::path& d) {
             fs::create_directory(d / "data");
             write_file(d / "data" / "t.mta", hourly_table(6));
             fs::create_directory_symlink("data", d / "link");
         }},
    };
    for (const table_case& c : cases) {
        for (const char* force : {"", "-f "}) {
            SCOPED_TRACE(std::string(c.name) + (*force != '\0' ? " with -f" : ""));
            temp_dir dir;
            write_earlier_files(dir.path());
            for (const char* name :
                 {"weather.inp", "t.mta", "t.csv", "a.csv", "a.mta", "x.csv", "x_raw.txt"}) {
                write_file(dir / name, small_table);
            }
            if (c.prepare != nullptr) c.prepare(dir.path());
            const auto before = snapshot(dir.path());
            const run_result r =
                run_zarbet(dir.path(), std::string("import ") + force + site + " " + c.tables);
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(r.err, c.err);
            EXPECT_EQ(snapshot(dir.path()), before);
        }
    }
}

// Rows between the names row and the first row with every column are data
// when their time column holds a time, and a units row only when it holds
// none.
TEST(ImportSafety, RowsUnderTheNamesRowAreDataUnlessTheirTimeCellHoldsNoTime)
{
    struct rows_case {
        const char* name;
        std::string table;
        int status;
        std::string first_line;  // of standard output, or the stop line
        std::vector<std::string> records;
    };
    const std::string names = "time,temperature,rh,note\n";
    const std::string full = "2023-05-02T02:00Z,3,50,x\n2023-05-02T03:00Z,4,50,x\n";
    const rows_case cases[] = {
        {"short rows",
         names + "2023-05-02T00:00Z,1\n2023-05-02T01:00Z,2,45\n" + full,
         0,
         "t.csv: comma-separated, names in line 1, data from line 2",
         {"2023 122 0 0 1 -9999", "2023 122 1 0 2 45", "2023 122 2 0 3 50", "2023 122 3 0 4 50"}},
        {"unterminated quote just after the names row",
         names + "2023-05-02T00:00Z,1,40,\"open\n" + "2023-05-02T01:00Z,2,45,x\n" + full,
         0,
         "t.csv: comma-separated, names in line 1, data from line 2",
         {"2023 122 0 0 1 40", "2023 122 1 0 2 45", "2023 122 2 0 3 50", "2023 122 3 0 4 50"}},
        {"quoted field over two lines",
         names + "2023-05-02T00:00Z,1,40,\"two\nlines\"\n" + full,
         1,
         "zarbet import: t.csv, line 3: no date and time can be read from 'lines\"'",
         {}},
        // The processing row tells the mean's interval, ending at the stamp:
        // the record is written at its middle.
        {"a units row and a processing row are no data",
         names + "ISO8601,degC,%,\n,Avg,Smp,\n" + full,
         0,
         "t.csv: comma-separated, names in line 1, units in line 2, processing in line 3, data "
         "from line 4",
         {"2023 122 1 30 3 50", "2023 122 2 30 4 50"}},
        {"a short units row above short data",
         names + "ISO8601,degC\n2023-05-02T01:00Z,2\n" + full,
         0,
         "t.csv: comma-separated, names in line 1, data from line 3",
         {"2023 122 1 0 2 -9999", "2023 122 2 0 3 50", "2023 122 3 0 4 50"}},
    };
    for (const rows_case& c : cases) {
        SCOPED_TRACE(c.name);
        temp_dir dir;
        write_file(dir / "t.csv", c.table);
        const run_result r = run_zarbet(dir.path(), std::string("import ") + site + " t.csv");
        ASSERT_EQ(r.status, c.status) << r.err;
        if (c.status != 0) {
            EXPECT_EQ(r.err, c.first_line + "\n");
            EXPECT_FALSE(fs::exists(dir / "t_raw.txt"));
            continue;
        }
        EXPECT_EQ(r.out.substr(0, r.out.find('\n')), c.first_line);
        EXPECT_EQ(raw_records(read_file(dir / "t_raw.txt")), c.records);
    }
}

#if defined(__unix__) || defined(__APPLE__)

// A table from a pipe or a process substitution gives the files of the
// same table read from a regular file; one without line ends stops.
TEST(ImportSafety, ATableFromAPipeIsReadOnce)
{
    const std::string table = hourly_table(300);
    temp_dir alone;
    write_file(alone / "t.csv", table);
    ASSERT_EQ(run_zarbet(alone.path(), std::string("import ") + site + " t.csv").status, 0);
    const std::vector<std::string> records = raw_records(read_file(alone / "t_raw.txt"));
    ASSERT_EQ(records.size(), 300U);
    {
        SCOPED_TRACE("named pipe");
        temp_dir dir;
        write_file(dir / "t.csv", table);
        ASSERT_EQ(::mkfifo((dir / "f.csv").c_str(), 0644), 0);
        const run_result r =
            run_shell(dir.path(), std::string("{ cat t.csv > f.csv & \"$ZARBET\" import ") + site +
                                      " f.csv; }");
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(raw_records(read_file(dir / "f_raw.txt")), records);
        EXPECT_NE(r.out.find("f.csv: comma-separated, names in line 1, data from line 2"),
                  std::string::npos);
    }
    {
        SCOPED_TRACE("process substitution");
        temp_dir dir;
        write_file(dir / "t.csv", table);
        const run_result r = run_shell(
            dir.path(), std::string("bash -c '\"$ZARBET\" import ") + site + " <(cat t.csv)'");
        ASSERT_EQ(r.status, 0) << r.err;
        std::string raw;
        for (const auto& e : fs::directory_iterator(dir.path())) {
            const std::string n = e.path().filename().string();
            if (n.size() > 8 && n.substr(n.size() - 8) == "_raw.txt") raw = read_file(e.path());
        }
        EXPECT_EQ(raw_records(raw), records);
    }
    {
        SCOPED_TRACE("pipe without line ends");
        temp_dir dir;
        ASSERT_EQ(::mkfifo((dir / "z.csv").c_str(), 0644), 0);
        const run_result r = run_shell(
            dir.path(), std::string("{ head -c 70000000 /dev/zero > z.csv & \"$ZARBET\" import ") +
                            site + " z.csv; }");
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err,
                  "zarbet import: table 'z.csv', line 1: the line is longer than 64 MiB "
                  "(expected a text file with line ends)\n");
        EXPECT_FALSE(fs::exists(dir / "weather.inp"));
    }
}

// A table whose stem is as long as the file system lets the written
// names be (245 bytes: its raw file's name is 253): every file is written,
// through temporaries of a shortened name, none of which stays, and the run
// reads the control file that names them.
TEST(ImportSafety, LongTableNamesAreWrittenWhenTheirFilesFit)
{
    temp_dir dir;
    const std::string stem(245, 'a');
    write_file(dir / (stem + ".csv"), small_table);
    const run_result r =
        run_zarbet(dir.path(), std::string("import ") + site + " " + stem + ".csv");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    for (const std::string& name : {std::string("weather.inp"), stem + ".mta", stem + "_raw.txt"}) {
        EXPECT_TRUE(fs::is_regular_file(dir / name)) << name.size();
    }
    for (const auto& e : fs::directory_iterator(dir.path())) {
        EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos) << e.path();
    }
    const run_result run = run_zarbet(dir.path());
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_TRUE(fs::is_regular_file(dir / (stem + ".met")));
}

// Two imports started together into one folder, without -f: one writes
// the files, the other stops naming one of them; the files are those of an
// import alone, and no temporary stays.
TEST(ImportSafety, OfTwoImportsIntoOneFolderExactlyOneWins)
{
    const std::string table = hourly_table(500);
    temp_dir alone;
    write_file(alone / "t.csv", table);
    ASSERT_EQ(run_zarbet(alone.path(), std::string("import ") + site + " t.csv").status, 0);
    const std::vector<std::string> args = {"import", "--site", "40,-105,1600", "t.csv"};
    const std::string held =
        "zarbet import: the control file './weather.inp' is being written "
        "by another zarbet run, which replaces it; wait for that run to end "
        "or give each run its own file\n";
    const std::string exists =
        "zarbet import: './weather.inp' exists; give --force to replace it\n";
    int held_seen = 0, exists_seen = 0;
    for (int pair = 0; pair < 200; ++pair) {
        SCOPED_TRACE("pair " + std::to_string(pair));
        temp_dir dir;
        write_file(dir / "t.csv", table);
        background_run first(dir.path(), {args, 0, {}}), second(dir.path(), {args, 0, {}});
        run_result r[2] = {first.wait(), second.wait()};
        if (r[0].status != 0) std::swap(r[0], r[1]);
        ASSERT_EQ(r[0].status, 0) << r[0].err;
        ASSERT_EQ(r[1].status, 1) << r[1].out;
        ASSERT_TRUE(r[1].err == held || r[1].err == exists) << r[1].err;
        (r[1].err == held ? held_seen : exists_seen) += 1;
        EXPECT_EQ(snapshot(dir.path()), snapshot(alone.path()));
    }
    std::printf("of 200 pairs the second found the files held %d times, in place %d times\n",
                held_seen, exists_seen);
}

// Whether this process may mount a file system: tried once.
bool can_mount()
{
    static const bool can = [] {
        if (!running_as_root()) return false;
        temp_dir d;
        const std::string at = (d / "m").string();
        fs::create_directory(at);
        if (std::system(("mount -t tmpfs -o size=4k tmpfs '" + at + "' 2>/dev/null").c_str()) !=
            0) {
            return false;
        }
        return std::system(("umount '" + at + "'").c_str()) == 0;
    }();
    return can;
}

// An import onto a small file system, at table sizes around the point
// where it fills: it either writes all three files, or stops with the
// full disk's line and leaves every earlier file byte for byte.
TEST(ImportSafety, AFullDiskLeavesEveryEarlierFile)
{
    if (!can_mount()) {
        GTEST_SKIP() << "the case mounts a file system, which needs the superuser with the right "
                        "to mount (not given here)";
    }
    int stopped = 0, written = 0;
    for (int rows = 1000; rows <= 2400; rows += 100) {
        SCOPED_TRACE(std::to_string(rows) + " rows");
        temp_dir dir;
        write_file(dir / "t.csv", hourly_table(rows));
        const fs::path full = dir / "full";
        fs::create_directory(full);
        ASSERT_EQ(std::system(("mount -t tmpfs -o size=64k tmpfs '" + full.string() + "'").c_str()),
                  0);
        write_earlier_files(full);
        const auto before = snapshot(full);
        const run_result r =
            run_zarbet(dir.path(), std::string("import -f -d full ") + site + " t.csv");
        const auto after = snapshot(full);
        EXPECT_EQ(std::system(("umount '" + full.string() + "'").c_str()), 0);
        if (r.status == 0) {
            ++written;
            EXPECT_EQ(raw_records(after.at("t_raw.txt")).size(), static_cast<std::size_t>(rows));
            EXPECT_EQ(after.size(), 3U);
            continue;
        }
        ++stopped;
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(r.err.rfind("zarbet import: cannot write ", 0) == 0 &&
                    r.err.find("'full/") != std::string::npos &&
                    r.err.find(": No space left on device\n") != std::string::npos)
            << r.err;
        EXPECT_EQ(after, before);
    }
    EXPECT_GT(stopped, 0);
    EXPECT_GT(written, 0);
}

// The inode of a file, 0 while it does not exist.
ino_t inode_of(const fs::path& p)
{
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 ? st.st_ino : 0;
}

// A signal while the files are written stops the import, removes its
// temporaries and leaves every earlier file; one that comes once the first
// file is in place is deferred, and the import ends with all three new.
TEST(ImportSafety, ASignalBeforeTheFirstRenameStopsItAndOneAfterIsDeferred)
{
    const std::string table = hourly_table(400'000);
    temp_dir alone;
    write_file(alone / "t.csv", table);
    ASSERT_EQ(run_zarbet(alone.path(), std::string("import ") + site + " t.csv").status, 0);
    const auto imported = snapshot(alone.path());
    const std::vector<std::string> args = {"import", "-f", "--site", "40,-105,1600", "t.csv"};
    for (const int sig : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE("signal " + std::to_string(sig) + " while writing");
        temp_dir dir;
        write_file(dir / "t.csv", table);
        write_earlier_files(dir.path());
        const auto before = snapshot(dir.path());
        background_run run(dir.path(), {args, 0, {}});
        EXPECT_TRUE(wait_until([&] {
            for (const auto& e : fs::directory_iterator(dir.path())) {
                std::error_code ec;
                if (e.path().filename().string().find(".tmp-") != std::string::npos &&
                    fs::file_size(e.path(), ec) > 0) {
                    return true;
                }
            }
            return false;
        }));
        run.send(sig);
        const run_result r = run.wait();
        EXPECT_EQ(r.status, 128 + sig);
        EXPECT_EQ(r.err, "zarbet import: stopped by signal " + std::to_string(sig) +
                             "; an earlier output file is left as it was\n");
        EXPECT_EQ(snapshot(dir.path()), before);
    }
    // At moments spread over the import: all earlier files, or all new.
    const auto started = std::chrono::steady_clock::now();
    {
        temp_dir d;
        write_file(d / "t.csv", table);
        ASSERT_EQ(run_zarbet(d.path(), std::string("import ") + site + " t.csv").status, 0);
    }
    const auto took = std::chrono::steady_clock::now() - started;
    for (int k = 0; k <= 12; ++k) {
        SCOPED_TRACE("signal after " + std::to_string(k) + "/10 of an import's time");
        temp_dir dir;
        write_file(dir / "t.csv", table);
        write_earlier_files(dir.path());
        const auto before = snapshot(dir.path());
        background_run run(dir.path(), {args, 0, {}});
        std::this_thread::sleep_for(took * k / 10);
        run.send(SIGTERM);
        const run_result r = run.wait();
        if (r.status == 0) {
            EXPECT_EQ(snapshot(dir.path()), imported);
        } else {
            // -1: the signal came before the import had its handlers.
            EXPECT_TRUE(r.status == 128 + SIGTERM || r.status == -1) << r.status;
            EXPECT_EQ(snapshot(dir.path()), before);
        }
    }
    {
        SCOPED_TRACE("signal at the first rename");
        temp_dir dir;
        write_file(dir / "t.csv", table);
        write_earlier_files(dir.path());
        const ino_t earlier = inode_of(dir / "t_raw.txt");
        background_run run(dir.path(), {args, 0, {}});
        EXPECT_TRUE(wait_until([&] { return inode_of(dir / "t_raw.txt") != earlier; }));
        run.send(SIGTERM);
        const run_result r = run.wait();
        EXPECT_EQ(r.status, 0) << r.err;
        auto after = snapshot(dir.path());
        EXPECT_EQ(after, imported);
    }
}

#endif

}  // namespace
