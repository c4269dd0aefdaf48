// zarbet import, then the run, on what a stamp stands for: an hourly table
// of means and sums over the hour ending at the stamp, made from a minute
// model of the sun; a logger's processing row; --stamps for the table and
// for a column; hour columns in hhmm; and stamps a few minutes off the step.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "common/position_site.hpp"
#include "output/met_block.hpp"
#include "radiation/spencer_solar_position.hpp"
#include "test_support.hpp"

using namespace zarbet_test;

namespace {

std::vector<std::string> words_of(const std::string& line, char sep = ' ')
{
    std::vector<std::string> w;
    if (sep == ' ') {
        std::istringstream in(line);
        for (std::string s; in >> s;) w.push_back(s);
        return w;
    }
    std::string cell;
    std::istringstream in(line);
    while (std::getline(in, cell, sep)) w.push_back(cell);
    return w;
}

// The lines of a file after its first skip ones.
std::vector<std::string> lines_after(const std::string& text, int skip)
{
    std::vector<std::string> r;
    std::istringstream in(text);
    int n = 0;
    for (std::string l; std::getline(in, l);) {
        if (++n > skip) r.push_back(l);
    }
    return r;
}

// The time fields (year doy hour minute) of each record of a raw file.
std::vector<std::string> raw_times(const std::string& raw)
{
    std::vector<std::string> r;
    for (const std::string& l : lines_after(raw, 3)) {
        const std::vector<std::string> w = words_of(l);
        if (w.size() >= 4) r.push_back(w[0] + " " + w[1] + " " + w[2] + " " + w[3]);
    }
    return r;
}

// The site of the made table, on UTC+1: 45 N, 14 E, where the sun rises
// near 04:23 and sets near 19:44 in these days of June, so that no hour's
// middle is at night while its interval has sun.
constexpr double site_lat = 45.0, site_lon = 14.0;
constexpr int days = 4;

// The modelled sun's short-wave (W/m2) at a local clock time of a day of
// June 2023: a clear sky's 900 W/m2 times the cosine of the zenith angle to
// the power 1.2, from the run's own solar position.
double clear_sky(int doy, double minutes)
{
    zarbet::position_site site;
    site.lat = site_lat;
    site.mlong = site_lon;
    site.timeoffset = -1.0;
    const double zenith =
        zarbet::sol_zen(2023, doy, std::floor(minutes / 60.0), std::fmod(minutes, 60.0), site)
            .zenith;
    const double c = std::cos(zenith * 3.14159265358979 / 180.0);
    return c > 0.0 ? 900.0 * std::pow(c, 1.2) : 0.0;
}

// An hourly table whose radiation and rain are the mean and the sum over the
// hour ending at the stamp (13:00 for 12:00 to 13:00), the temperature read
// at the stamp; with the table's energy (J/m2) and rain (mm).
struct made_table {
    std::string text;
    double energy = 0.0, rain = 0.0;
};

made_table end_stamped_table()
{
    made_table m;
    m.text = "time,temperature (°C),shortwave_radiation (W/m²),precipitation (mm)\n";
    const int first_doy = 161;  // 2023-06-10
    for (int h = 1; h <= days * 24; ++h) {
        const int doy = first_doy + (h - 1) / 24;
        const int end = h % 24 == 0 ? 1440 : (h % 24) * 60;
        double sum = 0.0;
        for (int k = 0; k < 60; ++k) sum += clear_sky(doy, end - 60 + k + 0.5);
        const double mean = std::round(sum / 60.0 * 10.0) / 10.0;
        // Rain in the first hour, at dusk and at night.
        const double rain = h == 1 ? 0.4 : h % 24 == 21 ? 1.2 : h % 24 == 3 ? 0.2 : 0.0;
        const int stamp_day = 10 + h / 24;
        char buf[120];
        std::snprintf(buf, sizeof buf, "2023-06-%02dT%02d:00,%.1f,%.1f,%.1f\n", stamp_day, h % 24,
                      15.0 + 5.0 * std::sin((h % 24 - 9) * 3.14159265358979 / 12.0), mean, rain);
        m.text += buf;
        m.energy += mean * 3600.0;
        m.rain += rain;
    }
    return m;
}

struct met_sums {
    int records = 0;
    double energy = 0.0, rain = 0.0;
    double centre_shift = 0.0;  // minutes, observed minus the sun's, mean over days
    int dusk_zeroed = 0;        // short-wave values the night rule set to 0 (code r)
};

// The values of a met record, by the fields of its layout.
std::vector<double> met_values(const std::string& record)
{
    std::vector<double> v;
    std::size_t at = 0;
    for (const auto& f : zarbet::record_layout) {
        at += static_cast<std::size_t>(f.blanks);
        const auto w = static_cast<std::size_t>(f.w);
        if (at + w > record.size()) return {};
        v.push_back(std::atof(record.substr(at, w).c_str()));
        at += w;
    }
    return v;
}

// The met file's energy and rain, and the centre of the observed short-wave
// against the sun's (the cosine of the run's zenith angle) per day.
met_sums sums_of(const std::string& met, const std::string& provenance)
{
    met_sums s;
    double day = -1.0, obs = 0.0, obs_t = 0.0, sun = 0.0, sun_t = 0.0;
    int ndays = 0;
    const auto close = [&] {
        if (obs > 0.0 && sun > 0.0) {
            s.centre_shift += (obs_t / obs - sun_t / sun) * 60.0;
            ++ndays;
        }
        obs = obs_t = sun = sun_t = 0.0;
    };
    for (const std::string& l : lines_after(met, 3)) {
        const std::vector<double> w = met_values(l);
        if (w.size() != 34) continue;
        ++s.records;
        const double d = w[1];
        if (d != day) {
            close();
            day = d;
        }
        const double t = w[2] + w[3] / 60.0;
        const double sw = w[22];
        const double c = w[28] < 90.0 ? std::cos(w[28] * 3.14159265358979 / 180.0) : 0.0;
        obs += sw;
        obs_t += sw * t;
        sun += c;
        sun_t += c * t;
        s.energy += sw * 3600.0;
        s.rain += w[9];  // mm/h over one hour
    }
    close();
    if (ndays > 0) s.centre_shift /= ndays;
    for (const std::string& l : lines_after(provenance, 1)) {
        const std::vector<std::string> c = words_of(l, ',');
        if (c.size() > 23 && c[23] == "r") ++s.dusk_zeroed;
    }
    return s;
}

TEST(StampMeaning, AnEndStampedHourlyTableIsWrittenAtTheMiddlesOfItsIntervals)
{
    const made_table table = end_stamped_table();
    const struct {
        const char* stamps;  // the option, or none
        double centre;       // minutes, the observed centre after the sun's
        bool mended;         // no dusk value lost, every joule kept
        const char* said;    // in the printed table
    } cases[] = {
        {"", 0.0, true,
         "stamps: the ends of 60-minute intervals for the radiation and precipitation (the "
         "short-wave radiation's mean day is centred 30 minutes after the sun's); each record is "
         "written at its intervals' middle, 30 minutes earlier, and the instants (column 2) moved "
         "by half a step with it"},
        {"--stamps end", 0.0, true,
         "stamps: the ends of 60-minute intervals (--stamps); each record is written at its "
         "intervals' middle, 30 minutes earlier\n"},
        {"--stamps start", 60.0, false, "stamps: the starts of 60-minute intervals (--stamps)"},
        {"--stamps middle", 30.0, false, "stamps: the middles of 60-minute intervals (--stamps)"},
        {"--stamps instant", 30.0, false, "stamps: instants (--stamps)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stamps);
        temp_dir dir;
        write_file(dir / "t.csv", table.text);
        const run_result im =
            run_zarbet(dir.path(), std::string("import --site 45,14,300 --utc-offset 1 ") +
                                       c.stamps + " t.csv");
        ASSERT_EQ(im.status, 0) << im.err;
        EXPECT_NE(im.out.find(c.said), std::string::npos) << im.out;
        const run_result run = run_zarbet(dir.path(), "--provenance prov.csv");
        ASSERT_EQ(run.status, 0) << run.err;
        const met_sums s = sums_of(read_file(dir / "t.met"), read_file(dir / "prov.csv"));
        EXPECT_EQ(s.records, days * 24);
        EXPECT_NEAR(s.centre_shift, c.centre, 8.0);
        // The rain of every record, the first included, whatever the stamps.
        EXPECT_NEAR(s.rain, table.rain, 1e-6);
        if (c.mended) {
            EXPECT_EQ(s.dusk_zeroed, 0);
            EXPECT_NEAR(s.energy, table.energy, 0.05 * 3600.0 * s.records);
            EXPECT_EQ(without_summary(run.err), "");  // the clock check finds nothing
        } else {
            // Taken at its stamp or later, the hour that ends at sunset is
            // night: the table would catch records left at their stamps.
            EXPECT_GT(s.dusk_zeroed, 0);
            EXPECT_LT(s.energy, table.energy - 0.05 * 3600.0 * s.records);
        }
    }
}

// An import of a small table and its raw file's record times.
struct small_case {
    const char* name;
    std::string table;
    std::string args;
    int status;
    std::vector<std::string> said;  // on standard output, or the stop's lines
    std::vector<std::string> times;
};

void check_small(const small_case& c)
{
    SCOPED_TRACE(c.name);
    temp_dir dir;
    write_file(dir / "t.csv", c.table);
    const run_result r = run_zarbet(dir.path(), "import " + c.args + " t.csv");
    ASSERT_EQ(r.status, c.status) << r.out << r.err;
    for (const std::string& s : c.said) {
        EXPECT_NE((c.status == 0 ? r.out : r.err).find(s), std::string::npos) << s << "\nin:\n"
                                                                              << r.out << r.err;
    }
    if (c.status != 0) {
        EXPECT_FALSE(fs::exists(dir / "t_raw.txt"));
        return;
    }
    EXPECT_EQ(raw_times(read_file(dir / "t_raw.txt")), c.times);
    const run_result run = run_zarbet(dir.path());
    EXPECT_EQ(run.status, 0) << run.err;
}

const std::string site = "--site 45,10,300 --utc-offset 1 ";

TEST(StampMeaning, TheProcessingRowAndStampsForTheTableOrAColumnTellTheMeaning)
{
    const std::string logger =
        "\"TIMESTAMP\",\"AirTC_Avg\",\"RH\",\"Rain_mm_Tot\"\n"
        "\"TS\",\"Deg C\",\"%\",\"mm\"\n"
        "\"\",\"Avg\",\"Smp\",\"Tot\"\n"
        "\"2023-05-02 01:00:00\",10.5,80,0.2\n"
        "\"2023-05-02 02:00:00\",10.1,82,0.0\n"
        "\"2023-05-02 03:00:00\",9.8,84,0.4\n";
    const std::string plain =
        "time,temperature,rh\n2023-05-02T01:00,10,80\n"
        "2023-05-02T02:00,11,80\n2023-05-02T03:00,12,80\n";
    const std::vector<std::string> at_stamps = {"2023 122 1 0", "2023 122 2 0", "2023 122 3 0"};
    const std::vector<std::string> half_earlier = {"2023 122 0 30", "2023 122 1 30",
                                                   "2023 122 2 30"};
    const small_case cases[] = {
        {"a logger's processing row: Avg and Tot end their hour, Smp moves with them",
         logger,
         site,
         0,
         {"processing in line 3", "stamp: end (processing Avg)",
          "stamp: instant (processing Smp), moved with the record", "stamp: end (processing Tot)",
          "stamps: the ends of 60-minute intervals (the processing row); each record is written "
          "at its intervals' middle, 30 minutes earlier, and the instants (column 3) moved by "
          "half a step with it"},
         half_earlier},
        {"--stamps for the table wins over the processing row",
         logger,
         site + "--stamps instant",
         0,
         {"stamps: instants (--stamps)\n", "stamp: instant (--stamps)"},
         at_stamps},
        {"--stamps for a column wins over the table's",
         logger,
         site + "--stamps end --stamps RH=instant",
         0,
         {"stamp: instant (--stamps for the column), moved with the record",
          "stamp: end (--stamps)"},
         half_earlier},
        {"a table without radiation: instants, and the hint",
         plain,
         site,
         0,
         {"stamps: instants (no processing row, no observed short-wave radiation); --stamps end, "
          "start or middle tells otherwise\n"},
         at_stamps},
        {"starts of intervals are written half a step later",
         plain,
         site + "--stamps start",
         0,
         {"stamps: the starts of 60-minute intervals (--stamps); each record is written at its "
          "intervals' middle, 30 minutes later\n"},
         {"2023 122 1 30", "2023 122 2 30", "2023 122 3 30"}},
        {"one record cannot be at the middles of two intervals",
         plain,
         site + "--stamps temperature=end --stamps rh=start",
         2,
         {"zarbet import: t.csv: the stamps are told as different places in the intervals of "
          "'temperature' (end), 'rh' (start), and a record is written at one time; give --stamps "
          "for the table or for each column\n"},
         {}},
        {"an unknown meaning",
         plain,
         site + "--stamps late",
         2,
         {"zarbet import: option --stamps needs start, middle, end or instant, or HEADER=start "
          "and the like, found 'late'\n"},
         {}},
        {"a column that is not there",
         plain,
         site + "--stamps Rain=end",
         2,
         {"zarbet import: option --stamps: no column 'Rain' in t.csv\n"},
         {}},
    };
    for (const small_case& c : cases) check_small(c);
}

// 24 rows of one day with an hour column written as hhmm.
std::string hhmm_day(const std::string& names)
{
    std::string t = names + "\n";
    for (int h = 1; h <= 24; ++h) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "2026-01-01,%02d00,%d\n", h, 5 + h % 7);
        t += buf;
    }
    return t;
}

