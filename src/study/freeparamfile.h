// Free parameters as text: the file of lines `SYMBOL LOWER UPPER` that the calibration, ensemble
// and sensitivity commands share, and the `SYMBOL=LOWER:UPPER` form of a command-line option.
//
// The file: fields are separated by blanks or tabs; "#" starts a comment that runs to the end of
// the line; blank lines are skipped. A line may go on with a distribution, `uniform` (the
// default) or `normal MEAN SD` (a normal truncated to the bounds). Numbers are read like every
// number in a data file ("." decimals, optional exponent). Errors are EStudyError located at the
// file, line and field ("Invalid numeric input", "Missing value", "Extra value", bounds in the
// wrong order, a symbol given twice, a symbol the caller does not know).
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "study/freeparams.h"

namespace tesmo {

// Says whether a symbol may be a free parameter: the empty string when it may, otherwise the
// message to show (e.g. "Unknown parameter symbol"). An empty function accepts every symbol.
using SymbolCheck = std::function<std::string(std::string_view symbol)>;

ParameterSpace ReadFreeParameterFile(const std::string& path, const SymbolCheck& check = {});

// The same from text already read; `source` names it in errors.
ParameterSpace ParseFreeParameterText(std::string_view text, const std::string& source,
                                      const SymbolCheck& check = {});

// "mF=10:50": one uniform free parameter. Errors are EStudyError naming the text.
FreeParameter ParseFreeParameterOption(std::string_view text, const SymbolCheck& check = {});

// The file text of a parameter space (LF line ends; the reader takes any), so that bounds chosen
// in a window can be saved and used by the commands.
std::string FormatFreeParameterText(const ParameterSpace& space);

}  // namespace tesmo
