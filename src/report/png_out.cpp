/*
 * Builds a PNG in memory and writes it as a base64 data URI. put_png_uri filters the rows and
 * wraps the header, palette, transparency and pixel data in chunks, in that order. zlib_runs packs
 * the filtered rows, sending bytes and repeats through one bit_writer with code tables worked out
 * at compile time. put_base64 then turns the finished bytes into text.
 */
#include "report/png_out.hpp"

#include <algorithm>
#include <array>
#include <string_view>

namespace zarbet::page_parts {

namespace {

// The bits of a deflate stream, least significant first.
class bit_writer {
public:
    explicit bit_writer(std::vector<std::uint8_t>& out) : out_(out) {}
    void bits(std::uint32_t v, int n)
    {
        // Fewer than 8 bits are waiting between calls, so n can be up to 25 before the 32-bit
        // store overflows. v must have no bits set above its lowest n, or they would spoil the
        // bits that follow.
        acc_ |= v << used_;
        used_ += n;
        while (used_ >= 8) {
            out_.push_back(static_cast<std::uint8_t>(acc_ & 0xFFU));
            acc_ >>= 8;
            used_ -= 8;
        }
    }
    // Fills the last byte with zero bits. It has to run before whole bytes are appended to the
    // same vector, or the waiting bits would be lost or land after them.
    void flush()
    {
        if (used_ > 0) out_.push_back(static_cast<std::uint8_t>(acc_ & 0xFFU));
        acc_ = 0;
        used_ = 0;
    }

private:
    std::vector<std::uint8_t>& out_;
    std::uint32_t acc_ = 0;
    int used_ = 0;
};

// The fixed literal/length codes (RFC 1951, 3.2.6), bit-reversed for the
// writer, which sends the least significant bit first, and their lengths.
struct fixed_code {
    std::uint16_t bits;
    std::uint8_t length;
};
constexpr std::array<fixed_code, 288> fixed_codes = [] {
    std::array<fixed_code, 288> t{};
    for (std::uint32_t sym = 0; sym < t.size(); ++sym) {
        std::uint32_t c = 0;
        int n = 0;
        if (sym < 144) {
            c = 0x30U + sym;
            n = 8;
        } else if (sym < 256) {
            c = 0x190U + sym - 144U;
            n = 9;
        } else if (sym < 280) {
            c = sym - 256U;
            n = 7;
        } else {
            c = 0xC0U + sym - 280U;
            n = 8;
        }
        std::uint32_t r = 0;
        // Turns the n bits of the code end for end: symbol 65 has the code 0x71, 01110001, and is
        // stored as 0x8E, 10001110.
        for (int k = 0; k < n; ++k) r |= ((c >> k) & 1U) << (n - 1 - k);
        t[sym] = {static_cast<std::uint16_t>(r), static_cast<std::uint8_t>(n)};
    }
    return t;
}();

void put_symbol(bit_writer& w, int sym)
{
    const fixed_code& c = fixed_codes[static_cast<std::size_t>(sym)];
    w.bits(c.bits, c.length);
}

constexpr std::array<int, 29> length_base{3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                          15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                          67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<int, 29> length_extra{0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                           2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};

// A repeat of the byte before, len (3 to 258) times: distance 1.
// The length code of each length (3 to 258), less 257.
constexpr std::array<std::uint8_t, 259> length_codes = [] {
    std::array<std::uint8_t, 259> t{};
    for (int len = 3; len <= 258; ++len) {
        // Searching from the top finds the largest base that fits. Length 12 gives k = 8, with
        // base 11. Length 258 gives k = 28, its own code without extra bits, and not k = 27, whose
        // range would also reach it.
        int k = 28;
        while (length_base[static_cast<std::size_t>(k)] > len) --k;
        t[static_cast<std::size_t>(len)] = static_cast<std::uint8_t>(k);
    }
    return t;
}();

void put_repeat(bit_writer& w, int len)
{
    const int k = length_codes[static_cast<std::size_t>(len)];
    put_symbol(w, 257 + k);
    const auto x = static_cast<std::size_t>(k);
    if (length_extra[x] > 0) {
        // The extra bits hold the distance from the base and go out unreversed, unlike the codes:
        // length 12 is symbol 265 and then one bit of value 1.
        w.bits(static_cast<std::uint32_t>(len - length_base[x]), length_extra[x]);
    }
    w.bits(0, 5);  // distance code 0 (five zero bits): one byte back
}

constexpr std::array<std::uint32_t, 256> crc_table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = (c & 1U) != 0 ? 0xEDB88320U ^ (c >> 1) : c >> 1;
        t[n] = c;
    }
    return t;
}();

void put_u32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    // The highest byte goes first, as both PNG and the zlib checksum need.
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<std::uint8_t>((v >> s) & 0xFFU));
}

// A PNG chunk: length, type, data and the CRC-32 of type and data.
void put_chunk(std::vector<std::uint8_t>& out, std::string_view type,
               const std::vector<std::uint8_t>& data)
{
    put_u32(out, static_cast<std::uint32_t>(data.size()));
    // Taken after the length has been written, since the CRC covers the type and data but not the
    // length.
    const std::size_t from = out.size();
    for (const char c : type) out.push_back(static_cast<std::uint8_t>(c));
    out.insert(out.end(), data.begin(), data.end());
    std::uint32_t crc = 0xFFFFFFFFU;
    for (std::size_t i = from; i < out.size(); ++i) {
        crc = crc_table[(crc ^ out[i]) & 0xFFU] ^ (crc >> 8);
    }
    put_u32(out, crc ^ 0xFFFFFFFFU);
}

