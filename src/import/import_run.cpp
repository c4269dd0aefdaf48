#include "import/import_run.hpp"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "common/diagnostics.hpp"
#include "common/file_sync.hpp"
#include "common/guarded_main.hpp"
#include "common/run_files.hpp"
#include "common/run_stop.hpp"
#include "common/stop_flag.hpp"
#include "common/stop_signals.hpp"
#include "common/text_io.hpp"
#include "files/output_target.hpp"
#include "import/column_table.hpp"
#include "import/import_state.hpp"
#include "import/import_stop.hpp"
#include "import/metadata_writer.hpp"
#include "import/netcdf_source.hpp"
#include "import/raw_columns.hpp"
#include "import/raw_writer.hpp"
#include "import/record_times.hpp"
#include "import/sites.hpp"
#include "import/table_layout.hpp"
#include "import/table_scan.hpp"
#include "import/table_text.hpp"
#include "import/time_axis.hpp"
#include "import/zone_clock.hpp"

namespace zarbet::import {

namespace fs = std::filesystem;

namespace {

// A name with a line end in it cannot be a line of the control file (nor of
// the column table the metadata file carries).
void check_name_text(const std::string& name, const std::string& what)
{
    if (name.find_first_of("\n\r") == std::string::npos) return;
    std::string shown;
    for (const char c : name) {
        if (c == '\n') {
            shown += "\\n";
        } else if (c == '\r') {
            shown += "\\r";
        } else {
            shown += c;
        }
    }
    stop_import("the " + what + " " + quoted_text(shown) +
                " holds a line end, which the files the import writes cannot hold; rename it");
}

// The three files an import writes, and what each is.
struct written_files {
    fs::path dir;
    std::string stem;
    fs::path names[3];
    static constexpr const char* labels[3] = {"control file", "metadata file", "raw file"};
};

written_files files_of(const import_request& request)
{
    for (const std::string& path : request.tables) check_name_text(path, "table name");
    check_name_text(request.directory, "folder name given by -d");
    written_files f;
    f.dir = fs::path(request.directory);
    f.stem = fs::path(request.tables.front()).stem().string();
    f.names[0] = f.dir / "weather.inp";
    f.names[1] = f.dir / (f.stem + ".mta");
    f.names[2] = f.dir / (f.stem + "_raw.txt");
    // A file written is never one of the tables, by any name (a link, the
    // tables' folder through -d), with or without --force.
    for (int k = 0; k < 3; ++k) {
        for (const std::string& path : request.tables) {
            std::error_code ec;
            if (fs::equivalent(f.names[k], path, ec) && !ec) {
                stop_import("the " + std::string(written_files::labels[k]) + " " +
                            quoted_text(f.names[k].string()) +
                            " that the import writes is the table " + quoted_text(path) +
                            "; rename the table or give -d another folder");
            }
        }
    }
    return f;
}

// The tables' layouts, each read from its first lines.
void read_layouts(const import_context& context, const unit_library& units, imported& in)
{
    for (const std::string& path : context.request.tables) {
        in.sources.push_back(std::make_unique<table_source>(path, &context.stop));
        table_state ts;
        for (const std::string& w : context.request.missing) add_missing(ts.rules, w);
        ts.layout = read_layout(*in.sources.back(), context.request, units, context.found);
        ts.rules.decimal_comma = ts.layout.delimiter != ',';
        survey_cells(ts.layout, ts.rules);
        in.tables.push_back(std::move(ts));
    }
    for (const table_state& ts : in.tables) {
        for (const std::string& w : cell_warnings(ts.layout)) context.warnings.warn(w);
    }
}

// The phases of a table import, each on what the ones before found.
void read_tables(const import_context& context, const unit_library& units, imported& in)
{
    read_layouts(context, units, in);
    in.clock = clock_of(context.request, in.tables.front().layout);
    for (std::size_t k = 0; k < in.tables.size(); ++k) {
        scan_table(context, in.clock, in.tables, k, in.stations);
    }
    if (in.stations.all.empty()) {
        stop_now(context.found, in.tables.front().layout.path + ": no data rows");
    }
    in.axis = axis_of(context, in.clock, in.tables, in.stations.all);
    place_sites(context, in.axis, in.tables, in.stations.all);
    in.columns = columns_of(in.axis, in.tables, in.stations.all);
    in.axis.shift = tell_stamps(context, in.axis, in.tables, in.stations.all);
    check_columns(context.found, in.columns, in.tables, in.stations.all);
}

// The stations of a NetCDF file's positions.
void take_netcdf_positions(const import_context& context, const std::vector<nc_position>& pos,
                           imported& in)
{
    std::vector<station>& stations = in.stations.all;
    stations.reserve(pos.size());
    for (const nc_position& p : pos) {
        // Made in place: a copy of its empty optionals draws a false
        // warning of uninitialized use from the optimiser.
        station& s = stations.emplace_back();
        s.key = p.key;
        s.out_lat = p.lat;
        s.out_lon = p.lon;
        s.out_elev = p.elev;
        s.site_from = p.site_from;
        s.first = p.first;
        s.last = p.last;
        s.rows = 1;
        s.has_temperature = p.has_temperature;
        s.first_temperature = p.first_temperature;
        s.first_temperature_at = p.first_temperature_at;
        check_clock_side(context.request.tables.front() + ": " + s.key, s.out_lon,
                         in.axis.run_offset, context.found);
    }
}

// A NetCDF file instead of tables: its positions and series. The file's
// times are UTC; the records go on the clock an option gives, else on UTC.
void read_netcdf(const import_context& context, const unit_library& units, imported& in)
{
    const import_request& request = context.request;
    const std::string& path = request.tables.front();
    in.netcdf = std::make_unique<netcdf_source>(path, request, units, context.found);
    const std::vector<nc_position>& pos = in.netcdf->positions();
    time_axis& axis = in.axis;
    axis.first = pos.front().first;
    axis.last = pos.front().last;
    for (const nc_position& p : pos) {
        axis.first = std::min(axis.first, p.first);
        axis.last = std::max(axis.last, p.last);
    }
    if (request.utc_offset) {
        axis.run_offset = static_cast<int>(std::lround(*request.utc_offset * 60.0));
        in.clock.told_by = "--utc-offset";
    } else if (request.timezone) {
        const zone_clock zone(*request.timezone);
        axis.run_offset = zone.standard_offset(axis.first);
        in.clock.told_by = "--timezone " + *request.timezone;
    } else {
        in.clock.told_by = "the file's times in UTC";
    }
    axis.step = in.netcdf->step();
    take_netcdf_positions(context, pos, in);
    check_calendar(axis, path, context.found);
    count_records(axis, path + ": the file spans", "per position; that is no series of a site",
                  context.found);
    in.columns.used = in.netcdf->slots();
    // Amounts are written as each record's amount under the rate key.
    in.columns.as_rate[static_cast<std::size_t>(slot::precipitation)] = true;
    in.columns.as_rate[static_cast<std::size_t>(slot::snow)] = true;
    in.columns.count = count_columns(in.columns);
    context.found.stop_if_any();
}

// Each folder the files were put in, once, synced so that their names last.
void sync_import_folders(const std::vector<fs::path>& folders)
{
    if (const auto failed = sync_folders(folders)) {
        stop_import("cannot sync the folder '" + failed->folder.string() +
                    "' after the files were put in place: " + std::strerror(failed->error));
    }
}

// What the metadata file tells of the raw file written.
metadata_facts metadata_of(const imported& in, const import_request& request)
{
    metadata_facts facts;
    facts.positions = in.stations.all.size();
    facts.records = in.axis.records;
    facts.data_columns = in.columns.count;
    facts.step = in.axis.step;
    facts.missing_flag = missing_flag;
    facts.gmt_minus_local = -in.axis.run_offset / 60.0;
    facts.instrument_height = request.height;
    const station& first = in.stations.all.front();
    facts.lat = first.out_lat;
    facts.lon = first.out_lon;
    facts.elev = first.out_elev;
    facts.year =
        civil_of(split_minutes(in.axis.first + in.axis.run_offset + in.axis.shift).day).year;
    facts.used = in.columns.used;
    facts.as_rate = in.columns.as_rate;
    facts.mean_temperature = in.columns.mean_temperature;
    facts.daily = in.axis.daily;
    return facts;
}

// The three files, each written beside its place and put in place
// together. Without --force a file that exists is refused in the same step
// as its name is claimed, so that of two imports into one folder the second
// stops.
void write_files(const import_context& context, const written_files& files, imported& in)
{
    const import_request& request = context.request;
    std::error_code ec;
    fs::create_directories(files.dir, ec);
    if (ec) stop_import("cannot make the folder '" + files.dir.string() + "': " + ec.message());
    const auto exists_stop = [&](int k) {
        stop_import("'" + files.names[k].string() + "' exists; give --force to replace it");
    };
    output_target control(files.names[0].string(), random_temp_name, written_files::labels[0]);
    output_target meta(files.names[1].string(), random_temp_name, written_files::labels[1]);
    output_target raw(files.names[2].string(), random_temp_name, written_files::labels[2]);
    output_target* const opened[3] = {&control, &meta, &raw};
    for (int k = 0; k < 3; ++k) {
        output_target& o = *opened[k];
        o.watch(context.stop);
        if (!request.force) o.keep_existing();
        if (const int err = o.open(); err != 0) {
            if (err == EEXIST && !request.force) exists_stop(k);
            stop_import("cannot write into '" + files.dir.string() + "': " + std::strerror(err));
        }
    }
    write_raw_file(context, in, raw.writer());
    meta.writer().write(metadata_text(column_table(in), metadata_of(in, request)));
    char buf[128];
    std::snprintf(buf, sizeof buf, "%s %s\n", fitted(request.albedo, 10, 3).c_str(),
                  fitted(request.rain_snow, 10, 2).c_str());
    control.writer().write(files.names[1].filename().string() + "\n" +
                           files.names[2].filename().string() + "\n" + files.stem + ".met\n0\n" +
                           buf);
    // All three are written and on the disk before the first is put in
    // place; a signal from then on no longer stops the import. The control
    // file goes last, so that a run never finds it beside older files.
    for (output_target* o : {&raw, &meta, &control}) o->finish();
    context.stop.stop_if_raised();
    std::vector<fs::path> folders;
    output_target* const order[3] = {&raw, &meta, &control};
    if (const output_target* taken = output_target::put_together(order, folders)) {
        exists_stop(taken == &raw ? 2 : taken == &meta ? 1 : 0);
    }
    sync_import_folders(folders);
}

}  // namespace

std::string run_import(const import_request& request, const stop_flag& stop)
{
    const written_files files = files_of(request);
    const auto netcdf_count =
        std::count_if(request.tables.begin(), request.tables.end(), is_netcdf_name_or_file);
    if (netcdf_count > 0 && request.tables.size() > 1) {
        stop_import_usage("a NetCDF file is imported alone: name it without other files");
    }
    problems found;
    warning_settings settings;
    settings.strict = request.strict;
    settings.program = "zarbet import";
    diagnostics warnings(settings);
    const import_context context{request, found, warnings, stop};
    const unit_library units;
    imported in;
    if (netcdf_count > 0) {
        read_netcdf(context, units, in);
    } else {
        read_tables(context, units, in);
    }
    write_files(context, files, in);
    // With what the writing found: repeated stamps, lacking records.
    return column_table(in) + "wrote " + files.names[0].string() + ", " + files.names[1].string() +
           ", " + files.names[2].string() + "\n";
}

int import_main(int argc, char** argv)
{
    return guarded_main("zarbet import", [&] {
        const import_request r = parse_import_line(argc, argv);
        if (r.help) {
            console_write(import_help_text());
            return 0;
        }
        stop_flag stop;
        const stop_signals signals(stop);
        console_write(run_import(r, stop));
        return 0;
    });
}

}  // namespace zarbet::import
