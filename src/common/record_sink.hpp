// Where the blocks of the met file go as they are made: each record as
// numbers with the provenance codes of its values, between the head and
// the end of its block. The met file, the provenance file, the NetCDF file
// and the report page are each a sink; a record_fanout hands every block to
// several of them.
#pragma once

#include <array>
#include <vector>

#include "common/met_columns.hpp"
#include "common/met_table.hpp"
#include "common/position_site.hpp"
#include "common/provenance.hpp"

namespace zarbet {

// The head of one block.
struct block_head {
    long long count = 0;  // records in the block
    int npos = 0;         // data positions, as the block header gives them
    // The site, station, missing flag and instrument height of the block:
    // a continued block's are the earlier file's.
    const position_site* site = nullptr;
};

// The sinks are not deleted through this interface.
class record_sink {
public:
    virtual void begin_block(const block_head& head) = 0;
    // One record (columns 1 to 36) and the codes of its columns 5 to 34; a
    // record without codes (an empty row) counts as observed throughout.
    virtual void record(const_met_row row, const_prov_row codes) = 0;
    // Records 1 to count of met with their codes (a table of fewer rows:
    // the rest without codes): one record at a time, unless a sink has a
    // faster way for a whole table.
    virtual void records(const met_table& met, const prov_table& codes, int count)
    {
        for (int r = 1; r <= count; ++r) {
            record(met.record(r), r <= codes.rows() ? codes.record(r) : const_prov_row{});
        }
    }
    virtual void end_block() = 0;

protected:
    record_sink() = default;
    record_sink(const record_sink&) = default;
    record_sink& operator=(const record_sink&) = default;
    ~record_sink() = default;
};

// Every block to each of its sinks in the order they were added.
class record_fanout final : public record_sink {
public:
    void add(record_sink& sink) { sinks_.push_back(&sink); }
    void clear() noexcept { sinks_.clear(); }

    void begin_block(const block_head& head) override
    {
        for (record_sink* s : sinks_) s->begin_block(head);
    }
    void record(const_met_row row, const_prov_row codes) override
    {
        for (record_sink* s : sinks_) s->record(row, codes);
    }
    void records(const met_table& met, const prov_table& codes, int count) override
    {
        for (record_sink* s : sinks_) s->records(met, codes, count);
    }
    void end_block() override
    {
        for (record_sink* s : sinks_) s->end_block();
    }

private:
    std::vector<record_sink*> sinks_;
};

// The codes of a record line whose values all came one way.
[[nodiscard]] constexpr std::array<prov, prov_ncol> codes_all(prov code) noexcept
{
    std::array<prov, prov_ncol> row{};
    for (prov& c : row) c = code;
    return row;
}
inline constexpr std::array<prov, prov_ncol> kept_codes = codes_all(prov::kept);

}  // namespace zarbet
