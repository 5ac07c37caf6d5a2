// What a run does with a site: from when to when, and with which run and output options.
#pragma once

#include "run/runoptions.h"

namespace tesmo {

struct RunSpec {
    double StartTime = 0.0;
    double StopTime = 0.0;
    TRunOptions RunOptions;
};

}  // namespace tesmo
