// SHA-256 of a byte string, as lowercase hex: golden outputs are kept as digests so that the
// repository holds 64 characters per case instead of megabytes of output text.
#pragma once

#include <string>
#include <string_view>

namespace tesmo::testing {

std::string Sha256Hex(std::string_view bytes);

}  // namespace tesmo::testing
