#include "driver/zarbet_run.hpp"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <filesystem>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "common/diagnostics.hpp"
#include "common/file_sync.hpp"
#include "common/fixed_edit.hpp"
#include "common/guarded_main.hpp"
#include "common/met_config.hpp"
#include "common/met_table.hpp"
#include "common/position_site.hpp"
#include "common/provenance.hpp"
#include "common/run_files.hpp"
#include "common/run_stop.hpp"
#include "common/stop_flag.hpp"
#include "common/stop_signals.hpp"
#include "common/text.hpp"
#include "driver/first_position.hpp"
#include "driver/machine_memory.hpp"
#include "driver/open_files.hpp"
#include "driver/options.hpp"
#include "driver/position_threads.hpp"
#include "driver/progress.hpp"
#include "driver/run_checks.hpp"
#include "files/file_names.hpp"
#include "files/name_claims.hpp"
#include "files/output_target.hpp"
#include "files/std_streams.hpp"
#include "ingest/clock_check.hpp"
#include "ingest/read_met.hpp"
#include "metadata/datatrans.hpp"
#include "output/met_block.hpp"
#include "output/met_out.hpp"
#include "output/netcdf_file.hpp"
#include "output/netcdf_out.hpp"
#include "output/provenance_out.hpp"
#include "radiation/completion.hpp"
#include "report/quick_look.hpp"
#include "report/report_page.hpp"

