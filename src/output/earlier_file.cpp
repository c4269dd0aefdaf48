#include "output/earlier_file.hpp"

#include <algorithm>
#include <string_view>

#include "common/numbers.hpp"
#include "common/text.hpp"
#include "output/met_block.hpp"

namespace zarbet {

namespace {

// The text of a fixed field; columns past the end of the line are blanks.
std::string_view field_text(std::string_view line, int start, int w) noexcept
{
    const auto s = static_cast<std::size_t>(start);
    if (s >= line.size()) return {};
    return line.substr(s, static_cast<std::size_t>(w));
}

// The one token of a field; false when the field is blank or holds more.
bool single_token(std::string_view field, std::string_view& token) noexcept
{
    if (!next_token(field, token)) return false;
    std::string_view more;
    return !next_token(field, more);
}

// A header line read by its fixed columns. Every field must hold a number of
// its kind; anything else makes the line unreadable.
bool parse_header(std::string_view line, earlier_header& header) noexcept
{
    int ints[header_nfields]{};
    double reals[header_nfields]{};
    int col = 0;
    for (int k = 0; k < header_nfields; ++k) {
        const field_edit& e = header_layout[k];
        col += e.blanks;
        std::string_view token;
        if (!single_token(field_text(line, col, e.w), token)) return false;
        col += e.w;
        if (e.d < 0 ? !parse_int(token, ints[k]) : !parse_real(token, reals[k])) return false;
    }
    const auto int_field = [&ints](header_field f) { return ints[index_of(f)]; };
    const auto real_field = [&reals](header_field f) { return reals[index_of(f)]; };
    header.nlines1 = int_field(header_field::record_count);
    header.ncol1 = int_field(header_field::values_per_record);
    header.lat = real_field(header_field::latitude);
    header.mlong = real_field(header_field::longitude);
    header.elev = real_field(header_field::elevation);
    header.index = int_field(header_field::station);
    header.npos = int_field(header_field::positions);
    // The GMT offset and time step fields are read but not used.
    header.mflag = real_field(header_field::missing_flag);
    header.iheight = real_field(header_field::instrument_height);
    return true;
}

// Reads the header, title and units lines of the next block; an unreadable
// header is read past with the rest of the file.
bool next_header(text_reader& in, earlier_header& header)
{
    std::string_view line;
    if (!in.read_line(line)) return false;
    if (!parse_header(line, header)) {
        while (in.read_line(line)) {
        }
        return false;
    }
    (void)in.read_line(line);  // title
    (void)in.read_line(line);  // units
    return true;
}

// A line written in the record layout: 258 characters after trailing blanks
// are dropped, with blanks between the fields that are set apart.
bool in_record_layout(std::string_view line) noexcept
{
    line = without_trailing_spaces(line);
    if (line.size() != static_cast<std::size_t>(record_width)) return false;
    std::size_t col = 0;
    for (const field_edit& e : record_layout) {
        for (int b = 0; b < e.blanks; ++b) {
            if (line[col++] != ' ') return false;
        }
        col += static_cast<std::size_t>(e.w);
    }
    return true;
}

// Splits a record-layout line by its columns, so that touching values are
// read apart. A field of blanks or asterisks, or one that is not a number,
// reads as the missing flag.
void split_record(std::string_view line, double flag, double* vals) noexcept
{
    int col = 0;
    for (int k = 0; k < record_nvalues; ++k) {
        const field_edit& e = record_layout[k];
        col += e.blanks;
        const std::string_view f = field_text(line, col, e.w);
        col += e.w;
        std::string_view token;
        double v = flag;
        if (single_token(f, token) && parse_real(token, v)) {
            vals[k] = v;
        } else {
            vals[k] = flag;
        }
    }
}

// Reads one record into vals, or only consumes it when vals is null.
bool take_record(text_reader& in, int ncol1, double flag, double* vals)
{
    std::string_view line;
    if (!in.read_line(line)) return false;
    if (ncol1 == record_nvalues && in_record_layout(line)) {
        if (vals != nullptr) split_record(line, flag, vals);
        return true;
    }
    int got = 0;
    std::string_view token;
    while (got < ncol1) {
        if (!next_token(line, token)) {
            if (!in.read_line(line)) return true;
            continue;
        }
        double v = 0.0;
        if (!parse_real(token, v)) return true;
        if (vals != nullptr) vals[got] = v;
        ++got;
    }
    return true;
}

// Reads one earlier record of ncol1 values into vals (every cell first set
// to flag). A line in the record layout is split by its columns; any other
// record is read in free format, over as many lines as it takes, until the
// values are read, a token is not a number or the file ends. Returns false
// when the file ends before the record.
bool read_record(text_reader& in, int ncol1, double flag, std::vector<double>& vals)
{
    std::fill(vals.begin(), vals.end(), flag);
    return take_record(in, ncol1, flag, vals.data());
}

// Consumes what read_record consumes. A line in the record layout is one
// record whatever its fields hold; a free-format record ends at its ncol1-th
// value, at a token that is not a number or at the end of the file.
bool skip_record(text_reader& in, int ncol1)
{
    return take_record(in, ncol1, 0.0, nullptr);
}

}  // namespace

bool read_earlier_block(text_reader& in, int station, earlier_block& block)
{
    earlier_header& header = block.header;
    if (!next_header(in, header)) return false;
    const bool usable = header.nlines1 >= 1 && header.ncol1 >= 4 && header.index == station;
    std::vector<double> vals(static_cast<std::size_t>(std::max(header.ncol1, met_ncol)));
    for (int r = 1; r <= header.nlines1; ++r) {
        if (!read_record(in, header.ncol1, header.mflag, vals)) break;
        if (usable) block.records.append(vals.data());
    }
    return block.records.size() >= 1;
}

bool read_past_earlier_block(text_reader& in, int station, earlier_header& header)
{
    if (!next_header(in, header)) return false;
    const bool usable = header.nlines1 >= 1 && header.ncol1 >= 4 && header.index == station;
    bool kept = false;
    for (int r = 1; r <= header.nlines1; ++r) {
        if (!skip_record(in, header.ncol1)) break;
        kept = kept || usable;
    }
    return kept;
}

}  // namespace zarbet
