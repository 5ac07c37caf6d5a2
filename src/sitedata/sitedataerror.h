// Errors in site data: every reader says which file, line and field (column) a problem is in,
// beside what is wrong, through the core's located exception.
#pragma once

#include <string>
#include <string_view>

#include "model/exceptions.h"

namespace tesmo {

// A site-data file that cannot be used: a value, a column or the layout is wrong.
class ESiteDataError : public Exception {
  public:
    using Exception::Exception;
};

// Throws ESiteDataError with `message`, located at `file`, `line` (0: the whole file) and
// `field` (0: the whole line).
[[noreturn]] void FailAt(const std::string& file, long line, int field, const std::string& message);

// The whole content of a file, as read; EInOutError with the system's text ("File not found",
// ...) naming the file when it cannot be read.
std::string ReadWholeFile(const std::string& path);

// The last path component, for naming a file in a record without the folders of one machine.
std::string FileNameOf(const std::string& path);

}  // namespace tesmo
