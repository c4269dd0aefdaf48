// Whole columns that are probably in another unit or are another column:
// when most values of a quantity of a position fall outside the range its
// values take, the warning names the column, what its values look like and
// the unit word that would bring them into range. Sampled while the
// records are read, reported after the last one; nothing read or written
// changes.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "common/diagnostics.hpp"
#include "common/met_columns.hpp"
#include "ingest/ingest_units.hpp"

namespace zarbet {

class column_checks {
public:
    column_checks() = default;
    // The quantities of the position that have a raw column; flag: the
    // missing flag.
    column_checks(const ingest_units& units, double flag);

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
            if (out && c.first_outside == 0) c.first_outside = icnt;
        }
    }

    // A warning each for the columns whose values mostly fall outside;
    // line_of gives the line of a record. Returns the table columns warned
    // about.
    template <class LineOf>
    std::vector<int> report(diagnostics& diag, const std::string& path, int station,
                            LineOf line_of) const
    {
        std::vector<int> warned;
        for (std::size_t k = 0; k < n_; ++k) {
            const column& c = columns_[k];
            if (!mostly_outside(c)) continue;
            report_one(diag, path, station, c, line_of(c.first_outside));
            warned.push_back(c.rule);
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
        int missing = 0, outside = 0, first_outside = 0;
        std::array<double, kept_values> first{};  // the values of the first records
    };

    [[nodiscard]] bool mostly_outside(const column& c) const noexcept;
    void report_one(diagnostics& diag, const std::string& path, int station, const column& c,
                    long line) const;

    double flag_ = 0.0;
    std::array<column, 8> columns_{};
    std::size_t n_ = 0;
    int records_ = 0, kept_ = 0;
};

}  // namespace zarbet
