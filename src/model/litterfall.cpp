#include "model/numerics.h"
#include "model/process_groups.h"

namespace tesmo {

namespace {

// A litter driver of exactly -1 leaves the tissue's litter to the model; any other value, 0
// included, prescribes it for the day.
bool Prescribed(double driver) {
    return driver != -1;
}

// 1 from the senescence day (inclusive) for the length of the senescence (exclusive).
double FallSeason(double Jday, double senescenceDay, double duration) {
    return senescenceDay <= Jday && Jday < senescenceDay + duration ? 1 : 0;
}

// Smooth factor that goes to 0 as the pool x falls toward its overwintering minimum x0; the
// minimum's part depends on the parameters alone and is kept.
double Senescence(double x, double x0, double sigma, Kept<2, SenescenceMinimum>& minimum) {
    const SenescenceMinimum& m = minimum.Get({x0, sigma}, [&] {
        return SenescenceMinimum{Power(x0, sigma), 1 / sigma};
    });
    return 1 - x0 / Power(Power(x, sigma) + m.raised, m.inverseShape);
}

}  // namespace

void LitterfallAndTranslocation(const Inputs& v, Processes& p, KeptTerms& kept) {
    p.FFall = FallSeason(v.Jday, v.Jdfs, v.DsensF);
    p.WFall = FallSeason(v.Jday, v.Jdws, v.DsensW);
    p.RFall = FallSeason(v.Jday, v.Jdrs, v.DsensR);

    // Drought litter: foliage hands the fraction atauD of its nitrogen back to the labile pool,
    // roots keep all of theirs.
    if (p.Aw <= v.Awd) {
        const double d = Power(v.Awd - p.Aw, 2);
        p.lambdaCFD = d * v.alambdaFD * v.Cf;
        p.lambdaCRD = d * v.alambdaRD * v.Cr;
        p.lambdaNFD = (1 - v.atauD) * p.lambdaCFD * v.Nf / v.Cf;
        p.lambdaNRD = p.lambdaCRD * v.Nr / v.Cr;
        p.tauND = v.atauD * p.lambdaCFD * v.Nf / v.Cf;
    } else {
        p.lambdaCFD = 0;
        p.lambdaCRD = 0;
        p.lambdaNFD = 0;
        p.lambdaNRD = 0;
        p.tauND = 0;
    }

    // Wood senescence works on total wood and shares it between sapwood and heartwood in
    // proportion to their carbon.
    p.lambdaCFs = Prescribed(v.DlambdaCF)
                      ? v.DlambdaCF
                      : Senescence(v.Cf, v.Cfo, v.sigmaLambdaF, kept.foliageMinimum) *
                            (p.FFall * v.alambdaF * v.Cf);
    p.lambdaCF = p.lambdaCFs + p.lambdaCFD;
    // One factor for sapwood and heartwood, taken only where either is computed.
    const bool woodComputed = !Prescribed(v.DlambdaCSW) || !Prescribed(v.DlambdaCHW);
    const double wood =
        woodComputed ? Senescence(p.Cw, v.Cwo, v.sigmaLambdaW, kept.woodMinimum) : 0;
    p.lambdaCSWs = Prescribed(v.DlambdaCSW) ? v.DlambdaCSW
                                            : wood * (p.WFall * v.alambdaW * (v.Csw / p.Cw) * p.Cw);
    p.lambdaCSW = p.lambdaCSWs;
    p.lambdaCHWs = Prescribed(v.DlambdaCHW) ? v.DlambdaCHW
                                            : wood * (p.WFall * v.alambdaW * (v.Chw / p.Cw) * p.Cw);
    p.lambdaCHW = p.lambdaCHWs;
    p.lambdaCRs = Prescribed(v.DlambdaCR)
                      ? v.DlambdaCR
                      : Senescence(v.Cr, v.Cro, v.sigmaLambdaR, kept.rootMinimum) *
                            (p.RFall * v.alambdaR * v.Cr);
    p.lambdaCR = p.lambdaCRs + p.lambdaCRD;

    p.lambdaNFs = Prescribed(v.DlambdaNF) ? v.DlambdaNF : (1 - v.atau) * p.lambdaCFs * v.Nf / v.Cf;
    p.lambdaNF = p.lambdaNFs + p.lambdaNFD;
    p.lambdaNSWs = Prescribed(v.DlambdaNSW) ? v.DlambdaNSW : p.lambdaCSW * v.Nsw / v.Csw;
    p.lambdaNSW = p.lambdaNSWs;
    // Without heartwood carbon there is no heartwood nitrogen litter, prescribed or not.
    if (v.Chw == 0) {
        p.lambdaNHWs = 0;
    } else {
        p.lambdaNHWs = Prescribed(v.DlambdaNHW) ? v.DlambdaNHW : p.lambdaCHW * v.Nhw / v.Chw;
    }
    p.lambdaNHW = p.lambdaNHWs;
    // Computed from the total root carbon litter, so root drought litter counts twice here
    // (once through lambdaCR, once through lambdaNRD).
    p.lambdaNRs = Prescribed(v.DlambdaNR) ? v.DlambdaNR : p.lambdaCR * v.Nr / v.Cr;
    p.lambdaNR = p.lambdaNRs + p.lambdaNRD;

    p.lambdaCW = p.lambdaCSW + p.lambdaCHW;
    p.lambdaNW = p.lambdaNSW + p.lambdaNHW;
    p.lambdaC = p.lambdaCF + p.lambdaCW + p.lambdaCR;
    p.lambdaN = p.lambdaNF + p.lambdaNW + p.lambdaNR;

    p.tauNlambda = v.atau * p.lambdaCFs * v.Nf / v.Cf;
    p.tauN = p.tauNlambda + p.tauND + p.tauNRf + p.tauNRsw + p.tauNRr;
}

}  // namespace tesmo
