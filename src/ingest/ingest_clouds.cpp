// Steps 7 and 8 of a record: amount, base height and type of the low, middle
// and high cloud layers, then the climatological base heights of layers
// whose height is missing.
#include <cstddef>
#include <iterator>
#include <string_view>

#include "ingest/ingest_steps.hpp"
#include "ingest/ingest_units.hpp"
#include "ingest/met_log.hpp"
#include "radiation/module_radiation.hpp"

namespace zarbet {

namespace {

using qt = metadata_keys::quantity;

struct cloud_layer_rules {
    cloud_layer_cols cols;  // table columns
    qt amt, hgt, type;      // raw columns (and the height's unit)
    double amt_default;     // amount without precipitation
    double type_default;    // type when the layer has cloud
    double type_min_amt;    // a defaulted type needs an amount above this
    std::string_view amt_msg1;
    std::string_view hgt_msg;
    int hgt_width;
    std::string_view type_msg1;
    std::string_view type_msg2;
    int type_width_present;  // type column present, value code-missing
    int type_width_absent;
};

constexpr std::string_view amt_msg2 = "        or 1.0 (precipitation), met_id = ";
constexpr int amt_width = 33;

constexpr cloud_layer_rules layers[3] = {
    {cloud_layers[0], qt::low_amount, qt::low_height, qt::low_type, 0.5, 6.0, eps,
     "1     used default low cloud amount of 0.5 (no precipitation)",
     "2     model calculated low cloud height, met_id = ", 24,
     "1     used default low cloud type of 6, stratus nebulosus",
     // "startus": spelt so, as the log readers in use match it.
     "        and/or startus fractus, if clouds present, met_id = ", 14, 14},
    {cloud_layers[1], qt::mid_amount, qt::mid_height, qt::mid_type, 0.0, 3.0, 0.0,
     "1     used default middle cloud amount of 0.0 (no precipitation)",
     "2     model calculated middle cloud height, met_id = ", 21,
     "1     used default middle cloud type of 3, altocumulus",
     "        translucidus, 1 level, if clouds present, met_id = ", 10, 15},
    {cloud_layers[2], qt::high_amount, qt::high_height, qt::high_type, 0.0, 5.0, 0.0,
     "1     used default high cloud amount of 0.0 (no precipitation)",
     "2     model calculated high cloud height, met_id = ", 23,
     "1     used default high cloud type of 5, cirrus and/or ",
     "        cirrostratus < 45 above horiz., if clouds present, met_id = ", 6, 6},
};

constexpr double wet_amount = 1.0;  // every layer's amount when it precipitates

inline double cloud_amount(const ingest_record& record, const cloud_layer_rules& L,
                           station_log& log, prov& code)
{
    const raw_source src = record.units->source(L.amt);
    const double flag = record.mflag;
    double a;
    code = prov::defaulted;
    if (!src.present()) {
        a = record.precip_present != 0 ? wet_amount : L.amt_default;
        if (record.first()) log_code2(log, L.amt_msg1, amt_msg2, amt_width);
    } else {
        a = raw_at(record.in, src, flag);
        if (!is_missing(a, flag)) {
            code = prov::observed;
        } else if (record.first()) {
            a = record.precip_present != 0 ? wet_amount : L.amt_default;
            log_code2(log, L.amt_msg1, amt_msg2, amt_width);
        } else if (!is_missing(raw_at(record.prev_in, src, flag), flag)) {
            if (record.precip_present != 0) {
                a = wet_amount;
            } else {
                a = record.prev_row[L.cols.amount];
                code = carried(record.prev_code[L.cols.amount]);
            }
        } else {
            // Two missing records in a row: no cloud, whatever the layer.
            a = record.precip_present != 0 ? wet_amount : 0.0;
        }
    }
    // Cut to 0..1 without a block: the value keeps its code.
    if (!(a >= 0.0)) a = 0.0;  // not a number included
    if (a > 1.0) a = 1.0;
    return a;
}

inline double cloud_height(const ingest_record& record, const cloud_layer_rules& L,
                           station_log& log, prov& code)
{
    const raw_source src = record.units->source(L.hgt);
    const double flag = record.mflag;
    code = prov::missing;
    if (!src.present()) {
        if (record.first()) log_code(log, L.hgt_msg, L.hgt_width);
        return flag;
    }
    double h = raw_at(record.in, src, flag);
    if (is_missing(h, flag)) {
        // Reported at every record: cloudbase fills each such height.
        log_code(log, L.hgt_msg, L.hgt_width);
    } else {
        h = convert(record.units->conversion(L.hgt), h);
        code = prov::observed;
    }
    return h;
}

inline double cloud_type(const ingest_record& record, const cloud_layer_rules& L, double a,
                         station_log& log, prov& code)
{
    const raw_source src = record.units->source(L.type);
    code = prov::defaulted;
    if (!src.present()) {
        if (record.first()) log_code2(log, L.type_msg1, L.type_msg2, L.type_width_absent);
        return a > L.type_min_amt ? L.type_default : 0.0;
    }
    const double t = raw_at(record.in, src, record.mflag);
    if (!is_code_missing(t, record.mflag)) {
        code = prov::observed;
        return t;
    }
    if (record.first()) {
        log_code2(log, L.type_msg1, L.type_msg2, L.type_width_present);
        return a > L.type_min_amt ? L.type_default : 0.0;
    }
    if (a <= eps) return 0.0;
    const double prev = record.prev_row[L.cols.type];
    if (prev > eps) {
        code = carried(record.prev_code[L.cols.type]);
        return prev;
    }
    return L.type_default;
}

// One layer's amount, height and type, and the height's code. An instance
// per layer, so that the layer's rules are constants of its code.
template <std::size_t k>
void cloud_layer(ingest_record& record, station_log& log)
{
    constexpr const cloud_layer_rules& L = layers[k];
    const met_row row = record.row;
    const prov_row code = record.code;
    const double a = cloud_amount(record, L, log, code[L.cols.amount]);
    row[L.cols.amount] = a;
    row[L.cols.height] = cloud_height(record, L, log, code[L.cols.height]);
    row[L.cols.type] = cloud_type(record, L, a, log, code[L.cols.type]);
    // The heights cloudbase is about to fill from the climatology; the
    // other missing ones it makes 0, as a layer without cloud has.
    if (cloud_base_from_climate(row[L.cols.height], a, *record.site)) {
        code[L.cols.height] = prov::modelled;
    } else if (code[L.cols.height] == prov::missing) {
        code[L.cols.height] = prov::defaulted;
    }
}

}  // namespace

void ingest_clouds(ingest_record& record, station_log& log)
{
    static_assert(std::size(layers) == 3);
    cloud_layer<0>(record, log);
    cloud_layer<1>(record, log);
    cloud_layer<2>(record, log);
    const met_row row = record.row;
    const level_values base =
        cloudbase(row[met_col::day], record.site->lat, layer_values(row, &cloud_layer_cols::height),
                  layer_values(row, &cloud_layer_cols::amount), *record.site);
    for (std::size_t k = 0; k < cloud_layers.size(); ++k) row[cloud_layers[k].height] = base[k];
}

}  // namespace zarbet
