// Text composed at compile time into a buffer of its own, for log lines
// made from the numbers of a table: composed once, read as string_views,
// nothing formatted per record.
#pragma once

#include <cstddef>
#include <string_view>

namespace zarbet {

template <std::size_t Cap>
struct static_text {
    char c[Cap]{};
    std::size_t n = 0;

    constexpr static_text& put(char ch)
    {
        if (n == Cap) throw "static_text: text too long";
        c[n++] = ch;
        return *this;
    }

    constexpr static_text& text(std::string_view s)
    {
        for (char ch : s) put(ch);
        return *this;
    }

    // v, not negative, with `decimals` decimals rounded to nearest:
    // v * 10^decimals + 0.5 cut to an integer, enough for table numbers of
    // a few digits.
    constexpr static_text& fixed(double v, int decimals)
    {
        if (!(v >= 0.0 && v < 1e15) || decimals < 0 || decimals > 6)
            throw "static_text: number out of reach";
        unsigned long long scale = 1;
        for (int i = 0; i < decimals; ++i) scale *= 10;
        const auto scaled = static_cast<unsigned long long>(v * static_cast<double>(scale) + 0.5);
        char digits[20]{};
        int k = 0;
        for (unsigned long long whole = scaled / scale; k == 0 || whole > 0; whole /= 10)
            digits[k++] = static_cast<char>('0' + whole % 10);
        while (k > 0) put(digits[--k]);
        if (decimals > 0) put('.');
        for (unsigned long long d = scale / 10; d > 0; d /= 10)
            put(static_cast<char>('0' + scaled % scale / d % 10));
        return *this;
    }

    // Blanks up to width characters.
    constexpr static_text& pad_to(std::size_t width)
    {
        while (n < width) put(' ');
        return *this;
    }

    [[nodiscard]] constexpr std::string_view view() const { return {c, n}; }
};

namespace static_text_check {
[[nodiscard]] consteval bool shows(double v, int decimals, std::string_view want)
{
    static_text<24> t;
    return t.fixed(v, decimals).view() == want;
}
static_assert(shows(173.15, 2, "173.15"));
static_assert(shows(2.1, 1, "2.1"));
static_assert(shows(1000.0, 1, "1000.0"));
static_assert(shows(0.0, 0, "0") && shows(0.0, 1, "0.0") && shows(1355.0, 0, "1355"));
static_assert(shows(0.05, 1, "0.1") && shows(9.96, 1, "10.0") && shows(1.005, 3, "1.005"));
}  // namespace static_text_check

}  // namespace zarbet
