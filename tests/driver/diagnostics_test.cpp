// Likely mistakes in the inputs, each run through the program: the warning
// names the file, the line and what to fix; the met file, the log and
// standard output are those of the same run with the warning not reported
// (-q); --strict turns the warning into a stop that leaves the earlier
// output as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <ostream>
#include <string>
#include <vector>

#include "common/diagnostics.hpp"
#include "common/run_stop.hpp"
#include "common/text.hpp"
#include "driver/options.hpp"
#include "radiation/module_radiation.hpp"
#include "test_support.hpp"

using namespace zarbet_test;

namespace {

// Day, hour, temperature (C), pressure (mbar), wind speed (m/s) and
// precipitation rate (mm/h) of station 42, whose metadata site agrees with
// its site line.
const std::string clean_metadata =
    "NHRD_LINES 2\n"                                                   // 1
    "NSUBHRD_LINES 1\n"                                                // 2
    "NO_POSITIONS 1\n"                                                 // 3
    "MISSING_FLAG -999\n"                                              // 4
    "TIME_STEP 1\n"                                                    // 5
    "GMT-LOCAL_TIME 7\n"                                               // 6
    "INSTRUMENT_HEIGHT 2.0\n"                                          // 7
    "EDCS_AC_SPATIAL_GEODETIC_LATITUDE 40.01\n"                        // 8
    "EDCS_AC_SPATIAL_GEODETIC_LONGITUDE -105.27\n"                     // 9
    "EDCS_CC_TERRAIN_ELEVATION 1655.0\n"                               // 10
    "NO_OBSERVATIONS 6\n"                                              // 11
    "NO_DATA_COLUMNS 6\n"                                              // 12
    "EDCS_AC_YEAR_COMMON_ERA 2005\n"                                   // 13
    "EDCS_AC_DAY_OF_YEAR 1\n"                                          // 14
    "EDCS_AC_HOUR_OF_DAY 2\n"                                          // 15
    "EDCS_AC_AIR_TEMPERATURE 3 EDCS_UNITS_DEGREE_CELSIUS\n"            // 16
    "EDCS_AC_ATMOSPHERIC_PRESSURE 4\n"                                 // 17
    "EDCS_AC_WIND_SPEED 5 EDCS_UNITS_METERS_PER_SECOND\n"              // 18
    "EDCS_AC_PRECIPITATION_RATE 6 EDCS_UNITS_MILLIMETERS_PER_HOUR\n";  // 19

const std::string clean_raw =
    "station file\n"                             // 1
    "LAT 40.01 LON -105.27 ELE 1655.0 MET 42\n"  // 2
    "100 0 10.5 840 2.0 0\n"                     // 3
    "100 1 11.0 841 2.5 0\n"                     // 4
    "100 2 11.5 842 3.0 0.2\n"                   // 5
    "100 3 12.0 843 3.5 0\n"                     // 6
    "100 4 12.5 844 4.0 0\n"                     // 7
    "100 5 13.0 845 4.5 0\n";                    // 8

// One entry a line: metadata file, raw file, output file, then a 0 for a run that continues
// nothing. The file names must be those that run_case and the other helpers write, since the runs
// work inside that folder.
const std::string plain_control = "site.mta\nraw.txt\nout.met\n0\n0.2 0.5\n";
// The 1 in the fourth line adds a line naming the file to continue. A run with this control file
// therefore needs earlier.met in its folder, which run_case writes only when the case has
// continues set.
const std::string continue_control = "site.mta\nraw.txt\nout.met\n1\nearlier.met\n0.2 0.5\n";
// Planted in out.met before a run. An ordinary run must replace this text and a stopped run must
// leave it, so the two outcomes can be told apart by a plain comparison.
const std::string earlier_output = "earlier output\n";

// Returns the text with the first occurrence of from replaced; later occurrences stay. A case must
// therefore choose a piece that is first found where the change is meant. "PRESSURE 4", for
// example, matches the end of the key EDCS_AC_ATMOSPHERIC_PRESSURE together with its column.
std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    const std::size_t at = text.find(from);
    // A piece that is not found is a test failure and the text comes back unchanged. Without this
    // check, an edit of the base files could silently turn a mistake into a correct input. The
    // helper also runs while gtest builds the parameter list, before the first test body.
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// One row of the table of mistakes. Both files start as the correct ones, so a row states only
// what it changes, and the two expectations describe standard error of a plain run: first_warning
// must equal its first line, while the lines in also may stand anywhere.
struct mistake {
    std::string name;
    std::string metadata = clean_metadata;
    std::string raw = clean_raw;
    bool continues = false;         // the run continues earlier.met
    std::string first_warning;      // the first line on standard error
    std::vector<std::string> also;  // further lines it holds
};

// Starts a case from the defaults, so that a caller overwrites only the fields it is about. For
// cases that reach the parameterised test the name becomes part of the test name, and gtest
// accepts only letters, digits and underscores there and wants each name once.
mistake named(std::string name)
{
    mistake m;
    m.name = std::move(name);
    return m;
}

mistake in_metadata(std::string name, const std::string& from, const std::string& to,
                    std::string warning, std::vector<std::string> also = {})
{
    mistake m = named(std::move(name));
    m.metadata = replaced(clean_metadata, from, to);
    m.first_warning = std::move(warning);
    m.also = std::move(also);
    return m;
}

mistake in_raw(std::string name, const std::string& from, const std::string& to,
               std::string warning, std::vector<std::string> also = {})
{
    mistake m = named(std::move(name));
    m.raw = replaced(clean_raw, from, to);
    m.first_warning = std::move(warning);
    m.also = std::move(also);
    return m;
}

// Takes the whole raw text, for changes that one replacement cannot make, such as a new unit in
// every record of a column.
mistake in_raw_of(std::string name, std::string raw, std::string warning)
{
    mistake m = named(std::move(name));
    m.raw = std::move(raw);
    m.first_warning = std::move(warning);
    return m;
}

// The clean records with each pressure 84k written as before, k, after.
std::string pressures_written(const std::string& before, const std::string& after)
{
    std::string raw = clean_raw;
    for (int k = 0; k <= 5; ++k) {
        const std::string digit = std::to_string(k);
        // The blanks on both sides tie the match to a whole field, so a number already rewritten
        // is not matched again. With "84" and "00" the field 840 becomes 84000 and 845 becomes
        // 84500, the same pressures in pascals; with "84." and nothing after, they become 84.0 to
        // 84.5, kilopascals.
        raw = replaced(raw, " 84" + digit + " ", " " + before + digit + after + " ");
    }
    return raw;
}

// Three days of hourly records in June with a daily cycle: the
// temperature peaks at 15 h and, with radiation, the short-wave radiation at
// 12 h on the records' clock, which is local time 7 hours behind GMT.
std::string sunny_metadata(bool radiation)
{
    // Three days of 24 hours make 72 records. The count must agree with the loops in sunny_raw, or
    // the run would warn about the number of observations instead of the mistake under test.
    std::string m = replaced(clean_metadata, "NO_OBSERVATIONS 6", "NO_OBSERVATIONS 72");
    if (radiation) {
        // The column count and the key line belong together: column 7 exists in the records only
        // when sunny_raw is called with the same radiation flag. The key goes at the end, so the
        // line numbers of the other keys stay as they are.
        m = replaced(m, "NO_DATA_COLUMNS 6", "NO_DATA_COLUMNS 7") + "RADIATION_SOLAR_GLOBAL 7\n";
    }
    return m;
}

// The precipitation of hour h (0 to 71) of the three days.
using precipitation_of = double (*)(int h);
// The default rain of sunny_raw. Precipitation is passed as a plain function of the hour, so that
// gauge_total and gauge_rate can take its place without another copy of the record loop.
double no_rain(int)
{
    return 0.0;
}

// Writes the file header, the site line and 72 records, so the record of hour h (0 to 71) is on
// line h + 3. The site line is a parameter because some cases give a wrong site while keeping the
// same weather.
std::string sunny_raw(bool radiation,
                      const std::string& site_line = "LAT 40.01 LON -105.27 ELE 1655.0 MET 42",
                      precipitation_of rain = no_rain)
{
    std::string raw = "station file\n" + site_line + "\n";
    for (int day = 172; day <= 174; ++day) {
        for (int hour = 0; hour < 24; ++hour) {
            // Distance in hours from 15 h, which gives a triangular temperature: 10 C at 0 h, 25 C
            // at 15 h and 17 C at 23 h. The peak in the afternoon is what makes the clock look
            // right when there is no radiation column.
            const int from_warmest = hour > 15 ? hour - 15 : 15 - hour;
            const int temperature = 25 - from_warmest;
            const int from_noon = hour > 12 ? hour - 12 : 12 - hour;
            // The radiation is 900 at 12 h and falls by 150 an hour: 150 at 7 h and 17 h, 0 at 6 h
            // and 18 h. That leaves 11 positive hours a day, 33 in three days, the total that the
            // warnings about the sun quote.
            const int sw = from_noon < 6 ? 900 - 150 * from_noon : 0;
            raw.append(std::to_string(day)).append(" ").append(std::to_string(hour));
            raw.append(" ").append(std::to_string(temperature)).append(" 840 2.0 ");
            // The day and hour are joined to one running hour, so hour 3 of day 173 asks for
            // rain(27). A function of rain can therefore describe showers or totals that go on
            // past midnight.
            raw.append(zarbet::shortest_text(rain(24 * (day - 172) + hour)));
            if (radiation) raw.append(" ").append(std::to_string(sw));
            raw.append("\n");
        }
    }
    return raw;
}

// The sunny days with the short-wave radiation of a clear sky (1000 W/m^2
// times the cosine of the sun's zenith, from a minute model of the sun) as
// the mean over the hour that ends at each stamp (side +1) or starts there
// (side -1), as loggers and services write means.
std::string interval_means_raw(int side)
{
    // The sun is computed for the same place and the same 7 hours behind GMT as the site line and
    // the metadata state. The averaging side is then the sole difference between the records and
    // the modelled sun; another site here would add a shift of its own.
    zarbet::position_site site;
    site.lat = 40.01;
    site.mlong = -105.27;
    site.timeoffset = 7.0;
    // The records are made without radiation and the mean is appended to each line as column 7, so
    // the metadata that goes with them is sunny_metadata(true).
    std::string raw = sunny_raw(false);
    std::string out;
    std::size_t from = 0;
    // Counts up from -2, so the file header and the site line pass through unchanged and the first
    // record has index 0. From there 172 + record / 24 and record % 24 give back the day and hour
    // that sunny_raw wrote.
    int record = -2;  // the file header and the site line come first
    while (from < raw.size()) {
        // A line break is found on every pass, because sunny_raw ends each line, the last one too,
        // with one. The loop relies on this: from moves to the character after it and the loop
        // ends exactly at the size of the text.
        const std::size_t nl = raw.find('\n', from);
        out.append(raw, from, nl - from);
        if (record >= 0) {
            const int day = 172 + record / 24, hour = record % 24;
            double sum = 0.0;
            for (int k = 0; k < 60; ++k) {
                // Sixty samples a minute apart, beginning at the stamp. For the stamp 12 and side
                // +1 they run back from 12:00 to 11:01, the hour that ends there; for side -1 they
                // run on from 12:00 to 12:59. The division by 60.0 keeps the fraction of the hour.
                const double at = hour + side * -k / 60.0;
                const double zenith = zarbet::sol_zen(2005, day, at, 0, site).zenith;
                // Below the horizon the cosine is negative, so it is cut off at 0. Without that,
                // the dark minutes of an hour with a sunrise or sunset would pull its mean down.
                sum += std::max(0.0, 1000.0 * std::cos(zenith * std::numbers::pi / 180.0));
            }
            // The mean is rounded to a whole number of W/m^2, as the radiation in sunny_raw is
            // also whole.
            out.append(" ").append(std::to_string(static_cast<int>(std::lround(sum / 60.0))));
        }
        out.append("\n");
        ++record;
        from = nl + 1;
    }
    return out;
}

// A gauge total of three showers, 25.4 mm in all, and its hourly rates.
double gauge_total(int h)
{
    if (h < 10) return 0.0;
    if (h < 14) return 1.2 * (h - 9);
    if (h < 40) return 4.8;
    if (h < 46) return 4.8 + 2.5 * (h - 39);
    if (h < 60) return 19.8;
    return h < 64 ? 19.8 + 1.4 * (h - 59) : 25.4;
}
double gauge_rate(int h)
{
    // The rise of the total since the hour before, so the rates add up to the same 25.4 mm. Hour 0
    // has no hour before it and gives 0. The total and the rates describe one weather, which lets
    // the tests change only how the column is declared.
    return h == 0 ? 0.0 : gauge_total(h) - gauge_total(h - 1);
}

// A station 5 hours behind GMT whose metadata gives no site.
std::string vermont_metadata()
{
    // The two site keys are removed because the site lines used with this metadata name other
    // places. If the metadata still gave 40.01 and -105.27, the runs would also warn that the two
    // sites disagree, and that warning would get in the way of the one under test.
    std::string m = replaced(sunny_metadata(true), "GMT-LOCAL_TIME 7", "GMT-LOCAL_TIME 5");
    m = replaced(m, "EDCS_AC_SPATIAL_GEODETIC_LATITUDE 40.01\n", "");
    return replaced(m, "EDCS_AC_SPATIAL_GEODETIC_LONGITUDE -105.27\n", "");
}

// Like in_metadata, but it edits the metadata it is given and takes the raw text too, for cases
// based on the three sunny days. Passing the same piece as from and to leaves the metadata as it
// is, apart from checking that the piece is there.
mistake in_metadata_of(std::string name, const std::string& metadata, const std::string& from,
                       const std::string& to, const std::string& raw, std::string warning)
{
    mistake m = named(std::move(name));
    m.metadata = replaced(metadata, from, to);
    m.raw = raw;
    m.first_warning = std::move(warning);
    return m;
}

// Both prefixes end with "line ", so an expected text goes on with the line number. Warnings about
// a file as a whole have no line and are written out in full in the table. All of them begin with
// the 17 characters "zarbet: warning: ", which the strict check cuts off.
const std::string meta_at = "zarbet: warning: site.mta, line ";
const std::string raw_at = "zarbet: warning: raw.txt, line ";

// Hourly records from day 172 on: the day, the hour and the numbers that
// values gives for hour h of the days (0 is the first day's midnight).
std::string hourly_raw(int days, const std::function<std::string(int h)>& values)
{
    // Like sunny_raw in shape, with the record of hour h on line h + 3, but the caller supplies
    // everything after the hour. The text from values must hold all remaining columns, separated
    // by blanks and without a line break.
    std::string raw = "station file\nLAT 40.01 LON -105.27 ELE 1655.0 MET 42\n";
    for (int h = 0; h < 24 * days; ++h) {
        // For h = 30 this writes day 173 and hour 6. The hours run from 0 to 23 and never reach
        // 24.
        raw.append(std::to_string(172 + h / 24)).append(" ").append(std::to_string(h % 24));
        raw.append(" ").append(values(h)).append("\n");
    }
    return raw;
}

// Hours from 15 h, when the air is warmest.
int from_warmest(int h)
{
    // Takes the running hour of a file and reduces it to the hour of the day, so the same cycle
    // repeats each day. The result runs from 15 at midnight down to 0 at 15 h and up to 8 at 23 h;
    // the helpers turn it into temperature, humidity or wind.
    const int hour = h % 24;
    return hour > 15 ? hour - 15 : 15 - hour;
}

std::string text_of(double v)
{
    return zarbet::shortest_text(v);
}

// Rain since midnight, reset each day: 3 mm in the early hours of the first
// day, 6 mm about noon of the second, 1 mm of the third.
double since_midnight(int h)
{
    const int hour = h % 24;
    const int day = h / 24;
    if (day == 0) return hour < 5 ? 0.0 : hour < 8 ? 1.0 * (hour - 4) : 3.0;
    if (day == 1) return hour < 10 ? 0.0 : hour < 13 ? 2.0 * (hour - 9) : 6.0;
    return hour < 3 ? 0.0 : hour < 5 ? 0.5 * (hour - 2) : 1.0;
}

// A week of wind of a moderate station, in metres per second: a daily
// cycle from 2 to 5 m/s and a windy day of up to 9 m/s.
double moderate_wind(int h)
{
    // At midnight from_warmest is 15 and the wind 2 m/s, at 15 h it is 5 m/s, a step of 0.2 an
    // hour. The fourth day (index 3) adds 4 m/s and reaches 9 m/s, which is 32.4 km/h, the largest
    // value the expected warning names.
    const double day = 2.0 + 3.0 * (1.0 - from_warmest(h) / 15.0);
    return h / 24 == 3 ? day + 4.0 : day;
}

// A windy site's week: 5 to 12 m/s, two days of storm of up to 26 m/s.
double windy_wind(int h)
{
    // The ordinary days go from 5 to 12 m/s. On the storm days, index 2 and 5, everything is
    // multiplied by 2.2, which gives 11 to 26.4 m/s. It is the counterpart of the wind in a wrong
    // unit: strong values that are real and must not be questioned.
    const double day = 5.0 + 7.0 * (1.0 - from_warmest(h) / 15.0);
    return h / 24 == 2 || h / 24 == 5 ? day * 2.2 : day;
}

// A week of hourly records of the wind, in its unit times factor, to 0.1.
std::string week_metadata()
{
    // Seven days of 24 hours make 168 records, the number hourly_raw(7, ...) writes. There is no
    // radiation column, so the records have 6 columns.
    return replaced(sunny_metadata(false), "NO_OBSERVATIONS 72", "NO_OBSERVATIONS 168");
}
std::string week_of_wind(double (*wind)(int), double factor)
{
    // The wind is rounded after the conversion, as a table in that unit would hold it. With factor
    // 3.6 an ordinary day is above 12 from 7 h to 23 h, 17 hours, and the windy day all 24, so 6 x
    // 17 + 24 = 126 of the 168 values are above the limit.
    return hourly_raw(7, [=](int h) {
        return text_of(25 - from_warmest(h)) + " 840 " +
               text_of(std::round(wind(h) * factor * 10.0) / 10.0) + " 0";
    });
}

// A mistake of meaning and its twin: the same records with the right
// declaration (or, for a unit that no word names, the column converted),
// which run silently.
struct meaning_case {
    // The wrong half joins the table of mistakes, and the twin is run by the test of the
    // corrections. Keeping both in one entry shows that the warning comes from the declaration or
    // the unit and not from the weather in the records.
    mistake wrong;
    std::string twin_metadata, twin_raw;
};

std::vector<meaning_case> meaning_mistakes()
{
    // Builds the list anew on each call. It is called twice, once for the warnings and once for
    // the twins, and depends on nothing but the constants above, so both calls give the same cases
    // in the same order.
    std::vector<meaning_case> all;
    // The arguments come in the order of the story: name, then the wrong metadata and raw text,
    // the expected first warning, then the right metadata and raw text. Six strings in a row are
    // easy to exchange without the compiler noticing.
    const auto add = [&](std::string name, std::string metadata, std::string raw,
                         std::string warning, std::string twin_metadata, std::string twin_raw) {
        mistake m = named(std::move(name));
        m.metadata = std::move(metadata);
        m.raw = std::move(raw);
        m.first_warning = std::move(warning);
        all.push_back({std::move(m), std::move(twin_metadata), std::move(twin_raw)});
    };
    // Six columns and 72 records, with the temperature in degrees Celsius and the precipitation as
    // a rate in millimetres per hour. The cases for three days all start from this text.
    const std::string three_days = sunny_metadata(false);
    // The whole line is replaced, because going from a rate to a total changes both the key and
    // its unit word.
    const std::string rate_line = "EDCS_AC_PRECIPITATION_RATE 6 EDCS_UNITS_MILLIMETERS_PER_HOUR";
    // Rain since midnight read as rates: 3 + 6 + 1 mm, but as rates the
    // totals of every hour add up.
    const std::string daily_total = hourly_raw(3, [](int h) {
        // The first three quantities are the same plausible ones in every record, so the
        // precipitation column is the only thing to warn about.
        return text_of(25 - from_warmest(h)) + " 840 2.0 " + text_of(since_midnight(h));
    });
    // Wrong run and twin share the same records; only the declaration differs. The expected text
    // carries the figures that follow from since_midnight, among them both sums, 152.5 mm and 10
    // mm.
    add("daily_total_named_as_a_rate", three_days, daily_total,
        raw_at +
            "8: station 42: the precipitation rate (EDCS_AC_PRECIPITATION_RATE, column 6) "
            "rises in 8 records, stays above 0 between its rises and drops to near 0 in 2 "
            "records, each at about 00:00 on the records' clock: it looks like a running "
            "total reset each day; read as rates its records add up to 152.5 mm, as a total "
            "to 10 mm; for a running total (a drop reads as a reset) write "
            "'EDCS_AC_PRECIPITATION_ACCUMULATED 6 EDCS_UNITS_MILLIMETER', or import the "
            "table with zarbet import --map 'HEADER=precipitation_total' (HEADER the "
            "column's header)",
        replaced(three_days, rate_line,
                 "EDCS_AC_PRECIPITATION_ACCUMULATED 6 EDCS_UNITS_MILLIMETER"),
        daily_total);
    // 10 to 25 C written in degrees Fahrenheit.
    const std::string fahrenheit = hourly_raw(
        3, [](int h) { return text_of(32.0 + 1.8 * (25 - from_warmest(h))) + " 840 2.0 0"; });
    const std::string fahrenheit_warning =
        raw_at +
        "4: station 42: 69 of 72 values of air temperature (EDCS_AC_AIR_TEMPERATURE, "
        "column 3) are outside -90 to 50 (degrees Celsius), the first read as 50 to 77: "
        "the unit or the column is probably wrong; in degrees Fahrenheit they fall in "
        "range: write 'EDCS_AC_AIR_TEMPERATURE 3 EDCS_UNITS_DEGREE_FAHRENHEIT'";
    // The records stay the same in the twin and the unit word alone changes, exactly as the end of
    // the warning tells the user to write it.
    add("fahrenheit_named_celsius", three_days, fahrenheit, fahrenheit_warning,
        replaced(three_days, "3 EDCS_UNITS_DEGREE_CELSIUS", "3 EDCS_UNITS_DEGREE_FAHRENHEIT"),
        fahrenheit);
    // In dry air the humidities too could be temperatures: the fix names
    // the swap as well.
    const std::string dry_fahrenheit = hourly_raw(3, [](int h) {
        // The humidity is 10 percent when it is warmest and 40 at midnight. All these numbers
        // would also pass as temperatures in degrees Celsius, which is why exchanged columns
        // remain a second explanation here.
        return text_of(32.0 + 1.8 * (25 - from_warmest(h))) + " 840 2.0 0 " +
               text_of(10 + 2 * from_warmest(h));
    });
    // Raises only the number of columns. Each case that uses it appends its own line for column 7,
    // a humidity or a dew point, and has to write a seventh value in its records.
    const std::string with_humidity =
        replaced(three_days, "NO_DATA_COLUMNS 6", "NO_DATA_COLUMNS 7");
    // The expected text is the one of the plain Fahrenheit case with a second proposal added. This
    // holds because the temperature column is the same in both, so the counts, the range and the
    // line agree.
    add("fahrenheit_named_celsius_beside_dry_air", with_humidity + "EDCS_AC_RELATIVE_HUMIDITY 7\n",
        dry_fahrenheit,
        fahrenheit_warning +
            "; or, if column 7 holds the air temperature and this one the humidity, write "
            "column 7 on the EDCS_AC_AIR_TEMPERATURE line and column 3 on the "
            "EDCS_AC_RELATIVE_HUMIDITY line",
        replaced(with_humidity, "3 EDCS_UNITS_DEGREE_CELSIUS", "3 EDCS_UNITS_DEGREE_FAHRENHEIT") +
            "EDCS_AC_RELATIVE_HUMIDITY 7\n",
        dry_fahrenheit);
    // The warning names the key that was written.
    const std::string mean_key =
        replaced(three_days, "EDCS_AC_AIR_TEMPERATURE 3", "EDCS_AC_AIR_TEMPERATURE_MEAN 3");
    // The key occurs twice in the warning, once after a bracket and once after a quotation mark.
    // The punctuation in the searched pieces picks out each of the two, since replaced changes one
    // occurrence at a time.
    add("mean_temperature_in_fahrenheit", mean_key, fahrenheit,
        replaced(replaced(fahrenheit_warning, "(EDCS_AC_AIR_TEMPERATURE,",
                          "(EDCS_AC_AIR_TEMPERATURE_MEAN,"),
                 "'EDCS_AC_AIR_TEMPERATURE 3", "'EDCS_AC_AIR_TEMPERATURE_MEAN 3"),
        replaced(mean_key, "3 EDCS_UNITS_DEGREE_CELSIUS", "3 EDCS_UNITS_DEGREE_FAHRENHEIT"),
        fahrenheit);
    // A dew point 5 C below the air temperature, in degrees Fahrenheit.
    const std::string dew_points = hourly_raw(3, [](int h) {
        return text_of(25 - from_warmest(h)) + " 840 2.0 0 " +
               text_of(32.0 + 1.8 * (20 - from_warmest(h)));
    });
    add("dew_point_in_fahrenheit", with_humidity + "EDCS_AC_DEWPOINT_TEMPERATURE 7\n", dew_points,
        raw_at +
            "9: station 42: 54 of 72 values of dew point (EDCS_AC_DEWPOINT_TEMPERATURE, "
            "column 7) are outside -90 to 50 (degrees Celsius), the first read as 41 to 68: "
            "the unit or the column is probably wrong; in degrees Fahrenheit they fall in "
            "range: write 'EDCS_AC_DEWPOINT_TEMPERATURE 7 EDCS_UNITS_DEGREE_FAHRENHEIT'",
        with_humidity + "EDCS_AC_DEWPOINT_TEMPERATURE 7 EDCS_UNITS_DEGREE_FAHRENHEIT\n",
        dew_points);
    // A week of wind in kilometres per hour; the twin is the column in
    // metres per second.
    add("wind_in_kilometres_per_hour", week_metadata(), week_of_wind(moderate_wind, 3.6),
        raw_at +
            "3: station 42: 126 of 168 values of wind speed (EDCS_AC_WIND_SPEED, column 5) "
            "are above 12 metres per second, the most 32.4: only the windiest sites see "
            "such a wind for most of a week; they look like kilometres per hour (or feet "
            "per second: write 'EDCS_AC_WIND_SPEED 5 EDCS_UNITS_FEET_PER_SECOND'); no unit "
            "word of the key names kilometres per hour: convert the column to metres per "
            "second first (zarbet import converts units: --map 'HEADER=wind_speed:km/h')",
        week_metadata(), week_of_wind(moderate_wind, 1.0));
    // The temperature in column 7, the humidity in column 3, named the
    // other way round: a cold day, so that the temperatures fall below 0.
    const std::string humidity_and_temperature = hourly_raw(3, [](int h) {
        // Column 3 holds the humidity, 60 to 90, and column 7 the temperature, -7 to 8. As a
        // temperature every value of column 3 is above 50, and as a humidity column 7 goes below
        // 0, so each column contradicts its key and fits the other one.
        return text_of(60 + 2 * from_warmest(h)) + " 840 2.0 0 " + text_of(8 - from_warmest(h));
    });
    // The twin exchanges the two column numbers and leaves the records alone. In the replacement
    // the unit word behind the temperature's column stays, so it moves to column 7 with its key.
    add("temperature_and_humidity_swapped", with_humidity + "EDCS_AC_RELATIVE_HUMIDITY 7\n",
        humidity_and_temperature,
        raw_at +
            "3: station 42: the air temperature (EDCS_AC_AIR_TEMPERATURE, column 3) reads "
            "60 to 90, 72 of 72 values above 50 degrees Celsius, and the relative humidity "
            "(EDCS_AC_RELATIVE_HUMIDITY, column 7) reads -7 to 8, below 0: each holds the "
            "other's values, the two columns look swapped; write column 7 on the "
            "EDCS_AC_AIR_TEMPERATURE line and column 3 on the EDCS_AC_RELATIVE_HUMIDITY "
            "line",
        replaced(with_humidity, "TEMPERATURE 3", "TEMPERATURE 7") + "EDCS_AC_RELATIVE_HUMIDITY 3\n",
        humidity_and_temperature);
    return all;
}

// Collects every row of the parameterised test: first the table of small changes to the two files,
// then the cases that need their own records, and last the wrong halves of meaning_mistakes.
std::vector<mistake> mistakes()
{
    // The lists of known words are shared by several rows. Their order is part of the expected
    // text, because the first line of standard error is compared as a whole.
    const std::string temperature_words =
        "known words: EDCS_UNITS_DEGREE_CELSIUS, EDCS_UNITS_DEGREE_FAHRENHEIT, "
        "EDCS_UNITS_KELVIN, EDCS_UNITS_DEGREES_CELSIUS";
    const std::string pressure_words =
        "known words: EDCS_UNITS_PASCAL, EDCS_UNITS_MILLIBAR, EDCS_UNITS_MILLIBARS, "
        "EDCS_UNITS_HECTOPASCAL, EDCS_UNITS_HECTOPASCALS";
    // Each row expects the exact first warning, and a further one in braces where the same mistake
    // has a second effect. The numbers after the prefixes are lines of the changed file: they
    // match the numbered constants above as long as the replacement adds or removes no line break
    // before them.
    std::vector<mistake> all = {
        in_metadata("unit_word_misspelt", "3 EDCS_UNITS_DEGREE_CELSIUS",
                    "3 EDCS_UNITS_DEGREE_FARENHEIT",
                    meta_at +
                        "16: EDCS_AC_AIR_TEMPERATURE: unknown unit word "
                        "'EDCS_UNITS_DEGREE_FARENHEIT', the column is read in degrees "
                        "Celsius; " +
                        temperature_words + "; did you mean 'EDCS_UNITS_DEGREE_FAHRENHEIT'?"),
        in_metadata("unit_word_of_another_system", "EDCS_AC_ATMOSPHERIC_PRESSURE 4",
                    "EDCS_AC_ATMOSPHERIC_PRESSURE 4 hPa",
                    meta_at +
                        "17: EDCS_AC_ATMOSPHERIC_PRESSURE: unknown unit word 'hPa', the "
                        "column is read in millibars; " +
                        pressure_words + "; 'hPa' names millibars: write 'EDCS_UNITS_MILLIBAR'"),
        // Nearest by its spelling is the pascal, which would divide by 1000
        // instead of multiplying by 10.
        in_metadata("unit_word_without_a_word_of_its_unit", "EDCS_AC_ATMOSPHERIC_PRESSURE 4",
                    "EDCS_AC_ATMOSPHERIC_PRESSURE 4 EDCS_UNITS_KILOPASCAL",
                    meta_at +
                        "17: EDCS_AC_ATMOSPHERIC_PRESSURE: unknown unit word "
                        "'EDCS_UNITS_KILOPASCAL', the column is read in millibars; " +
                        pressure_words +
                        "; no unit word of this key names kilopascals: convert the column to "
                        "millibars first (zarbet import converts units)"),
        in_metadata("unit_word_of_knots", "5 EDCS_UNITS_METERS_PER_SECOND", "5 knots",
                    meta_at + "18: EDCS_AC_WIND_SPEED: unknown unit word 'knots', the column is "
                              "read in metres per second; known words: "
                              "EDCS_UNITS_METERS_PER_SECOND, EDCS_UNITS_FEET_PER_SECOND, "
                              "EDCS_UNITS_METER_PER_SECOND; no unit word of this key names knots: "
                              "convert the column to metres per second first (zarbet import "
                              "converts units)"),
        // The plural names metres, which the singular word reads; the nearest
        // by spelling, millimetres, would leave the values a thousand times
        // too small.
        in_metadata("unit_word_in_the_plural_of_another_unit",
                    "EDCS_AC_PRECIPITATION_RATE 6 EDCS_UNITS_MILLIMETERS_PER_HOUR",
                    "EDCS_AC_PRECIPITATION_ACCUMULATED 6 EDCS_UNITS_METERS",
                    meta_at + "19: EDCS_AC_PRECIPITATION_ACCUMULATED: unknown unit word "
                              "'EDCS_UNITS_METERS', the column is read in millimetres; known "
                              "words: EDCS_UNITS_METER, EDCS_UNITS_INCH, EDCS_UNITS_FOOT, "
                              "EDCS_UNITS_MILLIMETER, EDCS_UNITS_CENTIMETER, "
                              "EDCS_UNITS_MILLIMETERS; 'EDCS_UNITS_METERS' names metres: write "
                              "'EDCS_UNITS_METER'"),
        in_metadata("unit_word_of_another_quantity", "5 EDCS_UNITS_METERS_PER_SECOND",
                    "5 EDCS_UNITS_FOOT_PER_SECOND",
                    meta_at + "18: EDCS_AC_WIND_SPEED: unknown unit word "
                              "'EDCS_UNITS_FOOT_PER_SECOND', the column is read in metres per "
                              "second; known words: EDCS_UNITS_METERS_PER_SECOND, "
                              "EDCS_UNITS_FEET_PER_SECOND, EDCS_UNITS_METER_PER_SECOND; "
                              "'EDCS_UNITS_FOOT_PER_SECOND' names feet per second: write "
                              "'EDCS_UNITS_FEET_PER_SECOND'"),
        in_metadata("unit_word_without_rate", "6 EDCS_UNITS_MILLIMETERS_PER_HOUR",
                    "6 EDCS_UNITS_INCHES",
                    meta_at + "19: EDCS_AC_PRECIPITATION_RATE: unknown unit word "
                              "'EDCS_UNITS_INCHES', the column is read in millimetres per hour; "
                              "known words: EDCS_UNITS_MILLIMETERS_PER_HOUR, "
                              "EDCS_UNITS_METERS_PER_HOUR, EDCS_UNITS_FEET_PER_HOUR, "
                              "EDCS_UNITS_INCHES_PER_HOUR, EDCS_UNITS_MILLIMETER_PER_HOUR; did "
                              "you mean "
                              "'EDCS_UNITS_INCHES_PER_HOUR'?"),
        in_metadata("unit_word_of_an_elevation", "EDCS_CC_TERRAIN_ELEVATION 1655.0",
                    "EDCS_CC_TERRAIN_ELEVATION 5430.0 EDCS_UNITS_FEET",
                    meta_at + "10: EDCS_CC_TERRAIN_ELEVATION: unknown unit word "
                              "'EDCS_UNITS_FEET', the value is read in metres; known words: "
                              "EDCS_UNITS_METER, EDCS_UNITS_METERS, EDCS_UNITS_FOOT; "
                              "'EDCS_UNITS_FEET' names feet: write 'EDCS_UNITS_FOOT'"),
        in_metadata("unit_word_of_a_time_step", "TIME_STEP 1", "TIME_STEP 60 EDCS_UNITS_MINUTES",
                    meta_at + "5: TIME_STEP: unknown unit word 'EDCS_UNITS_MINUTES', the value is "
                              "read in hours; known words: EDCS_UNITS_HOUR, EDCS_UNITS_HOURS, "
                              "EDCS_UNITS_MINUTE; 'EDCS_UNITS_MINUTES' names minutes: write "
                              "'EDCS_UNITS_MINUTE'"),
        in_metadata("key_with_underscore_for_dash", "GMT-LOCAL_TIME 7", "GMT_LOCAL_TIME 7",
                    meta_at + "6: 'GMT_LOCAL_TIME' is not a key, the line is ignored; did you "
                              "mean 'GMT-LOCAL_TIME'?"),
        in_metadata("key_without_underscore", "TIME_STEP 1", "TIMESTEP 1",
                    meta_at + "5: 'TIMESTEP' is not a key, the line is ignored; did you mean "
                              "'TIME_STEP'?",
                    {"zarbet: warning: site.mta: TIME_STEP is 0; a time step must be more than "
                     "0 hours"}),
        in_metadata("key_with_dash_for_underscore", "MISSING_FLAG -999", "MISSING-FLAG -999",
                    meta_at + "4: 'MISSING-FLAG' is not a key, the line is ignored; did you mean "
                              "'MISSING_FLAG'?"),
        in_metadata("key_in_lower_case", "INSTRUMENT_HEIGHT 2.0", "instrument_height 2.0",
                    meta_at + "7: 'instrument_height' is not a key, the line is ignored; did you "
                              "mean 'INSTRUMENT_HEIGHT'?"),
        in_metadata("quantity_key_misspelt", "EDCS_AC_WIND_SPEED 5", "EDCS_AC_WIND_SPED 5",
                    meta_at + "18: 'EDCS_AC_WIND_SPED' is not a key, the line is ignored; did "
                              "you mean 'EDCS_AC_WIND_SPEED'?"),
        in_metadata("edcs_word_far_from_every_key", "EDCS_AC_WIND_SPEED 5",
                    "EDCS_AC_WIND_GUST_SPEED_MAXIMUM 5",
                    meta_at + "18: 'EDCS_AC_WIND_GUST_SPEED_MAXIMUM' is not a key, the line is "
                              "ignored; did you mean 'EDCS_AC_WIND_SPEED'?"),
        in_metadata("minimum_and_maximum_in_other_units",
                    "EDCS_AC_AIR_TEMPERATURE 3 EDCS_UNITS_DEGREE_CELSIUS",
                    "EDCS_AC_AIR_TEMPERATURE_MINIMUM 3 EDCS_UNITS_DEGREE_CELSIUS\n"
                    "EDCS_AC_AIR_TEMPERATURE_MAXIMUM 3 EDCS_UNITS_DEGREE_FAHRENHEIT",
                    meta_at + "17: EDCS_AC_AIR_TEMPERATURE_MAXIMUM: the unit word "
                              "'EDCS_UNITS_DEGREE_FAHRENHEIT' is not used: the minimum and the "
                              "maximum are both read in the minimum's unit, "
                              "'EDCS_UNITS_DEGREE_CELSIUS'"),
        in_metadata("minimum_without_unit_word",
                    "EDCS_AC_AIR_TEMPERATURE 3 EDCS_UNITS_DEGREE_CELSIUS",
                    "EDCS_AC_AIR_TEMPERATURE_MINIMUM 3\n"
                    "EDCS_AC_AIR_TEMPERATURE_MAXIMUM 3 EDCS_UNITS_KELVIN",
                    meta_at + "17: EDCS_AC_AIR_TEMPERATURE_MAXIMUM: the unit word "
                              "'EDCS_UNITS_KELVIN' is not used: the minimum and the maximum are "
                              "both read in the minimum's unit, degrees Celsius (the minimum has "
                              "no unit word)"),
        in_metadata("maximum_without_unit_word",
                    "EDCS_AC_AIR_TEMPERATURE 3 EDCS_UNITS_DEGREE_CELSIUS",
                    "EDCS_AC_AIR_TEMPERATURE_MINIMUM 3 EDCS_UNITS_DEGREE_FAHRENHEIT\n"
                    "EDCS_AC_AIR_TEMPERATURE_MAXIMUM 3",
                    meta_at + "17: EDCS_AC_AIR_TEMPERATURE_MAXIMUM: no unit word: the minimum "
                              "and the maximum are both read in the minimum's unit, "
                              "'EDCS_UNITS_DEGREE_FAHRENHEIT'"),
        in_metadata("column_longer_than_its_field", "EDCS_AC_WIND_SPEED 5",
                    "EDCS_AC_WIND_SPEED 00005",
                    meta_at + "18: EDCS_AC_WIND_SPEED: the value '00005' is longer than its field "
                              "of 4 characters; read as '0000'",
                    {meta_at + "18: columns outside 1 to NO_DATA_COLUMNS 6: EDCS_AC_WIND_SPEED "
                               "(column 0); they are read as missing"}),
        in_metadata("latitude_longer_than_its_field", "LATITUDE 40.01", "LATITUDE 40.0100001",
                    meta_at + "8: EDCS_AC_SPATIAL_GEODETIC_LATITUDE: the value '40.0100001' is "
                              "longer than its field of 8 characters; read as '40.01000'"),
        in_metadata("count_longer_than_its_field", "NO_OBSERVATIONS 6", "NO_OBSERVATIONS 000000006",
                    meta_at + "11: NO_OBSERVATIONS: the value '000000006' is longer than its "
                              "field of 8 characters; read as '00000000'"),
        in_metadata("columns_beyond_the_record", "EDCS_AC_WIND_SPEED 5", "EDCS_AC_WIND_SPEED 9",
                    meta_at + "18: columns outside 1 to NO_DATA_COLUMNS 6: EDCS_AC_WIND_SPEED "
                              "(column 9); they are read as missing"),
        in_metadata("site_of_the_metadata_elsewhere", "LATITUDE 40.01", "LATITUDE 41.5",
                    raw_at + "2: the site line gives latitude 40.01, longitude "
                             "-105.27, the metadata file 41.5, -105.27; the site "
                             "line is used"),
        in_metadata("time_step_zero", "TIME_STEP 1", "TIME_STEP 0",
                    "zarbet: warning: site.mta: TIME_STEP is 0; a time step must be more than 0 "
                    "hours"),
        // "2" meant as the column of the year.
        in_metadata("single_year_line_of_a_column", "EDCS_AC_YEAR_COMMON_ERA 2005",
                    "EDCS_AC_YEAR_COMMON_ERA 2",
                    meta_at + "13: EDCS_AC_YEAR_COMMON_ERA 2: a single year line gives the year "
                              "of the data, and a year below 100 is taken for a two-digit year: "
                              "every record is of the year 1902; for the raw column of the year "
                              "write two lines, the year first ('EDCS_AC_YEAR_COMMON_ERA 2005'), "
                              "then the column ('EDCS_AC_YEAR_COMMON_ERA 2')"),
        // 60 meant as minutes.
        in_metadata("time_step_in_minutes_without_its_word", "TIME_STEP 1", "TIME_STEP 60",
                    raw_at + "4: station 42: the records step by 1 hour (5 of 5 steps), "
                             "TIME_STEP is read as 60 hours; for a step in minutes write "
                             "'TIME_STEP 60 EDCS_UNITS_MINUTE'"),
        in_metadata("time_step_other_than_the_records", "TIME_STEP 1", "TIME_STEP 3",
                    raw_at + "4: station 42: the records step by 1 hour (5 of 5 steps), "
                             "TIME_STEP is read as 3 hours; write 'TIME_STEP 1'"),
        in_metadata("more_observations_than_records", "NO_OBSERVATIONS 6", "NO_OBSERVATIONS 8",
                    "zarbet: warning: raw.txt: the first position holds 6 records, "
                    "NO_OBSERVATIONS is 8; every position is read as 6 records"),
        in_metadata("fewer_observations_than_records", "NO_OBSERVATIONS 6", "NO_OBSERVATIONS 4",
                    raw_at + "7: station 42: a record line follows the 4 records of the position "
                             "(NO_OBSERVATIONS); it is not read as a record"),
        in_raw("blank_line_among_the_records", "100 3 12.0", "\n100 3 12.0",
               raw_at + "6: the first position holds 3 records, NO_OBSERVATIONS is 6; every "
                        "position is read as 3 records: this line is blank or does not begin "
                        "with a number, and ends the records"),
        in_raw("decimal_comma", "100 1 11.0 841 2.5 0\n", "100 1 11,0 841 2.5 0\n",
               raw_at + "4: record 2 of station 42: the line holds 7 numbers, NO_DATA_COLUMNS is "
                        "6; the numbers beyond the first 6 are not read; zarbet reads a comma as "
                        "a separator, so a decimal comma (16,2) makes two numbers: write a "
                        "decimal point"),
        in_raw("decimal_commas_on_several_lines", "11.0 841 2.5 0\n100 2 11.5",
               "11,0 841 2.5 0\n100 2 11,5",
               raw_at + "4: record 2 of station 42: the line holds 7 numbers, NO_DATA_COLUMNS is "
                        "6; the numbers beyond the first 6 are not read; zarbet reads a comma as "
                        "a separator, so a decimal comma (16,2) makes two numbers: write a "
                        "decimal point",
               {raw_at + "4: station 42: from this line on 2 records in all hold more or fewer "
                         "numbers on their line than NO_DATA_COLUMNS 6"}),
        // In a file of commas every separator stands between digits: no word
        // of decimal commas.
        in_raw("record_one_value_short_in_a_file_of_commas", "100 1 11.0 841 2.5 0\n",
               "100,1,11.0,841,2.5\n0\n",
               raw_at + "4: record 2 of station 42: the line holds 5 numbers, NO_DATA_COLUMNS is "
                        "6; the record takes numbers from the next line"),
        in_raw("record_one_value_long_in_a_file_of_commas", "100 1 11.0 841 2.5 0\n",
               "100,1,11.0,841,2.5,0,7\n",
               raw_at + "4: record 2 of station 42: the line holds 7 numbers, NO_DATA_COLUMNS is "
                        "6; the numbers beyond the first 6 are not read"),
        in_raw("record_one_value_short", "100 1 11.0 841 2.5 0\n100 2 11.5 842 3.0 0.2\n",
               "100 1 11.0 841 2.5\n0\n100 2 11.5 842 3.0 0.2\n",
               raw_at + "4: record 2 of station 42: the line holds 5 numbers, NO_DATA_COLUMNS is "
                        "6; the record takes numbers from the next line"),
        // Pressure in pascals without its word: every value out of range and
        // replaced by the default.
        in_raw_of("pressure_in_pascals_without_its_word", pressures_written("84", "00"),
                  raw_at +
                      "3: station 42: 6 of 6 values of air pressure "
                      "(EDCS_AC_ATMOSPHERIC_PRESSURE, column 4) are outside 300 to 1100 "
                      "(millibars), the first read as 84000 to 84500: the unit or the column is "
                      "probably wrong; in pascals they fall in range: write "
                      "'EDCS_AC_ATMOSPHERIC_PRESSURE 4 EDCS_UNITS_PASCAL'"),
        // Kept, but implausible: said for the column, not counted.
        in_raw_of("pressure_in_kilopascals", pressures_written("84.", ""),
                  raw_at + "3: station 42: 6 of 6 values of air pressure "
                           "(EDCS_AC_ATMOSPHERIC_PRESSURE, column 4) are outside 300 to 1100 "
                           "(millibars), the first read as 84 to 84.5: the unit or the column is "
                           "probably wrong; in kilopascals they fall in range, and no unit word "
                           "of the key names kilopascals: convert the column to millibars first "
                           "(zarbet import converts units)"),
        in_metadata("humidity_of_the_pressure_column", "EDCS_AC_ATMOSPHERIC_PRESSURE 4",
                    "EDCS_AC_ATMOSPHERIC_PRESSURE 4\nEDCS_AC_RELATIVE_HUMIDITY 4",
                    raw_at + "3: station 42: 6 of 6 values of relative humidity "
                             "(EDCS_AC_RELATIVE_HUMIDITY, column 4) are outside 0 to 100 "
                             "(percent), the first read as 840 to 845: the unit or the column is "
                             "probably wrong; they look like air pressure in millibars"),
        in_raw("implausible_temperature", "100 2 11.5", "100 2 71.5",
               raw_at + "5: station 42: 1 record with air temperature (C) outside -90 to 60, the "
                        "first record 3 with 71.5; the values are kept"),
        in_raw("implausible_pressure", "12.0 843", "12.0 243",
               raw_at + "6: station 42: 1 record with air pressure (mbar) outside 300 to 1100, "
                        "the first record 4 with 243; the values are kept"),
        in_raw("implausible_wind_speed", "844 4.0", "844 84.0",
               raw_at + "7: station 42: 1 record with wind speed (m/s) outside 0 to 75, the first "
                        "record 5 with 84; the values are kept"),
        in_raw("implausible_precipitation", "842 3.0 0.2", "842 3.0 420",
               raw_at + "5: station 42: 1 record with precipitation rate (mm/h) outside 0 to "
                        "300, the first record 3 with 420; the values are kept"),
        in_raw("clock_hour_beyond_the_day", "100 5 13.0", "100 2530 13.0",
               raw_at + "8: station 42: 1 record with hour outside 0 to 24, the first record 6 "
                        "with 25; the values are kept"),
        // An hour of 27 is a clock time hhmm: 00:27, before its neighbours.
        in_raw("clock_hour_read_as_hhmm", "100 3 12.0", "100 27 12.0",
               raw_at + "6: station 42: record 4, read as day 100 00:27, is not after record 3, "
                        "day 100 02:00; the records step by 1 hour; 2 records in all do not: "
                        "check the day, hour and minute columns (without a minute column "
                        "an hour above 24 is a clock time hhmm)"),
        in_raw("clock_that_jumps", "100 4 12.5", "100 9 12.5",
               raw_at + "7: station 42: record 5, read as day 100 09:00, comes 6 hours after "
                        "record 4, day 100 03:00; the records step by 1 hour; 2 records in all "
                        "do not: check the day, hour and minute columns (without a minute column "
                        "an hour above 24 is a clock time hhmm)"),
        in_raw("day_beyond_the_year", "100 4 12.5 844 4.0 0\n100 5", "367 4 12.5 844 4.0 0\n367 5",
               raw_at + "7: station 42: 2 records with day of year outside 1 to 366, the first "
                        "record 5 with 367; the values are kept"),
        // At the limits and past them; -60.5 and -0 are inside.
        in_raw("temperatures_at_and_past_the_limits",
               "100 0 10.5 840 2.0 0\n100 1 11.0 841 2.5 0\n100 2 11.5 842 3.0 0.2\n"
               "100 3 12.0 843 3.5 0\n100 4 12.5 844 4.0 0\n100 5 13.0",
               "100 0 60 840 2.0 0\n100 1 -90 841 2.5 0\n100 2 60.001 842 3.0 0.2\n"
               "100 3 -60.5 843 3.5 0\n100 4 -90.001 844 4.0 0\n100 5 -0",
               raw_at + "5: station 42: 2 records with air temperature (C) outside -90 to 60, the "
                        "first record 3 with 60.001; the values are kept"),
        in_raw("pressures_at_and_just_past_the_limits",
               "10.5 840 2.0 0\n100 1 11.0 841 2.5 0\n100 2 11.5 842 3.0 0.2\n100 3 12.0 843",
               "10.5 300 2.0 0\n100 1 11.0 1100 2.5 0\n100 2 11.5 299.9999 3.0 0.2\n"
               "100 3 12.0 1100.00001",
               raw_at + "5: station 42: 2 records with air pressure (mbar) outside 300 to 1100, "
                        "the first record 3 with 299.9999; the values are kept"),
        // A record of three lines moves the lines of the records after it.
        in_raw(
            "implausible_value_after_a_record_of_three_lines",
            "11.0 841 2.5 0\n100 2 11.5 842 3.0 0.2\n100 3 12.0 843 3.5 0\n100 4 12.5 844 4.0",
            "11.0\n841\n2.5 0\n100 2 11.5 842 3.0 0.2\n100 3 12.0 843 3.5 0\n100 4 12.5 844 84.0",
            raw_at + "4: record 2 of station 42: the line holds 3 numbers, NO_DATA_COLUMNS is "
                     "6; the record takes numbers from the next 2 lines",
            {raw_at + "9: station 42: 1 record with wind speed (m/s) outside 0 to 75, the "
                      "first record 5 with 84; the values are kept"}),
    };
    // A clock that does not match the sun: the offset left at 0 puts the
    // modelled noon 7 hours after the observed one; of the 11 positive hours
    // a day (7 to 17 h), those before the modelled sunrise near 11.5 h fall
    // at night.
    all.push_back(in_metadata_of(
        "clock_without_its_offset", sunny_metadata(true), "GMT-LOCAL_TIME 7", "GMT-LOCAL_TIME 0",
        sunny_raw(true),
        "zarbet: warning: raw.txt: station 42: the observed short-wave radiation does not match "
        "the sun: 15 of 33 clearly positive values fall at modelled night; the daily peak is at 12 "
        "h, modelled solar noon at 19 h on the records' clock; GMT-LOCAL_TIME is 0, about 7 would "
        "fit: check its sign and value, daylight-saving time and the sign of the longitude"));
    // Means over the hour that ends (starts) at the stamp: their daily
    // centre lies half an hour after (before) the sun's, which no offset
    // mends.
    for (const int side : {1, -1}) {
        // The metadata is right here, so from and to are the same; the records alone carry the
        // mistake. The minutes sampled for a mean lie 0 to 59 from the stamp, 29.5 on average,
        // which is why the shift comes out next to 30 minutes on either side.
        all.push_back(in_metadata_of(
            side > 0 ? "clock_of_interval_ends" : "clock_of_interval_starts", sunny_metadata(true),
            "GMT-LOCAL_TIME 7", "GMT-LOCAL_TIME 7", interval_means_raw(side),
            std::string("zarbet: warning: raw.txt: station 42: the observed short-wave radiation "
                        "does not match the sun: its daily centre lies ") +
                (side > 0 ? "29 minutes after" : "30 minutes before") +
                " the modelled sun's, about half the time step of 60 minutes; the stamps look "
                "like the " +
                (side > 0 ? "ends" : "starts") +
                " of averaging intervals, while the sun is taken at the stamp (so " +
                (side > 0 ? "dusk" : "dawn") +
                " values are set to 0 at modelled night): give each record the time of its "
                "interval's middle, 30 minutes " +
                (side > 0 ? "earlier" : "later") +
                " (with a minute column), or import the table with zarbet import --stamps " +
                (side > 0 ? "end" : "start")));
    }
    // Without radiation the warmest hour of the day gives a weaker sign.
    all.push_back(in_metadata_of(
        "clock_without_its_offset_and_radiation", sunny_metadata(false), "GMT-LOCAL_TIME 7",
        "GMT-LOCAL_TIME 0", sunny_raw(false),
        "zarbet: warning: raw.txt: station 42: the daily air temperature maximum falls at 8 h "
        "local solar time on average, not in the afternoon (a weak sign without radiation); "
        "GMT-LOCAL_TIME is 0, about 6.5 would fit: check its sign and value, daylight-saving "
        "time and the sign of the longitude"));
    // A running gauge total named as a rate.
    {
        // Built by hand because it changes nothing in the metadata: the column is declared as a
        // rate, as usual, and the records hold gauge_total instead.
        mistake gauge = named("gauge_total_named_as_a_rate");
        gauge.metadata = sunny_metadata(false);
        gauge.raw = sunny_raw(false, "LAT 40.01 LON -105.27 ELE 1655.0 MET 42", gauge_total);
        gauge.first_warning =
            raw_at +
            "13: station 42: the precipitation rate (EDCS_AC_PRECIPITATION_RATE, column 6) "
            "rises in 14 records, falls in 0 and stays above 0 between its rises: it looks like a "
            "running gauge total; read as rates its records add up to 791.7 mm, as a total to "
            "25.4 mm; for a gauge total write 'EDCS_AC_PRECIPITATION_ACCUMULATED 6 "
            "EDCS_UNITS_MILLIMETER', or import the table with zarbet import --map "
            "'HEADER=precipitation_total' (HEADER the column's header)";
        all.push_back(gauge);
    }
    // Latitude and longitude swapped on the site line of a station 5 hours
    // behind GMT: the modelled sun of the Antarctic never rises in June.
    {
        // The right site is latitude 44.48 and longitude -73.21. Exchanged, the longitude is
        // 44.48, and 44.48 / 15 is about 3 hours east of GMT, against the 5 hours west that the
        // metadata states.
        mistake swapped = named("site_line_with_latitude_and_longitude_swapped");
        swapped.metadata = vermont_metadata();
        swapped.raw = sunny_raw(true, "LAT -73.21 LON 44.48 ELE 60.0 MET 42");
        swapped.first_warning =
            raw_at +
            "2: station 42: the site line's longitude 44.48 and GMT-LOCAL_TIME 5 have the same "
            "sign; GMT-LOCAL_TIME is GMT minus local time, about -3 hours at that longitude; the "
            "latitude -73.21 would fit as the longitude: are latitude and longitude swapped?";
        // The second warning comes from the radiation, independently of the signs. All 33 positive
        // values, 11 on each of the 3 days, fall at night there. It is looked for anywhere among
        // the lines, since the site line's warning comes first.
        swapped.also = {
            "zarbet: warning: raw.txt: station 42: the observed short-wave radiation does not "
            "match the sun: 33 of 33 clearly positive values fall at modelled night; with "
            "latitude and longitude swapped (latitude 44.48, longitude -73.21) the sun fits the "
            "records' clock: check the site line"};
        all.push_back(swapped);
        // The same place with the sign of the longitude lost. The latitude is right, so the sun
        // does rise, and the number of values at night is 24 of 33 instead of all of them.
        mistake flipped = named("site_line_with_the_longitude_sign_flipped");
        flipped.metadata = vermont_metadata();
        flipped.raw = sunny_raw(true, "LAT 44.48 LON 73.21 ELE 60.0 MET 42");
        flipped.first_warning =
            raw_at +
            "2: station 42: the site line's longitude 73.21 and GMT-LOCAL_TIME 5 have the same "
            "sign; GMT-LOCAL_TIME is GMT minus local time, about -5 hours at that longitude; the "
            "longitude -73.21 would fit: is its sign flipped (east is positive)?";
        // The 2 h can be worked out: at 73.21 degrees east the sun is highest at about 12 - 73.21
        // / 15 = 7.1 h GMT, and a clock 5 hours behind GMT then shows about 2.1 h.
        flipped.also = {
            "zarbet: warning: raw.txt: station 42: the observed short-wave radiation does not "
            "match the sun: 24 of 33 clearly positive values fall at modelled night; the daily "
            "peak is at 12 h, modelled solar noon at 2 h on the records' clock; with the "
            "longitude's sign flipped (-73.21) the sun fits the records' clock: check the site "
            "line (east is positive)"};
        all.push_back(flipped);
    }
    // Without position headers two positions of 2 records read lines 3 to 6
    // (the site line is file header then); lines 7 and 8 are left.
    all.push_back(
        in_metadata_of("lines_after_the_records_without_position_headers",
                       replaced(replaced(clean_metadata, "NSUBHRD_LINES 1", "NSUBHRD_LINES 0"),
                                "NO_POSITIONS 1", "NO_POSITIONS 2"),
                       "NO_OBSERVATIONS 6", "NO_OBSERVATIONS 2", clean_raw,
                       raw_at + "7: the file holds 6 lines after its header, NO_POSITIONS times "
                                "NO_OBSERVATIONS is 4; the lines from this one on are not read"));
    // The earlier file holds another station only.
    mistake other = named("earlier_file_of_another_station");
    // Both input files are correct in this case. The flag makes run_case choose the control file
    // with a continuation and write the earlier file, whose block is of station 43 while the
    // records are of station 42.
    other.continues = true;
    other.first_warning =
        "zarbet: warning: earlier.met: station 42: its next block is of station 43; the "
        "position is written as a new block and nothing is continued";
    all.push_back(other);
    // The twins are left out here on purpose: they must run without a warning, and a row of this
    // table must have at least one.
    for (const meaning_case& c : meaning_mistakes()) all.push_back(c.wrong);
    return all;
}

std::vector<std::string> lines_of(const std::string& text)
{
    // Splits at line breaks without keeping them. A final line break adds no empty line at the end
    // and an empty text gives no lines, so the number of lines is the number of warnings.
    std::vector<std::string> lines;
    std::size_t from = 0;
    while (from < text.size()) {
        const std::size_t nl = text.find('\n', from);
        // On a last line without a line break nl is npos, and nl - from is then larger than what
        // is left; substr stops at the end of the text, so the rest is taken whole. The next
        // statement ends the loop, because nl + 1 would wrap around to 0.
        lines.push_back(text.substr(from, nl - from));
        if (nl == std::string::npos) break;
        from = nl + 1;
    }
    return lines;
}

// What one run left behind, read before its folder goes out of scope, so that the runs of a case
// can be compared afterwards. The error text is kept twice: without the summary for comparing
// warnings, and whole for checking the summary itself.
struct outputs {
    run_result r;  // standard error up to the run summary
    std::string met, log;
    std::string err_all;  // the whole of standard error
    bool failed = false;  // the run kept its log as met_inferred.out.failed
    std::string failed_log;
};

// The same device as earlier_output, for the log: a stopped run has to leave this text in
// met_inferred.out.
const std::string earlier_log = "earlier log\n";

// The earlier file of the continuation: one block of station 43.
std::string earlier_block_of_station_43()
{
    // Makes the earlier file by running the program itself on records of station 43, in a folder
    // of its own. Its format therefore always fits the program under test, and no copy of an
    // output file has to be maintained here.
    temp_dir d;
    write_file(d / "weather.inp", plain_control);
    write_file(d / "site.mta", clean_metadata);
    write_file(d / "raw.txt", replaced(replaced(clean_raw, "MET 42", "MET 43"), "100 ", "99 "));
    const run_result r = run_zarbet(d.path());
    // If this run fails, the case that continues from it has nothing valid to work on. The
    // program's own message is printed with the failure, since the folder is gone afterwards.
    EXPECT_EQ(r.status, 0) << r.err;
    return read_file(d / "out.met");
}

// Runs one case in a new folder with the given options. The earlier text is used only when the
// case continues a file; other callers pass an empty string. Nothing is judged here except the
// list of files left over, so the tests decide what each run should have done.
outputs run_case(const mistake& m, const std::string& args, const std::string& earlier)
{
    temp_dir dir;
    write_file(dir / "weather.inp", m.continues ? continue_control : plain_control);
    write_file(dir / "site.mta", m.metadata);
    write_file(dir / "raw.txt", m.raw);
    if (m.continues) write_file(dir / "earlier.met", earlier);
    // Both outputs exist before the run. The test can then see whether they were replaced or left
    // alone, which a missing file would not show.
    write_file(dir / "out.met", earlier_output);
    write_file(dir / "met_inferred.out", earlier_log);
    // The order inside the braces matters: a braced list is evaluated from left to right, so the
    // program has finished before out.met is read. The same expressions as ordinary function
    // arguments would have no such fixed order.
    outputs o{run_zarbet(dir.path(), args), read_file(dir / "out.met"), "", "", false, ""};
    // The run summary that ends standard error is not a warning.
    o.err_all = o.r.err;
    // Comes after the copy into err_all, which needs the summary still in place. From here on
    // r.err holds the warnings alone, and for a run without any it is empty.
    o.r.err = without_summary(o.r.err);
    o.log = read_file(dir / "met_inferred.out");
    // The presence of this file is recorded apart from its text, because the strict check expects
    // another ending of the error message when a log was kept.
    o.failed = fs::exists(dir / "met_inferred.out.failed");
    if (o.failed) o.failed_log = read_file(dir / "met_inferred.out.failed");
    // Nothing but the inputs and the outputs is left in the folder.
    for (const auto& e : fs::directory_iterator(dir.path())) {
        const std::string name = e.path().filename().string();
        EXPECT_TRUE(name == "weather.inp" || name == "site.mta" || name == "raw.txt" ||
                    name == "earlier.met" || name == "out.met" || name == "met_inferred.out" ||
                    name == "met_inferred.out.failed")
            << name << " is left";
    }
    return o;
}

// gtest finds this function through the namespace of its argument, so it has to stay beside the
// struct. With it a failing case is shown by name; otherwise gtest would print the object as raw
// bytes.
void PrintTo(const mistake& m, std::ostream* os)
{
    *os << m.name;
}

// The fixture carries only the parameter. The plain tests below use the same word as suite name
// but not this class: the parameterised ones are listed under the prefix Table, as Table/Mistakes,
// so the two groups do not collide.
class Mistakes : public ::testing::TestWithParam<mistake> {};

// Runs each row three times, plain, quiet and strict, every time in a new folder. The plain run is
// the reference: quiet must give the same files without the words, and strict must turn its first
// warning into the error.
TEST_P(Mistakes, AreReportedWithoutChangingTheRun)
{
    const mistake& m = GetParam();
    // Made once and handed to all three runs, so that they continue the same file and their
    // outputs can be compared.
    const std::string earlier = m.continues ? earlier_block_of_station_43() : std::string();

    const outputs told = run_case(m, "", earlier);
    // The test stops here on a failed run, since the comparisons below would only repeat that
    // failure in other words. A warning must not change the exit status of a plain run.
    ASSERT_EQ(told.r.status, 0) << told.r.out << told.r.err;
    const std::vector<std::string> lines = lines_of(told.r.err);
    // Has to be an assertion that ends the test: front() on an empty list is undefined.
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), m.first_warning);
    for (const std::string& line : m.also) {
        EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;
    }
    // No other kind of line may be mixed in, which also makes lines.size() the number of warnings
    // for the summary checked next.
    for (const std::string& line : lines)
        EXPECT_TRUE(line.starts_with("zarbet: warning: ")) << line;
    // Standard error ends with the count of the warnings.
    const std::string count =
        lines.size() == 1
            ? std::string("zarbet: 1 warning (see above); --strict makes it an error\n")
            : "zarbet: " + std::to_string(lines.size()) +
                  " warnings (see above); --strict makes them errors\n";
    // The line break in front makes sure that the count begins a line of its own. This is checked
    // on the whole text, because the summary has been cut from r.err.
    EXPECT_TRUE(told.err_all.ends_with("\n" + count)) << told.err_all;

    // Quiet: the same run without a word.
    const outputs quiet = run_case(m, "-q", earlier);
    // The summary has to be gone as well, so the whole of standard error is compared with an empty
    // text, not only the part with the warnings.
    EXPECT_EQ(quiet.r.status, 0);
    EXPECT_EQ(quiet.err_all, "");
    EXPECT_EQ(quiet.r.out, told.r.out);
    // The files are compared inside EXPECT_TRUE, so a difference does not print two whole output
    // files.
    EXPECT_TRUE(quiet.met == told.met);
    EXPECT_TRUE(quiet.log == told.log);
    // Guards the comparisons above: if neither run had written anything, both would still hold the
    // planted text and compare equal.
    EXPECT_NE(told.met, earlier_output);

    // Strict: the first warning stops the run; the earlier output and log
    // stay. A stop in a position keeps what the run logged up to it, the
    // start of the whole log, and names it.
    const outputs strict = run_case(m, "--strict", earlier);
    EXPECT_EQ(strict.r.status, 1);
    // The error repeats the first warning without its 17 leading characters "zarbet: warning: "
    // and puts "zarbet: error: " in their place. Comparing the whole text also proves that nothing
    // follows, so later warnings and the summary must not appear in a strict run.
    EXPECT_EQ(
        strict.r.err,
        "zarbet: error: " + m.first_warning.substr(17) + " (--strict)" +
            (strict.failed ? "; the log up to the stop is in 'met_inferred.out.failed'" : "") +
            "\n");
    EXPECT_EQ(strict.met, earlier_output);
    EXPECT_EQ(strict.log, earlier_log);
    // The kept log has to be the beginning of the plain run's log. When the stop left no such
    // file, failed_log is empty, and every text starts with an empty one, so the check passes for
    // those rows as well.
    EXPECT_TRUE(told.log.starts_with(strict.failed_log)) << strict.failed_log;
}

