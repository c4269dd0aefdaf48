// A table's header cells taken apart into a quantity's name and the unit
// they carry ("Temp (°C)", "temperature in °C", "BP_mbar_Avg", "Temp_F");
// the names themselves are in quantities.cpp.
#include <optional>
#include <utility>

#include "import/quantities.hpp"
#include "import/table_text.hpp"
#include "import/unit_library.hpp"

namespace zarbet::import {

namespace {

// Whether a word after a name is a unit of that name's quantity ("Temp_F"),
// rather than a part of another name.
bool fits(const unit_library& units, std::string_view word, field f)
{
    const field_info& fi = info(f);
    if (fi.target.empty()) return false;
    linear_map m;
    const bool t = is_temperature(f);
    return units.conversion(word, fi.target, t, m) == unit_result::ok ||
           (!fi.also.empty() && units.conversion(word, fi.also, t, m) == unit_result::ok);
}

// A cell cut into the name and the unit it writes.
struct name_and_unit {
    std::string_view name, unit;
};

// A unit in brackets at the end: "Temp (°C)", "pres[hPa]", "wind {m/s}".
std::optional<name_and_unit> bracketed(std::string_view cell)
{
    for (const auto& [open, close] :
         {std::pair{'(', ')'}, std::pair{'[', ']'}, std::pair{'{', '}'}}) {
        const std::size_t a = cell.rfind(open);
        if (a != std::string_view::npos && !cell.empty() && cell.back() == close) {
            return name_and_unit{trimmed(cell.substr(0, a)),
                                 trimmed(cell.substr(a + 1, cell.size() - a - 2))};
        }
    }
    return std::nullopt;
}

// A unit after " in " or ", " ("temperature in °C", "Temp, F"), when what
// comes before is a quantity's name and the unit library knows the unit.
std::optional<name_and_unit> separated(std::string_view cell, const unit_library& units)
{
    for (const std::string_view sep : {std::string_view(" in "), std::string_view(", ")}) {
        const std::size_t a = cell.rfind(sep);
        if (a == std::string_view::npos) continue;
        std::string_view implied;
        const field f = field_of_name(normalized(cell.substr(0, a)), implied);
        if (f != field::unknown && f != field::ignored &&
            units.knows(cell.substr(a + sep.size()), is_temperature(f))) {
            return name_and_unit{trimmed(cell.substr(0, a)), trimmed(cell.substr(a + sep.size()))};
        }
    }
    return std::nullopt;
}

// A name with a logger's statistic after it: "BP_mbar_Avg", "Rain_in_Tot".
// The name without it when that is a quantity's.
bool without_statistic(std::string_view& name, std::string& matched, header_reading& r)
{
    for (const std::string_view stat :
         {"_Avg", "_AVG", "_avg", "_Tot", "_TOT", "_tot", "_Smp", "_smp", "_Mean", "_mean"}) {
        if (name.size() > stat.size() && name.substr(name.size() - stat.size()) == stat) {
            name.remove_suffix(stat.size());
            std::string_view implied;
            matched = normalized(name);
            r.what = field_of_name(matched, implied);
            return r.what != field::unknown;
        }
    }
    return false;
}

// "Temp_F", "Wind_mph", "Pressure_inHg", "precip_in", "wspd_ft/s": a name
// and a unit word after the last '_' or blank.
void with_unit_word(std::string_view name, const unit_library& units, std::string& matched,
                    header_reading& r)
{
    const std::size_t cut = name.find_last_of("_ ");
    if (cut == std::string_view::npos || cut + 1 >= name.size()) return;
    const std::string n = normalized(name.substr(0, cut));
    std::string_view implied;
    const field f = field_of_name(n, implied);
    const std::string_view word = name.substr(cut + 1);
    if (f != field::unknown && fits(units, word, f)) {
        matched = n;
        r.what = f;
        r.unit = std::string(word);
        r.unit_from = "header";
    }
}

header_reading read_header_cell(std::string_view cell, const unit_library& units,
                                std::string& matched)
{
    header_reading r;
    cell = trimmed(cell);
    name_and_unit parts{cell, {}};
    if (const std::optional<name_and_unit> b = bracketed(cell)) parts = *b;
    if (parts.unit.empty()) {
        if (const std::optional<name_and_unit> s = separated(cell, units)) parts = *s;
    }
    std::string_view implied;
    matched = normalized(parts.name);
    r.what = field_of_name(matched, implied);
    if (!parts.unit.empty()) {
        r.unit = std::string(parts.unit);
        r.unit_from = "header";
        if (r.what != field::unknown) return r;
    }
    if (r.what != field::unknown) {
        if (!implied.empty()) {
            r.unit = std::string(implied);
            r.unit_from = "name";
        }
        return r;
    }
    std::string_view name = parts.name;
    if (without_statistic(name, matched, r)) return r;
    with_unit_word(name, units, matched, r);
    return r;
}

}  // namespace

header_reading read_header(std::string_view cell, const unit_library& units)
{
    std::string matched;
    header_reading r = read_header_cell(cell, units, matched);
    r.level_told = r.what == field::air_pressure && says_station_level(matched);
    return r;
}

std::string unit_in_header(std::string_view cell, field f, const unit_library& units)
{
    cell = trimmed(cell);
    if (const std::optional<name_and_unit> b = bracketed(cell)) return std::string(b->unit);
    for (const std::string_view sep :
         {std::string_view(" in "), std::string_view(", "), std::string_view(" - ")}) {
        const std::size_t a = cell.rfind(sep);
        if (a != std::string_view::npos && fits(units, trimmed(cell.substr(a + sep.size())), f)) {
            return std::string(trimmed(cell.substr(a + sep.size())));
        }
    }
    const std::size_t cut = cell.find_last_of("_ ");
    if (cut != std::string_view::npos && fits(units, cell.substr(cut + 1), f)) {
        return std::string(cell.substr(cut + 1));
    }
    return {};
}

}  // namespace zarbet::import
