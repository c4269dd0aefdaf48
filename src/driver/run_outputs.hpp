// The files a run writes, and the earlier file it continues, from their
// opening to their commit.
#pragma once

#include <optional>
#include <string>

#include "common/diagnostics.hpp"
#include "common/met_config.hpp"
#include "common/stop_flag.hpp"
#include "common/text_io.hpp"
#include "driver/open_files.hpp"
#include "driver/options.hpp"
#include "driver/run_plan.hpp"
#include "files/name_claims.hpp"
#include "files/output_target.hpp"
#include "output/netcdf_file.hpp"
#include "output/provenance_out.hpp"

namespace zarbet {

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
                std::string& stop_note);
    text_writer& log() noexcept { return log_file.writer(); }
    // The first position begins: a stop from here on keeps the log of the
    // run beside the earlier one.
    void begin() noexcept { log_file.begin(); }

    // Every file is complete and on the disk before the first is put in
    // place: the met file first, then the log, then the files of the
    // options; a signal from the first rename on no longer stops the run.
    // The earlier log stays locked until all are in place: a second run
    // that opened it before the rename still finds it held.
    void commit();
};

// Notices of an empty output, after it is in place, so that --strict passes
// them (-q drops them as it drops the warnings); then the run summary and
// the count of the warnings printed.
void tell_end_of_run(const command_line& cl, const met_config& config, const position_range& range,
                     provenance_out& sink, const diagnostics& diag);

// When the NetCDF file says it was written: SOURCE_DATE_EPOCH when it is set
// (seconds since 1970), so that a build or a test can make the same file
// again, else now.
long long history_time();

}  // namespace zarbet
