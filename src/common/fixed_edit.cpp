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

}  // namespace

char* put_i(char* p, int w, long long v) noexcept
{
    if (w <= 0) return p;
    if (v < -2147483648LL || v > 2147483647LL) return stars(p, w);
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return right_align(p, w, buf, static_cast<std::size_t>(r.ptr - buf));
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
    // Any value this large is wider than every field written.
    if (std::fabs(v) >= 1e40) return stars(p, w);
    char buf[96];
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
