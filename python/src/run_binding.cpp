/*
 * Binds single runs and ensembles to Python. MakeRequest turns the keyword options into run
 * settings plus hold and reset marks, and turns the chosen output symbols into column positions.
 * Each run writes into a ColumnSink whose arrays Outcome hands back as a dict. Every call makes
 * its own SignalWatch, runs the model inside RunHere without the GIL, and calls RaisePending
 * before building any result, so an exception raised by a signal handler wins over a partial
 * answer. Ensemble members share that watch's stop flag, so a cancel or a fail-fast stop leaves
 * the members that never ran as None.
 */
#include "run_binding.h"

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "column_sink.h"
#include "errors.h"
#include "interrupt_feedback.h"
#include "model/catalogue.h"
#include "model/exceptions.h"
#include "model/symbols.h"
#include "run/runmodel.h"
#include "run_options.h"
#include "site_core.h"
#include "study/threadpool.h"

namespace py = pybind11;

namespace tesmo::python {

namespace {

// Positions in OutputColumns() of the chosen symbols; every column for none.
std::vector<int> ResolveColumns(const std::optional<std::vector<std::string>>& outputs) {
    // Column 0 is never offered. With no outputs every column from 1 on is taken, and the search
    // starts past column 0, so a symbol that matches only column 0 is reported as not found.
    const auto columns = OutputColumns();
    std::vector<int> positions;
    if (!outputs) {
        for (int k = 1; k < static_cast<int>(columns.size()); ++k)
            positions.push_back(k);
        return positions;
    }
    for (const std::string& symbol : *outputs) {
        const auto it = std::find_if(columns.begin() + 1, columns.end(),
                                     [&](const OutputColumn& c) { return c.symbol == symbol; });
        // An unknown symbol raises Exception, while a repeated one raises OptionError. The check
        // is in list order, so for ["a", "a"] the second "a" is the one reported.
        if (it == columns.end()) {
            throw Exception("Could not find symbol, " + symbol + " in array.");
        }
        const int k = static_cast<int>(it - columns.begin());
        if (std::find(positions.begin(), positions.end(), k) != positions.end()) {
            throw OptionError("outputs: '" + symbol + "' is chosen twice");
        }
        // Positions keep the caller's order rather than the catalogue's, so the sink's columns
        // come out in the order they were asked for.
        positions.push_back(k);
    }
    return positions;
}

// Enough rows for a run that goes to its stop time; a run may grow the block beyond it.
std::size_t ExpectedRows(const RunSettings& runSettings) {
    const TRunOptions& o = runSettings.RunOptions;
    // An end-only run writes a single row, whatever its span.
    if (o.OutputEndOnly) return 1;
    // For example, start 0, stop 10 and output step 1 give floor(10) + 2 = 12 rows. If stop is
    // before start, say start 5 and stop 0, the result is floor(-5) + 2 = -3, which the clamp
    // raises to 1. The upper bound caps the first allocation only.
    const double rows =
        std::floor((runSettings.StopTime - runSettings.StartTime) / o.OutputStep) + 2;
    return static_cast<std::size_t>(std::clamp(rows, 1.0, 4194304.0));
}

// The site's values with the marks of the run's options added to its own.
SiteValues WithMarks(const SiteValues& site, const statearray& marks) {
    SiteValues values = site;
    // The merge can only add marks, never clear one the site already has. The arrays are indexed
    // from 1 through kStateCapacity inclusive.
    for (int i = 1; i <= kStateCapacity; ++i) {
        values.stat[i].HoldConstant = values.stat[i].HoldConstant || marks[i].HoldConstant;
        values.stat[i].Reset = values.stat[i].Reset || marks[i].Reset;
    }
    return values;
}

// Failed breaks out of the switch to the final return, so Failed and any value outside the listed
// cases both give "failed".
const char* EndName(RunEnd end) {
    switch (end) {
        case RunEnd::Completed:
            return "completed";
        case RunEnd::Cancelled:
            return "cancelled";
        case RunEnd::SteadyState:
            return "steady_state";
        case RunEnd::Failed:
            break;
    }
    return "failed";
}

// What a finished run hands to Python (tesmo/runs.py builds the frame and raises).
py::dict Outcome(const RunResult& r, ColumnSink& sink, const std::vector<std::string>& messages) {
    py::dict d;
    d["values"] = sink.TakeValues();
    d["times"] = sink.TakeTimes();
    d["end"] = EndName(r.end);
    // failure and driver_data_end become None when the run has none, so Python can test them
    // without a separate flag.
    d["failure"] = r.failure ? py::object(DescribeFailure(r.failure)) : py::object(py::none());
    const int n = TheCatalogue().ModelDef.NumStates;
    py::array_t<double> states(n);
    auto s = states.mutable_unchecked<1>();
    // The catalogue's states are numbered from 1 and the array from 0: state i goes to slot i - 1.
    for (int i = 1; i <= n; ++i)
        s(i - 1) = r.states[i].value;
    d["end_states"] = states;
    d["present_time"] = r.presentTime;
    d["steps"] = r.steps;
    d["rows"] = r.rowsWritten;
    d["good_steps"] = r.integrator.goodSteps;
    d["bad_steps"] = r.integrator.badSteps;
    d["evaluations"] = r.integrator.evaluations;
    d["process_evaluations"] = r.processEvaluations;
    d["driver_data_end"] =
        r.driverDataEnd ? py::object(py::float_(*r.driverDataEnd)) : py::object(py::none());
    d["messages"] = messages;
    return d;
}

// marks starts as a copy of the catalogue's state array, so MakeRunSettings adds the option marks
// on top of catalogue defaults. Only its HoldConstant and Reset flags are used later, through
// WithMarks.
struct RunRequest {
    RunSettings runSettings;
    statearray marks = TheCatalogue().stat;
    std::vector<int> columns;
};

RunRequest MakeRequest(const RunOptionTexts& options,
                       const std::optional<std::vector<std::string>>& outputs) {
    RunRequest q;
    q.runSettings = MakeRunSettings(options, q.marks);
    q.columns = ResolveColumns(outputs);
    return q;
}

py::dict RunSite(const SiteCore& site, const RunOptionTexts& options,
                 const std::optional<std::vector<std::string>>& outputs) {
    const RunRequest q = MakeRequest(options, outputs);
    const SiteValues values = WithMarks(site.values, q.marks);
    const std::shared_ptr<const DriverSeries> drivers = site.drivers;
    // The watch is made here, on the calling thread and with the GIL held, which its constructor
    // requires.
    SignalWatch watch;
    PythonFeedback feedback(watch);
    ColumnSink sink(q.columns, ExpectedRows(q.runSettings));
    RunResult result;
    // The lambda captures by reference. result is only assigned inside it, and the locals outlive
    // RunHere because RunHere returns only once the work has ended.
    watch.RunHere([&] { result = RunModel(values, q.runSettings, *drivers, sink, &feedback); });
    // This comes before Outcome, so an interrupted run raises the handler's exception instead of
    // returning a cancelled result.
    watch.RaisePending();
    return Outcome(result, sink, feedback.Messages());
}

// Where a design column goes: a parameter, or a state's initial value.
struct DesignTarget {
    bool state;
    int index;
};

// Each symbol is tried as a parameter first, so a symbol that is both a parameter and a state sets
// the parameter. The duplicate check compares only with earlier entries: for ["a", "b", "a"] the
// call fails at the third one.
std::vector<DesignTarget> ResolveDesign(const std::vector<std::string>& symbols) {
    std::vector<DesignTarget> targets;
    for (std::size_t k = 0; k < symbols.size(); ++k) {
        const std::string& symbol = symbols[k];
        if (std::find(symbols.begin(), symbols.begin() + static_cast<long>(k), symbol) !=
            symbols.begin() + static_cast<long>(k)) {
            throw OptionError("design: the column '" + symbol + "' comes twice");
        }
        try {
            targets.push_back({false, GetArrayIndex(vtParameter, symbol)});
        } catch (const Exception&) {
            try {
                targets.push_back({true, GetArrayIndex(vtState, symbol)});
            } catch (const Exception&) {
                throw Exception("Could not find symbol, " + symbol +
                                " in array. (A design column is a parameter or a state.)");
            }
        }
    }
    return targets;
}

struct Member {
    RunResult result;
    std::unique_ptr<ColumnSink> sink;
    std::vector<std::string> messages;
    bool ran = false;
};

py::list RunEnsemble(const SiteCore& site, const std::vector<std::string>& symbols,
                     const py::array_t<double, py::array::c_style | py::array::forcecast>& design,
                     const RunOptionTexts& options,
                     const std::optional<std::vector<std::string>>& outputs, int jobs,
                     bool failFast) {
    const RunRequest q = MakeRequest(options, outputs);
    const std::vector<DesignTarget> targets = ResolveDesign(symbols);
    // The shape is checked after ResolveDesign, so an unknown symbol is reported before a wrong
    // column count.
    if (design.ndim() != 2 || design.shape(1) != static_cast<py::ssize_t>(symbols.size())) {
        throw OptionError("design: expected one column of values per symbol");
    }
    const auto members = static_cast<std::size_t>(design.shape(0));
    const auto cells = design.unchecked<2>();
    // Every cell is checked with the GIL held before any member starts. A NaN in member 3
    // therefore fails the call without running members 0 to 2.
    for (std::size_t m = 0; m < members; ++m) {
        for (std::size_t k = 0; k < targets.size(); ++k) {
            if (!std::isfinite(cells(m, k))) {
                throw OptionError("design: member " + std::to_string(m) + ", " + symbols[k] +
                                  " is not a finite number");
            }
        }
    }
    const SiteValues base = WithMarks(site.values, q.marks);
    const std::shared_ptr<const DriverSeries> drivers = site.drivers;
    // The vector is sized before the workers start, so each worker writes only its own slot and
    // needs no lock.
    std::vector<Member> results(members);
    SignalWatch watch;
    // The design's cells are read without the GIL: the array is held by the caller and by
    // `design` until the call returns.
    const double* values = design.data();
    watch.RunHere([&] {
        ParallelFor(
            jobs, members,
            [&](std::size_t m, int) {
                SiteValues member = base;
                for (std::size_t k = 0; k < targets.size(); ++k) {
                    // The array is C-ordered (c_style with forcecast), so cell (m, k) lies at m *
                    // columns + k. With 3 symbols, member 2 and column 1, that is index 7.
                    const double v = values[m * targets.size() + k];
                    if (targets[k].state) {
                        member.stat[targets[k].index].value = v;
                    } else {
                        member.par[targets[k].index].value = v;
                    }
                }
                // Each member has its own feedback, so its messages stay apart, while polling
                // still goes through the shared watch.
                PythonFeedback feedback(watch);
                Member& out = results[m];
                out.sink = std::make_unique<ColumnSink>(q.columns, ExpectedRows(q.runSettings));
                out.result = RunModel(member, q.runSettings, *drivers, *out.sink, &feedback);
                out.messages = feedback.Messages();
                out.ran = true;
                // Under fail-fast, a failed member sets the shared stop flag. Members in progress
                // cancel at their next progress poll, and ParallelFor is given the same flag.
                if (failFast && out.result.Failed()) watch.RequestStop();
            },
            &watch.StopFlag());
    });
    watch.RaisePending();
    py::list list;
    for (Member& m : results) {
        // Members that never ran, because a stop came before they started, are returned as None in
        // their design row's position.
        list.append(m.ran ? py::object(Outcome(m.result, *m.sink, m.messages))
                          : py::object(py::none()));
    }
    return list;
}

// The same run as RunSite with every column, in C++ alone: the core's MemorySink, no Python.
// The benchmark measures a Python call against it.
long RunInMemory(const SiteCore& site, double start, double stop) {
    // The GIL is released for the whole call. Nothing after this line touches a Python object, and
    // the returned long is converted only after the release ends.
    const py::gil_scoped_release release;
    // Only start and stop are set. Every other setting keeps the default of RunSettings, and the
    // site's own marks are used without any option marks.
    RunSettings runSettings;
    runSettings.StartTime = start;
    runSettings.StopTime = stop;
    MemorySink sink;
    const RunResult r = RunModel(site.values, runSettings, *site.drivers, sink);
    // A failed run becomes a C++ exception here, which pybind11 translates for Python, rather than
    // returning a row count.
    r.ThrowIfFailed();
    return static_cast<long>(sink.Series().times.size());
}

}  // namespace

void RegisterRuns(py::module_& m) {
    py::class_<RunOptionTexts>(m, "RunOptions")
        .def(py::init<>())
        .def_readwrite("values", &RunOptionTexts::values)
        .def_readwrite("end_only", &RunOptionTexts::endOnly)
        .def_readwrite("use_run_time", &RunOptionTexts::useRunTime)
        .def_readwrite("hold", &RunOptionTexts::hold)
        .def_readwrite("reset", &RunOptionTexts::reset);
    m.def(
        "check_options",
        [](const RunOptionTexts& options) {
            // The check uses a throwaway copy of the catalogue's marks, so hold and reset symbols
            // are validated without touching any site.
            statearray marks = TheCatalogue().stat;
            const RunSettings runSettings = MakeRunSettings(options, marks);
            return py::make_tuple(runSettings.StartTime, runSettings.StopTime);
        },
        py::arg("options"), "Checks run options as a run would; returns the start and stop.");
    m.def("run", &RunSite, py::arg("site"), py::arg("options"), py::arg("outputs") = py::none());
    m.def("ensemble", &RunEnsemble, py::arg("site"), py::arg("symbols"), py::arg("design"),
          py::arg("options"), py::arg("outputs") = py::none(), py::arg("jobs") = 0,
          py::arg("fail_fast") = false);
    m.def("resolve_jobs", &ResolveJobs, py::arg("jobs"));
    m.def("_run_in_memory_cpp", &RunInMemory, py::arg("site"), py::arg("start"), py::arg("stop"));
}

}  // namespace tesmo::python
