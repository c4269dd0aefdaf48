// Warnings about likely mistakes in the metadata file. They read what the
// translation has read and change nothing of it.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "common/diagnostics.hpp"
#include "common/met_config.hpp"
#include "common/text_io.hpp"
#include "metadata/metadata_keys.hpp"
#include "metadata/word.hpp"

namespace zarbet {

// A first word that is no key: warned about when it looks like one (it
// begins with EDCS_ or is a small edit away from a key, case included).
void check_unknown_key(diagnostics& diag, const text_reader& meta, std::string_view word);

// A unit word that the quantity's group does not list.
void check_unit_word(diagnostics& diag, const text_reader& meta,
                     const metadata_keys::quantity_key& q, std::string_view unit);

// A unit word on a site or time key other than the one word it scales by
// or the word of the unit it is read in.
void check_scaled_unit(diagnostics& diag, const text_reader& meta, std::string_view key,
                       std::string_view unit);

// A value word longer than the width of the field its key reads (width 0:
// the line read no value). full is the whole word on the line.
void check_value_width(diagnostics& diag, const text_reader& meta, std::string_view key,
                       std::string_view full, int width);

// A unit word kept past its line.
struct unit_copy {
    std::array<char, word_unit_len> c{};
    std::size_t n = 0;
    void set(std::string_view s) noexcept
    {
        n = s.size() < c.size() ? s.size() : c.size();
        for (std::size_t i = 0; i < n; ++i) c[i] = s[i];
    }
    [[nodiscard]] std::string_view view() const noexcept { return {c.data(), n}; }
};

// What the translation saw of the quantity keys, for the checks at the end:
// per key of the table the line that set its column (0: none) and the
// column, and the unit words of the minimum and maximum temperature.
struct metadata_seen {
    long line[metadata_keys::quantity_keys.size()]{};
    int col[metadata_keys::quantity_keys.size()]{};
    unit_copy min_unit, max_unit;
    // The year lines: how many, and the first.
    int year_lines = 0;
    long year_line = 0;
};

// The checks of the whole metadata file, after its last line: unit words
// of the minimum and maximum temperature, columns outside 1 to
// NO_DATA_COLUMNS and the time step.
void check_metadata_file(diagnostics& diag, const text_reader& meta, const met_config& config,
                         const metadata_seen& seen);

}  // namespace zarbet
