/*
 * Gives each station the latitude, longitude and elevation to be written, and records a problem
 * where none can be used or where longitude and clock disagree. place_sites takes the sources in
 * order through site_of, checks the clock only for stations whose site was accepted, and then uses
 * the elevations to tell undecided pressure columns. Values from site columns are checked cell by
 * cell through check_site_cell, the others in site_of. Problems go into the list passed in, and
 * the loop moves on to the next station.
 */
#include "import/sites.hpp"

#include <cmath>

#include "import/calendar.hpp"
#include "import/import_stop.hpp"

namespace zarbet::import {

namespace {

std::string limit_text(const site_limit& l)
{
    return fitted(l.low, 8, 0) + " to " + fitted(l.high, 8, 0) + l.unit;
}

void take_site(station& s, double lat, double lon, double elev, const char* from)
{
    // Nothing is checked here; a site refused afterwards stays in the station, and only the false
    // from site_of tells of it.
    s.out_lat = lat;
    s.out_lon = lon;
    s.out_elev = elev;
    s.site_from = from;
}

// The site of a station; false when it has none that can be used.
bool site_of(const import_request& request, const table_layout& t, station& s, problems& found)
{
    if (request.lat) {
        // Relies on the request holding longitude and elevation whenever it holds a latitude.
        take_site(s, *request.lat, *request.lon, *request.elev, "--site");
    } else if (s.lat && s.lon && s.elev) {
        take_site(s, *s.lat, *s.lon, *s.elev, "site columns");
        return true;  // checked row by row
    } else if (t.lat && t.lon && t.elev) {
        take_site(s, *t.lat, *t.lon, *t.elev, "the preamble");
        const site_limit& l = site_limits[2];
        // The negated form also refuses an elevation that is not a number, since both comparisons
        // are then false.
        if (!(s.out_elev >= l.low && s.out_elev <= l.high)) {
            found.add(problem::site, t.path + ": the preamble's elevation " +
                                         fitted(s.out_elev, 1, 1) + " is outside " + limit_text(l) +
                                         "; correct the table or give --site LAT,LON,ELEV");
            return false;
        }
    } else {
        found.add(problem::site,
                  t.path + ": no site (latitude, longitude and elevation) for station " + s.key +
                      "; give --site LAT,LON,ELEV",
                  true);
        return false;
    }
    if (std::fabs(s.out_lat) > 90.0 || std::fabs(s.out_lon) > 360.0) {
        found.add(problem::site, t.path + ": station " + s.key + " has latitude " +
                                     fitted(s.out_lat, 12, 4) + " and longitude " +
                                     fitted(s.out_lon, 12, 4) + ", beyond 90 and 360 degrees");
        return false;
    }
    return true;
}

}  // namespace

void check_site_cell(const table_layout& t, const row_reader& row, long line, int col,
                     const std::optional<double>& v, const site_limit& l, problems& found)
{
    // A missing column (negative col) or an empty value is no problem here. The limits themselves
    // are allowed: latitude 90 passes, 90.1 is reported.
    if (col < 0 || !v || (*v >= l.low && *v <= l.high)) return;
    found.add(problem::site, t.path + ", line " + std::to_string(line) + ": the " + l.what + " " +
                                 quoted_text(cell_at(row, col)) + " in column " +
                                 quoted_text(t.columns[static_cast<std::size_t>(col)].header) +
                                 " is outside " + limit_text(l) +
                                 "; correct the table or give --site LAT,LON,ELEV");
}

void check_clock_side(const std::string& who, double longitude, int run_offset, problems& found)
{
    // Only the signs matter. Longitude 25 with an offset of 120 gives -50 and passes; longitude
    // -75 with 60 gives 75 and is reported. A zero longitude or offset passes.
    if (-run_offset / 60.0 * longitude <= 0.0) return;
    found.add(problem::site,
              who + " at longitude " + fitted(longitude, 12, 4) + " cannot keep the clock " +
                  offset_text(run_offset) +
                  " (a run needs west longitudes with clocks behind UTC and east "
                  "longitudes with clocks ahead); give --utc-offset H",
              true);
}

void place_sites(const import_context& context, const time_axis& axis,
                 std::vector<table_state>& tables, std::vector<station>& stations)
{
    for (station& s : stations) {
        const table_layout& t = tables[static_cast<std::size_t>(s.table)].layout;
        if (!site_of(context.request, t, s, context.found)) continue;
        check_clock_side(t.path + ": station " + s.key, s.out_lon, axis.run_offset, context.found);
    }
    // A pressure whose name does not say its level is told by its values
    // at the elevation of the table's stations.
    for (std::size_t k = 0; k < tables.size(); ++k) {
        double elevation = 0.0;
        long rows = 0;
        for (const station& s : stations) {
            if (s.table != static_cast<int>(k)) continue;
            // Weighted by rows: 300 rows at 100 m and 100 rows at 400 m give 175 m. A table
            // without rows is passed over below, which avoids a division by zero.
            elevation += s.out_elev * static_cast<double>(s.rows);
            rows += s.rows;
        }
        if (rows > 0) tell_pressure_level(tables[k].layout, elevation / static_cast<double>(rows));
    }
}

}  // namespace zarbet::import
