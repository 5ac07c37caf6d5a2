// The value columns of an output file: the 18 drivers, the 61 states and the 147 named
// processes, in the order every output row holds them after its time.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "fileio/outputsink.h"

namespace tesmo {

// The 226 value columns: the run's own output columns (OutputColumns()) without the time; a
// row's value k (0-based) belongs to column k.
std::span<const OutputColumn> CatalogueColumns();

// The 0-based column of a symbol, compared exactly or ignoring letter case (symbols are
// unique either way); nullopt when no column has it.
std::optional<std::size_t> FindOutputColumn(std::string_view symbol, bool ignoreCase = false);

// A quantity that compare and the standard-variable export take from a row: a column, or a
// sum of columns with signs (ecosystem respiration is plant plus soil respiration).
struct ModelQuantity {
    std::string symbol;
    std::string name;
    std::string units;
    std::vector<std::pair<std::size_t, double>> terms;  // column, +1 or -1

    double ValueIn(const double* row) const;
};

// A column by its symbol, or one of the quantities the output has no single column for
// ("Reco", ecosystem respiration = Rp + Rs); letter case is ignored.
std::optional<ModelQuantity> FindModelQuantity(std::string_view symbol);

}  // namespace tesmo
