/*
 * Fuzz targets keep scratch files in one folder. mkdtemp makes it under TMPDIR, or under /tmp when
 * that is unset or empty, on the first ScratchPath call, and it is removed with its contents when
 * the process exits. WriteScratch overwrites a named file there for each input. Violated reports a
 * broken property and aborts, so the fuzzer records a crash.
 */
#include "fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace tesmo::fuzz {

namespace {

class ScratchFolder {
  public:
    ScratchFolder() {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/tesmo-fuzz-XXXXXX";
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("no scratch folder");
        path_ = pattern;
    }
    ~ScratchFolder() {
        // Removal errors are only collected, so the destructor does not throw at exit.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& Path() const { return path_; }

  private:
    std::filesystem::path path_;
};

}  // namespace

std::string ScratchPath(const char* name) {
    // A function-local static: made once, on first use, and destroyed at exit.
    static const ScratchFolder folder;
    return (folder.Path() / name).string();
}

std::string WriteScratch(const uint8_t* data, std::size_t size, const char* name) {
    const std::string path = ScratchPath(name);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    // A failure to open, to write every byte or to close raises the same error.
    if (!f || std::fwrite(data, 1, size, f) != size || std::fclose(f) != 0)
        throw std::runtime_error("cannot write the scratch file");
    return path;
}

std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void Violated(const char* what) {
    std::fprintf(stderr, "property violated: %s\n", what);
    std::abort();
}

}  // namespace tesmo::fuzz
