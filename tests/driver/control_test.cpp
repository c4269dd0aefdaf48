// Control file, first-position record count, open failures, read errors and
// what a stopped run leaves behind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/run_stop.hpp"
#include "common/text_io.hpp"
#include "driver/control_values.hpp"
#include "driver/first_position.hpp"
#include "test_support.hpp"

using namespace zarbet_test;

namespace {

// Fills a name with blanks to 512 characters, the width at which the open-failure messages print
// it: the 7 characters of "out.met" get 505 blanks. A name longer than 512 would make the unsigned
// subtraction wrap, and the string constructor would throw.
std::string padded(const std::string& name)
{
    return name + std::string(512 - name.size(), ' ');
}

// One control file and the values read_control must take from it. An initmet of "" means that no
// such name may be read.
struct control_case {
    const char* text;
    int infer_test;
    const char* initmet;
    double albedo, t_rain_snow;
};

TEST(ControlFile, VariantsAreRead)
{
    // An initmet name line follows the switch for 1 but not for 0 or 2: in the last case the line
    // after "2" already holds the numbers. The two numbers may be parted by a blank, a comma or a
    // line end, text after the switch is ignored, CR LF ends a line like LF, and a D exponent
    // reads like an E, so 0.2D0 is 0.2.
    const std::vector<control_case> cases = {
        {"site.mta\nraw.txt\nout.met\n0\n0.2 0.5\n", 0, "", 0.2, 0.5},
        {"site.mta\nraw.txt\nout.met\n1\nold.met\n0.25,1.5\n", 1, "old.met", 0.25, 1.5},
        {"site.mta\nraw.txt\nout.met\n0 rest of line ignored\n0.3\n-1.0\n", 0, "", 0.3, -1.0},
        {"site.mta\r\nraw.txt\r\nout.met\r\n1\r\nold.met\r\n0.2 0.5\r\n", 1, "old.met", 0.2, 0.5},
        {"site.mta   \nraw.txt\nout.met\n2\n0.2D0 5E-1\n", 2, "", 0.2, 0.5},
    };
    temp_dir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        write_file(dir / "weather.inp", c.text);
        zarbet::text_reader r("control file", (dir / "weather.inp").string());
        // open() gives 0 on success. The assertion ends the test here, as reading from a reader
        // that did not open would only hide the cause.
        ASSERT_EQ(r.open(), 0);
        zarbet::control_values control;
        zarbet::read_control(r, control);
        EXPECT_EQ(control.meta_file_name, "site.mta");
        EXPECT_EQ(control.met_file_name, "raw.txt");
        EXPECT_EQ(control.output1, "out.met");
        EXPECT_EQ(control.infer_test, c.infer_test);
        EXPECT_EQ(control.initmet_file, c.initmet);
        EXPECT_DOUBLE_EQ(control.albedo_talmo, c.albedo);
        EXPECT_DOUBLE_EQ(control.t_rain_snow, c.t_rain_snow);
    }
}

// A name is the whole line without its trailing blanks; one longer than
// 512 characters stops the run rather than being cut to another name.
TEST(ControlFile, NamesOfUpTo512CharactersAreKeptWhole)
{
    struct name_case {
        std::string line;
        std::string name;  // empty: the read stops
    };
    const std::string a512(512, 'a');
    // The limit applies after the trailing blanks are gone: 512 letters and 100 blanks make a line
    // of 612 characters that is accepted, while 600 letters and 3 blanks still leave 600 and stop.
    // A leading blank belongs to the name and is kept.
    const name_case cases[] = {
        {a512, a512},
        {a512 + std::string(100, ' '), a512},
        {" lead" + std::string(600, ' '), " lead"},
        {a512 + "b", ""},
        {std::string(600, 'a') + "   ", ""},
    };
    temp_dir dir;
    for (const name_case& c : cases) {
        // The length identifies the case; the line itself would put hundreds of characters into
        // the trace.
        SCOPED_TRACE(c.line.size());
        write_file(dir / "weather.inp", c.line + "\nb\nc\n0\n0.2 0.5\n");
        zarbet::text_reader r("control file", (dir / "weather.inp").string());
        ASSERT_EQ(r.open(), 0);
        zarbet::control_values control;
        if (!c.name.empty()) {
            zarbet::read_control(r, control);
            EXPECT_EQ(control.meta_file_name, c.name);
            continue;
        }
        // Reaching the statement after read_control means that nothing was thrown. ADD_FAILURE
        // records this without leaving the test, so the remaining cases still run.
        try {
            zarbet::read_control(r, control);
            ADD_FAILURE() << "a long name was read";
        } catch (const zarbet::run_stop& s) {
            // The message quotes the first 44 characters of the name and then "...". Both refused
            // names begin with more than 44 letters a, so one expected text serves both.
            EXPECT_EQ(s.stderr_text(), "zarbet: control file '" + (dir / "weather.inp").string() +
                                           "', line 1: metadata file name: expected a file name "
                                           "of at most 512 characters, found '" +
                                           std::string(44, 'a') + "...'");
        }
    }
}

