// A small builder of HTML and inline SVG text: markup as given, text and
// attribute values escaped, numbers edited with std::to_chars.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

namespace zarbet {

// v * 10 rounded to a whole number, halves away from zero, as std::llround
// does; without its library call for the values a page has.
[[nodiscard]] inline long long round_tenths(double v) noexcept
{
    const double t = v * 10.0;
    if (!(t > -1e15 && t < 1e15)) return std::llround(t);
    auto r = static_cast<long long>(t);
    // Exact: t and its whole part are within one of each other.
    const double rest = t - static_cast<double>(r);
    r += rest >= 0.5 ? 1 : rest <= -0.5 ? -1 : 0;
    return r;
}

class html_out {
public:
    // Markup, written as given.
    html_out& raw(std::string_view s)
    {
        buf_.append(s);
        return *this;
    }
    // Text or an attribute value: & < > " and ' are escaped; control
    // characters other than tab and line end, which no page may hold, become
    // blanks.
    html_out& text(std::string_view s);
    // A number with d decimals (fixed point), "-0" written as "0".
    html_out& num(double v, int d);
    html_out& integer(long long v);
    // An SVG coordinate to a tenth, halves rounded away from zero: the
    // bulk of a page, edited without the exact decimal conversion.
    html_out& coord(double v);
    // A two-digit number with a leading zero.
    html_out& two_digits(int v);
    // A number of tenths as a decimal: "12", "-0.5", "3.7".
    html_out& tenths(long long t);
    // A letter, then one or two numbers of tenths (the second after a
    // blank unless its minus sign separates it): one step of a path.
    html_out& step(char letter, long long a);
    html_out& step(char letter, long long a, long long b);

    [[nodiscard]] const std::string& str() const noexcept { return buf_; }
    [[nodiscard]] std::size_t size() const noexcept { return buf_.size(); }
    void clear() noexcept { buf_.clear(); }
    // Drops what was added after the first n bytes.
    void truncate(std::size_t n) { buf_.resize(n < buf_.size() ? n : buf_.size()); }
    void reserve(std::size_t n) { buf_.reserve(n); }

private:
    std::string buf_;
};

}  // namespace zarbet
