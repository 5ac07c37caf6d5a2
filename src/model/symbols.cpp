/*
 * Resolves symbols to 1-based table positions and counts parameter offsets, both from the
 * catalogue that TheCatalogue() returns unless one is passed in. GetArrayIndex picks a table and
 * an index range by kind and hands them to Search, which treats 0 as not found.
 */
#include "model/symbols.h"

#include <string>

#include "model/catalogue.h"
#include "model/exceptions.h"

namespace tesmo {

namespace {
// Scans table[first..last] inclusive and returns the matching index, or 0 when nothing matches or
// first > last. Every caller starts at 1 or above, so 0 can serve as the not-found value.
template <typename Table>
int Search(const Table& table, int first, int last, std::string_view symbol) {
    // No early exit: were a symbol ever duplicated, the last entry would win.
    int result = 0;
    for (int i = first; i <= last; ++i) {
        if (table[i].symbol == symbol) result = i;
    }
    return result;
}
}  // namespace

int GetArrayIndex(TVarType kind, std::string_view symbol) {
    const Catalogue& m = TheCatalogue();
    const TModelDef& def = m.ModelDef;
    int result = 0;
    switch (kind) {
        case vtDriver:
            result = Search(m.drive, 1, def.NumDrivers, symbol);
            break;
        case vtState:
            result = Search(m.stat, 1, def.NumStates, symbol);
            break;
        case vtParameter:
            result = Search(m.par, 1, def.NumParameters, symbol);
            break;
        case vtProcess:
            // Entries 1..NumStates are skipped, so only the named processes are searched; with 10
            // states and 25 processes that is indices 11..25.
            result = Search(m.proc, def.NumStates + 1, def.NumProcesses, symbol);
            break;
    }
    if (result == 0) {
        throw Exception("Could not find symbol, " + std::string(symbol) + " in array.");
    }
    return result;
}

int ParCount(const Catalogue& m, int p) {
    int count = 0;
    // For p at or below NumStates + 1 the loop does not run and the count is 0.
    for (int i = m.ModelDef.NumStates + 1; i <= p - 1; ++i)
        count += m.proc[i].NumParams;
    return count;
}

int ParCount(int p) {
    return ParCount(TheCatalogue(), p);
}

}  // namespace tesmo
