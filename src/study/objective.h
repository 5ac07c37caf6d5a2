// The function a calibration minimises: parameter values (in the order of the parameter space)
// to a value, normally a negative log-likelihood. It may be called from several threads at once.
// A call that throws or returns a value that is not finite counts as a failed run: it is
// counted and scores +infinity, and never stops the study.
#pragma once

#include <functional>
#include <vector>

namespace tesmo {

using Objective = std::function<double(const std::vector<double>& values)>;

// f(values), or +infinity when it throws or is not finite; `failed` tells which.
double EvaluateGuarded(const Objective& f, const std::vector<double>& values, bool& failed);

}  // namespace tesmo
