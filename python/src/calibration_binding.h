// A calibration from Python: the core's Calibrate over a site and observations (files or
// tables from frames), with progress and Ctrl-C seen on the calling thread while the fit runs
// on threads of its own.
#pragma once

#include <pybind11/pybind11.h>

namespace tesmo::python {

void RegisterCalibration(pybind11::module_& m);

}  // namespace tesmo::python
