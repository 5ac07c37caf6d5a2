// Run options given by keyword from Python, checked exactly as tesmo-cli checks its options
// (the same code, cli::ApplyRunArgs), with the messages naming the keyword instead of the
// command-line option: "time_step: '0' must be greater than 0".
#pragma once

#include <map>
#include <string>
#include <vector>

#include "model/types.h"
#include "run/runsettings.h"

namespace tesmo::python {

// The options as texts by keyword (start, stop, time_step, discrete_step, output_step,
// output_offset, initial_drive_time, repeat_drivers_every, reset_every, steady_percent,
// steady_every), the flags (end_only, use_run_time) and the state symbols to hold and reset.
struct RunOptionTexts {
    std::map<std::string, std::string> values;
    bool endOnly = false;
    bool useRunTime = false;
    std::vector<std::string> hold;
    std::vector<std::string> reset;
};

// The run settings, and the hold and reset marks on `marks` (left as they are
// otherwise). Throws OptionError for a value the run cannot use or an unknown keyword.
RunSettings MakeRunSettings(const RunOptionTexts& options, statearray& marks);

// A message of the command line with its options' names replaced by the keywords.
std::string KeywordMessage(const std::string& text);

}  // namespace tesmo::python
