/*
 * Cuts table lines into cells and reads the cells as numbers. split_fields yields views into the
 * line or, for quoted fields, into the caller's scratch, so both must outlive the fields.
 * read_cell sorts a cell into missing, number or text under a number_rules; add_missing fills such
 * rules with the help of read_cell, and common_delimiter tries split_fields on two lines.
 */
#include "import/table_text.hpp"

#include <array>
#include <charconv>
#include <cmath>

namespace zarbet::import {

namespace {

constexpr std::array<std::string_view, 8> missing_words{"NA",   "NaN",  "NAN", "nan",
                                                        "null", "NULL", "N/A", "#N/A"};

}  // namespace

void split_fields(std::string_view line, char delimiter, std::vector<std::string_view>& fields,
                  std::string& scratch)
{
    fields.clear();
    scratch.clear();
    // Unquoting never lengthens the text, so this one reservation is enough and no push_back moves
    // the buffer under earlier views.
    scratch.reserve(line.size());  // views into scratch stay valid
    std::size_t i = 0;
    const std::size_t n = line.size();
    const auto at_delimiter = [&](std::size_t k) {
        return delimiter == blank_delimiter ? is_blank(line[k]) : line[k] == delimiter;
    };
    if (delimiter == blank_delimiter) {
        while (i < n && is_blank(line[i])) ++i;
        if (i == n) return;
    }
    for (;;) {
        while (i < n && is_blank(line[i]) && !at_delimiter(i)) ++i;
        if (i < n && line[i] == '"') {
            // A quoted field: up to the closing quote, "" is one quote.
            const std::size_t start = scratch.size();
            ++i;
            while (i < n) {
                if (line[i] == '"') {
                    if (i + 1 < n && line[i + 1] == '"') {
                        scratch.push_back('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                scratch.push_back(line[i++]);
            }
            fields.emplace_back(scratch.data() + start, scratch.size() - start);
            while (i < n && !at_delimiter(i)) ++i;  // text after the closing quote is dropped
        } else {
            const std::size_t start = i;
            while (i < n && !at_delimiter(i)) ++i;
            fields.push_back(trimmed(line.substr(start, i - start)));
        }
        if (i >= n) break;
        // past the delimiter (a run of them in blank mode)
        ++i;
        // "a," gives "a" and an empty field, so the row keeps its column count; in blank mode
        // trailing blanks add no field.
        if (delimiter != blank_delimiter && i >= n) {
            fields.emplace_back();  // an empty last field
            break;
        }
        if (delimiter == blank_delimiter) {
            while (i < n && is_blank(line[i])) ++i;
            if (i >= n) break;
        }
    }
}

void add_missing(number_rules& rules, std::string_view word)
{
    rules.missing_words.emplace_back(word);
    double v = 0.0;
    bool comma = false;
    // The default rules expect a decimal point, whatever the table uses: "-999" is also kept as a
    // number, "NA" only as a word.
    if (read_cell(word, number_rules{}, v, comma) == cell_value::number) {
        rules.missing_numbers.push_back(v);
    }
}

cell_value read_cell(std::string_view cell, const number_rules& rules, double& value,
                     bool& comma_seen)
{
    cell = trimmed(cell);
    if (cell.empty()) return cell_value::missing;
    for (const std::string_view w : missing_words) {
        if (cell == w) return cell_value::missing;
    }
    for (const std::string& w : rules.missing_words) {
        if (cell == w) return cell_value::missing;
    }
    if (cell.front() == '+') cell.remove_prefix(1);
    char buf[64];
    std::string_view text = cell;
    if (rules.decimal_comma) {
        const std::size_t comma = cell.find(',');
        // from_chars knows only the point, so the comma is swapped in a copy. Only the first one
        // is: "1,234,5" becomes "1.234,5" and ends as text.
        if (comma != std::string_view::npos && cell.size() < sizeof buf) {
            cell.copy(buf, cell.size());
            buf[comma] = '.';
            text = std::string_view(buf, cell.size());
            comma_seen = true;
        }
    }
    const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole cell must be one finite number, so "12abc" and "inf" are text. value may have been
    // written even so, and also for a missing number; it counts only when the result is number.
    if (r.ec != std::errc() || r.ptr != text.data() + text.size() || !std::isfinite(value)) {
        return cell_value::text;
    }
    for (const double m : rules.missing_numbers) {
        if (value == m) return cell_value::missing;
    }
    return cell_value::number;
}

char common_delimiter(std::string_view header, std::string_view data)
{
    std::vector<std::string_view> a, b;
    std::string sa, sb;
    // Blanks come last because stamps and names hold them: "Obs time,Wind" over "2020-01-01
    // 00:00,3" splits two and two at blanks as well as at the comma, and the comma must win.
    for (const char d : {'\t', ';', ',', blank_delimiter}) {
        split_fields(header, d, a, sa);
        split_fields(data, d, b, sb);
        if (a.size() >= 2 && a.size() == b.size()) return d;
    }
    return '\0';
}

}  // namespace zarbet::import
