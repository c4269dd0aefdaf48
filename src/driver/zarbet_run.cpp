#include "driver/zarbet_run.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "common/fixed_edit.hpp"
#include "common/met_global.hpp"
#include "common/met_table.hpp"
#include "common/position_site.hpp"
#include "common/provenance.hpp"
#include "common/run_files.hpp"
#include "common/run_stop.hpp"
#include "driver/clock_check.hpp"
#include "driver/file_lock.hpp"
#include "driver/options.hpp"
#include "driver/output_target.hpp"
#include "driver/progress.hpp"
#include "driver/run_checks.hpp"
#include "driver/stop_signals.hpp"
#include "ingest/read_met.hpp"
#include "metadata/datatrans.hpp"
#include "output/met_out.hpp"
#include "output/provenance_out.hpp"
#include "radiation/completion.hpp"
#include "report/quick_look.hpp"
#include "report/report_page.hpp"

namespace zarbet {

namespace {

constexpr std::string_view default_control = "weather.inp";
constexpr std::string_view log_name = "met_inferred.out";

std::string_view without_trailing_blanks(std::string_view s)
{
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

// A name field of the control file: the line without trailing blanks. A
// longer name than the field holds stops the run, for a cut name could
// name another file.
std::string read_name_line(text_reader& control, std::string_view what)
{
    std::string_view line;
    if (!control.read_line(line)) control.fail_at_end(what, "a file name");
    const std::string_view name = without_trailing_blanks(line);
    if (name.size() > name_field_len) {
        control.fail(what, "a file name of at most 512 characters", name);
    }
    return std::string(name);
}

std::string control_file_name(const command_line& cl)
{
    if (!cl.control) return std::string(default_control);
    const std::string_view name = without_trailing_blanks(*cl.control);
    if (name.empty()) return std::string(default_control);
    if (name.size() > name_field_len) {
        stop_with_error("the control file name on the command line has " +
                        std::to_string(name.size()) +
                        " characters, more than 512; give a shorter name or path");
    }
    return std::string(name);
}

// The three-line message of a file that cannot be opened: the text with the
// error number in 3 characters, a blank line, then the name as stored. One
// line on standard error names the file's role, its name and the reason.
[[noreturn]] void stop_open_failure(std::string_view text, int err, std::string_view name,
                                    std::string_view role, bool pad_name = true)
{
    line_buffer b;
    b.text(text).i(3, err).newline().newline();
    std::string msg(b.view());
    msg.append(name);
    if (pad_name && name.size() < name_field_len) msg.append(name_field_len - name.size(), ' ');
    msg.push_back('\n');
    std::string reason = "zarbet: cannot open the " + std::string(role) + " '" + std::string(name) +
                         "': " + std::strerror(err > 0 ? err : EIO);
    throw run_stop(std::move(msg), std::move(reason));
}

template <class File>
void open_or_stop(File& file, std::string_view text, const std::string& name, std::string_view role)
{
    if (const int err = file.open(); err != 0) stop_open_failure(text, err, name, role);
}

// The header-line counts of the metadata file.
struct header_counts {
    int nhrd_lines = 0, nsubhrd_lines = 0;
};

control_values read_control_file(const std::string& name)
{
    text_reader control("control file", name);
    open_or_stop(control, " Error opening weather input file, error=", name, "control file");
    control_values cv;
    read_control(control, cv);
    check_albedo(cv.albedo_talmo, name);
    return cv;
}

header_counts translate_metadata(const std::string& name)
{
    text_reader meta("metadata file", name);
    open_or_stop(meta, " Error opening meta_file_name, error=", name, "metadata file");
    header_counts h;
    datatrans(h.nhrd_lines, h.nsubhrd_lines, meta);
    check_sizes(meta, h.nhrd_lines, h.nsubhrd_lines);
    if (h.nsubhrd_lines == 0 && met_global.ndatpos > 0) check_metadata_site(meta);
    return h;
}

// The log is opened without emptying it, locked against a second run
// writing it, and only then emptied.
void open_log(text_writer& log, bool named_by_option)
{
    const std::string& name = log.path();
    const auto fail = [&name](int err) {
        stop_open_failure(" Error opening the log file " + name + ", error=", err, name, "log file",
                          false);
    };
    if (const int err = log.open(open_mode::keep); err != 0) fail(err);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(name, ec)) return;
    if (try_lock_file(log.file()) == lock_status::busy) {
        log.abandon();
        if (named_by_option) {
            stop_with_error("another zarbet run is writing the log file '" + name +
                            "'; give each run its own --log file");
        }
        stop_with_error("another zarbet run is writing the log file '" + name +
                        "' in this folder; run each zarbet in its own folder or give each its "
                        "own --log file");
    }
    if (const int err = empty_file(log.file()); err != 0) fail(err);
}

// A file named by an option, opened to be written beside its final name.
void open_option_output(std::optional<output_target>& target,
                        const std::optional<std::string>& name, std::string_view option)
{
    if (!name) return;
    target.emplace(*name, random_temp_name, "file named by " + std::string(option));
    if (const int err = target->open(); err != 0) {
        stop_with_error("cannot write the file '" + *name + "' named by " + std::string(option) +
                        ": " + std::generic_category().message(err));
    }
}

// What a read error in the raw file most often comes from: the metadata
// keys that give the file its shape.
std::string shape_hint(const std::string& meta_name, const header_counts& h)
{
    return "the raw file's shape is set by the metadata file '" + meta_name + "': NHRD_LINES " +
           std::to_string(h.nhrd_lines) + ", NSUBHRD_LINES " + std::to_string(h.nsubhrd_lines) +
           ", NO_DATA_COLUMNS " + std::to_string(met_global.mxcol) + ", NO_OBSERVATIONS " +
           std::to_string(met_global.nlines);
}

// The file header precedes the first data position only.
void skip_file_header(text_reader& raw, const header_counts& h)
{
    if (h.nhrd_lines == 0 || h.nhrd_lines <= h.nsubhrd_lines) return;
    std::string_view line;
    for (int i = 0; i < h.nhrd_lines - h.nsubhrd_lines; ++i) {
        if (!raw.read_line(line)) raw.fail_at_end("file header", "a header line");
    }
}

// What the count of the first position found, reported once that position
// has been read, so that a stop while reading it comes alone.
struct first_count {
    int count = 0;
    int nlines = 0;     // NO_OBSERVATIONS
    long end_line = 0;  // the last line the count read
};

// Sizes the table from the first position's records and leaves the raw
// file at the header of the first position.
met_table size_table(text_reader& raw, const header_counts& h, first_count& first)
{
    const int count = count_first_position(raw, h.nhrd_lines, h.nsubhrd_lines);
    first = {count, met_global.nlines, raw.line_number()};
    if (count < met_global.nlines) met_global.nlines = count;
    raw.rewind();
    met_table met(met_global.nlines);
    skip_file_header(raw, h);
    return met;
}

// Warnings about the first position: its record count, and its site line
// (which follows the file header) against the metadata's site.
void warn_first_position(const text_reader& raw, const header_counts& h, const first_count& first,
                         const position_site& site)
{
    warn_first_position_count(raw, first.count, first.nlines, first.end_line,
                              std::max(h.nhrd_lines, h.nsubhrd_lines), h.nsubhrd_lines > 0);
    if (h.nsubhrd_lines <= 0) return;
    const int file_header = h.nhrd_lines > h.nsubhrd_lines ? h.nhrd_lines - h.nsubhrd_lines : 0;
    warn_site_differs(raw, file_header + 1, site);
}

// The positions before the range are read past as a whole run consumes
// them, so that the range starts where it would; those after it are not read.
void run_positions(const position_range& range, const header_counts& h, const first_count& first,
                   double t_rain_snow, met_table& met, prov_table& codes, run_files& files,
                   quick_look* report, progress_line& progress, clock_check& clock)
{
    for (int pos = 1; pos < range.first; ++pos) {
        stop_if_signalled();
        position_site site;
        read_past_met(h.nsubhrd_lines, files, site);
        check_position_site(*files.raw, site);
        if (pos == 1) warn_first_position(*files.raw, h, first, site);
        read_past_block(files, site);
    }
    for (int pos = range.first; pos <= range.last; ++pos) {
        stop_if_signalled();
        position_site site;
        if (report != nullptr) report->begin_position(pos, *files.log);
        met.fill(met_global.mflag);
        codes.fill(prov::missing);
        read_met(h.nsubhrd_lines, t_rain_snow, met, files, site, codes);
        check_position_site(*files.raw, site);
        if (pos == 1) warn_first_position(*files.raw, h, first, site);
        clock.before_completion(met, met_global.nlines);
        complete_radiation(met_global.nlines, met, site, codes);
        clock.after_completion(met, met_global.nlines, site);
        met_out(met_global.nlines, met, files, site, codes);
        if (report != nullptr) report->end_position(*files.log);
        progress.position_done(pos - range.first + 1,
                               static_cast<long long>(pos - range.first + 1) * met_global.nlines);
    }
}

void run(const command_line& cl)
{
    const std::string control_name = control_file_name(cl);
    control_values cv = read_control_file(control_name);
    if (cl.output) cv.output1 = *cl.output;
    const std::string log_path = cl.log ? *cl.log : std::string(log_name);
    met_global.infer_test = cv.infer_test;
    met_global.albedo_talmo = cv.albedo_talmo;
    const header_counts h = translate_metadata(cv.meta_file_name);
    const position_range range = resolve_positions(cl.positions, met_global.ndatpos);
    // The run is timed from here: sizing the table reads the raw file once.
    progress_line progress(!met_global.warnings.quiet,
                           range.empty() ? 0 : range.last - range.first + 1);

    // The files that stay open for the whole run; nothing is written before
    // every name has been checked.
    text_reader raw("raw met file", cv.met_file_name);
    open_or_stop(raw, " Error opening met input file, error=", cv.met_file_name, "raw met file");
    raw.set_hint(shape_hint(cv.meta_file_name, h));
    const bool continues = met_global.infer_test == 1;
    const run_names names{control_name,
                          cv.meta_file_name,
                          cv.met_file_name,
                          continues ? cv.initmet_file : std::string(),
                          log_path,
                          cv.output1,
                          cl.log.has_value(),
                          cl.output.has_value(),
                          cl.positions.how != position_request::kind::all};
    check_distinct_files(names);
    check_option_outputs(names, {{"--provenance", cl.provenance.value_or(std::string())},
                                 {"--summary", cl.summary.value_or(std::string())},
                                 {"--report", cl.report.value_or(std::string())}});
    text_writer log("log file", log_path);
    open_log(log, cl.log.has_value());
    output_target output(cv.output1);
    open_or_stop(output, " Error opening output1, error=", cv.output1, "output file");
    std::optional<text_reader> initmet;
    if (continues) {
        initmet.emplace("initmet file", cv.initmet_file);
        open_or_stop(*initmet, " Error opening initmet_file, error=", cv.initmet_file,
                     "initmet file");
    }

    // The provenance and summary files are written like the met file.
    std::optional<output_target> provenance_file, summary_file;
    open_option_output(provenance_file, cl.provenance, "--provenance");
    open_option_output(summary_file, cl.summary, "--summary");
    // The quick-look page sees every block written, with its log messages.
    std::optional<output_target> report_file;
    open_option_output(report_file, cl.report, "--report");
    std::optional<quick_look> report;
    if (report_file) report.emplace(cl.report_stations.value_or(50));

    first_count first;
    met_table met = size_table(raw, h, first);
    prov_table codes(met.rows());
    // The CSV header rows come from the part of a split run that holds the
    // first position, so that the parts put one after another are the whole.
    const bool csv_header = range.first == 1 && (!range.empty() || met_global.ndatpos <= 0);
    provenance_out sink(provenance_file ? &provenance_file->writer() : nullptr, csv_header);
    run_files files{&raw, &log, &output.writer(), initmet ? &*initmet : nullptr};
    if (report) files.tap = &*report;
    // Codes are counted for the summary unless nothing asks for them.
    if (provenance_file || summary_file || !cl.quiet) files.provenance = &sink;
    clock_check clock(cv.met_file_name);
    run_positions(range, h, first, cv.t_rain_snow, met, codes, files, report ? &*report : nullptr,
                  progress, clock);
    progress.clear();
    clock.end_of_run();
    if (summary_file) write_summary_csv(sink.blocks(), summary_file->writer(), csv_header);
    if (report) {
        write_report_page(report_file->writer(), *report,
                          {cv.output1, log_path, met_global.timstep});
    }

    // The output is put in place while the log is still locked; the log's
    // buffer is written first, so that a signal after the rename (the
    // output is complete) no longer stops the run. The files of the options
    // go first: when one of them cannot be written, nothing is replaced.
    log.flush();
    if (provenance_file) provenance_file->commit();
    if (summary_file) summary_file->commit();
    if (report_file) report_file->commit();
    output.commit();
    log.close();
    // Notices of an empty output: after it is in place, so that --strict
    // passes them; -q drops them as it drops the warnings.
    const bool notices = !cl.quiet;
    if (notices && met_global.ndatpos <= 0) {
        std::fputs("zarbet: warning: no data position was processed; the output file is empty\n",
                   stderr);
    } else if (notices && range.empty()) {
        // A shard of more shards than positions.
        std::fprintf(stderr,
                     "zarbet: warning: shard %d/%d holds none of the %d data positions; the "
                     "output file is empty\n",
                     cl.positions.a, cl.positions.b, met_global.ndatpos);
    }
    if (!cl.quiet) {
        const std::string summary = summary_text(sink.blocks());
        std::fwrite(summary.data(), 1, summary.size(), stderr);
    }
}

}  // namespace

void read_control(text_reader& control, control_values& cv)
{
    cv.meta_file_name = read_name_line(control, "metadata file name");
    cv.met_file_name = read_name_line(control, "raw met file name");
    cv.output1 = read_name_line(control, "output file name");
    control.read_ints(&cv.infer_test, 1, "initmet switch");
    if (cv.infer_test == 1) cv.initmet_file = read_name_line(control, "initmet file name");
    double v[2] = {0.0, 0.0};
    control.read_reals(v, 2, "ground albedo and rain/snow threshold");
    cv.albedo_talmo = v[0];
    cv.t_rain_snow = v[1];
}

int count_first_position(text_reader& raw, int nhrd_lines, int nsubhrd_lines)
{
    skip_file_header(raw, {nhrd_lines, nsubhrd_lines});
    std::string_view line;
    if (nsubhrd_lines == 0) {
        int n = 0;
        while (raw.read_line(line)) ++n;
        return n > 0 ? n : 1;
    }
    for (int i = 0; i < nsubhrd_lines; ++i) {
        if (!raw.read_line(line)) return 0;
    }
    int n = 0;
    while (raw.read_line(line)) {
        const std::size_t first = line.find_first_not_of(' ');
        if (first == std::string_view::npos) break;
        const char c = line[first];
        if (c < '-' || c > '9') break;
        ++n;
    }
    return n;
}

int zarbet_main(int argc, char** argv)
{
    try {
        const command_line cl = parse_command_line(argc, argv);
        if (cl.help) {
            console_write(help_text());
            return 0;
        }
        if (cl.version) {
            console_write("zarbet " ZARBET_VERSION "\n");
            return 0;
        }
        met_global.warnings.quiet = cl.quiet;
        met_global.warnings.strict = cl.strict;
        install_stop_signals();
        run(cl);
        return 0;
    } catch (const run_stop& stop) {
        console_write(stop.stdout_text());
        if (!stop.stderr_text().empty()) {
            std::fputs(stop.stderr_text().c_str(), stderr);
            std::fputc('\n', stderr);
        }
        return stop.exit_status();
    } catch (const std::bad_alloc&) {
        std::fputs("zarbet: out of memory\n", stderr);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zarbet: %s\n", e.what());
    }
    return 1;
}

}  // namespace zarbet
