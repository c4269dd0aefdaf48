/*
 * Counts how often each provenance code stands in each coded column of a block, and can write the
 * codes as CSV rows beside the counts. Records go through count_rows into a table of code
 * patterns, and fold_pending moves what the table holds into the last entry of blocks_. That step
 * has to come before blocks_ is read, grows or shrinks, since the pending counts belong to
 * whichever block is last. A provenance_part does the same work for one block in memory, and
 * provenance_output::write hands its counts and rows to the run's sink through add_block. The
 * summary functions work on finished counts alone.
 */
#include "output/provenance_out.hpp"

#include <charconv>
#include <cstring>

#include "common/fixed_edit.hpp"
#include "output/met_block.hpp"

namespace zarbet {

namespace {

// The time fields as the record line writes them, without their blanks.
constexpr std::size_t time_field_w = 4;
// put_time and csv_row_max rely on this width, so a change to the first or fourth field of the
// layout stops the build here.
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
    // Room for any 64-bit value, at most 20 characters with its sign; to_chars writes no
    // terminator, hence the append up to r.ptr.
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

// The place in prov_codes of each code character; past the end for a
// character that is no code.
constexpr std::array<std::uint8_t, 256> code_slot = [] {
    std::array<std::uint8_t, 256> t{};
    // The size of prov_codes marks "no code", so add_pattern can test a slot with one comparison.
    t.fill(static_cast<std::uint8_t>(prov_codes.size()));
    for (std::size_t i = 0; i < prov_codes.size(); ++i) {
        t[static_cast<unsigned char>(code_char(prov_codes[i]))] = static_cast<std::uint8_t>(i);
    }
    return t;
}();

constexpr std::array<prov, prov_ncol> observed_codes = codes_all(prov::observed);

bool all_observed(const block_counts& b, met_col c)
{
    // A block without records passes too, 0 being equal to 0.
    return b.count(c, prov::observed) == b.records;
}

}  // namespace

provenance_out::provenance_out(text_writer* csv, bool header) : csv_(csv)
{
    if (csv_ != nullptr && header) csv_->write_line(header_row());
}

provenance_out::code_words provenance_out::code_words::of(const prov* codes) noexcept
{
    code_words c;
    // memcpy because codes need not be aligned for 8-byte reads. The words are only compared,
    // hashed and copied back, so the machine's byte order does not matter.
    for (std::size_t k = 0; k < c.w.size(); ++k) std::memcpy(&c.w[k], codes + at[k], sizeof c.w[k]);
    return c;
}

// Needs a block already begun and rows that lie one after another, prov_ncol codes each. Codes A A
// B B A from record 0 add 2 to A at record 2 and 2 to B at record 4; the last A stays open, with
// run_start_ 4, until a later call or fold_pending adds its length.
void provenance_out::count_rows(const prov* rows, int count) noexcept
{
    if (count <= 0) return;
    block_counts& b = blocks_.back();
    const long long first = b.records;
    if (run_ == nullptr) {
        run_ = &pattern(rows, code_words::of(rows));
        run_start_ = first;
    }
    code_pattern* run = run_;
    long long start = run_start_;
    // A record whose codes differ from the one's before it starts a run.
    const auto run_from = [&](const prov* row, long long at) {
        // The old run's length is added before pattern() is called, because that call may empty
        // the old run's slot to make room.
        run->count += at - start;
        run = &pattern(row, code_words::of(row));
        start = at;
    };
    // The first row is compared with the stored codes of the open run, as the rows of the previous
    // call may be gone; later rows can be compared with their neighbour in memory.
    if (!(code_words::of(rows) == run->codes)) run_from(rows, first);
    long long at = first + 1;
    for (const prov* row = rows + prov_ncol; at < first + count; row += prov_ncol, ++at) {
        if (std::memcmp(row, row - prov_ncol, prov_ncol) != 0) run_from(row, at);
    }
    run_ = run;
    run_start_ = start;
    b.records += count;
}

// Past the home slot: a slot that holds the codes, else the first free
// one, else the home slot, whose pattern is counted to make room.
provenance_out::code_pattern& provenance_out::other_pattern(const prov* row,
                                                            code_pattern& home) noexcept
{
    const code_words codes = code_words::of(row);
    const auto at = static_cast<std::size_t>(&home - patterns_.data());
    code_pattern* slot = nullptr;
    for (std::size_t p = 0; p < pattern_probes; ++p) {
        // The probe wraps round the end of the table, so home slot 255 is followed by 0, 1 and 2.
        code_pattern& s = patterns_[(at + p) % pattern_slots];
        if (s.used && s.codes == codes) return s;
        if (!s.used && slot == nullptr) slot = &s;
    }
    if (slot == nullptr) {
        // Emptying a slot early loses nothing: if its pattern comes back it starts again from 0,
        // and both counts are added to the same columns.
        add_pattern(home);
        slot = &home;
    }
    *slot = {codes, 0, true};
    return *slot;
}

// A pattern's count to its columns in the current block; the slot is free
// after.
void provenance_out::add_pattern(code_pattern& p) noexcept
{
    if (p.used && p.count != 0) {
        std::array<prov, prov_ncol + 2> codes;
        for (std::size_t k = 0; k < p.codes.w.size(); ++k) {
            // The last two words overlap, so codes 22 and 23 are written twice, with the same
            // values.
            std::memcpy(codes.data() + code_words::at[k], &p.codes.w[k], sizeof p.codes.w[k]);
        }
        block_counts& b = blocks_.back();
        for (std::size_t k = 0; k < prov_ncol; ++k) {
            const std::size_t i = code_slot[static_cast<unsigned char>(codes[k])];
            // A character outside prov_codes is added to no code, and the column's counts then sum
            // to less than the block's records.
            if (i < prov_codes.size()) b.n[k][i] += p.count;
        }
    }
    p = {};
}

void provenance_out::fold_pending() noexcept
{
    if (run_ == nullptr) return;
    // The open run has not been added to its pattern yet; its length is the records counted since
    // it started.
    run_->count += blocks_.back().records - run_start_;
    for (code_pattern& p : patterns_) add_pattern(p);
    run_ = nullptr;
}

const std::vector<block_counts>& provenance_out::blocks()
{
    // Folding in mid-block is harmless: the next count_rows finds no run and starts one at the
    // current record.
    fold_pending();
    return blocks_;
}

block_counts provenance_out::take_last_block()
{
    fold_pending();
    // With no block held, the result is an empty count for station 0.
    if (blocks_.empty()) return {};
    block_counts b = blocks_.back();
    blocks_.pop_back();
    return b;
}

void provenance_out::add_block(const block_counts& counts, std::string_view csv_rows)
{
    fold_pending();
    blocks_.push_back(counts);
    if (csv_ != nullptr) csv_->write(csv_rows);
}

void provenance_out::begin_block(const block_head& head)
{
    const int station = head.site->station;
    // Before emplace_back, or the previous block's pending counts would go to the new one.
    fold_pending();
    blocks_.emplace_back();
    blocks_.back().station = station;
    // The station is turned into text once per block, as every CSV row starts with it; an int
    // takes at most 11 of the 12 characters.
    const auto r = std::to_chars(station_, station_ + sizeof station_, station);
    station_len_ = static_cast<std::size_t>(r.ptr - station_);
}

char* provenance_out::put_time(const_met_row time, char* p) const noexcept
{
    // The whole buffer, a copy of fixed size; the row has room for it.
    std::memcpy(p, station_, sizeof station_);
    // Only the real length is stepped over, so the surplus bytes of the copy are overwritten by
    // the fields that follow.
    p += station_len_;
    for (int n = 1; n <= number(met_col::minute); ++n) {
        const double v = time[met_col_at(n)];
        *p++ = ',';
        // NaN and negative values fail this test and take the general path below.
        if (v >= 0.0 && v < 10000.0) {
            // The whole part of 0 to 9999, as the field holds nearly always.
            const auto d = static_cast<unsigned>(v);
            // Leading zeros are left out: 30 gives "30" and 2005 gives "2005", its inner zeros
            // kept by the tests on the whole of d.
            if (d >= 1000) *p++ = static_cast<char>('0' + d / 1000);
            if (d >= 100) *p++ = static_cast<char>('0' + d / 100 % 10);
            if (d >= 10) *p++ = static_cast<char>('0' + d / 10 % 10);
            *p++ = static_cast<char>('0' + d % 10);
            continue;
        }
        char field[time_field_w];
        std::memset(field, ' ', time_field_w);
        put_i_field<time_field_w>(field, v);
        // Stops at the last character at the latest, so a field is never empty.
        std::size_t first = 0;
        while (first + 1 < time_field_w && field[first] == ' ') ++first;
        std::memcpy(p, field + first, time_field_w - first);
        p += time_field_w - first;
    }
    return p;
}

void provenance_out::record(const_met_row time, const_prov_row given)
{
    // A record that comes without codes counts, and prints, as observed in every column.
    const const_prov_row codes = given ? given : const_prov_row(observed_codes.data());
    count_rows(codes.data(), 1);
    if (csv_ == nullptr) return;
    // Reserves the longest possible row, 12 + 20 + 60 + 1 = 93 characters, then commits just those
    // written.
    char* const start = csv_->reserve(csv_row_max);
    char* p = put_time(time, start);
    for (std::size_t k = 0; k < prov_ncol; ++k) {
        *p++ = ',';
        *p++ = code_char(codes.data()[k]);
    }
    *p++ = '\n';
    csv_->commit(static_cast<std::size_t>(p - start));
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
            // Pads the counts into line: a title of 2 characters gets 5 blanks. The difference is
            // unsigned, so a title may have at most 7 characters.
            if (!one_line) s.append(7 - title(c).size(), ' ');
            append_column_counts(s, b, c);
            any = true;
        }
        if (!any) s.append(one_line ? "  all observed" : "\n  all observed");
        s.push_back('\n');
    }
    return s;
}

