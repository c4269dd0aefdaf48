// The cost floor of a run: reads every number of a raw met file and writes
// as many 258-character record lines, and the same block header lines, as
// the real program writes, with no physics and no log. What it does is what
// any program producing that output from that input cannot avoid.
//
//   floor [--library-fixed] <raw file> <output file> <file header lines>
//         <numbers per record> <records per position>
//
// Reading goes through a 1 MiB buffer filled by fread, numbers are converted
// by std::from_chars straight from the buffer; each output value is edited
// into one 1 MiB output buffer written by fwrite. A fixed-point value is the
// binary value rounded to its decimals, as the real writer must write it:
// by exact integer arithmetic and std::to_chars on the integer, or with
// --library-fixed by std::to_chars on the double (the same text, slower).

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <system_error>
#include <vector>

namespace {

constexpr std::size_t chunk = std::size_t{1} << 20;
constexpr int max_numbers = 256;

[[noreturn]] void die(const char* what, const char* detail)
{
    std::fprintf(stderr, "floor: %s%s\n", what, detail);
    std::exit(1);
}

class line_reader {
public:
    explicit line_reader(const char* path) : f_(std::fopen(path, "rb")), buf_(chunk)
    {
        if (f_ == nullptr) die("cannot open ", path);
    }
    ~line_reader() { std::fclose(f_); }
    line_reader(const line_reader&) = delete;
    line_reader& operator=(const line_reader&) = delete;

    // The next line without its line end; false at the end of the file.
    bool next(const char*& b, const char*& e)
    {
        std::size_t scan = pos_;
        for (;;) {
            const void* nl = std::memchr(buf_.data() + scan, '\n', end_ - scan);
            if (nl != nullptr) {
                b = buf_.data() + pos_;
                e = static_cast<const char*>(nl);
                pos_ = static_cast<std::size_t>(e - buf_.data()) + 1;
                if (e > b && e[-1] == '\r') --e;
                return true;
            }
            const std::size_t kept = end_ - pos_;
            if (!fill()) break;
            scan = pos_ + kept;
        }
        if (pos_ == end_) return false;
        b = buf_.data() + pos_;
        e = buf_.data() + end_;
        pos_ = end_;
        if (e > b && e[-1] == '\r') --e;
        return true;
    }

private:
    bool fill()
    {
        if (eof_) return false;
        std::memmove(buf_.data(), buf_.data() + pos_, end_ - pos_);
        end_ -= pos_;
        pos_ = 0;
        if (end_ == buf_.size()) buf_.resize(buf_.size() * 2);
        const std::size_t got = std::fread(buf_.data() + end_, 1, buf_.size() - end_, f_);
        if (got == 0) {
            if (std::ferror(f_)) die("read failed", "");
            eof_ = true;
            return false;
        }
        end_ += got;
        return true;
    }

    std::FILE* f_;
    std::vector<char> buf_;
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
    bool eof_ = false;
};

class line_writer {
public:
    explicit line_writer(const char* path) : f_(std::fopen(path, "wb")), buf_(chunk)
    {
        if (f_ == nullptr) die("cannot create ", path);
    }
    ~line_writer()
    {
        flush();
        if (std::fclose(f_) != 0) die("write failed", "");
    }
    line_writer(const line_writer&) = delete;
    line_writer& operator=(const line_writer&) = delete;

