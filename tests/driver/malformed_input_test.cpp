// Malformed inputs, as loggers, spreadsheets and other programs write them:
// every run either completes with a met file or stops with one clear
// message and exit status 1, and a stopped run leaves the earlier output
// byte for byte as it was and no temporary file behind.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "minimal_run.hpp"
#include "output/met_block.hpp"
#include "test_support.hpp"

using namespace zarbet_test;

namespace {

using minimal_run::base_control;
using minimal_run::earlier_output;
using minimal_run::raw_with;
using minimal_run::site_line;

// Two hourly records.
const std::string base_metadata = minimal_run::metadata_of(1, 2);
const std::string base_raw = raw_with("10 2 30\n10 3 31\n");

// The metadata with the line of key replaced (removed when line is empty).
std::string metadata_with(std::string_view key, std::string_view line)
{
    std::string m(base_metadata);
    const std::size_t at = m.find(std::string(key) + " ");
    if (at == std::string::npos) return m + std::string(line);
    const std::size_t end = m.find('\n', at) + 1;
    m.replace(at, end - at, line);
    return m;
}

std::string read_error(std::string_view file, std::string_view rest)
{
    return "zarbet: " + std::string(file) + ", " + std::string(rest) + "\n";
}

std::string raw_error(int line, std::string_view rest)
{
    return read_error("raw met file 'raw.txt'",
                      "line " + std::to_string(line) + ": " + std::string(rest));
}

std::string record_error(int record, int line, std::string_view found)
{
    return raw_error(line, "record " + std::to_string(record) +
                               " of station 42: expected a number, found " + std::string(found));
}

// A read error that the shape of the raw file explains is followed by the
// metadata keys that set it.
std::string hinted(const std::string& err)
{
    return err +
           "zarbet: hint: the raw file's shape is set by the metadata file 'site.mta': "
           "NHRD_LINES 2, NSUBHRD_LINES 1, NO_DATA_COLUMNS 3, NO_OBSERVATIONS 2\n";
}

// The keys a lacking temperature is read from.
const std::string temperature_hint =
    "zarbet: hint: the air temperature is read from the column of EDCS_AC_AIR_TEMPERATURE or "
    "EDCS_AC_AIR_TEMPERATURE_MEAN, or from the mean of EDCS_AC_AIR_TEMPERATURE_MINIMUM and "
    "EDCS_AC_AIR_TEMPERATURE_MAXIMUM (columns 1 to NO_DATA_COLUMNS 3); the first record's "
    "value must not be missing\n";

std::string meta_error(int line, std::string_view rest)
{
    return read_error("metadata file 'site.mta'",
                      "line " + std::to_string(line) + ": " + std::string(rest));
}

std::string control_error(int line, std::string_view rest)
{
    return read_error("control file 'weather.inp'",
                      "line " + std::to_string(line) + ": " + std::string(rest));
}

std::string size_error(std::string_view rest)
{
    return "zarbet: metadata file 'site.mta': " + std::string(rest) + "\n";
}

// Bytes 1 to 31 and 127 to 255 that are not blanks, tabs, commas or line ends.
std::string binary_garbage()
{
    std::string s;
    for (int i = 0; i < 3; ++i) {
        for (int c = 1; c < 256; ++c) {
            if (c == '\t' || c == '\n' || c == '\r' || (c >= 32 && c < 127)) continue;
            s.push_back(static_cast<char>(c));
        }
    }
    return s;
}

std::string question_marks(std::size_t n)
{
    return std::string(n, '?');
}

// The excerpt of a long unreadable token in a message: 44 characters, "...".
std::string excerpt_of(std::string_view token)
{
    if (token.size() <= 44) return std::string(token);
    return std::string(token.substr(0, 44)) + "...";
}

constexpr std::string_view no_position_warning =
    "zarbet: warning: no data position was processed; the output file is empty\n";

enum class input { control, metadata, raw };

struct malformed_case {
    std::string name;
    std::string control = std::string(base_control);
    std::string metadata = std::string(base_metadata);
    std::string raw = base_raw;
    int status = 1;
    std::string out;  // standard output, exactly
    std::string err;  // standard error, exactly
    // A run that completes: the records of its first block (out.met then
    // holds the run's blocks); -1: no block is written and the output is
    // empty.
    int records = -1;
};

// Test names and failure messages show the case by its name.
void PrintTo(const malformed_case& c, std::ostream* os)
{
    *os << c.name;
}

malformed_case with_input(std::string name, input which, std::string text)
{
    malformed_case c;
    c.name = std::move(name);
    (which == input::control    ? c.control
     : which == input::metadata ? c.metadata
                                : c.raw) = std::move(text);
    return c;
}

// The run stops: exit status 1 with these texts on standard output and error.
malformed_case stops(std::string name, input which, std::string text, std::string err,
                     std::string out = {})
{
    malformed_case c = with_input(std::move(name), which, std::move(text));
    c.err = std::move(err);
    c.out = std::move(out);
    return c;
}

// The run completes with a first block of this many records (-1: none, and
// a warning says so).
malformed_case completes(std::string name, input which, std::string text, int records,
                         std::string out = {})
{
    malformed_case c = with_input(std::move(name), which, std::move(text));
    c.status = 0;
    c.records = records;
    c.out = std::move(out);
    if (records < 0) c.err = no_position_warning;
    return c;
}

std::string column_message(int calculated, int mta)
{
    auto right = [](int v) {
        const std::string t = std::to_string(v);
        return std::string(12 - t.size(), ' ') + t;
    };
    return "Calculated number of columns does not agree with the maximum number of columns in "
           "the mta file.\n calculated " +
           right(calculated) + " mta file " + right(mta) + "\n";
}

// The warning about a temperature column outside the 3 numbers of a record.
std::string column_warning(int col)
{
    return "zarbet: warning: site.mta, line 15: columns outside 1 to NO_DATA_COLUMNS 3: "
           "EDCS_AC_AIR_TEMPERATURE (column " +
           std::to_string(col) + "); they are read as missing\n";
}

std::vector<malformed_case> malformed_cases()
{
    using enum input;
    const std::string long_number(5'000'000, '7');
    const std::string megabyte_blanks(5'000'000, ' ');
    return {
        // Control file.
        stops("control_empty", control, "",
              control_error(1,
                            "metadata file name: expected a file name, found the end of the "
                            "file")),
        stops("control_without_switch_and_albedo", control, "site.mta\nraw.txt\nout.met\n",
              control_error(4,
                            "initmet switch: expected a whole number, found the end of the "
                            "file")),
        stops("control_without_threshold", control, "site.mta\nraw.txt\nout.met\n0\n0.2\n",
              control_error(6,
                            "ground albedo and rain/snow threshold: expected a number, found "
                            "the end of the file")),
        stops("control_switch_is_text", control, "site.mta\nraw.txt\nout.met\nno\n0.2 0.5\n",
              control_error(4, "initmet switch: expected a whole number, found 'no'")),
        stops("control_albedo_is_nan", control, "site.mta\nraw.txt\nout.met\n0\nnan 0.5\n",
              control_error(5,
                            "ground albedo and rain/snow threshold: expected a number, found "
                            "'nan'")),

        // Metadata file.
        completes("metadata_empty", metadata, "", -1),
        stops("metadata_value_too_long_for_its_field", metadata,
              metadata_with("TIME_STEP", "TIME_STEP 1.0000000E+00\n"),
              meta_error(5, "TIME_STEP: expected a number, found '1.0000000E'")),
        stops("metadata_text_for_a_count", metadata,
              metadata_with("NO_OBSERVATIONS", "NO_OBSERVATIONS two\n"),
              meta_error(10, "NO_OBSERVATIONS: expected a whole number, found 'two'")),
        stops("metadata_key_without_value", metadata,
              metadata_with("MISSING_FLAG", "MISSING_FLAG\n"),
              meta_error(4, "MISSING_FLAG: expected a number, found 'G'")),
        stops("metadata_number_beyond_a_real", metadata,
              metadata_with("MISSING_FLAG", "MISSING_FLAG -1e999\n"),
              meta_error(4, "MISSING_FLAG: expected a number, found '-1e999'")),
        stops("metadata_nan", metadata,
              metadata_with("EDCS_AC_SPATIAL_GEODETIC_LATITUDE",
                            "EDCS_AC_SPATIAL_GEODETIC_LATITUDE NaN\n"),
              meta_error(7, "EDCS_AC_SPATIAL_GEODETIC_LATITUDE: expected a number, found 'NaN'")),
        stops("metadata_binary_value", metadata,
              metadata_with("NO_DATA_COLUMNS", "NO_DATA_COLUMNS \x01\x80\xfe\n"),
              meta_error(11, "NO_DATA_COLUMNS: expected a whole number, found '" +
                                 question_marks(3) + "'")),
        // Only the first 120 characters of a line are read.
        completes("metadata_line_of_megabytes", metadata,
                  std::string(base_metadata) + "COMMENT " + std::string(3'000'000, 'x') + "\n", 2),
        stops("metadata_no_data_columns_zero", metadata,
              metadata_with("NO_DATA_COLUMNS", "NO_DATA_COLUMNS 0\n"),
              size_error("NO_DATA_COLUMNS must be at least 1, found 0"), column_message(3, 0)),
        stops("metadata_no_data_columns_negative", metadata,
              metadata_with("NO_DATA_COLUMNS", "NO_DATA_COLUMNS -3\n"),
              size_error("NO_DATA_COLUMNS must be at least 1, found -3"), column_message(3, -3)),
        stops("metadata_no_observations_negative", metadata,
              metadata_with("NO_OBSERVATIONS", "NO_OBSERVATIONS -2\n"),
              size_error("NO_OBSERVATIONS must not be negative, found -2")),
        stops("metadata_no_positions_negative", metadata,
              metadata_with("NO_POSITIONS", "NO_POSITIONS -1\n"),
              size_error("NO_POSITIONS must not be negative, found -1")),
        // Column 0, and a column beyond the record (which is reported), hold
        // nothing: here the temperature is missing in every record.
        // A column outside the record is named on standard error.
        stops("metadata_column_zero", metadata,
              metadata_with("EDCS_AC_AIR_TEMPERATURE", "EDCS_AC_AIR_TEMPERATURE 0\n"),
              column_warning(0) + temperature_hint, " No temperature information, STOPPING\n"),
        stops("metadata_column_beyond_the_record", metadata,
              metadata_with("EDCS_AC_AIR_TEMPERATURE", "EDCS_AC_AIR_TEMPERATURE 9\n"),
              column_warning(9) + temperature_hint,
              column_message(9, 3) + " No temperature information, STOPPING\n"),
        // Without a day or an hour no record has a time.
        stops("metadata_day_column_zero", metadata,
              metadata_with("EDCS_AC_DAY_OF_YEAR", "EDCS_AC_DAY_OF_YEAR 0\n"),
              size_error("EDCS_AC_DAY_OF_YEAR must name a raw column from 1 to 3, found 0")),
        stops("metadata_hour_column_beyond_the_record", metadata,
              metadata_with("EDCS_AC_HOUR_OF_DAY", "EDCS_AC_HOUR_OF_DAY 7\n"),
              size_error("EDCS_AC_HOUR_OF_DAY must name a raw column from 1 to 3, found 7"),
              column_message(7, 3)),
        stops("metadata_more_positions_than_the_raw_file", metadata,
              metadata_with("NO_POSITIONS", "NO_POSITIONS 2\n"),
              hinted(raw_error(5,
                               "header of a data position: expected a header line, found the "
                               "end of the file"))),

        // Raw met file.
        stops("raw_empty", raw, "",
              hinted(raw_error(1,
                               "file header: expected a header line, found the end of the "
                               "file"))),
        stops("raw_ends_inside_a_record", raw, raw_with("10 2 30\n10 3"),
              hinted(record_error(2, 5, "the end of the file"))),
        stops("raw_ends_inside_a_record_after_a_line_end", raw, raw_with("10 2 30\n10\n"),
              hinted(record_error(2, 5, "the end of the file"))),
        stops("raw_text_for_a_number", raw, raw_with("10 2 30\n10 3 warm\n"),
              record_error(2, 4, "'warm'")),
        stops("raw_number_with_text_in_it", raw, raw_with("10 2 30\n10 3 3l.5\n"),
              record_error(2, 4, "'3l.5'")),
        stops("raw_lone_minus", raw, raw_with("10 2 -\n"), record_error(1, 3, "'-'")),
        stops("raw_lone_plus", raw, raw_with("10 + 30\n"), record_error(1, 3, "'+'")),
        stops("raw_lone_point", raw, raw_with(". 2 30\n"), record_error(1, 3, "'.'")),
        stops("raw_beyond_a_real", raw, raw_with("10 2 1e999\n10 3 31\n"),
              record_error(1, 3, "'1e999'")),
        stops("raw_beyond_a_real_negative", raw, raw_with("10 2 30\n10 3 -1.0D999\n"),
              record_error(2, 4, "'-1.0D999'")),
        stops("raw_nan", raw, raw_with("10 2 NaN\n10 3 31\n"), record_error(1, 3, "'NaN'")),
        stops("raw_nan_lower_case", raw, raw_with("10 2 30\n10 3 nan\n"),
              record_error(2, 4, "'nan'")),
        stops("raw_infinity", raw, raw_with("10 2 inf\n10 3 31\n"), record_error(1, 3, "'inf'")),
        stops("raw_infinity_spelled_out", raw, raw_with("10 2 30\n10 3 -Infinity\n"),
              record_error(2, 4, "'-Infinity'")),
        stops("raw_hexadecimal", raw, raw_with("10 2 0x1e\n10 3 31\n"),
              record_error(1, 3, "'0x1e'")),
        stops("raw_nul_bytes", raw, raw_with(std::string_view("10 2 3\0\0\n10 3 31\n", 17)),
              record_error(1, 3, "'3" + question_marks(2) + "'")),
        stops("raw_binary_garbage", raw, raw_with("10 2 " + binary_garbage() + "\n10 3 31\n"),
              record_error(1, 3, "'" + question_marks(44) + "...'")),
        stops("raw_binary_file", raw, binary_garbage() + "\n" + binary_garbage(),
              hinted(raw_error(2, "site latitude: expected a number, found ''"))),
        stops("raw_number_of_megabytes", raw, raw_with("10 2 " + long_number + "\n10 3 31\n"),
              record_error(1, 3, "'" + excerpt_of(long_number) + "'")),
        completes("raw_blanks_of_megabytes_within_a_record", raw,
                  raw_with("10 2" + megabyte_blanks + "30\n10 3 31\n"), 2),
        completes("raw_line_ends_and_commas_of_a_spreadsheet", raw,
                  "station file\r\nLAT 40.01 LON -105.27 ELE 1655.0 MET 42\r\n10,2,30\r\n"
                  "10,3,31\r\n",
                  2),
        stops("raw_header_line_without_labels", raw,
              "station file\n40.01 -105.27 1655.0 42\n10 2 30\n10 3 31\n",
              hinted(raw_error(2, "site latitude: expected a number, found ''"))),
        stops("raw_header_labels_without_values", raw,
              "station file\nLAT LON ELE MET\n10 2 30\n10 3 31\n",
              hinted(raw_error(2, "site latitude: expected a number, found ''"))),
        stops("raw_station_number_not_whole", raw,
              "station file\nLAT 40.01 LON -105.27 ELE 1655.0 MET 4.2\n10 2 30\n10 3 31\n",
              hinted(raw_error(2, "station number: expected a whole number, found '4.2'"))),
    };
}

bool has_temporary_file(const fs::path& dir)
{
    for (const auto& e : fs::directory_iterator(dir)) {
        if (e.path().filename().string().find(".tmp-") != std::string::npos) return true;
    }
    return false;
}

// Header of the first block: its record count in the first 6 characters.
int first_block_records(const std::string& met)
{
    if (met.size() < 6) return -2;
    return std::atoi(met.substr(0, 6).c_str());
}

class MalformedInput : public ::testing::TestWithParam<malformed_case> {};

TEST_P(MalformedInput, CompletesOrStopsCleanly)
{
    const malformed_case& c = GetParam();
    temp_dir dir;
    write_file(dir / "weather.inp", c.control);
    write_file(dir / "site.mta", c.metadata);
    write_file(dir / "raw.txt", c.raw);
    write_file(dir / "out.met", earlier_output);

    const run_result r = run_zarbet(dir.path(), "weather.inp");
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, c.out);
    // A stop in a position keeps the log of the run aside and names it; a
    // stopped run leaves no log of its own.
    const bool kept = fs::exists(dir / "met_inferred.out.failed");
    EXPECT_EQ(without_summary(r.err), kept ? with_failed_log(c.err) : c.err);
    if (c.status != 0) {
        EXPECT_FALSE(fs::exists(dir / "met_inferred.out"));
    }
    EXPECT_FALSE(has_temporary_file(dir.path()));
    const std::string out = read_file(dir / "out.met");
    if (c.status != 0) {
        EXPECT_EQ(out, earlier_output) << "the earlier output was changed";
    } else if (c.records < 0) {
        EXPECT_EQ(out, "") << "the earlier output was not replaced";
    } else {
        EXPECT_EQ(first_block_records(out), c.records) << out.substr(0, 100);
    }
    // Inputs are only read.
    EXPECT_EQ(read_file(dir / "raw.txt"), c.raw);
    EXPECT_EQ(read_file(dir / "site.mta"), c.metadata);
}

