/*
 * Gives the harnesses a scratch folder, runs the program inside it and aborts the process when
 * what a run leaves breaks a rule. One process-wide state, filled by init, holds the folder, the
 * report descriptor and the rewritten command line, so init has to come before the calls that
 * touch the folder. A harness then writes its inputs with put and calls run_and_check, which seeds
 * the output with a known text, runs, and examines exit status, folder and output. A failed check
 * ends in violation, which does not return.
 */
#include "fuzz_support.hpp"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "common/diagnostics.hpp"
#include "common/text_io.hpp"
#include "driver/zarbet_run.hpp"
#include "metadata/datatrans.hpp"
#include "output/met_block.hpp"

namespace zarbet_fuzz {

namespace fs = std::filesystem;

namespace {

// What every run finds as the earlier output file.
constexpr std::string_view earlier_output = "earlier output, to be kept when a run stops\n";

struct harness_state {
    int report_fd = 2;  // standard error as it was before libFuzzer closed it
    fs::path scratch;
    fs::path started_in;
    // Backs the added argument: args holds a pointer into this string, so it must not change once
    // the command line has been handed over.
    std::string artifact_flag;
    std::vector<char*> args;
};

harness_state& state()
{
    static harness_state s;
    return s;
}

void remove_scratch()
{
    // Errors land in ec instead of being thrown, because an exception that leaves an exit handler
    // ends in std::terminate.
    std::error_code ec;
    fs::remove_all(state().scratch, ec);
}

// The working folder of one run; the folder the fuzzer works in is restored
// on leaving, so that its corpus and artifact paths keep their meaning.
class in_scratch {
public:
    // The working folder belongs to the whole process, so relative names mean the scratch folder
    // only while such an object lives.
    in_scratch() { fs::current_path(state().scratch); }
    ~in_scratch() { fs::current_path(state().started_in); }
    in_scratch(const in_scratch&) = delete;
    in_scratch& operator=(const in_scratch&) = delete;
};

std::vector<std::string_view> split_lines(std::string_view text)
{
    // The views point into the caller's text, which must outlive them. "a\n\nb\n" gives three
    // lines, the second empty; an empty text gives none.
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t nl = text.find('\n');
        if (nl == std::string_view::npos) violation("met file: last line without a line end");
        lines.push_back(text.substr(0, nl));
        text.remove_prefix(nl + 1);
    }
    return lines;
}

// A met file holds numbers, the missing flag or asterisks, never a value
// that is not a number.
void check_finite(std::string_view line)
{
    if (line.find("NaN") != std::string_view::npos || line.find("Inf") != std::string_view::npos) {
        violation("met file: a value that is not a number", line);
    }
}

bool is_number_field(std::string_view f)
{
    // At least one character must not be a blank, so "    12" passes while six blanks or "******"
    // fail. Without this, strtol would turn such a field into 0 unnoticed.
    return f.find_first_not_of(' ') != std::string_view::npos &&
           f.find_first_not_of(" 0123456789-") == std::string_view::npos;
}

// One block per data position: a header of 87 characters that announces
// the records, the title and units lines, and records of 258 characters,
// every value a number.
void check_met_file(std::string_view text, int npos)
{
    const std::vector<std::string_view> lines = split_lines(text);
    std::size_t at = 0;
    for (int block = 1; block <= npos; ++block) {
        // Three lines open a block. With at = 5 and 7 lines, 8 > 7 stops here, before lines[at +
        // 2] would be read out of range.
        if (at + 3 > lines.size()) violation("met file: fewer blocks than data positions");
        const std::string_view head = lines[at];
        if (head.size() != static_cast<std::size_t>(zarbet::header_width)) {
            violation("met file: block header of the wrong width", head);
        }
        check_finite(head);
        const std::string_view count_field = head.substr(0, 6);
        if (!is_number_field(count_field)) violation("met file: record count unreadable", head);
        // strtol needs a terminated string, and the view runs straight on into the rest of the
        // header, hence the copy.
        const long count = std::strtol(std::string(count_field).c_str(), nullptr, 10);
        if (count < 0) violation("met file: negative record count", head);
        if (head.substr(6, 4) != "  34") violation("met file: values per record not 34", head);
        if (lines[at + 1] != zarbet::title_line) violation("met file: title line", lines[at + 1]);
        if (lines[at + 2] != zarbet::units_line) violation("met file: units line", lines[at + 2]);
        at += 3;
        // at is no larger than lines.size() here, so the unsigned subtraction cannot wrap, and
        // count is already known not to be negative.
        if (lines.size() - at < static_cast<std::size_t>(count)) {
            violation("met file: fewer records than the header announces", head);
        }
        // at moves along with r and so ends on the header of the next block, or at lines.size()
        // after the last one.
        for (long r = 0; r < count; ++r, ++at) {
            const std::string_view rec = lines[at];
            if (rec.size() != static_cast<std::size_t>(zarbet::record_width)) {
                violation("met file: record of the wrong width", rec);
            }
            check_finite(rec);
        }
    }
    if (at != lines.size()) violation("met file: lines after the last block", lines[at]);
}

}  // namespace

