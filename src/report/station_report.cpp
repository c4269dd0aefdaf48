// Where a station's buckets are drawn, and the shares and counts of its
// codes that the index and the page read.
#include <algorithm>

#include "report/station_report.hpp"

namespace zarbet {

double position_index::key_share(std::size_t k) const noexcept
{
    // An empty block gives 0 for each key quantity, so attention() is 0 for it too.
    if (count <= 0) return 0.0;
    const auto share = [this](long long n) {
        return static_cast<double>(n) / static_cast<double>(count);
    };
    if (key_columns[k] == met_col::sw_total) {
        return daylit > 0 ? static_cast<double>(sw_day_not_observed) / static_cast<double>(daylit)
                          : 0.0;
    }
    // The search always finds its column because the key columns are all in index_columns too; a
    // key column added only to key_columns would index past the end of not_observed.
    const auto at = static_cast<std::size_t>(
        std::find(index_columns.begin(), index_columns.end(), key_columns[k]) -
        index_columns.begin());
    // With 200 records, 50 values not observed and 20 of them derived, the share is (50 - 20) /
    // 200 = 0.15.
    return share(not_observed[at] - key_derived[k]);
}

double position_index::attention() const noexcept
{
    double sum = 0.0;
    for (std::size_t k = 0; k < key_columns.size(); ++k) sum += key_share(k);
    // Each key quantity weighs the same: one wholly unobserved and four complete give 0.2.
    return sum / static_cast<double>(key_columns.size());
}

long long station_report::code_count(int k, int slot) const noexcept
{
    const long long c = codes[static_cast<std::size_t>(k)][static_cast<std::size_t>(slot)];
    // Records without codes are counted only in uncoded, so they are added to the observed slot
    // here.
    return slot == static_cast<int>(code_index(prov::observed)) ? c + uncoded : c;
}

long long station_report::not_observed(met_col c) const noexcept
{
    // The column must be one of the coded ones, from prov_first on, as the index is not checked.
    const auto& row = codes[static_cast<std::size_t>(number(c) - number(prov_first))];
    long long total = 0;
    for (int k = 0; k < ncode_slots; ++k) {
        if (k != static_cast<int>(code_index(prov::observed)))
            total += row[static_cast<std::size_t>(k)];
    }
    return total;
}

}  // namespace zarbet
