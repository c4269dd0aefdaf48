// The storage of the tables of one position: rows of Width values in one
// vector, row by row, so that a record is Width consecutive values. Rows
// are numbered from 1, as every stage numbers them; a row sized or resized
// holds Empty::value (a type that names it: clang 14 takes no double as a
// template argument).
#pragma once

#include <cstddef>
#include <vector>

namespace zarbet {

template <class T, std::size_t Width, class Empty>
class row_table {
public:
    row_table() = default;
    explicit row_table(int rows) { resize(rows); }

    void resize(int rows)
    {
        rows_ = rows > 0 ? rows : 0;
        v_.assign(static_cast<std::size_t>(rows_) * Width, Empty::value);
    }
    void fill(T x) { v_.assign(v_.size(), x); }

    [[nodiscard]] int rows() const noexcept { return rows_; }

protected:
    // The first value of a 1-based row.
    T* start_of(int row) noexcept { return v_.data() + offset(row); }
    const T* start_of(int row) const noexcept { return v_.data() + offset(row); }

private:
    static std::size_t offset(int row) noexcept
    {
        return static_cast<std::size_t>(row - 1) * Width;
    }
    int rows_ = 0;
    std::vector<T> v_;
};

}  // namespace zarbet
