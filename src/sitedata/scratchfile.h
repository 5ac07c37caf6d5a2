// A file written beside its target under a scratch name and renamed over it when complete, so
// that a failure never costs the user the file that was there before.
#pragma once

#include <string>

namespace tesmo {

class ScratchFile {
  public:
    // Picks a scratch name beside `target` (".NAME.N.tmp") that no file has. Raises EInOutError
    // naming the target when its folder does not exist or the target may not be written.
    explicit ScratchFile(std::string target);
    ~ScratchFile();  // removes the scratch file unless it was committed
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    const std::string& Path() const { return scratch_; }
    const std::string& Target() const { return target_; }
    // Renames the scratch file over the target (keeping the target's permissions).
    void Commit();

  private:
    std::string target_;
    std::string scratch_;
    bool committed_ = false;
};

}  // namespace tesmo
