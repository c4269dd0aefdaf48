#include "output/provenance_out.hpp"

#include <charconv>
#include <cstring>

#include "common/fixed_edit.hpp"
#include "output/met_block.hpp"

namespace zarbet {

namespace {

// The time fields as the record line writes them, without their blanks.
constexpr std::size_t time_field_w = 4;
static_assert(record_layout[0].w == time_field_w && record_layout[3].w == time_field_w &&
              record_layout[0].d < 0 && record_layout[3].d < 0);

// station + 4 time fields + 30 codes, each after a comma, and the newline.
constexpr std::size_t csv_row_max = 12 + 4 * (1 + time_field_w) + 2 * prov_ncol + 1;

std::string header_row()
{
    std::string h = "station";
    for (int n = 1; n <= number(prov_last); ++n) {
        h.push_back(',');
        h.append(title(met_col_at(n)));
    }
    return h;
}

void append_count(std::string& s, long long v)
{
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    s.append(buf, r.ptr);
}

// "RH: p 312 r 4" for one column, empty when every value is observed.
void append_column_counts(std::string& s, const block_counts& b, met_col c)
{
    for (const prov code : prov_codes) {
        if (code == prov::observed) continue;
        const long long v = b.count(c, code);
        if (v == 0) continue;
        s.push_back(' ');
        s.push_back(code_char(code));
        s.push_back(' ');
        append_count(s, v);
    }
}

bool all_observed(const block_counts& b, met_col c)
{
    return b.count(c, prov::observed) == b.records;
}

}  // namespace

provenance_out::provenance_out(text_writer* csv, bool header) : csv_(csv)
{
    if (csv_ != nullptr && header) csv_->write_line(header_row());
}

void provenance_out::flush_word(std::size_t w) noexcept
{
    const std::uint32_t len = runs_.len[w];
    if (len == 0) return;
    char c[8];
    std::memcpy(c, &runs_.word[w], sizeof c);
    // The last word overlaps the one before it by two columns.
    const std::size_t skip = w + 1 < run_words ? 0 : 8 * w - word_at[w];
    for (std::size_t b = skip; b < 8; ++b) {
        pending_[word_at[w] + b][static_cast<unsigned char>(c[b])] += len;
    }
    runs_.len[w] = 0;
}

void provenance_out::flush_run() noexcept
{
    for (std::size_t w = 0; w < run_words; ++w) flush_word(w);
}

void provenance_out::count_rows(const prov* rows, int count) noexcept
{
    blocks_.back().records += count;
    for (int r = 0; r < count; ++r, rows += prov_ncol) {
        for (std::size_t w = 0; w < run_words; ++w) {
            std::uint64_t word;
            std::memcpy(&word, rows + word_at[w], sizeof word);
            if (runs_.len[w] != 0 && word == runs_.word[w]) {
                ++runs_.len[w];
                continue;
            }
            flush_word(w);
            runs_.word[w] = word;
            runs_.len[w] = 1;
        }
    }
}

void provenance_out::fold_pending() noexcept
{
    flush_run();
    if (!has_pending_) return;
    block_counts& b = blocks_.back();
    for (std::size_t k = 0; k < prov_ncol; ++k) {
        for (const prov c : prov_codes) {
            b.n[k][code_index(c)] += pending_[k][static_cast<unsigned char>(code_char(c))];
        }
        pending_[k].fill(0);
    }
    has_pending_ = false;
}

const std::vector<block_counts>& provenance_out::blocks()
{
    fold_pending();
    return blocks_;
}

void provenance_out::begin_block(int station)
{
    fold_pending();
    has_pending_ = true;
    blocks_.emplace_back();
    blocks_.back().station = station;
    const auto r = std::to_chars(station_, station_ + sizeof station_, station);
    station_len_ = static_cast<std::size_t>(r.ptr - station_);
}

char* provenance_out::put_time(const_met_row time, char* p) const noexcept
{
    // The whole buffer, a copy of fixed size; the row has room for it.
    std::memcpy(p, station_, sizeof station_);
    p += station_len_;
    for (int n = 1; n <= number(met_col::minute); ++n) {
        const double v = time[met_col_at(n)];
        *p++ = ',';
        if (v >= 0.0 && v < 10000.0) {
            // The whole part of 0 to 9999, as the field holds nearly always.
            const auto d = static_cast<unsigned>(v);
            if (d >= 1000) *p++ = static_cast<char>('0' + d / 1000);
            if (d >= 100) *p++ = static_cast<char>('0' + d / 100 % 10);
            if (d >= 10) *p++ = static_cast<char>('0' + d / 10 % 10);
            *p++ = static_cast<char>('0' + d % 10);
            continue;
        }
        char field[time_field_w];
        std::memset(field, ' ', time_field_w);
        put_i_field<time_field_w>(field, v);
        std::size_t first = 0;
        while (first + 1 < time_field_w && field[first] == ' ') ++first;
        std::memcpy(p, field + first, time_field_w - first);
        p += time_field_w - first;
    }
    return p;
}

void provenance_out::record(const_met_row time, const_prov_row codes)
{
    count_rows(codes.data(), 1);
    if (csv_ == nullptr) return;
    char* const start = csv_->reserve(csv_row_max);
    char* p = put_time(time, start);
    for (std::size_t k = 0; k < prov_ncol; ++k) {
        *p++ = ',';
        *p++ = code_char(codes.data()[k]);
    }
    *p++ = '\n';
    csv_->commit(static_cast<std::size_t>(p - start));
}

void provenance_out::record(const_met_row time, prov code)
{
    std::array<prov, prov_ncol> codes;
    codes.fill(code);
    record(time, const_prov_row(codes.data()));
}

std::string summary_text(const std::vector<block_counts>& blocks)
{
    std::string s;
    if (blocks.empty()) return s;
    s.append("zarbet: summary: values not observed, per station and column\n");
    const bool one_line = blocks.size() > 20;
    for (const block_counts& b : blocks) {
        s.append("station ");
        append_count(s, b.station);
        s.append("  ");
        append_count(s, b.records);
        s.append(b.records == 1 ? " record" : " records");
        bool any = false;
        for (int n = number(prov_first); n <= number(prov_last); ++n) {
            const met_col c = met_col_at(n);
            if (all_observed(b, c)) continue;
            if (one_line) {
                s.append(any ? " | " : "  ");
            } else {
                s.append("\n  ");
            }
            s.append(title(c));
            s.push_back(':');
            if (!one_line) s.append(7 - title(c).size(), ' ');
            append_column_counts(s, b, c);
            any = true;
        }
        if (!any) s.append(one_line ? "  all observed" : "\n  all observed");
        s.push_back('\n');
    }
    return s;
}

void write_summary_csv(const std::vector<block_counts>& blocks, text_writer& out, bool header)
{
    if (header) out.write_line("station,column,code,count");
    std::string line;
    for (const block_counts& b : blocks) {
        for (int n = number(prov_first); n <= number(prov_last); ++n) {
            const met_col c = met_col_at(n);
            for (const prov code : prov_codes) {
                if (code == prov::observed) continue;
                const long long v = b.count(c, code);
                if (v == 0) continue;
                line.clear();
                append_count(line, b.station);
                line.push_back(',');
                line.append(title(c));
                line.push_back(',');
                line.push_back(code_char(code));
                line.push_back(',');
                append_count(line, v);
                out.write_line(line);
            }
        }
    }
}

void provenance_out::records(const met_table& met, const prov_table& codes, int count)
{
    if (csv_ == nullptr) {
        if (count > 0) count_rows(codes.record(1).data(), count);
        return;
    }
    for (int r = 1; r <= count; ++r) record(met.record(r), codes.record(r));
}

}  // namespace zarbet
