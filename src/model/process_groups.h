// The groups of the model's equations. ProcessCalcs evaluates them in the order declared here,
// each over the working copies and the process values of the groups before it; the discrete
// daily update follows when the caller asks for it.
#pragma once

#include "model/kept_terms.h"
#include "model/quantities.h"
#include "model/types.h"

namespace tesmo {

struct EvalContext;

// Mean air temperature, wood totals, leaf area and C:N ratios; soil water, canopy water
// conductance, evapotranspiration, drainage and discharge; dissolved, sorbed and leached
// ammonium and nitrate; deposition and leaching totals; day length.
void BasicQuantitiesAndWater(const Inputs& v, Processes& p, KeptTerms& kept);

// Canopy conductance, photosynthesis and its isotopic signature, supportable sapwood, growing
// seasons, allocation, and the growth of the plant pools out of the labile pools.
void CanopyAndGrowth(const Inputs& v, Processes& p, KeptTerms& kept);

// Growth and maintenance respiration, respiratory translocation, nitrogen uptake, its cost, and
// fixation with its respiration.
void RespirationAndUptake(const Inputs& v, Processes& p, KeptTerms& kept);

// Litter seasons, drought and senescence litter (computed or prescribed), the nitrogen that goes
// with it or back to the labile pool, and the litter totals.
void LitterfallAndTranslocation(const Inputs& v, Processes& p, KeptTerms& kept);

// Litter quality split, soil rate factor, soil carbon fluxes and respiration, mineralization,
// immobilization, nitrification, and the ecosystem totals, ratios and daily summaries.
void SoilAndTotals(const Inputs& v, Processes& p, KeptTerms& kept);

// The once-per-discrete-step update of the day counter, degree days, end-of-season leaf area,
// senescence days, snowpack and root-zone water and the cumulative totals that the integrator
// does not carry. Sets the rain, snow, interception and snowmelt processes and
// ctx.YearRollover, writes into `states`, and uses `d` as scratch for its increments.
void DiscreteUpdate(EvalContext& ctx, statearray& states, double time, Inputs& v, Processes& p,
                    Derivatives& d);

}  // namespace tesmo
