#include "import/unit_library.hpp"

#include <udunits2.h>

#include <array>
#include <charconv>
#include <cmath>
#include <utility>

#include "common/run_stop.hpp"
#include "common/text.hpp"
#include "import/table_text.hpp"

namespace zarbet::import {

namespace {

// One row of the table: as_written is replaced by as_read. A temperature_only row applies just
// when the caller says the quantity is a temperature, since "C" and "F" are also valid units of
// charge and capacitance.
struct spelling {
    std::string_view as_written;
    std::string_view as_read;
    bool temperature_only;
};

// Spellings of tables, loggers and spreadsheets that the library does not
// know, or knows as another unit.
constexpr std::array spellings{
    spelling{"C", "degC", true},           spelling{"F", "degF", true},
    spelling{"Deg C", "degC", false},      spelling{"deg C", "degC", false},
    spelling{"DegC", "degC", false},       spelling{"deg_C", "degC", false},
    spelling{"degrees C", "degC", false},  spelling{"Degrees C", "degC", false},
    spelling{"degree C", "degC", false},   spelling{"celsius", "degC", false},
    spelling{"Celsius", "degC", false},    spelling{"Deg F", "degF", false},
    spelling{"deg F", "degF", false},      spelling{"DegF", "degF", false},
    spelling{"deg_F", "degF", false},      spelling{"degrees F", "degF", false},
    spelling{"Degrees F", "degF", false},  spelling{"fahrenheit", "degF", false},
    spelling{"Fahrenheit", "degF", false}, spelling{"mph", "mile/hour", false},
    spelling{"MPH", "mile/hour", false},   spelling{"kph", "km/hour", false},
    spelling{"kmh", "km/hour", false},     spelling{"kmph", "km/hour", false},
    spelling{"mps", "m/s", false},         spelling{"m/sec", "m/s", false},
    spelling{"fps", "ft/s", false},        spelling{"knots", "knot", false},
    spelling{"mb", "mbar", false},  // the library's millibarn
    spelling{"MB", "mbar", false},         spelling{"mBar", "mbar", false},
    spelling{"inHg", "inch_Hg", false},    spelling{"inches", "inch", false},
    spelling{"deg", "degree", false},      spelling{"Deg", "degree", false},
    spelling{"okta", "0.125", false},      spelling{"oktas", "0.125", false},
    spelling{"octas", "0.125", false},     spelling{"eighths", "0.125", false},
    spelling{"tenths", "0.1", false},      spelling{"fraction", "1", false},
    spelling{"ly", "langley", false},      spelling{"kWh/m2", "kW.h/m2", false},
    spelling{"Wm-2", "W m-2", false},
};

}  // namespace

// Owns the library's unit system; s stays null when the database could not be read, and then there
// is nothing to free.
struct unit_library::system {
    ut_system* s = nullptr;
    ~system()
    {
        if (s != nullptr) ut_free_system(s);
    }
};

namespace {

struct unit_deleter {
    void operator()(ut_unit* u) const noexcept { ut_free(u); }
};
using unit_ptr = std::unique_ptr<ut_unit, unit_deleter>;

struct converter_deleter {
    void operator()(cv_converter* c) const noexcept { cv_free(c); }
};
using converter_ptr = std::unique_ptr<cv_converter, converter_deleter>;

// Unit words in their own case, for a text written in another ("w/m²",
// "HPA", "KM/H"): each run of letters is looked up without its case. No
// two of them differ in case alone, so the lookup is never ambiguous.
constexpr std::string_view canonical_words[] = {
    "W",    "kW",    "Wh",  "kWh",  "J",    "kJ",      "MJ",   "m",     "cm",  "mm",     "km",
    "mi",   "ft",    "in",  "inch", "inHg", "mmHg",    "s",    "h",     "hr",  "min",    "d",
    "Pa",   "hPa",   "kPa", "mbar", "bar",  "K",       "degC", "degF",  "deg", "degree", "degrees",
    "knot", "knots", "kt",  "mph",  "kph",  "percent", "okta", "oktas", "ly",  "C",      "F",
};

bool is_letter(char c) noexcept
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

std::string case_fixed(std::string_view text)
{
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        if (!is_letter(text[i])) {
            out.push_back(text[i++]);
            continue;
        }
        std::size_t e = i;
        while (e < text.size() && is_letter(text[e])) ++e;
        const std::string_view word = text.substr(i, e - i);
        std::string_view fixed = word;
        for (const std::string_view w : canonical_words) {
            if (same_letters(w, word)) fixed = w;
        }
        out.append(fixed);
        i = e;
    }
    return out;
}

// A number before a unit ("0.1 degC", "10*mm") or a divisor after it
// ("degC/10"): factor is what a value in text is in units of the rest.
std::string_view without_factor(std::string_view text, double& factor)
{
    factor = 1.0;
    text = trimmed(text);
    double f = 0.0;
    const auto lead = std::from_chars(text.data(), text.data() + text.size(), f);
    if (lead.ec == std::errc() && lead.ptr != text.data() + text.size() &&
        (*lead.ptr == ' ' || *lead.ptr == '*') && f > 0.0 && std::isfinite(f)) {
        std::string_view rest = text.substr(static_cast<std::size_t>(lead.ptr - text.data()) + 1);
        rest = without_leading_spaces(rest);
        if (!rest.empty()) {
            factor = f;
            return rest;
        }
    }
    const std::size_t slash = text.rfind('/');
    if (slash != std::string_view::npos && slash > 0) {
        const std::string_view d = text.substr(slash + 1);
        const auto r = std::from_chars(d.data(), d.data() + d.size(), f);
        if (!d.empty() && r.ec == std::errc() && r.ptr == d.data() + d.size() && f > 0.0 &&
            std::isfinite(f)) {
            factor = 1.0 / f;
            return text.substr(0, slash);
        }
    }
    return text;
}

unit_ptr parse_plain(ut_system* s, std::string_view text, bool temperature)
{
    const std::string t = unit_library::respelled(text, temperature);
    if (t.empty()) return nullptr;
    unit_ptr u(ut_parse(s, t.c_str(), UT_UTF8));
    if (u) return u;
    // Written in another case: the spelling table and the library's own
    // words, each without its case.
    std::string again = unit_library::respelled(case_fixed(text), temperature);
    for (const spelling& sp : spellings) {
        if (sp.as_written.size() > 1 && same_letters(sp.as_written, text)) {
            again = std::string(sp.as_read);
        }
    }
    if (again == t) return nullptr;
    return unit_ptr(ut_parse(s, again.c_str(), UT_UTF8));
}

// The unit of text without its factor, which the caller applies: the
// library would scale an offset unit about its zero (0.1 degC is then a
// tenth of a kelvin above absolute zero, and 259 becomes -247.25 degC).
unit_ptr parse(ut_system* s, std::string_view text, bool temperature, double& factor)
{
    const std::string_view rest = without_factor(text, factor);
    if (rest.size() != text.size()) {
        if (unit_ptr u = parse_plain(s, rest, temperature)) return u;
        factor = 1.0;
    }
    return parse_plain(s, text, temperature);
}

}  // namespace

