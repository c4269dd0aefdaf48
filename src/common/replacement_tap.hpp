// An observer of the raw values that a range rule of ingestion replaces
// (code r): the row of the position's table (from 1), the column and the
// value as read, in the table's unit. Nothing is observed when none is set.
#pragma once

#include "common/met_columns.hpp"

namespace zarbet {

class replacement_tap {
public:
    virtual void replaced(int row, met_col col, double raw) = 0;

protected:
    replacement_tap() = default;
    replacement_tap(const replacement_tap&) = default;
    replacement_tap& operator=(const replacement_tap&) = default;
    ~replacement_tap() = default;
};

}  // namespace zarbet
