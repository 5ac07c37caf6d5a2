/*
 * Builds the pools a spin-up watches from their symbols: each symbol is looked up among the states
 * first, then among the named processes, and its name and units are copied from that catalogue
 * entry. The element and the tolerance then follow from the units alone.
 */
#include "study/spinuppools.h"

#include "model/catalogue.h"
#include "model/exceptions.h"
#include "model/symbols.h"
#include "study/studyerror.h"

namespace tesmo {

namespace {

// Only the start of the units decides the element, so "g C m-2 ground" counts as carbon; units
// with neither prefix are Other and get tolerance 0 below.
PoolElement ElementOf(std::string_view units) {
    if (units.starts_with("g C")) return PoolElement::Carbon;
    if (units.starts_with("g N")) return PoolElement::Nitrogen;
    return PoolElement::Other;
}

}  // namespace

SpinupPool FindSpinupPool(std::string_view symbol) {
    const Catalogue& c = TheCatalogue();
    SpinupPool pool;
    pool.symbol = std::string(symbol);
    // A failed state lookup is the signal to try the process table. Only when both lookups throw
    // is the catalogue's exception replaced by one that names the symbol.
    try {
        pool.index = GetArrayIndex(vtState, symbol);
        pool.isState = true;
        pool.name = c.stat[pool.index].name;
        pool.units = c.stat[pool.index].units;
    } catch (const Exception&) {
        try {
            pool.index = GetArrayIndex(vtProcess, symbol);
        } catch (const Exception&) {
            throw EStudyError("'" + std::string(symbol) +
                              "' is neither a state nor a named process (see tesmo-cli "
                              "catalogue)");
        }
        pool.name = c.proc[pool.index].name;
        pool.units = c.proc[pool.index].units;
    }
    pool.element = ElementOf(pool.units);
    pool.tolerance = pool.element == PoolElement::Carbon     ? kCarbonTolerance
                     : pool.element == PoolElement::Nitrogen ? kNitrogenTolerance
                                                             : 0.0;
    return pool;
}

std::vector<SpinupPool> DefaultSpinupPools() {
    std::vector<SpinupPool> pools;
    for (std::string_view symbol : kDefaultSpinupPools)
        pools.push_back(FindSpinupPool(symbol));
    return pools;
}

std::string DriftUnits(const SpinupPool& pool) {
    return std::string(pool.units) + " yr-1";
}

}  // namespace tesmo
