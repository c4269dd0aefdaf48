// zarbet import on arbitrary input. The first byte chooses what the rest is:
//   0 a stamp, a date or a clock time, read in every order;
//   1 lines split into fields at every delimiter, each cell read as a
//     number with and without a decimal comma;
//   2 column headers, each told for a quantity and a unit;
//   3 a whole table, imported with fixed options, then run;
//   4 options and the values of a table the harness writes: N rows of a
//     step from a start, imported with those options; an import that
//     completes gives exactly N records (the span over the step), and the
//     run on its files completes or stops cleanly.
// Every import leaves no temporary and, when it stops, every earlier file
// as it was.
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "driver/zarbet_run.hpp"
#include "fuzz_support.hpp"
#include "import/calendar.hpp"
#include "import/import_run.hpp"
#include "import/quantities.hpp"
#include "import/stamps.hpp"
#include "import/table_text.hpp"
#include "import/unit_library.hpp"

namespace {

using namespace zarbet::import;

// The bytes of an input, taken one value at a time (0 once they run out).
class bytes {
public:
    bytes(const std::uint8_t* data, std::size_t size) : p_(data), n_(size) {}
    std::uint8_t next() noexcept { return at_ < n_ ? p_[at_++] : 0; }
    // A value from low to high, in steps of (high - low) / 255.
    double between(double low, double high) noexcept { return low + (high - low) * next() / 255.0; }
    [[nodiscard]] std::string_view rest() const noexcept
    {
        return {reinterpret_cast<const char*>(p_) + at_, n_ - at_};
    }

private:
    const std::uint8_t* p_;
    std::size_t n_, at_ = 0;
};

std::vector<std::string_view> lines_of(std::string_view text)
{
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t nl = text.find('\n');
        lines.push_back(text.substr(0, nl));
        if (nl == std::string_view::npos) break;
        text.remove_prefix(nl + 1);
    }
    return lines;
}

void stamps(std::string_view text)
{
    for (const std::string_view line : lines_of(text)) {
        for (const slash_order o :
             {slash_order::unknown, slash_order::month_first, slash_order::day_first}) {
            stamp s;
            if (read_stamp(line, o, s) && !s.has_clock && s.minutes % 1440 != 0) {
                zarbet_fuzz::violation("a date without a clock time is not at midnight", line);
            }
        }
        int a = 0, b = 0, m = 0;
        (void)slash_parts(line, a, b);
        if (read_clock(line, m) && (m < 0 || m > 1440)) {
            zarbet_fuzz::violation("a clock time outside the day", line);
        }
    }
}

void fields(std::string_view text)
{
    std::vector<std::string_view> cells;
    std::string scratch;
    number_rules rules[2];
    rules[1].decimal_comma = true;
    rules[1].missing_words = {"-999"};
    const std::vector<std::string_view> lines = lines_of(text);
    for (const std::string_view line : lines) {
        for (const char d : {',', ';', '\t', blank_delimiter}) {
            split_fields(line, d, cells, scratch);
            for (const std::string_view c : cells) {
                for (const number_rules& r : rules) {
                    double v = 0.0;
                    bool comma = false;
                    if (read_cell(c, r, v, comma) == cell_value::number && !std::isfinite(v)) {
                        zarbet_fuzz::violation("a cell read as a number that is not finite", c);
                    }
                }
            }
        }
    }
    if (lines.size() >= 2) (void)common_delimiter(lines[0], lines[1]);
}

void headers(std::string_view text)
{
    static const unit_library units;
    for (const std::string_view line : lines_of(text)) (void)read_header(line, units);
}

// What an import is checked for: its status, no temporary, and the earlier
// files kept when it stops.
constexpr std::array<std::string_view, 3> written = {"weather.inp", "t.mta", "t_raw.txt"};

int import_and_check(const std::vector<std::string>& options)
{
    for (const std::string_view name : written) {
        zarbet_fuzz::put(name, "earlier " + std::string(name) + "\n");
    }
    std::vector<std::string> args = {"import", "-f", "-d", zarbet_fuzz::path_of("")};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back(zarbet_fuzz::path_of("t.csv"));
    const int status = zarbet_fuzz::run_in_scratch(zarbet::import::import_main, args);
    if (status < 0 || status > 2) zarbet_fuzz::violation("import: exit status beyond 0 to 2");
    zarbet_fuzz::check_no_temporary();
    if (status != 0) {
        for (const std::string_view name : written) {
            if (zarbet_fuzz::get(name) != "earlier " + std::string(name) + "\n") {
                zarbet_fuzz::violation("a stopped import replaced an earlier file", name);
            }
        }
    }
    return status;
}