namespace zarbet {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view default_control = "weather.inp";
constexpr std::string_view log_name = "met_inferred.out";

// A name field of the control file: the line without trailing blanks. A
// longer name than the field holds stops the run, for a cut name could
// name another file.
std::string read_name_line(text_reader& control, std::string_view what)
{
    std::string_view line;
    if (!control.read_line(line)) control.fail_at_end(what, "a file name");
    const std::string_view name = without_trailing_spaces(line);
    if (name.size() > name_field_len) {
        control.fail(what, "a file name of at most 512 characters", name);
    }
    return std::string(name);
}

std::string control_file_name(const command_line& cl)
{
    if (!cl.control) return std::string(default_control);
    const std::string_view name = without_trailing_spaces(*cl.control);
    if (name.empty()) return std::string(default_control);
    if (name.size() > name_field_len) {
        stop_with_error("the control file name on the command line has " +
                        std::to_string(name.size()) +
                        " characters, more than 512; give a shorter name or path");
    }
    return std::string(name);
}

control_values read_control_file(const std::string& name, const stop_flag& stop)
{
    text_reader control("control file", name);
    control.watch(stop);
    open_or_stop(control, " Error opening weather input file, error=", name, "control file");
    control_values cv;
    read_control(control, cv);
    check_albedo(cv.albedo_talmo, name);
    return cv;
}

met_config translate_metadata(const std::string& name, header_counts& h, const stop_flag& stop,
                              diagnostics& diag)
{
    text_reader meta("metadata file", name);
    meta.watch(stop);
    open_or_stop(meta, " Error opening meta_file_name, error=", name, "metadata file");
    const met_config g = datatrans(h.nhrd_lines, h.nsubhrd_lines, meta, diag);
    check_sizes(meta, g, h.nhrd_lines, h.nsubhrd_lines);
    check_gmt_offset(meta, g);
    if (h.nsubhrd_lines == 0 && g.ndatpos > 0) check_metadata_site(meta, g);
    return g;
}

// What a read error in the raw file most often comes from: the metadata
// keys that give the file its shape.
std::string shape_hint(const std::string& meta_name, const met_config& g, const header_counts& h)
{
    return "the raw file's shape is set by the metadata file '" + meta_name + "': NHRD_LINES " +
           std::to_string(h.nhrd_lines) + ", NSUBHRD_LINES " + std::to_string(h.nsubhrd_lines) +
           ", NO_DATA_COLUMNS " + std::to_string(g.mxcol) + ", NO_OBSERVATIONS " +
           std::to_string(g.nlines);
}

// What the loop over the data positions works with; the run owns all of it.
struct position_pass {
    const met_config& g;
    const header_counts& h;
    const first_count& first;
    double t_rain_snow;
    const stop_flag& stop;
    diagnostics& diag;
    run_files& files;
    quick_look* report;
    progress_line& progress;
    clock_check& clock;
};

// Where a position is computed: the run's own files and checks, or a
// worker's.
struct position_place {
    run_files& files;
    diagnostics& diag;
    clock_check& clock;
    quick_look* report;
    // On a worker for a run with a page: the short-wave values read, kept
    // for the page.
    quick_look::short_wave_read* short_wave = nullptr;
};

// One data position from its raw records to its block of the met file.
void compute_position(const position_pass& p, const position_place& at, int pos, met_table& met,
                      prov_table& codes, position_site& site)
{
    run_files& files = at.files;
    const int nlines = met.rows();
    if (at.report != nullptr) at.report->begin_position(pos, *files.log);
    met.fill(p.g.mflag);
    codes.fill(prov::missing);
    read_met(p.g, p.h.nsubhrd_lines, p.t_rain_snow, met, files, site, codes, at.diag);
    check_position_site(*files.raw, site);
    if (pos == 1) warn_first_position(at.diag, *files.raw, p.g, p.h, p.first, site);
    at.clock.before_completion(met, nlines);
    if (at.report != nullptr) at.report->before_completion(met, nlines, codes);
    if (at.short_wave != nullptr) quick_look::read_short_wave(met, nlines, codes, *at.short_wave);
    complete_radiation(p.g, nlines, met, site, codes);
    at.clock.after_completion(met, nlines, site);
    met_out(p.g, nlines, met, files, site, codes, at.diag);
    if (at.report != nullptr) at.report->end_position(*files.log);
}

void positions_done(const position_pass& p, const position_range& range, int pos, int nlines)
{
    p.progress.position_done(pos - range.first + 1,
                             static_cast<long long>(pos - range.first + 1) * nlines);
}

// Positions from on, on the run's thread.
void run_positions_from(const position_pass& p, const position_range& range, int from,
                        met_table& met, prov_table& codes)
{
    const position_place here{p.files, p.diag, p.clock, p.report};
    for (int pos = from; pos <= range.last; ++pos) {
        p.stop.stop_if_raised();
        position_site site;
        compute_position(p, here, pos, met, codes, site);
        positions_done(p, range, pos, met.rows());
    }
}

// The raw values that ingestion replaced, kept for the page.
struct replacement_record final : public replacement_tap {
    struct value {
        int row;
        met_col col;
        double raw;
    };
    std::vector<value> values;
    void replaced(int row, met_col col, double raw) override { values.push_back({row, col, raw}); }
};

// One data position in flight: its raw text, and what its computation made
// for the writer to write.
struct position_slot {
    std::vector<char> raw;  // its lines, and the line after them
    long long offset = 0;   // where they start in the raw file
    long first_line = 0;    // the line before them
    // Its table and codes, kept for the writer only when it continues an
    // earlier block or a page is made; its block of the met file,
    // provenance rows and counts unless it continues.
    met_table met;
    prov_table codes;
    position_site site;
    std::string out, log, provenance;
    block_counts counts;
    netcdf_block netcdf;
    std::vector<held_warning> warnings;
    std::vector<std::string> mismatches;  // of its clock with the sun
    // For the page: the raw values replaced and the short-wave values read.
    std::vector<replacement_record::value> replaced;
    quick_look::short_wave_read short_wave;
};

// Where the run's thread writes what the workers made: the met file, and
// the provenance sink when the blocks go to it (with its CSV rows when the
// provenance file is written).
struct threaded_outputs {
    text_writer& met_text;
    provenance_out* sink;
    bool csv_rows;
    netcdf_out* netcdf;
};

// A worker's own files and checks: its raw text read from memory, its log,
// met block and provenance rows written there, its warnings held.
struct position_worker {
    text_reader raw;
    text_writer log{"log file", {}}, out{"output file", {}}, csv{"provenance file", {}};
    std::vector<held_warning> held;
    std::vector<std::string> mismatches;
    diagnostics diag;
    clock_check clock;
    met_writer met_file;
    provenance_out sink;
    netcdf_columns netcdf;
    record_fanout blocks;
    replacement_record replaced;
    met_table met;
    prov_table codes;
    run_files files;

