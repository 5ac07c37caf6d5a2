// The parameter-file reader: a file it refuses leaves the tables as they were; a file it takes
// writes a file that reads back without a note and writes again byte for byte.
#include <cstdint>
#include <vector>

#include "fileio/paramfile.h"
#include "fuzz_support.h"
#include "model/catalogue.h"
#include "model/exceptions.h"

using namespace tesmo;
using fuzz::Violated;

namespace {

bool SameValues(const Catalogue& m, const ParameterTable& par, const statearray& stat) {
    for (int j = 1; j <= m.ModelDef.NumParameters; ++j) {
        if (par[j].value != m.par[j].value) return false;
    }
    for (int i = 1; i <= m.ModelDef.NumStates; ++i) {
        if (stat[i].value != m.stat[i].value) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const Catalogue& m = TheCatalogue();  // every read goes into copies
    const int np = m.ModelDef.NumParameters;
    const int ns = m.ModelDef.NumStates;
    const std::string path = fuzz::WriteScratch(data, size);

    ParameterTable par = m.par;
    statearray stat = m.stat;
    double residual = -1;
    std::vector<ParamFileNote> notes;
    try {
        ReadParamFile(path, np, par, ns, stat, residual, notes);
    } catch (const Exception&) {
        if (!SameValues(m, par, stat) || residual != -1) Violated("a refused file stored values");
        return 0;
    }

    const std::string again = fuzz::ScratchPath("again.par");
    WriteParamFile(again, np, par, ns, stat, residual);
    ParameterTable par2 = m.par;
    statearray stat2 = m.stat;
    double residual2 = -1;
    std::vector<ParamFileNote> notes2;
    ReadParamFile(again, np, par2, ns, stat2, residual2, notes2);  // must not throw
    if (!notes2.empty()) Violated("a file the program wrote reads with notes");
    const std::string once = fuzz::ReadWhole(again);
    WriteParamFile(again, np, par2, ns, stat2, residual2);
    if (fuzz::ReadWhole(again) != once) Violated("a written file does not write back the same");
    return 0;
}
