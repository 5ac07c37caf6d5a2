// Parameter files: the initial value of every state, the value of every parameter and the
// total residual, one fixed-width line each, under a header naming the model and version.
#pragma once

#include <string>
#include <vector>

#include "fileio/paramreader.h"
#include "model/sitevalues.h"
#include "model/types.h"

namespace tesmo {

// Reads the values of a parameter file into the tables given (names, units, symbols and marks
// are left alone). Values are matched to entries by position; the whole file is read and
// checked before anything is stored (see ParseParamFile), so on any error the tables keep their
// values. Raises EInvalidParFile when the header names another model or version than the
// catalogue's or a line is out of place, EInOutError for a missing file, a file that ends early,
// a missing value or a value that is not a number. A residual of 0 reads as 999.
bool ReadParamFile(const std::string& fileName, int numParams, ParameterTable& par, int numStates,
                   statearray& stat, double& residual);

// The same, and `notes` receives the lines whose names or units differ from the tables' without
// showing the line to be out of place (for a warning; their values are taken).
bool ReadParamFile(const std::string& fileName, int numParams, ParameterTable& par, int numStates,
                   statearray& stat, double& residual, std::vector<ParamFileNote>& notes);

// Writes the tables to a parameter file. The text goes to a temporary file in the same folder
// which then replaces the target, so a failed write leaves the previous file whole.
void WriteParamFile(const std::string& fileName, int numParams, const ParameterTable& par,
                    int numStates, const statearray& stat, double residual);

// The site values of a parameter file: every state and parameter of the catalogue, and the
// residual; no state marked. Raises as ReadParamFile, and then returns nothing. `notes`, when
// given, receives the lines whose names or units differ (see above).
SiteValues ReadSiteValues(const std::string& fileName, std::vector<ParamFileNote>* notes = nullptr);

// Writes site values as a parameter file, as WriteParamFile.
void WriteSiteValues(const std::string& fileName, const SiteValues& site);

}  // namespace tesmo
