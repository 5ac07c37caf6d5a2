// Reading a parameter file into plain values, with the checks that keep a damaged file from
// becoming wrong numbers: the file must hold every line up to the residual, each line must hold
// its value, and a line that carries the name of the entry one or two lines away (a line
// deleted, doubled or moved) is refused. Other differences of names or units are noted and
// the values are matched by position, since a file from a catalogue that names things
// differently may rely on that.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "model/types.h"

namespace tesmo {

// A line whose name or units differ from the catalogue's, though not in a way that shows the
// line to be out of place.
struct ParamFileNote {
    long line = 0;         // 1-based line of the file
    bool units = false;    // the units differ (otherwise the name)
    std::string expected;  // the catalogue's text as the file would hold it (cut to 25)
    std::string found;     // the file's text, without surrounding blanks
};

// "line 12: name 'leaf C', expected 'C: foliar'".
std::string DescribeParamFileNote(const ParamFileNote& note);

struct ParamFileValues {
    std::vector<double> states;  // state 1 first
    std::vector<double> params;  // parameter 1 first
    double residual = 0.0;       // as written; a 0 is turned into 999 by the caller
    std::vector<ParamFileNote> notes;
};

// Reads the whole file before anything is stored, so a file refused half way changes nothing.
// The names and units expected come from `stat` and `par` (entries 1..numStates and
// 1..numParams, in the order of the lines). Raises:
//  - EInOutError for a file that cannot be read, "File ends early" (file, first missing line),
//    "Missing value" and "Invalid numeric input" (file, line, field 1);
//  - EInvalidParFile when the header names another model or version (line 1), or for a line
//    out of place: "expected 'X' at line N, found 'Y'; ..." (file, line N).
ParamFileValues ParseParamFile(const std::string& fileName, std::string_view modelName,
                               std::string_view version, int numParams, const ParameterTable& par,
                               int numStates, const statearray& stat);

}  // namespace tesmo
