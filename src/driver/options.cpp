/*
 * Turns the arguments into a command_line and, later, a position request into a concrete range.
 * walk_options goes through the arguments against option_table and calls back into a small
 * handler, whose take_ functions all fill the same command_line. Checks that need only the text
 * are made while parsing; the check against the number of data positions waits for
 * resolve_positions, when that number is known. Errors found in these functions go to stop_usage,
 * which throws, so no half-read command_line is returned.
 */
#include "driver/options.hpp"

#include <string>
#include <thread>

#include "common/gnu_options.hpp"
#include "common/option_values.hpp"
#include "common/run_stop.hpp"

namespace zarbet {

namespace {

// More threads than this only hold more positions in memory.
constexpr int max_jobs = 1024;

int machine_cores() noexcept
{
    const unsigned n = std::thread::hardware_concurrency();
    // The standard library answers 0 when it cannot tell the number of cores.
    if (n == 0) return 1;
    // Compared as unsigned before the cast: 64 cores give 64, 4096 give 1024.
    return n > static_cast<unsigned>(max_jobs) ? max_jobs : static_cast<int>(n);
}

position_request read_range(std::string_view value, const std::string& opt)
{
    position_request p;
    p.how = position_request::kind::range;
    const std::size_t dash = value.find('-');
    const std::string_view a = value.substr(0, dash);
    // Without a dash, a is the whole text and b repeats it, so "7" becomes 7-7 while "3-9" splits
    // into 3 and 9.
    const std::string_view b = dash == std::string_view::npos ? a : value.substr(dash + 1);
    if (!read_whole_number(a, p.a) || !read_whole_number(b, p.b)) {
        stop_usage(needs_found(opt, "a range A-B of position numbers", value));
    }
    // Positions count from 1, so 0 and a reversed range such as 9-3 are refused. The upper end is
    // checked in resolve_positions.
    if (p.a < 1 || p.b < p.a) {
        stop_usage(needs_found(opt, "1 <= A <= B", value));
    }
    return p;
}

position_request read_shard(std::string_view value, const std::string& opt)
{
    position_request p;
    p.how = position_request::kind::shard;
    const std::size_t slash = value.find('/');
    // Unlike a range, a shard has no short form: "2" without a slash is an error, "2/4" gives a =
    // 2 and b = 4.
    if (slash == std::string_view::npos || !read_whole_number(value.substr(0, slash), p.a) ||
        !read_whole_number(value.substr(slash + 1), p.b)) {
        stop_usage(needs_found(opt, "K/N, two whole numbers", value));
    }
    // Also ensures N >= 1, which resolve_positions relies on when it divides by it.
    if (p.a < 1 || p.b < p.a) {
        stop_usage(needs_found(opt, "1 <= K <= N", value));
    }
    return p;
}

void take_value(command_line& cl, const option_spec& o, const std::string& opt,
                std::string_view value)
{
    // Overwrites the field, so the last of several uses of a file option counts.
    const auto set_name = [&](std::optional<std::string>& field) {
        field = named_value(value, opt, "a file name", stop_usage);
    };
    const auto set_positions = [&](const position_request& p) {
        // The kind stays all until a request is stored, so a second one is refused even when it
        // repeats the same option. The value has been read by then, so a malformed one is reported
        // first.
        if (cl.positions.how != position_request::kind::all) {
            stop_usage("give the positions once: one --positions or one --shard");
        }
        cl.positions = p;
    };
    switch (o.id) {
        case option_id::output:
            set_name(cl.output);
            break;
        case option_id::log:
            set_name(cl.log);
            break;
        case option_id::provenance:
            set_name(cl.provenance);
            break;
        case option_id::summary:
            set_name(cl.summary);
            break;
        case option_id::netcdf:
            set_name(cl.netcdf);
            break;
        case option_id::positions:
            set_positions(read_range(value, opt));
            break;
        case option_id::shard:
            set_positions(read_shard(value, opt));
            break;
        case option_id::report:
            set_name(cl.report);
            break;
        case option_id::report_stations:
            cl.report_stations =
                whole_number_value(value, opt, "a whole number of positions", stop_usage);
            break;
        case option_id::jobs: {
            const int n = whole_number_value(
                value, opt, "a whole number of threads from 0 to " + std::to_string(max_jobs),
                stop_usage, max_jobs);
            // The 0 is replaced here, so later code sees a thread count of at least 1.
            cl.jobs = n == 0 ? machine_cores() : n;
            break;
        }
        // These take no value and belong to take_flag. They are listed instead of using a default,
        // so that a compiler can warn when a new option_id is not handled.
        case option_id::help:
        case option_id::version:
        case option_id::quiet:
        case option_id::strict:
            break;
    }
}

void take_flag(command_line& cl, const option_spec& o)
{
    if (o.id == option_id::help) cl.help = true;
    if (o.id == option_id::version) cl.version = true;
    if (o.id == option_id::quiet) cl.quiet = true;
    if (o.id == option_id::strict) cl.strict = true;
}

void take_operand(command_line& cl, std::string_view arg)
{
    if (cl.control) {
        stop_usage("one control file only, found " + quoted_text(*cl.control) + " and " +
                   quoted_text(arg));
    }
    cl.control = std::string(arg);
}

// An argument as a shell reads it back: quoted unless every character is
// one that needs no quotes.
void append_shell_word(std::string& s, std::string_view arg)
{
    const auto plain = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               std::string_view("_-./=:,+@%").find(c) != std::string_view::npos;
    };
    // An empty argument must become '' or it would vanish when the line is read back.
    bool quote = arg.empty();
    for (const char c : arg) quote = quote || !plain(c);
    if (!quote) {
        s.append(arg);
        return;
    }
    s.push_back('\'');
    for (const char c : arg) {
        // Nothing can be escaped inside single quotes, so the quoting is closed, an escaped quote
        // added and the quoting reopened: it's becomes 'it'\''s'.
        if (c == '\'') {
            s.append("'\\''");
        } else {
            s.push_back(c);
        }
    }
    s.push_back('\'');
}

}  // namespace

