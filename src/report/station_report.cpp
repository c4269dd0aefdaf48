// Where a station's buckets are drawn, and the shares and counts of its
// codes that the index and the page read.
#include <algorithm>

#include "report/quick_look.hpp"

namespace zarbet {

double station_report::record_at(double r) const noexcept
{
    if (count <= 0 || nbuckets <= 0) return 0.0;
    if (!daily) return (r + 1.0) / static_cast<double>(count);
    // By day the plot spans whole days from the first record's day.
    const double first_hours = first.hour + first.minute / 60.0;
    return (first_hours + r * step) / 24.0 / (static_cast<double>(nbuckets) * days_per_bucket);
}

double station_report::bucket_at(int b) const noexcept
{
    if (nbuckets <= 0) return 0.0;
    if (daily) {
        const auto i = static_cast<std::size_t>(b);
        const double place =
            bucket_records[i] > 0 ? static_cast<double>(bucket_place[i]) / bucket_records[i] : 0.5;
        return (b + place) / nbuckets;
    }
    return record_at(0.5 * static_cast<double>(first_record(b) + first_record(b + 1) - 1));
}

double station_report::bucket_from(int b) const noexcept
{
    if (nbuckets <= 0) return 0.0;
    if (daily) return static_cast<double>(b) / nbuckets;
    return record_at(static_cast<double>(first_record(b)) - 1.0);
}

double position_index::key_share(std::size_t k) const noexcept
{
    if (count <= 0) return 0.0;
    const auto share = [this](long long n) {
        return static_cast<double>(n) / static_cast<double>(count);
    };
    if (key_columns[k] == met_col::sw_total) {
        return daylit > 0 ? static_cast<double>(sw_day_not_observed) / static_cast<double>(daylit)
                          : 0.0;
    }
    const auto at = static_cast<std::size_t>(
        std::find(index_columns.begin(), index_columns.end(), key_columns[k]) -
        index_columns.begin());
    return share(not_observed[at] - key_derived[k]);
}

double position_index::attention() const noexcept
{
    double sum = 0.0;
    for (std::size_t k = 0; k < key_columns.size(); ++k) sum += key_share(k);
    return sum / static_cast<double>(key_columns.size());
}

long long station_report::code_count(int k, int slot) const noexcept
{
    const long long c = codes[static_cast<std::size_t>(k)][static_cast<std::size_t>(slot)];
    return slot == static_cast<int>(code_index(prov::observed)) ? c + uncoded : c;
}

long long station_report::not_observed(met_col c) const noexcept
{
    const auto& row = codes[static_cast<std::size_t>(number(c) - number(prov_first))];
    long long total = 0;
    for (int k = 0; k < ncode_slots; ++k) {
        if (k != static_cast<int>(code_index(prov::observed)))
            total += row[static_cast<std::size_t>(k)];
    }
    return total;
}

}  // namespace zarbet
