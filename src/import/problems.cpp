/*
 * Gathers what an import finds wrong and turns it into one stop. add keeps the first three lines
 * of a kind and only counts the rest; stop_if_any writes them kind by kind, not in the order they
 * came, and throws run_stop, or returns when nothing was recorded.
 */
#include "import/problems.hpp"

#include <utility>

#include "common/run_stop.hpp"

namespace zarbet::import {

namespace {

// Lines of one kind shown before they are only counted.
constexpr std::size_t shown_per_kind = 3;

// Indexed by the value of problem, so the order here must stay that of the enum.
constexpr std::array<const char*, static_cast<std::size_t>(problem::count_of_kinds)> kind_words{
    "rows whose date and time cannot be read",
    "rows with too many fields",
    "rows out of time order",
    "columns whose unit cannot be used",
    "stamps without a clock",
    "values that look like a missing flag",
    "stations without a usable site",
    "years the run's calendar counts otherwise",
    "problems",
};

}  // namespace

void problems::add(problem kind, std::string line, bool told)
{
    kind_record& k = kinds_[static_cast<std::size_t>(kind)];
    if (k.shown.size() < shown_per_kind) k.shown.push_back(std::move(line));
    ++k.count;
    ++total_;
    all_told_ = all_told_ && told;
}

void problems::stop_if_any() const
{
    if (total_ == 0) return;
    std::string text;
    const auto line = [&](const std::string& s) {
        if (!text.empty()) text += '\n';
        text += "zarbet import: ";
        text += s;
    };
    for (std::size_t k = 0; k < kinds_.size(); ++k) {
        for (const std::string& s : kinds_[k].shown) line(s);
        const long more = kinds_[k].count - static_cast<long>(kinds_[k].shown.size());
        if (more > 0) {
            // Five late rows show three lines, then "... and 2 more rows out of time order, 5 in
            // all".
            line("... and " + std::to_string(more) + " more " + kind_words[k] + ", " +
                 std::to_string(kinds_[k].count) + " in all");
        }
    }
    if (total_ > 1) {
        line(std::to_string(total_) + " problems in all; nothing was written");
    }
    throw run_stop({}, text, all_told_ ? 2 : 1);
}

}  // namespace zarbet::import
