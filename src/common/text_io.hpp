// Buffered text files: a line reader with free-format number reads, and a
// line writer. A carriage return before a line end and a UTF-8 byte order
// mark at the start of a file are dropped on input; a line longer than
// max_line_bytes is a read error. A signal that asks the run to stop is
// noticed once per buffer read or written, by a file that watches the run's
// stop flag.
#pragma once

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zarbet {

class stop_flag;  // common/stop_flag.hpp

struct file_closer {
    void operator()(std::FILE* f) const noexcept { std::fclose(f); }
};
using file_ptr = std::unique_ptr<std::FILE, file_closer>;

// Longest input line, its line end included: 64 MiB.
inline constexpr std::size_t max_line_bytes = std::size_t{64} << 20;

class text_reader {
public:
    // label names the file in error messages ("metadata file").
    text_reader(std::string label, std::string path);
    // Each buffer read first stops the run when stop is raised.
    void watch(const stop_flag& stop) noexcept { stop_ = &stop; }

    // Opens for reading only; returns 0 or the error number of the failed open.
    int open();
    // Reads text instead of a file, as a file whose line first_line + 1
    // starts with text: a part of another file read on its own. The
    // reader takes text's memory; text is left empty.
    void open_text(std::vector<char>& text, long first_line);
    // Ends reading the text: its memory goes back to text.
    void close_text(std::vector<char>& text);
    [[nodiscard]] bool is_open() const noexcept { return f_ != nullptr || in_memory_; }
    void rewind();

    // The byte offset in the file of the next byte to be read.
    [[nodiscard]] long long offset() const noexcept { return base_ + static_cast<long long>(pos_); }
    // Continues at a byte offset that offset() gave, which starts line
    // line_number + 1; a failure stops the run.
    void seek(long long at, long line_number);
    // Copies every byte read from now on into text (emptied first), until
    // end_copy; with next_line the line after them as well, which is not
    // read (as peek_line).
    void copy_into(std::vector<char>& text);
    void end_copy(bool next_line);

    [[nodiscard]] const std::string& label() const noexcept { return label_; }
    [[nodiscard]] const std::string& path() const noexcept { return path_; }
    // Number of the line read last (1-based; 0 before the first read).
    [[nodiscard]] long line_number() const noexcept { return line_no_; }

    // Reads the next line without its line end; false at the end of the file.
    // The view stays valid until the next read.
    bool read_line(std::string_view& line);
    // The next line as read_line gives it, left to be read again.
    bool peek_line(std::string_view& line);

    // Free-format read of k numbers: continues over following lines until k
    // numbers are read, then skips the rest of the last line read (k = 0
    // consumes one line). what names the value in an error message.
    void read_reals(double* out, int k, std::string_view what);
    // Consumes what read_reals(k) consumes without converting the numbers,
    // so that reading past records costs less. Where read_reals would stop
    // the run this returns bad_token (token: the text that is not a number)
    // or at_end, for the caller to stop with fail or fail_at_end.
    enum class skip_result : unsigned char { ok, bad_token, at_end };
    skip_result skip_reals(int k, std::string_view& token);
    void read_ints(int* out, int k, std::string_view what);

    // The same read without stopping the run: reads until k numbers, an
    // unreadable token or the end of the file; got tells how many were read.
    // Returns true when all k were read.
    bool try_read_reals(double* out, int k, int& got);

    // How the last read_reals found its numbers: a record of one line holds
    // exactly k numbers. For the warnings only; keeping it costs a few
    // stores per read.
    struct read_shape {
        int lines = 0;               // lines the numbers came from
        int first_line_numbers = 0;  // numbers on the first of them
        int left_over = 0;           // numbers after the k-th on the last line
        int digit_commas = 0;        // commas between two digits on a line short or long
    };
    [[nodiscard]] const read_shape& last_shape() const noexcept { return shape_; }

    // Stops the run with a read error at the current line.
    [[noreturn]] void fail(std::string_view what, std::string_view expected,
                           std::string_view found) const;
    // The same, followed by a line with the hint (see set_hint).
    [[noreturn]] void fail_with_hint(std::string_view what, std::string_view expected,
                                     std::string_view found) const;
    // A hint that a read error at the end of the file (and fail_with_hint)
    // adds on a line of its own: what in the other files sets this one's
    // shape.
    void set_hint(std::string hint) { hint_ = std::move(hint); }
    [[nodiscard]] const std::string& hint() const noexcept { return hint_; }
    [[noreturn]] void fail_at_end(std::string_view what, std::string_view expected) const;

private:
    bool fill();
    [[noreturn]] void stop_read(std::string msg, bool with_hint) const;
    template <class T, class Parse>
    void read_list(T* out, int k, std::string_view what, std::string_view expected, Parse parse);

    std::string label_;
    std::string path_;
    file_ptr f_;
    std::vector<char> buf_;
    std::size_t pos_ = 0;  // next unread byte
    std::size_t end_ = 0;  // end of valid bytes
    bool eof_ = false;
    bool at_start_ = true;  // nothing read since open or rewind
    bool in_memory_ = false;
    long line_no_ = 0;
    long long base_ = 0;                 // the file offset of buf_[0]
    std::vector<char>* copy_ = nullptr;  // see copy_into
    std::size_t copy_from_ = 0;          // buf_ bytes before it are copied
    std::size_t longest_copy_ = 0;
    read_shape shape_;
    std::string hint_;
    const stop_flag* stop_ = nullptr;
};

// A bounded copy of what a writer writes while it is attached: the first
// limit bytes are kept, the bytes beyond them only counted.
struct text_tee {
    std::string text;
    std::size_t limit = 0;
    std::size_t dropped = 0;

    void take(std::string_view s)
    {
        const std::size_t room = limit > text.size() ? limit - text.size() : 0;
        const std::size_t n = s.size() < room ? s.size() : room;
        text.append(s.data(), n);
        dropped += s.size() - n;
    }
};

enum class open_mode {
    replace,     // an existing file is emptied
    create_new,  // the file must not exist yet
    keep,        // an existing file is kept as it is; writes go to its end
};

class text_writer {
public:
    text_writer(std::string label, std::string path);
    ~text_writer();
    text_writer(const text_writer&) = delete;
    text_writer& operator=(const text_writer&) = delete;

    // Opens for writing; returns 0 or the error number (EEXIST for an
    // existing file with create_new).
    int open(open_mode mode = open_mode::replace);
    // Writes into memory instead of a file, into text's memory (text is
    // left empty), for take_text to hand over.
    void open_in_memory(std::string& text);
    // What was written in memory since open_in_memory, moved into into
    // (whose old text is dropped); the writer then holds no text.
    void take_text(std::string& into);
    // Writes to an open stream (standard output), which the writer closes.
    void adopt(std::FILE* f);
    [[nodiscard]] bool is_open() const noexcept { return f_ != nullptr || in_memory_; }
    [[nodiscard]] const std::string& path() const noexcept { return path_; }
    // Each buffer written first stops the run when stop is raised.
    void watch(const stop_flag& stop) noexcept { stop_ = &stop; }
    [[nodiscard]] const stop_flag* watched() const noexcept { return stop_; }
    // The name that error messages give: the final name of a file written
    // beside it, not the temporary's.
    void show_as(std::string name) { shown_ = std::move(name); }
    // Hands each buffer to the disk as it is written, so that sync waits
    // only for the last of it.
    void write_back_as_written() noexcept { write_back_ = true; }
    // Flushes and waits until the bytes are on the disk; a failure stops
    // the run.
    void sync();
    // The open file, for locking it; nullptr when closed.
    [[nodiscard]] std::FILE* file() const noexcept { return f_.get(); }

    void write(std::string_view s)
    {
        if (tee_ != nullptr) tee_->take(s);
        if (s.size() > buf_.size() - used_) flush_buffer();
        if (s.size() > buf_.size()) {
            write_through(s);
            return;
        }
        std::copy(s.begin(), s.end(), buf_.begin() + static_cast<std::ptrdiff_t>(used_));
        used_ += s.size();
    }
    // Room for n bytes written in place, then commit(n) to keep them; n must
    // not exceed the buffer (1 MiB).
    char* reserve(std::size_t n)
    {
        if (n > buf_.size() - used_) flush_buffer();
        return buf_.data() + used_;
    }
    void commit(std::size_t n)
    {
        if (tee_ != nullptr) tee_->take(std::string_view(buf_.data() + used_, n));
        used_ += n;
    }
    void write_line(std::string_view s)
    {
        write(s);
        write("\n");
    }
    // Copies what is written from now on into tee (nullptr: no copy).
    void attach(text_tee* tee) noexcept { tee_ = tee; }
    // Writes out what is buffered; a failed write stops the run.
    void flush();
    // Flushes and closes; a failed write or close stops the run.
    void close();
    // Closes without reporting errors (used while a run is being stopped).
    void abandon() noexcept;

private:
    void flush_buffer();
    void write_through(std::string_view s);
    [[noreturn]] void fail_write(int err) const;

    std::string label_;
    std::string path_;
    std::string shown_;
    file_ptr f_;
    std::vector<char> buf_;
    std::size_t used_ = 0;
    text_tee* tee_ = nullptr;
    const stop_flag* stop_ = nullptr;
    bool write_back_ = false;
    bool in_memory_ = false;
    std::string text_;         // written in memory
    std::size_t longest_ = 0;  // the longest text taken
    long long written_ = 0;    // bytes handed to the system
};

}  // namespace zarbet