    // Room for n bytes at the end of the buffer.
    char* reserve(std::size_t n)
    {
        if (buf_.size() - used_ < n) flush();
        return buf_.data() + used_;
    }
    void commit(std::size_t n) { used_ += n; }
    void text(std::string_view s)
    {
        std::memcpy(reserve(s.size()), s.data(), s.size());
        commit(s.size());
    }

private:
    void flush()
    {
        if (used_ > 0 && std::fwrite(buf_.data(), 1, used_, f_) != used_) die("write failed", "");
        used_ = 0;
    }
    std::FILE* f_;
    std::vector<char> buf_;
    std::size_t used_ = 0;
};

// Each field is written straight into the line, which is blank beforehand,
// right-aligned in its w characters; asterisks when it does not fit.
inline void stars(char* p, int w) noexcept
{
    std::memset(p, '*', static_cast<std::size_t>(w));
}

inline int count_digits(std::uint64_t x) noexcept
{
    int n = 1;
    while (x >= 10) x /= 10, ++n;
    return n;
}

// Iw: the value truncated toward zero.
inline void put_i(char* p, int w, double v) noexcept
{
    if (!(v > -2147483649.0 && v < 2147483648.0)) {
        stars(p, w);
        return;
    }
    const long long t = static_cast<long long>(v);
    const bool neg = t < 0;
    const std::uint64_t a = neg ? static_cast<std::uint64_t>(-t) : static_cast<std::uint64_t>(t);
    const int nd = count_digits(a);
    const int len = nd + (neg ? 1 : 0);
    if (len > w) {
        stars(p, w);
        return;
    }
    char* q = p + (w - len);
    if (neg) *q++ = '-';
    std::to_chars(q, p + w, a);
}

bool library_fixed = false;  // --library-fixed: std::to_chars on the double

// Fw.d by the library: the binary value rounded to d decimals.
inline void put_f_library(char* p, int w, int d, double v) noexcept
{
    char tmp[400];
    const auto r = std::to_chars(tmp, tmp + sizeof tmp, v, std::chars_format::fixed, d);
    const std::size_t n = static_cast<std::size_t>(r.ptr - tmp);
    if (r.ec != std::errc() || n > static_cast<std::size_t>(w)) {
        stars(p, w);
        return;
    }
    std::memcpy(p + (static_cast<std::size_t>(w) - n), tmp, n);
}

constexpr std::uint64_t pow10[4] = {1, 10, 100, 1000};

// Fw.d, 0 <= d <= 3, with the same text as the library: the exact binary
// value m * 2^e times 10^d is a 64-bit integer shifted right by -e, rounded
// to nearest with ties to even on the exact remainder. Values of 2^53 and
// more, and non-finite ones, go to the library.
template <int d>
inline void put_fd(char* p, int w, double v) noexcept
{
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    const bool neg = (bits >> 63) != 0;
    const int biased = static_cast<int>((bits >> 52) & 0x7ff);
    std::uint64_t m = bits & ((std::uint64_t{1} << 52) - 1);
    int e = -1074;
    if (biased != 0) {
        m |= std::uint64_t{1} << 52;
        e = biased - 1075;
    }
    if (library_fixed || biased == 0x7ff || e > 0) {
        put_f_library(p, w, d, v);
        return;
    }
    constexpr std::uint64_t scale = pow10[d];
    const std::uint64_t n = m * scale;  // below 2^63
    const int s = -e;
    std::uint64_t q = 0;
    if (s == 0) {
        q = n;
    } else if (s < 64) {
        q = n >> s;
        const std::uint64_t rem = n & ((std::uint64_t{1} << s) - 1);
        const std::uint64_t half = std::uint64_t{1} << (s - 1);
        if (rem > half || (rem == half && (q & 1) != 0)) ++q;
    }  // else n < 2^63 <= half: rounds to 0
    // Integer part, point, d decimals; a 0 before the point at least.
    const std::uint64_t ip = q / scale;
    std::uint64_t frac = q % scale;
    const int nd = count_digits(ip);
    const int len = (neg ? 1 : 0) + nd + (d > 0 ? d + 1 : 0);
    if (len > w) {
        stars(p, w);
        return;
    }
    char* o = p + (w - len);
    if (neg) *o++ = '-';
    o = std::to_chars(o, o + nd, ip).ptr;
    if constexpr (d > 0) {
        *o = '.';
        for (int i = d; i > 0; --i) {
            o[i] = static_cast<char>('0' + frac % 10);
            frac /= 10;
        }
    }
}

// The decimals as a constant, so that the divisions become multiplications.
inline void put_f(char* p, int w, int d, double v) noexcept
{
    switch (d) {
        case 0:
            put_fd<0>(p, w, v);
            break;
        case 1:
            put_fd<1>(p, w, v);
            break;
        case 2:
            put_fd<2>(p, w, v);
            break;
        default:
            put_fd<3>(p, w, v);
            break;
    }
}

// The 34 fields of a record line: offset, width, decimals (-1 = integer).
struct field {
    int offset;
    int width;
    int decimals;
};

constexpr int record_width = 258;

struct record_layout {
    field f[34];
};

// (4(i4),5(f8.2),2(f8.3,i5),3(2(f8.2),i5),4(1x,f8.2),2(1x,f8.2),2(1x,f8.2),
//  1x,f11.3,1x,f8.2,1x,f9.2,5x,i5)
constexpr record_layout make_layout()
{
    record_layout l{};
    int at = 0;
    int k = 0;
    auto add = [&](int blanks, int w, int d) {
        at += blanks;
        l.f[k++] = field{at, w, d};
        at += w;
    };
    for (int i = 0; i < 4; ++i) add(0, 4, -1);
    for (int i = 0; i < 5; ++i) add(0, 8, 2);
    for (int i = 0; i < 2; ++i) add(0, 8, 3), add(0, 5, -1);
    for (int i = 0; i < 3; ++i) add(0, 8, 2), add(0, 8, 2), add(0, 5, -1);
    for (int i = 0; i < 8; ++i) add(1, 8, 2);
    add(1, 11, 3);
    add(1, 8, 2);
    add(1, 9, 2);
    add(5, 5, -1);
    return l;
}
constexpr record_layout layout = make_layout();
static_assert(layout.f[33].offset + layout.f[33].width == record_width);

// Which raw number (0-based) fills each output value; -1 writes the value of
// the constant table instead. Only the amount of editing work matters here.
constexpr int source[34] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  -1, -1, -1, 10, 10, 10, 11,
                            11, 11, 12, 12, 12, 13, 13, 13, -1, 13, -1, 8,  8,  -1, -1, -1, -1};
