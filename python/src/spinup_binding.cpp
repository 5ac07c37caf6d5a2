/*
 * Exposes the spin-up to Python as `spinup`, which returns a tuple of a new site core and a report
 * dict. Spinup resolves the pool list, checks the options against the site's drivers, and then
 * runs RunSpinup under a SignalWatch whose stop flag is the run's cancel flag. A pending Python
 * interrupt is raised once the run has returned, and a failure stored in the result is rethrown.
 * The spun-up core shares the input's driver series. The report lists each pool's symbol, drift
 * unit and tolerance in the order of options.pools, with one dict per cycle.
 */
#include "spinup_binding.h"

#include <pybind11/stl.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "interrupt_feedback.h"
#include "site_core.h"
#include "study/spinup.h"

namespace py = pybind11;

namespace tesmo::python {

namespace {

// Maps the end state to the report's "end" string. Failed breaks out of the switch and, like any
// value outside the enumeration, gets "failed".
const char* EndName(SpinupEnd end) {
    switch (end) {
        case SpinupEnd::Converged:
            return "converged";
        case SpinupEnd::YearLimit:
            return "year_limit";
        case SpinupEnd::Cancelled:
            return "cancelled";
        case SpinupEnd::Failed:
            break;
    }
    return "failed";
}

// Pools by symbol, each with its tolerance or None for its element's default.
std::vector<SpinupPool> ResolvePools(
    const std::optional<std::vector<std::pair<std::string, std::optional<double>>>>& pools) {
    // With no list (None from Python) the default pools are used. An empty list is kept as given
    // and is not replaced by the defaults.
    if (!pools) return DefaultSpinupPools();
    std::vector<SpinupPool> resolved;
    for (const auto& [symbol, tolerance] : *pools) {
        SpinupPool pool = FindSpinupPool(symbol);
        // A None tolerance keeps the tolerance FindSpinupPool returned for the symbol.
        if (tolerance) pool.tolerance = *tolerance;
        resolved.push_back(std::move(pool));
    }
    return resolved;
}

py::tuple Spinup(
    const SiteCore& site,
    const std::optional<std::vector<std::pair<std::string, std::optional<double>>>>& pools,
    double maxYears, double cycleDays, bool accelerate) {
    SpinupOptions options;
    options.pools = ResolvePools(pools);
    options.maxYears = maxYears;
    options.cycleDays = cycleDays;
    // Without accelerate, options.acceleration keeps the SpinupOptions default.
    if (accelerate) options.acceleration = kStandardAcceleration;
    // Checked before the watch is set up, so a refused option raises before any cycle runs.
    CheckSpinupOptions(*site.drivers, options);

    SignalWatch watch;
    options.cancel = &watch.StopFlag();
    SpinupResult result;
    watch.RunWatched([&] { result = RunSpinup(site.values, *site.drivers, options); });
    watch.RaisePending();
    // A Failed end with no stored exception falls through and is returned with "failed" as its
    // end.
    if (result.end == SpinupEnd::Failed && result.failure) std::rethrow_exception(result.failure);

    // The new core copies the driver pointer, so both cores share one immutable series.
    auto spun = std::make_shared<SiteCore>(SiteCore{result.site, site.drivers});
    py::list symbols, units, tolerances;
    for (const SpinupPool& pool : options.pools) {
        symbols.append(pool.symbol);
        units.append(DriftUnits(pool));
        tolerances.append(pool.tolerance);
    }
    py::list cycles;
    for (const SpinupCycle& c : result.cycles) {
        py::dict row;
        row["cycle"] = c.number;
        row["years"] = c.years;
        row["values"] = c.values;
        row["drifts"] = c.drifts;
        row["settled"] = c.settled;
        // Only whether the cycle set the humus is reported, not the value it set.
        row["humus_set"] = c.humusSet.has_value();
        cycles.append(std::move(row));
    }
    py::dict report;
    report["end"] = EndName(result.end);
    report["years"] = result.years;
    report["seconds"] = result.seconds;
    report["pools"] = symbols;
    report["drift_units"] = units;
    report["tolerances"] = tolerances;
    report["initial_values"] = result.initialValues;
    report["cycles"] = cycles;
    return py::make_tuple(spun, report);
}

}  // namespace

void RegisterSpinup(py::module_& m) {
    m.def("spinup", &Spinup, py::arg("site"), py::arg("pools"), py::arg("max_years"),
          py::arg("cycle_days"), py::arg("accelerate"));
}

}  // namespace tesmo::python