INSTANTIATE_TEST_SUITE_P(Table, MalformedInput, ::testing::ValuesIn(malformed_cases()),
                         [](const ::testing::TestParamInfo<malformed_case>& p) {
                             return p.param.name;
                         });

// An earlier met file to continue: the run of the base inputs one day
// earlier, then damaged. A damaged block is continued as far as it can be
// read, and a block that cannot be read is taken as absent; the run
// completes with the new records.
struct initmet_case {
    const char* name;
    std::function<std::string(const std::string&)> damage;
    int records;  // records of the block written
};

// The met file of the base inputs one day earlier (day 9, hours 2 and 3).
std::string earlier_met()
{
    temp_dir earlier;
    write_file(earlier / "weather.inp", std::string(base_control));
    write_file(earlier / "site.mta", std::string(base_metadata));
    write_file(earlier / "raw.txt", raw_with("9 2 28\n9 3 29\n"));
    EXPECT_EQ(run_zarbet(earlier.path()).status, 0);
    return read_file(earlier / "out.met");
}

constexpr std::string_view initmet_control =
    "site.mta\nraw.txt\nout.met\n1\nearlier.met\n0.2 0.5\n";

TEST(MalformedInitmet, DamagedBlocksAreContinuedAsFarAsTheyCanBeRead)
{
    const std::string good = earlier_met();
    // Header, title and units lines, then the two records of day 9.
    const std::size_t records_at = [&] {
        std::size_t at = 0;
        for (int i = 0; i < 3; ++i) at = good.find('\n', at) + 1;
        return at;
    }();
    ASSERT_EQ(first_block_records(good), 2);

    // Two earlier records (day 9, hours 2 and 3), 22 synthesised (day 9 hour 4
    // to day 10 hour 1), then the two new records; with only the first
    // earlier record read, 23 are synthesised.
    const std::vector<initmet_case> cases = {
        {"intact", [](const std::string& s) { return s; }, 26},
        {"empty", [](const std::string&) { return std::string(); }, 2},
        {"ends_after_the_header",
         [](const std::string& s) { return s.substr(0, s.find('\n') + 1); }, 2},
        {"ends_inside_the_first_record",
         [&](const std::string& s) { return s.substr(0, records_at + 100); }, 26},
        {"ends_inside_the_last_record",
         [&](const std::string& s) { return s.substr(0, s.size() - 100); }, 26},
        {"garbled_header", [](const std::string& s) { return "    #2" + s.substr(6); }, 2},
        {"header_with_nan",
         [](const std::string& s) { return s.substr(0, 11) + "    NaN" + s.substr(18); }, 2},
        {"binary_garbage", [](const std::string&) { return binary_garbage(); }, 2},
        {"nul_bytes_in_a_record",
         [&](const std::string& s) {
             std::string d = s;
             d[records_at + 30] = '\0';
             return d;
         },
         26},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        temp_dir dir;
        write_file(dir / "weather.inp", std::string(initmet_control));
        write_file(dir / "site.mta", std::string(base_metadata));
        write_file(dir / "raw.txt", base_raw);
        const std::string damaged = c.damage(good);
        write_file(dir / "earlier.met", damaged);
        write_file(dir / "out.met", earlier_output);
        const run_result r = run_zarbet(dir.path());
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        // A block that is not continued is named on standard error.
        const std::string err = without_summary(r.err);
        if (c.records == 2) {
            EXPECT_TRUE(err.starts_with("zarbet: warning: earlier.met: station 42: ")) << err;
            EXPECT_TRUE(
                err.ends_with("; the position is written as a new block and nothing is "
                              "continued\n"))
                << err;
            EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        } else {
            EXPECT_EQ(err, "");
        }
        EXPECT_FALSE(has_temporary_file(dir.path()));
        EXPECT_EQ(read_file(dir / "earlier.met"), damaged);
        const std::string out = read_file(dir / "out.met");
        EXPECT_EQ(first_block_records(out), c.records);
        // The new records end the block.
        EXPECT_NE(out.find("\n2005  10   3   0"), std::string::npos);
    }
}

