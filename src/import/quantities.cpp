/*
 * Turns the words of a table into quantities and units: a column's header through read_header, a
 * quantity named by the user through field_of_map_name. Both bring the text to one spelling with
 * normalized and then look for an exact match in constant tables, so no state is kept between
 * calls. A header goes through ever looser readings, from a unit set off by brackets to a unit
 * word hanging on the name, until one gives a known quantity. unit_in_header serves where the
 * quantity is already settled and just the unit is sought.
 */
#include "import/quantities.hpp"

#include <algorithm>
#include <utility>

#include "import/table_text.hpp"
#include "import/unit_library.hpp"

namespace zarbet::import {

namespace {

// One spelling and what it tells. The name has to be written just as normalized gives it, in lower
// case with single '_' between words, since the lookups compare whole strings; an entry with a
// capital or a blank could not match. Accents survive that step, so humidité and humidite need an
// entry each.
struct name_entry {
    std::string_view name;  // normalized
    field what;
    std::string_view unit;  // the unit the name implies; empty: none
};

// Names of CF standard names, loggers, weather services' APIs, national
// services, station-table element codes and plain English, normalized.
constexpr name_entry names[] = {
    // time
    {"time", field::timestamp, ""},
    {"timestamp", field::timestamp, ""},
    {"datetime", field::timestamp, ""},
    {"date_time", field::timestamp, ""},
    {"time_utc", field::timestamp, ""},
    {"utc_time", field::timestamp, ""},
    {"valid", field::timestamp, ""},
    {"valid_time", field::timestamp, ""},
    {"obs_time", field::timestamp, ""},
    {"observation_time", field::timestamp, ""},
    {"messdatum", field::timestamp, ""},
    {"mess_datum", field::timestamp, ""},
    {"zeitstempel", field::timestamp, ""},
    {"date", field::date, ""},
    {"day_date", field::date, ""},
    {"datum", field::date, ""},
    {"clock", field::clock, ""},
    {"time_of_day", field::clock, ""},
    {"uhrzeit", field::clock, ""},
    {"year", field::year, ""},
    {"yr", field::year, ""},
    {"yyyy", field::year, ""},
    {"jahr", field::year, ""},
    {"month", field::month, ""},
    {"mon", field::month, ""},
    {"mo", field::month, ""},
    {"monat", field::month, ""},
    {"day", field::day, ""},
    {"dy", field::day, ""},
    {"da", field::day, ""},
    {"tag", field::day, ""},
    {"hour", field::hour, ""},
    {"hr", field::hour, ""},
    {"hh", field::hour, ""},
    {"stunde", field::hour, ""},
    {"minute", field::minute, ""},
    {"mi", field::minute, ""},
    {"doy", field::day_of_year, ""},
    {"day_of_year", field::day_of_year, ""},
    {"jday", field::day_of_year, ""},
    {"julian_day", field::day_of_year, ""},
    {"hhmm", field::hhmm, ""},
    {"hour_min", field::hhmm, ""},
    {"hourmin", field::hhmm, ""},
    // station and site
    {"station", field::station, ""},
    {"station_id", field::station, ""},
    {"stationid", field::station, ""},
    {"station_code", field::station, ""},
    {"stations_id", field::station, ""},
    {"site", field::station, ""},
    {"site_id", field::station, ""},
    {"wmo_id", field::station, ""},
    {"id", field::station, ""},
    {"latitude", field::latitude, ""},
    {"lat", field::latitude, ""},
    {"longitude", field::longitude, ""},
    {"lon", field::longitude, ""},
    {"long", field::longitude, ""},
    {"lng", field::longitude, ""},
    {"elevation", field::elevation, ""},
    {"elev", field::elevation, ""},
    {"altitude", field::elevation, ""},
    {"station_height", field::elevation, ""},
    // columns told and not used
    {"name", field::ignored, ""},
    {"station_name", field::ignored, ""},
    {"record", field::ignored, ""},
    {"rec", field::ignored, ""},
    {"batt_volt", field::ignored, ""},
    {"batt_volt_min", field::ignored, ""},
    {"battery", field::ignored, ""},
    {"gust", field::ignored, ""},
    {"wind_gust", field::ignored, ""},
    {"wind_gusts", field::ignored, ""},
    {"wind_gusts_10m", field::ignored, ""},
    {"gust_speed", field::ignored, ""},
    {"wind_speed_of_gust", field::ignored, ""},
    {"ws_max", field::ignored, ""},
    {"wsf2", field::ignored, ""},
    {"wsf5", field::ignored, ""},
    {"fx", field::ignored, ""},
    {"qn", field::ignored, ""},
    {"qn_3", field::ignored, ""},
    {"qn_4", field::ignored, ""},
    {"qn_7", field::ignored, ""},
    {"qn_8", field::ignored, ""},
    {"qn_9", field::ignored, ""},
    {"qn_592", field::ignored, ""},
    {"qn_952", field::ignored, ""},
    {"rs_ind", field::ignored, ""},    // whether it rained, 0 or 1
    {"wrtr", field::ignored, ""},      // a weather code
    {"v_n_i", field::ignored, ""},     // how the cloud was observed
    {"sd_lberg", field::ignored, ""},  // sunshine minutes
    {"quality", field::ignored, ""},
    {"eor", field::ignored, ""},
    // air temperature
    {"air_temperature", field::air_temperature, ""},
    {"air_temp", field::air_temperature, ""},
    {"airtemp", field::air_temperature, ""},
    {"temperature", field::air_temperature, ""},
    {"temperature_2m", field::air_temperature, ""},
    {"temp", field::air_temperature, ""},
    {"temp_air", field::air_temperature, ""},
    {"tair", field::air_temperature, ""},
    {"ta", field::air_temperature, ""},
    {"t2m", field::air_temperature, ""},
    {"t2", field::air_temperature, ""},
    {"tmp", field::air_temperature, ""},
    {"tavg", field::air_temperature, "degC"},
    {"airtc", field::air_temperature, "degC"},
    {"airtc_avg", field::air_temperature, "degC"},
    {"air_temp_avg", field::air_temperature, ""},
    {"airtemp_avg", field::air_temperature, ""},
    {"temp_avg", field::air_temperature, ""},
    {"tt_tu", field::air_temperature, "degC"},
    {"tt_10", field::air_temperature, "degC"},
    {"tt", field::air_temperature, ""},
    {"lufttemperatur", field::air_temperature, ""},
    {"temperatur", field::air_temperature, ""},
    {"température", field::air_temperature, ""},
    {"temperature_de_l'air", field::air_temperature, ""},
    {"température_de_l'air", field::air_temperature, ""},
    {"température_air", field::air_temperature, ""},
    {"dry_bulb_temperature", field::air_temperature, ""},
    {"drybulb", field::air_temperature, ""},
    {"tmax", field::air_temperature_max, "degC"},
    {"tx", field::air_temperature_max, ""},
    {"temperature_max", field::air_temperature_max, ""},
    {"temperature_2m_max", field::air_temperature_max, ""},
    {"max_temperature", field::air_temperature_max, ""},
    {"maximum_temperature", field::air_temperature_max, ""},
    {"max_temp", field::air_temperature_max, ""},
    {"temp_max", field::air_temperature_max, ""},
    {"air_temperature_max", field::air_temperature_max, ""},
    {"air_temperature_maximum", field::air_temperature_max, ""},
    {"tmin", field::air_temperature_min, "degC"},
    {"tn", field::air_temperature_min, ""},
    {"temperature_min", field::air_temperature_min, ""},
    {"temperature_2m_min", field::air_temperature_min, ""},
    {"min_temperature", field::air_temperature_min, ""},
    {"minimum_temperature", field::air_temperature_min, ""},
    {"min_temp", field::air_temperature_min, ""},
    {"temp_min", field::air_temperature_min, ""},
    {"air_temperature_min", field::air_temperature_min, ""},
    {"air_temperature_minimum", field::air_temperature_min, ""},
    // dew point
    {"dew_point", field::dew_point, ""},
    {"dewpoint", field::dew_point, ""},
    {"dew_point_temperature", field::dew_point, ""},
    {"dewpoint_temperature", field::dew_point, ""},
    {"dew_point_2m", field::dew_point, ""},
    {"dewpoint_2m", field::dew_point, ""},
    {"dewpt", field::dew_point, ""},
    {"dwpt", field::dew_point, ""},
    {"td", field::dew_point, ""},
    {"td_10", field::dew_point, "degC"},
    {"taupunkt", field::dew_point, ""},
    {"taupunkttemperatur", field::dew_point, ""},
    {"point_de_rosée", field::dew_point, ""},
    {"point_de_rosee", field::dew_point, ""},
    // humidity
    {"relative_humidity", field::relative_humidity, ""},
    {"relative_humidity_2m", field::relative_humidity, ""},
    {"rel_humidity", field::relative_humidity, ""},
    {"rel_hum", field::relative_humidity, ""},
    {"relhum", field::relative_humidity, ""},
    {"humidity", field::relative_humidity, ""},
    {"rh", field::relative_humidity, ""},
    {"rh_avg", field::relative_humidity, ""},
    {"rhum", field::relative_humidity, ""},
    {"rf_tu", field::relative_humidity, "percent"},
    {"rf_10", field::relative_humidity, "percent"},
    {"luftfeuchte", field::relative_humidity, ""},
    {"feuchte", field::relative_humidity, ""},
    {"relative_feuchte", field::relative_humidity, ""},
    {"rel_feuchte", field::relative_humidity, ""},
    {"luftfeuchtigkeit", field::relative_humidity, ""},
    {"relative_luftfeuchte", field::relative_humidity, ""},
    {"relative_luftfeuchtigkeit", field::relative_humidity, ""},
    {"humidité", field::relative_humidity, ""},
    {"humidite", field::relative_humidity, ""},
    {"humidité_relative", field::relative_humidity, ""},
    {"humidite_relative", field::relative_humidity, ""},
    // pressure
    {"air_pressure", field::air_pressure, ""},
    {"surface_air_pressure", field::air_pressure, ""},
    {"surface_pressure", field::air_pressure, ""},
    {"station_pressure", field::air_pressure, ""},
    {"stn_pressure", field::air_pressure, ""},
    {"pressure", field::air_pressure, ""},
    {"pres", field::air_pressure, ""},
    {"press", field::air_pressure, ""},
    {"baro", field::air_pressure, ""},
    {"bp", field::air_pressure, ""},
    {"bp_avg", field::air_pressure, ""},
    {"ps", field::air_pressure, ""},
    {"pp_10", field::air_pressure, "hPa"},
    {"p0", field::air_pressure, "hPa"},
    {"luftdruck", field::air_pressure, ""},
    {"stationsdruck", field::air_pressure, ""},
    {"luftdruck_stationshöhe", field::air_pressure, ""},
    {"pression", field::air_pressure, ""},
    {"pression_atmosphérique", field::air_pressure, ""},
    {"pression_station", field::air_pressure, ""},
    {"barometer", field::air_pressure, ""},
    {"barometric_pressure", field::air_pressure, ""},
    {"absolute_pressure", field::air_pressure, ""},
    {"abs_pressure", field::air_pressure, ""},
    {"pressure_absolute", field::air_pressure, ""},
    {"abs_press", field::air_pressure, ""},
    {"sea_level_pressure", field::sea_level_pressure, ""},
    {"pressure_msl", field::sea_level_pressure, ""},
    {"mean_sea_level_pressure", field::sea_level_pressure, ""},
    {"air_pressure_at_sea_level", field::sea_level_pressure, ""},
    {"air_pressure_at_mean_sea_level", field::sea_level_pressure, ""},
    {"msl", field::sea_level_pressure, ""},
    {"mslp", field::sea_level_pressure, ""},
    {"slp", field::sea_level_pressure, ""},
    {"sealevelpressure", field::sea_level_pressure, ""},
    {"p", field::sea_level_pressure, "hPa"},
    {"relative_pressure", field::sea_level_pressure, ""},
    {"rel_pressure", field::sea_level_pressure, ""},
    {"pressure_relative", field::sea_level_pressure, ""},
    {"rel_press", field::sea_level_pressure, ""},
    {"luftdruck_nn", field::sea_level_pressure, ""},
    {"luftdruck_reduziert", field::sea_level_pressure, ""},
    {"pression_mer", field::sea_level_pressure, ""},
    {"pression_au_niveau_de_la_mer", field::sea_level_pressure, ""},
    // wind
    {"wind_speed", field::wind_speed, ""},
    {"windspeed", field::wind_speed, ""},
    {"wind_speed_10m", field::wind_speed, ""},
    {"wind_speed_2m", field::wind_speed, ""},
    {"wind", field::wind_speed, ""},
    {"wspd", field::wind_speed, ""},
    {"ws", field::wind_speed, ""},
    {"ws_avg", field::wind_speed, ""},
    {"ws_ms", field::wind_speed, "m/s"},
    {"ws_ms_avg", field::wind_speed, "m/s"},
    {"ws_ms_s_wvt", field::wind_speed, "m/s"},
    {"sknt", field::wind_speed, "knot"},
    {"awnd", field::wind_speed, "m/s"},
    {"ff", field::wind_speed, ""},
    {"f", field::wind_speed, "m/s"},
    {"ff_10", field::wind_speed, "m/s"},
    {"windgeschwindigkeit", field::wind_speed, ""},
    {"vent", field::wind_speed, ""},
    {"vitesse_du_vent", field::wind_speed, ""},
    {"vitesse_vent", field::wind_speed, ""},
    {"wind_direction", field::wind_direction, ""},
    {"wind_from_direction", field::wind_direction, ""},
    {"wind_direction_10m", field::wind_direction, ""},
    {"winddirection", field::wind_direction, ""},
    {"winddir", field::wind_direction, ""},
    {"wind_dir", field::wind_direction, ""},
    {"wdir", field::wind_direction, ""},
    {"wd", field::wind_direction, ""},
    {"drct", field::wind_direction, ""},
    {"winddir_d1_wvt", field::wind_direction, "degree"},
    {"dd", field::wind_direction, ""},
    {"d", field::wind_direction, "degree"},
    {"dd_10", field::wind_direction, "degree"},
    {"windrichtung", field::wind_direction, ""},
    {"direction_du_vent", field::wind_direction, ""},
    {"direction_vent", field::wind_direction, ""},
    // precipitation
    {"precipitation", field::precipitation, ""},
    {"precipitation_amount", field::precipitation, ""},
    {"precipitation_sum", field::precipitation, ""},
    {"precip", field::precipitation, ""},
    {"precip_amount", field::precipitation, ""},
    {"prcp", field::precipitation, "mm"},
    {"prec", field::precipitation, ""},
    {"rain", field::precipitation, ""},
    {"rainfall", field::precipitation, ""},
    {"rain_sum", field::precipitation, ""},
    {"rain_mm_tot", field::precipitation, "mm"},
    {"rain_tot", field::precipitation, ""},
    {"rr", field::precipitation, ""},
    {"p01i", field::precipitation, "inch"},
    {"niederschlag", field::precipitation, ""},
    {"niederschlagshoehe", field::precipitation, ""},
    {"niederschlagshöhe", field::precipitation, ""},
    {"niederschlagsmenge", field::precipitation, ""},
    {"r1", field::precipitation, "mm"},
    {"rws_10", field::precipitation, "mm"},
    {"précipitations", field::precipitation, ""},
    {"précipitation", field::precipitation, ""},
    {"precipitations", field::precipitation, ""},
    {"pluie", field::precipitation, ""},
    {"precipitation_rate", field::precipitation_rate, ""},
    {"precipitation_flux", field::precipitation_rate, ""},
    {"precip_rate", field::precipitation_rate, ""},
    {"rain_rate", field::precipitation_rate, ""},
    {"rainfall_rate", field::precipitation_rate, ""},
    {"precipitation_accumulated", field::precipitation_total, ""},
    {"accumulated_precipitation", field::precipitation_total, ""},
    {"cumulative_precipitation", field::precipitation_total, ""},
    {"precip_accum", field::precipitation_total, ""},
    {"rain_accum", field::precipitation_total, ""},
    {"gauge_total", field::precipitation_total, ""},
    {"running_total", field::precipitation_total, ""},
    {"snowfall", field::snowfall, ""},
    {"snowfall_sum", field::snowfall, ""},
    {"snowfall_amount", field::snowfall, ""},
    {"snow_fall", field::snowfall, ""},
    {"wesf", field::snowfall, "mm"},  // the water of the day's new snow
    {"snowfall_water_equivalent", field::snowfall, ""},
    {"snow", field::fresh_snow, "mm"},  // the day's new snow, in mm of snow
    {"new_snow", field::fresh_snow, ""},
    {"fresh_snow", field::fresh_snow, ""},
    {"new_snow_depth", field::fresh_snow, ""},
    {"neuschnee", field::fresh_snow, ""},
    {"neuschneehöhe", field::fresh_snow, ""},
    {"neige", field::fresh_snow, ""},
    {"neige_fraîche", field::fresh_snow, ""},
    {"snow_depth", field::snow_depth, ""},
    {"snowdepth", field::snow_depth, ""},
    {"surface_snow_thickness", field::snow_depth, ""},
    {"snow_height", field::snow_depth, ""},
    {"snwd", field::snow_depth, "mm"},
    {"schneehoehe", field::snow_depth, ""},
    {"schneehöhe", field::snow_depth, ""},
    {"hauteur_de_neige", field::snow_depth, ""},
    // radiation
    {"shortwave_radiation", field::shortwave_global, ""},
    {"shortwave", field::shortwave_global, ""},
    {"shortwave_radiation_sum", field::shortwave_global, ""},
    {"radiation_sum", field::shortwave_global, ""},
    {"global_radiation", field::shortwave_global, ""},
    {"global", field::shortwave_global, ""},
    {"global_horizontal_irradiance", field::shortwave_global, ""},
    {"ghi", field::shortwave_global, ""},
    {"solar_radiation", field::shortwave_global, ""},
    {"solar_rad", field::shortwave_global, ""},
    {"solar", field::shortwave_global, ""},
    {"srad", field::shortwave_global, ""},
    {"sw_in", field::shortwave_global, ""},
    {"swin", field::shortwave_global, ""},
    {"sw_down", field::shortwave_global, ""},
    {"swdown", field::shortwave_global, ""},
    {"rsds", field::shortwave_global, ""},
    {"surface_downwelling_shortwave_flux_in_air", field::shortwave_global, ""},
    {"slrw_avg", field::shortwave_global, "W/m2"},
    {"slrkw_avg", field::shortwave_global, "kW/m2"},
    {"globalstrahlung", field::shortwave_global, ""},
    {"fg_lberg", field::shortwave_global, "J/cm2"},
    {"gs_10", field::shortwave_global, "J/cm2"},
    {"rayonnement", field::shortwave_global, ""},
    {"rayonnement_global", field::shortwave_global, ""},
    {"direct_radiation", field::shortwave_direct, ""},
    {"direct_shortwave", field::shortwave_direct, ""},
    {"shortwave_direct", field::shortwave_direct, ""},
    {"direct_horizontal_irradiance", field::shortwave_direct, ""},
    {"diffuse_radiation", field::shortwave_diffuse, ""},
    {"diffuse_shortwave", field::shortwave_diffuse, ""},
    {"shortwave_diffuse", field::shortwave_diffuse, ""},
    {"diffuse_horizontal_irradiance", field::shortwave_diffuse, ""},
    {"dhi", field::shortwave_diffuse, ""},
    {"fd_lberg", field::shortwave_diffuse, "J/cm2"},
    {"ds_10", field::shortwave_diffuse, "J/cm2"},
    {"longwave_radiation", field::longwave_down, ""},
    {"longwave_down", field::longwave_down, ""},
    {"longwave", field::longwave_down, ""},
    {"terrestrial_radiation", field::longwave_down, ""},
    {"lw_in", field::longwave_down, ""},
    {"lwin", field::longwave_down, ""},
    {"lw_down", field::longwave_down, ""},
    {"lwdown", field::longwave_down, ""},
    {"rlds", field::longwave_down, ""},
    {"surface_downwelling_longwave_flux_in_air", field::longwave_down, ""},
    {"atmo_lberg", field::longwave_down, "J/cm2"},
    {"ls_10", field::longwave_down, "J/cm2"},
    // clouds
    {"cloud", field::cloud_total, ""},
    {"cloud_cover", field::cloud_total, ""},
    {"cloudcover", field::cloud_total, ""},
    {"total_cloud_cover", field::cloud_total, ""},
    {"cloud_amount", field::cloud_total, ""},
    {"cloud_area_fraction", field::cloud_total, ""},
    {"clouds", field::cloud_total, ""},
    {"tcc", field::cloud_total, ""},
    {"n", field::cloud_total, ""},
    {"bedeckung", field::cloud_total, ""},
    {"bewölkung", field::cloud_total, ""},
    {"v_n", field::cloud_total, "okta"},
    {"nébulosité", field::cloud_total, ""},
    {"nebulosite", field::cloud_total, ""},
    {"cloud_cover_low", field::cloud_low, ""},
    {"cloudcover_low", field::cloud_low, ""},
    {"low_cloud_cover", field::cloud_low, ""},
    {"low_cloud", field::cloud_low, ""},
    {"low_amt", field::cloud_low, ""},
    {"lcc", field::cloud_low, ""},
    {"cloud_cover_mid", field::cloud_middle, ""},
    {"cloudcover_mid", field::cloud_middle, ""},
    {"cloud_cover_middle", field::cloud_middle, ""},
    {"medium_cloud_cover", field::cloud_middle, ""},
    {"middle_cloud_cover", field::cloud_middle, ""},
    {"mid_cloud", field::cloud_middle, ""},
    {"mid_amt", field::cloud_middle, ""},
    {"mcc", field::cloud_middle, ""},
    {"cloud_cover_high", field::cloud_high, ""},
    {"cloudcover_high", field::cloud_high, ""},
    {"high_cloud_cover", field::cloud_high, ""},
    {"high_cloud", field::cloud_high, ""},
    {"high_amt", field::cloud_high, ""},
    {"hcc", field::cloud_high, ""},
    // visibility
    {"visibility", field::visibility, ""},
    {"vis", field::visibility, ""},
    {"vsby", field::visibility, "mi"},
    {"sichtweite", field::visibility, ""},
    {"visibilité", field::visibility, ""},
};

// Pressures whose names say they are measured at the station.
constexpr std::string_view station_level_names[] = {
    "surface_air_pressure",
    "surface_pressure",
    "station_pressure",
    "stn_pressure",
    "ps",
    "pp_10",
    "p0",
    "stationsdruck",
    "luftdruck_stationshöhe",
    "pression_station",
    "absolute_pressure",
    "abs_pressure",
    "pressure_absolute",
    "abs_press",
};

// Quantity names that --map takes besides the field names.
constexpr name_entry map_aliases[] = {
    {"temperature", field::air_temperature, ""},
    {"tmax", field::air_temperature_max, ""},
    {"tmin", field::air_temperature_min, ""},
    {"rh", field::relative_humidity, ""},
    {"pressure", field::air_pressure, ""},
    {"ignored", field::ignored, ""},
    {"skip", field::ignored, ""},
};

// Whether a word after a name is a unit of that name's quantity ("Temp_F"),
// rather than a part of another name.
bool fits(const unit_library& units, std::string_view word, field f)
{
    // A field without a target unit has nothing to convert to, so no word can be its unit and the
    // name stays whole.
    const field_info& fi = info(f);
    if (fi.target.empty()) return false;
    linear_map m;
    const bool t = is_temperature(f);
    // The field's second unit is tried when the first does not convert. Only whether a conversion
    // exists counts here: the factors left in m are dropped, and the callers keep the word itself
    // as the unit's text.
    return units.conversion(word, fi.target, t, m) == unit_result::ok ||
           (!fi.also.empty() && units.conversion(word, fi.also, t, m) == unit_result::ok);
}

}  // namespace

// Brings a name to the one spelling the tables use, in a single pass over its bytes. "Air Temp. -
// Avg" becomes "air_temp_avg": capitals are lowered, and the run of full stop, blanks and hyphen
// shrinks to one '_'. Digits and brackets pass unchanged. A name made of separators alone gives an
// empty string, which matches no entry, and normalizing a result again leaves it as it is.
std::string normalized(std::string_view name)
{
    std::string n;
    n.reserve(name.size());
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        char l = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        // An upper-case letter of Latin-1 in UTF-8 ("É" of "TEMPÉRATURE"):
        // its lower-case letter is 0x20 further.
        const auto u = static_cast<unsigned char>(c);
        // The byte before has to be 0xC3, the lead byte of U+00C0 to U+00FF, so that continuation
        // bytes of other characters are not shifted. É is C3 89 and becomes C3 A9, which is é.
        // 0x97 is left out because it is the multiplication sign, and 0x9F because it is ß,
        // already lower case.
        if (u >= 0x80 && i > 0 && static_cast<unsigned char>(name[i - 1]) == 0xC3 && u <= 0x9E &&
            u != 0x97) {
            l = static_cast<char>(u + 0x20);
        }
        if (l == ' ' || l == '\t' || l == '.' || l == '-' || l == '/' || l == '_') l = '_';
        // A separator is dropped at the start and after another one, so at most one can be left at
        // the end for the loop below to take off. The test for an empty n has to come first, since
        // back() on an empty string is undefined.
        if (l == '_' && (n.empty() || n.back() == '_')) continue;
        n.push_back(l);
    }
    while (!n.empty() && n.back() == '_') n.pop_back();
    return n;
}

