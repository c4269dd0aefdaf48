// The free-format number reading of text_reader: numbers separated by
// blanks, tabs or commas, a read of k numbers continuing over lines.
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>

#include "common/numbers.hpp"
#include "common/text_io.hpp"

namespace zarbet {

namespace {

// Commas with a digit on each side: decimal commas, read as separators, or
// the separators of a file of commas.
int digit_commas_in(std::string_view line) noexcept
{
    int n = 0;
    for (std::size_t i = 1; i + 1 < line.size(); ++i) {
        if (line[i] == ',' && line[i - 1] >= '0' && line[i - 1] <= '9' && line[i + 1] >= '0' &&
            line[i + 1] <= '9') {
            ++n;
        }
    }
    return n;
}

// Numbers of free-format text.
int numbers_in(const char* p, const char* end) noexcept
{
    int n = 0;
    while (p < end) {
        while (p < end && is_separator(*p)) ++p;
        if (p == end) break;
        ++n;
        while (p < end && !is_separator(*p)) ++p;
    }
    return n;
}

}  // namespace

template <class T, class Parse>
void text_reader::read_list(T* out, int k, std::string_view what, std::string_view expected,
                            Parse parse)
{
    std::string_view line;
    if (!read_line(line)) fail_at_end(what, expected);
    int got = 0;
    std::string_view token;
    while (got < k) {
        if (!next_token(line, token)) {
            if (!read_line(line)) fail_at_end(what, expected);
            continue;
        }
        if (!parse(token, out[got])) fail(what, expected, token);
        ++got;
    }
}

void text_reader::read_reals(double* out, int k, std::string_view what)
{
    // The raw records pass through here: a plain decimal number is converted
    // where it stands and ends at a separator or the line end; anything else
    // (a sign '+', a D exponent, a range error, text) takes the full check.
    std::string_view line;
    if (!read_line(line)) fail_at_end(what, "a number");
    const char* p = line.data();
    const char* end = p + line.size();
    int got = 0;
    shape_.lines = 1;
    while (got < k) {
        while (p < end && is_separator(*p)) ++p;
        if (p == end) {
            if (shape_.lines == 1) {
                shape_.first_line_numbers = got;
                shape_.digit_commas = digit_commas_in(line);
            }
            ++shape_.lines;
            if (!read_line(line)) fail_at_end(what, "a number");
            p = line.data();
            end = p + line.size();
            continue;
        }
        const char* q = p;
        while (q < end && !is_separator(*q)) ++q;
        const char c = *p;
        if ((c >= '0' && c <= '9') || c == '-' || c == '.') {
            double v = 0.0;
            const auto r = std::from_chars(p, q, v);
            if (r.ec == std::errc() && r.ptr == q && std::isfinite(v)) {
                out[got++] = v;
                p = q;
                continue;
            }
        }
        const std::string_view token(p, static_cast<std::size_t>(q - p));
        if (!parse_real(token, out[got])) fail(what, "a number", token);
        ++got;
        p = q;
    }
    // What is left of the last line is skipped; usually nothing is.
    while (p < end && is_separator(*p)) ++p;
    shape_.left_over = 0;
    if (p != end) {
        shape_.left_over = numbers_in(p, end);
        if (shape_.lines == 1) shape_.digit_commas = digit_commas_in(line);
    }
    if (shape_.lines == 1) {
        shape_.first_line_numbers = got + shape_.left_over;
        if (shape_.left_over == 0) shape_.digit_commas = 0;
    }
}

namespace {

// Character kinds of the scan that reads records past.
enum char_kind : unsigned char { other, separator, digit, point, minus };

constexpr std::array<unsigned char, 256> char_kinds = [] {
    std::array<unsigned char, 256> t{};
    for (int c = 0; c < 256; ++c) {
        const char ch = static_cast<char>(c);
        t[static_cast<std::size_t>(c)] = is_separator(ch)         ? separator
                                         : ch >= '0' && ch <= '9' ? digit
                                         : ch == '.'              ? point
                                         : ch == '-'              ? minus
                                                                  : other;
    }
    return t;
}();

unsigned char kind_of(char c) noexcept
{
    return char_kinds[static_cast<unsigned char>(c)];
}

}  // namespace

text_reader::skip_result text_reader::skip_reals(int k, std::string_view& token)
{
    std::string_view line;
    if (!read_line(line)) return skip_result::at_end;
    const char* p = line.data();
    const char* end = p + line.size();
    int got = 0;
    while (got < k) {
        while (p < end && kind_of(*p) == separator) ++p;
        if (p == end) {
            if (!read_line(line)) return skip_result::at_end;
            p = line.data();
            end = p + line.size();
            continue;
        }
        // A plain decimal number (an optional minus, digits and at most one
        // point) of up to 300 characters is a finite real: accepted without
        // conversion. Anything else takes the check of read_reals.
        const char* q = p;
        if (*q == '-') ++q;
        int digits = 0, points = 0;
        bool plain = true;
        for (; q < end; ++q) {
            const unsigned char kind = kind_of(*q);
            if (kind == digit) {
                ++digits;
            } else if (kind == separator) {
                break;
            } else if (kind == point) {
                ++points;
            } else {
                plain = false;
            }
        }
        token = std::string_view(p, static_cast<std::size_t>(q - p));
        if (!plain || digits == 0 || points > 1 || token.size() > 300) {
            double v = 0.0;
            if (!parse_real(token, v)) return skip_result::bad_token;
        }
        ++got;
        p = q;
    }
    return skip_result::ok;
}

void text_reader::read_ints(int* out, int k, std::string_view what)
{
    read_list(out, k, what, "a whole number",
              [](std::string_view t, int& v) { return parse_int(t, v); });
}

bool text_reader::try_read_reals(double* out, int k, int& got)
{
    got = 0;
    std::string_view line;
    if (!read_line(line)) return false;
    std::string_view token;
    while (got < k) {
        if (!next_token(line, token)) {
            if (!read_line(line)) return false;
            continue;
        }
        if (!parse_real(token, out[got])) return false;
        ++got;
    }
    return true;
}

}  // namespace zarbet
