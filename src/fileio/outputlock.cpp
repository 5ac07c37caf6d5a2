#include "fileio/outputlock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "fileio/textfile.h"
#include "model/exceptions.h"

namespace tesmo {

namespace {

// Closes a descriptor on every way out unless it has been handed on.
class Descriptor {
  public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

  private:
    int fd_;
};

[[noreturn]] void Fail(const std::string& message, const std::string& path, long line = 0) {
    EInOutError e(message);
    e.SetLocation(path, line);
    throw e;
}

// The folder a file name lies in, when it is not there ("" when it is, or cannot be told).
std::string MissingFolder(const std::string& path) {
    std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (folder.empty()) return {};
    std::error_code ec;
    return std::filesystem::exists(folder, ec) || ec ? std::string() : folder.string();
}

// The line an incomplete last row is on: one more than the line ends before it (CR LF, LF or
// CR alone, as every reader counts them). Only asked when a file is refused.
long LineOfLastRow(int fd) {
    long lineEnds = 0;
    char buffer[1 << 16];
    bool afterCr = false;
    off_t offset = 0;
    for (ssize_t n; (n = ::pread(fd, buffer, sizeof buffer, offset)) > 0; offset += n) {
        for (ssize_t i = 0; i < n; ++i) {
            const char c = buffer[i];
            if (c == '\r' || (c == '\n' && !afterCr)) ++lineEnds;
            afterCr = c == '\r';
        }
    }
    return lineEnds + 1;
}

// A file that ends without a line end holds a fragment of a row. A file that cannot be read
// (only written) is taken as it is.
void CheckLastRowIsComplete(const std::string& path) {
    Descriptor in(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (in.get() < 0) return;
    struct stat st {};
    if (::fstat(in.get(), &st) != 0 || st.st_size == 0) return;
    char last = 0;
    if (::pread(in.get(), &last, 1, st.st_size - 1) != 1) return;
    if (last != '\n' && last != '\r') Fail(kOutputEndsInsideRow, path, LineOfLastRow(in.get()));
}

}  // namespace

void OpenRunOutput(TextFile& f, const std::string& path, bool append) {
    // Not truncated on opening: the file is emptied only once this run holds it.
    const int flags = O_WRONLY | O_CLOEXEC | (append ? O_APPEND : O_CREAT);
    Descriptor fd(::open(path.c_str(), flags, 0666));
    if (fd.get() < 0) {
        const int err = errno;
        if (err == ENOENT) {
            if (const std::string folder = MissingFolder(path); !folder.empty())
                Fail(kOutputFolderMissing + folder, path);
        }
        ThrowIoError(err, path);
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) ThrowIoError(errno, path);
    if (S_ISREG(st.st_mode)) {
        // A file system without locks (some network ones) runs without this protection.
        if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK)
            Fail(kOutputInUse, path);
        if (append) {
            CheckLastRowIsComplete(path);
        } else if (st.st_size > 0 && ::ftruncate(fd.get(), 0) != 0) {
            ThrowIoError(errno, path);
        }
    }
    f.AttachWrite(fd.release(), path);
}

}  // namespace tesmo
