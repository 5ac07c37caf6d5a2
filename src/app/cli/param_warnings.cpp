/*
 * Prints a capped list of parameter-file notes to the error stream, each prefixed with the program
 * and file name.
 */
#include "param_warnings.h"

namespace tesmo::cli {

void WriteParamFileWarnings(std::ostream& err, const std::string& fileName,
                            const std::vector<ParamFileNote>& notes) {
    if (notes.empty()) return;
    const std::string prefix = "tesmo-cli: warning: " + fileName;
    for (std::size_t k = 0; k < notes.size() && k < kShownParamNotes; ++k)
        err << prefix << ", " << DescribeParamFileNote(notes[k]) << '\n';
    // With 13 notes, 10 lines are printed and then "3 more lines differ".
    if (notes.size() > kShownParamNotes) {
        err << prefix << ": " << notes.size() - kShownParamNotes << " more lines differ\n";
    }
    err << prefix << ": the values are taken by their position in the file\n";
}

}  // namespace tesmo::cli