void put_base64(html_out& h, const std::vector<std::uint8_t>& in)
{
    constexpr std::string_view digits =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    // Sized once and written in place.
    std::string out((in.size() + 2) / 3 * 4, '=');
    std::size_t o = 0;
    for (std::size_t i = 0; i < in.size(); i += 3, o += 4) {
        // A last group of one or two bytes leaves the '=' signs from the fill in place: the single
        // byte 0x4D becomes "TQ==".
        const std::size_t n = in.size() - i < 3 ? in.size() - i : 3;
        std::uint32_t v = static_cast<std::uint32_t>(in[i]) << 16;
        if (n > 1) v |= static_cast<std::uint32_t>(in[i + 1]) << 8;
        if (n > 2) v |= in[i + 2];
        out[o] = digits[(v >> 18) & 63U];
        out[o + 1] = digits[(v >> 12) & 63U];
        if (n > 1) out[o + 2] = digits[(v >> 6) & 63U];
        if (n > 2) out[o + 3] = digits[v & 63U];
    }
    h.raw(out);
}

}  // namespace

std::vector<std::uint8_t> zlib_runs(const std::vector<std::uint8_t>& data)
{
    // The two header bytes read as one number must divide by 31: 0x7801 is 30721, or 31 times 991.
    std::vector<std::uint8_t> out{0x78, 0x01};
    out.reserve(data.size() + 16);
    bit_writer w(out);
    w.bits(1, 1);  // the last block
    w.bits(1, 2);  // fixed codes
    for (std::size_t i = 0; i < data.size();) {
        std::size_t run = 0;
        if (i > 0) {
            const std::uint8_t before = data[i - 1];
            // The first byte has none before it and goes out as a literal, and one repeat covers
            // at most 258 bytes. 600 equal bytes become a literal and repeats of 258, 258 and 83.
            const std::size_t most = std::min<std::size_t>(258, data.size() - i);
            while (run < most && data[i + run] == before) ++run;
        }
        if (run >= 3) {
            put_repeat(w, static_cast<int>(run));
            i += run;
        } else {
            // Repeats of one or two bytes have no code, so the byte is sent as it is and the run
            // is measured again from the next one.
            put_symbol(w, data[i]);
            ++i;
        }
    }
    // Symbol 256 ends the block. The flush after it brings the stream to a byte boundary, where
    // the checksum has to start.
    put_symbol(w, 256);
    w.flush();
    // Adler-32, reduced every 5552 bytes: the most that keeps b in 32 bits
    // (RFC 1950, 9), which gives the sums reduced at every byte.
    std::uint32_t a = 1, b = 0;
    for (std::size_t from = 0; from < data.size(); from += 5552) {
        const std::size_t to = std::min(data.size(), from + 5552);
        for (std::size_t i = from; i < to; ++i) {
            a += data[i];
            b += a;
        }
        a %= 65521U;
        b %= 65521U;
    }
    put_u32(out, (b << 16) | a);
    return out;
}

// pixels needs width times height entries, each below the palette's size, and an 8-bit index
// allows at most 256 colours.
void put_png_uri(html_out& h, const std::vector<std::uint8_t>& pixels, int width, int height,
                 std::span<const rgba> palette)
{
    std::vector<std::uint8_t> png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> head;
    put_u32(head, static_cast<std::uint32_t>(width));
    put_u32(head, static_cast<std::uint32_t>(height));
    head.insert(head.end(), {8, 3, 0, 0, 0});  // 8-bit palette indices
    put_chunk(png, "IHDR", head);
    std::vector<std::uint8_t> colours, alpha;
    for (const rgba& c : palette) {
        colours.insert(colours.end(), {c.r, c.g, c.b});
        alpha.push_back(c.a);
    }
    put_chunk(png, "PLTE", colours);
    put_chunk(png, "tRNS", alpha);
    // Each row after its filter byte: 2, each byte less the one above it,
    // so that days alike give runs of 0.
    std::vector<std::uint8_t> rows;
    const auto w = static_cast<std::size_t>(width);
    rows.reserve(static_cast<std::size_t>(height) * (w + 1));
    for (std::size_t y = 0; y < static_cast<std::size_t>(height); ++y) {
        rows.push_back(2);
        for (std::size_t x = 0; x < w; ++x) {
            // The row above the first counts as zeros, so the first row is stored unchanged.
            const std::uint8_t above = y > 0 ? pixels[(y - 1) * w + x] : 0;
            // The difference wraps at 256, and the reader's sum wraps back: 2 under 5 is stored as
            // 253, and 253 + 5 gives 2 again.
            rows.push_back(static_cast<std::uint8_t>(pixels[y * w + x] - above));
        }
    }
    put_chunk(png, "IDAT", zlib_runs(rows));
    put_chunk(png, "IEND", {});
    h.raw("data:image/png;base64,");
    put_base64(h, png);
}

}  // namespace zarbet::page_parts
