// A palette image written as a PNG in a data URI, for pictures with one
// cell per record (the fingerprint), whose rows hold long stretches of one
// colour: the deflate stream codes those as repeats of the byte before,
// with the fixed codes, which keeps a station-year to a few KB.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "report/html_out.hpp"

namespace zarbet::page_parts {

struct rgba {
    std::uint8_t r, g, b, a;
};

// "data:image/png;base64,..." of a width x height image whose pixels
// (row by row) are indices into palette.
void put_png_uri(html_out& h, const std::vector<std::uint8_t>& pixels, int width, int height,
                 std::span<const rgba> palette);

// The zlib stream of data (exposed for its test).
[[nodiscard]] std::vector<std::uint8_t> zlib_runs(const std::vector<std::uint8_t>& data);

}  // namespace zarbet::page_parts
