// What the phases of a table import hand on: the tables with their layout
// and what a pass over their rows found, the stations, the clock the
// stamps are read on, the time axis and the raw file's columns.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "common/diagnostics.hpp"
#include "common/stop_flag.hpp"
#include "import/import_options.hpp"
#include "import/netcdf_source.hpp"
#include "import/problems.hpp"
#include "import/stamp_meaning.hpp"
#include "import/table_shape.hpp"
#include "import/table_source.hpp"
#include "import/table_text.hpp"
#include "import/zone_clock.hpp"

namespace zarbet::import {

constexpr double missing_flag = -9999.0;
// More records per station than this is not a table of observations.
constexpr std::int64_t max_records = 50'000'000;
// Findings of one kind printed per table before they are only counted.
constexpr int shown_findings = 5;

// What every phase reports to: the options, the problems that stop the
// import at the end of the reading, and the warnings.
struct import_context {
    const import_request& request;
    problems& found;
    diagnostics& warnings;
    const stop_flag& stop;  // a signal ends the reading
};

// How naive stamps become UTC.
struct clock_rule {
    enum class kind : unsigned char { none, fixed, zone } how = kind::none;
    int offset = 0;  // minutes east of UTC, for fixed
    std::unique_ptr<zone_clock> zone;
    std::string told_by;
};

// What the values of a precipitation column look like, in time order: an
// amount per record rises and falls; a running total only rises, in steps,
// and stays flat between them; a total with a daily reset does the same
// and drops to (near) 0 at about the same clock time each day.
struct total_signs {
    std::optional<double> prev;  // the last value read
    long flat = 0;               // values above 0 equal to the value before
    long rises = 0;
    long resets = 0;        // drops to near 0
    long other_drops = 0;   // drops that are no reset
    int reset_minute = -1;  // of the day, on the table's clock, of the first reset
    bool reset_times_agree = true;
    std::int64_t last_reset = 0;  // UTC minutes
};

struct station {
    std::string key;
    int table = 0;
    std::optional<double> lat, lon, elev;  // from site columns
    // The first and last stamps (UTC minutes, negative before 1970) and the
    // latest one so far; they hold a value once rows > 0.
    std::int64_t first = 0, last = 0, prev = 0;
    long rows = 0;
    total_signs signs;  // of the precipitation column
    sun_centre sun;     // of the observed short-wave
    long first_line = 0;
    // a few time differences between rows and how often each occurs
    std::array<std::pair<std::int64_t, long>, 8> diffs{};
    int ndiffs = 0;
    double out_lat = 0, out_lon = 0, out_elev = 0;
    bool has_temperature = false;  // a row with an air temperature was seen
    double first_temperature = 0.0;
    std::int64_t first_temperature_at = 0;  // its stamp, UTC
    std::string site_from;
};

// The stations of the tables, found by their table and key.
class station_list {
public:
    // The index of the station of a table's row, added when new; a table
    // without a station column has one, named after its file.
    int of(std::size_t table, std::string_view key, const std::string& table_path);

    std::vector<station> all;

private:
    std::unordered_map<std::string, int> index_;  // table + '\n' + key
    // The station of the row before: most rows are of the same one.
    std::size_t last_table_ = 0;
    std::string last_key_;
    int last_ = -1;
};

struct table_state {
    table_layout layout;
    number_rules rules;
    bool interleaved = false;  // its stations' rows are mixed
    bool comma_seen = false;
    int min_offset = std::numeric_limits<int>::max();  // of stamps with an offset
    bool naive = false;
    long duplicates = 0, gaps = 0;
    int shown = 0;
    bool newest_first = false;  // its rows run backward in time
    bool clock_told = false;    // a stamp without a clock was reported
    step_phase phase;           // where its stamps lie on the time step
    std::int64_t shift = 0;     // minutes from a stamp to the written record
    std::string stamps_line;    // what its stamps stand for, for the printed table
};

// The records every position shares.
struct time_axis {
    std::int64_t step = 0;  // minutes
    std::int64_t first = 0, last = 0, records = 0;
    // Stamps within a tenth of the step of this position on it are put on
    // it (on_phase); the minutes from a stamp to its record (shift).
    bool on_phase = false;
    std::int64_t phase = 0, shift = 0;
    int run_offset = 0;  // minutes east of UTC
    bool daily = false;
};

// The raw file's columns.
struct raw_columns {
    std::array<bool, slot_count> used{};
    std::array<bool, slot_count> as_rate{};  // precipitation given as mm/h
    bool mean_temperature = false;
    int count = 0;  // with the four of the time
};

// What the reading of the tables (or of a NetCDF file) found, for the
// writing of the three files.
struct imported {
    std::vector<std::unique_ptr<table_source>> sources;  // the tables' layouts read them
    std::unique_ptr<netcdf_source> netcdf;               // instead of tables
    std::vector<table_state> tables;
    station_list stations;
    clock_rule clock;
    time_axis axis;
    raw_columns columns;

    // The first table's name (or the NetCDF file's).
    [[nodiscard]] const std::string& source_name(const import_request& request) const
    {
        return tables.empty() ? request.tables.front() : tables.front().layout.path;
    }
};

// A stop of the import that ends the reading: with every problem found so
// far, as a fault of the table (stop_now) or as what an option must tell
// (tell_now). A problem found before may be the cause of this one, which
// then is not reported beside it.
[[noreturn]] void stop_now(problems& found, const std::string& line);
[[noreturn]] void tell_now(problems& found, const std::string& line);

// A warning of a table's line; after shown_findings of a table, only
// counted.
void finding(const import_context& context, table_state& table, long line, const std::string& what);

// A number in at most width characters, with a decimal point and as many
// decimals as fit.
[[nodiscard]] std::string fitted(double v, int width, int max_decimals);

}  // namespace zarbet::import