// A time step so short that the 23 hours between the earlier and the new
// records need more records than a block can announce: the run stops
// instead of writing them (for 1e-300 hours their count is not even a
// whole number that can be held).
TEST(MalformedInitmet, GapOfMoreRecordsThanABlockHoldsStops)
{
    const std::string good = earlier_met();
    for (const char* step : {"TIME_STEP 1e-300\n", "TIME_STEP 1e-6\n", "TIME_STEP 0.00002\n"}) {
        SCOPED_TRACE(step);
        temp_dir dir;
        write_file(dir / "weather.inp", std::string(initmet_control));
        write_file(dir / "site.mta", metadata_with("TIME_STEP", step));
        write_file(dir / "raw.txt", base_raw);
        write_file(dir / "earlier.met", good);
        write_file(dir / "out.met", earlier_output);
        const run_result r = run_zarbet(dir.path());
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, with_failed_log(
                             "zarbet: initmet file 'earlier.met': the gap before the new records "
                             "of station 42 needs more records than a block holds (999999)\n"));
        EXPECT_EQ(read_file(dir / "out.met"), earlier_output);
        EXPECT_FALSE(has_temporary_file(dir.path()));
    }
}

// Values at the edge of an 8-byte real: the run completes, and what cannot
// be written, a value too wide or one that the computations turn into no
// number at all, fills its field with asterisks. No NaN or infinity is
// ever written.
bool has_no_number_text(const std::string& met)
{
    return met.find("NaN") == std::string::npos && met.find("Inf") == std::string::npos &&
           met.find("nan") == std::string::npos && met.find("inf") == std::string::npos;
}