// nhrd counts the header lines before the first record, including the nsubhrd lines that head the
// first position. With 2 and 1, one line belongs to the file and one to the position.
struct count_case {
    const char* name;
    int nhrd, nsubhrd;
    const char* raw;
    int expected;
};

TEST(FirstPositionCount, Rules)
{
    // With position headers, counting starts after nhrd lines and ends at the first line that does
    // not start like a record: a letter, a blank line or a leading tab. Digits, '.', '-' and '/'
    // after optional blanks go on counting, so the first case skips two lines, counts four and
    // ends at the second LAT. With nsubhrd 0 nothing but the end of the file ends the count: "a",
    // the empty line and "b" give 3, and the result is at least 1.
    const std::vector<count_case> cases = {
        {"records until the next position header", 2, 1,
         "file header\nLAT 1 LON 2 ELE 3 MET 4\n1 2\n2 3\n.5 1\n-1 2\nLAT 1 LON 2 ELE 3 MET 5\n1 "
         "2\n",
         4},
        {"file ends after the records", 2, 1, "h\nLAT\n1\n2\n3\n", 3},
        {"a blank line ends the count", 1, 1, "LAT\n1\n   \n2\n", 1},
        {"a leading tab ends the count", 1, 1, "LAT\n1\n\t2\n3\n", 1},
        {"leading blanks are passed over", 1, 1, "LAT\n   7 8\n/ 1\n", 2},
        {"no position headers: every line after the file header", 1, 0, "h\na\n\nb\n", 3},
        {"no position headers and nothing after the header: at least 1", 1, 0, "h\n", 1},
        {"end of file inside the position header", 3, 3, "a\nb\n", 0},
    };
    temp_dir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write_file(dir / "raw.txt", c.raw);
        zarbet::text_reader r("raw met file", (dir / "raw.txt").string());
        ASSERT_EQ(r.open(), 0);
        EXPECT_EQ(zarbet::count_first_position(r, c.nhrd, c.nsubhrd), c.expected);
    }
}

// Here 4 - 1 = 3 lines belong to the file header and the file has one, which is an error. It
// differs from the 3 and 3 case of the table above, where no file header is asked for, the file
// ends inside the position header, and the count is 0 without an exception.
TEST(FirstPositionCount, FileHeaderLongerThanTheFileIsAReadError)
{
    temp_dir dir;
    write_file(dir / "raw.txt", "only one line\n");
    zarbet::text_reader r("raw met file", (dir / "raw.txt").string());
    ASSERT_EQ(r.open(), 0);
    try {
        (void)zarbet::count_first_position(r, 4, 1);
        FAIL() << "no read error";
    } catch (const zarbet::run_stop& s) {
        // Two parts of the message are looked for, the role of the file and the cause, so the rest
        // of its wording may change without breaking this test.
        EXPECT_NE(s.stderr_text().find("raw met file"), std::string::npos);
        EXPECT_NE(s.stderr_text().find("end of the file"), std::string::npos);
    }
}

// A small but complete run: one position of two records with only the time
// and temperature columns.
const char* const minimal_meta =
    "NHRD_LINES 2\n"
    "NSUBHRD_LINES 1\n"
    "NO_OBSERVATIONS 2\n"
    "NO_DATA_COLUMNS 3\n"
    "NO_POSITIONS 1\n"
    "MISSING_FLAG -999\n"
    "TIME_STEP 1\n"
    "EDCS_AC_YEAR_COMMON_ERA 2001\n"
    "EDCS_AC_DAY_OF_YEAR 1\n"
    "EDCS_AC_HOUR_OF_DAY 2\n"
    "EDCS_AC_AIR_TEMPERATURE 3 EDCS_UNITS_DEGREE_CELSIUS\n";
