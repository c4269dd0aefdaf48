// The per-record steps of ingestion. read_met takes one raw record, then
// runs the steps in a fixed order on the row being built.
#pragma once

#include "common/met_columns.hpp"
#include "common/met_config.hpp"
#include "common/missing.hpp"
#include "common/position_site.hpp"
#include "common/provenance.hpp"
#include "common/replaced_raw.hpp"
#include "common/text_io.hpp"
#include "ingest/met_log.hpp"

namespace zarbet {

struct ingest_units;  // unit conversions and raw columns of every step (ingest/ingest_units.hpp)

struct ingest_record {
    const double* in = nullptr;       // current raw record; in[c - 1] is raw column c
    const double* prev_in = nullptr;  // previous raw record as read (zeros before the second)
    met_row row;                      // row being built
    const_met_row prev_row;           // previous row; empty while building row 1
    prov_row code;                    // where each value of the row came from
    const_prov_row prev_code;         // the previous row's codes; empty for row 1
    int icnt = 1;                     // number of the row being built
    int precip_present = 0;           // set by the precipitation step
    double t_rain_snow = 0.0;         // rain/snow threshold, degrees Celsius
    // Per-call series, one entry per row, indexed by row - 1.
    double* temp_prec = nullptr;          // last accumulated amount read by row, column 10
    double* temp_prec2 = nullptr;         // the same for column 12
    double* dewpt = nullptr;              // dew point, degrees Celsius
    const ingest_units* units = nullptr;  // resolved once per call of read_met
    const met_config* config = nullptr;   // the run's configuration
    double mflag = 0.0;                   // its missing flag, read by every step
    int year = 0;  // year of the records when the raw file has no year column
    const position_site* site = nullptr;  // the position's site and cloud climatology
    replaced_raws* replaced = nullptr;    // keeps each raw value a range rule replaces
    [[nodiscard]] bool first() const noexcept { return icnt == 1; }
    void note_replaced(met_col col, double raw) const
    {
        if (replaced != nullptr) replaced->push_back({icnt, col, raw});
    }
};

// The steps test for and fill missing values with the configuration's mflag:
// ingestion runs before a continued block takes the earlier file's flag, so
// within it the metadata's flag is the position's. Each step reads it once,
// as it reads its raw columns from the resolved units.

// Steps 1 to 6 (time, pressure, temperature, humidity, wind, precipitation).
void ingest_time(ingest_record& record);
void ingest_atmosphere(ingest_record& record, station_log& log);
void ingest_precipitation(ingest_record& record, station_log& log);

// Steps 7 to 10 (clouds and their base heights, radiation, ground and the
// further columns).
void ingest_clouds(ingest_record& record, station_log& log);
void ingest_radiation(ingest_record& record, station_log& log);
void ingest_ground(ingest_record& record, station_log& log);

}  // namespace zarbet