// The generator runs while gtest registers its tests, so the whole table is built before the first
// test starts. The last argument names each test after its case, which lets a single mistake be
// run with a filter.
INSTANTIATE_TEST_SUITE_P(Table, Mistakes, ::testing::ValuesIn(mistakes()),
                         [](const ::testing::TestParamInfo<mistake>& p) { return p.param.name; });

// A clean run says nothing, quiet or not, and strict mode lets it through.
TEST(Mistakes, CleanFilesRunSilently)
{
    // The three cases cover the short station file and the three sunny days with and without
    // radiation. They are the bases from which the mistakes are derived: if one of them warned by
    // itself, the warnings in the table would prove little.
    mistake clean = named("clean");
    mistake sunny = named("sunny");
    sunny.metadata = sunny_metadata(true);
    sunny.raw = sunny_raw(true);
    mistake warm = named("warm");
    warm.metadata = sunny_metadata(false);
    warm.raw = sunny_raw(false);
    for (const mistake& m : {clean, sunny, warm}) {
        for (const char* args : {"", "-q", "--strict", "--quiet --strict"}) {
            SCOPED_TRACE(m.name + " " + args);
            const outputs o = run_case(m, args, "");
            EXPECT_EQ(o.r.status, 0);
            EXPECT_EQ(o.r.err, "");
            // Looks for the wording of the count and not for an empty text, as a run without
            // warnings may still end standard error with its summary.
            EXPECT_EQ(o.err_all.find("(see above)"), std::string::npos);
            EXPECT_EQ(o.r.out, "");
            // Makes sure the silence is that of a run that did its work. With --strict this also
            // shows that nothing was taken for a warning, since a stop would have left the planted
            // text.
            EXPECT_NE(o.met, earlier_output);
        }
    }
}

