// Reading the value of an option: a name that may not be empty, a whole
// number, a real number in a range. Each gives a bad value to usage (the
// command's own usage stop, which does not return) with the line
// "option --name needs WHAT, found 'VALUE'".
#pragma once

#include <charconv>
#include <climits>
#include <cmath>
#include <string>
#include <string_view>

#include "common/text.hpp"

namespace zarbet {

// The usage line of a value that does not read as what the option needs.
[[nodiscard]] inline std::string needs_found(const std::string& opt, std::string_view what,
                                             std::string_view value)
{
    return "option " + opt + " needs " + std::string(what) + ", found " + quoted_text(value);
}

// A whole decimal number of at least 1 digit, no sign, that fits an int.
[[nodiscard]] inline bool read_whole_number(std::string_view s, int& v) noexcept
{
    if (s.empty() || s.front() < '0' || s.front() > '9') return false;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// A finite decimal number, with a sign or none.
[[nodiscard]] inline bool read_real_number(std::string_view s, double& v) noexcept
{
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    return !s.empty() && r.ec == std::errc() && r.ptr == s.data() + s.size() && std::isfinite(v);
}

// A value that names something (a file, a folder, a zone): not empty.
template <class Usage>
[[nodiscard]] std::string named_value(std::string_view value, const std::string& opt,
                                      std::string_view what, Usage&& usage)
{
    if (value.empty()) usage("option " + opt + " needs " + std::string(what));
    return std::string(value);
}

// A whole number up to high; what says both, as the message gives it.
template <class Usage>
[[nodiscard]] int whole_number_value(std::string_view value, const std::string& opt,
                                     std::string_view what, Usage&& usage, int high = INT_MAX)
{
    int n = 0;
    if (!read_whole_number(value, n) || n > high) usage(needs_found(opt, what, value));
    return n;
}

// A real number from low to high: what it is read as, and the range as the
// message says it.
template <class Usage>
[[nodiscard]] double ranged_number_value(std::string_view value, const std::string& opt,
                                         std::string_view what, double low, double high,
                                         std::string_view range, Usage&& usage)
{
    double v = 0.0;
    if (!read_real_number(value, v)) usage(needs_found(opt, what, value));
    if (v < low || v > high) usage(needs_found(opt, range, value));
    return v;
}

}  // namespace zarbet