// Field k (1-based) of a header or record line, by its fixed columns.
template <std::size_t N>
std::string field_of(std::string_view line, const std::array<zarbet::field_edit, N>& layout, int k)
{
    std::size_t at = 0;
    for (int i = 0; i < k - 1; ++i) {
        at += static_cast<std::size_t>(layout[static_cast<std::size_t>(i)].blanks +
                                       layout[static_cast<std::size_t>(i)].w);
    }
    const zarbet::field_edit& e = layout[static_cast<std::size_t>(k - 1)];
    return std::string(
        line.substr(at + static_cast<std::size_t>(e.blanks), static_cast<std::size_t>(e.w)));
}

TEST(EdgeOfTheRange, SiteValuesAreWrittenAsAsterisks)
{
    struct site_case {
        const char* site;
        int field;  // the header field that does not fit
        const char* text;
        bool sun_unknown;  // the solar angles cannot be computed
    };
    // The site values are cut to ten decimals by a scaling that must not
    // overflow to infinity. (A latitude or longitude beyond its range
    // stops the run.)
    const site_case cases[] = {
        {"LAT 40.01 LON -105.27 ELE -1.0D300 MET 42\n", 5, "*********", false},
        {"LAT 40.01 LON -105.27 ELE 1.0D10 MET 42\n", 5, "*********", false},
    };
    for (const site_case& c : cases) {
        SCOPED_TRACE(c.site);
        temp_dir dir;
        write_file(dir / "weather.inp", std::string(base_control));
        write_file(dir / "site.mta", std::string(base_metadata));
        write_file(dir / "raw.txt", "station file\n" + std::string(c.site) + "10 2 30\n10 3 31\n");
        const run_result r = run_zarbet(dir.path());
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        const std::string out = read_file(dir / "out.met");
        EXPECT_EQ(first_block_records(out), 2);
        EXPECT_EQ(field_of(out, zarbet::header_layout, c.field), c.text);
        EXPECT_TRUE(has_no_number_text(out)) << out;
        // Solar zenith and azimuth of the last record.
        const std::string last = out.substr(out.rfind('\n', out.size() - 2) + 1);
        const std::string stars(8, '*');
        EXPECT_EQ(field_of(last, zarbet::record_layout, 29) == stars, c.sun_unknown) << last;
        EXPECT_EQ(field_of(last, zarbet::record_layout, 30) == stars, c.sun_unknown) << last;
    }
}

