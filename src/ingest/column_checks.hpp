// Whole columns that are probably in another unit or are another column:
// when most values of a quantity of a position fall outside the range its
// values take, the warning names the column, what its values look like and
// the unit word that would bring them into range. An air temperature and a
// humidity column that hold each other's values are named together, and a
// wind speed that stays above what all but the windiest sites see is
// probably in kilometres per hour. Sampled while the records are read,
// reported after the last one; nothing read or written changes.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "common/diagnostics.hpp"
#include "common/met_columns.hpp"
#include "common/met_config.hpp"
#include "ingest/ingest_units.hpp"

namespace zarbet {

// No station sees more than half of its air temperatures above this, in
// degrees Celsius (the highest ever measured is below 57): such a column
// holds something else (degrees Fahrenheit, humidities).
inline constexpr double hot_air_limit = 50.0;

class column_checks {
public:
    column_checks() = default;
    // The quantities of the position that have a raw column; the missing
    // flag, the time step and the key of the air temperature are config's.
    column_checks(const ingest_units& units, const met_config& config);

    // One record as read, record icnt: a few operations per column, no
    // branch but for the first records, whose values are kept.
    void add(const double* rec, int icnt) noexcept
    {
        ++records_;
        if (icnt <= static_cast<int>(kept_values)) {
            for (std::size_t k = 0; k < n_; ++k) {
                columns_[k].first[static_cast<std::size_t>(icnt - 1)] = rec[columns_[k].at];
            }
            kept_ = icnt;
        }
        for (std::size_t k = 0; k < n_; ++k) {
            column& c = columns_[k];
            const double v = rec[c.at];
            // The range in the table's unit, through a linear form of the
            // conversion: close enough for a range.
            const double x = c.a * v + c.b;
            const bool missing = v == flag_;
            const bool out = !(x >= c.low && x <= c.high) && !missing;
            c.missing += missing;
            c.outside += out;
            c.above += x > c.typical && !missing;
            if (out && c.first_outside == 0) c.first_outside = icnt;
            c.least = std::min(c.least, missing ? c.least : v);
            c.most = std::max(c.most, missing ? c.most : v);
        }
    }

    // A warning each for the columns whose values mostly fall outside (an
    // air temperature and a humidity column that look swapped in one), and
    // for a wind speed that looks like kilometres per hour; line_of gives
    // the line of a record. Returns the rules of the columns warned about.
    template <class LineOf>
    std::vector<int> report(diagnostics& diag, const std::string& path, int station,
                            LineOf line_of) const
    {
        std::vector<int> warned;
        const column* temperature = nullptr;
        const column* humidity = nullptr;
        if (swapped(temperature, humidity)) {
            report_swap(diag, path, station, *temperature, *humidity,
                        line_of(temperature->first_outside));
            warned.push_back(temperature->rule);
            warned.push_back(humidity->rule);
        }
        for (std::size_t k = 0; k < n_; ++k) {
            const column& c = columns_[k];
            if (std::find(warned.begin(), warned.end(), c.rule) != warned.end()) continue;
            if (mostly_outside(c)) {
                report_one(diag, path, station, c, line_of(c.first_outside));
                warned.push_back(c.rule);
            } else if (mostly_above_typical(c)) {
                report_strong_wind(diag, path, station, c, line_of(1));
            }
        }
        return warned;
    }

    // The met table column of a rule.
    [[nodiscard]] static met_col met_column_of(int rule) noexcept;

private:
    static constexpr std::size_t kept_values = 16;
    struct column {
        int rule = 0;  // index into the rules
        int at = 0;    // the value's index in a record
        unit_conversion conversion;
        double a = 1.0, b = 0.0;  // the conversion as a * x + b
        double low = 0.0, high = 0.0;
        // Values above it, in the table's unit, are counted in above.
        double typical = std::numeric_limits<double>::infinity();
        int missing = 0, outside = 0, first_outside = 0, above = 0;
        // The least and the most of the values that are not missing, as read.
        double least = std::numeric_limits<double>::infinity();
        double most = -std::numeric_limits<double>::infinity();
        std::array<double, kept_values> first{};  // the values of the first records
    };

    [[nodiscard]] bool mostly_outside(const column& c) const noexcept;
    [[nodiscard]] bool mostly_above_typical(const column& c) const noexcept;
    // The air temperature and humidity columns when each holds
    // values the other's quantity takes and not its own.
    [[nodiscard]] bool swapped(const column*& temperature, const column*& humidity) const noexcept;
    // The humidity column when it could hold the temperatures and the air
    // temperature column, mostly outside its range, the humidities;
    // otherwise nullptr.
    [[nodiscard]] const column* maybe_swapped_with(const column& temperature) const noexcept;
    [[nodiscard]] const column* column_of(metadata_keys::quantity q) const noexcept;
    // "station N: K of M values of QUANTITY (KEY, column C) are outside ...",
    // least and most the first values as read.
    [[nodiscard]] std::string outside_text(int station, const column& c, const std::string& key,
                                           double least, double most) const;
    void report_one(diagnostics& diag, const std::string& path, int station, const column& c,
                    long line) const;
    void report_swap(diagnostics& diag, const std::string& path, int station,
                     const column& temperature, const column& humidity, long line) const;
    void report_strong_wind(diagnostics& diag, const std::string& path, int station,
                            const column& c, long line) const;
    // "write column N on the KEY line and ..." for the two columns swapped.
    [[nodiscard]] std::string swap_fix(const std::string& temperature_key,
                                       const column& temperature, const column& humidity) const;
    [[nodiscard]] std::string key_of(const column& c) const;

    double flag_ = 0.0;
    double step_ = 0.0;                 // TIME_STEP, hours
    std::string_view temperature_key_;  // the key of the air temperature's column
    std::array<column, 10> columns_{};
    std::size_t n_ = 0;
    int records_ = 0, kept_ = 0;
};

}  // namespace zarbet