// The mistakes of meaning set right: not a word, and --strict lets them
// through.
TEST(Mistakes, TheirCorrectionsRunSilently)
{
    std::vector<mistake> twins;
    // The cases collected here set no expected warning, since all of them must be silent. Each one
    // is an input that resembles a mistake of the table, or a row of the table after its
    // correction.
    const auto twin = [&](std::string name, std::string metadata, std::string raw) {
        mistake m = named(std::move(name));
        m.metadata = std::move(metadata);
        m.raw = std::move(raw);
        twins.push_back(std::move(m));
    };
    // The year in a column of its own, in the two-line form.
    std::string years = clean_raw;
    for (int hour = 0; hour <= 5; ++hour) {
        // The day, the hour and the blank after it identify the start of one record. The year is
        // then put in front of the next line break, so "100 0 10.5 840 2.0 0" gets 2005 as its
        // seventh value.
        const std::string record = "100 " + std::to_string(hour) + " ";
        const std::size_t at = years.find(record);
        years.insert(years.find('\n', at), " 2005");
    }
    // The first year line still gives the year and the second one the column. This is the form
    // that the warning about a single year line with a 2 recommends.
    twin("year_in_its_column",
         replaced(replaced(clean_metadata, "NO_DATA_COLUMNS 6", "NO_DATA_COLUMNS 7"),
                  "EDCS_AC_YEAR_COMMON_ERA 2005",
                  "EDCS_AC_YEAR_COMMON_ERA 2005\nEDCS_AC_YEAR_COMMON_ERA 7"),
         years);
    // 60 minutes are the same step as the 1 hour between the records. The table holds the same
    // number without its unit word, which is then read as 60 hours.
    twin("time_step_in_minutes",
         replaced(clean_metadata, "TIME_STEP 1", "TIME_STEP 60 EDCS_UNITS_MINUTE"), clean_raw);
    twin("pressure_in_pascals",
         replaced(clean_metadata, "PRESSURE 4", "PRESSURE 4 EDCS_UNITS_PASCAL"),
         pressures_written("84", "00"));
    // The same records as in the mistake gauge_total_named_as_a_rate, now declared as a total in
    // millimetres.
    twin("gauge_total",
         replaced(sunny_metadata(false),
                  "EDCS_AC_PRECIPITATION_RATE 6 EDCS_UNITS_MILLIMETERS_PER_HOUR",
                  "EDCS_AC_PRECIPITATION_ACCUMULATED 6 EDCS_UNITS_MILLIMETER"),
         sunny_raw(false, "LAT 40.01 LON -105.27 ELE 1655.0 MET 42", gauge_total));
    // The other way to be right about the same showers: the declaration stays a rate and the
    // records hold the hourly amounts. A column of real rates that rises and falls must not be
    // taken for a gauge total.
    twin("showers_as_rates", sunny_metadata(false),
         sunny_raw(false, "LAT 40.01 LON -105.27 ELE 1655.0 MET 42", gauge_rate));
    // One correction for two mistakes, the exchanged site and the flipped longitude. 73.21 degrees
    // west are about 4.9 hours, which agrees with the 5 hours of the metadata.
    twin("site_line_of_vermont", vermont_metadata(),
         sunny_raw(true, "LAT 44.48 LON -73.21 ELE 60.0 MET 42"));
    // The file header and the site line keep their blanks; the commas go only into the records.
    // The text is therefore cut at the first record, changed, and the untouched beginning is put
    // back in front.
    const std::size_t records = clean_raw.find("100 0");
    std::string commas = clean_raw.substr(records);
    std::replace(commas.begin(), commas.end(), ' ', ',');
    commas.insert(0, clean_raw, 0, records);
    twin("file_of_commas", clean_metadata, commas);
    for (const meaning_case& c : meaning_mistakes()) {
        // The suffix keeps the trace of a failing twin apart from the mistake it belongs to, which
        // has the same name in the table.
        twin(c.wrong.name + "_set_right", c.twin_metadata, c.twin_raw);
    }
    // A windy site, and the week of moderate wind in feet per second.
    twin("windy_site", week_metadata(), week_of_wind(windy_wind, 1.0));
    // A foot is 0.3048 m, so 5 m/s are written as 16.4 and the most, 9 m/s, as 29.5. Numbers of
    // this size would look wrong as metres per second; with the unit word declared they must pass.
    twin(
        "wind_in_feet_per_second",
        replaced(week_metadata(), "5 EDCS_UNITS_METERS_PER_SECOND", "5 EDCS_UNITS_FEET_PER_SECOND"),
        week_of_wind(moderate_wind, 1.0 / 0.3048));
    for (const mistake& m : twins) {
        // The strict run adds the exit status as a second witness: with --strict a single warning
        // would end it with status 1.
        for (const char* args : {"", "--strict"}) {
            SCOPED_TRACE(m.name + " " + args);
            const outputs o = run_case(m, args, "");
            EXPECT_EQ(o.r.status, 0);
            EXPECT_EQ(o.r.err, "");
        }
    }
}

