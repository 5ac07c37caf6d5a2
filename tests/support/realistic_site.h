// A realistic, fault-free site for tests and benchmarks: a temperate deciduous forest at about
// 42.5 N on a warm, clear midsummer day, with every pool positive, the root zone between wilting
// point and field capacity, and parameters that keep every denominator of the equations away
// from zero. Foliage, wood and roots are growing, fine roots are turning over (their litter
// season is on), foliage and wood are not yet senescing, and the soil immobilizes some nitrogen,
// so most branches of the equations carry non-zero values.
#pragma once

#include "model/catalogue.h"
#include "model/catalogue_index.h"
#include "model/equations.h"
#include "run/runsettings.h"

namespace tesmo::testing {

inline void FillRealisticDrivers(DriverTable& d) {
    d[drv::Ca].value = 370;  // ppm
    d[drv::Tamax].value = 27;
    d[drv::Tamin].value = 14;
    d[drv::Ts].value = 17;
    d[drv::Ppt].value = 4;  // mm
    d[drv::II].value = 22;  // MJ m-2 day-1
    d[drv::DNH4].value = 0.0012;
    d[drv::DNO3].value = 0.0018;
    // Litter is left to the model (-1 = not prescribed).
    for (int i : {drv::DlambdaCF, drv::DlambdaCSW, drv::DlambdaCHW, drv::DlambdaCR, drv::DlambdaNF,
                  drv::DlambdaNSW, drv::DlambdaNHW, drv::DlambdaNR}) {
        d[i].value = -1;
    }
    d[drv::DNnh4].value = -1;
    d[drv::DNno3].value = -1;
}

inline void FillRealisticStates(statearray& s) {
    s[st::Cf].value = 220;  // foliage C:N 25
    s[st::Nf].value = 8.8;
    s[st::Csw].value = 4500;  // sapwood C:N 300
    s[st::Nsw].value = 15;
    s[st::Chw].value = 9000;  // heartwood C:N 450
    s[st::Nhw].value = 20;
    s[st::Cr].value = 650;  // root C:N 45
    s[st::Nr].value = 14.4;
    s[st::Cl].value = 160;  // labile C:N 25
    s[st::Nl].value = 6.4;
    s[st::Cs].value = 450;
    s[st::Ce].value = 320;
    s[st::Ci].value = 2800;
    s[st::Ch].value = 7800;
    s[st::Na].value = 115;
    s[st::Nh].value = 390;
    s[st::Nnh4].value = 0.55;
    s[st::Nno3].value = 0.32;
    s[st::Wr].value = 150;  // mm, between wilting (60) and field capacity (220)
    s[st::Wg].value = 120;
    s[st::Ws].value = 0;
    s[st::Laieos].value = 4.2;
    s[st::Jday].value = 185;
    s[st::DDa].value = 480;
    s[st::DDs].value = 420;
    s[st::qUnT].value = 9;
    s[st::PptT].value = 480;
    s[st::PptIT].value = 55;
    s[st::EtT].value = 210;
    s[st::QgT].value = 140;
    s[st::QwT].value = 405;
    s[st::DnT].value = 0.55;
    s[st::PsT].value = 520;
    s[st::NPPT].value = 260;
    s[st::NPPFT].value = 150;
    s[st::NPPWT].value = 60;
    s[st::NPPRT].value = 50;
    s[st::tauNT].value = 1.5;
    s[st::RPT].value = 260;
    s[st::RfT].value = 90;
    s[st::RwT].value = 70;
    s[st::RrT].value = 80;
    s[st::lambdaCfT].value = 5;
    s[st::lambdaCwT].value = 20;
    s[st::lambdaCrT].value = 40;
    s[st::lambdaNfT].value = 0.1;
    s[st::lambdaNwT].value = 0.06;
    s[st::lambdaNrT].value = 0.9;
    s[st::lambdaCT].value = 65;
    s[st::lambdaNT].value = 1.06;
    s[st::RST].value = 300;
    s[st::NepT].value = -40;
    s[st::UNT].value = 3.5;
    s[st::UnfixT].value = 0.2;
    s[st::MnT].value = 4;
    s[st::InnT].value = 1;
    s[st::NminT].value = 3;
    s[st::QnT].value = 0.05;
    s[st::Jdfs].value = 999;
    s[st::Jdws].value = 999;
    s[st::Jdrs].value = 170;
}

inline void FillRealisticParameters(ParameterTable& p) {
    p[pa::Deltad].value = 42.5;
    p[pa::Tas].value = 1;
    p[pa::bIf].value = 0.2;
    p[pa::bIsw].value = 0.0001;
    p[pa::Womega].value = 60;
    p[pa::Wf].value = 220;
    p[pa::PsiOmega].value = -1.5;
    p[pa::Psif].value = -0.033;
    p[pa::alphaT].value = 0.15;
    p[pa::gAW].value = 0.02;
    p[pa::rhot].value = 0.7;
    p[pa::alphas].value = 0.8;
    p[pa::gammat].value = 0.5;
    p[pa::alphaD].value = 0.1;
    p[pa::alphaQ].value = 0.02;
    p[pa::rhoS].value = 1.2e6;
    p[pa::z].value = 0.5;
    p[pa::Vsnh4max].value = 1.6e-6;
    p[pa::etaNH4].value = 100;
    p[pa::Vsno3max].value = 1e-7;
    p[pa::etaNO3].value = 50;
    p[pa::bcsw1].value = 8;
    p[pa::bcsw2].value = 0.5;
    p[pa::omegaS].value = 5;
    p[pa::mF].value = 50;
    p[pa::aNf].value = 1;
    p[pa::Clmid].value = 300;
    p[pa::epsilonPs].value = 2;
    p[pa::deltaCa].value = -8;
    p[pa::aDelta].value = 4.4;
    p[pa::bDelta].value = 27;
    p[pa::atauD].value = 0.5;
    p[pa::atau].value = 0.5;
    p[pa::TUmax].value = 45;
    p[pa::TUopt].value = 30;
    p[pa::gammaU].value = 0.1;
    p[pa::UNH4max].value = 0.05;
    p[pa::kNH4].value = 100;
    p[pa::thetaU].value = 0.005;
    p[pa::Nlmid].value = 5;
    p[pa::epsilonUn].value = 2;
    p[pa::UNO3max].value = 0.05;
    p[pa::kNO3].value = 100;
    p[pa::gUn].value = 0.02;
    p[pa::qUnfix].value = 8;
    p[pa::gNfix].value = 0.0005;
    p[pa::kNfix].value = 5;
    p[pa::TRmax].value = 45;
    p[pa::TRopt].value = 35;
    p[pa::gammaR].value = 0.08;
    p[pa::rm].value = 0.1;
    p[pa::qFmin].value = 15;
    p[pa::awr].value = 0.1;
    p[pa::qWmin].value = 100;
    p[pa::qRmin].value = 20;
    p[pa::rg].value = 0.25;
    p[pa::sL].value = 0.01;
    p[pa::Jddstart].value = 60;
    p[pa::DDfstart].value = 100;
    p[pa::DDfstop].value = 600;
    p[pa::JlambdaStart].value = 240;
    p[pa::TacrF].value = 5;
    p[pa::DsensF].value = 30;
    p[pa::DDwstart].value = 200;
    p[pa::DDwstop].value = 2000;
    p[pa::TacrW].value = 5;
    p[pa::DsensW].value = 30;
    p[pa::DDrstart].value = 100;
    p[pa::DDrstop].value = 2500;
    p[pa::TacrR].value = 0;
    p[pa::DsensR].value = 30;
    p[pa::qLopt].value = 25;
    p[pa::thetaG].value = 1;
    p[pa::gf].value = 2000;
    p[pa::bGf].value = 5;
    p[pa::epsilonF].value = 0.5;
    p[pa::gSW].value = 500;
    p[pa::bGsw].value = 20;
    p[pa::epsilonW].value = 0.5;
    p[pa::gHW].value = 0.001;
    p[pa::gr].value = 1000;
    p[pa::bGr].value = 7;
    p[pa::epsilonR].value = 0.5;
    p[pa::alambdaFD].value = 0.5;
    p[pa::alambdaRD].value = 0.1;
    p[pa::Awd].value = 0.1;
    p[pa::alambdaF].value = 0.05;
    p[pa::sigmaLambdaF].value = 4;
    p[pa::Cfo].value = 20;
    p[pa::alambdaW].value = 0.001;
    p[pa::sigmaLambdaW].value = 4;
    p[pa::Cwo].value = 1000;
    p[pa::alambdaR].value = 0.002;
    p[pa::sigmaLambdaR].value = 4;
    p[pa::Cro].value = 100;
    p[pa::Q10XI].value = 2;
    p[pa::sigmaXi].value = 0.5;
    p[pa::Awxiopt].value = 0.6;
    p[pa::Jxib].value = 0.8;
    p[pa::aSE].value = 0.002;
    p[pa::aEI].value = 0.001;
    p[pa::aIE].value = 0.0005;
    p[pa::aIH].value = 0.0002;
    p[pa::beta].value = 0.5;
    p[pa::aH].value = 0.00005;
    p[pa::aA].value = 0.0003;
    p[pa::qShopt].value = 20;
    p[pa::VINH4max].value = 0.0005;
    p[pa::kINH4].value = 100;
    p[pa::VINO3max].value = 0.0005;
    p[pa::kINO3].value = 100;
    p[pa::aNtri].value = 0.0002;
}

// Anything with the tables drive, stat and par: the three filled as above.
template <typename Tables>
void FillRealisticSite(Tables& m) {
    FillRealisticDrivers(m.drive);
    FillRealisticStates(m.stat);
    FillRealisticParameters(m.par);
}

// A run from day 0 to day 365 with one-day steps.
inline RunSettings RealisticRunSettings() {
    RunSettings runSettings;
    runSettings.StartTime = 0;
    runSettings.StopTime = 365;
    runSettings.RunOptions.TimeStep = 1;
    runSettings.RunOptions.DiscreteStep = 1;
    return runSettings;
}

// The evaluation time used by the tests: mid-year, so that no call starts a new year.
inline constexpr double kRealisticCalcTime = 184;

// The tables of one evaluation of the equations, as the catalogue gives them, and the context
// of a run that started at day 0 with one-day discrete steps.
struct EquationTables {
    const TModelDef& ModelDef = TheCatalogue().ModelDef;
    DriverTable drive = TheCatalogue().drive;
    ParameterTable par = TheCatalogue().par;
    statearray stat = TheCatalogue().stat;
    ProcessTable proc = TheCatalogue().proc;
    EvalContext ctx;
};

}  // namespace tesmo::testing
