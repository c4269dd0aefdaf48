// Reading one block of an earlier output met file (the initmet file): its
// header line, title and units lines and its records.
#pragma once

#include <cstddef>
#include <vector>

#include "common/met_columns.hpp"
#include "common/text_io.hpp"

namespace zarbet {

// The header line of an earlier block.
struct earlier_header {
    int nlines1 = 0;  // records announced
    int ncol1 = 0;    // values per record
    double lat = 0.0, mlong = 0.0, elev = 0.0;
    int index = 0;  // station number of the block
    int npos = 0;   // number of positions, repeated in the block written
    double mflag = 0.0, iheight = 0.0;
};

// Earlier records, 36 values each, stored one after another; cells an
// earlier record did not deliver hold the block's missing flag.
class earlier_records {
public:
    void append(const double* values) { v_.insert(v_.end(), values, values + met_ncol); }
    [[nodiscard]] long long size() const noexcept
    {
        return static_cast<long long>(v_.size() / met_ncol);
    }
    // Record r, from 1.
    [[nodiscard]] const_met_row record(long long r) const noexcept
    {
        return const_met_row(v_.data() + static_cast<std::size_t>(r - 1) * met_ncol);
    }
    [[nodiscard]] const_met_row last() const noexcept { return record(size()); }

private:
    std::vector<double> v_;
};

// One earlier block as a data position meets it.
struct earlier_block {
    earlier_header header;
    earlier_records records;  // empty unless the block continues the position
};

// Reads the next block of in. Its records are kept when the block belongs to
// station, has time columns and announces at least one record. Returns true
// when the block continues the position: at least one record was kept.
// When the file holds no further block (an unreadable header line is read
// past with the rest of the file, so that later positions find its end too)
// it returns false.
bool read_earlier_block(text_reader& in, int station, earlier_block& block);

// Consumes the next block of in as read_earlier_block does, without keeping
// or converting its records; returns what read_earlier_block returns, with
// the block's header in header.
bool read_past_earlier_block(text_reader& in, int station, earlier_header& header);

}  // namespace zarbet
