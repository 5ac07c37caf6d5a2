// tesmo._tesmo: the model's core for the Python package `tesmo`, which wraps it in pandas.
#include <pybind11/pybind11.h>

#include "calibration_binding.h"
#include "catalogue_binding.h"
#include "errors.h"
#include "run_binding.h"
#include "site_core.h"
#include "spinup_binding.h"

PYBIND11_MODULE(_tesmo, m) {
    m.doc() = "The core of the Tesmo forest model; use the package `tesmo`.";
    tesmo::python::RegisterErrorTranslation(m);
    tesmo::python::RegisterCatalogue(m);
    tesmo::python::RegisterSite(m);
    tesmo::python::RegisterRuns(m);
    tesmo::python::RegisterSpinup(m);
    tesmo::python::RegisterCalibration(m);
}
