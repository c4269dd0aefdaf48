// What a unit word means, however it is spelt: the physical unit it names.
// The advice on an unknown unit word offers only a word of the same unit
// (never 'EDCS_UNITS_PASCAL' for hectopascals, which would divide the values
// by 100), and the check of a whole column names the word that would bring
// its values into range. Data and lookups only.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

#include "metadata/unit_table.hpp"

namespace zarbet {

// Two units can be scaled into each other only when they share a dimension;
// words_agree_with_their_units below rejects a table word whose unit has another dimension than
// the unit it converts to. Since speed covers both winds and rates, the dimension alone cannot
// tell a wind word from a precipitation word.
enum class unit_dimension : unsigned char {
    pressure,
    temperature,
    speed,  // wind speed and precipitation rate alike
    length,
    time,
    density,
    ratio,
};

// The value of an enumerator is the index of its row in named_units, so both lists must keep the
// same order. A new unit needs an enumerator and a row at the same position.
enum class physical_unit : unsigned char {
    millibar,  // a hectopascal
    pascal,
    kilopascal,
    inch_of_mercury,
    mm_of_mercury,
    celsius,
    fahrenheit,
    kelvin,
    metre_per_second,
    foot_per_second,
    km_per_hour,
    knot,
    mile_per_hour,
    mm_per_hour,
    metre_per_hour,
    foot_per_hour,
    inch_per_hour,
    millimetre,
    centimetre,
    metre,
    kilometre,
    foot,
    inch,
    mile,
    g_per_cm3,
    kg_per_m3,
    lb_per_ft3,
    hour,
    minute,
    day,
    second,
    percent,
    fraction,
};

// Dividing the factors of two units of one dimension gives the number that converts between them:
// feet to kilometres is 0.3048 / 1000 = 0.0003048.
struct named_unit {
    physical_unit unit;
    std::string_view name;  // as messages say it
    unit_dimension dim;
    // The unit in the dimension's base unit (Pa, m/s, m, s, kg/m3, 1); 0 for
    // temperatures, whose scales differ by more than a factor.
    double factor;
};

// Built in a lambda so that the short aliases stay local to it; std::array deduces its length from
// the rows.
inline constexpr auto named_units = [] {
    using u = physical_unit;
    using d = unit_dimension;
    // Factors that follow from a definition are written as quotients: a knot is 1852 m in 3600 s,
    // about 0.5144 m/s, and a millimetre per hour is 0.001 m in 3600 s.
    return std::array{
        named_unit{u::millibar, "millibars", d::pressure, 100.0},
        named_unit{u::pascal, "pascals", d::pressure, 1.0},
        named_unit{u::kilopascal, "kilopascals", d::pressure, 1000.0},
        named_unit{u::inch_of_mercury, "inches of mercury", d::pressure, 3386.389},
        named_unit{u::mm_of_mercury, "millimetres of mercury", d::pressure, 133.322},
        named_unit{u::celsius, "degrees Celsius", d::temperature, 0.0},
        named_unit{u::fahrenheit, "degrees Fahrenheit", d::temperature, 0.0},
        named_unit{u::kelvin, "kelvin", d::temperature, 0.0},
        named_unit{u::metre_per_second, "metres per second", d::speed, 1.0},
        named_unit{u::foot_per_second, "feet per second", d::speed, 0.3048},
        named_unit{u::km_per_hour, "kilometres per hour", d::speed, 1.0 / 3.6},
        named_unit{u::knot, "knots", d::speed, 1852.0 / 3600.0},
        named_unit{u::mile_per_hour, "miles per hour", d::speed, 0.44704},
        named_unit{u::mm_per_hour, "millimetres per hour", d::speed, 0.001 / 3600.0},
        named_unit{u::metre_per_hour, "metres per hour", d::speed, 1.0 / 3600.0},
        named_unit{u::foot_per_hour, "feet per hour", d::speed, 0.3048 / 3600.0},
        named_unit{u::inch_per_hour, "inches per hour", d::speed, 0.0254 / 3600.0},
        named_unit{u::millimetre, "millimetres", d::length, 0.001},
        named_unit{u::centimetre, "centimetres", d::length, 0.01},
        named_unit{u::metre, "metres", d::length, 1.0},
        named_unit{u::kilometre, "kilometres", d::length, 1000.0},
        named_unit{u::foot, "feet", d::length, 0.3048},
        named_unit{u::inch, "inches", d::length, 0.0254},
        named_unit{u::mile, "miles", d::length, 1609.344},
        named_unit{u::g_per_cm3, "grams per cubic centimetre", d::density, 1000.0},
        named_unit{u::kg_per_m3, "kilograms per cubic metre", d::density, 1.0},
        named_unit{u::lb_per_ft3, "pounds per cubic foot", d::density, 16.018463},
        named_unit{u::hour, "hours", d::time, 3600.0},
        named_unit{u::minute, "minutes", d::time, 60.0},
        named_unit{u::day, "days", d::time, 86400.0},
        named_unit{u::second, "seconds", d::time, 1.0},
        named_unit{u::percent, "percent", d::ratio, 0.01},
        named_unit{u::fraction, "a fraction", d::ratio, 1.0},
    };
}();

// Indexes without a search or a range check, relying on the row order that the static_assert at
// the end of the file verifies. The reference is to a constant with static storage, so it may be
// kept.
[[nodiscard]] constexpr const named_unit& unit_named(physical_unit u) noexcept
{
    return named_units[static_cast<std::size_t>(u)];
}

// Spellings of each unit, as normalised_unit leaves them: upper case,
// without the EDCS_UNITS_ prefix, letters and digits only, "METRE" as
// "METER", "/" as "PER" and "%" as "PERCENT".
struct unit_spelling {
    // Compared character by character with normalised text, so it must already be in that form: an
    // entry with a lower-case letter, an underscore or "METRE" could never match.
    std::string_view text;
    physical_unit unit;
};

// Normalising does not strip a plural, so singular and plural each need an entry. Upper-casing
// merges spellings that differ only by case, so one text can stand for one unit only: "M" is the
// metre, and "MS" is metres per second.
inline constexpr auto unit_spellings = [] {
    using u = physical_unit;
    using s = unit_spelling;
    return std::array{
        s{"MILLIBAR", u::millibar},
        s{"MILLIBARS", u::millibar},
        s{"MBAR", u::millibar},
        s{"MB", u::millibar},
        s{"HECTOPASCAL", u::millibar},
        s{"HECTOPASCALS", u::millibar},
        s{"HPA", u::millibar},
        s{"PASCAL", u::pascal},
        s{"PASCALS", u::pascal},
        s{"PA", u::pascal},
        s{"KILOPASCAL", u::kilopascal},
        s{"KILOPASCALS", u::kilopascal},
        s{"KPA", u::kilopascal},
        s{"INHG", u::inch_of_mercury},
        s{"INCHOFMERCURY", u::inch_of_mercury},
        s{"INCHESOFMERCURY", u::inch_of_mercury},
        s{"MMHG", u::mm_of_mercury},
        s{"MILLIMETEROFMERCURY", u::mm_of_mercury},
        s{"MILLIMETERSOFMERCURY", u::mm_of_mercury},
        s{"TORR", u::mm_of_mercury},
        s{"DEGREECELSIUS", u::celsius},
        s{"DEGREESCELSIUS", u::celsius},
        s{"CELSIUS", u::celsius},
        s{"DEGC", u::celsius},
        s{"C", u::celsius},
        s{"DEGREEFAHRENHEIT", u::fahrenheit},
        s{"DEGREESFAHRENHEIT", u::fahrenheit},
        s{"FAHRENHEIT", u::fahrenheit},
        s{"DEGF", u::fahrenheit},
        s{"F", u::fahrenheit},
        s{"KELVIN", u::kelvin},
        s{"KELVINS", u::kelvin},
        s{"DEGREEKELVIN", u::kelvin},
        s{"DEGREESKELVIN", u::kelvin},
        s{"K", u::kelvin},
        s{"METERPERSECOND", u::metre_per_second},
        s{"METERSPERSECOND", u::metre_per_second},
        s{"MPERS", u::metre_per_second},
        s{"MS", u::metre_per_second},
        s{"MPS", u::metre_per_second},
        s{"FOOTPERSECOND", u::foot_per_second},
        s{"FEETPERSECOND", u::foot_per_second},
        s{"FTPERS", u::foot_per_second},
        s{"FPS", u::foot_per_second},
        s{"KILOMETERPERHOUR", u::km_per_hour},
        s{"KILOMETERSPERHOUR", u::km_per_hour},
        s{"KMPERH", u::km_per_hour},
        s{"KMH", u::km_per_hour},
        s{"KPH", u::km_per_hour},
        s{"KNOT", u::knot},
        s{"KNOTS", u::knot},
        s{"KT", u::knot},
        s{"KTS", u::knot},
        s{"MILEPERHOUR", u::mile_per_hour},
        s{"MILESPERHOUR", u::mile_per_hour},
        s{"MPH", u::mile_per_hour},
        s{"MILLIMETERPERHOUR", u::mm_per_hour},
        s{"MILLIMETERSPERHOUR", u::mm_per_hour},
        s{"MMPERH", u::mm_per_hour},
        s{"MMPERHR", u::mm_per_hour},
        s{"MMH", u::mm_per_hour},
        s{"METERPERHOUR", u::metre_per_hour},
        s{"METERSPERHOUR", u::metre_per_hour},
        s{"MPERH", u::metre_per_hour},
        s{"FOOTPERHOUR", u::foot_per_hour},
        s{"FEETPERHOUR", u::foot_per_hour},
        s{"FTPERH", u::foot_per_hour},
        s{"INCHPERHOUR", u::inch_per_hour},
        s{"INCHESPERHOUR", u::inch_per_hour},
        s{"INPERH", u::inch_per_hour},
        s{"INPERHR", u::inch_per_hour},
        s{"IPH", u::inch_per_hour},
        s{"MILLIMETER", u::millimetre},
        s{"MILLIMETERS", u::millimetre},
        s{"MM", u::millimetre},
        s{"CENTIMETER", u::centimetre},
        s{"CENTIMETERS", u::centimetre},
        s{"CM", u::centimetre},
        s{"METER", u::metre},
        s{"METERS", u::metre},
        s{"M", u::metre},
        s{"KILOMETER", u::kilometre},
        s{"KILOMETERS", u::kilometre},
        s{"KM", u::kilometre},
        s{"FOOT", u::foot},
        s{"FEET", u::foot},
        s{"FT", u::foot},
        s{"INCH", u::inch},
        s{"INCHES", u::inch},
        s{"IN", u::inch},
        s{"MILE", u::mile},
        s{"MILES", u::mile},
        s{"MI", u::mile},
        s{"STATUTEMILE", u::mile},
        s{"STATUTEMILES", u::mile},
        s{"GRAMPERCUBICCENTIMETER", u::g_per_cm3},
        s{"GRAMSPERCUBICCENTIMETER", u::g_per_cm3},
        s{"GPERCM3", u::g_per_cm3},
        s{"KILOGRAMPERCUBICMETER", u::kg_per_m3},
        s{"KILOGRAMSPERCUBICMETER", u::kg_per_m3},
        s{"KGPERM3", u::kg_per_m3},
        s{"POUNDPERCUBICFOOT", u::lb_per_ft3},
        s{"POUNDSPERCUBICFOOT", u::lb_per_ft3},
        s{"LBPERFT3", u::lb_per_ft3},
        s{"HOUR", u::hour},
        s{"HOURS", u::hour},
        s{"HR", u::hour},
        s{"H", u::hour},
        s{"MINUTE", u::minute},
        s{"MINUTES", u::minute},
        s{"MIN", u::minute},
        s{"DAY", u::day},
        s{"DAYS", u::day},
        s{"D", u::day},
        s{"SECOND", u::second},
        s{"SECONDS", u::second},
        s{"SEC", u::second},
        s{"S", u::second},
        s{"PERCENT", u::percent},
        s{"PCT", u::percent},
        s{"FRACTION", u::fraction},
    };
}();

// A word in the form of the spellings above.
struct normalised_unit {
    // A fixed buffer lets the work run at compile time and without allocation. The longest
    // spelling in the table, "GRAMSPERCUBICCENTIMETER", has 23 characters, so a word that does not
    // fit in 48 cannot be a known one.
    std::array<char, 48> c{};
    std::size_t n = 0;
    // Once set, the buffer holds only the beginning of the word, so check this before using
    // view().
    bool overflow = false;
    // Stops at the first character that does not fit, which can leave just a part of s, such as
    // "PERC" of "PERCENT", in the buffer.
    constexpr void add(std::string_view s) noexcept
    {
        for (const char ch : s) {
            if (n == c.size()) {
                overflow = true;
                return;
            }
            c[n++] = ch;
        }
    }
    // The view points into this object, so the object must be kept in a variable for as long as
    // the view is used.
    [[nodiscard]] constexpr std::string_view view() const noexcept { return {c.data(), n}; }
};

// Works in two passes: the first strips the prefix, folds case and drops punctuation, the second
// respells metre. "EDCS_UNITS_Metres/Second" becomes "METRESPERSECOND" and then "METERSPERSECOND",
// which the spellings list.
[[nodiscard]] constexpr normalised_unit normalise_unit(std::string_view word) noexcept
{
    // The prefix has to go before the character pass, which drops underscores and would turn it
    // into "EDCSUNITS" at the front of the word.
    constexpr std::string_view prefix = "EDCS_UNITS_";
    // The length test keeps word[i] in range. A word that is the prefix alone ends up empty, and
    // unit_meant then finds no unit.
    if (word.size() >= prefix.size()) {
        bool same = true;
        for (std::size_t i = 0; i < prefix.size(); ++i) {
            // In ASCII a lower-case letter lies 32 above its capital. The folding is done by hand
            // because std::toupper cannot be used in a constant expression.
            const char ch =
                word[i] >= 'a' && word[i] <= 'z' ? static_cast<char>(word[i] - 32) : word[i];
            same = same && ch == prefix[i];
        }
        if (same) word.remove_prefix(prefix.size());
    }
    normalised_unit out;
    // Characters that no branch names, such as underscores, spaces, dots and hyphens, are dropped.
    // A degree sign goes too, so one written before "C" leaves just "C".
    for (const char ch : word) {
        if (ch >= 'a' && ch <= 'z') {
            const char up = static_cast<char>(ch - 32);
            // The view of a single local character is enough, since add copies it before
            // returning.
            out.add(std::string_view(&up, 1));
        } else if ((ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9')) {
            out.add(std::string_view(&ch, 1));
        } else if (ch == '/') {
            // The slash is spelt out so that "mm/h" becomes "MMPERH" and stays distinct from
            // "mmh", which becomes "MMH"; each has its own entry.
            out.add("PER");
        } else if (ch == '%') {
            out.add("PERCENT");
        }
    }
    // The British spelling of metre.
    normalised_unit metre;
    // The view refers to out, so the respelt text goes into a second buffer instead of overwriting
    // the one being read.
    const std::string_view v = out.view();
    for (std::size_t i = 0; i < v.size(); ++i) {
        // The text is in capitals and free of separators by now, so one comparison also finds the
        // metre inside "KILOMETRE" or "MILLIMETRES". Near the end substr returns fewer than five
        // characters, which simply do not match.
        if (v.substr(i, 5) == "METRE") {
            metre.add("METER");
            // Four here and one from the loop step over the five letters: in "KILOMETRE" the match
            // at 4 moves i to 8, and the loop then ends at 9.
            i += 4;
        } else {
            metre.add(v.substr(i, 1));
        }
    }
    // Both spellings have five letters, so a word cut to 48 characters in the first pass fits
    // exactly in the second. Without carrying the flag over, the cut word would pass for a whole
    // one.
    metre.overflow = out.overflow || metre.overflow;
    return metre;
}

// The unit a word names, when its spelling is one of the table's.
[[nodiscard]] constexpr std::optional<physical_unit> unit_meant(std::string_view word) noexcept
{
    // Kept in a variable because the comparisons below use a view into it.
    const normalised_unit w = normalise_unit(word);
    if (w.overflow || w.n == 0) return std::nullopt;
    // Only an exact match counts, and the first one wins. A near miss such as "DEGREESC" gives no
    // unit rather than a guess.
    for (const unit_spelling& s : unit_spellings) {
        if (s.text == w.view()) return s.unit;
    }
    return std::nullopt;
}

// The unit of a table unit; none for a period, which is never converted.
[[nodiscard]] constexpr std::optional<physical_unit> unit_of(table_unit t) noexcept
{
    using u = physical_unit;
    // There is no default label, so a compiler that warns about unhandled enumerators can point
    // out a table unit added without a case here.
    switch (t) {
        case table_unit::celsius:
        // A difference has the size of a Celsius degree but no zero point: 9 degrees Fahrenheit
        // are 5 Celsius degrees as a difference, but about -12.8 as a temperature. The result here
        // loses that distinction, so a conversion must be chosen by the table unit.
        case table_unit::celsius_difference:
            return u::celsius;
        case table_unit::kelvin:
            return u::kelvin;
        case table_unit::recorded:
            return std::nullopt;
        case table_unit::metre_per_second:
            return u::metre_per_second;
        case table_unit::mm_per_hour:
            return u::mm_per_hour;
        case table_unit::millimetre:
            return u::millimetre;
        case table_unit::metre:
            return u::metre;
        case table_unit::kilometre:
            return u::kilometre;
        case table_unit::g_per_cm3:
            return u::g_per_cm3;
        case table_unit::millibar:
            return u::millibar;
    }
    return std::nullopt;
}

// Words of the unit a column is read in without a unit word, beyond the
// group's own: known words that set no code, since the column is read in
// that unit anyway.
struct table_unit_word {
    table_unit unit;
    std::string_view word;
};

// These are whole words as written in the metadata, prefix included, not normalised spellings.
// Celsius needs a row for each of its two table units because names_table_unit compares the table
// unit, not the physical one.
inline constexpr auto table_unit_words = [] {
    using t = table_unit;
    using w = table_unit_word;
    return std::array{
        w{t::celsius, "EDCS_UNITS_DEGREES_CELSIUS"},
        w{t::celsius_difference, "EDCS_UNITS_DEGREES_CELSIUS"},
        w{t::kelvin, "EDCS_UNITS_KELVINS"},
        w{t::metre_per_second, "EDCS_UNITS_METER_PER_SECOND"},
        w{t::mm_per_hour, "EDCS_UNITS_MILLIMETER_PER_HOUR"},
        w{t::millimetre, "EDCS_UNITS_MILLIMETER"},
        w{t::millimetre, "EDCS_UNITS_MILLIMETERS"},
        w{t::metre, "EDCS_UNITS_METER"},
        w{t::metre, "EDCS_UNITS_METERS"},
        w{t::kilometre, "EDCS_UNITS_KILOMETER"},
        w{t::kilometre, "EDCS_UNITS_KILOMETERS"},
        w{t::g_per_cm3, "EDCS_UNITS_GRAMS_PER_CUBIC_CENTIMETER"},
        w{t::g_per_cm3, "EDCS_UNITS_GRAM_PER_CUBIC_CENTIMETER"},
        w{t::millibar, "EDCS_UNITS_MILLIBAR"},
        w{t::millibar, "EDCS_UNITS_MILLIBARS"},
        w{t::millibar, "EDCS_UNITS_HECTOPASCAL"},
        w{t::millibar, "EDCS_UNITS_HECTOPASCALS"},
    };
}();

// Whether word names the table unit t itself.
[[nodiscard]] constexpr bool names_table_unit(table_unit t, std::string_view word) noexcept
{
    for (const table_unit_word& w : table_unit_words) {
        // The match is exact, case included: "edcs_units_meter" is not found here, although
        // unit_meant reads it as the metre.
        if (w.unit == t && w.word == word) return true;
    }
    return false;
}

namespace unit_meaning_detail {

// Compares two positive factors to within a thousandth of the larger, so that a rounded constant
// is accepted: 0.5144 passes for 1852 / 3600, while 0.3 does not pass for 0.3048.
[[nodiscard]] constexpr bool near(double a, double b) noexcept
{
    const double d = a > b ? a - b : b - a;
    return d <= 1e-3 * (a > b ? a : b);
}

// Every word of the tables names a unit; a word converts by what it names,
// and a word of the table unit itself converts by nothing.
[[nodiscard]] constexpr bool words_agree_with_their_units() noexcept
{
    for (const unit_word& w : unit_words) {
        // The unit is worked out twice, from the spelling of the word and from the table's target,
        // so that a slip in either table shows up as a disagreement.
        const auto meant = unit_meant(w.word);
        const auto to = unit_of(w.to);
        // Periods are handled first because unit_of gives no unit for table_unit::recorded, which
        // the test for a missing target below would reject. They only have to name a time.
        if (w.group == unit_group::period) {
            if (!meant || unit_named(*meant).dim != unit_dimension::time) return false;
            continue;
        }
        // Also guards the dereferences that follow.
        if (!meant || !to) return false;
        const named_unit& from = unit_named(*meant);
        const named_unit& into = unit_named(*to);
        if (from.dim != into.dim) return false;
        // A conversion here would change values that are already in the target unit.
        if (*meant == *to && w.conversion.form != conversion_form::none) return false;
        // Leaving values of another unit unconverted is an error, except for temperatures: a
        // difference of 3 kelvin is a difference of 3 degrees Celsius, although the two units
        // differ by name.
        if (w.conversion.form == conversion_form::none && *meant != *to &&
            from.dim != unit_dimension::temperature) {
            return false;
        }
        // The constant must be the quotient of the factors, as in 1 / 3.6, about 0.2778, from
        // kilometres per hour to metres per second. Temperatures have factor 0, so a temperature
        // word of this form would divide by zero and fail to compile.
        if (w.conversion.form == conversion_form::scale &&
            !near(w.conversion.k, from.factor / into.factor)) {
            return false;
        }
    }
    for (const table_unit_word& w : table_unit_words) {
        // Compares two optionals, so a word missing from the spellings, which yields an empty one,
        // does not pass for a unit.
        if (unit_meant(w.word) != unit_of(w.unit)) return false;
    }
    // Confirms the order that unit_named depends on when it uses the enumerator as an index.
    for (std::size_t i = 0; i < named_units.size(); ++i) {
        if (static_cast<std::size_t>(named_units[i].unit) != i) return false;
    }
    return true;
}
// Evaluated at compile time, so a row that contradicts another table stops the build and nothing
// is checked at run time.
static_assert(words_agree_with_their_units());

}  // namespace unit_meaning_detail

}  // namespace zarbet
