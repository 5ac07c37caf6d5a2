// The states that the yearly reset and the discrete update address by symbol.
#pragma once

#include <array>

#include "model/catalogue_index.h"
#include "model/quantities.h"

namespace tesmo {

// The cumulative totals that the yearly reset clears, in the order it clears them, each with
// its working copy. RfT, RwT, RrT and qUnT are not among them.
struct ResetTotal {
    int index;  // in the state table
    double Inputs::*copy;
};

#define TESMO_RESET_TOTAL(s) (ResetTotal{st::s, &Inputs::s})
inline constexpr std::array kResetTotals = {
    TESMO_RESET_TOTAL(PptT),      TESMO_RESET_TOTAL(PptIT),     TESMO_RESET_TOTAL(EtT),
    TESMO_RESET_TOTAL(QgT),       TESMO_RESET_TOTAL(QwT),       TESMO_RESET_TOTAL(DnT),
    TESMO_RESET_TOTAL(PsT),       TESMO_RESET_TOTAL(NPPT),      TESMO_RESET_TOTAL(NPPFT),
    TESMO_RESET_TOTAL(NPPWT),     TESMO_RESET_TOTAL(NPPRT),     TESMO_RESET_TOTAL(tauNT),
    TESMO_RESET_TOTAL(RPT),       TESMO_RESET_TOTAL(lambdaCfT), TESMO_RESET_TOTAL(lambdaCwT),
    TESMO_RESET_TOTAL(lambdaCrT), TESMO_RESET_TOTAL(lambdaNfT), TESMO_RESET_TOTAL(lambdaNwT),
    TESMO_RESET_TOTAL(lambdaNrT), TESMO_RESET_TOTAL(lambdaCT),  TESMO_RESET_TOTAL(lambdaNT),
    TESMO_RESET_TOTAL(RST),       TESMO_RESET_TOTAL(NepT),      TESMO_RESET_TOTAL(UNT),
    TESMO_RESET_TOTAL(UnfixT),    TESMO_RESET_TOTAL(NminT),     TESMO_RESET_TOTAL(QnT),
    TESMO_RESET_TOTAL(MnT),       TESMO_RESET_TOTAL(InnT)};
#undef TESMO_RESET_TOTAL

struct LocatedStates {
    int Jday, DDa, DDs;
    std::array<int, kResetTotals.size()> totals;  // index of kResetTotals[k]
    int Jdfs, Jdws, Jdrs;
    int Wr, Ws, Laieos, PptT, PptIT, QwT, DnT;
};

inline constexpr LocatedStates kLocatedStates = [] {
    LocatedStates s{};
    s.Jday = st::Jday;
    s.DDa = st::DDa;
    s.DDs = st::DDs;
    for (std::size_t k = 0; k < kResetTotals.size(); ++k)
        s.totals[k] = kResetTotals[k].index;
    s.Jdfs = st::Jdfs;
    s.Jdws = st::Jdws;
    s.Jdrs = st::Jdrs;
    s.Wr = st::Wr;
    s.Ws = st::Ws;
    s.Laieos = st::Laieos;
    s.PptT = st::PptT;
    s.PptIT = st::PptIT;
    s.QwT = st::QwT;
    s.DnT = st::DnT;
    return s;
}();

// The same for every model: the indices are fixed when the program is built.
const LocatedStates& LocateStates();

}  // namespace tesmo
