#include <cmath>

#include "model/numerics.h"
#include "model/process_groups.h"

namespace tesmo {

namespace {

// 1 inside the degree-day window, bounds included.
double Season(double degreeDays, double start, double stop) {
    return start <= degreeDays && degreeDays <= stop ? 1 : 0;
}

}  // namespace

void CanopyAndGrowth(const Inputs& v, Processes& p, KeptTerms& kept) {
    p.fLight = p.LAI * p.LAI * 3.332 / (p.LAI * p.LAI + 1.549);
    p.gcC = Power(std::fabs(p.PsiD), 1.156) / (0.6 * v.omegaS + (v.Tamax - v.Tamin) * 0.5);

    const double warmth =
        kept.photosynthesisWarmth.Get({v.Tamax}, [&] { return std::exp(0.004 * v.Tamax); });
    p.Vc = warmth * (11.04 * v.aNf * v.Nf) / p.gcC;
    p.Vc = p.Vc / (Power(v.Cl / v.Clmid, v.epsilonPs) + 1);  // labile carbon inhibits

    // Internal CO2: positive root of the quadratic with half-saturation 995.4 and a zero
    // compensation point.
    const double b = v.Ca - 995.4 - p.Vc;
    p.Cint = (std::sqrt(b * b + 4 * 995.4 * v.Ca) + b) / 2;

    p.Pco2 = (v.Ca - p.Cint) * p.gcC;
    p.Pcan = p.Pco2 * p.fLight * v.II / (p.fLight * v.II + p.Pco2);
    p.Ps = v.Tamax > 0 ? (0.03 * p.Hd + 0.216) * p.Pcan : 0;
    p.deltaPs = v.deltaCa - v.aDelta - (v.bDelta - v.aDelta) * (p.Cint / v.Ca);

    p.Cswmax = Power(p.Cw, v.bcsw2) * (v.bcsw1 * v.Laieos);

    // Roots follow the soil, foliage and wood the air.
    p.FGrow = Season(v.DDa, v.DDfstart, v.DDfstop);
    p.WGrow = Season(v.DDa, v.DDwstart, v.DDwstop);
    p.RGrow = Season(v.DDs, v.DDrstart, v.DDrstop);

    // A carbon-rich labile pool (r > 1) shifts allocation toward the roots. The ratio is formed
    // before the growth guard below, so an empty labile nitrogen pool fails here.
    PowersOf r(v.Cl / v.Nl / v.qLopt);
    p.Af = 1 / (r(v.thetaG) + 1);
    p.Ar = 1 / (r(-v.thetaG) + 1);

    if (v.Cl > 0 && v.Nl > 0) {
        // Both concentrations relative to sapwood carbon, for all three tissues; sapwood
        // growth has no allocation factor.
        const double c = v.Cl / v.Csw;
        const double n = v.Nl / v.Csw;
        PowersOf cPower(c);
        PowersOf nPower(n);
        p.Gcf = nPower(1 - v.epsilonF) * (p.FGrow * p.Af * v.gf * c);
        p.Gnf = cPower(1 - v.epsilonF) * (p.FGrow * p.Af * (v.gf / v.bGf) * n);
        p.Gcsw = nPower(1 - v.epsilonW) * (p.WGrow * v.gSW * c);
        p.Gnsw = cPower(1 - v.epsilonW) * (v.gSW / v.bGsw * p.WGrow * n);
        p.Gcr = nPower(1 - v.epsilonR) * (p.RGrow * p.Ar * v.gr * c);
        p.Gnr = cPower(1 - v.epsilonR) * (p.RGrow * p.Ar * (v.gr / v.bGr)) * n;
    } else {
        p.Gcf = 0;
        p.Gnf = 0;
        p.Gcsw = 0;
        p.Gnsw = 0;
        p.Gcr = 0;
        p.Gnr = 0;
    }

    // Sapwood beyond what the foliage supports turns into heartwood, taking its nitrogen at the
    // sapwood C:N ratio.
    p.Gchw = v.Csw >= p.Cswmax ? p.WGrow * v.gHW * (v.Csw - p.Cswmax) : 0;
    p.Gnhw = p.Gchw * v.Nsw / v.Csw;
}

}  // namespace tesmo
