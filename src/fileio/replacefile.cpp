#include "fileio/replacefile.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "fileio/textfile.h"
#include "model/exceptions.h"

namespace tesmo {

namespace fs = std::filesystem;

namespace {

fs::path ResolveTarget(const std::string& path) {
    fs::path target(path);
    std::error_code ec;
    if (fs::is_symlink(target, ec)) {
        fs::path resolved = fs::canonical(target, ec);
        if (!ec) return resolved;
    }
    return target;
}

// A name beside the target that no file has yet; the exclusive create in OpenWriteNew still
// refuses to reuse one that appears in the meantime.
fs::path ScratchName(const fs::path& target) {
    std::string base(1, '.');
    base += target.filename().string();
    base += '.';
    std::error_code ec;
    for (int n = 0;; ++n) {
        fs::path candidate = target.parent_path() / (base + std::to_string(n) + ".tmp");
        if (!fs::exists(candidate, ec) && !ec) return candidate;
        if (n >= 1000) ThrowIoError(EEXIST, target.string());
    }
}

void Discard(TextFile& out, const fs::path& scratch) noexcept {
    out.CloseQuietly();
    std::error_code ignored;
    fs::remove(scratch, ignored);
}

// A rename would replace a file that the user may not write to; refuse as writing in place
// would have.
void CheckWritable(const fs::path& target, const std::string& path) {
    std::error_code ec;
    if (!fs::exists(target, ec)) return;
    std::FILE* probe = std::fopen(target.c_str(), "r+b");  // neither creates nor truncates
    if (!probe) ThrowIoError(errno, path);
    std::fclose(probe);
}

}  // namespace

void ReplaceFileText(const std::string& path, std::string_view text) {
    const fs::path target = ResolveTarget(path);
    CheckWritable(target, path);
    const fs::path scratch = ScratchName(target);
    TextFile out;
    try {
        out.OpenWriteNew(scratch.string());
    } catch (Exception& e) {
        e.SetLocation(path, 0);
        throw;
    }
    try {
        out.Write(text);
        out.Close();
        std::error_code ec;
        const fs::file_status old = fs::status(target, ec);
        if (!ec && fs::exists(old)) fs::permissions(scratch, old.permissions(), ec);
        fs::rename(scratch, target, ec);
        if (ec) ThrowIoError(ec.value(), path);
    } catch (Exception& e) {
        Discard(out, scratch);
        e.SetLocation(path, 0);
        throw;
    } catch (...) {
        Discard(out, scratch);
        throw;
    }
}

}  // namespace tesmo
