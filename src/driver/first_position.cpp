/*
 * Counts the records of the first data position to size the table, then rewinds so that the same
 * lines can be read again as data. The count and the later reading pass the file header through
 * the same function and so start at the same line. The count and its last line are kept in
 * first_count for the warnings, which are given in a separate later call.
 */
#include "driver/first_position.hpp"

#include <algorithm>
#include <string_view>

#include "common/numbers.hpp"
#include "driver/run_checks.hpp"

namespace zarbet {

void skip_file_header(text_reader& raw, const header_counts& headers)
{
    if (headers.nhrd_lines == 0 || headers.nhrd_lines <= headers.nsubhrd_lines) return;
    std::string_view line;
    // With 5 header lines of which 2 repeat per position, 3 are skipped here.
    for (int i = 0; i < headers.nhrd_lines - headers.nsubhrd_lines; ++i) {
        if (!raw.read_line(line)) raw.fail_at_end("file header", "a header line");
    }
}

met_table size_table(text_reader& raw, const met_config& config, const header_counts& headers,
                     first_count& first)
{
    const int count = count_first_position(raw, headers.nhrd_lines, headers.nsubhrd_lines);
    first = {count, raw.line_number()};
    raw.rewind();
    met_table met(std::min(count, config.nlines));
    skip_file_header(raw, headers);
    return met;
}

void warn_first_position(diagnostics& diag, const text_reader& raw, const met_config& config,
                         const header_counts& headers, const first_count& first,
                         const position_site& site)
{
    warn_first_position_count(diag, raw, config, first.count, first.end_line,
                              std::max(headers.nhrd_lines, headers.nsubhrd_lines),
                              headers.nsubhrd_lines > 0);
    if (headers.nsubhrd_lines <= 0) return;
    const int file_header =
        headers.nhrd_lines > headers.nsubhrd_lines ? headers.nhrd_lines - headers.nsubhrd_lines : 0;
    warn_site_differs(diag, raw, config, file_header + 1, site);
}

int count_first_position(text_reader& raw, int nhrd_lines, int nsubhrd_lines)
{
    skip_file_header(raw, {nhrd_lines, nsubhrd_lines});
    std::string_view line;
    if (nsubhrd_lines == 0) {
        int n = 0;
        while (raw.read_line(line)) ++n;
        // Without sub-header lines nothing separates positions, so every line to the end counts,
        // and an empty file counts as 1.
        return n > 0 ? n : 1;
    }
    for (int i = 0; i < nsubhrd_lines; ++i) {
        if (!raw.read_line(line)) return 0;
    }
    // The line that ends this loop has been consumed as well; size_table rewinds afterwards.
    int n = 0;
    while (raw.read_line(line) && looks_like_record(line)) ++n;
    return n;
}

}  // namespace zarbet
