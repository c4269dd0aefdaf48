/*
 * Opens the files a run writes, puts them in place together at its end and reports the result on
 * standard error. The constructor opens the log first, then the output, the continued file and the
 * files of the options, and claims the inputs last; one stop_flag is handed to all of them. commit
 * finishes the files, renames them, syncs their folders and only then closes the log.
 */
#include "driver/run_outputs.hpp"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <vector>

#include "common/file_sync.hpp"
#include "common/run_stop.hpp"
#include "files/file_names.hpp"

namespace zarbet {

namespace fs = std::filesystem;

namespace {

// The folders that received a file, synced once each.
void sync_run_folders(const std::vector<fs::path>& folders)
{
    // The files already have their final names here, so this stop does not take them back.
    if (const auto failed = sync_folders(folders)) {
        stop_with_error("cannot sync the folder '" + failed->folder.string() +
                        "' after its files were put in place: " + std::strerror(failed->error));
    }
}

}  // namespace

run_outputs::run_outputs(const run_plan& p, const command_line& cl, const stop_flag& stop,
                         std::string& stop_note)
    : log_file(p.log_path, cl.log.has_value(), stop_note), output(p.control.output1)
{
    log_file.open(stop);
    const bool continues = p.control.infer_test == 1;
    // True when the run writes over the file it continues. Both the opening of the output and the
    // claim on the initmet file below are told so.
    const bool in_place = continues && same_file(p.control.output1, p.control.initmet_file);
    output.watch(stop);
    if (const int err = output.open(in_place); err != 0) {
        stop_open_failure(" Error opening output1, error=", err, p.control.output1, "output file");
    }
    if (continues) {
        initmet.emplace("initmet file", p.control.initmet_file);
        initmet->watch(stop);
        open_or_stop(*initmet, " Error opening initmet_file, error=", p.control.initmet_file,
                     "initmet file");
    }
    open_option_output(provenance, cl.provenance, "--provenance", stop);
    open_option_output(summary, cl.summary, "--summary", stop);
    open_option_output(report, cl.report, "--report", stop);
    if (cl.netcdf) {
        // The NetCDF object must exist before its target is opened, since the target is given its
        // address.
        netcdf_data.emplace(*cl.netcdf);
        open_option_output(netcdf, cl.netcdf, "--netcdf", stop, &*netcdf_data);
    }
    inputs.watch(stop);
    inputs.claim(p.control_name, "control file", false);
    inputs.claim(p.control.meta_file_name, "metadata file", false);
    inputs.claim(p.control.met_file_name, "raw met file", false);
    if (continues) inputs.claim(p.control.initmet_file, "initmet file", in_place);
}

void run_outputs::commit()
{
    // A failure while finishing leaves the earlier files as they were, because nothing has been
    // renamed yet.
    output.finish();
    log_file.finish();
    for (auto* o : {&provenance, &summary, &report, &netcdf}) {
        if (*o) (*o)->finish();
    }
    std::vector<fs::path> folders;
    const auto put = [&folders](auto& file) {
        // The argument is true until some file has reported its folder: for the output, and for
        // the next file as well should the output report none.
        const fs::path folder = file.put_in_place(folders.empty());
        if (!folder.empty()) folders.push_back(folder);
    };
    put(output);
    put(log_file);
    for (auto* o : {&provenance, &summary, &report, &netcdf}) {
        if (*o) put(**o);
    }
    sync_run_folders(folders);
    log_file.close();
}

void tell_end_of_run(const command_line& cl, const met_config& config, const position_range& range,
                     provenance_out& sink, const diagnostics& diag)
{
    // Quiet drops the summary and the warning count along with the notices.
    if (cl.quiet) return;
    if (config.ndatpos <= 0) {
        std::fputs("zarbet: warning: no data position was processed; the output file is empty\n",
                   stderr);
    } else if (range.empty()) {
        // A shard of more shards than positions.
        std::fprintf(stderr,
                     "zarbet: warning: shard %d/%d holds none of the %d data positions; the "
                     "output file is empty\n",
                     cl.positions.a, cl.positions.b, config.ndatpos);
    }
    const std::string summary = summary_text(sink.blocks()) + diag.count_line();
    std::fwrite(summary.data(), 1, summary.size(), stderr);
}

long long history_time()
{
    // The value counts only if the whole text is one decimal integer that fits: 1700000000 is
    // taken, while 17x, +17, a leading blank or an overflow falls back to the present time.
    if (const char* e = std::getenv("SOURCE_DATE_EPOCH"); e != nullptr && *e != '\0') {
        long long v = 0;
        const std::string_view s(e);
        const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
        if (r.ec == std::errc() && r.ptr == s.data() + s.size()) return v;
    }
    return static_cast<long long>(std::time(nullptr));
}
}  // namespace zarbet
