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

// Number of decimal digits of n (at least 1).
int digit_count(unsigned long long n) noexcept
{
    int k = 1;
    while (n >= 10) {
        n /= 10;
        ++k;
    }
    return k;
}

// Writes the decimal digits of n so that they end at q; returns the first.
char* digits_backwards(char* q, unsigned long long n) noexcept
{
    do {
        *--q = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n != 0);
    return q;
}

// Right-aligns, in the field [p, p + w), a sign, the digits of ip and, when
// d > 0, a point and the d digits of fp; asterisks when it does not fit.
// Fields are short, so plain loops beat calls into the C library.
char* put_digits(char* p, int w, bool neg, unsigned long long ip, int d,
                 unsigned long long fp) noexcept
{
    const int len = (neg ? 1 : 0) + digit_count(ip) + (d > 0 ? d + 1 : 0);
    if (len > w) return stars(p, w);
    char* q = p + w;
    for (int i = 0; i < d; ++i) {
        *--q = static_cast<char>('0' + fp % 10);
        fp /= 10;
    }
    if (d > 0) *--q = '.';
    q = digits_backwards(q, ip);
    if (neg) *--q = '-';
    while (q > p) *--q = ' ';
    return p + w;
}

constexpr double pow10[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6};
constexpr unsigned long long upow10[] = {1, 10, 100, 1000, 10000, 100000, 1000000};

// Fw.d by the quick rounding of the scaled value; nullptr when the value
// needs the exact conversion.
char* fast_fixed(char* p, int w, int d, double v) noexcept
{
    unsigned long long n = 0;
    if (d < 0 || d > 6 || !fixed_detail::quick_scaled(std::fabs(v), pow10[d], n)) return nullptr;
    const unsigned long long ip = n / upow10[d];
    return put_digits(p, w, std::signbit(v), ip, d, n - ip * upow10[d]);
}

}  // namespace

char* put_i(char* p, int w, long long v) noexcept
{
    if (w <= 0) return p;
    if (v < -2147483648LL || v > 2147483647LL) return stars(p, w);
    return put_digits(p, w, v < 0, static_cast<unsigned long long>(v < 0 ? -v : v), 0, 0);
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
    // Not a number or infinite: no number fits, as for Iw. A met file holds
    // numbers and asterisks only, so that a reader finds no NaN to take.
    if (!std::isfinite(v)) return stars(p, w);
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
