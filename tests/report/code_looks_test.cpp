// What the page reads of a record's codes, worked out once for each run of
// equal codes: a change of a code it does not read (a cloud layer's height
// or type) keeps the looks, any other change gives the looks of the new
// codes.
#include <gtest/gtest.h>

#include <array>

#include "report/station_fill.hpp"

using namespace zarbet;

namespace {

bool equal_looks(const code_looks& a, const code_looks& b)
{
    return a.series == b.series && a.run_observed == b.run_observed &&
           a.key_defaulted == b.key_defaulted && a.sw_from_raw == b.sw_from_raw &&
           a.key_cell == b.key_cell;
}

TEST(CodeLooks, OnlyTheCodesTheLooksReadChangeThem)
{
    std::array<prov, prov_ncol> base{};
    base.fill(prov::observed);
    const const_prov_row from(base.data());
    // Every column set to every code in turn: where same_looks keeps the
    // looks, they are the same; and the test sees changes (of 30 columns,
    // those the looks read).
    int changes = 0;
    for (int k = 0; k < prov_ncol; ++k) {
        for (const prov c : prov_codes) {
            std::array<prov, prov_ncol> changed = base;
            changed[static_cast<std::size_t>(k)] = c;
            const const_prov_row to(changed.data());
            const bool same = equal_looks(looks_of(from), looks_of(to));
            if (same_looks(to, from)) {
                EXPECT_TRUE(same) << k << " " << code_char(c);
            }
            changes += same ? 0 : 1;
        }
    }
    EXPECT_GT(changes, 0);
    // The heights and types of the cloud layers are not read.
    for (const cloud_layer_cols& layer : cloud_layers) {
        std::array<prov, prov_ncol> changed = base;
        changed[static_cast<std::size_t>(number(layer.height) - number(prov_first))] =
            prov::modelled;
        changed[static_cast<std::size_t>(number(layer.type) - number(prov_first))] =
            prov::defaulted;
        EXPECT_TRUE(same_looks(const_prov_row(changed.data()), from));
    }
}

TEST(CodeLooks, ARecordWithoutCodesIsObservedThroughout)
{
    const code_looks l = looks_of({});
    for (const value_class vc : l.series) EXPECT_EQ(vc, vc_observed);
    for (const bool b : l.run_observed) EXPECT_TRUE(b);
    for (const bool b : l.key_defaulted) EXPECT_FALSE(b);
    EXPECT_TRUE(l.sw_from_raw);
    EXPECT_EQ(l.key_cell[0], 1 + vc_observed);
    EXPECT_EQ(l.key_cell[1], 1 + vc_observed);
    // The short-wave counts in the fingerprint's codes cell by day only.
    std::array<prov, prov_ncol> codes{};
    codes.fill(prov::observed);
    codes[static_cast<std::size_t>(number(met_col::sw_total) - number(prov_first))] =
        prov::modelled;
    const code_looks m = looks_of(const_prov_row(codes.data()));
    EXPECT_EQ(m.key_cell[0], 1 + vc_observed);
    EXPECT_EQ(m.key_cell[1], 1 + vc_modelled);
    EXPECT_FALSE(m.sw_from_raw);
}

}  // namespace