    position_worker(const position_pass& p, const threaded_outputs& to, int nlines, bool continues)
        : raw(p.files.raw->label(), p.files.raw->path()),
          diag(p.diag.holding(held)),
          clock(p.files.raw->path(), p.g, nlines, diag, mismatches),
          met_file(out, p.g),
          sink(to.csv_rows ? &csv : nullptr, false),
          netcdf(p.g)
    {
        raw.set_hint(p.files.raw->hint());
        files.raw = &raw;
        files.log = &log;
        if (p.report != nullptr) files.replaced = &replaced;
        // A continued block is written by the run's thread, which reads the
        // earlier file in order.
        if (!continues) {
            blocks.add(met_file);
            if (to.sink != nullptr) blocks.add(sink);
            if (to.netcdf != nullptr) blocks.add(netcdf);
            files.blocks = &blocks;
        }
        // The table is the slot's when the writer needs it after the worker.
        if (!continues && p.report == nullptr) {
            met.resize(nlines);
            codes.resize(nlines);
        }
    }
};

class threaded_positions final : public position_work<position_slot> {
public:
    threaded_positions(const position_pass& p, const threaded_outputs& to, int nlines, int workers)
        : p_(p),
          counted_(to.sink != nullptr),
          netcdf_(to.netcdf != nullptr),
          nlines_(nlines),
          continues_(p.files.initmet != nullptr),
          paged_(p.report != nullptr)
    {
        files_.raw = p.files.raw;
        workers_.reserve(static_cast<std::size_t>(workers));
        for (int w = 0; w < workers; ++w) {
            workers_.push_back(std::make_unique<position_worker>(p, to, nlines, continues_));
        }
    }

    bool read(int /*pos*/, position_slot& s) override
    {
        text_reader& raw = *files_.raw;
        s.offset = raw.offset();
        s.first_line = raw.line_number();
        raw.copy_into(s.raw);
        position_site site;
        read_past_met(p_.g, p_.h.nsubhrd_lines, nlines_, files_, site);
        raw.end_copy(true);
        return true;
    }

