// Initmet mode of met_out: the block of a data position continues the
// matching block of an earlier output met file. The earlier records before
// the first new record stay, the time steps between the two are synthesised,
// and the new records follow.
#include <array>
#include <charconv>
#include <cmath>
#include <string>
#include <string_view>

#include "common/diagnostics.hpp"
#include "common/fixed_edit.hpp"
#include "common/met_config.hpp"
#include "common/missing.hpp"
#include "common/run_stop.hpp"
#include "common/text.hpp"
#include "output/earlier_file.hpp"
#include "output/gap_clock.hpp"
#include "output/gap_values.hpp"
#include "output/met_block.hpp"
#include "radiation/module_radiation.hpp"

namespace zarbet {

namespace {

using record = std::array<double, met_ncol>;

// A new record with the raw run's missing flag replaced by the block's in
// columns 5 to 36; the time columns stay.
void recode_flag(const_met_row row, double run_flag, double flag, met_row rec) noexcept
{
    for (int n = 1; n <= met_ncol; ++n) {
        const met_col c = met_col_at(n);
        rec[c] = c > met_col::minute && is_missing(row[c], run_flag) ? flag : row[c];
    }
}

// A continued block repeats the earlier header's site, flag and instrument
// height, and its gap records are modelled at that site with that flag.
position_site block_site(const earlier_header& header, const position_site& site)
{
    position_site block{header.lat,   header.mlong, header.elev,
                        site.station, header.mflag, header.iheight};
    block.timeoffset = site.timeoffset;
    block.albedo = site.albedo;
    return with_cloud_climate(block);
}

// How a continued block is made up: the earlier records kept and the number
// of time steps to synthesise after them.
struct continuation {
    long long nkeep = 0;
    double ngap = 0.0;
};

// Earlier records before the first new record are kept; the gap is counted
// from the last record of the earlier block. With no new record the earlier
// block stays whole.
continuation plan_continuation(const earlier_records& kept, int nnew, const_met_row first,
                               double timstep)
{
    continuation continued;
    const long long nread = kept.size();
    if (nnew < 1) {
        continued.nkeep = nread;
        return continued;
    }
    const double t_new = decimal_year(first);
    while (continued.nkeep < nread && decimal_year(kept.record(continued.nkeep + 1)) < t_new)
        ++continued.nkeep;
    if (continued.nkeep >= 1) continued.ngap = gap_steps(kept.last(), first, timstep);
    return continued;
}

std::string whole_number(double v)
{
    char buf[400];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 0);
    return std::string(buf, r.ptr);
}

// A gap longer than ten years, or one that needs more records than a block
// can announce, stops the run.
void check_gap_length(const continuation& continued, int nnew, double timstep, int station,
                      const std::string& initmet_path)
{
    const double steps_per_day = std::trunc(24.0 / timstep);
    const double ten_years =
        steps_per_day >= 1.0 ? 10.0 * 366.0 * steps_per_day : 10.0 * 366.0 * 24.0 / timstep;
    if (continued.ngap > ten_years) {
        stop_with_error("initmet file " + quoted_text(initmet_path) + ": gap of " +
                        whole_number(continued.ngap) +
                        " time steps before the new records of station " + std::to_string(station) +
                        " is longer than ten years");
    }
    // A short time step over a long gap can ask for more records than the
    // six characters of a block's record count can announce.
    constexpr double max_block_records = 999999.0;
    if (static_cast<double>(continued.nkeep) + continued.ngap + static_cast<double>(nnew) >
        max_block_records) {
        stop_with_error("initmet file " + quoted_text(initmet_path) +
                        ": the gap before the new records of station " + std::to_string(station) +
                        " needs more records than a block holds (999999)");
    }
}

// One time line of the gap notice, after its label " Time k: Year ".
void put_gap_time(line_buffer& text, std::string_view label, const_met_row t,
                  std::string_view doy_label)
{
    text.text(label).i(5, t[met_col::year]).text(doy_label).i(4, t[met_col::day]);
    text.text(", Hour ")
        .i(3, t[met_col::hour])
        .text(", Minute ")
        .i(3, t[met_col::minute])
        .newline();
}

// The gap notice: on standard output the second time line has seven blanks
// before DOY, in the log one.
void write_gap_message(const_met_row t1, const_met_row t2, run_files& files)
{
    for (const bool to_log : {false, true}) {
        line_buffer text;
        text.text("Missing met data over 2 days apart. ")
            .text("Filled in parameters except solar and IR are dubious. ")
            // Spelt so, as the log readers in use match it.
            .text("Persistance assumed.")
            .newline();
        put_gap_time(text, " Time 1: Year ", t1, ", DOY ");
        put_gap_time(text, " Time 2: Year ", t2, to_log ? ", DOY " : ",       DOY ");
        text.newline();
        if (!to_log) {
            console_write(text.view());
        } else if (files.log != nullptr) {
            files.log->write(text.view());
        }
    }
}

// The block of a position without an earlier block to continue.
void write_plain_block(const met_config& config, int nnew, const met_table& met, run_files& files,
                       const position_site& site, const prov_table& codes)
{
    send_block(*files.blocks, {nnew, config.ndatpos, &site}, met, codes);
}

// Why a position found no earlier block to continue.
void warn_not_continued(diagnostics& diag, const text_reader& initmet, const earlier_block& earlier,
                        int station)
{
    std::string why = "no further block (the file ends, or a block header cannot be read)";
    if (earlier.header.nlines1 != 0 || earlier.header.index != 0) {
        why = earlier.header.index != station
                  ? "its next block is of station " + std::to_string(earlier.header.index)
                  : std::string("its next block holds no records to continue");
    }
    diag.warn(initmet.path(), 0,
              "station " + std::to_string(station) + ": " + why +
                  "; the position is written as a new block and nothing is continued");
}

}  // namespace