void init(int* argc, char*** argv, std::string_view harness)
{
    harness_state& s = state();
    // -close_fd_mask closes standard error after this call; the reports of
    // the checks keep a copy of it.
    if (const int fd = ::dup(2); fd >= 0) s.report_fd = fd;
    // Taken before any run, since in_scratch returns to this folder.
    s.started_in = fs::current_path();
    // The process id keeps harnesses that run side by side out of each other's files.
    s.scratch = fs::temp_directory_path() /
                ("zarbet-" + std::string(harness) + "-" + std::to_string(::getpid()));
    fs::create_directories(s.scratch);
    // Registered after state() has built its static object, so at exit the handler runs before
    // that object is destroyed and still finds the path.
    std::atexit(remove_scratch);
    if (std::freopen("/dev/null", "w", stdout) == nullptr) violation("cannot redirect stdout");

    bool has_prefix = false;
    for (int i = 1; i < *argc; ++i) {
        if (std::string_view((*argv)[i]).rfind("-artifact_prefix=", 0) == 0) has_prefix = true;
    }
    if (!has_prefix) {
        s.artifact_flag = "-artifact_prefix=" + s.started_in.string() + "/";
        // The new list is {program, flag, old arguments..., null}: an *argc of 3 becomes 4, and
        // the closing null keeps argv[argc] null. It lives in the static state because *argv
        // points into it after the return.
        s.args.assign(*argv, *argv + *argc);
        s.args.insert(s.args.begin() + 1, s.artifact_flag.data());
        s.args.push_back(nullptr);
        *argc += 1;
        *argv = s.args.data();
    }
}

std::string fixed_file(std::string_view name)
{
    const fs::path p = fs::path(ZARBET_FUZZ_FIXED) / name;
    std::ifstream in(p, std::ios::binary);
    if (!in) violation("cannot read a fixed input", p.string());
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string path_of(std::string_view name)
{
    return (state().scratch / name).string();
}

void put(std::string_view name, std::string_view content)
{
    // Truncation drops the bytes of the input before, so a shorter one leaves no tail of a longer
    // one.
    std::ofstream out(state().scratch / name, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    if (!out) violation("cannot write a scratch file", name);
}

void put(std::string_view name, const std::uint8_t* data, std::size_t size)
{
    put(name, std::string_view(reinterpret_cast<const char*>(data), size));
}

std::string get(std::string_view name)
{
    // A file that does not exist reads as empty text, not as a failure. run_and_check relies on
    // this before the first run, when out.met is not there yet.
    std::ifstream in(state().scratch / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void violation(std::string_view what, std::string_view detail)
{
    std::string text = "\n*** zarbet fuzz check failed: " + std::string(what) + "\n";
    if (!detail.empty()) {
        text += "*** at: '" + std::string(detail.substr(0, 400)) + "'\n";
    }
    // write may take only part of the text, so the loop goes on from done. An error ends the loop
    // rather than holding up the abort.
    for (std::size_t done = 0; done < text.size();) {
        const ssize_t n = ::write(state().report_fd, text.data() + done, text.size() - done);
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    // abort runs no exit handlers, so remove_scratch is skipped and the files of the failing run
    // stay in the scratch folder.
    std::abort();
}

namespace {

// The data positions of a completed run, as its metadata file gives them.
int positions_of_run()
{
    // Called only after exit status 0. It translates site.mta afresh, with quiet diagnostics, to
    // learn how many blocks the output must hold.
    zarbet::text_reader meta("metadata file", path_of("site.mta"));
    if (meta.open() != 0) violation("cannot open the metadata file");
    zarbet::diagnostics quiet({.quiet = true});
    int nhrd_lines = 0, nsubhrd_lines = 0;
    return zarbet::datatrans(nhrd_lines, nsubhrd_lines, meta, quiet).ndatpos;
}

}  // namespace

int run_in_scratch(int (*entry)(int, char**), const std::vector<std::string>& args)
{
    // An entry takes writable char pointers, so it gets copies. The pointers are collected once
    // text is complete, as growing it could move the strings.
    std::vector<std::string> text = args;
    std::vector<char*> argv;
    for (std::string& a : text) argv.push_back(a.data());
    argv.push_back(nullptr);
    int status = -1;
    {
        in_scratch here;
        status = entry(static_cast<int>(text.size()), argv.data());
    }
    std::fflush(stdout);
    return status;
}

void check_no_temporary()
{
    // Looks at the folder's own entries, not into subfolders, and finds the mark anywhere in a
    // name.
    for (const auto& e : fs::directory_iterator(state().scratch)) {
        if (e.path().filename().string().find(".tmp-") != std::string::npos) {
            violation("temporary file left behind", e.path().filename().string());
        }
    }
}

void run_and_check(std::string_view unchanged)
{
    static char prog[] = "zarbet";
    static char control[] = "weather.inp";
    char* argv[] = {prog, control, nullptr};

    // Read before the run, to be compared byte for byte afterwards.
    const std::string input_before = unchanged.empty() ? std::string() : get(unchanged);
    // A stopped run leaves this text in place, so it is written again only after a run that
    // replaced it, or when there is no file yet.
    if (get("out.met") != earlier_output) put("out.met", earlier_output);

    int status = -1;
    {
        in_scratch here;
        status = zarbet::zarbet_main(2, argv);
    }
    std::fflush(stdout);

    if (status != 0 && status != 1) violation("exit status neither 0 nor 1");
    for (const auto& e : fs::directory_iterator(state().scratch)) {
        if (e.path().filename().string().rfind("out.met.tmp", 0) == 0) {
            violation("temporary output file left behind", e.path().filename().string());
        }
    }
    if (!unchanged.empty() && get(unchanged) != input_before) {
        violation("an input file was changed", unchanged);
    }
    const std::string out = get("out.met");
    // The output held earlier_output when the run began, so any difference means that a stopped
    // run touched it. The metadata is not consulted on this path, as it may be what stopped the
    // run.
    if (status == 1) {
        if (out != earlier_output) violation("a stopped run replaced the earlier output");
        return;
    }
    const int npos = positions_of_run();
    if (npos <= 0) {
        if (!out.empty()) violation("a run without data positions left a non-empty output");
        return;
    }
    check_met_file(out, npos);
}

}  // namespace zarbet_fuzz
