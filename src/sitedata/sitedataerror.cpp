/*
 * Helpers shared by the site-data readers. They throw a located ESiteDataError, read a whole file
 * into a string while reporting system errors by file name, and reduce a path to its last
 * component.
 */
#include "sitedata/sitedataerror.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "fileio/textfile.h"

namespace tesmo {

void FailAt(const std::string& file, long line, int field, const std::string& message) {
    ESiteDataError e(message);
    e.SetLocation(file, line, field);
    throw e;
}

std::string ReadWholeFile(const std::string& path) {
    std::error_code ec;
    // A folder is reported as EISDIR before fopen is tried.
    if (std::filesystem::is_directory(path, ec)) ThrowIoError(EISDIR, path);
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"),
                                                         &std::fclose);
    if (!file) ThrowIoError(errno, path);
    std::string text;
    char buffer[1 << 16];
    // Reads in 64 KiB blocks. A short block ends the loop, whether at end of file or on a read
    // error, and ferror then tells the two apart.
    for (;;) {
        const std::size_t n = std::fread(buffer, 1, sizeof buffer, file.get());
        text.append(buffer, n);
        if (n < sizeof buffer) break;
    }
    if (std::ferror(file.get())) ThrowIoError(EIO, path);
    return text;
}

std::string FileNameOf(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

}  // namespace tesmo