// The first two lines are the NHRD_LINES 2 of the metadata, the second of them being the position
// header of NSUBHRD_LINES 1. Each record gives day of year, hour and temperature, in the column
// order 1, 2, 3 set there.
const char* const minimal_raw =
    "a file header line\n"
    "LAT 40.0 LON -105.0 ELE 1600.0 MET 3\n"
    "100 12 10.5\n"
    "100 13 11.0\n";

// Writes all three inputs, so a test that needs a different metadata or raw file must replace it
// after this call. A control text passed in must still name site.mta and raw.txt for the run to
// find them.
void write_minimal_run(const temp_dir& dir,
                       const std::string& control = "site.mta\nraw.txt\nout.met\n0\n0.2 0.5\n")
{
    write_file(dir / "weather.inp", control);
    write_file(dir / "site.mta", minimal_meta);
    write_file(dir / "raw.txt", minimal_raw);
}

TEST(Run, MinimalRunWritesOneBlockAndEndsWithZero)
{
    temp_dir dir;
    write_minimal_run(dir);
    const run_result r = run_zarbet(dir.path());
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.out, "");
    // The output begins with the record count, right-aligned in six columns, hence five blanks
    // before the 2.
    const std::string out = read_file(dir / "out.met");
    EXPECT_EQ(out.substr(0, 6), "     2");
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 5);
    EXPECT_TRUE(fs::exists(dir / "met_inferred.out"));
    // A finished run must have put its temporary in place, so no name with ".tmp-" may remain in
    // the folder.
    for (const auto& e : fs::directory_iterator(dir.path())) {
        EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos) << e.path();
    }
}

TEST(Run, ControlFileNamedOnTheCommandLineOrBlank)
{
    temp_dir dir;
    write_minimal_run(dir);
    // With weather.inp gone, the run can succeed only by using the name from the command line.
    fs::rename(dir / "weather.inp", dir / "other.inp");
    EXPECT_EQ(run_zarbet(dir.path(), "other.inp").status, 0);
    fs::rename(dir / "other.inp", dir / "weather.inp");
    // The first run's output is removed so that its existence at the end proves that the second
    // run wrote it. That run gets an argument of three blanks, which must count as no name and
    // lead back to weather.inp.
    fs::remove(dir / "out.met");
    EXPECT_EQ(run_zarbet(dir.path(), "'   '").status, 0);
    EXPECT_TRUE(fs::exists(dir / "out.met"));
}

// An input for one failed open. An empty missing removes nothing, and a control that is null or
// empty stands for the usual control text.
struct open_failure_case {
    const char* name;
    const char* missing;  // file removed before the run
    const char* control;
    std::string expected_stdout;
};

TEST(Run, OpenFailuresPrintTheMessageAndExitOne)
{
    const std::string ctl = "site.mta\nraw.txt\nout.met\n0\n0.2 0.5\n";
    // Error 2 is the system's number for a file or folder that does not exist. Each message ends
    // with an empty line and the name as the control file gives it, blank-filled; the output case
    // fails on its folder, not on the file.
    const std::vector<open_failure_case> cases = {
        {"control file", "weather.inp", "",
         " Error opening weather input file, error=  2\n\n" + padded("weather.inp") + "\n"},
        {"metadata file", "site.mta", nullptr,
         " Error opening meta_file_name, error=  2\n\n" + padded("site.mta") + "\n"},
        {"raw met file", "raw.txt", nullptr,
         " Error opening met input file, error=  2\n\n" + padded("raw.txt") + "\n"},
        {"output in a missing folder", "", "site.mta\nraw.txt\nno/such/dir/out.met\n0\n0.2 0.5\n",
         " Error opening output1, error=  2\n\n" + padded("no/such/dir/out.met") + "\n"},
        {"initmet file", "", "site.mta\nraw.txt\nout.met\n1\nold.met\n0.2 0.5\n",
         " Error opening initmet_file, error=  2\n\n" + padded("old.met") + "\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        temp_dir dir;
        // The null test must come before the dereference, since most cases carry a null control.
        write_minimal_run(dir, c.control != nullptr && *c.control != '\0' ? c.control : ctl);
        if (*c.missing != '\0') fs::remove(dir / c.missing);
        const run_result r = run_zarbet(dir.path());
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, c.expected_stdout);
        // Input files are never created.
        if (*c.missing != '\0') {
            EXPECT_FALSE(fs::exists(dir / c.missing));
        }
        // Nothing wrote out.met beforehand, so finding it would mean that the failed run had
        // created it.
        EXPECT_FALSE(fs::exists(dir / "out.met"));
    }
}

