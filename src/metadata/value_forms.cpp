#include "metadata/value_forms.hpp"

#include <cstddef>

#include "common/numbers.hpp"
#include "metadata/word.hpp"

namespace zarbet {

// The value word as a fixed field of w characters: blanks do not count, an
// all-blank field reads 0, anything else must be a whole number.
int read_int_field(text_reader& meta, std::string_view key, std::string_view value, int w)
{
    char digits[word_value_len];
    std::size_t n = 0;
    for (char c : value.substr(0, static_cast<std::size_t>(w))) {
        if (c != ' ') digits[n++] = c;
    }
    if (n == 0) return 0;
    int v = 0;
    if (!parse_int(std::string_view(digits, n), v)) meta.fail(key, "a whole number", value);
    return v;
}

// The first 8 characters as a fixed field with two implied decimals: without
// a decimal point the last two digits of the mantissa are the decimals. An
// exponent may follow, introduced by E or D, or by its sign alone.
double read_fixed_field(text_reader& meta, std::string_view key, std::string_view value)
{
    constexpr std::size_t width = 8;
    constexpr std::size_t implied_decimals = 2;
    char packed[width];
    std::size_t n = 0;
    for (char c : value.substr(0, width)) {
        if (c != ' ') packed[n++] = c;
    }
    if (n == 0) return 0.0;
    const std::string_view t(packed, n);

    const std::size_t signs = t[0] == '+' || t[0] == '-' ? 1 : 0;
    std::size_t i = signs;
    while (i < n && ((t[i] >= '0' && t[i] <= '9') || t[i] == '.')) ++i;
    const std::string_view sign = t.substr(0, signs);
    const std::string_view mant = t.substr(signs, i - signs);
    std::string_view expo = t.substr(i);
    if (!expo.empty()) {
        const char c = expo[0];
        if (c == 'E' || c == 'e' || c == 'D' || c == 'd') expo.remove_prefix(1);
        int e = 0;
        if (!parse_int(expo, e)) meta.fail(key, "a number", value);
    }

    // Rebuilt as plain decimal text so that the conversion rounds only once.
    char text[3 * width];
    std::size_t k = 0;
    const auto put = [&](std::string_view s) {
        for (char c : s) text[k++] = c;
    };
    put(sign);
    if (mant.find('.') != std::string_view::npos) {
        put(mant);
    } else if (mant.size() <= implied_decimals) {
        put("0.");
        for (std::size_t z = mant.size(); z < implied_decimals; ++z) put("0");
        put(mant);
    } else {
        put(mant.substr(0, mant.size() - implied_decimals));
        put(".");
        put(mant.substr(mant.size() - implied_decimals));
    }
    if (!expo.empty()) {
        put("e");
        put(expo);
    }
    double v = 0.0;
    if (mant.empty() || !parse_real(std::string_view(text, k), v)) {
        meta.fail(key, "a number", value);
    }
    return v;
}

// A free-format real: the first number anywhere in the value word.
double read_free_field(text_reader& meta, std::string_view key, std::string_view value)
{
    std::string_view rest = value;
    std::string_view token;
    double v = 0.0;
    if (!next_token(rest, token) || !parse_real(token, v)) meta.fail(key, "a number", value);
    return v;
}

}  // namespace zarbet
