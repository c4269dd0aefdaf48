/*
 * Wraps an open netCDF-C handle and copies the file's dimensions and variables into memory when it
 * is opened. Later calls use the library's ids directly as indices into those copies, so lookups
 * by name or length need no library call, while attributes and values are fetched on demand.
 * Library statuses pass through one check that turns a failure into a stop, except where a failed
 * attribute inquiry simply means that it is absent.
 */
#include "import/netcdf_reader.hpp"

#include <netcdf.h>

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "common/text.hpp"
#include "import/import_stop.hpp"

namespace zarbet::import {

netcdf_reader::netcdf_reader(const std::string& path) : path_(path)
{
    check(nc_open(path.c_str(), NC_NOWRITE, &id_));
    int ndims = 0, nvars = 0;
    check(nc_inq_ndims(id_, &ndims));
    check(nc_inq_nvars(id_, &nvars));
    // Dimension ids of a classic or flat NetCDF-4 file run from 0.
    char name[NC_MAX_NAME + 1];
    // Appending in id order is what makes an id valid as an index into both vectors; the variables
    // below rely on the same.
    for (int d = 0; d < ndims; ++d) {
        std::size_t len = 0;
        check(nc_inq_dim(id_, d, name, &len));
        dim_names_.emplace_back(name);
        dim_lengths_.push_back(len);
    }
    for (int v = 0; v < nvars; ++v) {
        nc_type t = NC_NAT;
        int nd = 0;
        int dims[NC_MAX_VAR_DIMS];
        check(nc_inq_var(id_, v, name, &t, &nd, dims, nullptr));
        variable var;
        var.name = name;
        var.dims.assign(dims, dims + nd);
        // Doubles and 64-bit integers set none of the three flags.
        var.text = t == NC_CHAR || t == NC_STRING;
        var.single = t == NC_FLOAT;
        var.packed = t == NC_BYTE || t == NC_UBYTE || t == NC_SHORT || t == NC_USHORT ||
                     t == NC_INT || t == NC_UINT;
        vars_.push_back(std::move(var));
    }
}

netcdf_reader::~netcdf_reader()
{
    // The id is -1 until a file has been opened, so there is then nothing to close.
    if (id_ >= 0) nc_close(id_);
}

void netcdf_reader::check(int status) const
{
    if (status != NC_NOERR) stop_import(quoted_text(path_) + ": " + nc_strerror(status));
}

// An exact, case-sensitive search; the index returned is also the library's variable id.
int netcdf_reader::find(std::string_view name) const noexcept
{
    for (std::size_t k = 0; k < vars_.size(); ++k) {
        if (vars_[k].name == name) return static_cast<int>(k);
    }
    return -1;
}

std::optional<std::string> netcdf_reader::text(int var, const char* name) const
{
    nc_type t = NC_NAT;
    std::size_t len = 0;
    // The class's own constant for the file's attributes is mapped here, so callers need not know
    // the library's.
    const int v = var == global ? NC_GLOBAL : var;
    if (nc_inq_att(id_, v, name, &t, &len) != NC_NOERR) return std::nullopt;
    if (t == NC_CHAR) {
        // The stored length need not count a terminator, yet some writers include one; trailing
        // zero bytes are removed below so that comparisons with plain text work.
        std::string s(len, '\0');
        check(nc_get_att_text(id_, v, name, s.data()));
        while (!s.empty() && s.back() == '\0') s.pop_back();
        return s;
    }
    if (t == NC_STRING && len >= 1) {
        std::vector<char*> p(len, nullptr);
        check(nc_get_att_string(id_, v, name, p.data()));
        // Only the first string of an array is returned, copied before the library's memory is
        // freed.
        std::string s = p[0] != nullptr ? p[0] : "";
        nc_free_string(len, p.data());
        return s;
    }
    return std::nullopt;
}

std::vector<double> netcdf_reader::numbers(int var, const char* name) const
{
    nc_type t = NC_NAT;
    std::size_t len = 0;
    const int v = var == global ? NC_GLOBAL : var;
    // Text is turned away first, because the library would report an error when asked to convert
    // it to numbers.
    if (nc_inq_att(id_, v, name, &t, &len) != NC_NOERR || t == NC_CHAR || t == NC_STRING) return {};
    std::vector<double> out(len);
    check(nc_get_att_double(id_, v, name, out.data()));
    return out;
}

std::optional<double> netcdf_reader::default_fill(int var) const
{
    nc_type t = NC_NAT;
    check(nc_inq_vartype(id_, var, &t));
    // These are fills of stored values, to be compared before unpacking. Text and 64-bit integers
    // also end in the default case.
    switch (t) {
        case NC_SHORT:
            return NC_FILL_SHORT;
        case NC_USHORT:
            return NC_FILL_USHORT;
        case NC_INT:
            return NC_FILL_INT;
        case NC_UINT:
            return NC_FILL_UINT;
        case NC_FLOAT:
            return static_cast<double>(NC_FILL_FLOAT);
        case NC_DOUBLE:
            return NC_FILL_DOUBLE;
        default:
            return std::nullopt;  // bytes have no default fill in CF
    }
}

void netcdf_reader::read(int var, const std::size_t* start, const std::size_t* count,
                         std::vector<double>& out) const
{
    // Starting at 1 makes a variable without dimensions read one value; counts 1, 2 and 3 make 6.
    // A zero count empties the output without calling the library.
    std::size_t n = 1;
    for (std::size_t d = 0; d < vars_[static_cast<std::size_t>(var)].dims.size(); ++d) {
        n *= count[d];
    }
    out.resize(n);
    if (n > 0) check(nc_get_vara_double(id_, var, start, count, out.data()));
}

std::vector<std::string> netcdf_reader::strings(int var) const
{
    const variable& v = vars_[static_cast<std::size_t>(var)];
    nc_type t = NC_NAT;
    check(nc_inq_vartype(id_, var, &t));
    std::vector<std::string> out;
    // An empty list, here and for shapes not handled below, means that no names could be read.
    if (v.dims.empty()) return out;
    const std::size_t n = dim_lengths_[static_cast<std::size_t>(v.dims[0])];
    if (t == NC_STRING) {
        std::vector<char*> p(n, nullptr);
        const std::size_t start = 0;
        if (n > 0) check(nc_get_vara_string(id_, var, &start, &n, p.data()));
        // The copies must be made before the library's strings are freed; a null one becomes empty
        // so that indices still match.
        for (char* s : p) out.emplace_back(s != nullptr ? s : "");
        if (n > 0) nc_free_string(n, p.data());
        return out;
    }
    if (t != NC_CHAR || v.dims.size() != 2) return out;
    const std::size_t width = dim_lengths_[static_cast<std::size_t>(v.dims[1])];
    // All rows are read as one block: with a width of 5, the second string begins at byte 5.
    std::string all(n * width, '\0');
    if (!all.empty()) check(nc_get_var_text(id_, var, all.data()));
    for (std::size_t k = 0; k < n; ++k) {
        std::string s = all.substr(k * width, width);
        // The cut at the first zero byte comes first, so that spaces standing before it become
        // trailing ones and are removed next.
        s.resize(std::strlen(s.c_str()));
        s.resize(without_trailing_spaces(s).size());
        out.push_back(std::move(s));
    }
    return out;
}

bool has_netcdf_signature(const std::string& path)
{
    // A pipe or a device is not read here: its first bytes would be gone
    // for the table reader.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return false;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return false;
    unsigned char b[8] = {};
    const std::size_t n = std::fread(b, 1, sizeof b, f);
    std::fclose(f);
    // The fourth byte is the version of the classic format. Four bytes are enough here, while the
    // HDF5 signature below needs all eight.
    if (n >= 4 && b[0] == 'C' && b[1] == 'D' && b[2] == 'F' &&
        (b[3] == 1 || b[3] == 2 || b[3] == 5))
        return true;
    // NetCDF-4 files are HDF5 files, so an HDF5 file of another kind is also accepted here.
    static constexpr unsigned char hdf5[8] = {0x89, 'H', 'D', 'F', '\r', '\n', 0x1a, '\n'};
    return n == 8 && std::memcmp(b, hdf5, 8) == 0;
}

}  // namespace zarbet::import
