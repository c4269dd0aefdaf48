// What the control file, the metadata and the command line make of a run,
// and the checks of the names it reads and writes before anything is
// written.
#include "driver/run_plan.hpp"

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "common/run_stop.hpp"
#include "common/text.hpp"
#include "driver/open_files.hpp"
#include "driver/run_checks.hpp"
#include "files/name_claims.hpp"
#include "metadata/datatrans.hpp"

namespace zarbet {

namespace fs = std::filesystem;

namespace {

// Used when the command line gives no control file, or a name of blanks only.
constexpr std::string_view default_control = "weather.inp";
// A name without a folder, so the log lands in the working folder unless --log is given.
constexpr std::string_view log_name = "met_inferred.out";

// A name field of the control file: the line without trailing blanks. A
// longer name than the field holds stops the run, for a cut name could
// name another file.
std::string read_name_line(text_reader& control, std::string_view what)
{
    std::string_view line;
    if (!control.read_line(line)) control.fail_at_end(what, "a file name");
    // Leading blanks stay part of the name. A blank line gives an empty name, which is not refused
    // here; for the output, check_output_name does that later.
    const std::string_view name = without_trailing_spaces(line);
    // The length is taken after the trailing blanks are dropped, so padding at the end of a line
    // does not count against the limit.
    if (name.size() > name_field_len) {
        control.fail(what, "a file name of at most 512 characters", name);
    }
    return std::string(name);
}

std::string control_file_name(const command_line& cl)
{
    // A missing name and a blank one lead to the same default. A name that is too long stops the
    // run rather than being cut, as for the names inside the control file.
    if (!cl.control) return std::string(default_control);
    const std::string_view name = without_trailing_spaces(*cl.control);
    if (name.empty()) return std::string(default_control);
    if (name.size() > name_field_len) {
        stop_with_error("the control file name on the command line has " +
                        std::to_string(name.size()) +
                        " characters, more than 512; give a shorter name or path");
    }
    return std::string(name);
}

control_values read_control_file(const std::string& name, const stop_flag& stop)
{
    text_reader control("control file", name);
    control.watch(stop);
    open_or_stop(control, " Error opening weather input file, error=", name, "control file");
    control_values values;
    read_control(control, values);
    // The albedo is tested after the whole file was read, so a line that cannot be read is
    // reported before a value out of range.
    check_albedo(values.albedo_talmo, name);
    return values;
}

met_config translate_metadata(const std::string& name, header_counts& headers,
                              const stop_flag& stop, diagnostics& diag)
{
    text_reader meta("metadata file", name);
    meta.watch(stop);
    open_or_stop(meta, " Error opening meta_file_name, error=", name, "metadata file");
    // datatrans also fills the two header counts, which the checks below use; they hold nothing
    // from the metadata before this call.
    const met_config config = datatrans(headers.nhrd_lines, headers.nsubhrd_lines, meta, diag);
    check_sizes(meta, config, headers.nhrd_lines, headers.nsubhrd_lines);
    check_gmt_offset(meta, config);
    // The site of the metadata matters only when positions exist and have no header lines of their
    // own. Otherwise a bad latitude here does not stop the run, and check_position_site tests the
    // site of a position header.
    if (headers.nsubhrd_lines == 0 && config.ndatpos > 0) check_metadata_site(meta, config);
    return config;
}

// A name of a file the run writes may not be blank, nor hold a line end: a
// control file that names it (as the initmet file of a later run) could
// not be read.
void check_output_name(const std::string& name, const std::string& what)
{
    if (without_trailing_spaces(name).empty()) {
        stop_with_error(what + " is blank; give the name of a file to write");
    }
    if (name.find_first_of("\n\r") != std::string::npos) {
        stop_with_error(what +
                        " holds a line end (a newline or carriage return), which no control "
                        "file can name; give a name without one");
    }
}

}  // namespace

std::string shape_hint(const std::string& meta_name, const met_config& config,
                       const header_counts& headers)
{
    return "the raw file's shape is set by the metadata file '" + meta_name + "': NHRD_LINES " +
           std::to_string(headers.nhrd_lines) + ", NSUBHRD_LINES " +
           std::to_string(headers.nsubhrd_lines) + ", NO_DATA_COLUMNS " +
           std::to_string(config.mxcol) + ", NO_OBSERVATIONS " + std::to_string(config.nlines);
}

// The steps depend on each other: the control file names the metadata file, and the metadata gives
// the number of positions that the requested range is resolved against. The names of the files to
// write are only collected here; check_names tests them.
run_plan plan_run(const command_line& cl, const stop_flag& stop, diagnostics& diag)
{
    run_plan p;
    p.control_name = control_file_name(cl);
    p.control = read_control_file(p.control_name, stop);
    if (cl.output) p.control.output1 = *cl.output;
    p.log_path = cl.log ? *cl.log : std::string(log_name);
    p.config = translate_metadata(p.control.meta_file_name, p.headers, stop, diag);
    // Must follow the translation, which assigns the whole config and would overwrite an albedo
    // set earlier.
    p.config.albedo_talmo = p.control.albedo_talmo;
    p.range = resolve_positions(cl.positions, p.config.ndatpos);
    return p;
}

void check_raw_is_file(const std::string& name)
{
    std::error_code ec;
    // status follows links, so a link to a pipe is caught too. A file that is missing or cannot be
    // examined is neither a pipe nor a socket; it passes here and is left to the opening of the
    // file.
    const fs::file_status st = fs::status(name, ec);
    if (!fs::is_fifo(st) && !fs::is_socket(st)) return;
    stop_with_error("the raw met file '" + name +
                    "' is a pipe, and zarbet reads the raw file twice (it counts the first "
                    "position's records first); give it as a regular file");
}

void check_names(const run_plan& p, const command_line& cl)
{
    check_output_name(
        p.control.output1,
        cl.output ? "the output file name given by --output"
                  : "the output file name (line 3 of the control file '" + p.control_name + "')");
    // The message can speak of --log because the default log name is neither blank nor holds a
    // line end, so only a name given by that option can fail.
    check_output_name(p.log_path, "the log file name given by --log");
    for (const auto& [option, name] :
         {std::pair{"--provenance", &cl.provenance}, std::pair{"--summary", &cl.summary},
          std::pair{"--report", &cl.report}, std::pair{"--netcdf", &cl.netcdf}}) {
        if (*name) check_output_name(**name, std::string("the file name given by ") + option);
    }
    // The initmet name is handed on only when the switch is 1. Otherwise it goes in empty, and the
    // comparisons skip it.
    const bool continues = p.control.infer_test == 1;
    // Filled by position, so the values must keep the order of the fields in run_names: six names,
    // then three flags. Two strings exchanged would still compile and put the wrong file in the
    // messages.
    const run_names names{p.control_name,
                          p.control.meta_file_name,
                          p.control.met_file_name,
                          continues ? p.control.initmet_file : std::string(),
                          p.log_path,
                          p.control.output1,
                          cl.log.has_value(),
                          cl.output.has_value(),
                          cl.positions.how != position_request::kind::all};
    // This runs after the tests for blank names, as an empty name counts as a file not asked for
    // in some of the comparisons.
    check_distinct_files(names);
    // An option that was not given becomes an empty path, which both checks below skip. The list
    // is kept in a variable because both of them read it.
    const std::initializer_list<option_output> option_files = {
        {"--provenance", cl.provenance.value_or(std::string())},
        {"--summary", cl.summary.value_or(std::string())},
        {"--report", cl.report.value_or(std::string())},
        {"--netcdf", cl.netcdf.value_or(std::string())}};
    check_option_outputs(names, option_files);
    check_failed_log(names, failed_log_name(p.log_path), option_files);
}

// The order of the reads is the layout of the control file: three names, the switch, the initmet
// name if there is one, then the two numbers.
void read_control(text_reader& control, control_values& values)
{
    values.meta_file_name = read_name_line(control, "metadata file name");
    values.met_file_name = read_name_line(control, "raw met file name");
    values.output1 = read_name_line(control, "output file name");
    control.read_ints(&values.infer_test, 1, "initmet switch");
    // The line of the initmet name exists only when the switch is 1. With a switch of 0 the next
    // thing read is the pair of numbers, and initmet_file keeps the value it had.
    if (values.infer_test == 1) values.initmet_file = read_name_line(control, "initmet file name");
    double v[2] = {0.0, 0.0};
    // Both numbers are read in one call, albedo first: 0.2 followed by 1.5 gives an albedo of 0.2
    // and a threshold of 1.5.
    control.read_reals(v, 2, "ground albedo and rain/snow threshold");
    values.albedo_talmo = v[0];
    values.t_rain_snow = v[1];
}
}  // namespace zarbet