// A visibility of 1.7e308 in an earlier met file: the records that fill the
// gap towards the new visibility of 20 km overflow in the interpolation.
TEST(EdgeOfTheRange, GapRecordsFromAnEarlierValueAtTheLimit)
{
    // Visibility in raw column 33, so that the gap records fill it.
    const std::string meta =
        metadata_with("NO_DATA_COLUMNS", "NO_DATA_COLUMNS 33\n") + "VISIBILITY_DISTANCE 33\n";
    const auto records = [](const char* day, const char* vis) {
        std::string rec;
        for (const char* hour : {" 2 30", " 3 30"}) {
            rec.append(day).append(hour);
            for (int c = 4; c < 33; ++c) rec.append(" -999");
            rec.append(" ").append(vis).append("\n");
        }
        return rec;
    };
    temp_dir earlier;
    write_file(earlier / "weather.inp", std::string(base_control));
    write_file(earlier / "site.mta", meta);
    write_file(earlier / "raw.txt", raw_with(records("9", "12.34")));
    ASSERT_EQ(run_zarbet(earlier.path()).status, 0);
    std::string met = read_file(earlier / "out.met");
    const std::size_t vis = met.rfind("    12.34");
    ASSERT_NE(vis, std::string::npos);
    met.replace(vis, 9, "  1.7e308");

    temp_dir dir;
    write_file(dir / "weather.inp", "site.mta\nraw.txt\nout.met\n1\nearlier.met\n0.2 0.5\n");
    write_file(dir / "site.mta", meta);
    write_file(dir / "raw.txt", raw_with(records("10", "20.0")));
    write_file(dir / "earlier.met", met);
    const run_result r = run_zarbet(dir.path());
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    const std::string out = read_file(dir / "out.met");
    EXPECT_EQ(first_block_records(out), 26);
    EXPECT_TRUE(has_no_number_text(out)) << out;
    EXPECT_NE(out.find("*********"), std::string::npos);
}