TEST(Run, LogFileThatCannotBeOpened)
{
    temp_dir dir;
    write_minimal_run(dir);
    // A folder in the place of the log cannot be opened for writing, not even by the superuser, so
    // this failure does not depend on who runs the test.
    fs::create_directory(dir / "met_inferred.out");
    const run_result r = run_zarbet(dir.path());
    EXPECT_EQ(r.status, 1);
    // rfind from position 0 tests for a prefix, which leaves the error number open. The last 18
    // bytes are the 16 of the name between two line ends, so this message, unlike those for the
    // other files, does not fill the name with blanks.
    EXPECT_EQ(r.out.rfind(" Error opening the log file met_inferred.out, error=", 0), 0u) << r.out;
    EXPECT_EQ(r.out.substr(r.out.size() - 18), "\nmet_inferred.out\n");
}

// A null control stands for the usual control text; expected_stderr is compared whole.
struct read_error_case {
    const char* name;
    const char* control;
    const char* meta;  // nullptr: the minimal metadata
    const char* raw;   // nullptr: the minimal raw file
    const char* expected_stderr;
};

TEST(Run, ReadErrorsNameFileAndLineAndExitOne)
{
    const std::vector<read_error_case> cases = {
        {"initmet switch not a number", "site.mta\nraw.txt\nout.met\nabc\n0.2 0.5\n", nullptr,
         nullptr,
         "zarbet: control file 'weather.inp', line 4: initmet switch: expected a whole number, "
         "found 'abc'\n"},
        {"control file ends early", "site.mta\nraw.txt\n", nullptr, nullptr,
         "zarbet: control file 'weather.inp', line 3: output file name: expected a file name, "
         "found the end of the file\n"},
        {"albedo line missing", "site.mta\nraw.txt\nout.met\n0\n", nullptr, nullptr,
         "zarbet: control file 'weather.inp', line 5: ground albedo and rain/snow threshold: "
         "expected a number, found the end of the file\n"},
        {"metadata value not a number", nullptr, "NHRD_LINES 2\nNO_OBSERVATIONS abc\n", nullptr,
         "zarbet: metadata file 'site.mta', line 2: NO_OBSERVATIONS: expected a whole number, "
         "found 'abc'\n"},
    };
    const std::string ctl = "site.mta\nraw.txt\nout.met\n0\n0.2 0.5\n";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        temp_dir dir;
        write_minimal_run(dir, c.control ? c.control : ctl);
        if (c.meta) write_file(dir / "site.mta", c.meta);
        if (c.raw) write_file(dir / "raw.txt", c.raw);
        // An earlier output is in place so that the last check can show that a read error leaves
        // its bytes alone.
        write_file(dir / "out.met", "earlier output\n");
        const run_result r = run_zarbet(dir.path());
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, c.expected_stderr);
        EXPECT_EQ(read_file(dir / "out.met"), "earlier output\n");
    }
}

TEST(Run, StoppedRunLeavesEarlierOutputUntouched)
{
    temp_dir dir;
    // The raw file is replaced after this call by one whose first record is complete, so the stop
    // comes in the middle of the position's data.
    write_minimal_run(dir);
    // The second record ends before its third number, at the end of the file.
    write_file(dir / "raw.txt", "h\nLAT 40.0 LON -105.0 ELE 1600.0 MET 3\n100 12 10.5\n100 13\n");
    write_file(dir / "out.met", "earlier output\n");
    const run_result r = run_zarbet(dir.path());
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("raw met file 'raw.txt'"), std::string::npos) << r.err;
    EXPECT_EQ(read_file(dir / "out.met"), "earlier output\n");
    for (const auto& e : fs::directory_iterator(dir.path())) {
        EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos) << e.path();
    }
}

