// The free-format reader and the number syntax beneath it. The first byte
// chooses the read (reals or whole numbers) and how many numbers each read
// takes; the rest is the file. Reals are read twice, by the read that stops
// the run and by the one that does not, which must agree. Every token
// of the file is also checked against the C library's conversion, and each
// accepted real against the fixed-width edits it may be written with.
#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include <cstring>
#include "common/fixed_edit.hpp"
#include "common/numbers.hpp"
#include "common/run_stop.hpp"
#include "common/text_io.hpp"

#include "fuzz_support.hpp"

namespace {

using zarbet_fuzz::violation;

// The compile-time edits of the record lines against the general ones.
template <int W, int D>
void check_fixed_f(double v, std::string_view token)
{
    char a[32];
    char b[32];
    std::memset(a, ' ', sizeof a);
    zarbet::put_f_field<W, D>(a, v);
    const char* pb = zarbet::put_f(b, W, D, v);
    if (pb - b != W || std::string_view(a, W) != std::string_view(b, W)) {
        violation("put_f_field differs from put_f", token);
    }
}

template <int W>
void check_fixed_i(double v, std::string_view token)
{
    char a[32];
    char b[32];
    std::memset(a, ' ', sizeof a);
    zarbet::put_i_field<W>(a, v);
    const char* pb = zarbet::put_i(b, W, v);
    if (pb - b != W || std::string_view(a, W) != std::string_view(b, W)) {
        violation("put_i_field differs from put_i", token);
    }
}

void check_fixed_edits(double v, std::string_view token)
{
    check_fixed_f<8, 2>(v, token);
    check_fixed_f<8, 3>(v, token);
    check_fixed_f<9, 2>(v, token);
    check_fixed_f<11, 3>(v, token);
    check_fixed_i<4>(v, token);
    check_fixed_i<5>(v, token);
}

// parse_real against strtod (with a D exponent read as E): an accepted
// token is finite and, unless it under- or overflows, the correctly
// rounded value.
void check_real(std::string_view token)
{
    double v = 0.0;
    if (!zarbet::parse_real(token, v)) return;
    if (!std::isfinite(v)) violation("parse_real accepted a value that is not finite", token);
    std::string c(token);
    for (char& ch : c) {
        if (ch == 'd' || ch == 'D') ch = 'e';
    }
    errno = 0;
    char* end = nullptr;
    const double ref = std::strtod(c.c_str(), &end);
    const bool range = errno == ERANGE;
    if (end != c.c_str() + c.size()) violation("parse_real accepted what strtod does not", token);
    if (range && std::isinf(ref)) violation("parse_real accepted an overflow", token);
    if (!range && v != ref) violation("parse_real differs from strtod", token);

    // Fixed-width edits: exactly w characters, and the value back within
    // half a unit of the last decimal, or asterisks.
    constexpr int fw[][2] = {{8, 2}, {8, 3}, {11, 3}, {9, 2}, {7, 3}, {9, 3}, {6, 2}, {5, 2}};
    for (const auto& e : fw) {
        char buf[16];
        const char* p = zarbet::put_f(buf, e[0], e[1], v);
        const std::string_view field(buf, static_cast<std::size_t>(p - buf));
        if (field.size() != static_cast<std::size_t>(e[0]))
            violation("Fw.d of the wrong width", token);
        if (field.find('*') != std::string_view::npos) continue;
        std::string_view rest = field, t;
        double back = 0.0;
        if (!zarbet::next_token(rest, t) || !zarbet::parse_real(t, back)) {
            violation("Fw.d not readable back", field);
        }
        const double tol = 0.5 * std::pow(10.0, -e[1]) + std::fabs(v) * 1e-15;
        if (std::fabs(back - v) > tol) violation("Fw.d not within half a unit", field);
    }
    check_fixed_edits(v, token);
    // Scaled, so that values near the rounding ties of two and three
    // decimals are reached from short tokens too.
    check_fixed_edits(v * 1e-3, token);
    check_fixed_edits(std::nextafter(v, 0.0), token);
    for (const int w : {4, 5, 6, 10}) {
        char buf[16];
        const char* p = zarbet::put_i(buf, w, v);
        const std::string_view field(buf, static_cast<std::size_t>(p - buf));
        if (field.size() != static_cast<std::size_t>(w)) violation("Iw of the wrong width", token);
        if (field.find('*') != std::string_view::npos) continue;
        std::string_view rest = field, t;
        int back = 0;
        if (!zarbet::next_token(rest, t) || !zarbet::parse_int(t, back) ||
            static_cast<double>(back) != std::trunc(v)) {
            violation("Iw is not the value truncated", field);
        }
    }
}

void check_int(std::string_view token)
{
    int v = 0;
    if (!zarbet::parse_int(token, v)) return;
    const std::string c(token);
    errno = 0;
    char* end = nullptr;
    const long ref = std::strtol(c.c_str(), &end, 10);
    if (end != c.c_str() + c.size() || errno == ERANGE || ref != v) {
        violation("parse_int differs from strtol", token);
    }
    double r = 0.0;
    if (!zarbet::parse_real(token, r) || r != v) violation("a whole number is not a real", token);
}

void check_tokens(std::string_view text)
{
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t nl = text.find('\n', start);
        if (nl == std::string_view::npos) nl = text.size();
        std::string_view line = text.substr(start, nl - start);
        std::string_view token;
        while (zarbet::next_token(line, token)) {
            if (token.empty()) violation("empty token");
            check_real(token);
            check_int(token);
        }
        start = nl + 1;
    }
}

