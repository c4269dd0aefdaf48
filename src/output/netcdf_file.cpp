#include "output/netcdf_file.hpp"

#include <H5Epublic.h>
#include <H5public.h>
#include <netcdf.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "common/run_stop.hpp"
#include "common/text.hpp"

namespace zarbet {

namespace {

nc_type nc_type_of(netcdf_file::type t) noexcept
{
    switch (t) {
        case netcdf_file::type::byte:
            return NC_BYTE;
        case netcdf_file::type::int32:
            return NC_INT;
        case netcdf_file::type::float32:
            return NC_FLOAT;
        case netcdf_file::type::float64:
            return NC_DOUBLE;
    }
    return NC_DOUBLE;
}

int var_id(int var) noexcept
{
    return var == netcdf_file::global ? NC_GLOBAL : var;
}

}  // namespace

netcdf_file::netcdf_file(std::string shown) : shown_(std::move(shown)) {}

netcdf_file::~netcdf_file()
{
    if (id_ >= 0 && !failed_) (void)nc_abort(id_);
}

// A failure of HDF5 under the library is told as "HDF error": the system's
// error of the failed call (a full disk) says more. errno is cleared after
// each call that succeeds, so that it is that call's.
void netcdf_file::check(int status) const
{
    const int err = errno;
    if (status == NC_NOERR) {
        errno = 0;
        return;
    }
    failed_ = true;
    std::string reason = nc_strerror(status);
    if (status == NC_EHDFERR && err != 0) reason += std::string(" (") + std::strerror(err) + ")";
    stop_with_error("cannot write the NetCDF file " + quoted_text(shown_) + ": " + reason);
}

void netcdf_file::create(const std::string& path)
{
    // HDF5, under the library, would print its error stack for a failed
    // write (a full disk), whose message the stop gives; and at exit it
    // would close what a failed write left half done, which can crash:
    // the run closes the file itself, or drops it when it stops. Before any
    // other call of it, for the first initialises it.
    (void)H5dont_atexit();
    enter_thread();
    errno = 0;
    int id = -1;
    check(nc_create(path.c_str(), NC_NETCDF4 | NC_CLOBBER, &id));
    id_ = id;
    // Every value is written: nothing need be filled first.
    int old = 0;
    check(nc_set_fill(id_, NC_NOFILL, &old));
}

// HDF5's printing of errors is set per thread.
void netcdf_file::enter_thread() noexcept
{
    (void)H5Eset_auto2(H5E_DEFAULT, nullptr, nullptr);
    errno = 0;
}

void netcdf_file::close()
{
    if (id_ < 0) return;
    const int id = id_;
    id_ = -1;
    check(nc_close(id));
}

int netcdf_file::dimension(std::string_view name, std::size_t length)
{
    int d = -1;
    check(nc_def_dim(id_, std::string(name).c_str(), length == 0 ? NC_UNLIMITED : length, &d));
    return d;
}

int netcdf_file::variable(std::string_view name, type t, int dim, std::size_t chunk, int deflate)
{
    int v = -1;
    check(nc_def_var(id_, std::string(name).c_str(), nc_type_of(t), 1, &dim, &v));
    check(nc_def_var_chunking(id_, v, NC_CHUNKED, &chunk));
    // The values come in order: a cache of a few chunks writes each chunk
    // (compressed) once it is full, so that memory does not grow with the
    // file, where the library's default cache would hold megabytes of every
    // variable until the file is closed.
    std::size_t size = 0;
    check(nc_inq_type(id_, nc_type_of(t), nullptr, &size));
    check(nc_set_var_chunk_cache(id_, v, 4 * chunk * size, 7, 1.0F));
    if (deflate > 0) check(nc_def_var_deflate(id_, v, 1, 1, deflate));
    return v;
}

void netcdf_file::attribute(int var, std::string_view name, std::string_view text)
{
    check(nc_put_att_text(id_, var_id(var), std::string(name).c_str(), text.size(), text.data()));
}

void netcdf_file::attribute(int var, std::string_view name, const double* v, std::size_t n)
{
    check(nc_put_att_double(id_, var_id(var), std::string(name).c_str(), NC_DOUBLE, n, v));
}

void netcdf_file::attribute(int var, std::string_view name, const float* v, std::size_t n)
{
    check(nc_put_att_float(id_, var_id(var), std::string(name).c_str(), NC_FLOAT, n, v));
}

void netcdf_file::attribute(int var, std::string_view name, const int* v, std::size_t n)
{
    check(nc_put_att_int(id_, var_id(var), std::string(name).c_str(), NC_INT, n, v));
}

void netcdf_file::attribute(int var, std::string_view name, const signed char* v, std::size_t n)
{
    check(nc_put_att_schar(id_, var_id(var), std::string(name).c_str(), NC_BYTE, n, v));
}

void netcdf_file::end_definitions()
{
    check(nc_enddef(id_));
}

void netcdf_file::put(int var, std::size_t start, std::size_t count, const double* v)
{
    if (count > 0) check(nc_put_vara_double(id_, var, &start, &count, v));
}

void netcdf_file::put(int var, std::size_t start, std::size_t count, const float* v)
{
    if (count > 0) check(nc_put_vara_float(id_, var, &start, &count, v));
}

void netcdf_file::put(int var, std::size_t start, std::size_t count, const int* v)
{
    if (count > 0) check(nc_put_vara_int(id_, var, &start, &count, v));
}

void netcdf_file::put(int var, std::size_t start, std::size_t count, const signed char* v)
{
    if (count > 0) check(nc_put_vara_schar(id_, var, &start, &count, v));
}

}  // namespace zarbet
