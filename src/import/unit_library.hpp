// Unit texts read through the UDUNITS-2 library: the one file that calls
// it. A text is first looked up in a small table of spellings the library
// does not know or reads otherwise ("Deg C" is unknown to it, "mph" is its
// milliphot), then parsed; a conversion is given only between units of the
// same dimension, so a wrong reading is refused instead of converted.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace zarbet::import {

// y = x * scale + offset: every conversion between units that the library
// knows is affine.
struct linear_map {
    double scale = 1.0;
    double offset = 0.0;
    [[nodiscard]] double operator()(double x) const noexcept { return x * scale + offset; }
};

enum class unit_result : unsigned char { ok, unknown, other_dimension };

class unit_library {
public:
    // Reads the library's unit database; a database that cannot be read
    // stops the run.
    unit_library();
    ~unit_library();
    unit_library(const unit_library&) = delete;
    unit_library& operator=(const unit_library&) = delete;

    // The text as the library reads it after the spelling table;
    // temperature: the quantity is a temperature, so a lone "C" or "F" is
    // a degree (else coulomb and farad).
    [[nodiscard]] static std::string respelled(std::string_view text, bool temperature);

    // The conversion from text to target (a text of the library itself).
    unit_result conversion(std::string_view text, std::string_view target, bool temperature,
                           linear_map& map) const;
    // Whether text names a unit at all, of any dimension.
    [[nodiscard]] bool knows(std::string_view text, bool temperature) const;

private:
    struct system;
    std::unique_ptr<system> sys_;
};

}  // namespace zarbet::import
