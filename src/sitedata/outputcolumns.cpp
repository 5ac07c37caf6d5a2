/*
 * Looks up output columns by symbol in the catalogue, which is the run's own columns without the
 * leading time. It also builds the ModelQuantity values that FindModelQuantity returns: either one
 * column with weight 1, or the sum Rp + Rs for "Reco". ValueIn evaluates such a quantity against
 * one row of values.
 */
#include "sitedata/outputcolumns.h"

#include <algorithm>
#include <cctype>

namespace tesmo {

namespace {

// Folds case byte by byte with tolower in the current C locale. The cast to unsigned char keeps
// bytes above 127 from reaching tolower as negative values.
bool SameIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

std::span<const OutputColumn> CatalogueColumns() {
    // subspan(1) drops the time column, so index k here matches a row's value k as ReadOutputRows
    // passes it.
    return OutputColumns().subspan(1);
}

std::optional<std::size_t> FindOutputColumn(std::string_view symbol, bool ignoreCase) {
    const std::span<const OutputColumn> columns = CatalogueColumns();
    // Linear search; the first column that matches is returned.
    for (std::size_t k = 0; k < columns.size(); ++k) {
        if (ignoreCase ? SameIgnoringCase(columns[k].symbol, symbol)
                       : columns[k].symbol == symbol) {
            return k;
        }
    }
    return std::nullopt;
}

// terms must hold at least one entry, since front() is read unconditionally. Each index is a
// catalogue column, so `row` must point at the values after the time.
double ModelQuantity::ValueIn(const double* row) const {
    // A single column is taken as it is; a sum is formed left to right.
    double sum = terms.front().second * row[terms.front().first];
    for (std::size_t i = 1; i < terms.size(); ++i)
        sum += terms[i].second * row[terms[i].first];
    return sum;
}

std::optional<ModelQuantity> FindModelQuantity(std::string_view symbol) {
    if (const auto k = FindOutputColumn(symbol, true)) {
        const OutputColumn& c = CatalogueColumns()[*k];
        return ModelQuantity{
            std::string(c.symbol), std::string(c.name), std::string(c.units), {{*k, 1.0}}};
    }
    // Reco is tried only when no column's symbol matches. Its two columns are looked up by their
    // exact symbols.
    if (SameIgnoringCase(symbol, "Reco")) {
        return ModelQuantity{"Reco",
                             "Resp: ecosystem daily (Rp + Rs)",
                             "g C m-2 day-1",
                             {{*FindOutputColumn("Rp"), 1.0}, {*FindOutputColumn("Rs"), 1.0}}};
    }
    return std::nullopt;
}

}  // namespace tesmo