// Takes the first entry equal to the name, so the caller must normalize beforehand: "Tmax" finds
// nothing, while "tmax" gives air_temperature_max with the unit degC. The unit is a view of a
// literal in the table and stays valid for the whole run.
field field_of_name(std::string_view normalized_name, std::string_view& unit)
{
    for (const name_entry& e : names) {
        if (e.name == normalized_name) {
            unit = e.unit;
            return e.what;
        }
    }
    // A miss clears the unit, because a caller may use one variable for several lookups, as
    // read_header_cell does with implied; a unit left from an earlier name could otherwise be
    // taken for this one's.
    unit = {};
    return field::unknown;
}

// Names such as pressure, bp and barometer give the same field but are not in this list, since
// they do not tell at what level the value holds. A spelling added to the list needs an entry as
// air_pressure in names too, because read_header asks here only after the name gave that field.
bool says_station_level(std::string_view normalized_name)
{
    return std::find(std::begin(station_level_names), std::end(station_level_names),
                     normalized_name) != std::end(station_level_names);
}

// Takes a quantity as the user writes it: "Air Temperature" and "air-temperature" are the same
// word once normalized. Only field_table and map_aliases are searched, not the long list of column
// names, so a spelling known from headers is not by that alone accepted here.
field field_of_map_name(std::string_view name)
{
    const std::string n = normalized(name);
    for (const field_info& f : field_table) {
        // The entry of field::unknown is passed over, so that its name cannot be asked for and a
        // return of unknown means one thing only: nothing matched.
        if (f.what != field::unknown && f.name == n) return f.what;
    }
    // The aliases come second, so where a word is in both tables the field's own name decides.
    // "skip" gives field::ignored, which is a match and not the same as unknown.
    for (const name_entry& e : map_aliases) {
        if (e.name == n) return e.what;
    }
    return field::unknown;
}

