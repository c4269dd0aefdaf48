/*
 * Joins the phases of reading a NetCDF file into one object. Constructing it does the work: the
 * layout is read first, the variables and positions are taken by it, and the scan of the series
 * then completes both and yields the time axis. Afterwards the accessors hand out stored results,
 * records passes one position's series to a sink, and table_text prints what each variable was
 * taken for.
 */
#include "import/netcdf_source.hpp"

#include <filesystem>
#include <string_view>

#include "common/text.hpp"
#include "import/netcdf_layout.hpp"
#include "import/netcdf_positions.hpp"
#include "import/netcdf_reader.hpp"
#include "import/netcdf_series.hpp"
#include "import/netcdf_variables.hpp"
#include "import/problems.hpp"

namespace zarbet::import {

bool is_netcdf_name_or_file(const std::string& path)
{
    // The name is tried first, in any case of letters, so DATA.NC counts without a look at its
    // contents; the signature decides for other names.
    const std::string ext = lower(std::filesystem::path(path).extension().string());
    return ext == ".nc" || ext == ".nc4" || has_netcdf_signature(path);
}

// The file read in phases, each a value: its layout, its variables and
// what each is taken for, its positions, and its time axis.
struct netcdf_source::impl {
    impl(const std::string& path, const import_request& request, const unit_library& units,
         problems& found)
        : nc(path),
          file{path, nc, found},
          layout(read_nc_layout(file)),
          variables(take_variables(file, layout, request, units)),
          positions(place_positions(file, layout, request, units)),
          series(file, layout),
          axis(scan_after_placing())
    {
    }

    // The scan reads the values only when the file's layout, variables and
    // sites hold no problem.
    nc_axis scan_after_placing()
    {
        file.found.stop_if_any();
        // Runs while axis is being initialised, when the members above it are already built. It
        // also writes to two of them: the accumulation of the columns, and the spans and first
        // temperatures of the positions.
        return scan_series(series, variables, positions);
    }

    // Members are built in the order declared here, and each initialiser uses those above it, so
    // the order must stay. series keeps references to file and layout, so an impl must not be
    // copied or moved; behind the unique_ptr it keeps its address.
    netcdf_reader nc;
    nc_file file;
    nc_layout layout;
    nc_variables variables;
    std::vector<nc_position> positions;
    nc_series series;
    nc_axis axis;
};

netcdf_source::netcdf_source(const std::string& path, const import_request& req,
                             const unit_library& units, problems& found)
    : p_(std::make_unique<impl>(path, req, units, found))
{
}

// Defined here because deleting the impl needs its full type, which the header only declares.
netcdf_source::~netcdf_source() = default;

const std::vector<nc_position>& netcdf_source::positions() const noexcept
{
    return p_->positions;
}

std::int64_t netcdf_source::step() const noexcept
{
    return p_->axis.step;
}

const std::array<bool, slot_count>& netcdf_source::slots() const noexcept
{
    return p_->variables.slots;
}

void netcdf_source::records(std::size_t position,
                            const std::function<void(std::int64_t, const nc_values&)>& sink) const
{
    // position is an index into positions() and must be below its size.
    emit_records(p_->series, p_->variables, p_->axis, p_->positions[position], sink);
}

namespace {

// A line of the printed table, its first three words in columns.
void append_row(std::string& t, std::string_view name, std::string_view what, std::string_view unit,
                std::string_view told)
{
    std::string line = "  ";
    line += name;
    // The test guards the unsigned subtraction: "t2m" gets 9 spaces, while a name of 12 letters or
    // more gets none and pushes the rest of its line to the right.
    if (name.size() < 12) line.append(12 - name.size(), ' ');
    line += ' ';
    line += what;
    if (what.size() < 20) line.append(20 - what.size(), ' ');
    line += ' ';
    line += unit;
    if (unit.size() < 10) line.append(10 - unit.size(), ' ');
    line += ' ';
    line += told;
    t += line;
    // Drops the padding left at the end when told is empty, before the newline goes on.
    t.resize(without_trailing_spaces(t).size());
    t += '\n';
}

// What a variable is taken for, and what told it.
struct variable_use {
    std::string what, told;
};

variable_use use_of(const nc_layout& layout, const nc_column& c)
{
    const int v = c.var;
    // The answer for a variable that nothing told; the cases below replace one or both parts.
    variable_use u{"-", c.told_by.empty() ? "not told: ignored" : c.told_by};
    // Coordinates come first, so a variable the layout uses is shown as such even if its name also
    // matched a quantity.
    if (v == layout.time_var) {
        u = {"time", "coordinate, UTC"};
    } else if (v == layout.lat_var || v == layout.lon_var || v == layout.alt_var ||
               v == layout.id_var || v == layout.row_size_var) {
        u.what = v == layout.lat_var   ? "latitude"
                 : v == layout.lon_var ? "longitude"
                 : v == layout.alt_var ? "elevation"
                 : v == layout.id_var  ? "station"
                                       : "rows per station";
        u.told = "coordinate";
    } else if (c.as == role::eastward || c.as == role::northward) {
        // Both components carry field::wind_speed in what, so the role has to tell them apart
        // before the quantity's name is used.
        u.what = c.as == role::eastward ? "eastward wind" : "northward wind";
    } else if (c.what != field::unknown) {
        u.what = std::string(info(c.what).name);
    }
    // A column dropped on the way has lost its quantity but keeps told_by and its note, so its
    // line shows "-" and then both, as in "short name; not read: ...".
    if (!c.note.empty()) u.told += "; " + c.note;
    return u;
}

}  // namespace

std::string netcdf_source::table_text() const
{
    const impl& m = *p_;
    std::string t =
        m.file.path + ": NetCDF, " +
        (m.layout.stations ? std::string(m.layout.ragged ? "stations as a contiguous ragged array"
                                                         : "stations as an orthogonal array")
                           : std::string("a grid of time, latitude and longitude")) +
        ", calendar " + m.layout.calendar + "\n";
    append_row(t, "variable", "taken for", "unit", "told by");
    // One line for each variable in the file's own order, those ignored included, so that a user
    // can see what --map could still name.
    for (const nc_column& c : m.variables.columns) {
        const variable_use u = use_of(m.layout, c);
        append_row(t, c.name, u.what, c.unit_text.empty() ? "-" : c.unit_text, u.told);
    }
    return t;
}

}  // namespace zarbet::import