// A word of the unit a column is read in anyway is a known word: no warning,
// and the run is that of the line without a word.
TEST(Mistakes, WordsOfTheUnitReadAnywayAreKnown)
{
    // The piece to replaces from in the correct metadata and must end with the unit word under
    // test, with nothing behind it. The comparison run is derived from it by cutting off that last
    // word.
    struct word_case {
        std::string from, to;
    };
    const word_case cases[] = {
        {"PRESSURE 4", "PRESSURE 4 EDCS_UNITS_MILLIBAR"},
        {"PRESSURE 4", "PRESSURE 4 EDCS_UNITS_HECTOPASCAL"},
        {"PRESSURE 4", "PRESSURE 4 EDCS_UNITS_HECTOPASCALS"},
        {"3 EDCS_UNITS_DEGREE_CELSIUS", "3 EDCS_UNITS_DEGREES_CELSIUS"},
        {"5 EDCS_UNITS_METERS_PER_SECOND", "5 EDCS_UNITS_METER_PER_SECOND"},
        {"6 EDCS_UNITS_MILLIMETERS_PER_HOUR", "6 EDCS_UNITS_MILLIMETER_PER_HOUR"},
        {"_RATE 6 EDCS_UNITS_MILLIMETERS_PER_HOUR", "_ACCUMULATED 6 EDCS_UNITS_MILLIMETERS"},
        {"ELEVATION 1655.0", "ELEVATION 1655.0 EDCS_UNITS_METERS"},
        {"TIME_STEP 1", "TIME_STEP 1 EDCS_UNITS_HOURS"},
        {"PRESSURE 4", "PRESSURE 4\nVISIBILITY_DISTANCE 5 EDCS_UNITS_KILOMETER"},
        {"PRESSURE 4", "PRESSURE 4\nVISIBILITY_DISTANCE 5 EDCS_UNITS_KILOMETERS"},
        {"PRESSURE 4", "PRESSURE 4\nEDCS_AC_CLOUD_BASE_HEIGHT_LOW_LEVEL 5 EDCS_UNITS_KILOMETERS"},
        {"PRESSURE 4", "PRESSURE 4\nEDCS_AC_PRECIPITATION_SNOW_DEPTH 6 EDCS_UNITS_METERS"},
        {"PRESSURE 4", "PRESSURE 4\nPRECIPITATION_DIAMETER 6 EDCS_UNITS_MILLIMETER"},
        {"PRESSURE 4",
         "PRESSURE 4\nEDCS_AC_DENSITY_MATERIAL 6 EDCS_UNITS_GRAMS_PER_CUBIC_CENTIMETER"},
        {"PRESSURE 4", "PRESSURE 4\nEDCS_AC_RELATIVE_HUMIDITY 5 EDCS_UNITS_PERCENT"},
    };
    // Runs each pair and compares the files. Silence alone would not be enough, because a word
    // could be known and yet convert the column by another factor.
    for (const word_case& c : cases) {
        SCOPED_TRACE(c.to);
        mistake with = named("with_word");
        with.metadata = replaced(clean_metadata, c.from, c.to);
        mistake without = named("without_word");
        // Everything from the last blank on is dropped. "PRESSURE 4 EDCS_UNITS_MILLIBAR" becomes
        // "PRESSURE 4", and where the case adds a key on a second line, that line stays and loses
        // only its word. Both runs then read the same columns.
        without.metadata = replaced(clean_metadata, c.from, c.to.substr(0, c.to.rfind(' ')));
        const outputs o = run_case(with, "--strict", "");
        EXPECT_EQ(o.r.status, 0);
        EXPECT_EQ(o.r.err, "");
        const outputs plain = run_case(without, "--strict", "");
        // The log is compared as well as the output, so a difference in how the metadata was read
        // is also seen when it does not reach the met file.
        EXPECT_TRUE(o.met == plain.met);
        EXPECT_TRUE(o.log == plain.log);
    }
}