constexpr double constant[34] = {0, 0,    0, 0,    0, 0, 0,    0,    0,    0,   1, 0,
                                 1, 0,    0, 0,    0, 0, 0,    0,    0,    0,   0, 0,
                                 0, -999, 0, -999, 0, 0, -999, -999, -999, -999};

constexpr std::string_view title_line =
    "Year  JD  Hr   M   APres   ATemp     RH     WnSp    WDir    Prec   PT   Prec2  PT2   LCAmt "
    "   LCHt  LCT   MCAmt    MCHt  MCT   HCAmt    HCHt  HCT     STot     SDir     SDif    UpSol "
    "     IR     IRUp     SZen      SAz      Snow     Grtemp       Vis       Aer\n";
constexpr std::string_view units_line =
    "                    mbar     C       %       m/s          mm/stp       mm/stp              "
    "   km                   km                   km           W/m^2    W/m^2    W/m^2    W/m^2 "
    "   W/m^2    W/m^2                         m          K         km\n";
static_assert(title_line.size() == 258 && units_line.size() == 248);

void write_block_header(line_writer& out, long records, const double* site, int nsite)
{
    // (i6,1x,i3,1x,f7.3,1x,f9.3,1x,f9.3,1x,i10,1x,i6,1x,f6.2,1x,f5.2,1x,f8.2,1x,f8.3)
    char* p = out.reserve(88);
    std::memset(p, ' ', 87);
    const double lat = nsite > 0 ? site[0] : 0.0;
    const double lon = nsite > 1 ? site[1] : 0.0;
    const double elev = nsite > 2 ? site[2] : 0.0;
    const double id = nsite > 3 ? site[3] : 0.0;
    put_i(p, 6, static_cast<double>(records));
    put_i(p + 7, 3, 34.0);
    put_f(p + 11, 7, 3, lat);
    put_f(p + 19, 9, 3, lon);
    put_f(p + 29, 9, 3, elev);
    put_i(p + 39, 10, id);
    put_i(p + 50, 6, 1.0);
    put_f(p + 57, 6, 2, 7.0);
    put_f(p + 64, 5, 2, 1.0);
    put_f(p + 70, 8, 2, -999.0);
    put_f(p + 79, 8, 3, 2.0);
    p[87] = '\n';
    out.commit(88);
    out.text(title_line);
    out.text(units_line);
}

