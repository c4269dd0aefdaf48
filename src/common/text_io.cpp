/*
 * Moves text between files, or memory, and callers through one buffer per object. The reader hands
 * out views into the window pos_ to end_ of its buffer; when no line end is left there, fill moves
 * the unread bytes to the front and reads more behind them. The writer gathers small writes and
 * passes them on in flush_buffer, and write_through alone decides between the file and the text in
 * memory. Failures after a successful open go to stop_with_error, with the file's label and name
 * in the message, except in abandon, which ignores them.
 */
#include "common/text_io.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "common/file_sync.hpp"
#include "common/numbers.hpp"
#include "common/run_stop.hpp"
#include "common/stop_flag.hpp"
#include "common/text.hpp"

namespace zarbet {

namespace {

// "LABEL 'PATH', line N: " and, when what is not empty, "WHAT: ": the start
// of every read error.
std::string read_error(const std::string& label, const std::string& path, long line,
                       std::string_view what)
{
    std::string msg = label + " " + quoted_text(path) + ", line " + std::to_string(line) + ": ";
    if (!what.empty()) msg.append(what).append(": ");
    return msg;
}

constexpr std::size_t read_chunk = std::size_t{1} << 20;
constexpr std::size_t write_chunk = std::size_t{1} << 20;
constexpr std::size_t memory_chunk = std::size_t{1} << 16;
// The UTF-8 byte order mark that spreadsheet exports put first.
constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";
}  // namespace

text_reader::text_reader(std::string label, std::string path)
    : label_(std::move(label)), path_(std::move(path))
{
}

int text_reader::open()
{
    // Cleared so that a failed fopen that sets no errno returns -1, not a stale number from an
    // earlier call.
    errno = 0;
    f_.reset(std::fopen(path_.c_str(), "rb"));
    if (!f_) return errno != 0 ? errno : -1;
    buf_.resize(read_chunk);
    pos_ = end_ = 0;
    eof_ = false;
    at_start_ = true;
    in_memory_ = false;
    line_no_ = 0;
    base_ = 0;
    return 0;
}

void text_reader::open_text(std::vector<char>& text, long first_line)
{
    f_.reset();
    buf_ = std::move(text);
    text = std::vector<char>();
    // Never a null buffer, for the line search.
    if (buf_.empty()) buf_.reserve(1);
    pos_ = 0;
    end_ = buf_.size();
    // With eof_ set, fill returns at once, so the end of the buffer is the end of the input.
    // offset() then counts from the start of this text, as base_ is 0.
    eof_ = true;
    at_start_ = false;
    in_memory_ = true;
    line_no_ = first_line;
    base_ = 0;
}

void text_reader::close_text(std::vector<char>& text)
{
    // A reader of a file keeps its buffer; only one started by open_text gives it back.
    if (!in_memory_) return;
    text = std::move(buf_);
    buf_ = std::vector<char>();
    in_memory_ = false;
    pos_ = end_ = 0;
}

void text_reader::seek(long long at, long line_number)
{
    if (!f_) return;
    errno = 0;
    if (std::fseek(f_.get(), static_cast<long>(at), SEEK_SET) != 0) {
        const int err = errno;
        stop_with_error(read_error(label_, path_, line_number + 1, {}) +
                        "cannot go back to it: " + std::strerror(err));
    }
    pos_ = end_ = 0;
    eof_ = false;
    // The byte order mark is looked for again only when reading restarts at byte 0; elsewhere the
    // same three bytes would be data.
    at_start_ = at == 0;
    copy_ = nullptr;
    line_no_ = line_number;
    base_ = at;
}

// Copying is lazy: the bytes stay in buf_ from copy_from_ on, and are appended only when fill is
// about to overwrite them or when end_copy is called.
void text_reader::copy_into(std::vector<char>& text)
{
    text.clear();
    // Room for the longest copy so far: each copy grows once, not by steps.
    if (text.capacity() < longest_copy_) text.reserve(longest_copy_ + longest_copy_ / 16);
    copy_ = &text;
    copy_from_ = pos_;
}

void text_reader::end_copy(bool next_line)
{
    if (copy_ == nullptr) return;
    std::vector<char>& text = *copy_;
    text.insert(text.end(), buf_.data() + copy_from_, buf_.data() + pos_);
    // Cleared before peek_line, whose fill would otherwise append the bytes just inserted a second
    // time.
    copy_ = nullptr;
    std::string_view line;
    longest_copy_ = std::max(longest_copy_, text.size());
    if (!next_line || !peek_line(line)) return;
    // The line as it stands in the file, its line end included.
    const void* nl = std::memchr(buf_.data() + pos_, '\n', end_ - pos_);
    const std::size_t end =
        nl != nullptr ? static_cast<std::size_t>(static_cast<const char*>(nl) - buf_.data()) + 1
                      : end_;
    text.insert(text.end(), buf_.data() + pos_, buf_.data() + end);
}

void text_reader::rewind()
{
    if (!f_) return;
    std::rewind(f_.get());
    pos_ = end_ = 0;
    eof_ = false;
    at_start_ = true;
    line_no_ = 0;
    base_ = 0;
}

// Makes room and reads more bytes after the unread ones. Returns false at the end of the input.
// Because it moves the buffer's content, and may reallocate it, earlier views and pointers into
// buf_ are invalid afterwards.
bool text_reader::fill()
{
    if (eof_ || !f_) return false;
    if (stop_ != nullptr) stop_->stop_if_raised();
    if (pos_ > 0) {
        if (copy_ != nullptr) {
            copy_->insert(copy_->end(), buf_.data() + copy_from_, buf_.data() + pos_);
        }
        copy_from_ = 0;
        std::memmove(buf_.data(), buf_.data() + pos_, end_ - pos_);
        end_ -= pos_;
        // Keeps offset() unchanged by the move: with base_ 0 and pos_ 1000 it gives 1000 before,
        // and with base_ 1000 and pos_ 0 it gives 1000 after.
        base_ += static_cast<long long>(pos_);
        pos_ = 0;
    }
    // A line longer than the buffer makes it grow, up to the line cap, so
    // that a file without line ends cannot take all memory.
    if (end_ == buf_.size()) {
        // Here pos_ is 0, so a full buffer is one unfinished line. It doubles from 1 MiB up to 64
        // MiB, and a line that fills even that without its end stops the run.
        if (buf_.size() >= max_line_bytes) {
            stop_with_error(read_error(label_, path_, line_no_ + 1, {}) +
                            "the line is longer than 64 MiB (expected a text file with line "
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
            stop_with_error(read_error(label_, path_, line_no_ + 1, {}) +
                            "read failed: " + std::strerror(err));
        }
        eof_ = true;
        return false;
    }
    if (at_start_) {
        at_start_ = false;
        if (std::string_view(buf_.data(), end_).starts_with(byte_order_mark)) {
            // The mark is stepped over, not removed, so offset() is 3 at the first line of such a
            // file. copy_from_ moves along to keep the mark out of a copy.
            pos_ = byte_order_mark.size();
            copy_from_ = pos_;
        }
    }
    return true;
}

// Searches the buffer for a line end and refills until one turns up or the input ends. The view
// points into buf_, without the line end and without one carriage return before it.
bool text_reader::read_line(std::string_view& line)
{
    if (!is_open()) return false;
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
        // Remembers how much was searched, relative to pos_, because fill moves pos_. With pos_
        // 100 and end_ 150 the 50 bytes move to the front and the search goes on at 50, so a long
        // line is not scanned again from its start.
        const std::size_t scanned = end_ - pos_;
        if (!fill()) break;
        scan_from = pos_ + scanned;
    }
    if (pos_ == end_) return false;
    // Last line without a line end.
    std::size_t len = end_ - pos_;
    // Needs no test for an empty line: pos_ differs from end_ here, so len is at least 1.
    if (buf_[pos_ + len - 1] == '\r') --len;
    line = std::string_view(buf_.data() + pos_, len);
    pos_ = end_;
    ++line_no_;
    return true;
}

// Reads the line and then undoes the read: pos_ returns to the line's first byte and the line
// number goes back by one.
bool text_reader::peek_line(std::string_view& line)
{
    if (!read_line(line)) return false;
    // The line is still in the buffer: a later fill keeps what follows pos_.
    pos_ = static_cast<std::size_t>(line.data() - buf_.data());
    --line_no_;
    return true;
}

namespace {

std::string found_text(std::string_view expected, std::string_view found)
{
    const excerpt e = make_excerpt(found);
    std::string msg = "expected ";
    msg.append(expected).append(", found ");
    msg.append(quoted_text(std::string_view(e.text, static_cast<std::size_t>(e.size))));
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
    // Unlike fail_at_end, it names line_no_ itself, as the bad token stands on the line read last.
    std::string msg = read_error(label_, path_, line_no_, what) + found_text(expected, found);
    // A file of another separator, as some spreadsheets export them.
    if (found.find(';') != std::string_view::npos) {
        msg.append(
            "\nzarbet: hint: numbers are separated by blanks, tabs or commas, not by "
            "semicolons: replace them, or convert the file with zarbet import");
    }
    // No hint set by set_hint is added, so at most the one on semicolons follows.
    stop_read(std::move(msg), false);
}

void text_reader::fail_with_hint(std::string_view what, std::string_view expected,
                                 std::string_view found) const
{
    stop_read(read_error(label_, path_, line_no_, what) + found_text(expected, found), true);
}

void text_reader::fail_at_end(std::string_view what, std::string_view expected) const
{
    // The missing value was looked for on the line after the last one read, hence the + 1.
    std::string msg = read_error(label_, path_, line_no_ + 1, what);
    msg.append("expected ").append(expected).append(", found the end of the file");
    stop_read(std::move(msg), true);
}

// shown_ is copied from path_, not from the parameter, which has been moved from by then. This
// relies on path_ being declared before shown_.
text_writer::text_writer(std::string label, std::string path)
    : label_(std::move(label)), path_(std::move(path)), shown_(path_)
{
}

text_writer::~text_writer()
{
    // A destructor cannot report a failed write, so a caller that must know of one calls close()
    // first.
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

// Takes ownership of f: close, abandon or the destructor closes it, so the caller must not.
void text_writer::adopt(std::FILE* f)
{
    f_.reset(f);
    buf_.resize(write_chunk);
    used_ = 0;
    written_ = 0;
}

void text_writer::fail_write(int err) const
{
    // An err of 0 is reported as EIO, so that the message gives a reason even when the library set
    // none.
    stop_with_error("cannot write " + label_ + " " + quoted_text(shown_) + ": " +
                    std::strerror(err != 0 ? err : EIO));
}

void text_writer::open_in_memory(std::string& text)
{
    f_.reset();
    // The text itself holds what is written: a small buffer before it.
    buf_.resize(memory_chunk);
    used_ = 0;
    in_memory_ = true;
    text_ = std::move(text);
    text_.clear();
    text = std::string();
    // Room for the longest text so far: each text grows once, not by steps.
    if (text_.capacity() < longest_) text_.reserve(longest_ + longest_ / 16);
}

void text_writer::take_text(std::string& into)
{
    // The last bytes may still be in buf_; without this they would be missing from the text.
    flush_buffer();
    longest_ = std::max(longest_, text_.size());
    into = std::move(text_);
    text_ = std::string();
}

// Takes bytes past the buffer. The caller must have emptied the buffer first, as write and
// flush_buffer do, or the output would be out of order.
void text_writer::write_through(std::string_view s)
{
    if (!f_) {
        if (in_memory_) text_.append(s);
        return;
    }
    errno = 0;
    if (std::fwrite(s.data(), 1, s.size(), f_.get()) != s.size()) fail_write(errno);
    if (!write_back_) return;
    errno = 0;
    // Bytes still in the C library's own buffer are unknown to the system, so they are flushed
    // before the write-back starts.
    if (std::fflush(f_.get()) != 0) fail_write(errno);
    // written_ is raised only after the call, which therefore gets the count before this piece:
    // after pieces of 1000 and 500 bytes the third call gets 1500.
    start_writeback(f_.get(), written_);
    written_ += static_cast<long long>(s.size());
}

void text_writer::flush_buffer()
{
    if (used_ == 0) return;
    if (stop_ != nullptr) stop_->stop_if_raised();
    const std::size_t n = used_;
    // Cleared before the write, so that an abandon() after a failed write does not write the same
    // bytes again. The stop check above comes earlier, with the bytes still counted as pending.
    used_ = 0;
    write_through(std::string_view(buf_.data(), n));
}

// Empties two buffers in turn: buf_ into the stream, then the stream into the system. For text in
// memory only the first step applies.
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
    // release(), not reset(): the deleter would discard the result of fclose, which can be the
    // first sign of a failed write. The stream is gone even when fclose fails, so it must not be
    // closed again.
    const int rc = std::fclose(f_.release());
    if (rc != 0) fail_write(errno);
}

void text_writer::abandon() noexcept
{
    if (!f_) return;
    // Writes directly, as flush_buffer could stop the run again from within a noexcept function.
    if (used_ > 0) (void)std::fwrite(buf_.data(), 1, used_, f_.get());
    used_ = 0;
    f_.reset();
}

}  // namespace zarbet
