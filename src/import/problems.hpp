// What is wrong with the tables of an import, gathered while they are read
// so that one run reports all of it: the first few of each kind with their
// lines, then how many more, and one stop at the end.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace zarbet::import {

enum class problem : unsigned char {
    stamp,     // a row whose date and time cannot be read
    fields,    // a row with more fields than the names row
    order,     // a row earlier than the one before
    unit,      // a unit that cannot be told or is not the quantity's
    clock,     // stamps that need a clock the options do not give
    missing,   // a value far outside its quantity's range: a missing flag
    site,      // a station without a usable site
    calendar,  // dates the run's calendar would count otherwise
    table,     // anything else that ends the reading of the tables
    count_of_kinds
};

class problems {
public:
    // Records a problem; told: whether an option supplies what is lacking
    // (exit status 2) rather than the table being at fault (1).
    void add(problem kind, std::string line, bool told = false);
    [[nodiscard]] bool any() const noexcept { return total_ > 0; }
    [[nodiscard]] long count(problem kind) const noexcept
    {
        return kinds_[static_cast<std::size_t>(kind)].count;
    }
    // Stops when a problem was recorded: every shown line, then one that
    // counts them. A single problem stops with its line alone.
    void stop_if_any() const;

private:
    struct kind_record {
        std::vector<std::string> shown;
        long count = 0;
    };
    std::array<kind_record, static_cast<std::size_t>(problem::count_of_kinds)> kinds_{};
    long total_ = 0;
    bool all_told_ = true;
};

}  // namespace zarbet::import
