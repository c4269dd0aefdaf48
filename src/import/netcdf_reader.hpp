// A NetCDF file read through the netCDF-C library: the one file of the
// import that calls it. Any failure of the library stops the import with
// its message and the file's name.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zarbet::import {

class netcdf_reader {
public:
    static constexpr int global = -1;  // the file's own attributes

    // Opens the file for reading; a file the library cannot open stops.
    explicit netcdf_reader(const std::string& path);
    ~netcdf_reader();
    netcdf_reader(const netcdf_reader&) = delete;
    netcdf_reader& operator=(const netcdf_reader&) = delete;

    struct variable {
        std::string name;
        std::vector<int> dims;
        bool text = false;    // characters or strings
        bool packed = false;  // an integer type (its values may be packed)
        bool single = false;  // single-precision floating point
    };
    [[nodiscard]] const std::vector<variable>& variables() const noexcept { return vars_; }
    [[nodiscard]] int dimension_count() const noexcept
    {
        return static_cast<int>(dim_names_.size());
    }
    [[nodiscard]] const std::string& dimension_name(int d) const { return dim_names_.at(d); }
    [[nodiscard]] std::size_t dimension_length(int d) const { return dim_lengths_.at(d); }
    // The variable of a name; -1 when none.
    [[nodiscard]] int find(std::string_view name) const noexcept;

    // A text attribute; none when absent or not text.
    [[nodiscard]] std::optional<std::string> text(int var, const char* name) const;
    // A numeric attribute's values; empty when absent or text.
    [[nodiscard]] std::vector<double> numbers(int var, const char* name) const;
    // The library's default fill value of a variable's type.
    [[nodiscard]] std::optional<double> default_fill(int var) const;

    // The values in the hyperslab start/count (one entry per dimension),
    // as stored (packed values are not unpacked here).
    void read(int var, const std::size_t* start, const std::size_t* count,
              std::vector<double>& out) const;
    // The strings of a variable of characters (the last dimension the
    // characters) or of strings, one per index of its first dimension.
    [[nodiscard]] std::vector<std::string> strings(int var) const;

private:
    void check(int status) const;
    std::string path_;
    int id_ = -1;
    std::vector<variable> vars_;
    std::vector<std::string> dim_names_;
    std::vector<std::size_t> dim_lengths_;
};

// Whether a regular file begins with the bytes of a NetCDF classic or HDF5
// file.
[[nodiscard]] bool has_netcdf_signature(const std::string& path);

}  // namespace zarbet::import
