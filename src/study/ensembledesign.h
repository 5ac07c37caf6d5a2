// The members of an ensemble: which parameters and initial states they set, and to what, one
// row per member. From a design file, or sampled from free parameters.
//
// A design file is CSV: a header row of parameter or state symbols, then one row per member
// with a value for every column (CR LF, LF or CR; blank lines skipped; "." decimals). A state's
// column sets its initial value.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "study/designs.h"
#include "study/ensemble.h"
#include "study/freeparams.h"
#include "study/matrix.h"

namespace tesmo {

struct EnsembleDesign {
    std::vector<MemberTarget> targets;  // one per column
    Matrix values;                      // one row per member

    std::size_t Members() const { return values.Rows(); }
};

// Errors name the file, line and field: a symbol that is neither a parameter nor a state, a
// column given twice, a row with a missing, extra or unreadable value, a file without members.
EnsembleDesign ReadDesignFile(const std::string& path);
EnsembleDesign ParseDesignText(std::string_view text, const std::string& name);

// n members of a design of `kind` over the free parameters (parameters or states), from `seed`.
EnsembleDesign SampleDesign(const ParameterSpace& space, DesignKind kind, std::size_t n,
                            std::uint64_t seed);

// The targets of the free parameters of a space; EStudyError for a symbol that is neither.
std::vector<MemberTarget> TargetsOf(const ParameterSpace& space);

}  // namespace tesmo
