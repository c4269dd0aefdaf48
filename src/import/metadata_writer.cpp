#include "import/metadata_writer.hpp"

#include "common/text.hpp"
#include "import/import_state.hpp"
#include "metadata/metadata_keys.hpp"
#include "metadata/unit_table.hpp"

namespace zarbet::import {

namespace {

using namespace metadata_keys;

// The metadata quantity of each raw column: as an amount, and as a rate
// when precipitation is written in mm/h.
struct slot_quantity {
    slot which;
    quantity amount;
    quantity rate;
};

constexpr std::array slot_quantities{
    slot_quantity{slot::temperature, qt::air_temperature, qt::air_temperature},
    slot_quantity{slot::dew_point, qt::dew_point, qt::dew_point},
    slot_quantity{slot::humidity, qt::humidity, qt::humidity},
    slot_quantity{slot::pressure, qt::pressure, qt::pressure},
    slot_quantity{slot::wind_speed, qt::wind_speed, qt::wind_speed},
    slot_quantity{slot::wind_direction, qt::wind_direction, qt::wind_direction},
    slot_quantity{slot::precipitation, qt::precip_amount, qt::precip_rate},
    slot_quantity{slot::snow, qt::precip2_amount, qt::precip2_rate},
    slot_quantity{slot::snow_depth, qt::snow_depth, qt::snow_depth},
    slot_quantity{slot::shortwave_global, qt::sw_total, qt::sw_total},
    slot_quantity{slot::shortwave_direct, qt::sw_direct, qt::sw_direct},
    slot_quantity{slot::shortwave_diffuse, qt::sw_diffuse, qt::sw_diffuse},
    slot_quantity{slot::longwave_down, qt::ir_down, qt::ir_down},
    slot_quantity{slot::cloud_low, qt::low_amount, qt::low_amount},
    slot_quantity{slot::cloud_middle, qt::mid_amount, qt::mid_amount},
    slot_quantity{slot::cloud_high, qt::high_amount, qt::high_amount},
    slot_quantity{slot::visibility, qt::visibility, qt::visibility},
};
static_assert(slot_quantities.size() == slot_count);
static_assert([] {
    for (std::size_t i = 0; i < slot_quantities.size(); ++i) {
        if (static_cast<std::size_t>(slot_quantities[i].which) != i) return false;
    }
    return true;
}());

// The key of the configuration value an integer or a real line sets.
consteval const int_key& key_of(int met_config::*var)
{
    for (const int_key& k : int_keys) {
        if (k.var == var) return k;
    }
    throw "no integer key sets this value";
}
consteval const real_key& key_of(double met_config::*var)
{
    for (const real_key& k : real_keys) {
        if (k.var == var) return k;
    }
    throw "no real key sets this value";
}

// The key of the mean air temperature: the one that records its kind as 2.
consteval std::string_view mean_temperature_key()
{
    for (const quantity_key& k : quantity_keys) {
        if (k.col == quantity::air_temperature && k.kind_code == "2") return k.key;
    }
    throw "no key of the mean air temperature";
}

// The unit word of a column whose values are in its table unit: the word
// the run reads them by unchanged. None for a quantity read as written, or
// whose table unit is the default, which has no word (the millibar).
constexpr std::string_view unit_word_of(quantity q)
{
    const quantity_unit* unit = row_of(q).unit;
    if (unit == nullptr) return {};
    for (const unit_word& w : unit_words) {
        if (w.group == unit->group && w.to == unit->to &&
            w.conversion.form == conversion_form::none) {
            return w.word;
        }
    }
    return {};
}

// The lines of the file, one key, value and unit word each.
class metadata_lines {
public:
    explicit metadata_lines(std::string& out) : out_(out) {}

    void line(std::string_view key, std::string_view value, std::string_view unit = {})
    {
        out_.append(key);
        out_ += ' ';
        out_.append(value);
        if (!unit.empty()) {
            out_ += ' ';
            out_.append(unit);
        }
        out_ += '\n';
    }
    void count(const int_key& key, std::int64_t value) { line(key.key, std::to_string(value)); }
    // A real in the characters its key's value is read from.
    void real(const real_key& key, double value, int decimals)
    {
        line(key.key, fitted(value, width_of(key.form), decimals));
    }

private:
    std::string& out_;
};

void comment_lines(std::string& out, std::string_view text)
{
    std::size_t a = 0;
    while (a < text.size()) {
        const std::size_t e = text.find('\n', a);
        out += "# ";
        out.append(text, a, e - a);
        out += '\n';
        a = e + 1;
    }
}

// The raw file's shape, the missing flag, the clock and the site.
void file_and_site(metadata_lines& lines, const metadata_facts& facts)
{
    // The raw file the import writes has three header lines and one
    // subheader line before each position's records.
    lines.line(header_lines_key, "3");
    lines.line(subheader_lines_key, "1");
    lines.count(key_of(&met_config::ndatpos), static_cast<std::int64_t>(facts.positions));
    lines.count(key_of(&met_config::nlines), facts.records);
    lines.count(key_of(&met_config::mxcol), facts.data_columns);
    lines.line(key_of(&met_config::mflag).key, shortest_text(facts.missing_flag));
    // Whole hours as hours; else minutes, by the unit word the key scales.
    constexpr const real_key& step = key_of(&met_config::timstep);
    if (facts.step % 60 == 0) {
        lines.line(step.key, std::to_string(facts.step / 60));
    } else {
        lines.line(step.key, std::to_string(facts.step), step.scaled_unit);
    }
    lines.real(key_of(&met_config::timeoffset), facts.gmt_minus_local, 4);
    lines.real(key_of(&met_config::iheight), facts.instrument_height, 3);
    lines.real(key_of(&met_config::lat), facts.lat, 5);
    lines.real(key_of(&met_config::mlong), facts.lon, 5);
    lines.real(key_of(&met_config::elev), facts.elev, 2);
}

// The columns: the year line gives the year of the data and the next one
// of the same key its column; then the time columns and the quantities.
void columns(metadata_lines& lines, const metadata_facts& facts)
{
    lines.line(row_of(quantity::year).key, std::to_string(facts.year));
    int column = 1;
    for (const quantity q : {quantity::year, quantity::day, quantity::hour, quantity::minute}) {
        lines.line(row_of(q).key, std::to_string(column++));
    }
    for (const slot_quantity& s : slot_quantities) {
        const auto k = static_cast<std::size_t>(s.which);
        if (!facts.used[k]) continue;
        const quantity q = facts.as_rate[k] ? s.rate : s.amount;
        std::string_view key = row_of(q).key;
        if (s.which == slot::temperature && facts.mean_temperature) key = mean_temperature_key();
        lines.line(key, std::to_string(column++), unit_word_of(q));
    }
    // A mean of a day's minimum and maximum stands for the whole day: the
    // radiation of the completion is averaged over the same 24 hours.
    if (facts.mean_temperature) {
        lines.count(key_of(&met_config::ave_period), facts.daily ? 20 : 0);
    }
}

}  // namespace

std::string metadata_text(std::string_view column_table, const metadata_facts& facts)
{
    std::string out;
    comment_lines(out, column_table);
    metadata_lines lines(out);
    file_and_site(lines, facts);
    columns(lines, facts);
    return out;
}

}  // namespace zarbet::import
