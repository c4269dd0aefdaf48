/*
 * Sends each warning one way: dropped, turned into a stop, held for later, or printed on standard
 * error. warn composes the text only when somebody wants it, and give picks the route, with strict
 * ahead of holding. tell adds the prefix and keeps listed warnings, while print writes and counts.
 * Progress line and warnings share the terminal, so print blanks the former first.
 */
#include "common/diagnostics.hpp"

#include <cstdio>
#include <utility>
#include <vector>

#include "common/run_stop.hpp"

namespace zarbet {

void diagnostics::clear_progress_line() noexcept
{
    if (progress_width_ <= 0) return;
    // A width of 5 gives 7 characters: a return, five blanks, and a return that leaves the cursor
    // at the start.
    std::string blank(static_cast<std::size_t>(progress_width_) + 2, ' ');
    blank.front() = '\r';
    blank.back() = '\r';
    std::fwrite(blank.data(), 1, blank.size(), stderr);
    std::fflush(stderr);
    progress_width_ = 0;
}

void diagnostics::show_progress(std::string line)
{
    // Blanks cover the rest of a longer earlier line.
    const int width = static_cast<int>(line.size()) - 1;
    // The leading '\r' takes no column. After a line of width 5, "\rab" has width 2 and gets three
    // blanks, and 5 stays recorded.
    const int shown = progress_width_;
    if (shown > width) line.append(static_cast<std::size_t>(shown - width), ' ');
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
    progress_width_ = width > shown ? width : shown;
}

namespace {

std::string warning_line(std::string_view file, long line, std::string_view text)
{
    std::string where(file);
    if (line > 0) where.append(", line ").append(std::to_string(line));
    where.append(": ").append(text);
    return where;
}

}  // namespace

void diagnostics::warn(std::string_view file, long line, std::string_view text)
{
    if (!wanted()) return;
    give(warning_line(file, line, text));
}

void diagnostics::warn(std::string_view text)
{
    if (!wanted()) return;
    give(std::string(text));
}

void diagnostics::give(std::string where)
{
    // Strict: a stop as any other, so that no output is put in place.
    if (settings_.strict) {
        throw run_stop({}, std::string(settings_.program) + ": error: " + where + " (--strict)");
    }
    if (held_ != nullptr) {
        held_->push_back({std::move(where), true});
        return;
    }
    tell(where, true);
}

void diagnostics::tell(const std::string& where, bool printed)
{
    std::string msg = std::string(settings_.program) + ": warning: " + where;
    if (settings_.listed && held_ == nullptr) run_warnings_.push_back(msg);
    if (printed) print(msg);
}

void diagnostics::print(std::string msg)
{
    // Comes after tell has listed the warning, so quiet mode still fills the list but leaves told_
    // alone.
    if (settings_.quiet) return;
    msg.push_back('\n');
    clear_progress_line();
    std::fwrite(msg.data(), 1, msg.size(), stderr);
    ++told_;
}

std::string diagnostics::count_line() const
{
    const int n = told_;
    if (n <= 0) return {};
    if (n == 1) return "zarbet: 1 warning (see above); --strict makes it an error\n";
    return "zarbet: " + std::to_string(n) + " warnings (see above); --strict makes them errors\n";
}

void diagnostics::warn_unprinted(std::string_view file, long line, std::string_view text)
{
    if (!settings_.listed) return;
    if (held_ != nullptr) {
        held_->push_back({warning_line(file, line, text), false});
        return;
    }
    tell(warning_line(file, line, text), false);
}

void diagnostics::give_out(std::span<const held_warning> held)
{
    for (const held_warning& w : held) {
        // Goes to print, not tell, so a position's warnings are counted but do not enter
        // run_warnings_.
        if (w.printed) print(std::string(settings_.program) + ": warning: " + w.where);
    }
}

}  // namespace zarbet
