// The ordered writer of the positions' values.
#include <span>
#include <string>

#include "driver/position_pipeline.hpp"
#include "output/met_block.hpp"
#include "output/met_out.hpp"

namespace zarbet {

namespace {

// A block computed in full: its outputs were made with it, the page gets
// its table.
class computed_block final : public block_source {
public:
    computed_block(const position_pass& p, const position_value& v) noexcept : p_(p), v_(v) {}
    void send(record_sink& sink) const override
    {
        send_block(sink, {v_.met.rows(), p_.config.ndatpos, &v_.site}, v_.met, v_.codes);
    }

private:
    const position_pass& p_;
    const position_value& v_;
};

}  // namespace

// A block that continues the earlier file's block of its station, written
// to every output as it is sent: its log lines and warnings join the
// value's.
class continued_block final : public block_source {
public:
    continued_block(position_writer& w, position_value& v) noexcept : w_(w), v_(v) {}
    void send(record_sink& page) const override { write(&page); }
    void write(record_sink* page) const
    {
        const position_pass& p = w_.p_;
        w_.continued_log_.open_in_memory(w_.continued_text_);
        run_files files = p.files;
        files.log = &w_.continued_log_;
        files.blocks = page != nullptr ? &w_.continued_paged_ : &w_.blocks_;
        diagnostics diag(p.diag.settings(), v_.warnings);
        met_out(p.config, v_.met.rows(), v_.met, files, v_.site, v_.codes, diag);
        w_.continued_log_.take_text(w_.continued_text_);
        p.files.log->write(w_.continued_text_);
        v_.log += w_.continued_text_;
    }

private:
    position_writer& w_;
    position_value& v_;
};

position_writer::position_writer(const position_pass& p) : p_(p)
{
    const position_outputs& o = p.outputs;
    for (block_output* output : o.blocks) {
        blocks_.add(output->sink());
        continued_paged_.add(output->sink());
    }
    if (o.page != nullptr) continued_paged_.add(*o.page);
}

void position_writer::write(int pos, position_value& v)
{
    const position_outputs& o = p_.outputs;
    p_.files.log->write(v.log);
    {
        diagnostics diag(p_.diag.settings(), v.warnings);
        p_.clock.count(v.mismatch, diag);
    }
    // The warnings of the computation come before those of writing a
    // continued block.
    const std::size_t computed = v.warnings.size();
    p_.diag.give_out(std::span(v.warnings).first(computed));
    if (v.formatted) {
        for (std::size_t k = 0; k < o.blocks.size(); ++k) o.blocks[k]->write(*v.parts[k]);
    } else if (!p_.continues()) {
        send_block(blocks_, {v.met.rows(), p_.config.ndatpos, &v.site}, v.met, v.codes);
    }
    const computed_block computed_source(p_, v);
    const continued_block continued_source(*this, v);
    if (o.page != nullptr) {
        const position_look look{pos, &v.log, &v.warnings, &v.replaced, &v.short_wave};
        const block_source& block =
            p_.continues() ? static_cast<const block_source&>(continued_source) : computed_source;
        o.page->take_position(look, block);
    } else if (p_.continues()) {
        continued_source.write(nullptr);
    }
    p_.diag.give_out(std::span(v.warnings).subspan(computed));
}

void position_writer::write_stopped(position_value& v)
{
    p_.diag.give_out(v.warnings);
    p_.files.log->write(v.log);
}

}  // namespace zarbet
