// Small helpers shared by the core tests: a scratch folder per test and whole-file I/O.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tesmo::testing {

// A fresh folder that is removed, with everything in it, when the object goes.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    std::string File(const std::string& name) const { return (path_ / name).string(); }

  private:
    std::filesystem::path path_;
};

std::string ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::string& bytes);

// Splits on CR LF exactly; a final CR LF gives no empty last element.
std::vector<std::string> SplitCrlf(const std::string& bytes);

}  // namespace tesmo::testing
