#include <cmath>

#include "model/numerics.h"
#include "model/process_groups.h"

namespace tesmo {

namespace {

// Temperature response that peaks at 1 at `opt` and falls to 0 at `max`; 0 at and above max.
double TemperatureResponse(double T, double max, double opt, double gamma) {
    if (!(T < max)) return 0;
    double h = (max - T) / (max - opt);
    h = Power(h, (max - opt) * gamma);
    return std::exp((T - opt) * gamma) * h;
}

// Maintenance respiration in proportion to nitrogen, but not to more nitrogen than the minimum
// active C:N ratio allows.
double Maintenance(double rate, double C, double N, double qmin) {
    return C / N > qmin ? rate * N : rate * C / qmin;
}

}  // namespace

void RespirationAndUptake(const Inputs& v, Processes& p, KeptTerms& kept) {
    p.RFgr = v.rg * p.Gcf;
    p.RWgr = v.rg * p.Gcsw;
    p.RRgr = v.rg * p.Gcr;

    // Air temperature for foliage and wood ...
    p.HR = kept.respirationInAir.Get({p.Ta, v.TRmax, v.TRopt, v.gammaR}, [&] {
        return TemperatureResponse(p.Ta, v.TRmax, v.TRopt, v.gammaR);
    });
    p.RFmet = Maintenance(v.rm * p.HR, v.Cf, v.Nf, v.qFmin);
    p.RWmet = Maintenance(v.rm * v.awr * p.HR, v.Csw, v.Nsw, v.qWmin);
    // ... soil temperature for roots; this second value is the one that is kept.
    p.HR = kept.respirationInSoil.Get({v.Ts, v.TRmax, v.TRopt, v.gammaR}, [&] {
        return TemperatureResponse(v.Ts, v.TRmax, v.TRopt, v.gammaR);
    });
    p.RRmet = Maintenance(v.rm * p.HR, v.Cr, v.Nr, v.qRmin);

    // The labile share is paid from the labile pool, the structural rest from the tissue.
    p.fL = 1 - std::exp(-v.sL * v.Cl);
    p.RfmetL = p.RFmet * p.fL;
    p.RwmetL = p.RWmet * p.fL;
    p.RrmetL = p.RRmet * p.fL;
    p.RfmetS = (1 - p.fL) * p.RFmet;
    p.RwmetS = (1 - p.fL) * p.RWmet;
    p.RrmetS = (1 - p.fL) * p.RRmet;

    p.RF = p.RFmet + p.RFgr;
    p.RW = p.RWmet + p.RWgr;
    p.RR = p.RRmet + p.RRgr;

    // Nitrogen freed with the structural carbon respired.
    p.tauNRf = p.RfmetS / p.qF;
    p.tauNRsw = p.RwmetS / p.qSW;
    p.tauNRr = p.RrmetS / p.qR;

    p.HU = kept.uptakeInSoil.Get({v.Ts, v.TUmax, v.TUopt, v.gammaU}, [&] {
        return TemperatureResponse(v.Ts, v.TUmax, v.TUopt, v.gammaU);
    });

    // Root-limited saturation kinetics, scaled by temperature and water, inhibited by labile
    // nitrogen; nitrate shares the ammonium process's root and inhibition parameters.
    const double reach = 1 - std::exp(-v.thetaU * v.Cr);
    const double inhibition = Power(v.Nl / v.Nlmid, v.epsilonUn) + 1;
    p.UNH4 = reach * (p.HU * p.Aw * v.UNH4max) * p.Nnh4aq / (v.kNH4 + p.Nnh4aq);
    p.UNH4 = p.UNH4 / inhibition;
    p.UNO3 = reach * (p.HU * p.Aw * v.UNO3max) * p.Nno3aq / (v.kNO3 + p.Nno3aq);
    p.UNO3 = p.UNO3 / inhibition;
    p.Uni = p.UNH4 + p.UNO3;

    p.qUn = std::exp(v.thetaU * v.Cr - 0.5 * p.LAI) * (v.gUn * v.II) * v.Ca / (995.4 + v.Ca);
    p.qUn = p.qUn / (v.UNH4max * p.Nnh4aq / (v.kNH4 + p.Nnh4aq) +
                     v.UNO3max * p.Nno3aq / (v.kNO3 + p.Nno3aq));

    // Fixation starts once the mean cost of uptake reaches the cost of fixing.
    p.Unfix = v.qUnT >= v.qUnfix ? p.fL * p.HU * v.gNfix * v.Cr * (v.qUnT - v.qUnfix) /
                                       (v.kNfix + v.qUnT - v.qUnfix)
                                 : 0;
    p.RUnfix = v.qUnfix * p.Unfix;
    p.Un = p.Uni + p.Unfix;
}

}  // namespace tesmo