namespace {

// Splits a header cell into name and unit, the strictest reading first. Brackets and separators
// only cut the text; the name left over is looked up whole, then without a logger's statistic, and
// last with its final word taken as a unit. The order matters: "Wind_Speed" is known as a whole
// and returns before "Speed" could be tested as a unit. When a quantity is found, matched holds
// the normalized name that gave it.
header_reading read_header_cell(std::string_view cell, const unit_library& units,
                                std::string& matched)
{
    header_reading r;
    cell = trimmed(cell);
    std::string_view name = cell;
    std::string_view unit;
    // A unit in brackets: "Temp (°C)", "pres[hPa]", "wind {m/s}".
    for (const auto& [open, close] :
         {std::pair{'(', ')'}, std::pair{'[', ']'}, std::pair{'{', '}'}}) {
        // The closing bracket must end the cell, so at most one of the three pairs can fit. In
        // "pres[hPa]" the bracket is at 4 and the size is 9, which gives the 9 - 4 - 2 = 3 letters
        // from 5 on. The closing bracket lies after a, so the length cannot fall below zero; "Temp
        // ()" gives an empty unit and goes on as the name Temp without one.
        const std::size_t a = cell.rfind(open);
        if (a != std::string_view::npos && !cell.empty() && cell.back() == close) {
            unit = trimmed(cell.substr(a + 1, cell.size() - a - 2));
            name = trimmed(cell.substr(0, a));
            break;
        }
    }
    // "temperature in °C", "Temp, F"
    if (unit.empty()) {
        // Both halves must make sense before the cell is cut: a known quantity that is not ignored
        // on the left, and a word the unit library knows on the right. "Temp, F" comes apart into
        // Temp and F, while a comma within a longer description leaves the cell whole for the
        // steps below.
        for (const std::string_view sep : {std::string_view(" in "), std::string_view(", ")}) {
            const std::size_t a = cell.rfind(sep);
            if (a != std::string_view::npos) {
                std::string_view implied;
                const field f = field_of_name(normalized(cell.substr(0, a)), implied);
                if (f != field::unknown && f != field::ignored &&
                    units.knows(cell.substr(a + sep.size()), is_temperature(f))) {
                    unit = trimmed(cell.substr(a + sep.size()));
                    name = trimmed(cell.substr(0, a));
                    break;
                }
            }
        }
    }
    std::string_view implied;
    matched = normalized(name);
    r.what = field_of_name(matched, implied);
    // A unit written in the cell wins over the one the name implies: "tmax (°F)" keeps °F and not
    // degC. Text in brackets is not checked here, so "time (UTC)" gives a timestamp with the unit
    // UTC. With an unknown name the search goes on: in "Wspd_Avg (m/s)" the name is found once
    // "_Avg" is off, and m/s is kept.
    if (!unit.empty()) {
        r.unit = std::string(unit);
        r.unit_from = "header";
        if (r.what != field::unknown) return r;
    }
    // The cell gave no unit, so the name's own is used: "SNWD" gives snow_depth in mm, and
    // unit_from says "name" to set an implied unit apart from a written one. Where the entry
    // implies none, as for "temp", the unit is left open.
    if (r.what != field::unknown) {
        if (!implied.empty()) {
            r.unit = std::string(implied);
            r.unit_from = "name";
        }
        return r;
    }
    // A logger's statistic after the name: "BP_mbar_Avg", "Rain_in_Tot".
    for (const std::string_view stat :
         {"_Avg", "_AVG", "_avg", "_Tot", "_TOT", "_tot", "_Smp", "_smp", "_Mean", "_mean"}) {
        // The size test keeps a cell that is nothing but "_Avg" from becoming an empty name. The
        // endings are compared with their case, hence the several spellings. Names listed with
        // their statistic, such as airtc_avg, are found before this loop.
        if (name.size() > stat.size() && name.substr(name.size() - stat.size()) == stat) {
            // "BP_mbar_Avg" becomes "BP_mbar", which is still unknown, and goes on in this shorter
            // form to the step below, where BP and mbar come apart. With the ending left on, the
            // last word there would be Avg.
            name.remove_suffix(stat.size());
            matched = normalized(name);
            r.what = field_of_name(matched, implied);
            if (r.what != field::unknown) return r;
            break;
        }
    }
    // "Temp_F", "Wind_mph", "Pressure_inHg", "precip_in", "wspd_ft/s": a
    // name and a unit word after the last '_' or blank.
    const std::size_t cut = name.find_last_of("_ ");
    // A '_' at the very end would leave no word to test, hence the second condition. With the cut
    // at 0 the name before it is empty and finds no entry.
    if (cut != std::string_view::npos && cut + 1 < name.size()) {
        const std::string n = normalized(name.substr(0, cut));
        const field f = field_of_name(n, implied);
        // Cut from the text as written, not from the normalized name, which would lower the
        // capitals and turn the '/' of "ft/s" into '_'. "wspd_ft/s" is cut at 4, into wspd and
        // ft/s.
        const std::string_view word = name.substr(cut + 1);
        // A known name alone is not enough: "Temp_Soil" begins with one, and reading it as Temp
        // would pass another variable off as air temperature. The word after it has to convert to
        // the quantity's unit.
        if (f != field::unknown && fits(units, word, f)) {
            matched = n;
            r.what = f;
            r.unit = std::string(word);
            r.unit_from = "header";
            return r;
        }
    }
    // The quantity is unknown here, though a unit from brackets may still be set: "Foo (mm)"
    // returns unknown with mm.
    return r;
}

}  // namespace

