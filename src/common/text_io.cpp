#include "common/text_io.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "common/file_sync.hpp"
#include "common/numbers.hpp"
#include "common/run_stop.hpp"
#include "common/stop_flag.hpp"

namespace zarbet {

namespace {
constexpr std::size_t read_chunk = std::size_t{1} << 20;
constexpr std::size_t write_chunk = std::size_t{1} << 20;
// The UTF-8 byte order mark that spreadsheet exports put first.
constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";
}  // namespace

text_reader::text_reader(std::string label, std::string path)
    : label_(std::move(label)), path_(std::move(path))
{
}

int text_reader::open()
{
    errno = 0;
    f_.reset(std::fopen(path_.c_str(), "rb"));
    if (!f_) return errno != 0 ? errno : -1;
    buf_.resize(read_chunk);
    pos_ = end_ = 0;
    eof_ = false;
    at_start_ = true;
    line_no_ = 0;
    return 0;
}

void text_reader::rewind()
{
    if (!f_) return;
    std::rewind(f_.get());
    pos_ = end_ = 0;
    eof_ = false;
    at_start_ = true;
    line_no_ = 0;
}

bool text_reader::fill()
{
    if (eof_ || !f_) return false;
    if (stop_ != nullptr) stop_->stop_if_raised();
    if (pos_ > 0) {
        std::memmove(buf_.data(), buf_.data() + pos_, end_ - pos_);
        end_ -= pos_;
        pos_ = 0;
    }
    // A line longer than the buffer makes it grow, up to the line cap, so
    // that a file without line ends cannot take all memory.
    if (end_ == buf_.size()) {
        if (buf_.size() >= max_line_bytes) {
            stop_with_error(label_ + " '" + path_ + "', line " + std::to_string(line_no_ + 1) +
                            ": the line is longer than 64 MiB (expected a text file with line "
                            "ends)");
        }
        buf_.resize(std::min(buf_.size() * 2, max_line_bytes));
    }
    // fread returns less than asked only at the end of the file or on an
    // error, so the first fill holds the whole mark when the file has one.
    const std::size_t got = std::fread(buf_.data() + end_, 1, buf_.size() - end_, f_.get());
    end_ += got;
    if (got == 0) {
        if (std::ferror(f_.get())) {
            const int err = errno;
            stop_with_error(label_ + " '" + path_ + "', line " + std::to_string(line_no_ + 1) +
                            ": read failed: " + std::strerror(err));
        }
        eof_ = true;
        return false;
    }
    if (at_start_) {
        at_start_ = false;
        if (std::string_view(buf_.data(), end_).starts_with(byte_order_mark)) {
            pos_ = byte_order_mark.size();
        }
    }
    return true;
}

bool text_reader::read_line(std::string_view& line)
{
    if (!f_) return false;
    std::size_t scan_from = pos_;
    for (;;) {
        const char* start = buf_.data() + scan_from;
        const void* nl = std::memchr(start, '\n', end_ - scan_from);
        if (nl != nullptr) {
            const std::size_t at =
                static_cast<std::size_t>(static_cast<const char*>(nl) - buf_.data());
            std::size_t len = at - pos_;
            if (len > 0 && buf_[pos_ + len - 1] == '\r') --len;
            line = std::string_view(buf_.data() + pos_, len);
            pos_ = at + 1;
            ++line_no_;
            return true;
        }
        const std::size_t scanned = end_ - pos_;
        if (!fill()) break;
        scan_from = pos_ + scanned;
    }
    if (pos_ == end_) return false;
    // Last line without a line end.
    std::size_t len = end_ - pos_;
    if (buf_[pos_ + len - 1] == '\r') --len;
    line = std::string_view(buf_.data() + pos_, len);
    pos_ = end_;
    ++line_no_;
    return true;
}

bool text_reader::peek_line(std::string_view& line)
{
    if (!read_line(line)) return false;
    // The line is still in the buffer: a later fill keeps what follows pos_.
    pos_ = static_cast<std::size_t>(line.data() - buf_.data());
    --line_no_;
    return true;
}

namespace {

std::string read_error(const std::string& label, const std::string& path, long line,
                       std::string_view what)
{
    std::string msg = label + " '" + path + "', line " + std::to_string(line) + ": ";
    if (!what.empty()) msg.append(what).append(": ");
    return msg;
}

std::string found_text(std::string_view expected, std::string_view found)
{
    const excerpt e = make_excerpt(found);
    std::string msg = "expected ";
    msg.append(expected).append(", found '");
    msg.append(e.text, static_cast<std::size_t>(e.size)).append("'");
    return msg;
}

}  // namespace

void text_reader::stop_read(std::string msg, bool with_hint) const
{
    if (with_hint && !hint_.empty()) msg.append("\nzarbet: hint: ").append(hint_);
    stop_with_error(msg);
}

void text_reader::fail(std::string_view what, std::string_view expected,
                       std::string_view found) const
{
    std::string msg = read_error(label_, path_, line_no_, what) + found_text(expected, found);
    // A file of another separator, as some spreadsheets export them.
    if (found.find(';') != std::string_view::npos) {
        msg.append(
            "\nzarbet: hint: numbers are separated by blanks, tabs or commas, not by "
            "semicolons: replace them, or convert the file with zarbet import");
    }
    stop_read(std::move(msg), false);
}

void text_reader::fail_with_hint(std::string_view what, std::string_view expected,
                                 std::string_view found) const
{
    stop_read(read_error(label_, path_, line_no_, what) + found_text(expected, found), true);
}

void text_reader::fail_at_end(std::string_view what, std::string_view expected) const
{
    std::string msg = read_error(label_, path_, line_no_ + 1, what);
    msg.append("expected ").append(expected).append(", found the end of the file");
    stop_read(std::move(msg), true);
}

text_writer::text_writer(std::string label, std::string path)
    : label_(std::move(label)), path_(std::move(path)), shown_(path_)
{
}

text_writer::~text_writer()
{
    abandon();
}

int text_writer::open(open_mode mode)
{
    // "x" (C11, C++17): fail with EEXIST instead of opening an existing file.
    const char* how = mode == open_mode::replace      ? "wb"
                      : mode == open_mode::create_new ? "wbx"
                                                      : "ab";
    errno = 0;
    f_.reset(std::fopen(path_.c_str(), how));
    if (!f_) return errno != 0 ? errno : -1;
    buf_.resize(write_chunk);
    used_ = 0;
    written_ = 0;
    return 0;
}

void text_writer::adopt(std::FILE* f)
{
    f_.reset(f);
    buf_.resize(write_chunk);
    used_ = 0;
    written_ = 0;
}

void text_writer::fail_write(int err) const
{
    stop_with_error("cannot write " + label_ + " '" + shown_ +
                    "': " + std::strerror(err != 0 ? err : EIO));
}

void text_writer::write_through(std::string_view s)
{
    if (!f_) return;
    errno = 0;
    if (std::fwrite(s.data(), 1, s.size(), f_.get()) != s.size()) fail_write(errno);
    if (!write_back_) return;
    errno = 0;
    if (std::fflush(f_.get()) != 0) fail_write(errno);
    start_writeback(f_.get(), written_);
    written_ += static_cast<long long>(s.size());
}

void text_writer::flush_buffer()
{
    if (used_ == 0) return;
    if (stop_ != nullptr) stop_->stop_if_raised();
    const std::size_t n = used_;
    used_ = 0;
    write_through(std::string_view(buf_.data(), n));
}

void text_writer::flush()
{
    flush_buffer();
    if (f_) {
        errno = 0;
        if (std::fflush(f_.get()) != 0) fail_write(errno);
    }
}

void text_writer::sync()
{
    flush();
    if (!f_) return;
    if (const int err = sync_file(f_.get()); err != 0) fail_write(err);
}

void text_writer::close()
{
    if (!f_) return;
    flush();
    errno = 0;
    const int rc = std::fclose(f_.release());
    if (rc != 0) fail_write(errno);
}

void text_writer::abandon() noexcept
{
    if (!f_) return;
    if (used_ > 0) (void)std::fwrite(buf_.data(), 1, used_, f_.get());
    used_ = 0;
    f_.reset();
}

}  // namespace zarbet