// A read error is one line of text, and may be followed by one hint line.
void check_stop(const zarbet::run_stop& stop)
{
    const std::string& msg = stop.stderr_text();
    const std::size_t nl = msg.find('\n');
    const bool one_line = nl == std::string::npos;
    const bool with_hint = !one_line && msg.compare(nl + 1, 14, "zarbet: hint: ") == 0 &&
                           msg.find('\n', nl + 1) == std::string::npos;
    if (msg.empty() || nl == 0 || !(one_line || with_hint))
        violation("a read error is not one line", msg);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    zarbet_fuzz::init(argc, argv, "fuzz_free_format");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    const bool whole_numbers = data[0] % 2 == 1;
    const int k = 1 + (data[0] / 2) % 40;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    check_tokens(text);

    zarbet_fuzz::put("free.txt", text);
    const std::string path = zarbet_fuzz::path_of("free.txt");
    zarbet::text_reader in("raw met file", path);
    if (in.open() != 0) violation("cannot open the scratch file");
    // Every read consumes at least one line, so the lines bound the reads.
    const std::size_t max_reads = text.size() + 2;

    if (whole_numbers) {
        std::vector<int> ints(static_cast<std::size_t>(k), 0);
        try {
            for (std::size_t n = 0; n < max_reads; ++n) {
                const long line_before = in.line_number();
                in.read_ints(ints.data(), k, "record");
                if (in.line_number() <= line_before) violation("a read consumed no line");
            }
        } catch (const zarbet::run_stop& stop) {
            check_stop(stop);
            return 0;
        }
        violation("more reads than lines");
    }

    // The read that stops the run and the one that does not must agree on
    // every value, on the lines they consume and on where they fail.
    zarbet::text_reader twin("raw met file", path);
    if (twin.open() != 0) violation("cannot open the scratch file");
    std::vector<double> reals(static_cast<std::size_t>(k), 0.0);
    std::vector<double> twin_reals(static_cast<std::size_t>(k), 0.0);
    for (std::size_t n = 0; n < max_reads; ++n) {
        const long line_before = in.line_number();
        bool stopped = false;
        try {
            in.read_reals(reals.data(), k, "record");
        } catch (const zarbet::run_stop& stop) {
            check_stop(stop);
            stopped = true;
        }
        int got = -1;
        const bool all = twin.try_read_reals(twin_reals.data(), k, got);
        if (got < 0 || got > k || (all && got != k)) violation("try_read_reals count");
        if (stopped != !all) violation("read_reals and try_read_reals disagree on a failure");
        if (stopped) return 0;
        if (in.line_number() <= line_before) violation("a read consumed no line");
        if (in.line_number() != twin.line_number()) violation("the two reads consumed other lines");
        for (int i = 0; i < k; ++i) {
            const double a = reals[static_cast<std::size_t>(i)];
            const double b = twin_reals[static_cast<std::size_t>(i)];
            if (!std::isfinite(a)) violation("read_reals gave a value that is not finite");
            if (a != b || std::signbit(a) != std::signbit(b)) {
                violation("read_reals and try_read_reals read other values");
            }
        }
    }
    violation("more reads than lines");
}
