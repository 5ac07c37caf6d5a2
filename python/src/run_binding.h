// Runs from Python: one run of a site, an ensemble of members on the core's thread pool, and
// the plain in-memory run in C++ that the benchmark compares a Python call with. The GIL is
// released while the model runs.
#pragma once

#include <pybind11/pybind11.h>

namespace tesmo::python {

void RegisterRuns(pybind11::module_& m);

}  // namespace tesmo::python
