// The values of one site as the Python package holds them: the parameter table, the initial
// states with their hold and reset marks, the residual, and the driver series, which is
// immutable and shared by every copy of the site and every run.
#pragma once

#include <pybind11/pybind11.h>

#include <memory>

#include "fileio/driverseries.h"
#include "model/sitevalues.h"

namespace tesmo::python {

struct SiteCore {
    SiteValues values;
    std::shared_ptr<const DriverSeries> drivers;
};

void RegisterSite(pybind11::module_& m);

}  // namespace tesmo::python
