// Cost of the model equations and the integrator on a realistic site, and a check that the
// derivative callback and the integrator allocate nothing on the heap.
//
//   build/<dir>/bench/equations_bench
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "../tests/support/realistic_site.h"
#include "integrator/integrator.h"
#include "model/equations.h"

// The counting operator new below hands out malloc'ed memory; GCC cannot see that the matching
// delete frees exactly that and warns at every inlined call.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {

std::atomic<long> gAllocations{0};

}  // namespace

void* operator new(std::size_t size) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace tesmo {
namespace {

constexpr double kDay = 184;  // mid-year: no call starts a new year

StateVector StatesOf(const testing::EquationTables& m) {
    StateVector y{};
    for (int i = 1; i <= m.ModelDef.NumStates; ++i)
        y[i] = m.stat[i].value;
    return y;
}

// Reports the heap allocations made while the timed loop ran; any is an error.
void CheckNoAllocations(benchmark::State& state, long before) {
    const long made = gAllocations.load() - before;
    state.counters["allocations"] = static_cast<double>(made);
    if (made != 0) state.SkipWithError("heap allocation inside the timed routine");
}

void BM_ProcessCalcs(benchmark::State& state) {
    testing::EquationTables m;
    testing::FillRealisticSite(m);
    for (auto _ : state) {
        ProcessCalcs(m.ctx, m.drive, m.par, m.stat, kDay, m.proc, false);
        benchmark::DoNotOptimize(m.proc);
    }
}
BENCHMARK(BM_ProcessCalcs);

// Includes a copy of the state table per iteration (the update moves the day counter on).
void BM_ProcessCalcsWithDiscreteUpdate(benchmark::State& state) {
    testing::EquationTables m;
    testing::FillRealisticSite(m);
    const statearray start = m.stat;
    for (auto _ : state) {
        m.stat = start;
        ProcessCalcs(m.ctx, m.drive, m.par, m.stat, kDay, m.proc, true);
        benchmark::DoNotOptimize(m.proc);
    }
}
BENCHMARK(BM_ProcessCalcsWithDiscreteUpdate);

// Compare with BM_ProcessCalcs: Derivs stores nothing and hands back only the derivatives.
void BM_Derivs(benchmark::State& state) {
    testing::EquationTables m;
    testing::FillRealisticSite(m);
    const StateVector y = StatesOf(m);
    const HoldMask held = HeldStates(m.stat);
    StateVector dydt{};
    const long before = gAllocations.load();
    for (auto _ : state) {
        Derivs(m.ctx, held, m.drive, m.par, y, dydt, kDay);
        benchmark::DoNotOptimize(dydt);
    }
    CheckNoAllocations(state, before);
}
BENCHMARK(BM_Derivs);

// The model's equations as the run hands them to the integrator.
struct ModelRightHandSide {
    explicit ModelRightHandSide(const testing::EquationTables& tables)
        : m(tables), held(HeldStates(tables.stat)) {}
    void operator()(const StateVector& y, StateVector& dydt, double x) const {
        Derivs(m.ctx, held, m.drive, m.par, y, dydt, x);
    }
    const testing::EquationTables& m;
    HoldMask held;
};

void BM_RK4Step(benchmark::State& state) {
    testing::EquationTables m;
    testing::FillRealisticSite(m);
    const int n = m.ModelDef.NumStates;
    const StateVector y = StatesOf(m);
    StateVector dydx{};
    StateVector yout{};
    ModelRightHandSide derivs(m);
    const RightHandSide f(derivs);
    f(y, dydx, kDay);
    const long before = gAllocations.load();
    for (auto _ : state) {
        RK4Step(f, y, dydx, n, kDay, 1.0, yout);
        benchmark::DoNotOptimize(yout);
    }
    CheckNoAllocations(state, before);
}
BENCHMARK(BM_RK4Step);

// One run time step of one day, as the run asks for it.
void BM_ODEIntegratorDay(benchmark::State& state) {
    testing::EquationTables m;
    testing::FillRealisticSite(m);
    const int n = m.ModelDef.NumStates;
    const StateVector start = StatesOf(m);
    ModelRightHandSide derivs(m);
    const RightHandSide f(derivs);
    long steps = 0;
    const long before = gAllocations.load();
    for (auto _ : state) {
        StateVector y = start;
        double h1 = 1.0;
        IntegratorStats stats;
        ODEIntegrator(f, y, n, h1, kDay, kDay + 1, 1e-8, 1e-6, stats);
        benchmark::DoNotOptimize(y);
        steps += stats.goodSteps + stats.badSteps;
    }
    CheckNoAllocations(state, before);
    state.counters["steps/day"] =
        benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ODEIntegratorDay);

}  // namespace
}  // namespace tesmo

BENCHMARK_MAIN();