void run_imported()
{
    zarbet_fuzz::put("t.met", "earlier output, to be kept when a run stops\n");
    const int status = zarbet_fuzz::run_in_scratch(zarbet::zarbet_main, {"zarbet", "-q"});
    if (status != 0 && status != 1) zarbet_fuzz::violation("run: exit status neither 0 nor 1");
    zarbet_fuzz::check_no_temporary();
}

void whole_table(std::string_view text)
{
    zarbet_fuzz::put("t.csv", text);
    if (import_and_check({"--site", "40,-105,1600", "--utc-offset", "-7"}) == 0) run_imported();
}

std::string number_text(double v)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.6g", v);
    return buf;
}

void generated_import(bytes& in)
{
    constexpr int steps[] = {1, 5, 10, 15, 30, 60, 180, 1440};
    const int step = steps[in.next() % 8];
    const int rows = 2 + in.next() % 200;
    // From 1990, whole steps (a daily table's rows are dates).
    const long start_minutes =
        (7305L + in.next() * 37L) * 1440 + (step < 1440 ? in.next() * 7L : 0);
    const bool offsets = in.next() % 2 == 0;
    std::string table = "time,temperature (degC),rh,precipitation (mm),wind speed (m/s)\n";
    for (int r = 0; r < rows; ++r) {
        const long m = start_minutes - start_minutes % step + static_cast<long>(r) * step;
        const long days = m / 1440;
        const civil_date date = civil_of(days);
        const int y = date.year, mo = date.month, d = date.day;
        char stamp_text[40];
        if (step == 1440) {
            std::snprintf(stamp_text, sizeof stamp_text, "%04d-%02d-%02d", y, mo, d);
        } else {
            std::snprintf(stamp_text, sizeof stamp_text, "%04d-%02d-%02dT%02ld:%02ld%s", y, mo, d,
                          (m % 1440) / 60, m % 60, offsets ? "Z" : "");
        }
        table += stamp_text;
        table += ',' + number_text(in.between(-40, 45));
        table += ',' + number_text(in.between(0, 100));
        table += ',' + number_text(in.between(0, 5));
        table += ',' + (in.next() % 7 == 0 ? std::string() : number_text(in.between(0, 30)));
        table += '\n';
    }
    zarbet_fuzz::put("t.csv", table);
    // Options, sometimes beyond their ranges.
    std::vector<std::string> options = {"--site",
                                        number_text(in.between(-95, 95)) + "," +
                                            number_text(in.between(-370, 370)) + "," +
                                            number_text(in.between(-600, 9100)),
                                        "--height",
                                        number_text(in.between(-5, 110)),
                                        "--rain-snow",
                                        number_text(in.between(-12, 12)),
                                        "--albedo",
                                        number_text(in.between(-0.1, 1.1))};
    const std::uint8_t clock = in.next();
    // Wall-clock time with daylight saving lacks an hour in spring, which
    // the import writes missing: one record more than rows.
    bool one_record_a_row = true;
    if (!offsets || step == 1440) {
        if (clock % 4 == 0) {
            constexpr const char* zones[] = {"UTC", "Etc/GMT+7", "America/Denver",
                                             "Australia/Sydney"};
            const int z = (clock / 4) % 4;
            one_record_a_row = z < 2;
            options.insert(options.end(), {"--timezone", zones[z]});
        } else {
            options.insert(options.end(), {"--utc-offset", number_text((clock % 31) - 15.0)});
        }
    }
    // What the stamps stand for moves the records, never their count.
    constexpr const char* meanings[] = {"start", "middle", "end", "instant"};
    if (const std::uint8_t m = in.next(); m % 3 == 0) {
        options.insert(options.end(), {"--stamps", meanings[(m / 3) % 4]});
    }
    if (import_and_check(options) != 0) return;
    const std::string mta = zarbet_fuzz::get("t.mta");
    const std::size_t at = mta.find("\nNO_OBSERVATIONS ");
    if (at == std::string::npos) zarbet_fuzz::violation("metadata file without NO_OBSERVATIONS");
    if (!one_record_a_row) {
        run_imported();
        return;
    }
    if (std::atol(mta.c_str() + at + 17) != rows) {
        zarbet_fuzz::violation("records other than the rows of the table", mta.substr(at + 1, 30));
    }
    long records = 0;
    const std::string raw = zarbet_fuzz::get("t_raw.txt");
    for (const std::string_view line : lines_of(raw)) {
        if (!line.empty() && line[0] >= '0' && line[0] <= '9') ++records;
    }
    if (records != rows) zarbet_fuzz::violation("raw file records other than the table's rows");
    run_imported();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    zarbet_fuzz::init(argc, argv, "fuzz_import");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    bytes in(data, size);
    switch (in.next() % 5) {
        case 0:
            stamps(in.rest());
            break;
        case 1:
            fields(in.rest());
            break;
        case 2:
            headers(in.rest());
            break;
        case 3:
            whole_table(in.rest());
            break;
        default:
            generated_import(in);
            break;
    }
    return 0;
}
