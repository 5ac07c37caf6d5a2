// Opening the output file of a run. The run holds an advisory lock (flock) on the file for as
// long as it stays open, so that a second run on the same file is refused at once rather than
// leaving a splice of both runs' rows; and a run that appends refuses a file whose last row is
// incomplete (left by a full disk or a killed run), since its first row would be joined to the
// fragment and the file could no longer be read.
#pragma once

#include <string>

namespace tesmo {

class TextFile;

// Opens `path` into `f` for a run's rows: with `append` the existing file at its end, otherwise
// a new or emptied file. A regular file is locked before anything is checked or emptied, so a
// refused run leaves the other run's file as it is. Raises EInOutError located at `path`:
//  - kOutputInUse when another run (of this or another process) holds the file;
//  - kOutputEndsInsideRow (with the line of the fragment) when appending to a file whose last
//    line has no line end;
//  - kOutputFolderMissing + the folder when the file's folder does not exist;
//  - the system's texts otherwise ("File not found" when appending to a missing file, "Access
//    denied", ...).
// Files other than regular ones (/dev/null, a pipe) are opened without either check.
void OpenRunOutput(TextFile& f, const std::string& path, bool append);

inline constexpr const char* kOutputInUse = "The output file is in use by another run";
inline constexpr const char* kOutputEndsInsideRow =
    "The output file ends inside a row, so appending would join the new rows to it; remove the "
    "incomplete last line or write a new file";
inline constexpr const char* kOutputFolderMissing = "The output file's folder does not exist: ";

}  // namespace tesmo
