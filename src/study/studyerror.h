// The error of the studies' inputs: a free parameter or design that cannot be used, a file of
// free parameters that cannot be read, options that do not fit together. Where the input came
// from a file, the exception carries the file, line and field like every other file error.
#pragma once

#include "model/exceptions.h"

namespace tesmo {

class EStudyError : public Exception {
  public:
    using Exception::Exception;
};

}  // namespace tesmo
