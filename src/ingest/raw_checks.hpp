// Warnings about likely mistakes in the raw met file, found while a data
// position is read. They change nothing that is read or written.
#pragma once

#include <vector>

#include "common/diagnostics.hpp"
#include "common/met_config.hpp"
#include "common/met_table.hpp"
#include "common/position_site.hpp"
#include "common/text_io.hpp"
#include "ingest/column_checks.hpp"
#include "ingest/ingest_units.hpp"

namespace zarbet {

// A site line whose longitude has the sign of GMT-LOCAL_TIME: west
// longitudes go with positive offsets. Said with the site line's number.
void check_site_longitude(diagnostics& diag, const text_reader& raw, const position_site& site,
                          long line);

// The records of one data position: lines that hold more or fewer numbers
// than NO_DATA_COLUMNS (the first one is reported, the others counted) and
// values that no rule range-checks but that are hardly real.
class position_checks {
public:
    // Warns through diag, which outlives the checks.
    position_checks(const text_reader& raw, int station, const ingest_units& units,
                    const met_config& config, diagnostics& diag);

    // After record icnt was read into rec: two comparisons unless its shape
    // is odd, and the values of the columns checked as a whole.
    void record_read(const text_reader& raw, int icnt, const double* rec)
    {
        if (!active_) return;
        const text_reader::read_shape& s = raw.last_shape();
        if (s.lines != 1 || s.left_over != 0) odd_record(raw, icnt);
        columns_.add(rec, icnt);
    }

    // After the last record: the counts, the implausible values of the
    // table, and record lines that follow the last record.
    void position_read(text_reader& raw, const met_table& met, int nlines, bool has_header);

private:
    void odd_record(const text_reader& raw, int icnt);
    void check_clock(const met_table& met, int nlines);
    void check_rate_column(const met_table& met, int nlines, bool snow);
    [[nodiscard]] long record_line(int icnt) const noexcept;

    // Records follow one another line by line; a record of more than one
    // line moves the lines of those after it. So the first line is known of
    // record 1 and of each record after one that took more lines.
    struct line_mark {
        int record;
        long line;
    };

    bool active_ = false;
    const met_config* config_;
    diagnostics* diag_;
    const std::string* path_ = nullptr;
    int station_ = 0;
    int odd_lines_ = 0;
    long first_odd_line_ = 0;
    std::vector<line_mark> marks_;
    column_checks columns_;
};

}  // namespace zarbet
