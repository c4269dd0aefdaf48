// Computing one data position into its value.
#include <utility>

#include "driver/position_pipeline.hpp"
#include "driver/run_checks.hpp"
#include "ingest/read_met.hpp"
#include "radiation/completion.hpp"

namespace zarbet {

namespace {

// The computer's memory goes back to the value whatever the computation
// does: no memory is freed and taken again between positions.
struct value_memory {
    text_writer& log;
    text_writer& out;
    text_writer& csv;
    text_reader* memory_raw;
    position_value& v;
    ~value_memory()
    {
        log.take_text(v.log);
        out.take_text(v.out);
        csv.take_text(v.provenance);
        if (memory_raw != nullptr) memory_raw->close_text(v.raw);
    }
};

}  // namespace

position_computer::position_computer(const position_pass& p, text_reader* raw)
    : p_(p),
      memory_raw_(p.files.raw->label(), p.files.raw->path()),
      met_file_(out_, p.config),
      provenance_(p.outputs.provenance_rows ? &csv_ : nullptr, false),
      netcdf_(p.config),
      clock_(p.config, p.nlines, p.diag.wanted()),
      formats_(raw == nullptr)
{
    memory_raw_.set_hint(p.files.raw->hint());
    files_.raw = raw != nullptr ? raw : &memory_raw_;
    files_.log = &log_;
    // A continued block is written by the writer, which reads the earlier
    // file in order.
    if (formats_ && !p.continues()) {
        blocks_.add(met_file_);
        if (p.outputs.provenance != nullptr) blocks_.add(provenance_);
        if (p.outputs.netcdf != nullptr) blocks_.add(netcdf_);
        files_.blocks = &blocks_;
    }
    if (formats_ && !p.keeps_table()) {
        met_.resize(p.nlines);
        codes_.resize(p.nlines);
    }
}

void position_computer::compute(int pos, position_value& v)
{
    const met_config& config = p_.config;
    v.warnings.clear();
    v.mismatch.clear();
    v.replaced.clear();
    log_.open_in_memory(v.log);
    out_.open_in_memory(v.out);
    csv_.open_in_memory(v.provenance);
    const bool in_memory = files_.raw == &memory_raw_;
    if (in_memory) memory_raw_.open_text(v.raw, v.first_line);
    const value_memory back{log_, out_, csv_, in_memory ? &memory_raw_ : nullptr, v};
    diagnostics diag(p_.diag.settings(), v.warnings);
    const bool paged = p_.outputs.page != nullptr;
    files_.replaced = paged ? &v.replaced : nullptr;
    const bool in_value = p_.keeps_table() || !formats_;
    met_table& met = in_value ? v.met : met_;
    prov_table& codes = in_value ? v.codes : codes_;
    const int nlines = met.rows();

    met.fill(config.mflag);
    codes.fill(prov::missing);
    v.site = position_site{};
    read_met(config, p_.headers.nsubhrd_lines, p_.t_rain_snow, met, files_, v.site, codes, diag);
    check_position_site(*files_.raw, v.site);
    if (pos == 1) warn_first_position(diag, *files_.raw, config, p_.headers, p_.first, v.site);
    clock_.before_completion(met, nlines);
    if (paged) keep_short_wave(met, nlines, codes, v.short_wave);
    complete_radiation(config, nlines, met, v.site, codes);
    v.mismatch = clock_.after_completion(met, nlines, v.site);
    v.formatted = formats_ && !p_.continues();
    if (!v.formatted) return;
    met_out(config, nlines, met, files_, v.site, codes, diag);
    if (p_.outputs.provenance != nullptr) v.counts = provenance_.take_last_block();
    // The memory of the value's earlier block goes to the next.
    if (p_.outputs.netcdf != nullptr) std::swap(v.netcdf, netcdf_.block());
}

}  // namespace zarbet
