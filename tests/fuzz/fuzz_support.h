// What the fuzz targets share: the readers take file names, so each input is written to a
// scratch file of this process first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tesmo::fuzz {

// The name of a file in this process's scratch folder (made on first use under TMPDIR, or
// /tmp, and removed when the process ends).
std::string ScratchPath(const char* name);

// Writes the bytes to ScratchPath(name) and returns that name.
std::string WriteScratch(const uint8_t* data, std::size_t size, const char* name = "input");

// The whole content of a file.
std::string ReadWhole(const std::string& path);

// Ends the process with a message when a property of the readers does not hold, so that
// libFuzzer keeps the input that showed it.
[[noreturn]] void Violated(const char* what);

}  // namespace tesmo::fuzz
