/*
 * Prepares the replacement of a target file. The constructor checks the folder and the target,
 * then picks a hidden name in the same folder that no file has. The caller writes the new content
 * to Path() and then calls Commit, which renames it over the target. If the object is destroyed
 * without a Commit, the scratch file is removed.
 */
#include "sitedata/scratchfile.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "fileio/outputlock.h"
#include "fileio/textfile.h"
#include "model/exceptions.h"

namespace tesmo {

namespace fs = std::filesystem;

ScratchFile::ScratchFile(std::string target) : target_(std::move(target)) {
    const fs::path path(target_);
    std::error_code ec;
    // A bare file name means the current folder.
    const fs::path folder = path.parent_path().empty() ? fs::path(".") : path.parent_path();
    if (!fs::is_directory(folder, ec)) {
        // "File not found" would send the user looking for the file, which is to be made.
        if (!fs::exists(folder, ec)) {
            EInOutError e(kOutputFolderMissing + folder.string());
            e.SetLocation(target_, 0);
            throw e;
        }
        ThrowIoError(ENOTDIR, target_);
    }
    if (fs::is_directory(path, ec)) ThrowIoError(EISDIR, target_);
    // Opening with "r+b" tests whether the target may be written, without changing its content.
    if (fs::exists(path, ec)) {
        // Renaming would replace a file that the user may not write to.
        std::FILE* probe = std::fopen(target_.c_str(), "r+b");
        if (!probe) ThrowIoError(errno, target_);
        std::fclose(probe);
    }
    // Example: the target "out/a.csv" tries "out/.a.csv.0.tmp", then ".a.csv.1.tmp" and so on. It
    // throws EEXIST once ".a.csv.1000.tmp" is taken too. An error from exists counts as the name
    // being free.
    for (int n = 0;; ++n) {
        std::string name = ".";
        name += path.filename().string();
        name += '.';
        name += std::to_string(n);
        name += ".tmp";
        const fs::path candidate = folder / name;
        if (!fs::exists(candidate, ec)) {
            scratch_ = candidate.string();
            return;
        }
        if (n >= 1000) ThrowIoError(EEXIST, target_);
    }
}

ScratchFile::~ScratchFile() {
    // After Commit the scratch name no longer exists, because it has become the target, so nothing
    // may be removed.
    if (committed_) return;
    std::error_code ignored;
    fs::remove(scratch_, ignored);
}

void ScratchFile::Commit() {
    std::error_code ec;
    const fs::file_status old = fs::status(target_, ec);
    // Permissions are copied only when the target already exists, and a failure to copy them is
    // ignored.
    if (!ec && fs::exists(old)) fs::permissions(scratch_, old.permissions(), ec);
    fs::rename(scratch_, target_, ec);
    // If the rename fails, committed_ stays false, so the destructor still removes the scratch
    // file.
    if (ec) ThrowIoError(ec.value(), target_);
    committed_ = true;
}

}  // namespace tesmo