header_reading read_header(std::string_view cell, const unit_library& units)
{
    std::string matched;
    header_reading r = read_header_cell(cell, units, matched);
    // The name judged is the one left once unit and statistic are off, so this has to follow the
    // call that fills matched. "Station_Pressure_hPa" is tested as station_pressure and tells the
    // level; "BP_mbar_Avg" is tested as bp and does not. A false flag on a pressure means that its
    // name leaves the level open.
    r.level_told = r.what == field::air_pressure && says_station_level(matched);
    return r;
}

// Finds the unit in a header whose quantity f the caller already has, so the rest of the cell need
// not be a known name: "Logger 4 - hPa" can give hPa for a pressure. Outside brackets a word
// counts only if it converts to a unit of f, so for a field without a target unit only brackets
// can give one.
std::string unit_in_header(std::string_view cell, field f, const unit_library& units)
{
    cell = trimmed(cell);
    for (const auto& [open, close] :
         {std::pair{'(', ')'}, std::pair{'[', ']'}, std::pair{'{', '}'}}) {
        const std::size_t a = cell.rfind(open);
        // Bracket text is returned as it is, even when it is empty or no unit of f, and the later
        // steps are then not tried. A cell such as "Level (raw) in mm" does not end in a bracket
        // and goes on to the separators.
        if (a != std::string_view::npos && !cell.empty() && cell.back() == close) {
            return std::string(trimmed(cell.substr(a + 1, cell.size() - a - 2)));
        }
    }
    // Unlike read_header_cell this also cuts at " - ", and the test against f takes the place of
    // the known name asked for there. A separator whose word fails does not end the search; the
    // next one is tried.
    for (const std::string_view sep :
         {std::string_view(" in "), std::string_view(", "), std::string_view(" - ")}) {
        const std::size_t a = cell.rfind(sep);
        if (a != std::string_view::npos && fits(units, trimmed(cell.substr(a + sep.size())), f)) {
            return std::string(trimmed(cell.substr(a + sep.size())));
        }
    }
    // Only the last word is tried, with its case kept: "sensor_7_mbar" offers mbar. A header of a
    // single word has no cut, so "hPa" alone gives no unit.
    const std::size_t cut = cell.find_last_of("_ ");
    if (cut != std::string_view::npos && fits(units, cell.substr(cut + 1), f)) {
        return std::string(cell.substr(cut + 1));
    }
    // Empty means that no unit was found. Empty brackets give the same result, so a caller cannot
    // tell the two apart.
    return {};
}

}  // namespace zarbet::import
