#include "model/located_states.h"

#include "model/symbols.h"

namespace tesmo {

namespace {

LocatedStates Locate() {
    auto at = [](std::string_view symbol) { return GetArrayIndex(vtState, symbol); };
    LocatedStates s{};
    s.Jday = at("Jday");
    s.DDa = at("DDa");
    s.DDs = at("DDs");
    for (std::size_t k = 0; k < kResetTotals.size(); ++k)
        s.totals[k] = at(kResetTotals[k].symbol);
    s.Jdfs = at("Jdfs");
    s.Jdws = at("Jdws");
    s.Jdrs = at("Jdrs");
    s.Wr = at("Wr");
    s.Ws = at("Ws");
    s.Laieos = at("Laieos");
    s.PptT = at("PptT");
    s.PptIT = at("PptIT");
    s.QwT = at("QwT");
    s.DnT = at("DnT");
    return s;
}

}  // namespace

const LocatedStates& LocateStates() {
    static const LocatedStates located = Locate();
    return located;
}

}  // namespace tesmo
