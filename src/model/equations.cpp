#include "model/equations.h"

#include "model/catalogue_index.h"
#include "model/located_states.h"
#include "model/model.h"
#include "model/numerics.h"
#include "model/process_groups.h"
#include "model/quantities.h"

namespace tesmo {

namespace {

void CopyInputs(const DriverTable& drivers, const ParameterTable& parameters,
                const statearray& states, Inputs& v) {
#define TESMO_COPY_DRIVER(s, ...) v.s = drivers[drv::s].value;
#define TESMO_COPY_STATE(s, ...) v.s = states[st::s].value;
#define TESMO_COPY_PARAMETER(s, ...) v.s = parameters[pa::s].value;
    TESMO_DRIVERS(TESMO_COPY_DRIVER)
    TESMO_STATES(TESMO_COPY_STATE)
    TESMO_PARAMETERS(TESMO_COPY_PARAMETER)
#undef TESMO_COPY_DRIVER
#undef TESMO_COPY_STATE
#undef TESMO_COPY_PARAMETER
}

// Starts a new year: the day counter, the degree days and the yearly totals in the working
// copies and, unless held, in the table. The senescence days go back to 999 in the table only,
// so this call still sees the days of the year that ends.
void YearlyReset(const Model& m, statearray& states, Inputs& v) {
    const LocatedStates& at = LocateStates(m);
    auto write = [&states](int i, double value) {
        if (!states[i].HoldConstant) states[i].value = value;
    };
    v.Jday = 1;
    write(at.Jday, 1);
    v.DDa = 0;
    write(at.DDa, 0);
    v.DDs = 0;
    write(at.DDs, 0);
    for (std::size_t k = 0; k < kResetTotals.size(); ++k) {
        v.*kResetTotals[k].copy = 0;
        write(at.totals[k], 0);
    }
    write(at.Jdfs, 999);
    write(at.Jdws, 999);
    write(at.Jdrs, 999);
}

// A negative pool is stored as 0 for later calls; this call still computes with it.
void ClampNegativePools(statearray& states) {
    for (int i = st::Cf; i <= st::Ws; ++i) {
        if (states[i].value < 0) {
            RaiseOnFault();  // a pool that is not a number fails its comparison first
            states[i].value = 0;
        }
    }
}

void StateDerivatives(const Inputs& v, const Processes& p, const statearray& states,
                      Derivatives& d) {
    d.dCfdt = p.Gcf - p.lambdaCF - p.RfmetS;
    d.dCswdt = p.Gcsw - p.lambdaCSW - p.Gchw - p.RwmetS;
    d.dChwdt = p.Gchw - p.lambdaCHW;
    d.dCrdt = p.Gcr - p.lambdaCR - p.RrmetS;
    d.dNfdt = p.Gnf - p.lambdaNF - p.tauNlambda - p.tauND - p.tauNRf;
    d.dNswdt = p.Gnsw - p.Gnhw - p.lambdaNSW - p.tauNRsw;
    d.dNhwdt = p.Gnhw - p.lambdaNHW;
    d.dNrdt = p.Gnr - p.lambdaNR - p.tauNRr;
    d.dCldt = p.Ps - p.RFgr - p.RfmetL - p.RWgr - p.RwmetL - p.RRgr - p.RrmetL - p.RUnfix - p.Gcf -
              p.Gcsw - p.Gcr;
    d.dNldt = p.Uni + p.Unfix + p.tauN - p.Gnf - p.Gnsw - p.Gnr;
    d.dCsdt = p.FClambdaS - p.FCSE;
    d.dCedt = p.FClambdaE + p.FCSE + p.FCIE - p.RE - p.FCEI;
    d.dCidt = p.FClambdaI + p.FCEI - p.FCIE - p.FCIH;
    d.dChdt = p.FCIH - p.RH;
    d.dNadt = p.FNlambdaA + p.INH4 + p.INO3 - p.FNAH - p.MNA;
    d.dNhdt = p.FNAH - p.MNH;
    d.dNnh4dt = v.DNH4 + p.MNA + p.MNH - p.INH4 - p.UNH4 - p.Fntri - p.QNH4;
    d.dNno3dt = v.DNO3 + p.Fntri - p.UNO3 - p.INO3 - p.QNO3;
    // Rain, interception and snowmelt enter the root zone only through the discrete update.
    d.dWrdt = -p.ET - p.DR;
    d.dWgdt = p.DR - p.Qg;
    d.dqUnTdt = (p.qUn - v.qUnT) / 365;  // running mean with a one-year time constant
    d.dEtTdt = p.ET;
    d.dQgTdt = p.Qg;
    d.dQwTdt = p.ET + p.Qg;
    d.dPsTdt = p.Ps;
    d.dNPPTdt = p.NPP;
    d.dNPPFTdt = p.NPPf;
    d.dNPPWTdt = p.NPPw;
    d.dNPPRTdt = p.NPPr;
    d.dtauNTdt = p.tauN;
    d.dRPTdt = p.Rp;
    d.dRfTdt = p.RF;
    d.dRwTdt = p.RW;
    d.dRrTdt = p.RR;
    d.dlambdaCfTdt = p.lambdaCF;
    d.dlambdaCwTdt = p.lambdaCW;
    d.dlambdaCrTdt = p.lambdaCR;
    d.dlambdaNfTdt = p.lambdaNF;
    d.dlambdaNwTdt = p.lambdaNW;
    d.dlambdaNrTdt = p.lambdaNR;
    d.dlambdaCTdt = p.lambdaC;
    d.dlambdaNTdt = p.lambdaN;
    d.dRSTdt = p.Rs;
    d.dNepTdt = p.NEP;
    d.dUNTdt = p.Un;
    d.dUnfixTdt = p.Unfix;
    d.dMnTdt = p.Mn;
    d.dInnTdt = p.Inn;
    d.dNminTdt = p.Nmin;
    d.dQnTdt = p.Qn;
    // These move only through the discrete update and the yearly reset, so the integrator
    // carries them unchanged through a step.
    d.dWsdt = 0;
    d.dLaieosdt = 0;
    d.dJdaydt = 0;
    d.dDDadt = 0;
    d.dDDsdt = 0;
    d.dPptTdt = 0;
    d.dPptITdt = 0;
    d.dDnTdt = 0;
    d.dJdfsdt = 0;
    d.dJdwsdt = 0;
    d.dJdrsdt = 0;

#define TESMO_HOLD(s, ...) \
    if (states[st::s].HoldConstant) d.d##s##dt = 0;
    TESMO_STATES(TESMO_HOLD)
#undef TESMO_HOLD
}

void HandBack(const Processes& p, const Derivatives& d, ProcessTable& processes) {
#define TESMO_HAND_BACK_DERIVATIVE(s, ...) processes[st::s].value = d.d##s##dt;
#define TESMO_HAND_BACK_PROCESS(s, ...) processes[pr::s].value = p.s;
    TESMO_STATES(TESMO_HAND_BACK_DERIVATIVE)
    TESMO_PROCESSES(TESMO_HAND_BACK_PROCESS)
#undef TESMO_HAND_BACK_DERIVATIVE
#undef TESMO_HAND_BACK_PROCESS
}

// Everything but the hand-back: the reset, the clamp, the process groups, the discrete update
// when asked for, and the derivatives. Raises the pending fault, if any, at the end.
void Evaluate(Model& m, const DriverTable& drivers, const ParameterTable& parameters,
              statearray& states, double time, bool ApplyDiscrete, Processes& p, Derivatives& d) {
    ClearFaults();

    Inputs v;
    CopyInputs(drivers, parameters, states, v);
    if (m.YearRollover || time == m.StartTime) YearlyReset(m, states, v);
    ClampNegativePools(states);

    // Rain, snow, interception and snowmelt have values only in the discrete update.
    p.Pptr = 0;
    p.PptI = 0;
    p.Ppts = 0;
    p.Ms = 0;
    BasicQuantitiesAndWater(v, p);
    CanopyAndGrowth(v, p);
    RespirationAndUptake(v, p);
    LitterfallAndTranslocation(v, p);
    SoilAndTotals(v, p);
    // The phenology processes are placeholders that the model never computes.
    p.Pf = 0;
    p.Pw = 0;
    p.Pr = 0;

    if (ApplyDiscrete) {
        RaiseOnFaultAfter(v, p);
        DiscreteUpdate(m, states, time, v, p, d);
    }
    StateDerivatives(v, p, states, d);
    RaiseOnFaultAfter(p, d);
}

}  // namespace

void ProcessCalcs(Model& m, const DriverTable& drivers, const ParameterTable& parameters,
                  statearray& states, double time, ProcessTable& processes, bool ApplyDiscrete) {
    Processes p{};
    Derivatives d{};
    Evaluate(m, drivers, parameters, states, time, ApplyDiscrete, p, d);
    // Only a whole, fault-free evaluation reaches the process table.
    HandBack(p, d, processes);
}

void Derivs(Model& m, const DriverTable& drivers, const ParameterTable& parameters,
            const StateVector& y, StateVector& dydt, double x) {
    // A private copy of the state table: the reset and the clamp shape what the integrator sees
    // without touching the model's own table. The derivatives are taken straight from the
    // evaluation, as a private process table would hand them back.
    statearray states = m.stat;
    for (int i = 1; i <= m.ModelDef.NumStates; ++i)
        states[i].value = y[i];
    Processes p{};
    Derivatives d{};
    Evaluate(m, drivers, parameters, states, x, false, p, d);
#define TESMO_DERIVATIVE(s, ...) dydt[st::s] = d.d##s##dt;
    TESMO_STATES(TESMO_DERIVATIVE)
#undef TESMO_DERIVATIVE
}

}  // namespace tesmo