// Failures to write: the output file or the log on a full device, or in a
// folder where no file can be created. One message, exit status 1, and an
// earlier output left as it was.
struct write_failure_case {
    const char* name;
    std::function<void(const temp_dir&)> prepare;
    const char* control;
    std::string out;
    std::string err;
};

TEST(WriteFailure, StopsWithOneMessageAndKeepsTheEarlierOutput)
{
    const std::vector<write_failure_case> cases = {
        {"output_on_a_full_device", [](const temp_dir&) {},
         "site.mta\nraw.txt\n/dev/full\n0\n0.2 0.5\n", "",
         with_failed_log(
             "zarbet: cannot write output file '/dev/full': No space left on device\n")},
        {"log_on_a_full_device",
         [](const temp_dir& d) { fs::create_symlink("/dev/full", d / "met_inferred.out"); },
         "site.mta\nraw.txt\nout.met\n0\n0.2 0.5\n", "",
         "zarbet: cannot write log file 'met_inferred.out': No space left on device\n"},
        {"output_where_no_file_can_be_created", [](const temp_dir&) {},
         "site.mta\nraw.txt\n/proc/zarbet-out.met\n0\n0.2 0.5\n",
         " Error opening output1, error=  2\n\n/proc/zarbet-out.met" + std::string(492, ' ') + "\n",
         "zarbet: cannot open the output file '/proc/zarbet-out.met': No such file or "
         "directory\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        temp_dir dir;
        write_file(dir / "weather.inp", c.control);
        write_file(dir / "site.mta", std::string(base_metadata));
        write_file(dir / "raw.txt", base_raw);
        write_file(dir / "out.met", earlier_output);
        c.prepare(dir);
        const run_result r = run_zarbet(dir.path());
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(read_file(dir / "out.met"), earlier_output);
        EXPECT_FALSE(has_temporary_file(dir.path()));
    }
}

// A folder made read-only; skipped where permissions do not hold.
bool is_read_only(const fs::path& dir)
{
    const fs::path probe = dir / "probe";
    write_file(probe, "x");
    const bool written = fs::exists(probe);
    fs::remove(probe);
    return !written;
}

TEST(WriteFailure, ReadOnlyFolders)
{
    if (running_as_root()) {
        GTEST_SKIP() << "running as the superuser, whom folder permissions do not stop";
    }
    // The output in a read-only folder that holds an earlier output.
    {
        temp_dir dir;
        write_file(dir / "weather.inp", "site.mta\nraw.txt\nro/out.met\n0\n0.2 0.5\n");
        write_file(dir / "site.mta", std::string(base_metadata));
        write_file(dir / "raw.txt", base_raw);
        fs::create_directory(dir / "ro");
        write_file(dir / "ro" / "out.met", earlier_output);
        fs::permissions(dir / "ro", fs::perms::owner_read | fs::perms::owner_exec);
        const bool read_only = is_read_only(dir / "ro");
        const run_result r = run_zarbet(dir.path());
        fs::permissions(dir / "ro", fs::perms::owner_all);
        if (!read_only) GTEST_SKIP() << "folder permissions do not hold on this file system";
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out,
                  " Error opening output1, error= 13\n\nro/out.met" + std::string(502, ' ') + "\n");
        EXPECT_EQ(read_file(dir / "ro" / "out.met"), earlier_output);
        EXPECT_FALSE(has_temporary_file(dir / "ro"));
    }
    // The log in a read-only working folder.
    {
        temp_dir dir;
        write_file(dir / "weather.inp", "site.mta\nraw.txt\nout.met\n0\n0.2 0.5\n");
        write_file(dir / "site.mta", std::string(base_metadata));
        write_file(dir / "raw.txt", base_raw);
        write_file(dir / "out.met", earlier_output);
        temp_dir results;
        fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec);
        const std::string cmd = "cd \"" + dir.path().string() + "\" && \"" ZARBET_EXE "\" >\"" +
                                (results / "out").string() + "\" 2>\"" +
                                (results / "err").string() + "\"";
        const int rc = std::system(cmd.c_str());
        EXPECT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 1);
        EXPECT_EQ(read_file(results / "out"),
                  " Error opening the log file met_inferred.out, error= 13\n\nmet_inferred.out\n");
        EXPECT_EQ(read_file(dir / "out.met"), earlier_output);
        EXPECT_FALSE(has_temporary_file(dir.path()));
    }
}

