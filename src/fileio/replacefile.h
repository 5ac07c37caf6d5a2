// Writing a whole file so that a failure never costs the user the file that was there before:
// the text goes to a scratch file in the same folder, which then replaces the target in one
// rename.
#pragma once

#include <string>
#include <string_view>

namespace tesmo {

// Replaces (or creates) `path` with `text`. A symbolic link is followed, so the file it points
// to is replaced and the link stays. The permissions of an existing file are kept. On failure
// the previous file is untouched, the scratch file is removed and EInOutError names `path`.
void ReplaceFileText(const std::string& path, std::string_view text);

}  // namespace tesmo