std::vector<std::string> hours_of_day(int doy, int from, int to)
{
    std::vector<std::string> r;
    for (int h = from; h <= to; ++h) {
        r.push_back("2026 " + std::to_string(doy + h / 24) + " " + std::to_string(h % 24) + " 0");
    }
    return r;
}

TEST(StampMeaning, HourColumnsInHhmmAndHoursAndMinutesOutOfRange)
{
    const small_case cases[] = {
        {"an Hour column of hhmm beside a date, 2400 the midnight that ends the day",
         hhmm_day("Date,Hour,temperature"),
         site,
         0,
         {"read as hhmm, a clock time (0700 is 07:00)"},
         hours_of_day(1, 1, 24)},
        {"a column mapped as hhmm beside a date keeps every row",
         hhmm_day("Date,Time of day,temperature"),
         site + "--map 'Time of day=hhmm'",
         0,
         {},
         hours_of_day(1, 1, 24)},
        {"an hour of hhmm beyond 24",
         "Date,Hour,temperature\n2026-01-01,2300,5\n2026-01-01,2500,5\n2026-01-02,0100,5\n",
         site,
         1,
         {"zarbet import: t.csv, line 3: the time '2500' in column 'Hour' is outside the hours 0 "
          "to 24\n"},
         {}},
        {"a minute of hhmm beyond 59",
         "Date,Hour,temperature\n2026-01-01,0700,5\n2026-01-01,0760,5\n2026-01-01,0900,5\n",
         site,
         1,
         {"zarbet import: t.csv, line 3: the time '0760' in column 'Hour' is outside the minutes 0 "
          "to 59\n"},
         {}},
        {"an hour column beyond 24 and a minute column beyond 59, in one run",
         "year,month,day,hour,minute,temperature\n2026,1,1,1,0,5\n2026,1,1,2,60,5\n"
         "2026,1,1,30,0,5\n2026,1,1,4,0,5\n",
         site,
         1,
         {"zarbet import: t.csv, line 3: the minute '60' in column 'minute' is outside the "
          "minutes 0 to 59\n",
          "zarbet import: t.csv, line 4: the hour '30' in column 'hour' is outside the hours 0 to "
          "24\n"},
         {}},
    };
    for (const small_case& c : cases) check_small(c);
}

