// Fixed-width text editing used by every writer: Iw and Fw.d fields,
// right-aligned, asterisks when the value does not fit.
#pragma once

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
// record lines that make up the bulk of every output file. Each field is
// built right-aligned in a blank-filled scratch buffer and copied whole, so
// no step depends on the length of the text.
namespace fixed_detail {

inline constexpr double pow10[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6};
constexpr int scratch = 32;

// Writes n / 10^D, a point and the D last digits of n so that they end at
// q; returns the first character. Values of a field fit 32 bits nearly
// always, whose division is the cheaper one.
template <int D, class U>
char* fixed_digits(char* q, U n) noexcept
{
    for (int i = 0; i < D; ++i) {
        *--q = static_cast<char>('0' + n % 10);
        n /= 10;
    }
    if constexpr (D > 0) *--q = '.';
    do {
        *--q = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n != 0);
    return q;
}

template <int D>
char* fixed_backwards(char* q, unsigned long long n) noexcept
{
    if (n <= 0xFFFFFFFFull) return fixed_digits<D>(q, static_cast<unsigned>(n));
    return fixed_digits<D>(q, n);
}

template <int W>
char* copy_field(char* p, const char* buf) noexcept
{
    std::memcpy(p, buf + scratch - W, W);
    return p + W;
}

}  // namespace fixed_detail

template <int W, int D>
char* put_f_fixed(char* p, double v) noexcept
{
    static_assert(W > 0 && W < fixed_detail::scratch - 2 && D >= 0 && D <= 6);
    constexpr double scale = fixed_detail::pow10[D];
    const double a = std::fabs(v);
    if (a < 1e15 / scale) {
        // The rounded product is off by at most half an ulp: unless its
        // fraction lies within a few ulps of one half, rounding it gives the
        // correctly rounded value of the exact binary number.
        const double s = a * scale;
        const auto t = static_cast<unsigned long long>(s);
        const double frac = s - static_cast<double>(t);
        if (std::fabs(frac - 0.5) > s * 8.9e-16 + 1e-300) {
            const unsigned long long n = t + (frac > 0.5 ? 1 : 0);
            char buf[fixed_detail::scratch];
            std::memset(buf, ' ', sizeof buf);
            char* q = fixed_detail::fixed_backwards<D>(buf + sizeof buf, n);
            if (std::signbit(v)) *--q = '-';
            if (buf + sizeof buf - q > W) std::memset(buf + sizeof buf - W, '*', W);
            return fixed_detail::copy_field<W>(p, buf);
        }
    }
    return put_f(p, W, D, v);
}

template <int W>
char* put_i_fixed(char* p, double v) noexcept
{
    static_assert(W > 0 && W < fixed_detail::scratch - 2);
    if (!(v > -2147483649.0 && v < 2147483648.0)) return put_i(p, W, v);
    const auto k = static_cast<long long>(v);  // truncation toward zero
    const auto n = static_cast<unsigned long long>(k < 0 ? -k : k);
    char buf[fixed_detail::scratch];
    std::memset(buf, ' ', sizeof buf);
    char* q = fixed_detail::fixed_backwards<0>(buf + sizeof buf, n);
    if (k < 0) *--q = '-';
    if (buf + sizeof buf - q > W) std::memset(buf + sizeof buf - W, '*', W);
    return fixed_detail::copy_field<W>(p, buf);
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
