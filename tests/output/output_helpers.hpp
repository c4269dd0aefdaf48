// Helpers of the output tests: blocks written and read back through files,
// and a reader of record lines by the columns of the output layout.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "common/diagnostics.hpp"
#include "common/met_config.hpp"
#include "common/met_table.hpp"
#include "common/run_files.hpp"
#include "common/text_io.hpp"
#include "output/met_out.hpp"
#include "test_support.hpp"

namespace output_test {

using zarbet::met_col;
using zarbet::met_col_at;
using zarbet::met_table;

// First and last column (1-based) of the 34 values of a record line.
struct field_cols {
    int first, last;
};
inline constexpr std::array<field_cols, 34> record_cols{{
    {1, 4},     {5, 8},     {9, 12},    {13, 16},   {17, 24},   {25, 32},   {33, 40},
    {41, 48},   {49, 56},   {57, 64},   {65, 69},   {70, 77},   {78, 82},   {83, 90},
    {91, 98},   {99, 103},  {104, 111}, {112, 119}, {120, 124}, {125, 132}, {133, 140},
    {141, 145}, {147, 154}, {156, 163}, {165, 172}, {174, 181}, {183, 190}, {192, 199},
    {201, 208}, {210, 217}, {219, 229}, {231, 238}, {240, 248}, {254, 258},
}};

// The text of column k of a record line.
inline std::string field(const std::string& line, met_col k)
{
    const field_cols c = record_cols[static_cast<std::size_t>(number(k) - 1)];
    if (line.size() < static_cast<std::size_t>(c.last)) return {};
    return line.substr(static_cast<std::size_t>(c.first - 1),
                       static_cast<std::size_t>(c.last - c.first + 1));
}

// Column k of a record line as a number; NaN for a field of asterisks.
inline double value(const std::string& line, met_col k)
{
    const std::string f = field(line, k);
    if (f.find('*') != std::string::npos) return std::nan("");
    return std::strtod(f.c_str(), nullptr);
}

inline std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) out.push_back(line);
    return out;
}

// One block of an output file: header line and record lines.
struct block {
    std::string header;
    std::vector<std::string> records;
    [[nodiscard]] int count() const { return std::atoi(header.substr(0, 6).c_str()); }
    [[nodiscard]] double header_value(int first, int last) const
    {
        return std::strtod(header
                               .substr(static_cast<std::size_t>(first - 1),
                                       static_cast<std::size_t>(last - first + 1))
                               .c_str(),
                           nullptr);
    }
};

// Splits an output file into its blocks by the record counts of the headers.
inline std::vector<block> blocks_of(const std::string& text)
{
    const std::vector<std::string> lines = lines_of(text);
    std::vector<block> out;
    std::size_t i = 0;
    while (i < lines.size()) {
        block b;
        b.header = lines[i];
        i += 3;
        const int n = b.count();
        for (int r = 0; r < n && i < lines.size(); ++r) b.records.push_back(lines[i++]);
        out.push_back(b);
    }
    return out;
}

// Writes blocks of site with met_out in normal mode into a file; rows gives
// the record count of the call.
inline void write_blocks(const zarbet::met_config& config, const zarbet_test::fs::path& path,
                         const std::vector<std::pair<const met_table*, int>>& calls,
                         const zarbet::position_site& site)
{
    zarbet::text_writer out("output file", path.string());
    ASSERT_EQ(out.open(), 0);
    zarbet::met_writer writer(out, config);
    zarbet::run_files files;
    files.blocks = &writer;
    zarbet::diagnostics diag;
    for (const auto& [met, n] : calls) zarbet::met_out(config, n, *met, files, site, diag);
    out.close();
}

}  // namespace output_test
