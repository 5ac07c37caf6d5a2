#include <cmath>
#include <cstdint>

#include "model/equations.h"
#include "model/located_states.h"
#include "model/numerics.h"
#include "model/process_groups.h"

namespace tesmo {

namespace {

// Stores value as state i's value unless the state is held. A fault in anything computed so far
// stops the update before the store, so that the table keeps only the writes made before it.
void Write(statearray& states, int i, double value) {
    RaiseOnFaultAfter(value);
    if (!states[i].HoldConstant) states[i].value = value;
}

}  // namespace

void DiscreteUpdate(EvalContext& ctx, statearray& states, double time, Inputs& v, Processes& p,
                    Derivatives& d) {
    const LocatedStates& at = LocateStates();
    const double dtD = ctx.DiscreteStep;

    // The period is 366: the update at day 366 makes every call of the next step start a year.
    ctx.YearRollover = Trunc(time) % 366 == 0;

    d.dJdaydt = 1 * dtD;
    if (v.Jday >= v.Jddstart) {
        d.dDDadt = p.Ta > 0 ? p.Ta * dtD : 0;
        d.dDDsdt = v.Ts > 0 ? v.Ts * dtD : 0;
    } else {
        d.dDDadt = 0;
        d.dDDsdt = 0;
    }

    if (v.DDa > v.DDfstop && v.Jday < v.Jdfs) v.Laieos = p.LAI;

    // The first cold enough day from JlambdaStart on starts each tissue's senescence. The day is
    // stored even for a held state; the working copies keep their values.
    if (v.Jday + d.dJdaydt >= v.JlambdaStart) {
        const struct {
            double day;
            double critical;
            int index;
        } senescence[] = {
            {v.Jdfs, v.TacrF, at.Jdfs}, {v.Jdws, v.TacrW, at.Jdws}, {v.Jdrs, v.TacrR, at.Jdrs}};
        for (const auto& s : senescence) {
            if (s.day == 999 && p.Ta <= s.critical) {
                const double day = static_cast<double>(Round(v.Jday + d.dJdaydt));
                RaiseOnFaultAfter(day);
                states[s.index].value = day;
            }
        }
    }

    d.dDnTdt = p.Dn * dtD;

    // Below the critical temperature all precipitation is snow and nothing is intercepted;
    // otherwise interception takes at most the day's rain.
    if (p.Ta < v.Tas) {
        p.Pptr = 0;
        p.Ppts = v.Ppt;
        p.PptI = 0;
    } else {
        p.Pptr = v.Ppt;
        p.Ppts = 0;
        p.PptI = v.bIsw * v.Csw + v.bIf * p.LAI;
        if (p.PptI > p.Pptr) p.PptI = p.Pptr;
    }

    // Net radiation at the snowpack, from the potential daily radiation, the relative sunshine
    // and the long-wave exchange between air, canopy and snow. Polar night (Q0 = 0) means no
    // sunshine rather than a division by zero.
    const double Q0 = (std::sin(kPi * p.Hd / 24) * std::cos(p.latR) / kPi +
                       std::sin(p.declR) * (std::sin(p.latR) * p.Hd) / 24) *
                      117.5;
    const double fSky = Q0 != 0 ? (v.II / Q0 - 0.23) / 0.48 : 0;
    const double TaK = 273.15 + p.Ta;
    const double TsnK = p.Ta > 2.5 ? 273.15 : TaK - 2.5;
    double Rn = 0.9 * fSky + 0.1;
    Rn = (Power(TaK, 4) * 0.76 - Power(TsnK, 4)) * Rn * (1 - v.rhot);
    Rn = (Power(TaK, 4) - Power(TsnK, 4)) * v.rhot + Rn;
    Rn = std::exp(-v.gammat * v.rhot) * v.II * (1 - v.alphas) + 4.9e-09 * Rn;

    // The melt can take at most the snowpack itself.
    p.Ms = Rn > 0 ? 2.99 * Rn : 0;
    if (p.Ta > 0) p.Ms = 2 * p.Ta + p.Ms;
    if (p.Ms > v.Ws) p.Ms = v.Ws;

    d.dWsdt = (p.Ppts - p.Ms) * dtD;
    d.dWrdt = (p.Pptr - p.PptI + p.Ms) * dtD;
    d.dPptTdt = v.Ppt * dtD;
    d.dPptITdt = p.PptI * dtD;
    d.dQwTdt = d.dPptITdt;

    Write(states, at.Wr, v.Wr + d.dWrdt);
    Write(states, at.Ws, v.Ws + d.dWsdt);
    Write(states, at.Laieos, v.Laieos);
    Write(states, at.Jday, v.Jday + d.dJdaydt);
    Write(states, at.DDa, v.DDa + d.dDDadt);
    Write(states, at.DDs, v.DDs + d.dDDsdt);
    Write(states, at.PptT, v.PptT + d.dPptTdt);
    Write(states, at.PptIT, v.PptIT + d.dPptITdt);
    Write(states, at.QwT, v.QwT + d.dQwTdt);
    Write(states, at.DnT, v.DnT + d.dDnTdt);
}

}  // namespace tesmo
