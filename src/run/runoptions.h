// The run and output options. One current record lives in the model object; the run and the
// discrete update read it directly.
#pragma once

#include <cstdint>

namespace tesmo {

struct TRunOptions {
    bool NormalRun = true;      // false: special run, the next three options may be on
    double TimeStep = 1.0;      // length of one run step (days)
    double DiscreteStep = 1.0;  // period of the discrete update
    bool RepeatDrivers = false;
    int32_t RepeatDriveTime = 0;  // drive time after which the drivers start again
    bool ResetStates = false;
    int32_t ResetStateTime = 0;  // period of the reset of the states marked Reset
    bool RunToSS = false;
    double SSCriteria = 0.0;  // steady-state criterion as a fraction (shown in percent)
    int32_t SSTime = 0;       // period of the steady-state check
    double OutputStep = 1.0;
    double OutputOffset = 0.0;  // run time from which rows are written
    bool OutputEndOnly = false;
    bool AppendOutput = false;
    bool UseRunTime = true;        // the drive time follows the run time
    int32_t InitialDriveTime = 1;  // drive time at the start, and where repeated drivers return
};

}  // namespace tesmo
