/*
 * Implements the scratch folder and the whole-file helpers. TempDir keeps the first random name
 * under the system temporary folder that it actually creates, and its destructor deletes the whole
 * tree. The byte helpers use binary mode, so CR LF pairs reach SplitCrlf unchanged.
 */
#include "support/test_support.h"

#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace tesmo::testing {

TempDir::TempDir() {
    std::random_device rd;
    const auto base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        auto candidate = base / ("tesmo-test-" + std::to_string(rd()));
        // create_directory returns false when the name already exists, so a clash makes the loop
        // try another number. After 100 clashes it throws.
        if (std::filesystem::create_directory(candidate)) {
            path_ = candidate;
            return;
        }
    }
    throw std::runtime_error("cannot create a temporary folder");
}

TempDir::~TempDir() {
    // The error_code overload reports failures in ec instead of throwing, which keeps the
    // destructor from throwing.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::vector<std::string> SplitCrlf(const std::string& bytes) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        const auto end = bytes.find("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(bytes.substr(start));
            break;
        }
        lines.push_back(bytes.substr(start, end - start));
        // For "a\r\nb\r\n" this gives "a", then "b", and then start equals the size, so the loop
        // ends without adding an empty element.
        start = end + 2;
    }
    return lines;
}

}  // namespace tesmo::testing
