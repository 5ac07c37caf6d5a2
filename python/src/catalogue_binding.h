// The static catalogue, the output columns and output files, as plain Python values that
// tesmo/catalogue.py turns into frames.
#pragma once

#include <pybind11/pybind11.h>

namespace tesmo::python {

void RegisterCatalogue(pybind11::module_& m);

}  // namespace tesmo::python
