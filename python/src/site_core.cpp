/*
 * Exposes SiteCore to Python: a site's parameter and state values with their hold and reset marks,
 * a residual, and a driver series held by shared pointer. Sites are built from files (read), from
 * NumPy arrays (from_arrays), from a pickle, or as a copy. Unpickling goes through FromArrays, so
 * it gets the same length checks. Getters turn the catalogue's 1-based arrays into 0-based NumPy
 * arrays, and single-value setters check the index and reject non-finite values. with_drivers
 * returns a new site instead of changing the series in place, and copy copies the shared pointer,
 * so both sites share one driver series.
 */
#include "site_core.h"

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "errors.h"
#include "fileio/driverfile.h"
#include "fileio/paramfile.h"
#include "model/catalogue.h"
#include "sitedata/sitedescription.h"

namespace py = pybind11;

namespace tesmo::python {

namespace {

using Doubles = py::array_t<double, py::array::c_style | py::array::forcecast>;
using Flags = py::array_t<bool, py::array::c_style | py::array::forcecast>;

// The counts are read from the catalogue on each call, so every array size here follows the loaded
// model definition.
int NumParameters() {
    return TheCatalogue().ModelDef.NumParameters;
}
int NumStates() {
    return TheCatalogue().ModelDef.NumStates;
}
int NumDrivers() {
    return TheCatalogue().ModelDef.NumDrivers;
}

// Indices are 1-based: with 3 parameters, 1 to 3 are accepted and 0 or 4 raise IndexError.
void CheckIndex(int index, int count, const char* what) {
    if (index < 1 || index > count) {
        throw py::index_error(std::string(what) + " index " + std::to_string(index) +
                              " outside 1.." + std::to_string(count));
    }
}

double FiniteValue(double value, const char* what) {
    // The value is shown in Python's spelling, such as nan or inf. This needs the GIL, which the
    // bound lambdas that call it hold.
    if (!std::isfinite(value)) {
        throw OptionError(std::string(what) + " must be a finite number, not " +
                          py::str(py::float_(value)).cast<std::string>());
    }
    return value;
}

void RequireLength(const py::array& a, py::ssize_t n, const char* what) {
    // A 2-D array of shape 3 by 4 is reported as "got an array of shape (3, 4)", and a 1-D array
    // of 5 values as "(5)".
    if (a.ndim() != 1 || a.shape(0) != n) {
        std::string shape;
        for (py::ssize_t k = 0; k < a.ndim(); ++k) {
            shape += (k ? ", " : "") + std::to_string(a.shape(k));
        }
        throw OptionError(std::string(what) + ": expected " + std::to_string(n) +
                          " values, got an array of shape (" + shape + ")");
    }
}

// A driver series from the times and a (rows, drivers) table of values.
std::shared_ptr<const DriverSeries> SeriesOf(const Doubles& times, const Doubles& values,
                                             const std::string& source) {
    const py::ssize_t rows = times.ndim() == 1 ? times.shape(0) : -1;
    // Times must be 1-D, and values must have one row per time and exactly one column per
    // catalogue driver.
    if (rows < 0 || values.ndim() != 2 || values.shape(0) != rows ||
        values.shape(1) != NumDrivers()) {
        throw OptionError("drivers: expected one time per row and a table of " +
                          std::to_string(rows) + " rows of " + std::to_string(NumDrivers()) +
                          " drivers");
    }
    auto series = std::make_shared<DriverSeries>(NumDrivers(), source);
    const auto t = times.unchecked<1>();
    const auto v = values.unchecked<2>();
    for (py::ssize_t r = 0; r < rows; ++r)
        series->AddRow(t(r), v.data(r, 0));
    return series;
}

py::array_t<double> ParameterValues(const SiteValues& s) {
    py::array_t<double> out(NumParameters());
    auto o = out.mutable_unchecked<1>();
    for (int i = 1; i <= NumParameters(); ++i)
        o(i - 1) = s.par[i].value;
    return out;
}

py::array_t<double> StateValues(const statearray& stat) {
    py::array_t<double> out(NumStates());
    auto o = out.mutable_unchecked<1>();
    for (int i = 1; i <= NumStates(); ++i)
        o(i - 1) = stat[i].value;
    return out;
}

// The pointer to member chooses which flag is read, so one function serves both hold_marks and
// reset_marks.
py::array_t<bool> StateMarks(const SiteValues& s, bool Tstatevariable::*mark) {
    py::array_t<bool> out(NumStates());
    auto o = out.mutable_unchecked<1>();
    for (int i = 1; i <= NumStates(); ++i)
        o(i - 1) = s.stat[i].*mark;
    return out;
}

std::shared_ptr<SiteCore> FromArrays(const Doubles& par, const Doubles& stat, const Flags& hold,
                                     const Flags& reset, double residual, const Doubles& times,
                                     const Doubles& drivers, const std::string& source) {
    // All four lengths are checked before the site is built, so a bad array raises before any
    // SiteCore exists.
    RequireLength(par, NumParameters(), "parameters");
    RequireLength(stat, NumStates(), "states");
    RequireLength(hold, NumStates(), "hold");
    RequireLength(reset, NumStates(), "reset");
    auto site = std::make_shared<SiteCore>();
    for (int i = 1; i <= NumParameters(); ++i)
        site->values.par[i].value = par.at(i - 1);
    for (int i = 1; i <= NumStates(); ++i) {
        site->values.stat[i].value = stat.at(i - 1);
        site->values.stat[i].HoldConstant = hold.at(i - 1);
        site->values.stat[i].Reset = reset.at(i - 1);
    }
    site->values.residual = residual;
    // The series is built last, so its shape errors surface only after the value arrays have
    // passed.
    site->drivers = SeriesOf(times, drivers, source);
    return site;
}

// The inverse of SeriesOf: it returns a times vector and a rows-by-drivers table, and pickling
// relies on this to rebuild the same series.
py::tuple DriverArrays(const DriverSeries& series) {
    const auto rows = static_cast<py::ssize_t>(series.Rows());
    const int n = series.NumDrivers();
    py::array_t<double> times(rows);
    py::array_t<double> values({rows, static_cast<py::ssize_t>(n)});
    auto t = times.mutable_unchecked<1>();
    auto v = values.mutable_unchecked<2>();
    for (py::ssize_t r = 0; r < rows; ++r) {
        t(r) = series.Time(static_cast<std::size_t>(r));
        const double* row = series.Values(static_cast<std::size_t>(r));
        for (int k = 0; k < n; ++k)
            v(r, k) = row[k];
    }
    return py::make_tuple(times, values);
}

}  // namespace

void RegisterSite(py::module_& m) {
    py::class_<SiteCore, std::shared_ptr<SiteCore>>(m, "SiteCore")
        .def_static(
            "read",
            [](const std::string& par, const std::string& drivers) {
                auto site = std::make_shared<SiteCore>();
                std::vector<ParamFileNote> notes;
                {
                    // The GIL is released only while the files are read. The notes become strings
                    // and the tuple is built after it is taken back, because py::make_tuple needs
                    // it.
                    const py::gil_scoped_release release;
                    site->values = ReadSiteValues(par, &notes);
                    site->drivers = ReadDriverSeries(drivers);
                }
                std::vector<std::string> texts;
                for (const ParamFileNote& note : notes)
                    texts.push_back(DescribeParamFileNote(note));
                return py::make_tuple(site, texts);
            },
            py::arg("par"), py::arg("drivers"),
            "Reads a parameter file and a driver file; returns the site and the notes on "
            "parameter-file lines whose names or units differ from the catalogue's.")
        .def_static("from_arrays", &FromArrays, py::arg("parameters"), py::arg("states"),
                    py::arg("hold"), py::arg("reset"), py::arg("residual"), py::arg("times"),
                    py::arg("drivers"), py::arg("source") = "")
        .def("copy", [](const SiteCore& s) { return std::make_shared<SiteCore>(s); })
        .def("parameter_values", [](const SiteCore& s) { return ParameterValues(s.values); })
        .def("state_values", [](const SiteCore& s) { return StateValues(s.values.stat); })
        .def("hold_marks",
             [](const SiteCore& s) { return StateMarks(s.values, &Tstatevariable::HoldConstant); })
        .def("reset_marks",
             [](const SiteCore& s) { return StateMarks(s.values, &Tstatevariable::Reset); })
        .def("get_parameter",
             [](const SiteCore& s, int i) {
                 CheckIndex(i, NumParameters(), "parameter");
                 return s.values.par[i].value;
             })
        .def("set_parameter",
             [](SiteCore& s, int i, double value) {
                 CheckIndex(i, NumParameters(), "parameter");
                 s.values.par[i].value = FiniteValue(value, "a parameter value");
             })
        .def("get_state",
             [](const SiteCore& s, int i) {
                 CheckIndex(i, NumStates(), "state");
                 return s.values.stat[i].value;
             })
        .def("set_state",
             [](SiteCore& s, int i, double value) {
                 CheckIndex(i, NumStates(), "state");
                 s.values.stat[i].value = FiniteValue(value, "an initial state value");
             })
        .def("set_marks",
             [](SiteCore& s, int i, bool hold, bool reset) {
                 // Both marks are set together, so a caller that wants to change one must pass the
                 // current value of the other.
                 CheckIndex(i, NumStates(), "state");
                 s.values.stat[i].HoldConstant = hold;
                 s.values.stat[i].Reset = reset;
             })
        .def_property(
            "residual", [](const SiteCore& s) { return s.values.residual; },
            [](SiteCore& s, double r) { s.values.residual = r; })
        .def("driver_arrays", [](const SiteCore& s) { return DriverArrays(*s.drivers); })
        .def_property_readonly("driver_rows", [](const SiteCore& s) { return s.drivers->Rows(); })
        .def_property_readonly("driver_source",
                               [](const SiteCore& s) { return s.drivers->Source(); })
        .def("with_drivers",
             [](const SiteCore& s, const Doubles& times, const Doubles& values,
                const std::string& source) {
                 // The values are copied and a new series is built, so the original site and its
                 // drivers are left unchanged.
                 auto site = std::make_shared<SiteCore>();
                 site->values = s.values;
                 site->drivers = SeriesOf(times, values, source);
                 return site;
             })
        .def(
            "write_par",
            [](const SiteCore& s, const std::string& path) {
                // The GIL is released for the file write. The method has no Python objects to
                // touch while it is released.
                const py::gil_scoped_release release;
                WriteSiteValues(path, s.values);
            },
            py::arg("path"))
        .def(
            "write_drivers",
            [](const SiteCore& s, const std::string& path) {
                const py::gil_scoped_release release;
                DriverFileWriter writer(path);
                // The table starts as the catalogue's driver table, so each row changes only the
                // values. Series column k goes to the 1-based entry k + 1.
                DriverTable table = TheCatalogue().drive;
                for (std::size_t r = 0; r < s.drivers->Rows(); ++r) {
                    const double* row = s.drivers->Values(r);
                    for (int k = 0; k < s.drivers->NumDrivers(); ++k)
                        table[k + 1].value = row[k];
                    writer.WriteRow(s.drivers->Time(r), table);
                }
                // Close is called only after every row has been written.
                writer.Close();
            },
            py::arg("path"))
        .def(py::pickle(
            [](const SiteCore& s) {
                // The tuple's eight fields are in the same order as the arguments of FromArrays,
                // which the unpickling side relies on.
                const py::tuple drivers = DriverArrays(*s.drivers);
                return py::make_tuple(ParameterValues(s.values), StateValues(s.values.stat),
                                      StateMarks(s.values, &Tstatevariable::HoldConstant),
                                      StateMarks(s.values, &Tstatevariable::Reset),
                                      s.values.residual, drivers[0], drivers[1],
                                      s.drivers->Source());
            },
            [](const py::tuple& t) {
                // Any tuple that does not have exactly eight items is refused before any field is
                // cast.
                if (t.size() != 8) throw std::runtime_error("not the pickled state of a site");
                return FromArrays(t[0].cast<Doubles>(), t[1].cast<Doubles>(), t[2].cast<Flags>(),
                                  t[3].cast<Flags>(), t[4].cast<double>(), t[5].cast<Doubles>(),
                                  t[6].cast<Doubles>(), t[7].cast<std::string>());
            }));

    m.def(
        "read_site_origin",
        [](const std::string& path) -> std::optional<std::string> {
            const SiteDescription site = ReadSiteDescription(path);
            // A description without an origin gives None in Python.
            if (!site.origin) return std::nullopt;
            return FormatIsoDate(*site.origin);
        },
        py::arg("path"), "The date of time 1 in a site description (NAME.site.json), if any.");
    m.def("site_description_path", &SiteDescriptionPathFor, py::arg("path"));
}

}  // namespace tesmo::python