// The notice of an empty output is a warning to -q, and no doubt about the
// input to --strict.
TEST(Mistakes, EmptyOutputNotice)
{
    mistake none = named("no_positions");
    none.metadata = replaced(clean_metadata, "NO_POSITIONS 1", "NO_POSITIONS 0");
    // Written out without a count behind it, because the test compares the whole of standard error
    // and not just the part before the summary.
    const std::string notice =
        "zarbet: warning: no data position was processed; the output file is empty\n";
    struct notice_case {
        const char* args;
        std::string err;
    };
    // The notice goes away with -q as a warning does, but --strict prints it unchanged and does
    // not stop. This is the one message here that begins with "zarbet: warning: " and does not
    // become an error.
    const notice_case cases[] = {{"", notice}, {"-q", ""}, {"--strict", notice}};
    for (const notice_case& c : cases) {
        SCOPED_TRACE(c.args);
        const outputs o = run_case(none, c.args, "");
        EXPECT_EQ(o.r.status, 0);
        // A notice is not counted among the warnings.
        EXPECT_EQ(o.err_all, c.err);
        // The file held planted text before the run, so an empty file here shows that the run
        // replaced it.
        EXPECT_EQ(o.met, "");
    }
}

// Comment lines and notes that look like no key stay silent.
TEST(Mistakes, NotesThatAreNoKeysStaySilent)
{
    // The notes come close to real input in several ways: a comment line at the top, words that
    // are no keys, TIME, which is the beginning of TIME_STEP, and two repeated keys with the unit
    // word of the unit they are read in. A guess at misspelt keys that is too eager would fail
    // here.
    mistake notes = named("notes");
    notes.metadata = "# station 42, from the logger\n" + clean_metadata +
                     "NOTE checked by hand\nSOURCE field campaign 2005\nTIME 1 hour\n"
                     "INSTRUMENT_HEIGHT 2.0 EDCS_UNITS_METER\nTIME_STEP 1 EDCS_UNITS_HOUR\n";
    const outputs o = run_case(notes, "", "");
    EXPECT_EQ(o.r.status, 0);
    EXPECT_EQ(o.r.err, "");
}

