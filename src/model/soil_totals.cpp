#include <cmath>

#include "model/numerics.h"
#include "model/process_groups.h"

namespace tesmo {

void SoilAndTotals(const Inputs& v, Processes& p, KeptTerms& kept) {
    // The split of each tissue's carbon litter among the extractive and acid-soluble pools
    // follows its N:C ratio; the rest goes to the acid-insoluble pool, and all litter nitrogen
    // to active soil nitrogen.
    p.FClambdaE = 0;
    p.FClambdaS = 0;
    const double litter[4][2] = {{p.lambdaCF, p.lambdaNF},
                                 {p.lambdaCSW, p.lambdaNSW},
                                 {p.lambdaCHW, p.lambdaNHW},
                                 {p.lambdaCR, p.lambdaNR}};
    for (const auto& [C, N] : litter) {
        if (C == 0) continue;
        p.FClambdaE = (0.49 - std::exp(-95 * N / C) * 0.452) * C + p.FClambdaE;
        p.FClambdaS = (std::exp(-155 * N / C) * 0.39 + 0.4) * C + p.FClambdaS;
    }
    p.FClambdaI = p.lambdaC - p.FClambdaE - p.FClambdaS;
    p.FNlambdaA = p.lambdaN;

    p.fXi = 1 - (p.Aw - v.Awxiopt) * (p.Aw - v.Awxiopt) /
                    (v.Jxib * v.Jxib * ((p.Aw - v.Awxiopt) * v.sigmaXi + 1));
    if (p.fXi < 0) p.fXi = 0;
    p.rSm = kept.soilQ10.Get({v.Q10XI, v.Ts}, [&] { return Power(v.Q10XI, v.Ts / 10); }) * p.fXi;

    // Both acid-insoluble fluxes are limited by the active nitrogen available at the optimum
    // humus C:N ratio.
    p.FCSE = p.rSm * v.aSE * v.Cs;
    p.FCEI = p.rSm * v.aEI * v.Ce;
    p.FCIE = Min(p.rSm * v.aIE * v.Ci, p.rSm * v.aIE * v.Na * v.qShopt);
    p.FCIH = Min(p.rSm * v.aIH * v.Ci, p.rSm * v.aIH * v.Na * v.qShopt);

    p.RE = (p.FCSE + p.FCEI + p.FCIE) * v.beta;
    p.RH = p.rSm * v.aH * v.Ch;

    // Humus nitrogen mineralizes at the humus carbon rate.
    p.MNA = p.rSm * v.aA * v.Na;
    p.MNH = p.rSm * v.aH * v.Nh;
    p.FNAH = p.FCIH / v.qShopt;

    // Immobilization only when the acid-insoluble carbon asks for more nitrogen than the active
    // pool holds.
    if (v.Ci / v.qShopt > v.Na) {
        p.INH4 = p.rSm * v.VINH4max * p.Nnh4aq * (v.Ci / v.qShopt - v.Na) / (v.kINH4 + p.Nnh4aq);
        p.INO3 = p.rSm * v.VINO3max * p.Nno3aq * (v.Ci / v.qShopt - v.Na) / (v.kINO3 + p.Nno3aq);
    } else {
        p.INH4 = 0;
        p.INO3 = 0;
    }
    p.Fntri = p.rSm * v.aNtri * p.Nnh4aq;
    p.Mn = p.MNA + p.MNH;
    p.Inn = p.INH4 + p.INO3;

    p.CTP = v.Cf + v.Csw + v.Chw + v.Cr + v.Cl;
    p.NTP = v.Nf + v.Nsw + v.Nhw + v.Nr + v.Nl;
    p.CTS = v.Cs + v.Ce + v.Ci + v.Ch;
    p.CTSa = v.Cs + v.Ce + v.Ci;
    p.NTS = v.Na + v.Nh;
    p.qTP = p.CTP / p.NTP;
    p.qTS = p.CTS / p.NTS;
    p.NTI = v.Nnh4 + v.Nno3;
    p.CTE = p.CTP + p.CTS;
    p.NTE = p.NTP + p.NTS + p.NTI;
    p.qrs = v.Cr / v.Cf;

    // Tissue NPP subtracts only the structural maintenance respiration; total NPP all plant
    // respiration, fixation included.
    p.Rp = p.RF + p.RW + p.RR + p.RUnfix;
    p.Rs = p.RE + p.RH;
    p.NPPf = p.Gcf - p.RfmetS;
    p.NPPw = p.Gcsw - p.RwmetS;
    p.NPPr = p.Gcr - p.RrmetS;
    p.NPP = p.Ps - p.Rp;
    p.NEP = p.NPP - p.Rs;
    p.Nmin = p.Mn - p.Inn;
}

}  // namespace tesmo
