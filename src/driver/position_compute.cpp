// Computing one data position into its value.
#include <memory>

#include "driver/position_pipeline.hpp"
#include "driver/run_checks.hpp"
#include "ingest/read_met.hpp"
#include "output/met_out.hpp"
#include "radiation/completion.hpp"

namespace zarbet {

namespace {

// The computer's memory goes back to the value whatever the computation
// does: no memory is freed and taken again between positions.
struct value_memory {
    text_writer& log;
    text_reader* memory_raw;
    position_value& v;
    ~value_memory()
    {
        log.take_text(v.log);
        if (memory_raw != nullptr) memory_raw->close_text(v.raw);
    }
};

}  // namespace

position_computer::position_computer(const position_pass& p, text_reader* raw)
    : p_(p),
      memory_raw_(p.files.raw->label(), p.files.raw->path()),
      clock_(p.config, p.nlines, p.diag.wanted()),
      formats_(raw == nullptr)
{
    memory_raw_.set_hint(p.files.raw->hint());
    files_.raw = raw != nullptr ? raw : &memory_raw_;
    files_.log = &log_;
    files_.blocks = &blocks_;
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
    const bool in_memory = files_.raw == &memory_raw_;
    if (in_memory) memory_raw_.open_text(v.raw, v.first_line);
    const value_memory back{log_, in_memory ? &memory_raw_ : nullptr, v};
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
    // A continued block is written by the writer, which reads the earlier
    // file in order; on the run's thread the writer sends the table.
    v.formatted = formats_ && !p_.continues();
    if (!v.formatted) return;
    blocks_.clear();
    for (const std::unique_ptr<block_part>& part : v.parts) blocks_.add(*part);
    met_out(config, nlines, met, files_, v.site, codes, diag);
}

}  // namespace zarbet
