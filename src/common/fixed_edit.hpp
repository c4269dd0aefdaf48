// Fixed-width text editing used by every writer: Iw and Fw.d fields,
// right-aligned, asterisks when the value does not fit.
#pragma once

#include <cstddef>
#include <string_view>

namespace zarbet {

// Iw: the value truncated toward zero to a 4-byte integer. A value outside
// that range, or not a number, fills the field with asterisks.
char* put_i(char* p, int w, double v) noexcept;
char* put_i(char* p, int w, long long v) noexcept;

// Fw.d: the exact binary value rounded to d decimals (to nearest, ties to
// even), a 0 before the point when the integer part is 0, a negative zero
// keeping its sign.
char* put_f(char* p, int w, int d, double v) noexcept;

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
