// The first data position: the record count that sizes the table, the
// file header before it, and the warnings about it once it has been read.
#pragma once

#include "common/diagnostics.hpp"
#include "common/met_config.hpp"
#include "common/met_table.hpp"
#include "common/position_site.hpp"
#include "common/text_io.hpp"

namespace zarbet {

// Counts the records of the first data position of the raw file, which is
// read from its first line.
int count_first_position(text_reader& raw, int nhrd_lines, int nsubhrd_lines);

// The header-line counts of the metadata file.
struct header_counts {
    int nhrd_lines = 0, nsubhrd_lines = 0;
};

// Reads past the file header, which precedes the first data position only.
void skip_file_header(text_reader& raw, const header_counts& headers);

// What the count of the first position found, reported once that position
// has been read, so that a stop while reading it comes alone.
struct first_count {
    int count = 0;
    long end_line = 0;  // the last line the count read
};

// Sizes the table from the first position's records and leaves the raw
// file at the header of the first position. Every position is read as
// that many records, NO_OBSERVATIONS (config.nlines) at the most: the rows of
// the table.
met_table size_table(text_reader& raw, const met_config& config, const header_counts& headers,
                     first_count& first);

// Warnings about the first position: its record count, and its site line
// (which follows the file header) against the metadata's site.
void warn_first_position(diagnostics& diag, const text_reader& raw, const met_config& config,
                         const header_counts& headers, const first_count& first,
                         const position_site& site);

}  // namespace zarbet
