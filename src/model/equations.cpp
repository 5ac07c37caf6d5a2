#include "model/equations.h"

#include "model/catalogue_index.h"
#include "model/exceptions.h"
#include "model/located_states.h"
#include "model/numerics.h"
#include "model/process_groups.h"
#include "model/quantities.h"

namespace tesmo {

namespace {

// How an evaluation sees the states. ProcessCalcs works on a state table: the yearly reset and
// the clamp of negative pools are stored in it (held states excepted) for later calls. Derivs
// works on the integrator's vector: those stores would land in a private copy that nobody reads,
// so they are left out, and the hold flags come from a mask made once per run.
class TableStates {
  public:
    static constexpr bool kStored = true;
    explicit TableStates(statearray& states) : states_(states) {}
    statearray& Table() { return states_; }
    double Value(int i) const { return states_[i].value; }
    bool AnyHeld() const { return true; }
    bool Held(int i) const { return states_[i].HoldConstant; }
    // A store of the yearly reset.
    void Reset(int i, double value) {
        if (!states_[i].HoldConstant) states_[i].value = value;
    }
    // The clamp stores 0 whether or not the state is held.
    void Clamp(int i) { states_[i].value = 0; }

  private:
    statearray& states_;
};

class VectorStates {
  public:
    static constexpr bool kStored = false;
    VectorStates(const StateVector& y, const HoldMask& held) : y_(y), held_(held) {}
    double Value(int i) const { return y_[static_cast<std::size_t>(i)]; }
    bool AnyHeld() const { return held_[0]; }
    bool Held(int i) const { return held_[static_cast<std::size_t>(i)]; }
    void Reset(int, double) {}
    void Clamp(int) {}

