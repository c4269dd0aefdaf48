#include "common/numbers.hpp"

#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <system_error>

namespace zarbet {

bool next_token(std::string_view& rest, std::string_view& token) noexcept
{
    std::size_t i = 0;
    const std::size_t n = rest.size();
    while (i < n && is_separator(rest[i])) ++i;
    if (i == n) {
        rest = {};
        return false;
    }
    std::size_t j = i;
    while (j < n && !is_separator(rest[j])) ++j;
    token = rest.substr(i, j - i);
    rest.remove_prefix(j);
    return true;
}

namespace {

bool is_digit(char c) noexcept
{
    return c >= '0' && c <= '9';
}

// Checks the syntax; on success gives the positions of the exponent letter
// (npos when none) and whether a leading '+' must be dropped.
bool check_real_syntax(std::string_view t, std::size_t& exp_pos) noexcept
{
    std::size_t i = 0;
    const std::size_t n = t.size();
    if (i < n && (t[i] == '+' || t[i] == '-')) ++i;
    std::size_t digits = 0;
    while (i < n && is_digit(t[i])) ++i, ++digits;
    if (i < n && t[i] == '.') {
        ++i;
        while (i < n && is_digit(t[i])) ++i, ++digits;
    }
    if (digits == 0) return false;
    exp_pos = std::string_view::npos;
    if (i < n && (t[i] == 'e' || t[i] == 'E' || t[i] == 'd' || t[i] == 'D')) {
        exp_pos = i++;
        if (i < n && (t[i] == '+' || t[i] == '-')) ++i;
        std::size_t edigits = 0;
        while (i < n && is_digit(t[i])) ++i, ++edigits;
        if (edigits == 0) return false;
    }
    return i == n;
}

// Decimal order of magnitude of a syntactically valid real, used only to tell
// overflow from underflow when the conversion reports a range error.
bool magnitude_is_large(std::string_view t, std::size_t exp_pos) noexcept
{
    long exp10 = 0;
    if (exp_pos != std::string_view::npos) {
        std::size_t i = exp_pos + 1;
        bool neg = false;
        if (t[i] == '+' || t[i] == '-') neg = t[i++] == '-';
        for (; i < t.size() && exp10 < 100000; ++i) exp10 = exp10 * 10 + (t[i] - '0');
        if (neg) exp10 = -exp10;
    }
    const std::string_view mant = t.substr(0, exp_pos);
    long int_digits = 0;
    bool seen_point = false, seen_nonzero = false;
    long lead_frac_zeros = 0;
    for (char c : mant) {
        if (c == '.') {
            seen_point = true;
        } else if (is_digit(c)) {
            if (!seen_nonzero && c == '0') {
                if (seen_point) ++lead_frac_zeros;
                continue;
            }
            if (!seen_point) ++int_digits;
            seen_nonzero = true;
        }
    }
    const long magnitude = int_digits > 0 ? exp10 + int_digits : exp10 - lead_frac_zeros;
    return magnitude > 0;
}

}  // namespace

bool parse_real(std::string_view t, double& value) noexcept
{
    // The common case first: a plain decimal number that the conversion takes
    // whole. What it does not take (a leading '+', a D exponent, a value out
    // of range) or takes wrongly for this syntax (NaN, infinity) is settled
    // by the full check below.
    if (!t.empty() &&
        (t.front() == '-' || t.front() == '.' || (t.front() >= '0' && t.front() <= '9'))) {
        double v = 0.0;
        const auto r = std::from_chars(t.data(), t.data() + t.size(), v);
        if (r.ec == std::errc() && r.ptr == t.data() + t.size() && std::isfinite(v)) {
            value = v;
            return true;
        }
    }
    std::size_t exp_pos = 0;
    if (!check_real_syntax(t, exp_pos)) return false;
    // from_chars takes neither a leading '+' nor a D exponent.
    char local[128];
    std::string heap;
    std::string_view conv = t;
    const bool plus = t.front() == '+';
    const bool dexp = exp_pos != std::string_view::npos && (t[exp_pos] == 'd' || t[exp_pos] == 'D');
    if (plus || dexp) {
        const std::string_view body = plus ? t.substr(1) : t;
        char* dst = local;
        if (body.size() > sizeof local) {
            heap.assign(body);
            dst = heap.data();
        } else {
            std::memcpy(local, body.data(), body.size());
        }
        if (dexp) dst[exp_pos - (plus ? 1 : 0)] = 'e';
        conv = std::string_view(dst, body.size());
    }
    double v = 0.0;
    const auto r = std::from_chars(conv.data(), conv.data() + conv.size(), v);
    if (r.ec == std::errc::result_out_of_range) {
        if (magnitude_is_large(t, exp_pos)) return false;
        value = t.front() == '-' ? -0.0 : 0.0;
        return true;
    }
    if (r.ec != std::errc() || r.ptr != conv.data() + conv.size() || !std::isfinite(v)) {
        return false;
    }
    value = v;
    return true;
}

bool parse_int(std::string_view t, int& value) noexcept
{
    if (t.empty()) return false;
    std::size_t start = t.front() == '+' ? 1 : 0;
    if (start == t.size()) return false;
    int v = 0;
    const auto r = std::from_chars(t.data() + start, t.data() + t.size(), v);
    if (r.ec != std::errc() || r.ptr != t.data() + t.size()) return false;
    if (start == 1 && t.size() > 1 && t[1] == '-') return false;
    value = v;
    return true;
}

excerpt make_excerpt(std::string_view found) noexcept
{
    excerpt e{};
    const std::size_t limit = sizeof e.text - 4;
    std::size_t n = 0;
    for (; n < found.size() && n < limit; ++n) {
        const auto c = static_cast<unsigned char>(found[n]);
        e.text[n] = c >= 32 && c < 127 ? static_cast<char>(c) : '?';
    }
    if (found.size() > limit) {
        e.text[n++] = '.';
        e.text[n++] = '.';
        e.text[n++] = '.';
    }
    e.size = static_cast<int>(n);
    return e;
}

}  // namespace zarbet
