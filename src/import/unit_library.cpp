/*
 * Turns unit texts into linear maps by way of the UDUNITS-2 library. Each user text passes through
 * respelled and then the library's parser, both in knows and in conversion; the target of a
 * conversion goes to the parser as it stands. conversion samples the library's converter at two
 * points to get scale and offset, and at a third to test them. The unit system read by the
 * constructor is shared by all these calls and lives as long as the object, while units and
 * converters are freed at the end of each call.
 */
#include "import/unit_library.hpp"

#include <udunits2.h>

#include <array>
#include <cmath>
#include <utility>

#include "common/run_stop.hpp"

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

// Null means an unknown unit. A text that is empty after trimming counts as unknown and never
// reaches the library.
unit_ptr parse(ut_system* s, std::string_view text, bool temperature)
{
    const std::string t = unit_library::respelled(text, temperature);
    if (t.empty()) return nullptr;
    return unit_ptr(ut_parse(s, t.c_str(), UT_UTF8));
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
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    // The match is on the whole text, case included: "mph" and "MPH" are respelled, "Mph" passes
    // through unchanged.
    for (const spelling& s : spellings) {
        if (s.as_written == text && (temperature || !s.temperature_only)) {
            return std::string(s.as_read);
        }
    }
    return std::string(text);
}

bool unit_library::knows(std::string_view text, bool temperature) const
{
    return parse(sys_->s, text, temperature) != nullptr;
}

unit_result unit_library::conversion(std::string_view text, std::string_view target,
                                     bool temperature, linear_map& map) const
{
    const unit_ptr from = parse(sys_->s, text, temperature);
    if (!from) return unit_result::unknown;
    const unit_ptr to(ut_parse(sys_->s, std::string(target).c_str(), UT_UTF8));
    // A target that does not parse gives the same result as one of another dimension; unknown is
    // kept for the user's text.
    if (!to || ut_are_convertible(from.get(), to.get()) == 0) return unit_result::other_dimension;
    const converter_ptr cv(ut_get_converter(from.get(), to.get()));
    if (!cv) return unit_result::other_dimension;
    const double y0 = cv_convert_double(cv.get(), 0.0);
    const double y1 = cv_convert_double(cv.get(), 1.0);
    // From degC to degF, 0 gives 32 and 1 gives 33.8, so scale is 1.8 and offset 32. The map is
    // filled before the test below, so it counts only when ok is returned.
    map = {y1 - y0, y0};
    // Only affine conversions are taken (a logarithmic unit is not one).
    const double y10 = cv_convert_double(cv.get(), 10.0);
    // In that example the map predicts 50 at 10, and the library's answer may differ by about
    // 5e-8. The tolerance grows with the size of the value, to leave room for rounding.
    if (!std::isfinite(y10) || std::fabs(map(10.0) - y10) > 1e-9 * (1.0 + std::fabs(y10))) {
        return unit_result::other_dimension;
    }
    return unit_result::ok;
}

}  // namespace zarbet::import
