#include "driver/zarbet_run.hpp"

#include <cstdio>
#include <exception>
#include <new>
#include <optional>
#include <utility>

#include "common/fixed_edit.hpp"
#include "common/met_global.hpp"
#include "common/met_table.hpp"
#include "common/run_files.hpp"
#include "common/run_stop.hpp"
#include "driver/output_target.hpp"
#include "ingest/read_met.hpp"
#include "metadata/datatrans.hpp"
#include "output/met_out.hpp"
#include "radiation/completion.hpp"

namespace zarbet {

namespace {

constexpr std::string_view default_control = "weather.inp";
constexpr std::string_view log_name = "met_inferred.out";

constexpr std::string_view usage_text =
    "Usage: zarbet [control-file]\n"
    "       zarbet --help | --version\n"
    "\n"
    "Prepares the meteorological forcing file of the TALMO soil and terrain\n"
    "state model from raw station observations.\n"
    "\n"
    "The control file (default \"weather.inp\" in the working folder) names, one\n"
    "per line: the metadata file, the raw met file, the output met file, the\n"
    "initmet switch (1 = continue the earlier met file named on the next line),\n"
    "then the ground albedo and the rain/snow air temperature threshold (C).\n"
    "\n"
    "Every default and inferred value is reported in \"met_inferred.out\" in the\n"
    "working folder. Exit status: 0 when the run completes, 1 when it stops\n"
    "(the message is on standard output, a read or write error on standard\n"
    "error); an earlier output file is then left as it was.\n";

// A name field of the control file: the line without trailing blanks, cut
// to the field length.
std::string name_field(std::string_view line)
{
    if (line.size() > name_field_len) line = line.substr(0, name_field_len);
    while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
    return std::string(line);
}

std::string read_name_line(text_reader& control, std::string_view what)
{
    std::string_view line;
    if (!control.read_line(line)) control.fail_at_end(what, "a file name");
    return name_field(line);
}

// The three-line message of a file that cannot be opened: the text with the
// error number in 3 characters, a blank line, then the name as stored.
[[noreturn]] void stop_open_failure(std::string_view text, int err, std::string_view name,
                                    bool pad_name = true)
{
    line_buffer b;
    b.text(text).i(3, err).newline().newline();
    std::string msg(b.view());
    msg.append(name);
    if (pad_name && name.size() < name_field_len) msg.append(name_field_len - name.size(), ' ');
    msg.push_back('\n');
    stop_with_message(std::move(msg));
}

bool all_blank(std::string_view s)
{
    return s.find_first_not_of(' ') == std::string_view::npos;
}

// Bad sizes in the metadata file would otherwise size the table or the raw
// record nonsensically.
void check_sizes(const text_reader& meta)
{
    const auto bad = [&meta](std::string_view key, int value, std::string_view rule) {
        stop_with_error("metadata file '" + meta.path() + "': " + std::string(key) + " " +
                        std::string(rule) + ", found " + std::to_string(value));
    };
    if (met_global.nlines < 0) bad("NO_OBSERVATIONS", met_global.nlines, "must not be negative");
    if (met_global.ndatpos < 0) bad("NO_POSITIONS", met_global.ndatpos, "must not be negative");
    if (met_global.ndatpos <= 0 || met_global.nlines <= 0) return;
    if (met_global.mxcol < 1) bad("NO_DATA_COLUMNS", met_global.mxcol, "must be at least 1");
    // Any other quantity read outside the record is missing and has its
    // rules; a day or hour without a value would be written as the flag.
    const std::string within =
        "must name a raw column from 1 to " + std::to_string(met_global.mxcol);
    for (const auto& [key, col] : {std::pair{"EDCS_AC_DAY_OF_YEAR", met_global.jday_col},
                                   std::pair{"EDCS_AC_HOUR_OF_DAY", met_global.hr_col}}) {
        if (col != absent_col && (col < 1 || col > met_global.mxcol)) bad(key, col, within);
    }
}

void run(int argc, char** argv)
{
    // 1-2. The control file.
    std::string weather_input(default_control);
    if (argc > 1 && !all_blank(argv[1])) weather_input = name_field(argv[1]);
    control_values cv;
    {
        text_reader control("control file", weather_input);
        if (const int err = control.open(); err != 0) {
            stop_open_failure(" Error opening weather input file, error=", err, weather_input);
        }
        read_control(control, cv);
    }
    met_global.infer_test = cv.infer_test;
    met_global.albedo_talmo = cv.albedo_talmo;

    // 3. Metadata translation.
    int nhrd_lines = 0, nsubhrd_lines = 0;
    {
        text_reader meta("metadata file", cv.meta_file_name);
        if (const int err = meta.open(); err != 0) {
            stop_open_failure(" Error opening meta_file_name, error=", err, cv.meta_file_name);
        }
        datatrans(nhrd_lines, nsubhrd_lines, meta);
        check_sizes(meta);
    }

    // 4. The files that stay open for the whole run.
    text_reader raw("raw met file", cv.met_file_name);
    if (const int err = raw.open(); err != 0) {
        stop_open_failure(" Error opening met input file, error=", err, cv.met_file_name);
    }
    text_writer log("log file", std::string(log_name));
    if (const int err = log.open(); err != 0) {
        stop_open_failure(" Error opening the log file met_inferred.out, error=", err, log_name,
                          false);
    }
    output_target output(cv.output1);
    if (const int err = output.open(); err != 0) {
        stop_open_failure(" Error opening output1, error=", err, cv.output1);
    }
    std::optional<text_reader> initmet;
    if (met_global.infer_test == 1) {
        initmet.emplace("initmet file", cv.initmet_file);
        if (const int err = initmet->open(); err != 0) {
            stop_open_failure(" Error opening initmet_file, error=", err, cv.initmet_file);
        }
    }

    // 5-7. Size the table from the first position's records.
    const int count = count_first_position(raw, nhrd_lines, nsubhrd_lines);
    if (count < met_global.nlines) met_global.nlines = count;
    raw.rewind();
    met_table met(met_global.nlines);
    if (nhrd_lines != 0 && nhrd_lines > nsubhrd_lines) {
        std::string_view line;
        for (int i = 0; i < nhrd_lines - nsubhrd_lines; ++i) {
            if (!raw.read_line(line)) raw.fail_at_end("file header", "a header line");
        }
    }

    // 8. One block per data position.
    run_files files{&raw, &log, &output.writer(), initmet ? &*initmet : nullptr};
    for (int pos = 1; pos <= met_global.ndatpos; ++pos) {
        position_site site;
        met.fill(met_global.mflag);
        read_met(nsubhrd_lines, cv.t_rain_snow, met, files, site);
        complete_radiation(met_global.nlines, met, site);
        met_out(met_global.nlines, met, files, site);
    }

    // 9. Close everything; the output is put in place last.
    log.close();
    output.commit(met_global.ndatpos > 0);
}

}  // namespace

void read_control(text_reader& control, control_values& cv)
{
    cv.meta_file_name = read_name_line(control, "metadata file name");
    cv.met_file_name = read_name_line(control, "raw met file name");
    cv.output1 = read_name_line(control, "output file name");
    control.read_ints(&cv.infer_test, 1, "initmet switch");
    if (cv.infer_test == 1) cv.initmet_file = read_name_line(control, "initmet file name");
    double v[2] = {0.0, 0.0};
    control.read_reals(v, 2, "ground albedo and rain/snow threshold");
    cv.albedo_talmo = v[0];
    cv.t_rain_snow = v[1];
}

int count_first_position(text_reader& raw, int nhrd_lines, int nsubhrd_lines)
{
    std::string_view line;
    if (nhrd_lines != 0 && nhrd_lines > nsubhrd_lines) {
        for (int i = 0; i < nhrd_lines - nsubhrd_lines; ++i) {
            if (!raw.read_line(line)) raw.fail_at_end("file header", "a header line");
        }
    }
    if (nsubhrd_lines == 0) {
        int n = 0;
        while (raw.read_line(line)) ++n;
        return n > 0 ? n : 1;
    }
    for (int i = 0; i < nsubhrd_lines; ++i) {
        if (!raw.read_line(line)) return 0;
    }
    int n = 0;
    while (raw.read_line(line)) {
        const std::size_t first = line.find_first_not_of(' ');
        if (first == std::string_view::npos) break;
        const char c = line[first];
        if (c < '-' || c > '9') break;
        ++n;
    }
    return n;
}

int zarbet_main(int argc, char** argv)
{
    if (argc > 1) {
        const std::string_view arg(argv[1]);
        if (arg == "--help" || arg == "-h") {
            console_write(usage_text);
            return 0;
        }
        if (arg == "--version") {
            console_write("zarbet " ZARBET_VERSION "\n");
            return 0;
        }
    }
    try {
        run(argc, argv);
        return 0;
    } catch (const run_stop& stop) {
        console_write(stop.stdout_text());
        if (!stop.stderr_text().empty()) {
            std::fputs(stop.stderr_text().c_str(), stderr);
            std::fputc('\n', stderr);
        }
    } catch (const std::bad_alloc&) {
        std::fputs("zarbet: out of memory\n", stderr);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zarbet: %s\n", e.what());
    }
    return 1;
}

}  // namespace zarbet