[[noreturn]] void stop_usage(const std::string& line)
{
    // The first message is left empty, and the 2 is the exit status for usage errors.
    throw run_stop({}, "zarbet: " + line + "\nTry 'zarbet --help' for more information.", 2);
}

command_line parse_command_line(int argc, const char* const* argv)
{
    command_line cl;
    // Holds a reference to cl, so the callbacks write straight into the result.
    struct handler {
        command_line& cl;
        void flag(const option_spec& o) { take_flag(cl, o); }
        void value(const option_spec& o, const std::string& opt, std::string_view v)
        {
            take_value(cl, o, opt, v);
        }
        void operand(std::string_view arg) { take_operand(cl, arg); }
        [[noreturn]] void usage(const std::string& line) { stop_usage(line); }
    } h{cl};
    walk_options(argc, argv, option_table, h);
    // Built from argv itself and not from the parsed fields, so it keeps the program name, the
    // order and the spelling of the arguments. A null entry is written as ''.
    for (int i = 0; i < argc; ++i) {
        if (i > 0) cl.invocation.push_back(' ');
        append_shell_word(cl.invocation, argv[i] != nullptr ? argv[i] : "");
    }
    // Checked after the walk, so the two options may come in either order.
    if (cl.report_stations && !cl.report) {
        stop_usage("option --report-stations needs --report FILE, the page it limits");
    }
    return cl;
}

position_range resolve_positions(const position_request& request, int ndatpos)
{
    // A negative count is taken as 0. The 64-bit type matters for shards, where k * p can exceed
    // an int before the division.
    const long long p = ndatpos > 0 ? ndatpos : 0;
    switch (request.how) {
        case position_request::kind::all:
            // With no data positions this is 1 to 0, which counts as empty.
            return {1, static_cast<int>(p)};
        case position_request::kind::range:
            // With 0 positions each parsed range ends here, as its upper end is at least 1.
            if (request.b > p) {
                stop_usage("--positions " + std::to_string(request.a) + "-" +
                           std::to_string(request.b) + " reaches beyond the " + std::to_string(p) +
                           " data positions of the metadata file (NO_POSITIONS)");
            }
            return {request.a, request.b};
        case position_request::kind::shard: {
            const long long k = request.a, n = request.b;
            // For 10 positions in 3 shards this gives 1-3, 4-6 and 7-10. With more shards than
            // positions some are empty: shard 1 of 3 over 2 positions is 1 to 0. Each shard starts
            // one past the end of the one before because both ends use the same rounded division;
            // changing one alone would leave gaps or overlaps.
            return {static_cast<int>((k - 1) * p / n + 1), static_cast<int>(k * p / n)};
        }
    }
    // Reached only for a kind outside the enumeration; the default range is empty.
    return {};
}

std::string help_text()
{
    std::string t =
        "Usage: zarbet [OPTION]... [control-file]\n"
        "  or:  zarbet import [OPTION]... TABLE...  (see zarbet import --help)\n"
        "\n"
        "Prepares the meteorological forcing file of the TALMO soil and terrain\n"
        "state model from raw station observations.\n"
        "\n"
        "The control file (default \"weather.inp\" in the working folder) names, one\n"
        "per line: the metadata file, the raw met file, the output met file, the\n"
        "initmet switch (1 = continue the earlier met file named on the next line),\n"
        "then the ground albedo and the rain/snow air temperature threshold (C).\n"
        "\n"
        "Options:\n";
    // The option lines come from the table, so a new row appears by itself. The text around them
    // is fixed and must be edited by hand when a default, an exit status or the behaviour it
    // describes changes.
    t += option_lines(option_table);
    t += "\n"
         "A value follows its option as the next argument or after '=' (--log=FILE,\n"
         "-oFILE); \"--\" ends the options. The output blocks of shards 1 to N, and\n"
         "their logs and standard outputs, put one after another (cat), are those of\n"
         "the whole run.\n"
         "\n"
         "Every default and inferred value is reported in the log, \"met_inferred.out\"\n"
         "in the working folder unless --log names another file. Exit status: 0 when\n"
         "the run completes, 1 when it stops (the message is on standard output, a\n"
         "read or write error on standard error), 2 for a usage error, 128 + N when\n"
         "signal N ends it; an earlier output file is then left as it was.\n";
    t += "\n"
         "Likely mistakes in the inputs are warned about on standard error, one line\n"
         "each (\"zarbet: warning: FILE, line N: ...\"); the met file, the log and\n"
         "standard output are the same with and without them. --strict makes the\n"
         "first warning a stop (status 1); -q drops them.\n";
    t += "\n"
         "With -j N the data positions are computed on N threads (default 1, at\n"
         "most one per core) while one thread reads the raw file and one writes\n"
         "every output in position order: every file, standard output and\n"
         "standard error are the same as with -j 1.\n";
    t += "\n"
         "--report FILE writes one self-contained HTML page (inline SVG and CSS, no\n"
         "script, nothing fetched): the warnings and an index of every position,\n"
         "then per data position its site, time zone, warnings, the counts of where\n"
         "the values came from, the mean day against the modelled noon, plots of\n"
         "temperature, humidity, wind, pressure, precipitation, short-wave with the\n"
         "modelled night, infrared, clouds and snow depth, and its log messages.\n"
         "Like the met file, it is put in place only when the run completes.\n";
    return t;
}

}  // namespace zarbet
