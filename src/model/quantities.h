// The named quantities of one evaluation of the equations: the working copies of the drivers,
// states and parameters, the process values with the intermediates that several groups share,
// and the state derivatives. Each is a plain double named by its catalogue symbol, so that the
// equations read like the model's own notation; the lists below, in catalogue order, generate
// the members and the copies to and from the tables (through the index enums, never by number).
#pragma once

#include <array>
#include <string_view>

#include "model/catalogue.h"

namespace tesmo {

// clang-format off
#define TESMO_DRIVER_SYMBOLS(X) \
    X(Ca) X(Tamax) X(Tamin) X(Ts) X(Ppt) X(II) X(DNH4) X(DNO3) X(DlambdaCF) X(DlambdaCSW) \
    X(DlambdaCHW) X(DlambdaCR) X(DlambdaNF) X(DlambdaNSW) X(DlambdaNHW) X(DlambdaNR) X(DNnh4) \
    X(DNno3)

#define TESMO_STATE_SYMBOLS(X) \
    X(Cf) X(Csw) X(Chw) X(Cr) X(Nf) X(Nsw) X(Nhw) X(Nr) X(Cl) X(Nl) X(Cs) X(Ce) X(Ci) X(Ch) \
    X(Na) X(Nh) X(Nnh4) X(Nno3) X(Wr) X(Wg) X(Ws) X(Laieos) X(Jday) X(DDa) X(DDs) X(qUnT) \
    X(PptT) X(PptIT) X(EtT) X(QgT) X(QwT) X(DnT) X(PsT) X(NPPT) X(NPPFT) X(NPPWT) X(NPPRT) \
    X(tauNT) X(RPT) X(RfT) X(RwT) X(RrT) X(lambdaCfT) X(lambdaCwT) X(lambdaCrT) X(lambdaNfT) \
    X(lambdaNwT) X(lambdaNrT) X(lambdaCT) X(lambdaNT) X(RST) X(NepT) X(UNT) X(UnfixT) X(MnT) \
    X(InnT) X(NminT) X(QnT) X(Jdfs) X(Jdws) X(Jdrs)

#define TESMO_PARAMETER_SYMBOLS(X) \
    X(Deltad) X(Tas) X(bIf) X(bIsw) X(Womega) X(Wf) X(PsiOmega) X(Psif) X(alphaT) X(gAW) X(rhot) \
    X(alphas) X(gammat) X(alphaD) X(alphaQ) X(rhoS) X(z) X(Vsnh4max) X(etaNH4) X(Vsno3max) \
    X(etaNO3) X(bcsw1) X(bcsw2) X(omegaS) X(mF) X(aNf) X(Clmid) X(epsilonPs) X(deltaCa) \
    X(aDelta) X(bDelta) X(atauD) X(atau) X(TUmax) X(TUopt) X(gammaU) X(UNH4max) X(kNH4) \
    X(thetaU) X(Nlmid) X(epsilonUn) X(UNO3max) X(kNO3) X(gUn) X(qUnfix) X(gNfix) X(kNfix) \
    X(TRmax) X(TRopt) X(gammaR) X(rm) X(qFmin) X(awr) X(qWmin) X(qRmin) X(rg) X(sL) X(Jddstart) \
    X(DDfstart) X(DDfstop) X(JlambdaStart) X(TacrF) X(DsensF) X(DDwstart) X(DDwstop) X(TacrW) \
    X(DsensW) X(DDrstart) X(DDrstop) X(TacrR) X(DsensR) X(qLopt) X(thetaG) X(gf) X(bGf) \
    X(epsilonF) X(gSW) X(bGsw) X(epsilonW) X(gHW) X(gr) X(bGr) X(epsilonR) X(alambdaFD) \
    X(alambdaRD) X(Awd) X(alambdaF) X(sigmaLambdaF) X(Cfo) X(alambdaW) X(sigmaLambdaW) X(Cwo) \
    X(alambdaR) X(sigmaLambdaR) X(Cro) X(Q10XI) X(sigmaXi) X(Awxiopt) X(Jxib) X(aSE) X(aEI) \
    X(aIE) X(aIH) X(beta) X(aH) X(aA) X(qShopt) X(VINH4max) X(kINH4) X(VINO3max) X(kINO3) \
    X(aNtri)

#define TESMO_PROCESS_SYMBOLS(X) \
    X(Ta) X(Hd) X(Pptr) X(Ppts) X(PptI) X(Aw) X(PsiD) X(gcW) X(ET) X(Ms) X(DR) X(Qg) X(Nnh4aq) \
    X(Nno3aq) X(Nnh4s) X(Nno3s) X(QNH4) X(QNO3) X(Cswmax) X(gcC) X(LAI) X(Ps) X(deltaPs) \
    X(tauND) X(tauNlambda) X(HU) X(UNH4) X(UNO3) X(qUn) X(Unfix) X(RUnfix) X(HR) X(RFmet) \
    X(RWmet) X(RRmet) X(RFgr) X(RWgr) X(RRgr) X(fL) X(RfmetL) X(RwmetL) X(RrmetL) X(RfmetS) \
    X(RwmetS) X(RrmetS) X(tauNRf) X(tauNRsw) X(tauNRr) X(Pf) X(Pw) X(Pr) X(FGrow) X(WGrow) \
    X(RGrow) X(Af) X(Ar) X(Gcf) X(Gcsw) X(Gchw) X(Gcr) X(Gnf) X(Gnsw) X(Gnhw) X(Gnr) \
    X(lambdaCFD) X(lambdaCRD) X(lambdaNFD) X(lambdaNRD) X(FFall) X(WFall) X(RFall) X(lambdaCFs) \
    X(lambdaCSWs) X(lambdaCHWs) X(lambdaCRs) X(lambdaNFs) X(lambdaNSWs) X(lambdaNHWs) \
    X(lambdaNRs) X(lambdaCF) X(lambdaCSW) X(lambdaCHW) X(lambdaCR) X(lambdaNF) X(lambdaNSW) \
    X(lambdaNHW) X(lambdaNR) X(lambdaCW) X(lambdaNW) X(FClambdaE) X(FClambdaS) X(FClambdaI) \
    X(FNlambdaA) X(rSm) X(FCSE) X(FCEI) X(FCIE) X(FCIH) X(RE) X(RH) X(MNA) X(MNH) X(FNAH) \
    X(INH4) X(INO3) X(Fntri) X(Cw) X(Nw) X(qF) X(qSW) X(qHW) X(qW) X(qR) X(qL) X(qSia) X(qSh) \
    X(qrs) X(CTP) X(CTSa) X(CTS) X(NTP) X(NTS) X(qTP) X(qTS) X(NTI) X(CTE) X(NTE) X(RF) X(RW) \
    X(RR) X(Rp) X(Rs) X(NPPf) X(NPPw) X(NPPr) X(NPP) X(NEP) X(lambdaC) X(lambdaN) X(Dn) X(tauN) \
    X(Uni) X(Un) X(Mn) X(Inn) X(Nmin) X(Qn)
// clang-format on

#define TESMO_DECLARE_QUANTITY(s) double s;
#define TESMO_DECLARE_DERIVATIVE(s) double d##s##dt;

// Working copies, taken at entry before anything is written. Only the yearly reset and the
// discrete update change them (Jday, the degree days, the totals and Laieos).
struct Inputs {
    TESMO_DRIVER_SYMBOLS(TESMO_DECLARE_QUANTITY)
    TESMO_STATE_SYMBOLS(TESMO_DECLARE_QUANTITY)
    TESMO_PARAMETER_SYMBOLS(TESMO_DECLARE_QUANTITY)
};

// The 147 processes, plus the intermediates that are not in the catalogue and never stored.
struct Processes {
    TESMO_PROCESS_SYMBOLS(TESMO_DECLARE_QUANTITY)