// Calls the parser directly, without running the program or touching files, and looks at the two
// flags only.
TEST(Mistakes, QuietAndStrictOnTheCommandLine)
{
    struct form {
        std::vector<const char*> args;
        bool quiet, strict;
    };
    // The last two forms are the less obvious ones: in "-qh" two short options share one dash and
    // the first still counts, and after "--" the text "-q" is an ordinary argument, so neither
    // flag is set.
    const form forms[] = {
        {{"-q"}, true, false},       {{"--quiet"}, true, false},
        {{"--strict"}, false, true}, {{"-q", "--strict", "run.inp"}, true, true},
        {{"-qh"}, true, false},      {{"--", "-q"}, false, false},
    };
    for (const form& f : forms) {
        // The list starts with the program's name, as argv does, so the forms above hold only what
        // the user types.
        std::vector<const char*> argv{"zarbet"};
        argv.insert(argv.end(), f.args.begin(), f.args.end());
        const zarbet::command_line cl =
            zarbet::parse_command_line(static_cast<int>(argv.size()), argv.data());
        EXPECT_EQ(cl.quiet, f.quiet) << f.args.front();
        EXPECT_EQ(cl.strict, f.strict) << f.args.front();
    }
    // A value given to an option that takes none, a shortened name and a capital letter are all
    // refused instead of being read as the nearest option.
    for (const char* bad : {"--quiet=yes", "--strict=1", "--stric", "-Q"}) {
        std::vector<const char*> argv{"zarbet", bad};
        try {
            (void)zarbet::parse_command_line(2, argv.data());
            // Reached only if no exception was thrown. Without it, an option that is wrongly
            // accepted would pass through the loop unnoticed.
            ADD_FAILURE() << bad << " was accepted";
        } catch (const zarbet::run_stop& s) {
            // A mistake on the command line ends with status 2, whereas the stops caused by the
            // input files in the other tests end with 1.
            EXPECT_EQ(s.exit_status(), 2) << bad;
            EXPECT_TRUE(s.stderr_text().ends_with("\nTry 'zarbet --help' for more information."));
        }
    }
}

}  // namespace

