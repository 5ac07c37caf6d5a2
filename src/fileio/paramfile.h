// Parameter files: the initial value of every state, the value of every parameter and the
// total residual, one fixed-width line each, under a header naming the model and version.
#pragma once

#include <string>

#include "model/sitevalues.h"
#include "model/types.h"

namespace tesmo {

// Reads the values of a parameter file into the tables given (names, units, symbols and marks
// are left alone). Raises EInvalidParFile when the header names another model or version than
// the catalogue's, EInOutError for a missing file or a value that is not a number (values of
// earlier lines are then already stored). A residual of 0 reads as 999.
bool ReadParamFile(const std::string& fileName, int numParams, ParameterTable& par, int numStates,
                   statearray& stat, double& residual);

// Writes the tables to a parameter file. The text goes to a temporary file in the same folder
// which then replaces the target, so a failed write leaves the previous file whole.
void WriteParamFile(const std::string& fileName, int numParams, const ParameterTable& par,
                    int numStates, const statearray& stat, double residual);

// The site values of a parameter file: every state and parameter of the catalogue, and the
// residual; no state marked. Raises as ReadParamFile, and then returns nothing.
SiteValues ReadSiteValues(const std::string& fileName);

// Writes site values as a parameter file, as WriteParamFile.
void WriteSiteValues(const std::string& fileName, const SiteValues& site);

}  // namespace tesmo
