// Failures of the core as Python exceptions. The C++ side only describes a failure (its kind,
// its full text and the parts: bare message, file, line, field, run context, evaluation time);
// tesmo/errors.py chooses the class and builds the exception, so that both a failure thrown by
// a reader and one a run hands back arrive as the same Python exception.
#pragma once

#include <pybind11/pybind11.h>

#include <exception>
#include <stdexcept>

namespace tesmo::python {

// A run option the run cannot use; the text names the keyword and says why.
class OptionError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// kind: "file" (a file could not be used), "missing" (it does not exist), "model" (a
// floating-point fault or an integrator failure in a run), "option", "symbol" (no such driver,
// state, process or parameter), "memory", "error" (anything else).
pybind11::dict DescribeFailure(std::exception_ptr failure);

// The Python exception (tesmo.errors) for a failure; needs the GIL.
pybind11::object MakeException(std::exception_ptr failure);

// Lets tesmo::Exception and OptionError thrown by any binding reach Python as the classes of
// tesmo.errors.
void RegisterErrorTranslation(pybind11::module_& m);

}  // namespace tesmo::python
