// A text file opened for reading, writing or appending, with the reading rules that every data
// file of the system shares:
//  - a line ends at CR, LF or CR LF; a character of code 26, or the physical end, ends the file;
//  - a number is read by skipping every character of code 32 or less (line ends included), then
//    taking the characters up to the next such character; past the end of the file a number
//    reads as 0 without error.
// Errors are EInOutError with the run-time library's texts, located by file and line.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace tesmo {

class TextFile {
  public:
    TextFile() = default;
    ~TextFile();
    TextFile(const TextFile&) = delete;
    TextFile& operator=(const TextFile&) = delete;

    // Each throws EInOutError ("File not found", "Path not found", "Access denied", ...).
    void OpenRead(const std::string& path);
    void OpenWrite(const std::string& path);   // creates or truncates
    void OpenAppend(const std::string& path);  // the file must exist
    // Creates a file that must not exist yet, so that a scratch file never replaces another.
    void OpenWriteNew(const std::string& path);
    // Takes over a descriptor opened for writing (by a caller that locks or checks the file
    // before writing to it); it is closed with the file.
    void AttachWrite(int fd, const std::string& path);
    // Binds the object to `path` without opening it (an open file is closed quietly first):
    // reading then fails with "File not open" naming that file, and OpenRead(Path()) opens it.
    void Assign(const std::string& path);
    // Closes the file; writes buffered text first (EInOutError if that fails).
    void Close();
    // Closes without reporting errors; for clean-up after another error.
    void CloseQuietly() noexcept;

    bool IsOpen() const { return file_ != nullptr; }
    bool IsReading() const { return file_ != nullptr && reading_; }
    bool IsWriting() const { return file_ != nullptr && !reading_; }
    const std::string& Path() const { return path_; }

    // --- reading -------------------------------------------------------------------------
    // True at the physical end or at a character of code 26.
    bool Eof();
    // 1-based number of the line the read position is on.
    long LineNumber() const { return line_; }
    // The rest of the current line, without its line end, which is consumed.
    std::string ReadLine();
    void SkipLine();
    // Up to `count` characters of the current line; stops before a line end.
    std::string ReadChars(std::size_t count);
    // A number by the shared rule. A token that is not a number, or that is longer than 64
    // characters, raises "Invalid numeric input" located at its line and the given field.
    double ReadNumber(int field = 0);

    // --- writing -------------------------------------------------------------------------
    void Write(std::string_view text);
    void WriteLineEnd() { Write("\r\n"); }
    // Hands the buffered text to the operating system so that it is on disk for readers.
    void Flush();

    [[noreturn]] void FailAt(const char* message, long line, int field = 0) const;

  private:
    int Peek();  // next character or -1 at the end of the file
    int Get();
    bool Fill();
    void Open(const std::string& path, const char* mode, bool reading);
    void Adopt(std::FILE* f, bool reading);
    [[noreturn]] void FailErrno(int err) const;

    std::FILE* file_ = nullptr;
    std::string path_;
    bool reading_ = false;
    std::vector<char> buffer_;
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
    bool atEnd_ = false;
    long line_ = 1;
    std::string out_;
};

// Raises EInOutError with the run-time library's text for an errno value, located at `path`.
[[noreturn]] void ThrowIoError(int err, const std::string& path);

}  // namespace tesmo
