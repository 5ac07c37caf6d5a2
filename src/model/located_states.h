// The states that the yearly reset and the discrete update address by symbol.
#pragma once

#include <array>
#include <string_view>

#include "model/quantities.h"

namespace tesmo {

// The cumulative totals that the yearly reset clears, in the order it clears them, each with
// its working copy. RfT, RwT, RrT and qUnT are not among them.
struct ResetTotal {
    std::string_view symbol;
    double Inputs::*copy;
};

inline constexpr std::array<ResetTotal, 29> kResetTotals = {{
    {"PptT", &Inputs::PptT},
    {"PptIT", &Inputs::PptIT},
    {"EtT", &Inputs::EtT},
    {"QgT", &Inputs::QgT},
    {"QwT", &Inputs::QwT},
    {"DnT", &Inputs::DnT},
    {"PsT", &Inputs::PsT},
    {"NPPT", &Inputs::NPPT},
    {"NPPFT", &Inputs::NPPFT},
    {"NPPWT", &Inputs::NPPWT},
    {"NPPRT", &Inputs::NPPRT},
    {"tauNT", &Inputs::tauNT},
    {"RPT", &Inputs::RPT},
    {"lambdaCfT", &Inputs::lambdaCfT},
    {"lambdaCwT", &Inputs::lambdaCwT},
    {"lambdaCrT", &Inputs::lambdaCrT},
    {"lambdaNfT", &Inputs::lambdaNfT},
    {"lambdaNwT", &Inputs::lambdaNwT},
    {"lambdaNrT", &Inputs::lambdaNrT},
    {"lambdaCT", &Inputs::lambdaCT},
    {"lambdaNT", &Inputs::lambdaNT},
    {"RST", &Inputs::RST},
    {"NepT", &Inputs::NepT},
    {"UNT", &Inputs::UNT},
    {"UnfixT", &Inputs::UnfixT},
    {"NminT", &Inputs::NminT},
    {"QnT", &Inputs::QnT},
    {"MnT", &Inputs::MnT},
    {"InnT", &Inputs::InnT},
}};

struct LocatedStates {
    int Jday, DDa, DDs;
    std::array<int, kResetTotals.size()> totals;  // index of kResetTotals[k]
    int Jdfs, Jdws, Jdrs;
    int Wr, Ws, Laieos, PptT, PptIT, QwT, DnT;
};

// Found with GetArrayIndex(vtState, symbol) on the first call and kept: the catalogue, and so
// every answer, is the same for every model and never changes after start-up.
const LocatedStates& LocateStates();

}  // namespace tesmo
