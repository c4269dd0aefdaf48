/*
 * Turns the layout of a file into the list of places whose values are to be read. A grid has its
 * two coordinate axes loaded once and then gives either all its cells, row by row, or one nearest
 * cell for each requested site. A station file has its coordinates loaded in one go and gives one
 * position per station in file order, with running row offsets when it is ragged. Some problems
 * are only added to the shared list and leave a position in place, so that list has to be looked
 * at before the positions are used.
 */
#include "import/netcdf_positions.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "import/import_stop.hpp"
#include "import/problems.hpp"

namespace zarbet::import {

namespace {

// Standard gravity (m/s2, CGPM 1901): a geopotential over it is a height.
constexpr double standard_gravity = 9.80665;
constexpr double pi = 3.14159265358979323846;

// Great-circle distance in km on a sphere of the Earth's mean radius
// (IUGG: 6371.0088 km), by the haversine formula.
double distance_km(double lat1, double lon1, double lat2, double lon2)
{
    const double r = pi / 180.0;
    const double a = std::sin((lat2 - lat1) * r / 2.0);
    const double b = std::sin((lon2 - lon1) * r / 2.0);
    const double h = a * a + std::cos(lat1 * r) * std::cos(lat2 * r) * b * b;
    // Rounding can lift the root just above 1 for points on opposite sides of the globe; asin
    // would then give NaN, which compares less than nothing and would drop the cell from the
    // search.
    return 2.0 * 6371.0088 * std::asin(std::min(1.0, std::sqrt(h)));
}

// Folds a longitude into -180 up to but not including 180. 350 becomes -10, 180 becomes -180, and
// -190, whose sign fmod keeps, becomes 170.
double east_of_greenwich(double lon)
{
    lon = std::fmod(lon, 360.0);
    if (lon >= 180.0) lon -= 360.0;
    if (lon < -180.0) lon += 360.0;
    return lon;
}

// The cells of a grid: their centres and their heights, from the
// orography or the geopotential (at the first time when it has one).
class grid_cells {
public:
    // Loads both axes whole and keeps references to the reader and the layout, which must outlive
    // this object. Each read passes a single start and count, so the latitude and longitude
    // variables must have one dimension each.
    grid_cells(const nc_file& file, const nc_layout& layout, const unit_library& units)
        : nc_(file.nc), layout_(layout)
    {
        ny_ = nc_.dimension_length(layout.dim_y);
        nx_ = nc_.dimension_length(layout.dim_x);
        std::size_t zero = 0;
        nc_.read(layout.lat_var, &zero, &ny_, lat_);
        nc_.read(layout.lon_var, &zero, &nx_, lon_);
        if (layout.alt_var < 0) return;
        // A geopotential is energy per mass (m2/s2), an orography a height.
        linear_map unused;
        // Units that convert to m2/s2 mark a geopotential. Anything else, missing units included,
        // is taken as a height. Only the result of the conversion matters here, not its map.
        geopotential_ = units.conversion(nc_.text(layout.alt_var, "units").value_or("m"), "m2/s2",
                                         false, unused) == unit_result::ok;
        const std::string& name = nc_.variables()[static_cast<std::size_t>(layout.alt_var)].name;
        elevation_from_ = geopotential_ ? "the geopotential '" + name + "' over 9.80665 m/s2"
                                        : "the orography '" + name + "'";
    }

    [[nodiscard]] std::size_t rows() const noexcept { return ny_; }
    [[nodiscard]] std::size_t columns() const noexcept { return nx_; }
    [[nodiscard]] double lat(std::size_t iy) const { return lat_[iy]; }
    [[nodiscard]] double lon(std::size_t ix) const { return lon_[ix]; }
    [[nodiscard]] const std::string& elevation_from() const noexcept { return elevation_from_; }

    // The longitude is folded first, so a cell at 47.5 and 350.25 is named "cell 47.5000,-9.7500"
    // whichever range the file uses.
    [[nodiscard]] std::string key(std::size_t iy, std::size_t ix) const
    {
        return "cell " + number_text(lat_[iy], 4) + "," +
               number_text(east_of_greenwich(lon_[ix]), 4);
    }