// The log where no file can be created, whatever the privileges: the
// working folder is /proc, the other files are named by absolute paths.
TEST(WriteFailure, LogWhereNoFileCanBeCreated)
{
    if (!fs::is_directory("/proc")) GTEST_SKIP() << "no /proc here";
    temp_dir dir;
    write_file(dir / "weather.inp", (dir / "site.mta").string() + "\n" +
                                        (dir / "raw.txt").string() + "\n" +
                                        (dir / "out.met").string() + "\n0\n0.2 0.5\n");
    write_file(dir / "site.mta", std::string(base_metadata));
    write_file(dir / "raw.txt", base_raw);
    write_file(dir / "out.met", earlier_output);
    const std::string cmd = "cd /proc && \"" ZARBET_EXE "\" \"" + (dir / "weather.inp").string() +
                            "\" >\"" + (dir / "stdout").string() + "\" 2>&1";
    const int rc = std::system(cmd.c_str());
    EXPECT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 1);
    const std::string out = read_file(dir / "stdout");
    EXPECT_EQ(out.rfind(" Error opening the log file met_inferred.out, error=", 0), 0u) << out;
    EXPECT_EQ(out.substr(out.find('\n')),
              "\n\nmet_inferred.out\nzarbet: cannot open the log file 'met_inferred.out': No "
              "such file or directory\n");
    EXPECT_EQ(read_file(dir / "out.met"), earlier_output);
    EXPECT_FALSE(has_temporary_file(dir.path()));
}

}  // namespace
