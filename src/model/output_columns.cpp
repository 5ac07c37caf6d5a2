/*
 * Finds a symbol's output column by searching the driver, state and process catalogues in that
 * order.
 */
#include "model/output_columns.h"

#include <string>

#include "model/exceptions.h"

namespace tesmo {

namespace {

// 0-based position of `symbol` in `entries`, or -1.
template <typename Entries>
int Find(const Entries& entries, std::string_view symbol) {
    for (std::size_t k = 0; k < entries.size(); ++k) {
        if (entries[k].symbol == symbol) return static_cast<int>(k);
    }
    return -1;
}

}  // namespace

int OutputColumnOf(std::string_view symbol) {
    // Catalogue positions are 0-based and table indices 1-based, hence k + 1: the first state
    // gives StateColumn(1), kNumDrivers + 1.
    if (const int k = Find(DriverCatalogue(), symbol); k >= 0) return DriverColumn(k + 1);
    if (const int k = Find(StateCatalogue(), symbol); k >= 0) return StateColumn(k + 1);
    if (const int k = Find(ProcessCatalogue(), symbol); k >= 0)
        return ProcessColumn(kFirstNamedProcess + k);
    // Parameters and derivative symbols end here too.
    throw Exception("No output column has the symbol " + std::string(symbol));
}

}  // namespace tesmo