    bool compute(int worker, int pos, position_slot& s) override
    {
        position_worker& w = *workers_[static_cast<std::size_t>(worker)];
        // The worker writes into the slot's memory and holds none of its
        // own between positions: no memory is freed and taken again.
        w.held.clear();
        w.mismatches.clear();
        w.replaced.values.clear();
        w.log.open_in_memory(s.log);
        w.out.open_in_memory(s.out);
        w.csv.open_in_memory(s.provenance);
        w.raw.open_text(s.raw, s.first_line);
        // Whatever the computation does, the memory goes back to the slot.
        struct give_back {
            position_worker& w;
            position_slot& s;
            ~give_back()
            {
                w.log.take_text(s.log);
                w.out.take_text(s.out);
                w.csv.take_text(s.provenance);
                w.raw.close_text(s.raw);
            }
        } back{w, s};
        const bool slot_table = continues_ || paged_;
        met_table& met = slot_table ? s.met : w.met;
        prov_table& codes = slot_table ? s.codes : w.codes;
        compute_position(p_, {w.files, w.diag, w.clock, nullptr, paged_ ? &s.short_wave : nullptr},
                         pos, met, codes, s.site);
        if (counted_ && !continues_) s.counts = w.sink.take_last_block();
        // The memory of the slot's earlier block goes to the worker's next.
        if (netcdf_ && !continues_) std::swap(s.netcdf, w.netcdf.block());
        s.warnings.swap(w.held);
        s.mismatches.swap(w.mismatches);
        s.replaced.swap(w.replaced.values);
        return true;
    }

private:
    const position_pass& p_;
    bool counted_;
    bool netcdf_;
    int nlines_;
    bool continues_;
    bool paged_;
    run_files files_;  // the reader's: the raw file only
    std::vector<std::unique_ptr<position_worker>> workers_;
};

// What a worker made of a position, written as the run's thread would have
// written it.
void write_position(const position_pass& p, const threaded_outputs& to, int pos, position_slot& s)
{
    run_files& files = p.files;
    quick_look* const page = p.report;
    if (page != nullptr) page->begin_position(pos, *files.log);
    files.log->write(s.log);
    if (page != nullptr) {
        for (const replacement_record::value& v : s.replaced) page->replaced(v.row, v.col, v.raw);
    }
    p.diag.give_out(s.warnings);
    for (const std::string& m : s.mismatches) p.clock.count_mismatch(m);
    if (page != nullptr) page->take_short_wave(s.short_wave);
    const int nlines = s.met.rows();
    if (files.initmet != nullptr) {
        met_out(p.g, nlines, s.met, files, s.site, s.codes, p.diag);
    } else {
        to.met_text.write(s.out);
        if (to.sink != nullptr) to.sink->add_block(s.counts, s.provenance);
        if (to.netcdf != nullptr) to.netcdf->add_block(s.netcdf);
        if (page != nullptr) send_block(*page, {nlines, p.g.ndatpos, &s.site}, s.met, s.codes);
    }
    if (page != nullptr) page->end_position(*files.log);
}

// The threads that compute and the positions in flight.
struct thread_plan {
    int workers = 1;
    int slots = 1;
};

// Threads beyond the cores compute nothing sooner, and each position in
// flight holds its raw text, its block and perhaps its table: -j is lowered
// to the cores, and the positions in flight to what a quarter of the
// machine's memory holds; either is told on standard error (unless -q).
thread_plan plan_threads(const position_pass& p, int jobs, int count, int nlines)
{
    thread_plan t;
    t.workers = std::min(jobs, count);
    const bool tell = !p.diag.settings().quiet;
    const auto notice = [&p](const std::string& text) {
        p.diag.clear_progress_line();
        const std::string line = "zarbet: warning: " + text + "\n";
        std::fputs(line.c_str(), stderr);
    };
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    if (cores > 0 && jobs > cores) {
        if (tell) {
            notice("-j " + std::to_string(jobs) + " is more than the " + std::to_string(cores) +
                   " cores of this machine; at most " + std::to_string(cores) +
                   " threads compute the positions");
        }
        t.workers = std::min(t.workers, cores);
    }
    const int wanted = std::min(2 * t.workers, count);
    t.slots = wanted;
    const bool continues = p.files.initmet != nullptr;
    const auto rows = static_cast<std::uint64_t>(nlines);
    std::uint64_t slot_bytes = 0;
    if (!continues) slot_bytes += (rows + 3) * (record_width + 1);
    if (continues || p.report != nullptr) {
        slot_bytes += rows * (met_ncol * sizeof(double) + prov_ncol);
    }
    std::error_code ec;
    const std::uintmax_t raw_size = fs::file_size(p.files.raw->path(), ec);
    if (!ec && p.g.ndatpos > 0) slot_bytes += raw_size / static_cast<std::uintmax_t>(p.g.ndatpos);
    const std::uint64_t budget = physical_memory() / 4;
    if (budget > 0 && slot_bytes > 0 && slot_bytes * static_cast<std::uint64_t>(wanted) > budget) {
        t.slots = static_cast<int>(std::max<std::uint64_t>(1, budget / slot_bytes));
        if (tell) {
            const std::uint64_t mib = slot_bytes * static_cast<std::uint64_t>(wanted) >> 20;
            notice(std::to_string(wanted) + " positions in flight would take " +
                   std::to_string(mib) + " MiB, more than a quarter of this machine's memory; " +
                   std::to_string(t.slots) + " are held at a time");
        }
        t.workers = std::min(t.workers, t.slots);
    }
    return t;
}

// The positions of the range on workers threads. A position that cannot be
// read or computed there is read again from the raw file and computed on
// this thread, with those after it: everything before it is written, so
// that the run goes on, or stops, exactly as on one thread.
void run_positions_on_threads(const position_pass& p, const threaded_outputs& to,
                              const position_range& range, int jobs, met_table& met,
                              prov_table& codes)
{
    const int nlines = met.rows();
    const thread_plan plan = plan_threads(p, jobs, range.last - range.first + 1, nlines);
    const int workers = plan.workers;
    const bool continues = p.files.initmet != nullptr;
    std::vector<position_slot> slots(static_cast<std::size_t>(plan.slots));
    for (position_slot& s : slots) {
        if (continues || p.report != nullptr) {
            s.met.resize(nlines);
            s.codes.resize(nlines);
        }
        if (!continues) {
            // A block: its three head lines and its record lines.
            s.out.reserve(static_cast<std::size_t>(nlines + 3) * (record_width + 1));
        }
    }
    threaded_positions work(p, to, nlines, workers);
    position_threads<position_slot> threads(work, slots, range.first, range.last, workers);
    for (int pos = range.first; pos <= range.last; ++pos) {
        p.stop.stop_if_raised();
        position_slot* s = nullptr;
        if (!threads.take(pos, s)) {
            threads.stop();
            p.files.raw->seek(s->offset, s->first_line);
            run_positions_from(p, range, pos, met, codes);
            return;
        }
        write_position(p, to, pos, *s);
        threads.give_back(pos);
        positions_done(p, range, pos, nlines);
    }
}

// The positions before the range are read past as a whole run consumes
// them, so that the range starts where it would; those after it are not read.
// Every position is read as the rows of met.
void run_positions(const position_pass& p, const position_range& range, met_table& met,
                   prov_table& codes, int jobs, const threaded_outputs& to)
{
    run_files& files = p.files;
    const int nlines = met.rows();
    for (int pos = 1; pos < range.first; ++pos) {
        p.stop.stop_if_raised();
        position_site site;
        read_past_met(p.g, p.h.nsubhrd_lines, nlines, files, site);
        check_position_site(*files.raw, site);
        if (pos == 1) warn_first_position(p.diag, *files.raw, p.g, p.h, p.first, site);
        read_past_block(files, site);
    }
    if (jobs > 1 && range.last > range.first) {
        run_positions_on_threads(p, to, range, jobs, met, codes);
        return;
    }
    run_positions_from(p, range, range.first, met, codes);
}

// What the control file, the metadata and the command line make of a run.
struct run_plan {
    std::string control_name;
    control_values cv;
    std::string log_path;
    header_counts h;
    met_config g;
    position_range range;
};

run_plan plan_run(const command_line& cl, const stop_flag& stop, diagnostics& diag)
{
    run_plan p;
    p.control_name = control_file_name(cl);
    p.cv = read_control_file(p.control_name, stop);
    if (cl.output) p.cv.output1 = *cl.output;
    p.log_path = cl.log ? *cl.log : std::string(log_name);
    p.g = translate_metadata(p.cv.meta_file_name, p.h, stop, diag);
    p.g.albedo_talmo = p.cv.albedo_talmo;
    p.range = resolve_positions(cl.positions, p.g.ndatpos);
    return p;
}

// A name of a file the run writes may not be blank, nor hold a line end: a
// control file that names it (as the initmet file of a later run) could
// not be read.
void check_output_name(const std::string& name, const std::string& what)
{
    if (without_trailing_spaces(name).empty()) {
        stop_with_error(what + " is blank; give the name of a file to write");
    }
    if (name.find_first_of("\n\r") != std::string::npos) {
        stop_with_error(what +
                        " holds a line end (a newline or carriage return), which no control "
                        "file can name; give a name without one");
    }
}

// The raw file is read twice: the first position's records are counted,
// then the file is read from its start again.
void check_raw_is_file(const std::string& name)
{
    std::error_code ec;
    const fs::file_status st = fs::status(name, ec);
    if (!fs::is_fifo(st) && !fs::is_socket(st)) return;
    stop_with_error("the raw met file '" + name +
                    "' is a pipe, and zarbet reads the raw file twice (it counts the first "
                    "position's records first); give it as a regular file");
}

// Nothing is written before every name has been checked.
void check_names(const run_plan& p, const command_line& cl)
{
    check_output_name(p.cv.output1, cl.output
                                        ? "the output file name given by --output"
                                        : "the output file name (line 3 of the control file '" +
                                              p.control_name + "')");
    check_output_name(p.log_path, "the log file name given by --log");
    for (const auto& [option, name] :
         {std::pair{"--provenance", &cl.provenance}, std::pair{"--summary", &cl.summary},
          std::pair{"--report", &cl.report}, std::pair{"--netcdf", &cl.netcdf}}) {
        if (*name) check_output_name(**name, std::string("the file name given by ") + option);
    }
    const bool continues = p.cv.infer_test == 1;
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
    const std::initializer_list<option_output> option_files = {
        {"--provenance", cl.provenance.value_or(std::string())},
        {"--summary", cl.summary.value_or(std::string())},
        {"--report", cl.report.value_or(std::string())},
        {"--netcdf", cl.netcdf.value_or(std::string())}};
    check_option_outputs(names, option_files);
    check_failed_log(names, failed_log_name(p.log_path), option_files);
}

// The folders that received a file, synced once each.
void sync_folders(const std::vector<fs::path>& folders)
{
    for (std::size_t i = 0; i < folders.size(); ++i) {
        if (std::find(folders.begin(), folders.begin() + static_cast<std::ptrdiff_t>(i),
                      folders[i]) != folders.begin() + static_cast<std::ptrdiff_t>(i)) {
            continue;
        }
        if (const int err = sync_folder(folders[i]); err != 0) {
            stop_with_error("cannot sync the folder '" + folders[i].string() +
                            "' after its files were put in place: " + std::strerror(err));
        }
    }
}

// The files the run writes, and the earlier file it continues, opened in
// the described order after the raw file; the files of the options after
// them, written like the met file; then the inputs, held against a run
// that would write them.
struct run_outputs {
    run_log log_file;
    output_target output;
    std::optional<text_reader> initmet;
    std::optional<output_target> provenance, summary, report, netcdf;
    // The NetCDF file, which the library writes through the temporary's
    // name.
    struct netcdf_path final : public path_file {
        netcdf_file file;
        explicit netcdf_path(const std::string& shown) : file(shown) {}
        void create(const std::string& path) override { file.create(path); }
        void close() override { file.close(); }
    };
    std::optional<netcdf_path> netcdf_data;
    held_inputs inputs;

