// Fixture of the metadata translation tests: runs datatrans over a
// metadata file and reads the configuration it returns back by name.
#pragma once

#include <gtest/gtest.h>

#include <charconv>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "common/diagnostics.hpp"
#include "common/met_config.hpp"
#include "common/run_stop.hpp"
#include "common/text_io.hpp"
#include "metadata/datatrans.hpp"
#include "metadata/metadata_keys.hpp"
#include "test_support.hpp"

namespace datatrans_test {

// ---------------------------------------------------------------------------
// The configuration by name, as text: columns and counts as integers, reals in
// their shortest exact form, codes trimmed ("none" when no code was recorded).

inline std::string show(int v)
{
    return std::to_string(v);
}

// std::to_chars without a format writes the fewest digits that read back to the same double,
// whatever the locale. Expected values must be written the same way: 38.0 shows as 38.
inline std::string show(double v)
{
    // The shortest form of a double takes at most 24 characters, so the conversion cannot run out
    // of room.
    char buf[40];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

// Tells an unset code from a blank one: only a text made up entirely of NUL characters gives
// "none", while a text of blanks is trimmed down to the empty string.
template <std::size_t N>
inline std::string show(const zarbet::fixed_text<N>& f)
{
    bool none = true;
    for (char c : f.c) none = none && c == '\0';
    if (none) return "none";
    // Copied by its full length N, so the text does not need a terminating NUL.
    std::string s(f.c, N);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

struct field {
    std::string_view name;
    // A lambda without captures converts to this plain function pointer, so an entry needs no
    // state of its own.
    std::string (*get)(const zarbet::met_config&);
};

// #x turns the member's name into the text that the tests look up: FIELD(lat) gives the name "lat"
// and a function returning show(config.lat), where the member's type picks the overload. Renaming
// a member therefore means changing the expectations that name it.
#define FIELD(x)                                                            \
    field                                                                   \
    {                                                                       \
#x, [](const zarbet::met_config& config) { return show(config.x); } \
    }

// The raw-column indices by the names the format's descriptions give them,
// written out here so that the tests check the quantities' rows against a
// list of their own.
struct raw_field {
    std::string_view name;
    zarbet::quantity col;
};

// value_of searches this list by name, so its order is free. The quantity key tests walk it to
// check the columns, so a new quantity is covered there only once it has an entry here.
inline constexpr raw_field raw_fields[] = {
    raw_field{"y_col", zarbet::quantity::year},
    raw_field{"jday_col", zarbet::quantity::day},
    raw_field{"hr_col", zarbet::quantity::hour},
    raw_field{"m_col", zarbet::quantity::minute},
    raw_field{"ap_col", zarbet::quantity::pressure},
    raw_field{"tmp_col", zarbet::quantity::air_temperature},
    raw_field{"tmp1_col", zarbet::quantity::min_temperature},
    raw_field{"tmp2_col", zarbet::quantity::max_temperature},
    raw_field{"rh_col", zarbet::quantity::humidity},
    raw_field{"dt_col", zarbet::quantity::dew_point},
    raw_field{"dd_col", zarbet::quantity::dew_point_depression},
    raw_field{"ws_col", zarbet::quantity::wind_speed},
    raw_field{"wd_col", zarbet::quantity::wind_direction},
    raw_field{"prcp_col", zarbet::quantity::precip_rate},
    raw_field{"pa_col", zarbet::quantity::precip_amount},
    raw_field{"pt_col", zarbet::quantity::precip_type},
    raw_field{"prcp2_col", zarbet::quantity::precip2_rate},
    raw_field{"pa2_col", zarbet::quantity::precip2_amount},
    raw_field{"pt2_col", zarbet::quantity::precip2_type},
    raw_field{"lcld_col", zarbet::quantity::low_amount},
    raw_field{"lhgt_col", zarbet::quantity::low_height},
    raw_field{"lct_col", zarbet::quantity::low_type},
    raw_field{"mcld_col", zarbet::quantity::mid_amount},
    raw_field{"mhgt_col", zarbet::quantity::mid_height},
    raw_field{"mct_col", zarbet::quantity::mid_type},
    raw_field{"hcld_col", zarbet::quantity::high_amount},
    raw_field{"hhgt_col", zarbet::quantity::high_height},
    raw_field{"hct_col", zarbet::quantity::high_type},
    raw_field{"tsol_col", zarbet::quantity::sw_total},
    raw_field{"dirsol_col", zarbet::quantity::sw_direct},
    raw_field{"difsol_col", zarbet::quantity::sw_diffuse},
    raw_field{"upsol_col", zarbet::quantity::sw_up},
    raw_field{"ir_col", zarbet::quantity::ir_down},
    raw_field{"irup_col", zarbet::quantity::ir_up},
    raw_field{"zen_col", zarbet::quantity::zenith},
    raw_field{"az_col", zarbet::quantity::azimuth},
    raw_field{"sndepth_col", zarbet::quantity::snow_depth},
    raw_field{"tsoil_col", zarbet::quantity::ground_temperature},
    raw_field{"visdis_col", zarbet::quantity::visibility},
    raw_field{"vistype_col", zarbet::quantity::visibility_type},
    raw_field{"denmat_col", zarbet::quantity::density},
    raw_field{"precdiam_col", zarbet::quantity::particle_diameter},
};

// The other fields.
inline const field fields[] = {
    FIELD(nlines),     FIELD(ndatpos), FIELD(mxcol),   FIELD(ncols),  FIELD(ave_period),
    FIELD(year0),      FIELD(lat),     FIELD(mlong),   FIELD(elev),   FIELD(timeoffset),
    FIELD(timstep),    FIELD(mflag),   FIELD(iheight), FIELD(ttflag), FIELD(prcp_flag),
    FIELD(prcp2_flag), FIELD(sdflag1), FIELD(tflag),   FIELD(dtflag), FIELD(ddflag),
    FIELD(stflag),     FIELD(apflag),  FIELD(wsflag),  FIELD(pflag),  FIELD(p2flag),
    FIELD(paflag),     FIELD(pa2flag), FIELD(sdflag2), FIELD(lcflag), FIELD(mcflag),
    FIELD(hcflag),     FIELD(pdflag),  FIELD(vdflag),  FIELD(dflag),
};

#undef FIELD

// What one run of datatrans gave.
struct translation {
    // Keeps its default value when a stop is thrown, because the assignment in translate then does
    // not take place.
    zarbet::met_config config;
    // An empty metadata file must give 0 for both counts, so a remaining -1 shows that datatrans
    // did not set them.
    int nhrd_lines = -1;
    int nsubhrd_lines = -1;
    std::string out;                       // standard output
    std::optional<zarbet::run_stop> stop;  // the stop, when the run ended
};

// A metadata file and the state it must leave ("name=value" pairs).
struct state_case {
    // The content of the file, not its path; translate writes it to disk.
    std::string file;
    std::string expect;
};

// googletest builds a new fixture object for each test, so diag and the directory are shared by
// the cases within one test but not between tests.
class Datatrans : public ::testing::Test {
protected:
    // Each file translates without a stop into its state.
    template <std::size_t N>
    void expect_cases(const state_case (&cases)[N])
    {
        for (const state_case& c : cases) {
            SCOPED_TRACE(c.file);
            const translation t = translate(c.file);
            // A fatal assertion returns from this function only: a stop skips the remaining cases
            // of the table, but not what the test does after the call.
            ASSERT_FALSE(t.stop) << t.stop->what();
            expect_state(t, c.expect);
        }
    }

    // Runs datatrans over a metadata file holding content.
    translation translate(const std::string& content)
    {
        zarbet_test::write_file(path(), content);
        zarbet::text_reader meta("metadata file", path().string());
        // Fatal assertions need a function that returns void, so this one records the failure and
        // carries on.
        EXPECT_EQ(meta.open(), 0);
        translation t;
        // The capture starts just before the call and is read after the catch block, so out also
        // holds what was printed ahead of a stop.
        testing::internal::CaptureStdout();
        try {
            t.config = zarbet::datatrans(t.nhrd_lines, t.nsubhrd_lines, meta, diag);
        } catch (const zarbet::run_stop& s) {
            t.stop = s;
        }
        t.out = testing::internal::GetCapturedStdout();
        return t;
    }

    // expect: "name=value" pairs separated by blanks.
    static void expect_state(const translation& t, std::string_view expect)
    {
        // Takes one pair off the front in each pass: "lat=38 elev=10" has its blank at 6, which
        // gives "lat=38" and leaves "elev=10". The last pair has no blank, and rest becomes empty.
        std::string_view rest = expect;
        while (!rest.empty()) {
            const std::size_t sp = rest.find(' ');
            const std::string_view pair = rest.substr(0, sp);
            rest = sp == std::string_view::npos ? std::string_view{} : rest.substr(sp + 1);
            // Two blanks in a row give an empty pair.
            if (pair.empty()) continue;
            const std::size_t eq = pair.find('=');
            ASSERT_NE(eq, std::string_view::npos) << pair;
            const std::string_view name = pair.substr(0, eq);
            const std::string_view want = pair.substr(eq + 1);
            // Both sides are compared as text, so an expected 38.0 would not match the shown 38.
            EXPECT_EQ(value_of(t, name), want) << "for " << name;
        }
    }

    // The two line counts are not part of the configuration, so they are looked up first, ahead of
    // the raw columns and the other fields.
    static std::string value_of(const translation& t, std::string_view name)
    {
        if (name == "nhrd_lines") return show(t.nhrd_lines);
        if (name == "nsubhrd_lines") return show(t.nsubhrd_lines);
        for (const raw_field& c : raw_fields) {
            if (c.name == name) return show(t.config.col(c.col));
        }
        for (const field& f : fields) {
            if (f.name == name) return f.get(t.config);
        }
        // A misspelt name in an expectation fails here by itself, even if the expected value is
        // empty.
        ADD_FAILURE() << "no field " << name;
        return {};
    }

    // One fixed path serves every translation of a test, so the tests of messages can build the
    // expected text from it.
    zarbet_test::fs::path path() const { return dir_ / "site.mta"; }

    zarbet::diagnostics diag;

private:
    zarbet_test::temp_dir dir_;
};

}  // namespace datatrans_test
