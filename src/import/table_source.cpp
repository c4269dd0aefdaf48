/*
 * Decides how a table's bytes can be had more than once, and hands them to each pass. The
 * constructor of table_source drains what can be read only once into text_ and then raises
 * in_memory_; other paths are left for the pass to open. A table_pass lends text_ to its
 * text_reader and takes it back in its destructor, so one pass must be gone before the next
 * begins, and the source must outlive them.
 */
#include "import/table_source.hpp"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "common/stop_flag.hpp"
#include "import/import_stop.hpp"

namespace zarbet::import {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";
constexpr std::size_t chunk_bytes = std::size_t{1} << 20;

}  // namespace

table_source::table_source(std::string path, const stop_flag* stop)
    : path_(std::move(path)), stop_(stop)
{
    std::error_code ec;
    const fs::file_status st = fs::status(fs::path(path_), ec);
    // A path that is missing or cannot be examined returns here too, as a regular file does, and
    // is left to open_table in the pass.
    if (ec || !fs::exists(st) || fs::is_regular_file(st) || fs::is_directory(st)) return;
    // Read once, whole: the layout and the rows are then passes over memory.
    errno = 0;
    const file_ptr f(std::fopen(path_.c_str(), "rb"));
    if (!f) {
        stop_import("cannot open the table " + quoted_text(path_) + ": " + std::strerror(errno));
    }
    long line = 1;
    std::size_t line_start = 0;
    for (;;) {
        if (stop_ != nullptr) stop_->stop_if_raised();
        const std::size_t at = text_.size();
        if (at >= max_streamed_table_bytes) {
            stop_import("the table " + quoted_text(path_) +
                        " is not a regular file and holds more than 1 GiB, which the import "
                        "keeps in memory to read it more than once; save it to a file first");
        }
        text_.resize(at + chunk_bytes);
        const std::size_t got = std::fread(text_.data() + at, 1, chunk_bytes, f.get());
        text_.resize(at + got);
        // line and line_start outlive the chunk, so the length tested below is that of the whole
        // unfinished line, even one spread over many reads.
        for (std::size_t k = at; k < text_.size(); ++k) {
            if (text_[k] != '\n') continue;
            ++line;
            line_start = k + 1;
        }
        if (text_.size() - line_start > max_line_bytes) {
            stop_import("table " + quoted_text(path_) + ", line " + std::to_string(line) +
                        ": the line is longer than 64 MiB (expected a text file with line ends)");
        }
        // fread gives less than asked only at the end or on an error; ferror tells the two apart.
        if (got < chunk_bytes) {
            if (std::ferror(f.get())) {
                stop_import("table " + quoted_text(path_) + ", line " + std::to_string(line) +
                            ": read failed: " + std::strerror(errno));
            }
            break;
        }
    }
    if (std::string_view(text_.data(), text_.size()).starts_with(byte_order_mark)) {
        text_.erase(text_.begin(), text_.begin() + static_cast<std::ptrdiff_t>(3));
    }
    text_.shrink_to_fit();
    in_memory_ = true;
}

table_pass::table_pass(table_source& source) : source_(source), in_("table", source.path())
{
    if (source_.stop_ != nullptr) in_.watch(*source_.stop_);
    if (!source_.in_memory_) {
        open_table(in_);
        return;
    }
    // The memory moves into the reader for the pass, and back at its end.
    source_.in_use_ = true;
    in_.open_text(source_.text_, 0);
}

table_pass::~table_pass()
{
    // The constructor moved the text out, so a later pass has something to read only if it comes
    // back here.
    if (source_.in_memory_ && source_.in_use_) {
        in_.close_text(source_.text_);
        source_.in_use_ = false;
    }
}

}  // namespace zarbet::import
