// zarbet import on tables whose columns need more than a name: which of two
// columns feeds a quantity, the unit a --map keeps, scaled temperature
// units, the level of a pressure, cells that are not numbers, missing
// flags, a depth of new snow, and the names and units of other sources.
// Each case is imported and run; the met file's values, the column table's
// words and the status are checked.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "test_support.hpp"

using namespace zarbet_test;

namespace {

// The values of the met file's column titled title, record by record: the
// number under the last character of the title (a field ends under its
// title or one further).
std::vector<std::string> met_column(const std::string& met, const std::string& title)
{
    std::istringstream in(met);
    std::string header, titles, units;
    // The block header and the units are read only to get past them; what is left in the stream
    // afterwards is the records.
    std::getline(in, header);
    std::getline(in, titles);
    std::getline(in, units);
    // One past the last character of the title. 0 also stands for a title not found, which is
    // unambiguous because a word ends at 1 or later.
    std::size_t end = 0;
    for (std::size_t at = 0; at < titles.size();) {
        const std::size_t b = titles.find_first_not_of(' ', at);
        if (b == std::string::npos) break;
        // The last title may have no blank after it; find then gives npos, which the minimum cuts
        // to the end of the line.
        const std::size_t e = std::min(titles.find(' ', b), titles.size());
        // Whole words are compared, so that asking for Prec does not stop at Prec2 or the other
        // way round.
        if (titles.substr(b, e - b) == title) {
            end = e;
            break;
        }
        at = e;
    }
    std::vector<std::string> v;
    // A title that is not there gives no values, which fails the comparison with a case's expected
    // ones instead of reading some other column.
    if (end == 0) return v;
    for (std::string line; std::getline(in, line);) {
        // Starts under the last character of the title; the loop below moves right while the
        // number goes on, for a field that ends further along.
        std::size_t p = end - 1;
        // A number that fills its field touches the one before: its sign
        // begins it.
        while (p + 1 < line.size() && line[p + 1] != ' ' && line[p + 1] != '-') ++p;
        // Goes left to the start of the number and stops at a blank or on the number's own sign.
        // In "12.00-1.50" with p on the last character, q halts on the minus and the value is
        // -1.50, not the two fields together.
        std::size_t q = p;
        while (q > 0 && line[q - 1] != ' ' && line[q] != '-') --q;
        // Both p and q lie on characters of the number, hence the + 1.
        v.push_back(line.substr(q, p - q + 1));
    }
    return v;
}

// One import and what must come of it. A status other than 0 means that no met file is looked at,
// so title and values stay empty in such a case.
struct column_case {
    const char* what;
    std::string table;
    // Options are quoted as for a shell, since column names hold blanks and brackets.
    std::string args;
    int status;                      // of the import
    std::vector<std::string> words;  // in its standard output (status 0) or error
    std::string title;               // a column of the met file
    // As printed, so the decimals count too. A missing value shows the last one before it: 12,
    // -999.0, -999.00, 13 come out as 12.00, 12.00, 12.00, 13.00. Before the first value of a
    // column a fill-in stands, 60.00 for RH and 1.20 for WnSp in the cases below.
    std::vector<std::string> values;
};

// Puts the rows at 10:00, 11:00 and so on, so the first column of the header must be the time. The
// hour is "1" followed by the index, which holds for at most ten rows; an eleventh would get the
// hour 110. The Z marks the stamps as UTC, which is why cases built here give no --utc-offset.
std::string hourly(const std::string& header, const std::vector<std::string>& rows)
{
    std::string t = header + "\n";
    for (std::size_t h = 0; h < rows.size(); ++h) {
        t += "2023-05-02T1" + std::to_string(h) + ":00Z," + rows[h] + "\n";
    }
    return t;
}

// Each table is imported and then run in the same folder, so the values checked have passed
// through both programs' steps: reading the header, converting the unit, filling gaps and writing
// the met file. The words checked show that the import also told the user which reading it chose.
TEST(ImportColumns, EachCaseGivesTheMetFileItsValuesAndSaysHowInTheColumnTable)
{
    const std::string site = "--site 45,10,300 ";
    // High enough for the two levels of pressure to be told apart: about 1015 hPa can only be a
    // sea-level value here, about 834 hPa a station value. Reduced to 1630 m, 1015 hPa becomes
    // 833.60.
    const std::string high = "--site 45,10,1630 ";
    // The expected values follow from the units and the hourly step. A gauge at 0.00, 0.02, 0.06,
    // 0.06 in gives the differences 0, 0.02 * 25.4 = 0.508, 0.04 * 25.4 = 1.016 and 0 mm, while a
    // rate of 0.1 in/hr over one hour gives 2.54 mm. Energy per record becomes a mean flux: 1.8
    // MJ/m2 in 3600 s is 500 W/m2, and so is 180 J/cm2. For 770 in 0.1 degF the scale comes first:
    // 77.0 °F, then (77 - 32) / 1.8 = 25 °C. Scaling after the offset would give another
    // temperature.
    const column_case cases[] = {
        // Of a rate and a gauge's running total, the total; --map wins
        // over either.
        {"a gauge's total over a rate",
         hourly("time,temperature,Precip. Rate (in/hr),Precip. Accum (in)",
                {"12,0.1,0.00", "12,0.5,0.02", "12,0.0,0.06", "12,0.0,0.06"}),
         site,
         0,
         {"not used: column 4, a gauge's running total, is read instead of a rate"},
         "Prec",
         {"0.000", "0.508", "1.016", "0.000"}},
        {"--map over the gauge",
         hourly("time,temperature,Precip. Rate (in/hr),Precip. Accum (in)",
                {"12,0.1,0.00", "12,0.5,0.02", "12,0.0,0.06", "12,0.0,0.06"}),
         site + "--map 'Precip. Rate (in/hr)=precipitation_rate'",
         0,
         {"not used: column 3 is taken for it by --map"},
         "Prec",
         {"2.540", "12.700", "0.000", "0.000"}},
        {"--map over a name of the same quantity",
         hourly("time,temperature (degC),Outdoor Temperature - °F", {"10,50", "11,59"}),
         site + "--map 'Outdoor Temperature - °F=air_temperature'",
         0,
         {"--map, unit in the header", "not used: column 3 is taken for it by --map"},
         "ATemp",
         {"10.00", "15.00"}},
        // A --map without a unit keeps the header's.
        {"--map keeps the header's unit",
         hourly("time,temp,Sol Rad (MJ/m2)", {"12,1.8", "12,0.9"}),
         site + "--map 'Sol Rad (MJ/m2)=shortwave_global'",
         0,
         {"MJ/m2      --map, unit in the header; energy per record"},
         "STot",
         {"500.00", "250.00"}},
        // Scaled temperature units keep their zero point: scale, then
        // the offset.
        {"tenths of degrees Celsius, temperature and dew point",
         hourly("time,TT (0.1 degC),TD (degC/10)", {"259,259", "-15,-15"}),
         site,
         0,
         {"0.1 degC", "degC/10"},
         "ATemp",
         {"25.90", "-1.50"}},
        {"the dew point in tenths gives the humidity",
         hourly("time,TT (0.1 degC),TD (degC/10)", {"259,259", "-15,-15"}),
         site,
         0,
         {},
         "RH",
         {"100.00", "100.00"}},
        {"tenths of degrees Fahrenheit",
         hourly("time,temp (0.1 degF)", {"770", "320"}),
         site,
         0,
         {"0.1 degF"},
         "ATemp",
         {"25.00", "0.00"}},
        // A pressure that does not say its level, at 1630 m: sea-level
        // values are reduced, station values kept; Relative and Absolute
        // say the level.
        {"sea-level values at an elevated site",
         hourly("time,temp,Pressure (inHg)", {"12,29.97", "12,29.97"}),
         high,
         0,
         {"sea_level_pressure", "sea-level values (mean 1015 hPa) at 1630 m"},
         "APres",
         {"833.51", "833.51"}},
        {"station values at an elevated site",
         hourly("time,temp,Pressure (hPa)", {"12,834.0", "12,835.0"}),
         high,
         0,
         {"air_pressure", "values of station pressure at 1630 m"},
         "APres",
         {"834.00", "835.00"}},
        {"Absolute over Relative",
         hourly("time,temp,Relative Pressure (hPa),Absolute Pressure (hPa)",
                {"12,1015,834", "12,1015,835"}),
         high,
         0,
         {"not used: column 4 is read instead"},
         "APres",
         {"834.00", "835.00"}},
        {"Relative alone is reduced",
         hourly("time,temp,Relative Pressure (hPa)", {"12,1015", "12,1015"}),
         high,
         0,
         {"sea_level_pressure", "reduced to station pressure with the elevation"},
         "APres",
         {"833.60", "833.60"}},
        // Cells that are not numbers.
        {"compass points, Calm and Var",
         hourly("time,temp,Wind Dir,wind (m/s)",
                {"12,WSW,2", "12,nnw,2", "12,Calm,Calm", "12,Var,1", "12,NbE,1"}),
         site,
         0,
         {"compass points read as degrees (3 cells)", "Calm written missing (1 cell)",
          "Var written missing (1 cell)", "Calm read as 0 (1 cell)"},
         "WDir",
         {"247.50", "337.50", "337.50", "337.50", "11.25"}},
        {"T is a trace",
         hourly("time,temp,precip (in)", {"12,T", "12,0.1"}),
         site,
         0,
         {"T (a trace) read as 0 (1 cell)"},
         "Prec",
         {"0.000", "2.540"}},
        {"other texts are counted and named",
         hourly("time,temp,rh", {"12,M", "12,--", "12,12.x", "12,NA", "12,50"}),
         site,
         0,
         {"column 'rh' (relative_humidity): 3 cells that are not numbers, written missing: 'M', "
          "'--', '12.x'"},
         "RH",
         {"60.00", "60.00", "60.00", "60.00", "50.00"}},
        {"and under --strict stop the import",
         hourly("time,temp,rh", {"12,M", "12,50"}),
         site + "--strict",
         1,
         {"zarbet import: error: t.csv: column 'rh' (relative_humidity): 1 cell that is not a "
          "number, written missing: 'M' (--strict)"},
         "",
         {}},
        // Missing flags.
        {"--missing matches as a number",
         hourly("time,temp", {"12", "-999.0", "-999.00", "13"}),
         site + "--missing -999",
         0,
         {},
         "ATemp",
         {"12.00", "12.00", "12.00", "13.00"}},
        {"--missing of one column",
         hourly("time,temp,rh", {"12,0", "0,0", "13,50"}),
         site + "--missing 'rh=0'",
         0,
         {},
         "ATemp",
         {"12.00", "0.00", "13.00"}},
        {"a common flag far outside the range, twice",
         hourly("time,temp,wind (m/s),cloud (okta)",
                {"12,-99.9,-1", "12,3,8", "12,-99.9,4", "12,99.9,2"}),
         site,
         0,
         {"-99.9 taken for a missing flag (2 cells), far outside the range of wind_speed",
          "-1 (sky not visible) written missing (1 cell)"},
         "WnSp",
         {"1.20", "3.00", "3.00", "99.90"}},
        {"a cloud code of -1 is missing",
         hourly("time,temp,cloud (okta)", {"12,8", "12,-1", "12,0"}),
         site,
         0,
         {},
         "LCAmt",
         {"1.00", "1.00", "0.00"}},
        // A depth of new snow is no water.
        {"new snow beside the precipitation",
         "DATE,PRCP,SNOW,TAVG\n2023-01-10,1.7,17,-2\n2023-01-11,0.5,5,-3\n",
         site + "--utc-offset 1",
         0,
         {"fresh_snow",
          "not used: a depth of new snow, not water; the precipitation of column 2 "
          "holds its water"},
         "Prec2",
         {"0.000", "0.000"}},
        {"new snow beside its water equivalent",
         "DATE,PRCP,SNOW,WESF,TAVG\n2023-01-10,1.7,17,1.7,-2\n2023-01-11,0.5,5,0.5,-3\n",
         site + "--utc-offset 1",
         0,
         {"not used: a depth of new snow; column 4 gives its water"},
         "Prec2",
         {"1.700", "0.500"}},  // the water equivalent of each day
        {"a snowfall in centimetres is new snow",
         hourly("time,temp,precipitation (mm),snowfall (cm)", {"-2,1.4,2.0", "-2,0.7,1.0"}),
         site,
         0,
         {"fresh_snow", "a depth in cm", "not used: a depth of new snow, not water"},
         "Prec2",
         {"0.000", "0.000"}},
        // Names and units of other sources.
        {"a range and a unit in another case",
         hourly("time,temp,Wind Dir (0-360),Solar (w/m²)", {"12,200,300", "12,210,310"}),
         site,
         0,
         {"a range: degree", "w/m²"},
         "WDir",
         {"200.00", "210.00"}},
        {"values with a quality code",
         hourly("time,TMP", {"\"+0123,1\"", "\"+0150,2\"", "\"-0011,5\""}),
         site + "--map 'TMP=air_temperature:0.1 degC'",
         0,
         {"values with a quality code (3 cells); codes 2, 3, 6 and 7 mark a value suspect or "
          "erroneous: 1 cell written missing"},
         "ATemp",
         {"12.30", "12.30", "-1.10"}},
        {"national-service hourly codes",
         "STATIONS_ID;time;QN_8;R1;RS_IND;P;P0;F;D;V_N;FG_LBERG;TT_TU;RF_TU;eor\n"
         "3379;2023-05-02T10:00Z;3;0.5;1;1015.2;955.0;3.1;200;-1;180;12.5;80;eor\n"
         "3379;2023-05-02T11:00Z;3;0.0;0;1015.3;955.1;3.2;210;6;144;12.1;82;eor\n",
         "--site 48.1,11.6,520",
         0,
         {"J/cm2      name, unit of the name; energy per record",
          "not used: column 7 is read instead"},
         "STot",
         {"500.00", "400.00"}},
        {"German names",
         "Datum;Uhrzeit;Temperatur [°C];Feuchte [%];Luftdruck [hPa];Niederschlag [mm];"
         "Windgeschwindigkeit [m/s];Windrichtung [°];Globalstrahlung [W/m²]\n"
         "02.05.2023;10:00;12,5;80;1012;0,2;3;200;300\n"
         "02.05.2023;11:00;12,5;80;1012;0,2;4;200;300\n",
         site + "--utc-offset 0",
         0,
         {"relative_humidity", "wind_direction", "shortwave_global"},
         "WnSp",
         {"3.00", "4.00"}},
        {"French names",
         "date;time;Température (°C);Humidité (%);Pression (hPa);Précipitations (mm);"
         "Vent (km/h);Rayonnement (W/m²)\n"
         "2023-05-02;10:00;12,5;80;1012;0,2;36;300\n"
         "2023-05-02;11:00;12,5;80;1012;0,2;18;300\n",
         site + "--utc-offset 0",
         0,
         {"air_temperature", "air_pressure", "precipitation"},
         "WnSp",
         {"10.00", "5.00"}},
    };
    for (const column_case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new folder for each case: files left by an earlier case would spoil the checks below
        // that none were written.
        temp_dir dir;
        write_file(dir / "t.csv", c.table);
        const run_result im = run_zarbet(dir.path(), "import " + c.args + " t.csv");
        // A wrong status ends the whole test, not just this case, because the files read further
        // down may then not exist.
        ASSERT_EQ(im.status, c.status) << im.out << im.err;
        for (const std::string& w : c.words) {
            // After a success the words may stand in either stream, since warnings go to standard
            // error; after a failure they must be in the error text itself.
            EXPECT_NE((c.status == 0 ? im.out + im.err : im.err).find(w), std::string::npos)
                << w << "\n"
                << im.out << im.err;
        }
        // A refused import leaves neither the run's input nor the raw table behind, so there is
        // nothing to run.
        if (c.status != 0) {
            EXPECT_FALSE(fs::exists(dir / "weather.inp"));
            EXPECT_FALSE(fs::exists(dir / "t_raw.txt"));
            continue;
        }
        // Without arguments the run takes what the import has just written in this folder.
        const run_result run = run_zarbet(dir.path());
        ASSERT_EQ(run.status, 0) << run.out << run.err;
        // The whole column is compared, so a record too many or too few fails as well as a wrong
        // value.
        EXPECT_EQ(met_column(read_file(dir / "t.met"), c.title), c.values);
    }
}

// The same table is imported twice, with and without --strict, so that the option is the only
// difference. The first table has no record for 12:00; in the second, station B starts at 11:00
// while the records start at 10:00.
TEST(ImportColumns, UnderStrictEveryWarningStopsTheImportAndNothingIsWritten)
{
    // A lacking record, and a station's first air temperature later than
    // the first record: warnings, which --strict makes errors.
    const std::string tables[] = {
        "time,temp\n2023-05-02T10:00Z,12\n2023-05-02T11:00Z,12\n2023-05-02T13:00Z,12\n",
        "station,time,temp\nA,2023-05-02T10:00Z,1\nA,2023-05-02T11:00Z,2\n"
        "B,2023-05-02T11:00Z,3\n",
    };
    for (const std::string& table : tables) {
        temp_dir dir;
        write_file(dir / "t.csv", table);
        const run_result warned = run_zarbet(dir.path(), "import --site 45,10,300 t.csv");
        EXPECT_EQ(warned.status, 0) << warned.err;
        // Without the option the import succeeds but must say so: a table that gave no warning
        // would prove nothing about --strict.
        EXPECT_NE(warned.err.find("zarbet import: warning: "), std::string::npos) << warned.err;
        // A second folder, because the import above succeeded and left its files in the first,
        // where the checks for their absence would fail.
        temp_dir strict_dir;
        write_file(strict_dir / "t.csv", table);
        const run_result strict =
            run_zarbet(strict_dir.path(), "import --strict --site 45,10,300 t.csv");
        EXPECT_EQ(strict.status, 1);
        // rfind from position 0 can match only at the very start, so the error must be the first
        // thing printed.
        EXPECT_EQ(strict.err.rfind("zarbet import: error: ", 0), 0U) << strict.err;
        // The mark at the end of the line tells the user that the option, not the table alone,
        // made this an error.
        EXPECT_NE(strict.err.find(" (--strict)\n"), std::string::npos) << strict.err;
        EXPECT_FALSE(fs::exists(strict_dir / "weather.inp"));
        EXPECT_FALSE(fs::exists(strict_dir / "t.mta"));
        EXPECT_FALSE(fs::exists(strict_dir / "t_raw.txt"));
    }
}

// Status 2 is for a command line that has to be changed, against 1 for a problem in the table. The
// option has the same form as in the case above that succeeds; here the table has no rh column for
// it to name.
TEST(ImportColumns, UsageErrorsOfMissingNameTheOption)
{
    temp_dir dir;
    write_file(dir / "t.csv", hourly("time,temp", {"12", "13"}));
    const run_result r = run_zarbet(dir.path(), "import --site 45,10,300 --missing 'rh=0' t.csv");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("option --missing: no column 'rh'"), std::string::npos) << r.err;
}

}  // namespace
