// Warnings about likely mistakes in the raw met file, found while a data
// position is read. They change nothing that is read or written.
#pragma once

#include <vector>

#include "common/met_table.hpp"
#include "common/text_io.hpp"

namespace zarbet {

// The records of one data position: lines that hold more or fewer numbers
// than NO_DATA_COLUMNS (the first one is reported, the others counted) and
// values that no rule range-checks but that are hardly real.
class position_checks {
public:
    position_checks(const text_reader& raw, int station);

    // After record icnt was read: two comparisons unless its shape is odd.
    void record_read(const text_reader& raw, int icnt)
    {
        if (!active_) return;
        const text_reader::read_shape& s = raw.last_shape();
        if (s.lines != 1 || s.left_over != 0) odd_record(raw, icnt);
    }

    // After the last record: the counts, the implausible values of the
    // table, and record lines that follow the last record.
    void position_read(text_reader& raw, const met_table& met, int nlines, bool has_header);

private:
    void odd_record(const text_reader& raw, int icnt);
    void check_clock(const met_table& met, int nlines);
    [[nodiscard]] long record_line(int icnt) const noexcept;

    // Records follow one another line by line; a record of more than one
    // line moves the lines of those after it. So the first line is known of
    // record 1 and of each record after one that took more lines.
    struct line_mark {
        int record;
        long line;
    };

    bool active_ = false;
    const std::string* path_ = nullptr;
    int station_ = 0;
    int odd_lines_ = 0;
    long first_odd_line_ = 0;
    std::vector<line_mark> marks_;
};

}  // namespace zarbet
