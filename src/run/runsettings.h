// What a run does with a site: from when to when, and with which run and output options.
#pragma once

#include "run/balancecheck.h"
#include "run/runoptions.h"

namespace tesmo {

struct RunSettings {
    double StartTime = 0.0;
    double StopTime = 0.0;
    TRunOptions RunOptions;
    // The carbon, nitrogen and water balance kept beside the run (see run/balance.h).
    BalanceCheck Balance;
};

}  // namespace tesmo
