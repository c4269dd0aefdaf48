// Fixed-width text editing used by every writer: Iw and Fw.d fields,
// right-aligned, asterisks when the value does not fit.
#pragma once

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <string_view>

namespace zarbet {

// Iw: the value truncated toward zero to a 4-byte integer. A value outside
// that range, or not a number, fills the field with asterisks.
char* put_i(char* p, int w, double v) noexcept;
char* put_i(char* p, int w, long long v) noexcept;

// Fw.d: the exact binary value rounded to d decimals (to nearest, ties to
// even), a 0 before the point when the integer part is 0, a negative zero
// keeping its sign. Not a number and infinity fill the field with asterisks.
char* put_f(char* p, int w, int d, double v) noexcept;

// The same edits with the width and decimals known at compile time, for the
// record lines that make up the bulk of every output file. They write into
// a field that is already blank and touch only the characters of the text.
namespace fixed_detail {

inline constexpr double pow10[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6};
inline constexpr unsigned long long upow10[] = {1, 10, 100, 1000, 10000, 100000, 1000000};

// "00", "01", ... "99" one after the other.
inline constexpr char digit_pairs[201] =
    "0001020304050607080910111213141516171819202122232425262728293031323334353637383940414243444546"
    "474849"
    "5051525354555657585960616263646566676869707172737475767778798081828384858687888990919293949596"
    "979899";

inline int digit_count(unsigned long long n) noexcept
{
    int k = 1;
    for (; n >= 10000; n /= 10000) k += 4;
    return n >= 1000 ? k + 3 : n >= 100 ? k + 2 : n >= 10 ? k + 1 : k;
}

// A sign, n / 10^D, a point and the D last digits of n, right-aligned in
// the blank field [p, p + W); asterisks when that does not fit.
template <int W, int D>
void put_scaled(char* p, bool neg, unsigned long long n) noexcept
{
    constexpr unsigned long long scale = upow10[D];
    unsigned long long ip = n / scale;
    auto frac = static_cast<unsigned>(n - ip * scale);
    const int nd = digit_count(ip);
    const int len = (neg ? 1 : 0) + nd + (D > 0 ? D + 1 : 0);
    if (len > W) {
        std::memset(p, '*', W);
        return;
    }
    // Backwards from the end of the field: decimals, point, integer digits,
    // two digits at a time.
    char* o = p + W;
    if constexpr (D > 0) {
        int left = D;
        for (; left >= 2; left -= 2) {
            o -= 2;
            std::memcpy(o, digit_pairs + 2 * (frac % 100), 2);
            frac /= 100;
        }
        if (left == 1) *--o = static_cast<char>('0' + frac);
        *--o = '.';
    }
    for (; ip > 0xFFFFFFFFull; ip /= 10) *--o = static_cast<char>('0' + ip % 10);
    auto m = static_cast<unsigned>(ip);  // the cheaper division
    for (; m >= 100; m /= 100) {
        o -= 2;
        std::memcpy(o, digit_pairs + 2 * (m % 100), 2);
    }
    if (m >= 10) {
        o -= 2;
        std::memcpy(o, digit_pairs + 2 * m, 2);
    } else {
        *--o = static_cast<char>('0' + m);
    }
    if (neg) *--o = '-';
}

// The value |v| times scale (10^d), rounded to a whole number in n, when
// the rounded product is the correctly rounded exact binary value: off by
// at most half an ulp, it is unless its fraction lies within a few ulps of
// one half. False when the value needs the exact conversion (near one
// half, too large, not a number).
inline bool quick_scaled(double a, double scale, unsigned long long& n) noexcept
{
    if (!(a < 1e15 / scale)) return false;
    const double s = a * scale;
    const auto t = static_cast<unsigned long long>(s);
    const double frac = s - static_cast<double>(t);
    if (!(std::fabs(frac - 0.5) > s * 8.9e-16 + 1e-300)) return false;
    n = t + (frac > 0.5 ? 1 : 0);
    return true;
}

}  // namespace fixed_detail

// Fw.d into a blank field of a line.
template <int W, int D>
void put_f_field(char* p, double v) noexcept
{
    static_assert(W > 0 && D >= 0 && D <= 6);
    // quick_scaled written out: the met file's writer inlines this, every
    // field of every record.
    constexpr double scale = fixed_detail::pow10[D];
    const double a = std::fabs(v);
    if (a < 1e15 / scale) {
        const double s = a * scale;
        const auto t = static_cast<unsigned long long>(s);
        const double frac = s - static_cast<double>(t);
        if (std::fabs(frac - 0.5) > s * 8.9e-16 + 1e-300) {
            fixed_detail::put_scaled<W, D>(p, std::signbit(v), t + (frac > 0.5 ? 1 : 0));
            return;
        }
    }
    put_f(p, W, D, v);
}

// Iw into a blank field of a line.
template <int W>
void put_i_field(char* p, double v) noexcept
{
    static_assert(W > 0);
    if (!(v > -2147483649.0 && v < 2147483648.0)) {
        put_i(p, W, v);
        return;
    }
    const auto k = static_cast<long long>(v);  // truncation toward zero
    fixed_detail::put_scaled<W, 0>(p, k < 0, static_cast<unsigned long long>(k < 0 ? -k : k));
}

// One output line assembled in place; long enough for every line written.
class line_buffer {
public:
    static constexpr std::size_t capacity = 1024;

    line_buffer& text(std::string_view s) noexcept;
    line_buffer& blanks(int n) noexcept;
    line_buffer& i(int w, double v) noexcept
    {
        if (room(w)) p_ = put_i(p_, w, v);
        return *this;
    }
    line_buffer& i(int w, int v) noexcept
    {
        if (room(w)) p_ = put_i(p_, w, static_cast<long long>(v));
        return *this;
    }
    line_buffer& f(int w, int d, double v) noexcept
    {
        if (room(w)) p_ = put_f(p_, w, d, v);
        return *this;
    }
    line_buffer& newline() noexcept { return text("\n"); }
    void clear() noexcept { p_ = buf_; }
    [[nodiscard]] std::string_view view() const noexcept
    {
        return {buf_, static_cast<std::size_t>(p_ - buf_)};
    }

private:
    bool room(int w) const noexcept
    {
        return w >= 0 &&
               static_cast<std::size_t>(p_ - buf_) + static_cast<std::size_t>(w) <= capacity;
    }
    char buf_[capacity];
    char* p_ = buf_;
};

}  // namespace zarbet
