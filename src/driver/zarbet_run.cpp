// The run: its plan, its files, the positions and the end of it.
#include "driver/zarbet_run.hpp"

#include <optional>
#include <string>
#include <vector>

#include "common/diagnostics.hpp"
#include "common/guarded_main.hpp"
#include "common/met_config.hpp"
#include "common/run_files.hpp"
#include "common/stop_flag.hpp"
#include "common/stop_signals.hpp"
#include "driver/first_position.hpp"
#include "driver/open_files.hpp"
#include "driver/options.hpp"
#include "driver/position_pipeline.hpp"
#include "driver/progress.hpp"
#include "driver/run_outputs.hpp"
#include "driver/run_plan.hpp"
#include "files/std_streams.hpp"
#include "ingest/clock_check.hpp"
#include "output/met_out.hpp"
#include "output/netcdf_out.hpp"
#include "output/netcdf_output.hpp"
#include "output/provenance_out.hpp"
#include "report/quick_look.hpp"
#include "report/report_page.hpp"

namespace zarbet {

namespace {

// The outputs of the blocks, the met file first, in position order; and
// the page. The provenance sink counts the codes for the summary unless
// nothing asks for them. A new output is one more block_output here.
struct block_outputs {
    provenance_out provenance;
    std::optional<netcdf_out> netcdf;
    std::optional<quick_look> page;
    met_file_output met_file;
    std::optional<provenance_output> codes;
    std::optional<netcdf_output> netcdf_file;
    std::vector<block_output*> all;

    block_outputs(const run_plan& p, const command_line& cl, run_outputs& out, bool csv_header)
        : provenance(out.provenance ? &out.provenance->writer() : nullptr, csv_header),
          met_file(out.output.writer(), p.config)
    {
        all.push_back(&met_file);
        if (out.provenance || out.summary || !cl.quiet) {
            all.push_back(&codes.emplace(provenance, out.provenance.has_value()));
        }
        if (out.netcdf) {
            netcdf.emplace(out.netcdf_data->file, p.config,
                           netcdf_run_info{history_line(history_time(), cl.invocation),
                                           p.control_name, p.control.meta_file_name,
                                           p.control.met_file_name, p.control.output1});
            all.push_back(&netcdf_file.emplace(*netcdf, p.config));
        }
        if (cl.report) page.emplace(cl.report_stations.value_or(50), p.config.timstep);
    }
};

// The raw file, opened after the names it is checked against.
void open_raw(text_reader& raw, const run_plan& p, const stop_flag& stop)
{
    check_raw_is_file(p.control.met_file_name);
    raw.watch(stop);
    open_or_stop(raw, " Error opening met input file, error=", p.control.met_file_name,
                 "raw met file");
    raw.set_hint(shape_hint(p.control.meta_file_name, p.config, p.headers));
}

// What the outputs write once every position is written.
void finish_outputs(const run_plan& p, run_outputs& out, block_outputs& blocks,
                    const diagnostics& diag, bool csv_header)
{
    if (out.summary) {
        write_summary_csv(blocks.provenance.blocks(), out.summary->writer(), csv_header);
    }
    if (blocks.page) {
        blocks.page->take_run_warnings(diag.run_warnings());
        write_report_page(out.report->writer(), *blocks.page,
                          {p.control.output1, p.log_path, p.config.timstep, p.config.timeoffset});
    }
    if (blocks.netcdf) blocks.netcdf->finish();
}

void run(const command_line& cl, const stop_flag& stop, diagnostics& diag, std::string& stop_note)
{
    const run_plan p = plan_run(cl, stop, diag);
    const position_range& range = p.range;
    // The run is timed from here: sizing the table reads the raw file once.
    progress_line progress(diag, !diag.settings().quiet,
                           range.empty() ? 0 : range.last - range.first + 1);
    text_reader raw("raw met file", p.control.met_file_name);
    open_raw(raw, p, stop);
    check_names(p, cl);
    run_outputs out(p, cl, stop, stop_note);

    first_count first;
    met_table sized = size_table(raw, p.config, p.headers, first);
    // The CSV header rows come from the part of a split run that holds the
    // first position, so that the parts put one after another are the whole.
    const bool csv_header = range.first == 1 && (!range.empty() || p.config.ndatpos <= 0);
    block_outputs blocks(p, cl, out, csv_header);
    clock_mismatches clock(p.control.met_file_name);
    out.begin();
    run_positions(
        {p.config, p.headers, first, p.control.t_rain_snow, stop, diag,
         run_files{&raw, &out.log(), out.initmet ? &*out.initmet : nullptr}, progress, clock,
         position_outputs{blocks.all, blocks.page ? &*blocks.page : nullptr}, sized.rows()},
        range, cl.jobs, sized);
    progress.clear();
    clock.end_of_run(diag);
    finish_outputs(p, out, blocks, diag, csv_header);
    out.commit();
    tell_end_of_run(cl, p.config, range, blocks.provenance, diag);
}

}  // namespace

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
            // The page lists the warnings: they are composed under -q too.
            diagnostics diag({cl.quiet, cl.strict, cl.report.has_value()});
            stop_flag stop;
            const stop_signals signals(stop);
            run(cl, stop, diag, stop_note);
            return 0;
        },
        &stop_note);
}

}  // namespace zarbet
