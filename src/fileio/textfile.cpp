/*
 * Wraps a C stdio stream with its own buffering for line- and number-oriented text. Every open
 * ends in Adopt, which resets the position, the line counter and the buffers. Reading goes through
 * Fill, Peek and Get over a 64 KiB buffer. Writing gathers text in out_ and hands it to the stream
 * in large single writes. Errors become EInOutError located at the file's path.
 */
#include "fileio/textfile.h"

#include <unistd.h>

#include <cerrno>

#include "fileio/numtext.h"
#include "model/exceptions.h"

namespace tesmo {

namespace {
constexpr std::size_t kReadBuffer = 1 << 16;
constexpr std::size_t kWriteBuffer = 1 << 16;
constexpr int kEndOfFileCode = 26;

// Maps the usual errno values to the program's own texts. Any other value gives null, and
// ThrowIoError then falls back to "I/O error" with the number.
const char* ErrnoText(int err) {
    switch (err) {
        case ENOENT:
            return kFileNotFound;
        case ENOTDIR:
            return kPathNotFound;
        case EACCES:
        case EPERM:
        case EISDIR:
        case EROFS:
            return kAccessDenied;
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            return kDiskFull;
        default:
            return nullptr;
    }
}
}  // namespace

TextFile::~TextFile() {
    CloseQuietly();
}

void ThrowIoError(int err, const std::string& path) {
    const char* text = ErrnoText(err);
    EInOutError e(text ? std::string(text) : std::string("I/O error ") + std::to_string(err));
    e.SetLocation(path, 0);
    throw e;
}

void TextFile::FailErrno(int err) const {
    ThrowIoError(err, path_);
}

void TextFile::FailAt(const char* message, long line, int field) const {
    EInOutError e(message);
    e.SetLocation(path_, line, field);
    throw e;
}

void TextFile::Open(const std::string& path, const char* mode, bool reading) {
    CloseQuietly();
    path_ = path;
    std::FILE* f = std::fopen(path.c_str(), mode);
    if (!f) FailErrno(errno);
    Adopt(f, reading);
}

void TextFile::AttachWrite(int fd, const std::string& path) {
    CloseQuietly();
    path_ = path;
    // On failure the descriptor is closed here, so calling hands its ownership over either way.
    std::FILE* f = ::fdopen(fd, "ab");
    if (!f) {
        const int err = errno;
        ::close(fd);
        FailErrno(err);
    }
    Adopt(f, false);
}

void TextFile::Adopt(std::FILE* f, bool reading) {
    file_ = f;
    reading_ = reading;
    pos_ = end_ = 0;
    atEnd_ = false;
    line_ = 1;
    out_.clear();
    if (reading) {
        buffer_.resize(kReadBuffer);
    } else {
        // The text is gathered in out_ already; a second buffer in the C library would split a
        // flush that is larger than its own buffer into two system calls (an output row is
        // 5.9 KB), and a row is meant to reach the file in one.
        std::setvbuf(f, nullptr, _IONBF, 0);
        out_.reserve(kWriteBuffer);
    }
}

void TextFile::OpenRead(const std::string& path) {
    Open(path, "rb", true);
}
void TextFile::OpenWrite(const std::string& path) {
    Open(path, "wb", false);
}

void TextFile::OpenAppend(const std::string& path) {
    // Appending to a file that does not exist is an error, as it was for the run-time library.
    std::FILE* probe = std::fopen(path.c_str(), "rb");
    if (!probe) {
        path_ = path;
        FailErrno(errno);
    }
    std::fclose(probe);
    Open(path, "ab", false);
}

void TextFile::OpenWriteNew(const std::string& path) {
    // The x flag makes the open fail when the file already exists, which ReplaceFileText relies on
    // for its scratch names.
    Open(path, "wbx", false);
}

// Records a path and resets the state without opening anything; file_ stays null.
void TextFile::Assign(const std::string& path) {
    CloseQuietly();
    path_ = path;
    reading_ = false;
    pos_ = end_ = 0;
    atEnd_ = false;
    line_ = 1;
    out_.clear();
}

void TextFile::Close() {
    if (!file_) return;
    if (!reading_) Flush();
    // file_ is cleared before fclose, so a close that raises leaves nothing for the destructor to
    // close again. Close errors after reading are ignored.
    std::FILE* f = file_;
    file_ = nullptr;
    if (std::fclose(f) != 0 && !reading_) FailErrno(errno);
}

void TextFile::CloseQuietly() noexcept {
    if (!file_) return;
    // Pending text is still written, but its errors are dropped.
    if (!reading_ && !out_.empty()) {
        std::fwrite(out_.data(), 1, out_.size(), file_);
        out_.clear();
    }
    std::fclose(file_);
    file_ = nullptr;
}

bool TextFile::Fill() {
    if (atEnd_) return false;
    if (!file_ || !reading_) FailAt(kFileNotOpen, line_);
    end_ = std::fread(buffer_.data(), 1, buffer_.size(), file_);
    pos_ = 0;
    if (end_ == 0) {
        if (std::ferror(file_)) FailErrno(errno);
        atEnd_ = true;
        return false;
    }
    return true;
}

int TextFile::Peek() {
    if (pos_ >= end_ && !Fill()) return -1;
    const int c = static_cast<unsigned char>(buffer_[pos_]);
    // A byte equal to kEndOfFileCode ends the text as the real end would: the rest of the buffer
    // is dropped, and atEnd_ keeps Fill from reading on.
    if (c == kEndOfFileCode) {
        atEnd_ = true;
        pos_ = end_ = 0;
        return -1;
    }
    return c;
}

int TextFile::Get() {
    const int c = Peek();
    if (c >= 0) ++pos_;
    return c;
}

bool TextFile::Eof() {
    if (!file_ || !reading_) FailAt(kFileNotOpen, line_);
    return Peek() < 0;
}

void TextFile::SkipLine() {
    for (;;) {
        const int c = Get();
        if (c < 0) return;
        if (c == '\n') break;
        if (c == '\r') {
            if (Peek() == '\n') Get();
            break;
        }
    }
    // The count advances only when a line end was consumed, not at the end of the file.
    ++line_;
}

std::string TextFile::ReadLine() {
    std::string s = ReadChars(std::string::npos);
    SkipLine();
    return s;
}

std::string TextFile::ReadChars(std::size_t count) {
    if (!file_ || !reading_) FailAt(kFileNotOpen, line_);
    std::string s;
    while (s.size() < count) {
        const int c = Peek();
        if (c < 0 || c == '\r' || c == '\n') break;
        s += static_cast<char>(c);
        ++pos_;
    }
    return s;
}

double TextFile::ReadNumber(int field) {
    if (!file_ || !reading_) FailAt(kFileNotOpen, line_);
    int c;
    for (;;) {
        while (pos_ < end_ && buffer_[pos_] == ' ')  // the blanks that pad every field
            ++pos_;
        c = Peek();
        // With no token left before the end, 0 is returned rather than an error.
        if (c < 0) return 0.0;
        if (c > 32) break;
        Get();
        if (c == '\n') {
            ++line_;
        } else if (c == '\r') {
            if (Peek() == '\n') Get();
            ++line_;
        }
    }
    const long tokenLine = line_;
    // Usually the whole token lies in the buffer and is read in place, in one pass when it
    // has the usual shape and ends before the buffer does.
    double usual = 0;
    const char* const data = buffer_.data();
    // The fast path is refused when the token reaches the buffer's end, since the next Fill could
    // hold more of it.
    if (const char* stop = ParseUsualNumber(data + pos_, data + end_, usual);
        stop != nullptr && stop != data + end_ && static_cast<unsigned char>(*stop) <= 32) {
        pos_ = static_cast<std::size_t>(stop - data);
        return usual;
    }
    std::size_t stop = pos_;
    while (stop<end_&& static_cast<unsigned char>(buffer_[stop])> 32)
        ++stop;
    // Here the token lies wholly in the buffer. A token longer than kMaxNumberChars falls through
    // to the last path, which refuses it.
    if (stop < end_ && stop - pos_ <= kMaxNumberChars) {
        const auto value = ParseNumber(std::string_view(buffer_.data() + pos_, stop - pos_));
        pos_ = stop;
        if (!value) FailAt(kInvalidNumericInput, tokenLine, field);
        return *value;
    }
    // The token runs past the buffer, so it is gathered through Peek, which refills. For example,
    // a token starting 6 bytes before the end of the 64 KiB buffer is finished from the next read.
    char token[kMaxNumberChars + 1];
    std::size_t n = 0;
    bool tooLong = false;
    while ((c = Peek()) > 32) {
        if (n < kMaxNumberChars) {
            token[n++] = static_cast<char>(c);
        } else {
            tooLong = true;  // a silent split would shift every later column of the row
        }
        ++pos_;
    }
    const auto value = tooLong ? std::nullopt : ParseNumber(std::string_view(token, n));
    if (!value) FailAt(kInvalidNumericInput, tokenLine, field);
    return *value;
}

void TextFile::Write(std::string_view text) {
    if (!file_ || reading_) FailAt(kFileNotOpen, 0);
    out_.append(text);
    // Text reaches the stream only once 64 KiB have gathered, in one fwrite; smaller amounts wait
    // for Flush or Close.
    if (out_.size() >= kWriteBuffer) {
        if (std::fwrite(out_.data(), 1, out_.size(), file_) != out_.size()) FailErrno(errno);
        out_.clear();
    }
}

void TextFile::Flush() {
    if (!file_ || reading_) return;
    if (!out_.empty()) {
        if (std::fwrite(out_.data(), 1, out_.size(), file_) != out_.size()) FailErrno(errno);
        out_.clear();
    }
    if (std::fflush(file_) != 0) FailErrno(errno);
}

}  // namespace tesmo