// Hourly reports at :53 with some a few minutes early or late, and specials
// at other minutes.
std::string reports(const std::vector<int>& minutes)
{
    std::string t = "time,temperature\n";
    for (std::size_t k = 0; k < minutes.size(); ++k) {
        char buf[64];
        const int m = static_cast<int>(k) * 60 + minutes[k];
        std::snprintf(buf, sizeof buf, "2023-05-02T%02d:%02d,%zu\n", m / 60, m % 60, 10 + k);
        t += buf;
    }
    return t;
}

TEST(StampMeaning, StampsAFewMinutesOffTheStepArePutOnIt)
{
    std::vector<std::string> at_53;
    for (int h = 0; h < 12; ++h) at_53.push_back("2023 122 " + std::to_string(h) + " 53");
    const small_case cases[] = {
        {"within a tenth of the step: moved, and the table says how many and by how much",
         reports({53, 53, 53, 50, 53, 53, 53, 56, 53, 53, 47, 53}),
         site,
         0,
         {"3 stamps off the time step put on it, by 3 to 6 minutes (within a tenth of the step)"},
         at_53},
        {"a stamp farther off stops the import with the count",
         reports({53, 53, 20, 53, 53, 5, 53, 53}),
         site,
         1,
         {"zarbet import: t.csv: 2 stamps lie off the time step of 60 minutes by more than a "
          "tenth of it, the first at line 4 (27 minutes after the step); import the rows of "
          "another step apart\n"},
         {}},
    };
    for (const small_case& c : cases) check_small(c);
}

}  // namespace
