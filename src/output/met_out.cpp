// Output met file, normal mode, and the line writers of every block.
#include "output/met_out.hpp"

#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "common/fixed_edit.hpp"
#include "output/met_block.hpp"

namespace zarbet {

namespace {

void put_field(line_buffer& line, const field_edit& e, double v) noexcept
{
    line.blanks(e.blanks);
    if (e.d < 0) {
        line.i(e.w, v);
    } else {
        line.f(e.w, e.d, v);
    }
}

}  // namespace

void write_block_head(text_writer& out, long long count, int npos, const met_config& config,
                      const position_site& site)
{
    line_buffer line;
    // The count, values-per-record, station and positions fields are
    // integers; the count may exceed a 4-byte integer.
    const auto put_int = [&line](header_field f, auto v) {
        line.blanks(header_edit(f).blanks).i(header_edit(f).w, v);
    };
    put_int(header_field::record_count, static_cast<double>(count));
    put_int(header_field::values_per_record, record_nvalues);
    put_field(line, header_edit(header_field::latitude), site.lat);
    put_field(line, header_edit(header_field::longitude), site.mlong);
    put_field(line, header_edit(header_field::elevation), site.elev);
    put_int(header_field::station, site.station);
    put_int(header_field::positions, npos);
    put_field(line, header_edit(header_field::gmt_offset), config.timeoffset);
    put_field(line, header_edit(header_field::time_step), config.timstep);
    put_field(line, header_edit(header_field::missing_flag), site.mflag);
    put_field(line, header_edit(header_field::instrument_height), site.iheight);
    out.write_line(line.view());
    out.write_line(title_line);
    out.write_line(units_line);
}

namespace {

// Column (0-based) where value K of a record line starts.
template <std::size_t K>
constexpr int record_offset() noexcept
{
    int at = 0;
    for (std::size_t k = 0; k < K; ++k) at += record_layout[k].blanks + record_layout[k].w;
    return at + record_layout[K].blanks;
}

// Value K (from 0) of a record line, column K + 1 of the record, its place,
// width and decimals fixed at compile time, into the blank line.
template <std::size_t K>
void put_record_value(char* line, const_met_row row) noexcept
{
    constexpr field_edit e = record_layout[K];
    char* const p = line + record_offset<K>();
    const double v = row[met_col_at(static_cast<int>(K) + 1)];
    if constexpr (e.d < 0) {
        put_i_field<e.w>(p, v);
    } else {
        put_f_field<e.w, e.d>(p, v);
    }
}

template <std::size_t... K>
void put_record_values(char* line, const_met_row row, std::index_sequence<K...>) noexcept
{
    (put_record_value<K>(line, row), ...);
}

}  // namespace

void write_record(text_writer& out, const_met_row row)
{
    // Edited in place in the writer's buffer: one record line per record is
    // the bulk of every output file.
    char* const line = out.reserve(record_width + 1);
    std::memset(line, ' ', record_width);
    put_record_values(line, row, std::make_index_sequence<record_nvalues>{});
    line[record_width] = '\n';
    out.commit(record_width + 1);
}

void met_out(const met_config& config, int n, const met_table& met, run_files& files,
             const position_site& site, diagnostics& diag)
{
    met_out(config, n, met, files, site, prov_table(), diag);
}

void met_out(const met_config& config, int n, const met_table& met, run_files& files,
             const position_site& site, const prov_table& codes, diagnostics& diag)
{
    if (files.initmet != nullptr) {
        met_out_initmet(config, n, met, files, site, codes, diag);
        return;
    }
    if (files.blocks == nullptr) return;
    // The records go straight from the table: a copy would hold the same
    // values.
    const int count = n < 0 ? 0 : (n > met.rows() ? met.rows() : n);
    send_block(*files.blocks, {count, config.ndatpos, &site}, met, codes);
}

void send_block(record_sink& sink, const block_head& head, const met_table& met,
                const prov_table& codes)
{
    sink.begin_block(head);
    sink.records(met, codes, static_cast<int>(head.count));
    sink.end_block();
}

met_writer::met_writer(text_writer& out, const met_config& config) noexcept
    : out_(out), config_(config)
{
}

void met_writer::begin_block(const block_head& head)
{
    write_block_head(out_, head.count, head.npos, config_, *head.site);
}

void met_writer::record(const_met_row row, const_prov_row)
{
    write_record(out_, row);
}

void met_writer::records(const met_table& met, const prov_table&, int count)
{
    for (int r = 1; r <= count; ++r) write_record(out_, met.record(r));
}

void met_writer::end_block() {}

namespace {

// A block's lines of the met file, written in memory.
class met_block_part final : public block_part {
public:
    explicit met_block_part(const met_config& config) : lines_(writer_, config) {}
    void begin_block(const block_head& head) override
    {
        // Room for the block at once: a text grown by steps would hold up to
        // twice its size.
        const std::size_t bytes = block_bytes(head.count);
        if (text_.capacity() < bytes) text_.reserve(bytes);
        writer_.open_in_memory(text_);
        lines_.begin_block(head);
    }
    void record(const_met_row row, const_prov_row codes) override { lines_.record(row, codes); }
    void records(const met_table& met, const prov_table& codes, int count) override
    {
        lines_.records(met, codes, count);
    }
    void end_block() override
    {
        lines_.end_block();
        writer_.take_text(text_);
    }
    [[nodiscard]] const std::string& text() const noexcept { return text_; }

private:
    text_writer writer_{"output file", {}};
    std::string text_;
    met_writer lines_;
};

}  // namespace

std::unique_ptr<block_part> met_file_output::make_part() const
{
    return std::make_unique<met_block_part>(config_);
}

std::size_t met_file_output::part_bytes(long long count) const noexcept
{
    return block_bytes(count);
}

void met_file_output::write(block_part& part)
{
    out_.write(static_cast<met_block_part&>(part).text());
}

}  // namespace zarbet
