/*
 * Exposes the static model catalogue, the output column list and the reading of output files to
 * Python as plain tuples and numpy arrays. RegisterCatalogue sets the model name, version and time
 * unit as module attributes and registers three functions that build these values.
 */
#include "catalogue_binding.h"

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <string>
#include <vector>

#include "fileio/outputsink.h"
#include "model/catalogue.h"
#include "model/symbols.h"
#include "sitedata/outputreader.h"

namespace py = pybind11;

namespace tesmo::python {

namespace {

// (kind, index, symbol, name, units, process) for every entry, in table order: drivers,
// states, the state derivatives, the named processes, parameters with their owning process.
py::list CatalogueEntries() {
    const Catalogue& c = TheCatalogue();
    const TModelDef& def = c.ModelDef;
    py::list rows;
    const auto add = [&](const char* kind, int index, const auto& e, std::string_view owner) {
        rows.append(py::make_tuple(kind, index, std::string(e.symbol), std::string(e.name),
                                   std::string(e.units), std::string(owner)));
    };
    // The catalogue tables are 1-based, so every loop runs from 1 up to its count.
    for (int i = 1; i <= def.NumDrivers; ++i)
        add("driver", i, c.drive[i], "");
    for (int i = 1; i <= def.NumStates; ++i)
        add("state", i, c.stat[i], "");
    // Processes 1..NumStates are the state derivatives; the processes after them are the named
    // ones.
    for (int i = 1; i <= def.NumProcesses; ++i)
        add(i <= def.NumStates ? "derivative" : "process", i, c.proc[i], "");
    // Sized NumParameters + 1 for 1-based indexing; a parameter that no process claims keeps an
    // empty owner.
    std::vector<std::string_view> owners(static_cast<std::size_t>(def.NumParameters) + 1);
    for (int p = def.NumStates + 1; p <= def.NumProcesses; ++p) {
        // Each named process p owns NumParams consecutive parameters, the first at index
        // ParCount(p) + 1.
        for (int j = 0; j < c.proc[p].NumParams; ++j)
            owners[static_cast<std::size_t>(ParCount(p) + 1 + j)] = c.proc[p].symbol;
    }
    for (int i = 1; i <= def.NumParameters; ++i)
        add("parameter", i, c.par[i], owners[static_cast<std::size_t>(i)]);
    return rows;
}

// (symbol, name, units) of every column of an output row after the time.
py::list OutputColumnList() {
    py::list out;
    const auto columns = OutputColumns();
    // Starts at 1 to skip column 0, the time.
    for (std::size_t k = 1; k < columns.size(); ++k) {
        out.append(py::make_tuple(std::string(columns[k].symbol), std::string(columns[k].name),
                                  std::string(columns[k].units)));
    }
    return out;
}

// An output file's rows as (times, values of shape (columns, rows)).
py::tuple ReadOutput(const std::string& path) {
    const auto width = OutputColumns().size() - 1;
    std::vector<double> times;
    std::vector<double> rows;  // row after row
    {
        // The GIL is released while the file is read, because the callback touches only these C++
        // vectors.
        const py::gil_scoped_release release;
        ReadOutputRows(path, [&](double time, const double* values) {
            times.push_back(time);
            rows.insert(rows.end(), values, values + width);
        });
    }
    const auto n = static_cast<py::ssize_t>(times.size());
    // Transposes the row-major buffer: the value of column k in row r sits at rows[r * width + k]
    // and goes to v(k, r), so each array row is one output column.
    py::array_t<double> values({static_cast<py::ssize_t>(width), n});
    auto v = values.mutable_unchecked<2>();
    for (py::ssize_t r = 0; r < n; ++r) {
        for (std::size_t k = 0; k < width; ++k)
            v(static_cast<py::ssize_t>(k), r) = rows[static_cast<std::size_t>(r) * width + k];
    }
    // This array_t constructor copies the times, so the local vector may go out of scope.
    return py::make_tuple(py::array_t<double>(n, times.data()), values);
}

}  // namespace

void RegisterCatalogue(py::module_& m) {
    const TModelDef& def = TheCatalogue().ModelDef;
    m.attr("MODEL_NAME") = def.ModelName;
    m.attr("MODEL_VERSION") = def.Version;
    m.attr("TIME_UNIT") = def.TimeUnit;
    m.def("catalogue_entries", &CatalogueEntries);
    m.def("output_columns", &OutputColumnList);
    m.def("read_output", &ReadOutput, py::arg("path"));
}

}  // namespace tesmo::python
