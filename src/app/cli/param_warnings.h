// Warnings about a parameter file whose names or units differ from the catalogue's, though not
// in a way that shows a line to be out of place: the run goes on with the values taken by
// their position, and the user sees which lines to look at.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "fileio/paramreader.h"

namespace tesmo::cli {

// Writes nothing when there are no notes; otherwise at most kShownParamNotes lines, one per
// note, then how many more there are and that values go by position.
void WriteParamFileWarnings(std::ostream& err, const std::string& fileName,
                            const std::vector<ParamFileNote>& notes);

inline constexpr std::size_t kShownParamNotes = 10;

}  // namespace tesmo::cli