    run_outputs(const run_plan& p, const command_line& cl, const stop_flag& stop,
                std::string& stop_note)
        : log_file(p.log_path, cl.log.has_value(), stop_note), output(p.cv.output1)
    {
        log_file.open(stop);
        const bool continues = p.cv.infer_test == 1;
        const bool in_place = continues && same_file(p.cv.output1, p.cv.initmet_file);
        output.watch(stop);
        if (const int err = output.open(in_place); err != 0) {
            stop_open_failure(" Error opening output1, error=", err, p.cv.output1, "output file");
        }
        if (continues) {
            initmet.emplace("initmet file", p.cv.initmet_file);
            initmet->watch(stop);
            open_or_stop(*initmet, " Error opening initmet_file, error=", p.cv.initmet_file,
                         "initmet file");
        }
        open_option_output(provenance, cl.provenance, "--provenance", stop);
        open_option_output(summary, cl.summary, "--summary", stop);
        open_option_output(report, cl.report, "--report", stop);
        if (cl.netcdf) {
            netcdf_data.emplace(*cl.netcdf);
            open_option_output(netcdf, cl.netcdf, "--netcdf", stop, &*netcdf_data);
        }
        inputs.watch(stop);
        inputs.claim(p.control_name, "control file", false);
        inputs.claim(p.cv.meta_file_name, "metadata file", false);
        inputs.claim(p.cv.met_file_name, "raw met file", false);
        if (continues) inputs.claim(p.cv.initmet_file, "initmet file", in_place);
    }
    text_writer& log() noexcept { return log_file.writer(); }
    // The first position begins: a stop from here on keeps the log of the
    // run beside the earlier one.
    void begin() noexcept { log_file.begin(); }

