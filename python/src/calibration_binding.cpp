/*
 * Exposes calibration to Python as `calibrate`. RunCalibration checks the progress interval,
 * builds the problem and options from the request, and runs Calibrate under a SignalWatch. While
 * it runs, the caller's thread polls for progress: reports from worker threads are kept under a
 * mutex and passed to the Python callback at most once per interval. Outcome, Streams and
 * MatrixArray then turn the result into nested dicts and NumPy arrays. RunCalibration adds the
 * fitted site and any pending interrupt before returning.
 */
#include "calibration_binding.h"

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "calibration_request.h"
#include "errors.h"
#include "fileio/numtext.h"
#include "interrupt_feedback.h"
#include "site_core.h"
#include "study/calibration.h"

namespace py = pybind11;

namespace tesmo::python {

namespace {

// Makes a new 2-D array with the matrix's shape and fills it cell by cell. The unchecked view
// skips bounds checks, so it relies on the shape just created. A matrix with zero rows or columns
// gives an empty array.
py::array_t<double> MatrixArray(const Matrix& m) {
    py::array_t<double> a({static_cast<py::ssize_t>(m.Rows()), static_cast<py::ssize_t>(m.Cols())});
    auto cells = a.mutable_unchecked<2>();
    for (std::size_t r = 0; r < m.Rows(); ++r)
        for (std::size_t c = 0; c < m.Cols(); ++c)
            cells(static_cast<py::ssize_t>(r), static_cast<py::ssize_t>(c)) = m(r, c);
    return a;
}

// Gives one dict per stream: fit statistics as scalars and the compared points as four arrays
// built in the same loop, so index i of time, model, observed and sd all describe the same point.
py::list Streams(const std::vector<StreamFit>& fits) {
    py::list list;
    for (const StreamFit& f : fits) {
        const VariableComparison& c = f.comparison;
        py::dict d;
        d["stream"] = f.name;
        d["file"] = f.file;
        d["symbol"] = c.symbol;
        d["units"] = c.units;
        d["aggregation"] = AggregationName(f.aggregation);
        d["sigma"] = SigmaSourceName(f.sigma);
        d["weight"] = f.weight;
        d["n"] = c.fit.n;
        d["bias"] = c.fit.bias;
        d["rmse"] = c.fit.rmse;
        d["r2"] = c.fit.r2;
        d["nse"] = c.fit.nse;
        d["log_likelihood"] = c.fit.logLikelihood;
        d["sigma_estimated"] = c.fit.sigmaEstimated;
        d["nll"] = f.nll;
        std::vector<double> time, model, observed, sd;
        for (const ComparedPoint& p : c.points) {
            time.push_back(p.time);
            model.push_back(p.model);
            observed.push_back(p.observed);
            sd.push_back(p.sd);
        }
        d["time"] = py::array_t<double>(static_cast<py::ssize_t>(time.size()), time.data());
        d["model"] = py::array_t<double>(static_cast<py::ssize_t>(model.size()), model.data());
        d["observed"] =
            py::array_t<double>(static_cast<py::ssize_t>(observed.size()), observed.data());
        d["sd"] = py::array_t<double>(static_cast<py::ssize_t>(sd.size()), sd.data());
        list.append(std::move(d));
    }
    return list;
}

py::dict Outcome(const CalibrationProblem& problem, const CalibrationResult& r) {
    py::dict d;
    d["symbols"] = r.symbols;
    std::vector<double> lower, upper;
    // Bounds are taken from the problem's parameter space, one entry per free parameter, in its
    // order.
    for (const FreeParameter& p : problem.Space().Parameters()) {
        lower.push_back(p.lower);
        upper.push_back(p.upper);
    }
    d["lower"] = lower;
    d["upper"] = upper;
    d["start_values"] = r.startValues;
    d["best_values"] = r.bestValues;
    d["start_objective"] = r.startObjective;
    d["best_objective"] = r.bestObjective;
    d["before"] = Streams(r.before);
    d["after"] = Streams(r.after);
    py::list starts;
    // One row per optimiser start; best_start gives the winning start.
    for (const StartResult& s : r.fit.starts) {
        py::dict row;
        row["start"] = s.start;
        row["best"] = s.best;
        row["value"] = s.value;
        row["runs"] = s.evaluations;
        row["failed"] = s.failures;
        row["ran"] = s.ran;
        row["status"] = s.status;
        starts.append(std::move(row));
    }
    d["starts"] = starts;
    d["best_start"] = r.fit.bestStart;
    // The uncertainty and posterior keys are always present and hold None when the result has no
    // such part.
    if (r.uncertainty) {
        const Uncertainty& u = *r.uncertainty;
        py::dict ud;
        ud["standard_errors"] = u.standardErrors;
        ud["correlation"] = MatrixArray(u.correlation);
        ud["covariance"] = MatrixArray(u.covariance);
        ud["positive_definite"] = u.positiveDefinite;
        // Copied into a std::vector<bool> so that pybind11's STL caster gives Python a list of
        // bools.
        ud["at_bound"] = std::vector<bool>(u.atBound.begin(), u.atBound.end());
        ud["message"] = u.message;
        d["uncertainty"] = ud;
    } else {
        d["uncertainty"] = py::none();
    }
    if (r.posterior) {
        const McmcResult& m = *r.posterior;
        py::dict md;
        md["sample"] = MatrixArray(m.sample);
        md["chain"] = m.chain;
        md["generation"] = m.generation;
        md["log_density"] = m.logDensity;
        md["rhat"] = m.rhat;
        md["acceptance"] = m.acceptance;
        md["generations_done"] = m.generationsDone;
        d["posterior"] = md;
    } else {
        d["posterior"] = py::none();
    }
    d["runs"] = r.runs;
    d["failures"] = r.failures;
    // Each phase maps to a (runs, failures) tuple.
    d["phase_runs"] = py::dict(
        py::arg("fit") = py::make_tuple(r.fitRuns.runs, r.fitRuns.failures),
        py::arg("uncertainty") = py::make_tuple(r.uncertaintyRuns.runs, r.uncertaintyRuns.failures),
        py::arg("posterior") = py::make_tuple(r.posteriorRuns.runs, r.posteriorRuns.failures));
    d["wall_seconds"] = r.wallSeconds;
    d["cancelled"] = r.cancelled;
    // Holds the phase name only when the run was cancelled; otherwise None.
    d["cancelled_in"] = r.cancelled ? py::object(py::str(CalibrationPhaseName(r.cancelledIn)))
                                    : py::object(py::none());
    d["notes"] = r.notes;
    return d;
}

py::dict ProgressDict(const CalibrationProgress& p) {
    py::dict d;
    d["phase"] = CalibrationPhaseName(p.phase);
    d["runs"] = p.runs;
    d["failures"] = p.failures;
    d["phase_runs"] = p.phaseRuns;
    d["phase_planned"] = p.phasePlanned;
    d["best"] = p.best;
    d["seconds"] = p.elapsedSeconds;
    d["phase_seconds"] = p.phaseSeconds;
    return d;
}

py::dict RunCalibration(const SiteCore& site, const CalibrateRequest& q,
                        const py::object& progress) {
    // Written as a negated range so that NaN fails too, since every comparison with NaN is false.
    // For example, 0, -1 and 3601 are rejected and 3600 is accepted.
    if (!(q.progressSeconds > 0 && q.progressSeconds <= 3600)) {
        throw OptionError("progress_every: " + FormatGeneral(q.progressSeconds) +
                          " must be a number of seconds greater than 0, at most 3600");
    }
    const CalibrationProblem problem = MakeCalibrationProblem(site, q);
    const CalibrationOptions options = MakeCalibrationOptions(q);
    // After the check this only raises tiny intervals: 0.001 s becomes 0.01 s, while 2 s stays 2
    // s.
    const double seconds = std::max(q.progressSeconds, 0.01);

    // The fit reports every run from the thread that ran it; `progress` is called on this
    // thread, the caller's, from the latest report, at most every progressSeconds.
    SignalWatch watch;
    std::mutex mutex;
    // Set by each worker report and cleared when the report is forwarded, so the callback never
    // sees the same snapshot twice.
    bool fresh = false;
    CalibrationProgress latest;
    const auto every = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(seconds));
    auto next = std::chrono::steady_clock::now() + every;
    // Copies the latest report under the lock but calls Python outside it, so workers reporting
    // new runs are not held up by a slow callback.
    const auto report = [&] {
        CalibrationProgress snapshot;
        {
            const std::lock_guard lock(mutex);
            if (!fresh) return;
            fresh = false;
            snapshot = latest;
        }
        progress(ProgressDict(snapshot));
    };
    // With progress None, tick stays empty and no reports are forwarded during the run.
    std::function<void()> tick;
    if (!progress.is_none()) {
        tick = [&] {
            if (std::chrono::steady_clock::now() < next) return;
            report();
            // The next deadline counts from the end of this report, so time spent in the callback
            // does not shorten the gap before the next one.
            next = std::chrono::steady_clock::now() + every;
        };
    }
    CalibrationResult result;
    try {
        watch.RunWatched(
            [&] {
                result = Calibrate(problem, options, &watch.StopFlag(),
                                   [&](const CalibrationProgress& p) {
                                       const std::lock_guard lock(mutex);
                                       latest = p;
                                       fresh = true;
                                   });
            },
            tick, std::chrono::milliseconds(static_cast<long>(std::min(50.0, seconds * 1000))));
    } catch (...) {
        // No result to hand back: what Python raised comes first.
        watch.RaisePending();
        throw;
    }
    // One last report after the fit, if anything new arrived since the previous one. It is skipped
    // when an interrupt is pending.
    if (!progress.is_none() && !watch.Pending()) report();
    py::dict d = Outcome(problem, result);
    // A new SiteCore pairs the fitted values with the original site's drivers and is held by a
    // shared pointer for Python.
    d["fitted"] = std::make_shared<SiteCore>(SiteCore{result.fitted, site.drivers});
    // Raised by the package once the result is made, carrying the best values so far.
    d["interrupt"] = watch.PendingException();
    return d;
}

}  // namespace

// The request type is registered together with the function. progress defaults to None, which
// turns progress reports off.
void RegisterCalibration(py::module_& m) {
    RegisterCalibrateRequest(m);
    m.def("calibrate", &RunCalibration, py::arg("site"), py::arg("request"),
          py::arg("progress") = py::none());
}

}  // namespace tesmo::python
