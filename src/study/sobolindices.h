// Variance-based sensitivity: Sobol first-order and total indices from Saltelli sampling
// (Saltelli et al. 2010, "Variance based sensitivity analysis of model output. Design and
// estimator for the total sensitivity index", Comput. Phys. Commun. 181, 259-270).
//
// Two independent N x d samples A and B (the two halves of N points of a 2d-dimensional Sobol
// sequence) and, for each parameter i, A_B^i: A with column i taken from B. That is N (d + 2)
// runs. With f_A, f_B, f_ABi the outputs and V the variance of the 2N outputs of A and B:
//   first order, Saltelli 2010:  S_i  = mean(f_B (f_ABi - f_A)) / V
//   first order, Jansen 1999:    S_i  = 1 - mean((f_B - f_ABi)^2) / (2 V)
//   total, Jansen 1999:          ST_i = mean((f_A - f_ABi)^2) / (2 V)
// Saltelli 2010 (Table 2 and its tests) found the first the better first-order and Jansen's the
// better total estimator; both first-order forms are given. Intervals: bootstrap over the N base
// samples.
#pragma once

#include <cstddef>
#include <vector>

#include "study/designs.h"
#include "study/matrix.h"
#include "study/samplestats.h"

namespace tesmo {

struct SaltelliDesign {
    std::size_t parameters = 0;
    std::size_t baseSamples = 0;  // N
    // N (d + 2) rows, grouped by base sample i: A_i, A_B^1_i, ..., A_B^d_i, B_i. Keeping each
    // group together means a streaming evaluation finishes whole groups early.
    Matrix unit;

    std::size_t Runs() const { return unit.Rows(); }
    std::size_t RowA(std::size_t i) const { return i * (parameters + 2); }
    std::size_t RowAB(std::size_t i, std::size_t j) const { return i * (parameters + 2) + 1 + j; }
    std::size_t RowB(std::size_t i) const { return i * (parameters + 2) + parameters + 1; }
};

// N base samples (a power of two keeps the Sobol net balanced) over d parameters; the Sobol
// points are scrambled unless `sobol` says otherwise.
SaltelliDesign SaltelliSample(std::size_t parameters, std::size_t baseSamples,
                              const SobolOptions& sobol = {});

struct SobolIndex {
    Estimate firstOrder;        // Saltelli 2010
    Estimate firstOrderJansen;  // Jansen 1999
    Estimate total;             // Jansen 1999
};

struct SobolOutput {
    double variance = 0.0;     // V
    std::size_t samples = 0;   // base samples used
    std::size_t excluded = 0;  // base samples left out because one of their runs failed
    std::vector<SobolIndex> parameters;
};

// The indices of every output (a column of `outputs`, one row per run of the design). A base
// sample any of whose d + 2 outputs is not finite (a failed run) is left out of that output's
// estimates. An output of zero variance gives NaN indices.
std::vector<SobolOutput> AnalyseSobol(const SaltelliDesign& design, const Matrix& outputs,
                                      const BootstrapOptions& bootstrap = {});

}  // namespace tesmo
