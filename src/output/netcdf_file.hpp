// A NetCDF-4 file written through the netCDF-C library: the one place that
// calls it. The library writes to a path, so the file is created at the
// path of a temporary that the run's output target made; any failure of the
// library stops the run with its message.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>

namespace zarbet {

class netcdf_file {
public:
    enum class type : unsigned char { byte, int32, float32, float64 };
    static constexpr int global = -1;  // the file's own attributes

    // shown: the file's name in error messages.
    explicit netcdf_file(std::string shown);
    // A file still open is dropped, not completed (the run stopped), unless
    // a call failed.
    ~netcdf_file();
    netcdf_file(const netcdf_file&) = delete;
    netcdf_file& operator=(const netcdf_file&) = delete;

    // Creates the file at path, replacing what is there.
    void create(const std::string& path);
    // A thread other than the creator's that calls the library calls this
    // first: the library keeps some settings per thread.
    static void enter_thread() noexcept;
    // Writes out and closes.
    void close();
    [[nodiscard]] bool is_open() const noexcept { return id_ >= 0; }

    // A dimension; length 0: unlimited.
    int dimension(std::string_view name, std::size_t length);
    // A variable of one dimension, chunked by chunk values; deflate 0
    // compresses nothing, else at that level with the shuffle filter.
    int variable(std::string_view name, type t, int dim, std::size_t chunk, int deflate);

    void attribute(int var, std::string_view name, std::string_view text);
    void attribute(int var, std::string_view name, const double* v, std::size_t n);
    void attribute(int var, std::string_view name, const float* v, std::size_t n);
    void attribute(int var, std::string_view name, const int* v, std::size_t n);
    void attribute(int var, std::string_view name, const signed char* v, std::size_t n);
    template <class T>
    requires std::is_arithmetic_v<T>
    void attribute(int var, std::string_view name, T v) { attribute(var, name, &v, 1); }

    // The definitions are done: the values follow.
    void end_definitions();

    // count values of var from index start.
    void put(int var, std::size_t start, std::size_t count, const double* v);
    void put(int var, std::size_t start, std::size_t count, const float* v);
    void put(int var, std::size_t start, std::size_t count, const int* v);
    void put(int var, std::size_t start, std::size_t count, const signed char* v);

private:
    void check(int status) const;

    std::string shown_;
    int id_ = -1;
    // A call failed: the library may not be asked to drop the file then
    // (it can crash doing so after a failed write); the run stops and its
    // temporary is removed by its owner.
    mutable bool failed_ = false;
};

}  // namespace zarbet