void write_record(line_writer& out, const double* v)
{
    char* p = out.reserve(record_width + 1);
    std::memset(p, ' ', record_width);
    for (int k = 0; k < 34; ++k) {
        const field& f = layout.f[k];
        const double x = source[k] >= 0 ? v[source[k]] : constant[k];
        if (f.decimals < 0) {
            put_i(p + f.offset, f.width, x);
        } else {
            put_f(p + f.offset, f.width, f.decimals, x);
        }
    }
    p[record_width] = '\n';
    out.commit(record_width + 1);
}

inline bool is_blank(char c) noexcept
{
    return c == ' ' || c == '\t' || c == ',';
}

// Reads numbers from [b, e) into v[got..k); returns the new count.
int parse_numbers(const char* b, const char* e, double* v, int got, int k)
{
    while (got < k) {
        while (b < e && is_blank(*b)) ++b;
        if (b == e) break;
        const char* s = b + (*b == '+' ? 1 : 0);
        const auto r = std::from_chars(s, e, v[got]);
        if (r.ec != std::errc()) die("not a number in a record", "");
        b = r.ptr;
        ++got;
    }
    return got;
}

bool parse_arg(const char* s, long lo, long hi, long& out)
{
    const std::string_view t(s);
    const auto r = std::from_chars(t.data(), t.data() + t.size(), out);
    return r.ec == std::errc() && r.ptr == t.data() + t.size() && out >= lo && out <= hi;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::string_view(argv[1]) == "--library-fixed") {
        library_fixed = true;
        --argc;
        ++argv;
    }
    long skip = 0;
    long k = 0;
    long records = 0;
    if (argc != 6 || !parse_arg(argv[3], 0, 1000000, skip) ||
        !parse_arg(argv[4], 1, max_numbers, k) || !parse_arg(argv[5], 0, 100000000, records)) {
        std::fprintf(stderr,
                     "usage: floor [--library-fixed] <raw file> <output file> <file header lines> "
                     "<numbers per record 1-%d> <records per position>\n",
                     max_numbers);
        return 2;
    }
    line_reader in(argv[1]);
    line_writer out(argv[2]);
    const char* b = nullptr;
    const char* e = nullptr;
    for (long i = 0; i < skip; ++i) {
        if (!in.next(b, e)) die("raw file ends in its header", "");
    }
    double v[max_numbers];
    const int kk = static_cast<int>(k);
    while (in.next(b, e)) {
        const char* q = b;
        while (q < e && is_blank(*q)) ++q;
        if (q == e) continue;
        const char c = *q;
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
            // Site line: the numbers between the labels.
            double site[4];
            int nsite = 0;
            while (q < e && nsite < 4) {
                while (q < e && is_blank(*q)) ++q;
                const char* t = q;
                while (q < e && !is_blank(*q)) ++q;
                if (std::from_chars(t, q, site[nsite]).ptr == q && q > t) ++nsite;
            }
            write_block_header(out, records, site, nsite);
            continue;
        }
        int got = parse_numbers(b, e, v, 0, kk);
        while (got < kk) {
            if (!in.next(b, e)) die("raw file ends inside a record", "");
            got = parse_numbers(b, e, v, got, kk);
        }
        write_record(out, v);
    }
    return 0;
}
