#include "report/html_out.hpp"

#include <array>
#include <charconv>
#include <cmath>

namespace zarbet {

namespace {

// What each character of page text is written as, where not as itself: the
// five that HTML reads as markup, by their entities.
constexpr std::array<std::string_view, 256> entities = [] {
    std::array<std::string_view, 256> t{};
    t[static_cast<unsigned char>('&')] = "&amp;";
    t[static_cast<unsigned char>('<')] = "&lt;";
    t[static_cast<unsigned char>('>')] = "&gt;";
    t[static_cast<unsigned char>('"')] = "&quot;";
    t[static_cast<unsigned char>('\'')] = "&#39;";
    return t;
}();

}  // namespace

// Control characters other than a line end or a tab become spaces.
html_out& html_out::text(std::string_view s)
{
    for (const char c : s) {
        const auto u = static_cast<unsigned char>(c);
        if (const std::string_view entity = entities[u]; !entity.empty()) {
            buf_.append(entity);
        } else {
            buf_.push_back(u < 0x20 && c != '\n' && c != '\t' ? ' ' : c);
        }
    }
    return *this;
}

html_out& html_out::num(double v, int d)
{
    // std::to_chars would write "nan" or "inf", which no SVG attribute accepts as a number.
    if (!std::isfinite(v)) v = 0.0;
    char b[64];
    const auto r = std::to_chars(b, b + sizeof b, v, std::chars_format::fixed, d);
    // Fixed notation can outgrow the buffer: 1e100 needs over 100 digits and ends here as 0.
    if (r.ec != std::errc()) {
        buf_.push_back('0');
        return *this;
    }
    std::string_view s(b, static_cast<std::size_t>(r.ptr - b));
    // A value that rounds to zero is written without its sign.
    if (!s.empty() && s.front() == '-' && s.find_first_not_of("-0.") == std::string_view::npos) {
        s.remove_prefix(1);
    }
    buf_.append(s);
    return *this;
}

namespace {

// The digits of a number of tenths, ending at end; returns where they start.
inline char* tenths_before(char* end, long long tenths) noexcept
{
    char* p = end;
    auto u = static_cast<unsigned long long>(tenths < 0 ? -tenths : tenths);
    const auto frac = static_cast<char>(u % 10);
    u /= 10;
    if (frac != 0) {
        *--p = static_cast<char>('0' + frac);
        *--p = '.';
    }
    // Two digits at a time from a table.
    static constexpr char pairs[] =
        "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
        "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
        "8081828384858687888990919293949596979899";
    while (u >= 100) {
        const std::size_t at = static_cast<std::size_t>(u % 100) * 2;
        u /= 100;
        *--p = pairs[at + 1];
        *--p = pairs[at];
    }
    if (u >= 10) {
        *--p = pairs[u * 2 + 1];
        *--p = pairs[u * 2];
    } else {
        *--p = static_cast<char>('0' + u);
    }
    if (tenths < 0) *--p = '-';
    return p;
}

}  // namespace

html_out& html_out::coord(double v)
{
    if (!(v > -1e9 && v < 1e9)) return num(v, 1);
    // The bulk of a page is coordinates: written without the exact decimal
    // conversion.
    return tenths(round_tenths(v));
}

html_out& html_out::tenths(long long t)
{
    char b[24];
    char* const end = b + sizeof b;
    const char* p = tenths_before(end, t);
    buf_.append(p, static_cast<std::size_t>(end - p));
    return *this;
}

html_out& html_out::step(char letter, long long a)
{
    char b[32];
    char* const end = b + sizeof b;
    char* p = tenths_before(end, a);
    *--p = letter;
    buf_.append(p, static_cast<std::size_t>(end - p));
    return *this;
}

html_out& html_out::step(char letter, long long a, long long b)
{
    // Both numbers from the right into one buffer, appended at once.
    char buf[56];
    char* const end = buf + sizeof buf;
    char* p = tenths_before(end, b);
    if (b >= 0) *--p = ' ';  // a minus sign separates by itself
    p = tenths_before(p, a);
    *--p = letter;
    buf_.append(p, static_cast<std::size_t>(end - p));
    return *this;
}

html_out& html_out::integer(long long v)
{
    char b[24];
    const auto r = std::to_chars(b, b + sizeof b, v);
    buf_.append(b, r.ptr);
    return *this;
}

html_out& html_out::two_digits(int v)
{
    if (v >= 0 && v < 10) buf_.push_back('0');
    return integer(v);
}

}  // namespace zarbet
