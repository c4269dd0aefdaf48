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
#include "driver/first_position.hpp"
#include "driver/open_files.hpp"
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
    check_gmt_offset(meta);
    if (h.nsubhrd_lines == 0 && met_global.ndatpos > 0) check_metadata_site(meta);
    return h;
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
        if (report != nullptr) report->before_completion(met, met_global.nlines, codes);
        complete_radiation(met_global.nlines, met, site, codes);
        clock.after_completion(met, met_global.nlines, site);
        met_out(met_global.nlines, met, files, site, codes);
        if (report != nullptr) report->end_position(*files.log);
        progress.position_done(pos - range.first + 1,
                               static_cast<long long>(pos - range.first + 1) * met_global.nlines);
    }
}

// What the control file, the metadata and the command line make of a run.
struct run_plan {
    std::string control_name;
    control_values cv;
    std::string log_path;
    header_counts h;
    position_range range;
};

run_plan plan_run(const command_line& cl)
{
    run_plan p;
    p.control_name = control_file_name(cl);
    p.cv = read_control_file(p.control_name);
    if (cl.output) p.cv.output1 = *cl.output;
    p.log_path = cl.log ? *cl.log : std::string(log_name);
    met_global.infer_test = p.cv.infer_test;
    met_global.albedo_talmo = p.cv.albedo_talmo;
    p.h = translate_metadata(p.cv.meta_file_name);
    p.range = resolve_positions(cl.positions, met_global.ndatpos);
    return p;
}

// Nothing is written before every name has been checked.
void check_names(const run_plan& p, const command_line& cl)
{
    const bool continues = met_global.infer_test == 1;
    const run_names names{p.control_name,
                          p.cv.meta_file_name,
                          p.cv.met_file_name,
                          continues ? p.cv.initmet_file : std::string(),
                          p.log_path,
                          p.cv.output1,
                          cl.log.has_value(),
                          cl.output.has_value(),
                          cl.positions.how != position_request::kind::all};
    check_distinct_files(names);
    check_option_outputs(names, {{"--provenance", cl.provenance.value_or(std::string())},
                                 {"--summary", cl.summary.value_or(std::string())},
                                 {"--report", cl.report.value_or(std::string())}});
}

// The files the run writes, and the earlier file it continues, opened in
// the described order after the raw file; the files of the options after
// them, written like the met file.
struct run_outputs {
    text_writer log;
    output_target output;
    std::optional<text_reader> initmet;
    std::optional<output_target> provenance, summary, report;

    run_outputs(const run_plan& p, const command_line& cl)
        : log("log file", p.log_path), output(p.cv.output1)
    {
        open_log(log, cl.log.has_value());
        open_or_stop(output, " Error opening output1, error=", p.cv.output1, "output file");
        if (met_global.infer_test == 1) {
            initmet.emplace("initmet file", p.cv.initmet_file);
            open_or_stop(*initmet, " Error opening initmet_file, error=", p.cv.initmet_file,
                         "initmet file");
        }
        open_option_output(provenance, cl.provenance, "--provenance");
        open_option_output(summary, cl.summary, "--summary");
        open_option_output(report, cl.report, "--report");
    }

    // The output is put in place while the log is still locked; the log's
    // buffer is written first, so that a signal after the rename (the
    // output is complete) no longer stops the run. The files of the options
    // go first: when one of them cannot be written, nothing is replaced.
    void commit()
    {
        log.flush();
        if (provenance) provenance->commit();
        if (summary) summary->commit();
        if (report) report->commit();
        output.commit();
        log.close();
    }
};

// Notices of an empty output, after it is in place, so that --strict passes
// them (-q drops them as it drops the warnings); then the run summary.
void tell_end_of_run(const command_line& cl, const position_range& range, provenance_out& sink)
{
    if (cl.quiet) return;
    if (met_global.ndatpos <= 0) {
        std::fputs("zarbet: warning: no data position was processed; the output file is empty\n",
                   stderr);
    } else if (range.empty()) {
        // A shard of more shards than positions.
        std::fprintf(stderr,
                     "zarbet: warning: shard %d/%d holds none of the %d data positions; the "
                     "output file is empty\n",
                     cl.positions.a, cl.positions.b, met_global.ndatpos);
    }
    const std::string summary = summary_text(sink.blocks());
    std::fwrite(summary.data(), 1, summary.size(), stderr);
}

// The page lists the warnings of each position: while it is collected, the
// warnings go to it too.
class capture_scope {
public:
    explicit capture_scope(warning_capture* c) noexcept { met_global.warnings.capture = c; }
    capture_scope(const capture_scope&) = delete;
    capture_scope& operator=(const capture_scope&) = delete;
    ~capture_scope() { met_global.warnings.capture = nullptr; }
};

void run(const command_line& cl)
{
    // The quick-look page sees every block written, with its log messages
    // and warnings.
    std::optional<quick_look> report;
    if (cl.report) report.emplace(cl.report_stations.value_or(50));
    const capture_scope capture(report ? &*report : nullptr);
    const run_plan p = plan_run(cl);
    if (report) report->set_time_step(met_global.timstep);
    const position_range& range = p.range;
    // The run is timed from here: sizing the table reads the raw file once.
    progress_line progress(!met_global.warnings.quiet,
                           range.empty() ? 0 : range.last - range.first + 1);

    text_reader raw("raw met file", p.cv.met_file_name);
    open_or_stop(raw, " Error opening met input file, error=", p.cv.met_file_name, "raw met file");
    raw.set_hint(shape_hint(p.cv.meta_file_name, p.h));
    check_names(p, cl);
    run_outputs out(p, cl);

    first_count first;
    met_table met = size_table(raw, p.h, first);
    prov_table codes(met.rows());
    // The CSV header rows come from the part of a split run that holds the
    // first position, so that the parts put one after another are the whole.
    const bool csv_header = range.first == 1 && (!range.empty() || met_global.ndatpos <= 0);
    provenance_out sink(out.provenance ? &out.provenance->writer() : nullptr, csv_header);
    run_files files{&raw, &out.log, &out.output.writer(), out.initmet ? &*out.initmet : nullptr};
    if (report) {
        files.tap = &*report;
        files.replaced = &*report;
    }
    // Codes are counted for the summary unless nothing asks for them.
    if (out.provenance || out.summary || !cl.quiet) files.provenance = &sink;
    clock_check clock(p.cv.met_file_name);
    run_positions(range, p.h, first, p.cv.t_rain_snow, met, codes, files,
                  report ? &*report : nullptr, progress, clock);
    progress.clear();
    clock.end_of_run();
    if (out.summary) write_summary_csv(sink.blocks(), out.summary->writer(), csv_header);
    if (report) {
        write_report_page(out.report->writer(), *report,
                          {p.cv.output1, p.log_path, met_global.timstep, met_global.timeoffset});
    }
    out.commit();
    tell_end_of_run(cl, range, sink);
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