    // The height of one cell in a single small read, or none when there is no height variable, the
    // value is a fill or the result is not finite.
    [[nodiscard]] std::optional<double> height(std::size_t iy, std::size_t ix) const
    {
        const int alt = layout_.alt_var;
        if (alt < 0) return std::nullopt;
        const auto& var = nc_.variables()[static_cast<std::size_t>(alt)];
        // Dimensions other than the two of the grid stay at index 0 with a count of 1. For time,
        // latitude, longitude the start is 0, iy, ix, in whatever order the variable has them.
        std::vector<std::size_t> start(var.dims.size(), 0), count(var.dims.size(), 1);
        for (std::size_t d = 0; d < var.dims.size(); ++d) {
            if (var.dims[d] == layout_.dim_y) start[d] = iy;
            if (var.dims[d] == layout_.dim_x) start[d] = ix;
        }
        std::vector<double> v;
        nc_.read(alt, start.data(), count.data(), v);
        double x = v.at(0);
        // The fill value is given in stored units, so it must be compared before scale and offset
        // are applied.
        for (const double m : nc_.numbers(alt, "_FillValue")) {
            if (x == m) return std::nullopt;
        }
        const std::vector<double> sf = nc_.numbers(alt, "scale_factor");
        const std::vector<double> ao = nc_.numbers(alt, "add_offset");
        // A stored 1000 with a scale of 0.5 and an offset of 200 unpacks to 700. Division by
        // gravity has to follow, since the packing describes the geopotential: 9806.65 m2/s2 then
        // gives 1000 m.
        x = x * (sf.empty() ? 1.0 : sf[0]) + (ao.empty() ? 0.0 : ao[0]);
        if (geopotential_) x /= standard_gravity;
        return std::isfinite(x) ? std::optional(x) : std::nullopt;
    }

private:
    const netcdf_reader& nc_;
    const nc_layout& layout_;
    std::size_t ny_ = 0, nx_ = 0;
    std::vector<double> lat_, lon_;
    bool geopotential_ = false;
    std::string elevation_from_;
};

// Every cell of the grid, each at its centre and height.
std::vector<nc_position> every_cell(const nc_file& file, const grid_cells& cells)
{
    std::vector<nc_position> positions;
    // Longitude runs fastest: two rows of three columns give (0,0), (0,1), (0,2), (1,0) and so on.
    for (std::size_t iy = 0; iy < cells.rows(); ++iy) {
        for (std::size_t ix = 0; ix < cells.columns(); ++ix) {
            nc_position p;
            p.iy = iy;
            p.ix = ix;
            p.key = cells.key(iy, ix);
            p.lat = cells.lat(iy);
            p.lon = east_of_greenwich(cells.lon(ix));
            const std::optional<double> height = cells.height(iy, ix);
            // One cell without a height is enough to refuse the whole grid. The height is
            // dereferenced right after, so cannot_tell must not return.
            if (!height) {
                cannot_tell(file.path +
                            ": no geopotential or orography gives the cells' elevation; give "
                            "--site LAT,LON,ELEV for each site");
            }
            p.elev = *height;
            p.site_from = "the cell's centre; elevation from " + cells.elevation_from();
            positions.push_back(std::move(p));
        }
    }
    return positions;
}

// A site at the cell nearest to it, at the cell's height when the grid
// gives one.
nc_position nearest_cell(const grid_cells& cells, const import_site& s)
{
    std::size_t by = 0, bx = 0;
    // Starting from infinity lets the first finite distance win. The strict comparison below keeps
    // the earlier cell on a tie.
    double best = std::numeric_limits<double>::infinity();
    for (std::size_t iy = 0; iy < cells.rows(); ++iy) {
        for (std::size_t ix = 0; ix < cells.columns(); ++ix) {
            // Longitudes need no folding here: a shift of 360 degrees only flips the sign of a
            // sine that is then squared, so a site at -10 and a cell at 350 are on the same
            // meridian.
            const double d = distance_km(s.lat, s.lon, cells.lat(iy), cells.lon(ix));
            if (d < best) {
                best = d;
                by = iy;
                bx = ix;
            }
        }
    }
    nc_position p;
    p.iy = by;
    p.ix = bx;
    p.key = "site " + number_text(s.lat, 4) + "," + number_text(s.lon, 4);
    // The position keeps the site's own coordinates, while iy and ix point to the cell its values
    // come from.
    p.lat = s.lat;
    p.lon = east_of_greenwich(s.lon);
    p.site_from = "--site; nearest " + cells.key(by, bx) + ", " + number_text(best, 1) + " km away";
    const std::optional<double> height = cells.height(by, bx);
    if (height) {
        p.elev = *height;
        p.site_from += "; elevation of the cell from " + cells.elevation_from();
        // A large difference only adds a note. With a cell at 850 m and a site at 700 m, the
        // position still gets 850 m.
        if (std::fabs(*height - s.elev) > 100.0) {
            p.site_from += ", the site's " + number_text(s.elev, 1) +
                           " m differs by more than 100 m (no lapse-rate adjustment is made)";
        }
    } else {
        p.elev = s.elev;
        p.site_from += "; elevation the site's";
    }
    return p;
}

std::vector<nc_position> grid_positions(const nc_file& file, const nc_layout& layout,
                                        const import_request& request, const unit_library& units)
{
    const grid_cells cells(file, layout, units);
    if (request.sites.empty()) return every_cell(file, cells);
    std::vector<nc_position> positions;
    // One position per site in the order given; two sites in the same cell give two positions.
    for (const import_site& s : request.sites) positions.push_back(nearest_cell(cells, s));
    return positions;
}

// The stations' coordinates as the file gives them, the altitudes in
// metres.
struct station_sites {
    // One entry per station. alt stays empty without an altitude variable, and rows unless the
    // file is ragged.
    std::vector<double> lat, lon, alt, rows;
    std::vector<std::string> names;
    // Takes an altitude from the file's units to metres; alt holds the values as stored, and the
    // map is applied when a station is placed.
    linear_map alt_map;
};

station_sites read_station_sites(const nc_file& file, const nc_layout& layout,
                                 const unit_library& units, std::size_t ns)
{
    const netcdf_reader& nc = file.nc;
    station_sites s;
    std::size_t zero = 0;
    nc.read(layout.lat_var, &zero, &ns, s.lat);
    nc.read(layout.lon_var, &zero, &ns, s.lon);
    if (layout.alt_var >= 0) {
        nc.read(layout.alt_var, &zero, &ns, s.alt);
        const std::string u = nc.text(layout.alt_var, "units").value_or("m");
        // Unsuitable units are recorded and reading goes on, so that later problems can be listed
        // too.
        if (units.conversion(u, "m", false, s.alt_map) != unit_result::ok) {
            file.found.add(problem::unit,
                           file.path + ": the altitude variable '" +
                               nc.variables()[static_cast<std::size_t>(layout.alt_var)].name +
                               "' has the units '" + u + "', which are no length");
        }
    }
    if (layout.ragged) nc.read(layout.row_size_var, &zero, &ns, s.rows);
    if (layout.id_var >= 0) s.names = nc.strings(layout.id_var);
    return s;
}

// A station's site: the one --site, else the file's.
void place_station(const nc_file& file, const nc_layout& layout, const import_request& request,
                   const station_sites& sites, nc_position& p)
{
    const std::size_t s = p.station;
    // A single --site replaces the coordinates of each station, and the file's altitude is then
    // not needed. More than one has been refused before this point.
    if (request.sites.size() == 1) {
        p.lat = request.sites[0].lat;
        p.lon = request.sites[0].lon;
        p.elev = request.sites[0].elev;
        p.site_from = "--site";
    } else if (layout.alt_var >= 0 && std::isfinite(sites.alt[s])) {
        p.lat = sites.lat[s];
        p.lon = east_of_greenwich(sites.lon[s]);
        p.elev = sites.alt_map(sites.alt[s]);
        p.site_from = "the file's latitude, longitude and altitude";
        // The range is tested after conversion to metres. A station outside it is recorded but
        // keeps its place in the list.
        if (std::fabs(p.lat) > 90.0 || p.elev < min_elevation || p.elev > max_elevation) {
            file.found.add(problem::site, file.path + ": station " + p.key +
                                              " has a site outside the ranges of a station; "
                                              "correct the file or give --site LAT,LON,ELEV");
        }
    } else {
        // Reached without an altitude variable or with an altitude that is not finite. The
        // position keeps zeros for its coordinates and is still returned.
        file.found.add(
            problem::site,
            file.path + ": no altitude for station " + p.key + "; give --site LAT,LON,ELEV", true);
    }
}

std::vector<nc_position> station_positions(const nc_file& file, const nc_layout& layout,
                                           const import_request& request, const unit_library& units)
{
    if (request.sites.size() > 1) {
        cannot_tell(file.path +
                    ": a station file gives its stations' sites; --site is given once at "
                    "most, for every station");
    }
    const std::size_t ns = file.nc.dimension_length(layout.dim_station);
    const station_sites sites = read_station_sites(file, layout, units, ns);
    std::vector<nc_position> positions;
    // The first row of the next station in a ragged file, where stations lie one after another.
    // Row sizes 3, 0 and 5 give starts 0, 3 and 3.
    std::size_t at = 0;
    for (std::size_t s = 0; s < ns; ++s) {
        nc_position p;
        p.station = s;
        // Names may be missing, too few or blank; the station's number, counted from 1, then
        // stands in.
        p.key = s < sites.names.size() && !sites.names[s].empty()
                    ? sites.names[s]
                    : "station " + std::to_string(s + 1);
        if (layout.ragged) {
            p.obs_start = at;
            // Negative sizes become 0 before the cast to an unsigned type. NaN does too, but only
            // because 0.0 is the first argument of max.
            p.obs_count = static_cast<std::size_t>(std::max(0.0, sites.rows[s]));
            at += p.obs_count;
        }
        place_station(file, layout, request, sites, p);
        positions.push_back(std::move(p));
    }
    if (positions.empty()) file.stop("no stations");
    return positions;
}

}  // namespace

std::vector<nc_position> place_positions(const nc_file& file, const nc_layout& layout,
                                         const import_request& request, const unit_library& units)
{
    return layout.stations ? station_positions(file, layout, request, units)
                           : grid_positions(file, layout, request, units);
}

}  // namespace zarbet::import
