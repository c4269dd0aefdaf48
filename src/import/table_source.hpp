// Where each pass over a table reads from. The import reads a table more
// than once (its first lines for the layout, then its rows once or more);
// a regular file is opened again for each pass, anything else (a pipe, a
// process substitution, a device) can be read only once and is read into
// memory first, within a bound.
#pragma once

#include <string>
#include <vector>

#include "common/text_io.hpp"

namespace zarbet::import {

// The most a table that is not a regular file may hold: 1 GiB.
inline constexpr std::size_t max_streamed_table_bytes = std::size_t{1} << 30;

class table_source {
public:
    // A table that is not a regular file is read here; a read error, a
    // line beyond the line cap or a table beyond the bound stops the
    // import. Each buffer read polls stop (if any).
    table_source(std::string path, const stop_flag* stop);
    table_source(const table_source&) = delete;
    table_source& operator=(const table_source&) = delete;

    [[nodiscard]] const std::string& path() const noexcept { return path_; }
    [[nodiscard]] bool in_memory() const noexcept { return in_memory_; }

private:
    friend class table_pass;
    std::string path_;
    const stop_flag* stop_ = nullptr;
    bool in_memory_ = false;
    bool in_use_ = false;
    std::vector<char> text_;  // the table read into memory
};

// One pass over a table, from its first line; one at a time per table.
class table_pass {
public:
    explicit table_pass(table_source& source);
    ~table_pass();
    table_pass(const table_pass&) = delete;
    table_pass& operator=(const table_pass&) = delete;

    text_reader& reader() noexcept { return in_; }

private:
    table_source& source_;
    text_reader in_;
};

}  // namespace zarbet::import
