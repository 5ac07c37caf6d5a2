// Parameter files: the initial value of every state, the value of every parameter and the
// total residual, one fixed-width line each, under a header naming the model and version.
#pragma once

#include <string>

#include "model/types.h"

namespace tesmo {

class Model;

// Reads the values of a parameter file into the tables given (names, units and symbols are
// left alone). Clears m.ParamsModified first. Raises EInvalidParFile when the header names
// another model or version, EInOutError for a missing file or a value that is not a number
// (values of earlier lines are then already stored). A residual of 0 reads as 999.
bool ReadParamFile(Model& m, const std::string& fileName, int numParams, ParameterTable& par,
                   int numStates, statearray& stat, double& residual);

// Writes the tables to a parameter file. The text goes to a temporary file in the same folder
// which then replaces the target, so a failed write leaves the previous file whole. Clears
// m.ParamsModified on success.
void WriteParamFile(Model& m, const std::string& fileName, int numParams, const ParameterTable& par,
                    int numStates, const statearray& stat, double residual);

}  // namespace tesmo
