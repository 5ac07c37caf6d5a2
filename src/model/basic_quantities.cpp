#include <cmath>

#include "model/numerics.h"
#include "model/process_groups.h"

namespace tesmo {

namespace {

// Dissolved concentration (umol N per litre of soil water) of a pool that is partly sorbed on
// a saturating curve: the positive root of the quadratic that balances the two parts. The soil
// water holds 1.4e-05 * Wr g N per umol/L.
double Dissolved(double pool, double capacity, double halfSat, double Wr) {
    const double b = (pool - capacity) / (1.4e-05 * Wr) - halfSat;
    return (std::sqrt(b * b + 4 * halfSat * pool / (1.4e-05 * Wr)) + b) * 0.5;
}

// The air terms of one day. The saturation pressure at the maximum temperature serves both the
// slope of the saturation curve and the deficit.
AirTerms Air(double Tamax, double Tamin) {
    AirTerms a;
    a.psyC = 6.46e-05 * std::exp(0.00097 * Tamax);
    a.rhoA = 353 / (273.2 + Tamax);
    const double saturationAtMax = std::exp(17.269 * Tamax / (237.3 + Tamax));
    a.slopeS = saturationAtMax * 2.5029 / ((237.3 + Tamax) * (237.3 + Tamax));
    a.VPD = (saturationAtMax - std::exp(17.269 * Tamin / (237.3 + Tamin))) * 0.00061078;
    a.Lv = 2.501 - 0.00237 * Tamax;
    a.stomatalClosure = std::exp(-150 * a.VPD);
    return a;
}

SunTerms Sun(double Jday, double Deltad) {
    SunTerms s;
    s.latR = kPi * Deltad / 180;
    s.declR = std::cos((static_cast<double>(Trunc(Jday)) - 171.25) * (2 * kPi) / 365.25) *
              kDeclinationAmplitude;
    const double tanDecl = std::tan(s.declR);
    const double tanLat = std::tan(s.latR);
    const double sunset = tanDecl * tanLat;
    if (sunset < -1) {
        s.Hd = 0;  // polar night
    } else if (sunset > 1) {
        s.Hd = 24;  // midnight sun
    } else {
        s.Hd = ArcCos(-tanLat * tanDecl) * 24 / kPi;
    }
    return s;
}

}  // namespace

void BasicQuantitiesAndWater(const Inputs& v, Processes& p, KeptTerms& kept) {
    p.Ta = (v.Tamax + v.Tamin) / 2;
    p.Cw = v.Csw + v.Chw;
    p.Nw = v.Nsw + v.Nhw;
    p.LAI = v.Cf / v.mF;
    p.qF = v.Cf / v.Nf;
    p.qSW = v.Csw / v.Nsw;
    p.qHW = v.Nhw != 0 ? v.Chw / v.Nhw : 0;  // the only guarded ratio
    p.qW = (v.Csw + v.Chw) / (v.Nsw + v.Nhw);
    p.qR = v.Cr / v.Nr;
    p.qL = v.Cl / v.Nl;
    p.qSia = v.Ci / v.Na;
    p.qSh = v.Ch / v.Nh;

    // Not capped at 1: a root zone above field capacity keeps its excess.
    p.Aw = v.Wr < v.Womega ? 0 : (v.Wr - v.Womega) / (v.Wf - v.Womega);

    if (p.Aw > 1) {
        p.PsiD = v.Psif - v.PsiOmega;
    } else {
        p.PsiD = (1 - Power(v.Psif / v.PsiOmega, p.Aw)) * (-v.PsiOmega);
    }
    // Keeps the canopy conductance, and every ratio over it, away from zero.
    if (p.PsiD <= 0) p.PsiD = 0.001;

    const AirTerms& air = kept.air.Get({v.Tamax, v.Tamin}, [&] { return Air(v.Tamax, v.Tamin); });
    p.psyC = air.psyC;
    p.rhoA = air.rhoA;
    p.slopeS = air.slopeS;
    p.VPD = air.VPD;
    p.Lv = air.Lv;

    p.gcW = air.stomatalClosure * ((0.1 + p.LAI) * 0.0004 * p.PsiD);

    // Penman-Monteith. A negative VPD (Tamin above Tamax) gives a negative ET, left as it is.
    const double D = ((v.gAW / p.gcW + 1) * p.psyC + p.slopeS) * p.Lv;
    p.ET = (1.21 * p.slopeS * v.II * (1 - v.alphaT) +
            52813036800 * p.rhoA * 1.012e-09 * p.VPD * v.gAW) /
           D;

    // Frozen soil neither drains nor discharges.
    p.DR = v.Wr > v.Wf && v.Ts > 0 ? (v.Wr - v.Wf) * v.alphaD : 0;
    p.Qg = v.Ts > 0 ? v.alphaQ * v.Wg : 0;

    p.Nnh4aq = Dissolved(v.Nnh4, v.rhoS * v.z * v.Vsnh4max, v.etaNH4, v.Wr);
    p.Nno3aq = Dissolved(v.Nno3, v.rhoS * v.z * v.Vsno3max, v.etaNO3, v.Wr);
    p.Nnh4s = v.Nnh4 - 1.4e-05 * v.Wr * p.Nnh4aq;
    p.Nno3s = v.Nno3 - 1.4e-05 * v.Wr * p.Nno3aq;
    p.QNH4 = 1.4e-05 * p.DR * p.Nnh4aq;
    p.QNO3 = 1.4e-05 * p.DR * p.Nno3aq;

    p.Dn = v.DNH4 + v.DNO3;
    p.Qn = p.QNH4 + p.QNO3;

    const SunTerms& sun = kept.sun.Get({v.Jday, v.Deltad}, [&] { return Sun(v.Jday, v.Deltad); });
    p.latR = sun.latR;
    p.declR = sun.declR;
    p.Hd = sun.Hd;
}

}  // namespace tesmo
