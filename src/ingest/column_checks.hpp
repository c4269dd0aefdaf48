// Whole columns that are probably in another unit or are another column:
// when most values of a quantity of a position fall outside the range its
// values take, the warning names the column, what its values look like and
// the unit word that would bring them into range. Sampled while the
// records are read, reported after the last one; nothing read or written
// changes.
#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "common/diagnostics.hpp"
#include "common/met_columns.hpp"
#include "common/missing.hpp"
#include "ingest/ingest_units.hpp"

namespace zarbet {

class column_checks {
public:
    column_checks() = default;
    // The quantities of the position that have a raw column; flag: the
    // missing flag.
    column_checks(const ingest_units& units, double flag);

    // One record as read, record icnt.
    void add(const double* rec, int icnt) noexcept
    {
        for (std::size_t k = 0; k < n_; ++k) sample(columns_[k], rec, icnt);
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
        double low = 0.0, high = 0.0;
        int present = 0, outside = 0, first_outside = 0;
        double min = 0.0, max = 0.0;
        std::array<double, kept_values> first{};  // the first values as read
    };

    void sample(column& c, const double* rec, int icnt) const noexcept
    {
        const double v = rec[c.at];
        if (is_missing(v, flag_) || std::isnan(v)) return;
        if (c.present < static_cast<int>(kept_values)) c.first[c.present] = v;
        if (c.present++ == 0) c.min = c.max = v;
        c.min = v < c.min ? v : c.min;
        c.max = v > c.max ? v : c.max;
        const double x = convert(c.conversion, v);
        if (!(x >= c.low && x <= c.high) && c.outside++ == 0) c.first_outside = icnt;
    }
    [[nodiscard]] static bool mostly_outside(const column& c) noexcept;
    void report_one(diagnostics& diag, const std::string& path, int station, const column& c,
                    long line) const;

    double flag_ = 0.0;
    std::array<column, 8> columns_{};
    std::size_t n_ = 0;
};

}  // namespace zarbet
