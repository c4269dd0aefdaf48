// Checks of the driver that stop a run before it can lose data or write
// nonsense: files named twice, values that cannot describe a site, sizes
// that cannot describe a file.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "common/diagnostics.hpp"
#include "common/met_config.hpp"
#include "common/position_site.hpp"
#include "common/text_io.hpp"

namespace zarbet {

// The files of a run by their names as given (initmet empty when the run
// continues no earlier file).
struct run_names {
    std::string control, meta, raw, initmet, log, output;
    // The log or output was named on the command line (--log, --output):
    // the messages say where to rename it.
    bool log_option = false, output_option = false;
    // Only some data positions are processed (--positions, --shard): the
    // output is then one part of a run and may not replace the initmet file.
    bool part = false;
};

// Stops when the log or the output is one of the input files, or the output
// is the log, so that opening them cannot destroy an input. Files are
// compared by identity (a link names the file it points to); names of
// files that do not exist yet by their resolved paths. The output may be
// the initmet file (it is read before the output is put in place), except
// in a run of some positions only, whose output would replace the earlier
// file that the other parts still read, and for an output on a stream,
// which is written in place.
void check_distinct_files(const run_names& names);

// A further file the run writes, named by an option (empty: not asked for).
struct option_output {
    std::string_view option;  // "--provenance"
    std::string path;
};

// Stops when one of files is an input file (the initmet file included),
// the log, the output or another of files, by the identity rules above.
void check_option_outputs(const run_names& names, std::initializer_list<option_output> files);

// Stops when failed, the name under which a run that stops keeps its log,
// is an input, the output or one of files: keeping the log there would
// replace it.
void check_failed_log(const run_names& names, const std::string& failed,
                      std::initializer_list<option_output> files);

// The ground albedo of the control file is a fraction.
void check_albedo(double albedo, const std::string& control_name);

// The sizes of the metadata file describe a file: no negative counts, and
// the day and hour name columns of the record.
void check_sizes(const text_reader& meta, const met_config& config, int nhrd_lines,
                 int nsubhrd_lines);

// GMT-LOCAL_TIME of the metadata file is within -24 to 24 hours.
void check_gmt_offset(const text_reader& meta, const met_config& config);

// The site of the metadata file when no position header replaces it.
void check_metadata_site(const text_reader& meta, const met_config& config);

// The site of a data position after its header was read: latitude within
// ±90 and longitude within ±360 degrees.
void check_position_site(const text_reader& raw, const position_site& site);

// Warnings, which never stop a run unless --strict asks.

// The count of the first position's records against config.nlines, the
// NO_OBSERVATIONS of the metadata. end_line: the last line the count read;
// header_lines: the lines before the first record.
void warn_first_position_count(diagnostics& diag, const text_reader& raw, const met_config& config,
                               int count, long end_line, int header_lines, bool has_header);

// The first site line against the metadata's latitude and longitude; the
// site line is the one used. site_line: its line number.
void warn_site_differs(diagnostics& diag, const text_reader& raw, const met_config& config,
                       long site_line, const position_site& site);

}  // namespace zarbet
