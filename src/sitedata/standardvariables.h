// The PEcAn standard variables (the names and units of PEcAn's standard_vars table, which the
// field's ensemble and benchmarking tools read) that the model's output gives, and how each is
// made from the output's columns: the sum of the terms, divided by an exactly representable
// factor in one double-precision division, so that each value is the correctly rounded
// quotient. Per day becomes per second by 86400; grams become kilograms by 1000.
#pragma once

#include <string_view>
#include <utility>
#include <vector>

namespace tesmo {

struct StandardVariable {
    std::string_view name;  // PEcAn's variable name
    std::string_view longName;
    std::string_view units;         // PEcAn's units
    std::string_view standardName;  // CF standard name, empty where none applies
    std::vector<std::pair<std::string_view, double>> terms;  // output symbol, +1 or -1
    double divisor;
    std::string_view comment;  // how it is made, in words
};

const std::vector<StandardVariable>& StandardVariables();

}  // namespace tesmo