  private:
    const StateVector& y_;
    const HoldMask& held_;
};

template <typename States>
void CopyInputs(const EvalContext& ctx, const DriverTable& drivers,
                const ParameterTable& parameters, const States& states, Inputs& v) {
#define TESMO_COPY_DRIVER(s, ...) v.s = drivers[drv::s].value;
#define TESMO_COPY_STATE(s, ...) v.s = states.Value(st::s);
    TESMO_DRIVERS(TESMO_COPY_DRIVER)
    TESMO_STATES(TESMO_COPY_STATE)
#undef TESMO_COPY_DRIVER
#undef TESMO_COPY_STATE
    static_cast<ParameterValues&>(v) =
        ctx.parameterValues ? *ctx.parameterValues : ParameterValuesOf(parameters);
}

// Starts a new year: the day counter, the degree days and the yearly totals in the working
// copies and, unless held, in the states. The senescence days go back to 999 in the states
// only, so this call still sees the days of the year that ends.
template <typename States>
void YearlyReset(States& states, Inputs& v) {
    const LocatedStates& at = LocateStates();
    v.Jday = 1;
    states.Reset(at.Jday, 1);
    v.DDa = 0;
    states.Reset(at.DDa, 0);
    v.DDs = 0;
    states.Reset(at.DDs, 0);
    for (std::size_t k = 0; k < kResetTotals.size(); ++k) {
        v.*kResetTotals[k].copy = 0;
        states.Reset(at.totals[k], 0);
    }
    states.Reset(at.Jdfs, 999);
    states.Reset(at.Jdws, 999);
    states.Reset(at.Jdrs, 999);
}

// A negative pool is stored as 0 for later calls; this call still computes with it.
template <typename States>
void ClampNegativePools(States& states) {
    for (int i = st::Cf; i <= st::Ws; ++i) {
        if (states.Value(i) < 0) {
            RaiseOnFault();  // a pool that is not a number fails its comparison first
            states.Clamp(i);
        }
    }
}

template <typename States>
void StateDerivatives(const Inputs& v, const Processes& p, const States& states, Derivatives& d) {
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

    if (states.AnyHeld()) {
#define TESMO_HOLD(s, ...) \
    if (states.Held(st::s)) d.d##s##dt = 0;
        TESMO_STATES(TESMO_HOLD)
#undef TESMO_HOLD
    }
}

void HandBack(const Processes& p, const Derivatives& d, ProcessTable& processes) {
#define TESMO_HAND_BACK_DERIVATIVE(s, ...) processes[st::s].value = d.d##s##dt;
#define TESMO_HAND_BACK_PROCESS(s, ...) processes[pr::s].value = p.s;
    TESMO_STATES(TESMO_HAND_BACK_DERIVATIVE)
    TESMO_PROCESSES(TESMO_HAND_BACK_PROCESS)
#undef TESMO_HAND_BACK_DERIVATIVE
#undef TESMO_HAND_BACK_PROCESS
}

// Evaluations run without a probe. Finding where a failed evaluation failed runs it again with
// a probe that tests the fault flags after each part of it, and names the part that raised.
struct NoProbe {
    void Part(const char*) {}
    template <typename... T>
    void Check(const T&...) {}
};

struct FaultProbe {
    const char* part = nullptr;
    void Part(const char* name) { part = name; }
    template <typename... T>
    void Check(const T&... settled) {
        RaiseOnFaultAfter(settled...);
    }
};

// Everything but the hand-back: the reset, the clamp, the process groups, the discrete update
// when `discrete` is given (on a state table only), and the derivatives. Raises the pending
// fault, if any, at the end.
template <typename States, typename Probe = NoProbe>
void Evaluate(const EvalContext& ctx, const DriverTable& drivers, const ParameterTable& parameters,
              States& states, double time, EvalContext* discrete, Processes& p, Derivatives& d,
              Probe probe = {}) {
    ClearFaults();

    probe.Part("the yearly reset and the negative pools");
    Inputs v;
    CopyInputs(ctx, drivers, parameters, states, v);
    if (ctx.YearRollover || time == ctx.StartTime) YearlyReset(states, v);
    ClampNegativePools(states);
    probe.Check(v);

    // Rain, snow, interception and snowmelt have values only in the discrete update.
    p.Pptr = 0;
    p.PptI = 0;
    p.Ppts = 0;
    p.Ms = 0;
    probe.Part("basic quantities and water");
    BasicQuantitiesAndWater(v, p, ctx.kept);
    probe.Check(p);
    probe.Part("canopy, photosynthesis and growth");
    CanopyAndGrowth(v, p, ctx.kept);
    probe.Check(p);
    probe.Part("respiration and nitrogen uptake");
    RespirationAndUptake(v, p, ctx.kept);
    probe.Check(p);
    probe.Part("litterfall and translocation");
    LitterfallAndTranslocation(v, p, ctx.kept);
    probe.Check(p);
    probe.Part("soil organic matter and ecosystem totals");
    SoilAndTotals(v, p, ctx.kept);
    probe.Check(p);
    // The phenology processes are placeholders that the model never computes.
    p.Pf = 0;
    p.Pw = 0;
    p.Pr = 0;

    if constexpr (States::kStored) {
        if (discrete) {
            RaiseOnFaultAfter(v, p);
            probe.Part("the discrete daily update");
            DiscreteUpdate(*discrete, states.Table(), time, v, p, d);
        }
    }
    probe.Part("the state derivatives");
    StateDerivatives(v, p, states, d);
    RaiseOnFaultAfter(p, d);
}

// The part that `probe` was in when the evaluation raised, or nullptr when it did not.
template <typename States>
const char* FindFault(const EvalContext& ctx, const DriverTable& drivers,
                      const ParameterTable& parameters, States& states, double time,
                      EvalContext* discrete) {
    Processes p{};
    Derivatives d{};
    FaultProbe probe;
    // The probe is passed by reference so that the part it last entered is still known here.
    try {
        Evaluate<States, FaultProbe&>(ctx, drivers, parameters, states, time, discrete, p, d,
                                      probe);
    } catch (const Exception&) {
        return probe.part;
    }
    return nullptr;
}

}  // namespace

ParameterValues ParameterValuesOf(const ParameterTable& parameters) {
    ParameterValues values;
#define TESMO_COPY_PARAMETER(s, ...) values.s = parameters[pa::s].value;
    TESMO_PARAMETERS(TESMO_COPY_PARAMETER)
#undef TESMO_COPY_PARAMETER
    return values;
}

HoldMask HeldStates(const statearray& states) {
    HoldMask held{};
    for (int i = 1; i <= kStateCapacity; ++i) {
        held[static_cast<std::size_t>(i)] = states[i].HoldConstant;
        held[0] = held[0] || states[i].HoldConstant;
    }
    return held;
}

const char* FaultingPart(const EvalContext& ctx, const DriverTable& drivers,
                         const ParameterTable& parameters, const statearray& states, double time,
                         bool ApplyDiscrete) {
    EvalContext c = ctx;
    statearray copy = states;
    TableStates table(copy);
    return FindFault(c, drivers, parameters, table, time, ApplyDiscrete ? &c : nullptr);
}

const char* FaultingPart(const EvalContext& ctx, const HoldMask& held, const DriverTable& drivers,
                         const ParameterTable& parameters, const StateVector& y, double x) {
    VectorStates states(y, held);
    return FindFault(ctx, drivers, parameters, states, x, nullptr);
}

void ProcessCalcs(EvalContext& ctx, const DriverTable& drivers, const ParameterTable& parameters,
                  statearray& states, double time, ProcessTable& processes, bool ApplyDiscrete) {
    Processes p{};
    Derivatives d{};
    TableStates table(states);
    Evaluate(ctx, drivers, parameters, table, time, ApplyDiscrete ? &ctx : nullptr, p, d);
    // Only a whole, fault-free evaluation reaches the process table.
    HandBack(p, d, processes);
}

void Derivs(const EvalContext& ctx, const HoldMask& held, const DriverTable& drivers,
            const ParameterTable& parameters, const StateVector& y, StateVector& dydt, double x) {
    // The derivatives are taken straight from the evaluation, as a private process table would
    // hand them back.
    VectorStates states(y, held);
    Processes p{};
    Derivatives d{};
    Evaluate(ctx, drivers, parameters, states, x, nullptr, p, d);
#define TESMO_DERIVATIVE(s, ...) dydt[st::s] = d.d##s##dt;
    TESMO_STATES(TESMO_DERIVATIVE)
#undef TESMO_DERIVATIVE
}

}  // namespace tesmo
