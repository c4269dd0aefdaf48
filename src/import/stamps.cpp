/*
 * Turns the text of a date, a clock time or a full stamp into whole minutes. Small readers each
 * take their part from the front of a string_view, and a failed reader leaves the view where it
 * was, so another form can be tried. read_stamp runs them in the order date, clock, offset and
 * refuses text that is left over. An offset is reported beside the minutes, not applied to them.
 * slash_parts gives the leading numbers of a slash date while its order is still unknown.
 */
#include "import/stamps.hpp"

#include <algorithm>

#include "common/text.hpp"

namespace zarbet::import {

namespace {

// Reads exactly n digits from the front of s.
bool digits(std::string_view& s, int n, int& v) noexcept
{
    // On failure s is unmoved, but v may already hold some of the digits.
    if (s.size() < static_cast<std::size_t>(n)) return false;
    v = 0;
    for (int k = 0; k < n; ++k) {
        const char c = s[static_cast<std::size_t>(k)];
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    s.remove_prefix(static_cast<std::size_t>(n));
    return true;
}

// One or two digits.
bool short_number(std::string_view& s, int& v) noexcept
{
    if (s.empty() || s[0] < '0' || s[0] > '9') return false;
    v = s[0] - '0';
    s.remove_prefix(1);
    // A third digit is left in the text: "123" reads as 12, and the caller then meets the 3 where
    // it wants a separator.
    if (!s.empty() && s[0] >= '0' && s[0] <= '9') {
        v = v * 10 + (s[0] - '0');
        s.remove_prefix(1);
    }
    return true;
}

bool take(std::string_view& s, char c) noexcept
{
    if (s.empty() || s[0] != c) return false;
    s.remove_prefix(1);
    return true;
}

void skip_blanks(std::string_view& s) noexcept
{
    s = without_leading_blanks(s);
}

bool read_date(std::string_view& s, slash_order order, std::int64_t& days) noexcept
{
    int y = 0, m = 0, d = 0;
    std::string_view t = s;
    // Four leading digits decide for a year-first date; "12/31/2023" stops at its slash and goes
    // to the other branch.
    if (digits(t, 4, y)) {
        if (!t.empty() && (t[0] == '-' || t[0] == '/')) {
            const char sep = t[0];
            t.remove_prefix(1);
            // Both separators must be the same, so "2023-1/5" is refused.
            if (!short_number(t, m) || !take(t, sep) || !short_number(t, d)) return false;
        } else if (!digits(t, 2, m) || !digits(t, 2, d)) {  // yyyymmdd
            return false;
        }
    } else {
        int a = 0, b = 0;
        t = s;
        if (!short_number(t, a) || t.empty()) return false;
        const char sep = t[0];
        if (sep != '.' && sep != '/') return false;
        t.remove_prefix(1);
        if (!short_number(t, b) || !take(t, sep) || !digits(t, 4, y)) return false;
        // Dots mean day first whatever order was told: 03.04.2023 is 3 April. The same numbers
        // with slashes depend on order and are refused while it is unknown.
        if (sep == '.') {
            d = a;
            m = b;
        } else if (order == slash_order::month_first) {
            m = a;
            d = b;
        } else if (order == slash_order::day_first) {
            d = a;
            m = b;
        } else {
            return false;
        }
    }
    if (!days_of(y, m, d, days)) return false;
    // The caller's text moves only once days_of has accepted the date.
    s = t;
    return true;
}

// "AM" or "PM" (any case, dots allowed: "a.m.") after a 12-hour clock
// time, with the blanks before it; 0 when there is none, else 'a' or 'p'.
char meridiem(std::string_view& s) noexcept
{
    std::string_view t = s;
    skip_blanks(t);
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (t.empty() || (lower(t[0]) != 'a' && lower(t[0]) != 'p')) return 0;
    const char which = lower(t[0]);
    t.remove_prefix(1);
    take(t, '.');
    if (t.empty() || lower(t[0]) != 'm') return 0;
    t.remove_prefix(1);
    take(t, '.');
    // The letters must end the word, so "AMT" is not read as AM; the text then keeps its blanks
    // too.
    if (!t.empty() && t[0] != ' ' && t[0] != '\t' && t[0] != '+' && t[0] != '-' && t[0] != 'Z') {
        return 0;
    }
    s = t;
    return which;
}

bool read_clock_part(std::string_view& s, int& minutes) noexcept
{
    int h = 0, mi = 0, sec = 0;
    std::string_view t = s;
    if (!short_number(t, h)) return false;
    if (take(t, ':')) {
        if (!digits(t, 2, mi)) return false;
        if (take(t, ':')) {
            if (!digits(t, 2, sec)) return false;
            // Fractions of a second are read past and dropped, after a dot or a comma.
            if (take(t, '.') || take(t, ',')) {
                while (!t.empty() && t[0] >= '0' && t[0] <= '9') t.remove_prefix(1);
            }
        }
    } else if (s.size() >= 4 && s[0] >= '0' && s[0] <= '9') {  // hhmm
        // short_number has already taken the hour's digits, so hhmm is read again from the front:
        // "0930" gives 9 and 30.
        t = s;
        if (!digits(t, 2, h) || !digits(t, 2, mi)) return false;
    } else {
        return false;
    }
    if (const char m = meridiem(t); m != 0) {
        // 12:05 AM is five past midnight, 12:05 PM five past noon.
        if (h < 1 || h > 12) return false;
        h = (h % 12) + (m == 'p' ? 12 : 0);
    }
    // 24 is allowed only as 24:00 exactly, which gives 1440 and so the next day's midnight. Second
    // 60 admits a leap second.
    if (h > 24 || mi > 59 || sec > 60 || (h == 24 && (mi != 0 || sec != 0))) return false;
    // Seconds only place a stamp within its minute.
    minutes = h * 60 + mi;
    s = t;
    return true;
}

}  // namespace

bool read_stamp(std::string_view text, slash_order order, stamp& out) noexcept
{
    skip_blanks(text);
    // Counted before read_date moves the text, as afterwards the hour digits of a compact stamp
    // could not be told from stray ones.
    const std::size_t leading_digits = std::min(text.find_first_not_of("0123456789"), text.size());
    std::int64_t days = 0;
    if (!read_date(text, order, days)) return false;
    // A text without a readable date leaves out untouched; a later failure leaves it partly
    // filled, so it counts only when the result is true.
    out = stamp{};
    out.minutes = days * 1440;
    if (leading_digits == 10 || leading_digits == 12) {
        // yyyymmddhh or yyyymmddhhmm: the hour (and minute) follow the
        // date without a separator.
        int h = 0, mi = 0;
        // "2023010514" leaves "14", so the hour is 14 and the minute stays 0. Hour 24 is refused
        // here, unlike in read_clock_part.
        if (!digits(text, 2, h) || (!text.empty() && !digits(text, 2, mi)) || h > 23 || mi > 59) {
            return false;
        }
        out.minutes += h * 60 + mi;
        out.has_clock = true;
    } else if (!text.empty() && (text[0] == 'T' || text[0] == ' ' || text[0] == '\t')) {
        text.remove_prefix(1);
        skip_blanks(text);
        int m = 0;
        if (!read_clock_part(text, m)) return false;
        out.minutes += m;
        out.has_clock = true;
    }
    skip_blanks(text);
    if (text.empty()) return true;
    if (text == "Z" || text == "UTC" || text == "GMT" || text == "+00:00" || text == "z") {
        out.has_offset = true;
        return true;
    }
    if (text[0] == '+' || text[0] == '-') {
        // The sign is kept apart from the hours, so that "-00:30" gives -30 and not +30.
        const int sign = text[0] == '-' ? -1 : 1;
        text.remove_prefix(1);
        int h = 0, m = 0;
        if (!digits(text, 2, h)) return false;
        if (take(text, ':')) {
            if (!digits(text, 2, m)) return false;
        } else if (!text.empty() && !digits(text, 2, m)) {
            return false;
        }
        if (!text.empty() || h > 18 || m > 59) return false;
        out.has_offset = true;
        // 12:00+02:00 keeps the minutes of 12:00 with an offset of 120; "+0530" gives 330 and
        // "+05" gives 300.
        out.offset = sign * (h * 60 + m);
        return true;
    }
    return false;
}

bool slash_parts(std::string_view text, int& first, int& second) noexcept
{
    skip_blanks(text);
    // Ranges are not checked, so "13/04/2023" gives 13 and 4, and a first number above 12 can show
    // that the day leads.
    if (!short_number(text, first) || !take(text, '/') || !short_number(text, second) ||
        !take(text, '/')) {
        return false;
    }
    int y = 0;
    // The year's value is not used; four digits are only required, and text after them is ignored.
    return digits(text, 4, y);
}

bool read_clock(std::string_view text, int& minutes) noexcept
{
    skip_blanks(text);
    text = without_trailing_blanks(text);
    if (!read_clock_part(text, minutes)) return false;
    // The clock must fill the whole text: "12:00Z" is refused, though minutes has been set by
    // then.
    return text.empty();
}

}  // namespace zarbet::import
