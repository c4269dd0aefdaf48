/*
 * Holds the names and numbers of a run against fixed rules. A broken rule ends the run through
 * stop_with_error with a message that says what to change, while the two warn_ functions report
 * through diagnostics and let the run go on. The three name checks share run_names, and each
 * covers one more kind of written file: first log and output, then the files of the options, then
 * the log kept by a run that stops. The value checks take what was already read from the control
 * file, the metadata or a position header, and use the reader for the file name in the message.
 */
#include "driver/run_checks.hpp"

#include <cmath>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <utility>

#include "common/diagnostics.hpp"
#include "common/run_stop.hpp"
#include "common/text.hpp"
#include "files/file_names.hpp"
#include "metadata/metadata_keys.hpp"

namespace zarbet {

namespace fs = std::filesystem;

void check_distinct_files(const run_names& n)
{
    // The entries must point at the fields of n itself: the loop tells the initmet file by this
    // address, not by its label. With copies of the strings, name == &n.initmet would be false and
    // a run could no longer write over the file it continues.
    const std::pair<const char*, const std::string*> inputs[] = {
        {"control file", &n.control},
        {"metadata file", &n.meta},
        {"raw met file", &n.raw},
        {"initmet file", &n.initmet},
    };
    // The end of three of the messages below: the output name is changed where it was given, on
    // the command line or in the control file.
    const std::string rename_output =
        n.output_option
            ? std::string("; name another output file with --output")
            : "; name another output file in the control file " + quoted_text(n.control);
    for (const auto& [what, name] : inputs) {
        // An empty initmet name means that no earlier file is continued, so there is nothing to
        // compare.
        if (name->empty()) continue;
        // The log has no exception for the initmet file, unlike the output below. It is tested
        // first, so when log and output are both the same input the message is about the log.
        if (same_file(n.log, *name)) {
            if (n.log_option) {
                stop_with_error("the log file " + quoted_text(n.log) + " named by --log is the " +
                                what + " " + quoted_text(*name) + "; give --log another file");
            }
            stop_with_error("the log file " + quoted_text(n.log) +
                            " of the working folder is the " + what + " " + quoted_text(*name) +
                            "; rename that input or run zarbet in another folder");
        }
        // A stream is written in place: over the earlier file as it is read.
        if (name == &n.initmet && descriptor_named(n.output) >= 0 && same_file(n.output, *name)) {
            stop_with_error("the output file " + quoted_text(n.output) + " is the initmet file " +
                            quoted_text(*name) + ", which a stream would overwrite as it is read" +
                            rename_output);
        }
        // In a run of all positions n.part is false, so an output that is the initmet file and not
        // a stream passes all the tests of this loop.
        if (name == &n.initmet && n.part && same_file(n.output, *name)) {
            stop_with_error("the output file " + quoted_text(n.output) + " is the initmet file " +
                            quoted_text(*name) +
                            ", which the other shards still read; give each shard its own "
                            "output with --output");
        }
        // The initmet file is left out here because the two cases in which the output may not be
        // that file are tested above.
        if (name != &n.initmet && same_file(n.output, *name)) {
            stop_with_error("the output file " + quoted_text(n.output) + " is the " + what + " " +
                            quoted_text(*name) + rename_output);
        }
    }
    if (same_file(n.output, n.log)) {
        stop_with_error("the output file " + quoted_text(n.output) + " is the log file " +
                        quoted_text(n.log) + rename_output);
    }
}

void check_option_outputs(const run_names& n, std::initializer_list<option_output> files)
{
    // Unlike the table of check_distinct_files, this one holds the log and the output too, and the
    // initmet file gets no exception: a file of an option may be none of the six.
    const std::pair<const char*, const std::string*> others[] = {
        {"control file", &n.control}, {"metadata file", &n.meta}, {"raw met file", &n.raw},
        {"initmet file", &n.initmet}, {"log file", &n.log},       {"output file", &n.output},
    };
    for (auto f = files.begin(); f != files.end(); ++f) {
        if (f->path.empty()) continue;
        const auto clash = [&](std::string_view what, const std::string& name) {
            stop_with_error("the file " + quoted_text(f->path) + " named by " +
                            std::string(f->option) + " is the " + std::string(what) + " " +
                            quoted_text(name) + "; give " + std::string(f->option) +
                            " another file");
        };
        for (const auto& [what, name] : others) {
            if (!name->empty() && same_file(f->path, *name)) clash(what, *name);
        }
        // Looking only at earlier entries tests each pair once and keeps a file from being
        // compared with itself. If --summary and --report name one file, the pass for --report
        // stops the run and asks for another name for --report.
        for (auto earlier = files.begin(); earlier != f; ++earlier) {
            if (!earlier->path.empty() && same_file(f->path, earlier->path)) {
                clash("file named by " + std::string(earlier->option), earlier->path);
            }
        }
    }
}

void check_failed_log(const run_names& n, const std::string& failed,
                      std::initializer_list<option_output> files)
{
    if (failed.empty()) return;
    // The advice is to move the log, not the failed name, because check_names makes that name from
    // the log's path. Without --log the other file can be renamed instead.
    const auto clash = [&](std::string_view what, const std::string& name) {
        stop_with_error("the file " + quoted_text(failed) +
                        ", which keeps the log of a run that stops, is the " + std::string(what) +
                        " " + quoted_text(name) +
                        (n.log_option
                             ? std::string("; give --log another file")
                             : std::string("; rename that file or name a log with --log")));
    };
    const std::pair<const char*, const std::string*> others[] = {
        {"control file", &n.control}, {"metadata file", &n.meta}, {"raw met file", &n.raw},
        {"initmet file", &n.initmet}, {"output file", &n.output},
    };
    for (const auto& [what, name] : others) {
        if (!name->empty() && same_file(failed, *name)) clash(what, *name);
    }
    for (const option_output& f : files) {
        if (!f.path.empty() && same_file(failed, f.path)) {
            clash("file named by " + std::string(f.option), f.path);
        }
    }
}

void check_albedo(double albedo, const std::string& control_name)
{
    // Written as the range that passes, so that a NaN, for which both comparisons are false, goes
    // on to the stop. The ends 0 and 1 pass.
    if (albedo >= 0.0 && albedo <= 1.0) return;
    stop_with_error("control file " + quoted_text(control_name) + ": the ground albedo " +
                    shortest_text(albedo) + " is outside 0 to 1; give it as a fraction");
}

void check_sizes(const text_reader& meta, const met_config& config, int nhrd_lines,
                 int nsubhrd_lines)
{
    const auto bad = [&meta](std::string_view key, int value, std::string_view rule) {
        stop_with_error("metadata file " + quoted_text(meta.path()) + ": " + std::string(key) +
                        " " + std::string(rule) + ", found " + std::to_string(value));
    };
    // The counts are tested for negative values before the return below, so a negative count stops
    // the run even when there is nothing to read.
    if (config.nlines < 0) bad("NO_OBSERVATIONS", config.nlines, "must not be negative");
    if (config.ndatpos < 0) bad("NO_POSITIONS", config.ndatpos, "must not be negative");
    if (nhrd_lines < 0) bad("NHRD_LINES", nhrd_lines, "must not be negative");
    if (nsubhrd_lines < 0) bad("NSUBHRD_LINES", nsubhrd_lines, "must not be negative");
    // With no positions or no observations there is no record, so its columns are not tested:
    // NO_POSITIONS 0 with NO_DATA_COLUMNS 0 passes. Negative counts have stopped above, so only 0
    // returns here.
    if (config.ndatpos <= 0 || config.nlines <= 0) return;
    if (config.mxcol < 1) bad("NO_DATA_COLUMNS", config.mxcol, "must be at least 1");
    // Any other quantity read outside the record is missing and has its
    // rules; a day or hour without a value would be written as the flag.
    const std::string within = "must name a raw column from 1 to " + std::to_string(config.mxcol);
    for (const metadata_keys::quantity q :
         {metadata_keys::quantity::day, metadata_keys::quantity::hour}) {
        const metadata_keys::quantity_row& r = metadata_keys::row_of(q);
        const int col = config.col(r.id);
        // A column of absent_col passes without the range test. For others, with NO_DATA_COLUMNS
        // 8, column 8 passes and column 9 stops the run.
        if (col != absent_col && (col < 1 || col > config.mxcol)) bad(r.key, col, within);
    }
}

void check_gmt_offset(const text_reader& meta, const met_config& config)
{
    const double offset = config.timeoffset;
    // Both ends pass, and a NaN fails both comparisons and stops the run.
    if (offset >= -24.0 && offset <= 24.0) return;
    stop_with_error("metadata file " + quoted_text(meta.path()) + ": GMT-LOCAL_TIME " +
                    shortest_text(offset) +
                    " is outside -24 to 24 hours; give the hours of GMT minus local time");
}

namespace {

// The first site value beyond its limit, or nullptr.
const char* site_value_out_of_range(double lat, double mlong, double& value, double& limit)
{
    // The negated test makes a NaN count as out of range, which fabs(lat) > 90.0 would let
    // through. Latitude comes first, so when both values are wrong only the latitude is reported.
    if (!(std::fabs(lat) <= 90.0)) {
        value = lat;
        limit = 90.0;
        return "latitude";
    }
    // Longitudes may be counted from -180 to 180 or from 0 to 360, and both fit: -75 and 285 pass,
    // 361 does not.
    if (!(std::fabs(mlong) <= 360.0)) {
        value = mlong;
        limit = 360.0;
        return "longitude";
    }
    return nullptr;
}

std::string outside(const char* what, double value, double limit)
{
    // The limit is written twice, the first time behind a minus sign, so it must be given as a
    // positive number: 90 makes the range -90 to 90.
    return std::string(what) + " " + shortest_text(value) + " is outside -" + shortest_text(limit) +
           " to " + shortest_text(limit) + " degrees";
}

}  // namespace

void check_metadata_site(const text_reader& meta, const met_config& config)
{
    double value = 0.0, limit = 0.0;
    const char* what = site_value_out_of_range(config.lat, config.mlong, value, limit);
    // value and limit are set only when a name comes back, so they mean nothing before this
    // return.
    if (what == nullptr) return;
    stop_with_error("metadata file " + quoted_text(meta.path()) + ": the site " +
                    outside(what, value, limit) + "; correct the site keys");
}

void check_position_site(const text_reader& raw, const position_site& site)
{
    double value = 0.0, limit = 0.0;
    const char* what = site_value_out_of_range(site.lat, site.mlong, value, limit);
    if (what == nullptr) return;
    // The station number is part of the message because the raw file can hold many positions, each
    // with its own site line.
    stop_with_error(raw.label() + " " + quoted_text(raw.path()) + ", station " +
                    std::to_string(site.station) + ": the site " + outside(what, value, limit) +
                    "; correct the site line of the position");
}

void warn_first_position_count(diagnostics& diag, const text_reader& raw, const met_config& config,
                               int count, long end_line, int header_lines, bool has_header)
{
    if (config.ndatpos <= 0) return;
    const int nlines = config.nlines;
    // Without position headers the records of all positions follow one
    // another to the end of the file.
    const long long records = static_cast<long long>(nlines) * config.ndatpos;
    if (!has_header && nlines > 0 && count > records) {
        diag.warn(raw.path(), header_lines + records + 1,
                  "the file holds " + std::to_string(count) +
                      " lines after its header, NO_POSITIONS times NO_OBSERVATIONS is " +
                      std::to_string(records) + "; the lines from this one on are not read");
        return;
    }
    if (count >= nlines) return;
    const bool ended_by_line = end_line > header_lines + count;
    std::string text = has_header ? "the first position holds " : "the file holds ";
    text += std::to_string(count) + (count == 1 ? " record" : " records") +
            (has_header ? "" : " after its header") + ", NO_OBSERVATIONS is " +
            std::to_string(nlines) + "; every position is read as " + std::to_string(count) +
            " records";
    if (has_header && ended_by_line) {
        text += ": this line is blank or does not begin with a number, and ends the records";
    }
    diag.warn(raw.path(), ended_by_line ? end_line : 0, text);
}

void warn_site_differs(diagnostics& diag, const text_reader& raw, const met_config& config,
                       long site_line, const position_site& site)
{
    // Both 0: the metadata gives no site.
    if (config.lat == 0.0 && config.mlong == 0.0) return;
    // Both coordinates must agree within this: 45.12 against 45.125 is silent, 45.12 against 45.14
    // warns.
    constexpr double tolerance = 0.01;  // degrees
    if (std::fabs(site.lat - config.lat) <= tolerance &&
        std::fabs(site.mlong - config.mlong) <= tolerance) {
        return;
    }
    diag.warn(raw.path(), site_line,
              "the site line gives latitude " + degrees_text(site.lat) + ", longitude " +
                  degrees_text(site.mlong) + ", the metadata file " + degrees_text(config.lat) +
                  ", " + degrees_text(config.mlong) + "; the site line is used");
}

}  // namespace zarbet
