// A seam for tests of what watches a run: a hook called after every step with the state table,
// which it may change as no equation would, e.g. to slip in mass that no flux accounts for and
// see the balance check find it on its day.
#pragma once

#include "run/runmodel.h"

namespace tesmo {

class StepHook {
  public:
    virtual ~StepHook() = default;
    // After the step that reached run time `reached` was written and reported, before the
    // special-run options act on it.
    virtual void AfterStep(double reached, statearray& states) = 0;
};

// RunModel, calling `hook` after every step; nullptr makes it RunModel.
RunResult RunModelWithHook(const SiteValues& site, const RunSettings& runSettings,
                           const DriverSeries& drivers, OutputSink& sink, RunFeedback* feedback,
                           StepHook* hook);

}  // namespace tesmo
