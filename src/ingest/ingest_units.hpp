// Unit conversions, kind codes and raw columns of every ingestion step,
// looked up once per call of read_met from the run's configuration, so that no
// code is compared and no column index checked per value.
#pragma once

#include <array>
#include <cstddef>

#include "common/met_config.hpp"
#include "metadata/metadata_keys.hpp"
#include "metadata/units.hpp"

namespace zarbet {

// Where a record holds the value of a raw column.
struct raw_source {
    static constexpr int absent = -1;   // the raw file has no such column
    static constexpr int outside = -2;  // an index outside the record: reads as missing
    int at = absent;                    // otherwise in[at] holds the value
    [[nodiscard]] constexpr bool present() const noexcept { return at != absent; }
};

struct ingest_units {
    // The conversion of each raw column to its table unit, none for those
    // without a unit word, and where a record holds its value; by quantity.
    std::array<unit_conversion, metadata_keys::quantity_count> conversions;
    std::array<raw_source, metadata_keys::quantity_count> sources;
    [[nodiscard]] constexpr const unit_conversion& conversion(
        metadata_keys::quantity q) const noexcept
    {
        return conversions[static_cast<std::size_t>(q)];
    }
    [[nodiscard]] constexpr raw_source source(metadata_keys::quantity q) const noexcept
    {
        return sources[static_cast<std::size_t>(q)];
    }
    bool temperature_kind = false;       // ttflag names an air temperature column ("1" or "2")
    bool precip_is_rate = false;         // prcp_flag names a precipitation rate ("1")
    bool precip2_is_rate = false;        // prcp2_flag names a second precipitation rate ("1")
    bool snow_water_equivalent = false;  // sdflag1 names a water equivalent ("2")
};

// Reads the codes and column indices of the configuration.
void resolve_units(ingest_units& units, const met_config& config) noexcept;

// The value of a raw column in a record (the current or the previous one);
// the missing flag for a column outside the record, or none.
[[nodiscard]] inline double raw_at(const double* rec, raw_source s, double flag) noexcept
{
    return s.at >= 0 ? rec[s.at] : flag;
}

}  // namespace zarbet