    // Every file is complete and on the disk before the first is put in
    // place: the met file first, then the log, then the files of the
    // options; a signal from the first rename on no longer stops the run.
    // The earlier log stays locked until all are in place: a second run
    // that opened it before the rename still finds it held.
    void commit()
    {
        output.finish();
        log_file.finish();
        for (auto* o : {&provenance, &summary, &report, &netcdf}) {
            if (*o) (*o)->finish();
        }
        std::vector<fs::path> folders;
        const auto put = [&folders](auto& file) {
            const fs::path folder = file.put_in_place(folders.empty());
            if (!folder.empty()) folders.push_back(folder);
        };
        put(output);
        put(log_file);
        for (auto* o : {&provenance, &summary, &report, &netcdf}) {
            if (*o) put(**o);
        }
        sync_folders(folders);
        log_file.close();
    }
};

// Notices of an empty output, after it is in place, so that --strict passes
// them (-q drops them as it drops the warnings); then the run summary and
// the count of the warnings printed.
void tell_end_of_run(const command_line& cl, const met_config& g, const position_range& range,
                     provenance_out& sink, const diagnostics& diag)
{
    if (cl.quiet) return;
    if (g.ndatpos <= 0) {
        std::fputs("zarbet: warning: no data position was processed; the output file is empty\n",
                   stderr);
    } else if (range.empty()) {
        // A shard of more shards than positions.
        std::fprintf(stderr,
                     "zarbet: warning: shard %d/%d holds none of the %d data positions; the "
                     "output file is empty\n",
                     cl.positions.a, cl.positions.b, g.ndatpos);
    }
    const std::string summary = summary_text(sink.blocks()) + diag.count_line();
    std::fwrite(summary.data(), 1, summary.size(), stderr);
}

// When the NetCDF file says it was written: SOURCE_DATE_EPOCH when it is set
// (seconds since 1970), so that a build or a test can make the same file
// again, else now.
long long history_time()
{
    if (const char* e = std::getenv("SOURCE_DATE_EPOCH"); e != nullptr && *e != '\0') {
        long long v = 0;
        const std::string_view s(e);
        const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
        if (r.ec == std::errc() && r.ptr == s.data() + s.size()) return v;
    }
    return static_cast<long long>(std::time(nullptr));
}

// The page lists the warnings of each position: while it is collected, the
// warnings go to it too.
class capture_scope {
public:
    capture_scope(diagnostics& diag, warning_capture* c) noexcept : diag_(diag)
    {
        diag_.set_capture(c);
    }
    capture_scope(const capture_scope&) = delete;
    capture_scope& operator=(const capture_scope&) = delete;
    ~capture_scope() { diag_.set_capture(nullptr); }

private:
    diagnostics& diag_;
};

void run(const command_line& cl, const stop_flag& stop, diagnostics& diag, std::string& stop_note)
{
    // The quick-look page sees every block written, with its log messages
    // and warnings.
    std::optional<quick_look> report;
    if (cl.report) report.emplace(cl.report_stations.value_or(50));
    const capture_scope capture(diag, report ? &*report : nullptr);
    const run_plan p = plan_run(cl, stop, diag);
    const met_config& g = p.g;
    if (report) report->set_time_step(g.timstep);
    const position_range& range = p.range;
    // The run is timed from here: sizing the table reads the raw file once.
    progress_line progress(diag, !diag.settings().quiet,
                           range.empty() ? 0 : range.last - range.first + 1);

    check_raw_is_file(p.cv.met_file_name);
    text_reader raw("raw met file", p.cv.met_file_name);
    raw.watch(stop);
    open_or_stop(raw, " Error opening met input file, error=", p.cv.met_file_name, "raw met file");
    raw.set_hint(shape_hint(p.cv.meta_file_name, g, p.h));
    check_names(p, cl);
    run_outputs out(p, cl, stop, stop_note);

    first_count first;
    met_table met = size_table(raw, g, p.h, first);
    prov_table codes(met.rows());
    // The CSV header rows come from the part of a split run that holds the
    // first position, so that the parts put one after another are the whole.
    const bool csv_header = range.first == 1 && (!range.empty() || g.ndatpos <= 0);
    provenance_out sink(out.provenance ? &out.provenance->writer() : nullptr, csv_header);
    // Every block to the met file, to the codes (counted for the summary
    // unless nothing asks for them) and to the page. On worker threads each
    // worker has a fan-out of its own (position_worker) and the writer
    // hands each sink its position (write_position): a sink added here
    // needs its part there too.
    met_writer met_file(out.output.writer(), g);
    record_fanout blocks;
    blocks.add(met_file);
    const bool counted = out.provenance || out.summary || !cl.quiet;
    if (counted) blocks.add(sink);
    if (report) blocks.add(*report);
    std::optional<netcdf_out> netcdf;
    if (out.netcdf) {
        netcdf.emplace(out.netcdf_data->file, g,
                       netcdf_run_info{history_line(history_time(), cl.invocation), p.control_name,
                                       p.cv.meta_file_name, p.cv.met_file_name, p.cv.output1});
        blocks.add(*netcdf);
    }
    run_files files{&raw, &out.log(), out.initmet ? &*out.initmet : nullptr, &blocks};
    if (report) files.replaced = &*report;
    clock_check clock(p.cv.met_file_name, g, met.rows(), diag);
    out.begin();
    run_positions({g, p.h, first, p.cv.t_rain_snow, stop, diag, files, report ? &*report : nullptr,
                   progress, clock},
                  range, met, codes, cl.jobs,
                  {out.output.writer(), counted ? &sink : nullptr, out.provenance.has_value(),
                   netcdf ? &*netcdf : nullptr});
    progress.clear();
    clock.end_of_run();
    if (out.summary) write_summary_csv(sink.blocks(), out.summary->writer(), csv_header);
    if (report) {
        write_report_page(out.report->writer(), *report,
                          {p.cv.output1, p.log_path, g.timstep, g.timeoffset});
    }
    if (netcdf) netcdf->finish();
    out.commit();
    tell_end_of_run(cl, g, range, sink, diag);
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
    std::string stop_note;
    return guarded_main(
        "zarbet",
        [&] {
            reserve_standard_descriptors();
            const command_line cl = parse_command_line(argc, argv);
            if (cl.help) {
                console_write(help_text());
                return 0;
            }
            if (cl.version) {
                console_write("zarbet " ZARBET_VERSION "\n");
                return 0;
            }
            diagnostics diag({cl.quiet, cl.strict});
            stop_flag stop;
            const stop_signals signals(stop);
            run(cl, stop, diag, stop_note);
            return 0;
        },
        &stop_note);
}

}  // namespace zarbet