    // Atmosphere and sun (basic quantities); latR and declR serve the discrete update too.
    double psyC, rhoA, slopeS, VPD, Lv, latR, declR;
    // Canopy photosynthesis.
    double fLight, Vc, Cint, Pco2, Pcan;
    // Soil moisture factor of decomposition.
    double fXi;
};

// dCfdt ... dJdrsdt. The discrete update borrows some of them as scratch for its increments;
// the derivative step overwrites every one afterwards.
struct Derivatives {
    TESMO_STATE_SYMBOLS(TESMO_DECLARE_DERIVATIVE)
};

#undef TESMO_DECLARE_QUANTITY
#undef TESMO_DECLARE_DERIVATIVE

// Symbol -> member, for code that must walk every process (tests, diagnostics).
struct ProcessField {
    std::string_view symbol;
    double Processes::*member;
};

#define TESMO_PROCESS_FIELD(s) ProcessField{#s, &Processes::s},
inline constexpr std::array<ProcessField, kNumNamedProcesses> kProcessFields = {
    TESMO_PROCESS_SYMBOLS(TESMO_PROCESS_FIELD)};
#undef TESMO_PROCESS_FIELD

#define TESMO_COUNT(s) +1
static_assert(0 TESMO_DRIVER_SYMBOLS(TESMO_COUNT) == kNumDrivers);
static_assert(0 TESMO_STATE_SYMBOLS(TESMO_COUNT) == kNumStates);
static_assert(0 TESMO_PARAMETER_SYMBOLS(TESMO_COUNT) == kNumParameters);
static_assert(0 TESMO_PROCESS_SYMBOLS(TESMO_COUNT) == kNumNamedProcesses);
#undef TESMO_COUNT

}  // namespace tesmo
