#include "common/fixed_edit.hpp"

#include <charconv>
#include <cmath>
#include <cstring>

namespace zarbet {

namespace {

char* stars(char* p, int w) noexcept
{
    std::memset(p, '*', static_cast<std::size_t>(w));
    return p + w;
}

char* right_align(char* p, int w, const char* s, std::size_t n) noexcept
{
    if (n > static_cast<std::size_t>(w)) return stars(p, w);
    const std::size_t pad = static_cast<std::size_t>(w) - n;
    std::memset(p, ' ', pad);
    std::memcpy(p + pad, s, n);
    return p + w;
}

constexpr double pow10[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6};

// Writes the digits of n backwards ending at q; returns the first digit.
char* digits_backwards(char* q, unsigned long long n) noexcept
{
    do {
        *--q = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n != 0);
    return q;
}

// Right-aligns text that was built backwards ending at end, starting at
// first, into the field [p, p + w); asterisks when it does not fit.
char* align_backwards(char* p, int w, char* first, char* end) noexcept
{
    const std::size_t n = static_cast<std::size_t>(end - first);
    if (n > static_cast<std::size_t>(w)) return stars(p, w);
    const std::size_t pad = static_cast<std::size_t>(w) - n;
    std::memset(p, ' ', pad);
    std::memmove(p + pad, first, n);
    return p + w;
}

// Fw.d of a value whose scaled value v * 10^d rounds to the same whole
// number as the exact binary value would: the rounded product is off by at
// most half an ulp, so unless its fraction lies within a few ulps of one half
// the result is the correctly rounded one. Returns nullptr when the value
// needs the exact conversion.
char* fast_fixed(char* p, int w, int d, double v) noexcept
{
    const double a = std::fabs(v);
    if (d < 0 || d > 6 || !(a < 1e15 / pow10[d])) return nullptr;
    const double s = a * pow10[d];
    const double fl = std::floor(s);
    const double frac = s - fl;
    if (std::fabs(frac - 0.5) <= s * 8.9e-16 + 1e-300) return nullptr;
    unsigned long long n = static_cast<unsigned long long>(frac > 0.5 ? fl + 1.0 : fl);
    char buf[48];
    char* const end = buf + sizeof buf;
    char* q = end;
    for (int i = 0; i < d; ++i) {
        *--q = static_cast<char>('0' + n % 10);
        n /= 10;
    }
    if (d > 0) *--q = '.';
    q = digits_backwards(q, n);
    if (std::signbit(v)) *--q = '-';
    return align_backwards(p, w, q, end);
}

}  // namespace

char* put_i(char* p, int w, long long v) noexcept
{
    if (w <= 0) return p;
    if (v < -2147483648LL || v > 2147483647LL) return stars(p, w);
    char buf[24];
    char* const end = buf + sizeof buf;
    char* q = digits_backwards(end, static_cast<unsigned long long>(v < 0 ? -v : v));
    if (v < 0) *--q = '-';
    return align_backwards(p, w, q, end);
}

char* put_i(char* p, int w, double v) noexcept
{
    if (w <= 0) return p;
    if (!(v > -2147483649.0 && v < 2147483648.0)) return stars(p, w);  // NaN included
    return put_i(p, w, static_cast<long long>(std::trunc(v)));
}

char* put_f(char* p, int w, int d, double v) noexcept
{
    if (w <= 0) return p;
    if (std::isnan(v)) return right_align(p, w, "NaN", 3);
    if (std::isinf(v)) {
        const bool neg = v < 0;
        if (w >= (neg ? 9 : 8))
            return right_align(p, w, neg ? "-Infinity" : "Infinity", neg ? 9 : 8);
        return right_align(p, w, neg ? "-Inf" : "Inf", neg ? 4 : 3);
    }
    if (char* q = fast_fixed(p, w, d, v)) return q;
    char buf[96];
    // Any value this large is wider than every field written.
    if (std::fabs(v) >= 1e40) return stars(p, w);
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, d);
    if (r.ec != std::errc()) return stars(p, w);
    return right_align(p, w, buf, static_cast<std::size_t>(r.ptr - buf));
}

line_buffer& line_buffer::text(std::string_view s) noexcept
{
    const std::size_t used = static_cast<std::size_t>(p_ - buf_);
    const std::size_t n = s.size() <= capacity - used ? s.size() : capacity - used;
    std::memcpy(p_, s.data(), n);
    p_ += n;
    return *this;
}

line_buffer& line_buffer::blanks(int n) noexcept
{
    if (room(n)) {
        std::memset(p_, ' ', static_cast<std::size_t>(n));
        p_ += n;
    }
    return *this;
}

}  // namespace zarbet