TEST(Run, LongitudeAgainstOffsetStops)
{
    temp_dir dir;
    write_minimal_run(dir);
    // At 15 degrees to the hour, GMT minus local time of 1 belongs near longitude -15, far from
    // 12.5. The keys are appended because the minimal metadata has neither.
    write_file(dir / "site.mta", std::string(minimal_meta) +
                                     "EDCS_AC_SPATIAL_GEODETIC_LONGITUDE 12.5\nGMT-LOCAL_TIME 1\n");
    write_file(dir / "out.met", "earlier output\n");
    const run_result r = run_zarbet(dir.path());
    EXPECT_EQ(r.status, 1);
    // This message is expected on standard output, unlike the read errors, which go to standard
    // error.
    EXPECT_EQ(r.out, " longitude does not agree with the gmt offset\n");
    EXPECT_EQ(read_file(dir / "out.met"), "earlier output\n");
}

// A run without a data position leaves an empty output, replacing an
// earlier one, so that no later step reads stale data; a warning says so.
TEST(Run, MetadataWithoutPositionsLeavesAnEmptyOutput)
{
    const std::string warning =
        "zarbet: warning: no data position was processed; the output file is empty\n";
    // Neither text gives NO_POSITIONS; the second is an empty file. Both count as a successful run
    // with a warning, not as a read error.
    for (const char* meta : {"NHRD_LINES 1\nNO_OBSERVATIONS 5\n", ""}) {
        for (const bool earlier : {false, true}) {
            SCOPED_TRACE(std::string(meta) + (earlier ? " over an earlier output" : ""));
            temp_dir dir;
            write_minimal_run(dir);
            write_file(dir / "site.mta", meta);
            if (earlier) write_file(dir / "out.met", "earlier output\n");
            const run_result r = run_zarbet(dir.path());
            EXPECT_EQ(r.status, 0) << r.out << r.err;
            EXPECT_EQ(r.out, "");
            EXPECT_EQ(r.err, warning);
            EXPECT_TRUE(fs::exists(dir / "out.met"));
            EXPECT_EQ(read_file(dir / "out.met"), "");
        }
    }
}

// Putting a new file in place by renaming would turn the device into a regular file, so the check
// afterwards is that /dev/null is still a character device.
TEST(Run, OutputThatIsNotARegularFileIsWrittenInPlace)
{
    temp_dir dir;
    write_minimal_run(dir, "site.mta\nraw.txt\n/dev/null\n0\n0.2 0.5\n");
    const run_result r = run_zarbet(dir.path());
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

TEST(Run, OutputThatIsALinkStaysALink)
{
    temp_dir dir;
    write_minimal_run(dir);
    fs::create_directory(dir / "store");
    write_file(dir / "store" / "real.met", "earlier output\n");
    // The link's target is relative and is resolved from the folder of the link. Replacing the
    // link itself would leave real.met with its earlier text, which the last check would show.
    fs::create_symlink(fs::path("store") / "real.met", dir / "out.met");
    const run_result r = run_zarbet(dir.path());
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(fs::is_symlink(dir / "out.met"));
    EXPECT_EQ(read_file(dir / "store" / "real.met").substr(0, 6), "     2");
}

TEST(Run, NegativeSizesInTheMetadataStop)
{
    // Zero columns are refused as well as negative sizes. Each line is appended to metadata that
    // already gives the key a valid value, so the run must also notice a bad value in a repeated
    // key.
    for (const char* line : {"NO_OBSERVATIONS -5\n", "NO_POSITIONS -1\n", "NO_DATA_COLUMNS 0\n"}) {
        SCOPED_TRACE(line);
        temp_dir dir;
        write_minimal_run(dir);
        write_file(dir / "site.mta", std::string(minimal_meta) + line);
        const run_result r = run_zarbet(dir.path());
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find("metadata file 'site.mta'"), std::string::npos) << r.err;
    }
}

TEST(Run, HelpAndVersion)
{
    temp_dir dir;
    run_result r = run_zarbet(dir.path(), "--help");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.rfind("Usage: zarbet [OPTION]... [control-file]", 0), 0u);
    r = run_zarbet(dir.path(), "--version");
    EXPECT_EQ(r.status, 0);
    // ZARBET_VERSION has to be a string literal, as it is joined to its neighbours when compiled.
    // The version text is compared whole, the help text by its first line's beginning.
    EXPECT_EQ(r.out, "zarbet " ZARBET_VERSION "\n");
}

}  // namespace