namespace {

// The stops keep their messages on standard output; standard error gains a
// line that says what to look at.
TEST(StopHints, SayWhatToLookAt)
{
    // Each row holds complete texts for the three input files. The message on standard output is
    // checked by its beginning only, the one on standard error in full.
    struct hint_case {
        std::string name, control, metadata, raw;
        std::string out_start;  // standard output begins so
        std::string err;
        // Empty in most rows, and the program then looks for weather.inp, which is always written.
        // Only the row about a missing control file names another one. The default lets the other
        // rows leave the field out.
        std::string control_name = {};  // on the command line
    };
    // The rows go from files that cannot be opened, through metadata that cannot work, to raw
    // files that do not have the shape the metadata gives. For the last kind standard output must
    // stay empty and out_start is an empty text.
    const hint_case cases[] = {
        {"control_file_missing", plain_control, clean_metadata, clean_raw,
         " Error opening weather input file, error=  2\n\nnosuch.inp",
         "zarbet: cannot open the control file 'nosuch.inp': No such file or directory\n",
         "nosuch.inp"},
        {"metadata_file_missing", "nosuch.mta\nraw.txt\nout.met\n0\n0.2 0.5\n", clean_metadata,
         clean_raw, " Error opening meta_file_name, error=  2\n\nnosuch.mta",
         "zarbet: cannot open the metadata file 'nosuch.mta': No such file or directory\n"},
        {"raw_file_missing", "site.mta\nnosuch.txt\nout.met\n0\n0.2 0.5\n", clean_metadata,
         clean_raw, " Error opening met input file, error=  2\n\nnosuch.txt",
         "zarbet: cannot open the raw met file 'nosuch.txt': No such file or directory\n"},
        {"initmet_file_missing", "site.mta\nraw.txt\nout.met\n1\nnosuch.met\n0.2 0.5\n",
         clean_metadata, clean_raw, " Error opening initmet_file, error=  2\n\nnosuch.met",
         "zarbet: cannot open the initmet file 'nosuch.met': No such file or directory\n"},
        {"no_temperature_key", plain_control,
         replaced(clean_metadata, "EDCS_AC_AIR_TEMPERATURE 3 EDCS_UNITS_DEGREE_CELSIUS\n", ""),
         clean_raw, " No temperature information, STOPPING\n",
         "zarbet: hint: the air temperature is read from the column of EDCS_AC_AIR_TEMPERATURE "
         "or EDCS_AC_AIR_TEMPERATURE_MEAN, or from the mean of EDCS_AC_AIR_TEMPERATURE_MINIMUM "
         "and EDCS_AC_AIR_TEMPERATURE_MAXIMUM (columns 1 to NO_DATA_COLUMNS 6); the first "
         "record's value must not be missing\n"},
        {"offset_of_the_wrong_sign", plain_control,
         replaced(clean_metadata, "GMT-LOCAL_TIME 7", "GMT-LOCAL_TIME -7"), clean_raw,
         " longitude does not agree with the gmt offset\n",
         "zarbet: hint: metadata file 'site.mta': EDCS_AC_SPATIAL_GEODETIC_LONGITUDE -105.27 and "
         "GMT-LOCAL_TIME -7 have the same sign; GMT-LOCAL_TIME is GMT minus local time, about 7 "
         "hours at that longitude\n"},
        // More position header lines than file header lines: the file's first
        // line is taken for the site line.
        {"site_line_where_the_shape_puts_it", plain_control,
         replaced(clean_metadata, "NSUBHRD_LINES 1", "NSUBHRD_LINES 7"), clean_raw, "",
         "zarbet: raw met file 'raw.txt', line 1: site latitude: expected a number, found ''\n"
         "zarbet: hint: the raw file's shape is set by the metadata file 'site.mta': NHRD_LINES "
         "2, NSUBHRD_LINES 7, NO_DATA_COLUMNS 6, NO_OBSERVATIONS 6\n"},
        // A file of semicolons, as some spreadsheets export them.
        {"semicolon_separated_records", plain_control, clean_metadata,
         replaced(clean_raw, "100 0 10.5 840 2.0 0", "100;0;10.5;840;2.0;0"), "",
         "zarbet: raw met file 'raw.txt', line 3: record 1 of station 42: expected a number, "
         "found '100;0;10.5;840;2.0;0'\n"
         "zarbet: hint: numbers are separated by blanks, tabs or commas, not by semicolons: "
         "replace them, or convert the file with zarbet import\n"},
        {"raw_file_shorter_than_its_shape", plain_control,
         replaced(clean_metadata, "NO_POSITIONS 1", "NO_POSITIONS 2"), clean_raw, "",
         "zarbet: raw met file 'raw.txt', line 9: header of a data position: expected a header "
         "line, found the end of the file\n"
         "zarbet: hint: the raw file's shape is set by the metadata file 'site.mta': NHRD_LINES "
         "2, NSUBHRD_LINES 1, NO_DATA_COLUMNS 6, NO_OBSERVATIONS 6\n"},
    };
    for (const hint_case& c : cases) {
        SCOPED_TRACE(c.name);
        temp_dir dir;
        write_file(dir / "weather.inp", c.control);
        write_file(dir / "site.mta", c.metadata);
        write_file(dir / "raw.txt", c.raw);
        write_file(dir / "out.met", earlier_output);
        // Quiet mode keeps the hints: they belong to the error.
        for (const char* quiet : {"", "-q "}) {
            // The plain and the quiet run share one folder. A log kept by the first would
            // otherwise still be there after the second, and the test would expect the second to
            // mention it.
            fs::remove(dir / "met_inferred.out.failed");
            // The quiet option ends with a blank, so it can be joined to the control file's name.
            // With both empty the program runs without arguments.
            const run_result r = run_zarbet(dir.path(), quiet + c.control_name);
            EXPECT_EQ(r.status, 1);
            EXPECT_TRUE(r.out.starts_with(c.out_start)) << r.out;
            // Every text starts with an empty one, so the check above proves nothing for these
            // rows; this one requires that standard output is really empty.
            if (c.out_start.empty()) {
                EXPECT_EQ(r.out, "");
            }
            // A stop in the first position keeps the log it began.
            const bool kept = fs::exists(dir / "met_inferred.out.failed");
            // Whether a log was kept depends on how far the run came, so the expected text is
            // chosen by what is in the folder instead of by a field in each row.
            EXPECT_EQ(r.err, kept ? with_failed_log(c.err) : c.err);
            // All of these stops must leave the earlier output untouched, in quiet mode too.
            EXPECT_EQ(read_file(dir / "out.met"), earlier_output);
        }
    }
}

}  // namespace