void met_out_initmet(const met_config& config, int n, const met_table& met, run_files& files,
                     const position_site& site, const prov_table& codes, diagnostics& diag)
{
    if (files.blocks == nullptr) return;
    record_sink& sink = *files.blocks;
    const int nnew = n < 0 ? 0 : (n > met.rows() ? met.rows() : n);
    // The new records carry the position's flag; the block takes the earlier one.
    const double run_flag = site.mflag;

    earlier_block earlier;
    if (files.initmet == nullptr || !read_earlier_block(*files.initmet, site.station, earlier)) {
        if (files.initmet != nullptr) {
            warn_not_continued(diag, *files.initmet, earlier, site.station);
        }
        write_plain_block(config, nnew, met, files, site, codes);
        return;
    }
    const earlier_header& header = earlier.header;
    const position_site block = block_site(header, site);
    const double flag = block.mflag;

    record first_values;
    first_values.fill(flag);
    const met_row first(first_values.data());
    if (nnew >= 1) recode_flag(met.record(1), run_flag, flag, first);
    const continuation continued = plan_continuation(earlier.records, nnew, first, config.timstep);

    const double steps_per_day = std::trunc(24.0 / config.timstep);
    if (continued.ngap >= 1.0) {
        check_gap_length(continued, nnew, config.timstep, site.station, files.initmet->path());
        if (continued.ngap > std::trunc(2.0 * steps_per_day)) {
            write_gap_message(earlier.records.last(), first, files);
        }
    }
    const auto ngap_records = static_cast<long long>(continued.ngap);

    sink.begin_block({continued.nkeep + ngap_records + nnew, header.npos, &block});
    for (long long r = 1; r <= continued.nkeep; ++r) {
        sink.record(earlier.records.record(r), const_prov_row(kept_codes.data()));
    }
    if (ngap_records >= 1) {
        write_gap(earlier.records, continued.nkeep, ngap_records, first, config.timstep, block,
                  sink);
    }
    record values;
    for (int r = 1; r <= nnew; ++r) {
        recode_flag(met.record(r), run_flag, flag, met_row(values.data()));
        sink.record(const_met_row(values.data()),
                    r <= codes.rows() ? codes.record(r) : const_prov_row{});
    }
    sink.end_block();
}

void read_past_block(run_files& files, const position_site& site)
{
    if (files.initmet == nullptr) return;
    earlier_header header;
    read_past_earlier_block(*files.initmet, site.station, header);
}

}  // namespace zarbet