unit_library::unit_library() : sys_(std::make_unique<system>())
{
    // The library writes its own messages to standard error; the callers
    // say what went wrong.
    ut_set_error_message_handler(ut_ignore);
    // With a null path the library looks for the file named in UDUNITS2_XML_PATH, then for its
    // built-in default.
    sys_->s = ut_read_xml(nullptr);
    if (sys_->s == nullptr) {
        stop_with_error(
            "cannot read the unit database of the UDUNITS-2 library (install its data, "
            "Debian's libudunits2-data, or name the file in UDUNITS2_XML_PATH)");
    }
}

// Defined here, where system is a complete type, because the unique_ptr has to delete it.
unit_library::~unit_library() = default;

std::string unit_library::respelled(std::string_view text, bool temperature)
{
    text = trimmed(text);
    for (const spelling& s : spellings) {
        if (s.as_written == text && (temperature || !s.temperature_only)) {
            return std::string(s.as_read);
        }
    }
    return std::string(text);
}

bool unit_library::knows(std::string_view text, bool temperature) const
{
    double factor = 1.0;
    return parse(sys_->s, text, temperature, factor) != nullptr;
}

unit_result unit_library::conversion(std::string_view text, std::string_view target,
                                     bool temperature, linear_map& map) const
{
    double factor = 1.0;
    const unit_ptr from = parse(sys_->s, text, temperature, factor);
    if (!from) return unit_result::unknown;
    const unit_ptr to(ut_parse(sys_->s, std::string(target).c_str(), UT_UTF8));
    if (!to || ut_are_convertible(from.get(), to.get()) == 0) return unit_result::other_dimension;
    const converter_ptr cv(ut_get_converter(from.get(), to.get()));
    if (!cv) return unit_result::other_dimension;
    const double y0 = cv_convert_double(cv.get(), 0.0);
    const double y1 = cv_convert_double(cv.get(), 1.0);
    map = {y1 - y0, y0};
    // Only affine conversions are taken (a logarithmic unit is not one).
    const double y10 = cv_convert_double(cv.get(), 10.0);
    if (!std::isfinite(y10) || std::fabs(map(10.0) - y10) > 1e-9 * (1.0 + std::fabs(y10))) {
        return unit_result::other_dimension;
    }
    // Scale, then the unit's own conversion with its offset.
    map.scale *= factor;
    return unit_result::ok;
}

}  // namespace zarbet::import