#if defined(__unix__) || defined(__APPLE__)
namespace {

// Three positions continuing an earlier file that arrives through a pipe
// after 1.5 seconds, so that the run outlasts the second after which the
// progress line shows.
void write_slow_run(const fs::path& dir)
{
    std::string metadata = replaced(clean_metadata, "NO_POSITIONS 1", "NO_POSITIONS 3");
    std::string raw = "station file\n";
    for (int p = 0; p < 3; ++p) {
        raw += "LAT 40.01 LON -105.27 ELE 1655.0 MET " + std::to_string(42 + p) + "\n";
        // Takes everything from the first record on, so each of the three positions gets its own
        // site line, stations 42 to 44, and the same six records.
        raw += clean_raw.substr(clean_raw.find("100 0"));
    }
    write_file(dir / "weather.inp", continue_control);
    write_file(dir / "site.mta", metadata);
    write_file(dir / "raw.txt", raw);
    // The earlier file is a named pipe: the program waits there until the feed writes to it, which
    // makes the run slow without a large input. The assertion needs a function returning void, and
    // on failure it leaves only this function, not the test that called it.
    ASSERT_EQ(std::system(("mkfifo \"" + (dir / "earlier.met").string() + "\"").c_str()), 0);
}

// Runs zarbet in dir with the earlier file fed late; stderr goes to a
// pseudo-terminal (script) or to a file. Returns what reached it.
std::string slow_run_stderr(const fs::path& dir, bool terminal, const std::string& args)
{
    // Opened for reading and writing, the pipe never blocks the feed, even
    // when zarbet stops before reading it.
    const std::string feed = "(sleep 1.5; echo no block) 1<>earlier.met & ";
    const std::string zarbet = "\"" ZARBET_EXE "\" " + args;
    // script gives the program a pseudo-terminal and passes on what reaches it; that goes to
    // tty.txt, while script's own record goes to /dev/null. Standard output is discarded inside
    // the quotes, so that only standard error arrives. In the other form standard error is a plain
    // file.
    const std::string run = terminal ? "script -qec '" + zarbet + " >/dev/null' /dev/null > tty.txt"
                                     : zarbet + " >/dev/null 2>tty.txt";
    // The whole command runs inside the folder, as the pipe and tty.txt are named without a path.
    // The wait at the end holds the command back until the background feed has ended as well.
    const std::string cmd = "cd \"" + dir.string() + "\" && { " + feed + run + "; wait; }";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    return read_file(dir / "tty.txt");
}

TEST(ProgressLine, ShownOnATerminalOnlyAndCleared)
{
    // script is a separate program and may be missing on a machine; the test is then skipped and
    // not counted as failed.
    if (std::system("command -v script >/dev/null 2>&1") != 0) GTEST_SKIP() << "no script";
    struct progress_case {
        bool terminal;
        std::string args;
        bool shown;
    };
    // The three rows separate the two conditions: a terminal with no option shows the line, and
    // taking away either the terminal or the permission to speak hides it.
    const progress_case cases[] = {
        {true, "", true},
        {false, "", false},  // standard error is a file
        {true, "-q", false},
    };
    for (const progress_case& c : cases) {
        SCOPED_TRACE(std::string(c.terminal ? "terminal " : "file ") + c.args);
        temp_dir dir;
        write_slow_run(dir.path());
        const std::string err = slow_run_stderr(dir.path(), c.terminal, c.args);
        // Searches from the end, because the line may have been redrawn several times, each time
        // after a carriage return. The last one is the one that has to be cleared.
        const std::size_t at = err.rfind("\rzarbet: position ");
        EXPECT_EQ(at != std::string::npos, c.shown) << err;
        // Nothing is left to examine when the line was not shown. If it should have been, the
        // expectation above has already failed.
        if (at == std::string::npos) continue;
        EXPECT_NE(err.find(" of 3, ", at), std::string::npos) << err;
        const std::size_t end = err.find(" records/s\r", at);
        // Must end the test when the end is not found, since the width below is computed from this
        // position.
        ASSERT_NE(end, std::string::npos) << err;
        // Blanks over the whole line, then the cursor back at its start.
        const std::size_t width = end + 10 - at - 1;
        // " records/s" has 10 characters, so end + 10 is the carriage return behind the line, and
        // the width counts what was drawn between the two returns. If the line starts at 0 and end
        // is 40, the width is 49. The piece compared is 2 longer: the return, the blanks and the
        // second return.
        EXPECT_EQ(err.substr(end + 10, width + 2), "\r" + std::string(width, ' ') + "\r") << err;
        // The warnings after it each start on a clean line.
        EXPECT_EQ(err.find("zarbet: position", end), std::string::npos);
    }
}

}  // namespace
#endif