// Observed codes and zero counts get no row, so a block observed throughout adds nothing to the
// file.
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
    // Counting in one pass needs codes for every record and no CSV rows to print. Otherwise
    // records go one by one, and those past codes.rows() are given no codes: with count 5 and 3
    // rows of codes, records 4 and 5 count as observed.
    if (csv_ == nullptr && count <= codes.rows()) {
        if (count > 0) count_rows(codes.record(1).data(), count);
        return;
    }
    for (int r = 1; r <= count; ++r) {
        record(met.record(r), r <= codes.rows() ? codes.record(r) : const_prov_row{});
    }
}

namespace {

// A block's counts and CSV rows, written in memory.
class provenance_part final : public block_part {
public:
    // No header here, since add_block appends these rows to a file that has its own. Without rows
    // the inner sink gets no writer and only counts.
    explicit provenance_part(bool rows) : counts_(rows ? &csv_ : nullptr, false) {}
    void begin_block(const block_head& head) override
    {
        csv_.open_in_memory(rows_);
        counts_.begin_block(head);
    }
    void record(const_met_row time, const_prov_row codes) override { counts_.record(time, codes); }
    void records(const met_table& met, const prov_table& codes, int count) override
    {
        counts_.records(met, codes, count);
    }
    void end_block() override
    {
        counts_.end_block();
        // Taking the block out folds its pending counts and leaves the inner sink empty for the
        // next block; counts() and rows() are valid from here until another block begins.
        last_ = counts_.take_last_block();
        csv_.take_text(rows_);
    }
    [[nodiscard]] const block_counts& counts() const noexcept { return last_; }
    [[nodiscard]] const std::string& rows() const noexcept { return rows_; }

private:
    text_writer csv_{"provenance file", {}};
    std::string rows_;
    provenance_out counts_;
    block_counts last_;
};

}  // namespace

std::unique_ptr<block_part> provenance_output::make_part() const
{
    return std::make_unique<provenance_part>(rows_);
}

std::size_t provenance_output::part_bytes(long long count) const noexcept
{
    // An upper bound on the CSV text, 93 bytes a record, so 100 records give 9300; the counts,
    // whose size does not grow with the records, are left out.
    return rows_ && count > 0 ? static_cast<std::size_t>(count) * csv_row_max : 0;
}

void provenance_output::write(block_part& part)
{
    // The cast is unchecked: part must come from this class's make_part and have had its
    // end_block.
    const auto& p = static_cast<const provenance_part&>(part);
    run_.add_block(p.counts(), p.rows());
}

}  // namespace zarbet
