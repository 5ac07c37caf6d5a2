// The work of the sensitivity window, on the worker thread: a Morris screening of the chosen
// parameters for the chosen outputs, the members on the core's thread pool. It takes only
// copies of what the window and the session hold, so it never touches either.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "model/sitevalues.h"
#include "run/runsettings.h"
#include "study/ensemble.h"
#include "study/freeparams.h"
#include "study/sensitivityruns.h"

namespace tesmo {

class JobFeedback;

struct SensitivityInputs {
    SiteValues site;
    RunSettings runSettings;
    std::string driverFile;
    ParameterSpace space;
    std::vector<EnsembleOutput> outputs;
    SensitivityOptions options;
    int jobs = 0;  // threads; 0: one per processor
};

// What the window shows of a finished screening.
struct SensitivityOutcome {
    std::vector<EnsembleOutput> outputs;  // one per table
    std::vector<IndexTable> tables;       // none when cancelled
    std::vector<RowFailure> failures;
    ExecuteSummary summary;
    std::size_t runs = 0;
    int threads = 1;
    double seconds = 0.0;
};

// Reads the driver file, plans and runs the screening, and reports "N of M runs" with the time
// left through `feedback`, whose cancel flag stops it (the outcome then says cancelled and
// holds no tables). Input errors (drivers, parameters, options) are raised before any run.
SensitivityOutcome RunSensitivityJob(const SensitivityInputs& in, JobFeedback& feedback);

// "about 3 min 20 s left": the time left at the pace so far, rounded for reading.
std::string TimeLeftText(double seconds);

}  // namespace tesmo
