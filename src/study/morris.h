// Morris elementary effects (Morris 1991, with mu* of Campolongo, Cariboni and Saltelli 2007):
// a screening of which parameters matter, at r (d + 1) runs.
//
// A trajectory starts at a random point of the grid {0, 1/(p-1), ..., 1}^d and moves one
// parameter at a time, in random order, by delta = p / (2 (p - 1)) (2/3 for p = 4 levels) up or
// down. The elementary effect of parameter i is the change of the output over the step of i
// divided by the step, in the unit cube: for an output that is linear in a parameter, it is the
// coefficient times the parameter's range. Over r trajectories:
//   mu    = mean of the effects (signed: effects of both signs can cancel),
//   mu*   = mean of their absolute values (the measure of importance),
//   sigma = their standard deviation (n - 1): non-linearity or interactions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "study/matrix.h"
#include "study/samplestats.h"

namespace tesmo {

struct MorrisDesign {
    std::size_t parameters = 0;
    std::size_t trajectories = 0;
    int levels = 4;
    double delta = 0.0;
    // trajectories * (parameters + 1) rows; trajectory t is rows t (d+1) .. t (d+1) + d.
    Matrix unit;
    // The parameter that changes from row t (d+1) + s to the next, at index t d + s.
    std::vector<std::size_t> factor;

    std::size_t Runs() const { return unit.Rows(); }
};

// r trajectories over d parameters with `levels` (an even number, at least 2) grid levels.
MorrisDesign MorrisSample(std::size_t parameters, std::size_t trajectories, std::uint64_t seed,
                          int levels = 4);

struct MorrisIndex {
    double mu = 0.0;
    Estimate muStar;  // with its bootstrap interval
    double sigma = 0.0;
    std::size_t effects = 0;  // effects used: steps whose two outputs were both finite
};

// The indices of every output (a column of `outputs`, one row per run of the design) for every
// parameter: result[output][parameter]. An output that is not finite (a failed run) leaves out
// the effects of the steps it takes part in.
std::vector<std::vector<MorrisIndex>> AnalyseMorris(const MorrisDesign& design,
                                                    const Matrix& outputs,
                                                    const BootstrapOptions& bootstrap = {});

}  // namespace tesmo
