// The spin-up from Python: the core's RunSpinup over a site, with Ctrl-C after the cycle in
// progress.
#pragma once

#include <pybind11/pybind11.h>

namespace tesmo::python {

void RegisterSpinup(pybind11::module_& m);

}  // namespace tesmo::python
