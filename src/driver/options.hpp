// The command line: GNU-style options and at most one operand, the control
// file. The options live in one table; the parser and the help text walk it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/gnu_options.hpp"

namespace zarbet {

enum class option_id : unsigned char {
    help,
    version,
    output,
    log,
    positions,
    shard,
    quiet,
    strict,
    provenance,
    summary,
    report,
    report_stations,
    netcdf,
    jobs,
};

using option_spec = option_row<option_id>;

inline constexpr option_spec option_table[] = {
    {option_id::output, 'o', "output", "FILE", "write the met file to FILE (- is standard output)"},
    {option_id::log, '\0', "log", "FILE", "write the log to FILE, not met_inferred.out"},
    {option_id::positions, '\0', "positions", "A-B",
     "process only data positions A to B (A alone: one)"},
    {option_id::shard, '\0', "shard", "K/N",
     "process only the K-th of N nearly equal position ranges"},
    {option_id::quiet, 'q', "quiet", "", "print no warnings (errors still print)"},
    {option_id::strict, '\0', "strict", "", "treat every warning as an error: exit 1, no output"},
    {option_id::provenance, '\0', "provenance", "FILE",
     "write where each value came from to FILE (CSV)"},
    {option_id::summary, '\0', "summary", "FILE", "write the run summary to FILE (CSV) as well"},
    {option_id::report, '\0', "report", "FILE", "write a quick-look HTML page of the run to FILE"},
    {option_id::report_stations, '\0', "report-stations", "N",
     "give at most N positions a section on that page (50)"},
    {option_id::netcdf, '\0', "netcdf", "FILE",
     "write the met file and its value codes to FILE (NetCDF)"},
    {option_id::jobs, 'j', "jobs", "N", "compute the positions on N threads (0: every core)"},
    {option_id::help, 'h', "help", "", "print this help and exit"},
    {option_id::version, '\0', "version", "", "print the version and exit"},
};

// Which data positions a run processes.
struct position_request {
    enum class kind : unsigned char { all, range, shard };
    kind how = kind::all;
    int a = 0, b = 0;  // the range a-b, or shard a of b
};

struct command_line {
    bool help = false;
    bool version = false;
    bool quiet = false;                     // -q, --quiet
    bool strict = false;                    // --strict
    std::optional<std::string> control;     // the operand as given
    std::optional<std::string> output;      // -o, --output
    std::optional<std::string> log;         // --log
    std::optional<std::string> provenance;  // --provenance
    std::optional<std::string> summary;     // --summary
    std::optional<std::string> netcdf;      // --netcdf
    std::string invocation;                 // the command line, for the NetCDF file's history
    position_request positions;
    std::optional<std::string> report;   // --report
    std::optional<int> report_stations;  // --report-stations, 50 when not given
    int jobs = 1;                        // -j, --jobs: worker threads (0 given: every core)
};

// Reads the arguments after the program name. A usage error stops the run
// with exit status 2, its line and a hint to try --help on standard error.
command_line parse_command_line(int argc, const char* const* argv);

// Positions first to last, from 1; none when first > last.
struct position_range {
    int first = 1;
    int last = 0;
    [[nodiscard]] bool empty() const noexcept { return first > last; }
};

// The positions a request names among ndatpos. Shard K of N holds positions
// (K-1)*P/N+1 to K*P/N (integer division, P = ndatpos), so the ranges of
// shards 1..N follow one another and cover 1..P, each of P/N rounded down
// or up. A range beyond ndatpos is a usage error.
position_range resolve_positions(const position_request& request, int ndatpos);

// The --help text: usage, what zarbet does and every option of the table.
std::string help_text();

// A usage error: exit status 2, the line ("zarbet: " is prefixed) and the
// hint to try --help.
[[noreturn]] void stop_usage(const std::string& line);

}  // namespace zarbet
