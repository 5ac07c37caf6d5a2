/*
 * Picks the results writer by the target's extension and writes the CSV results and the status
 * table through ScratchTextFile. ScratchTextFile opens a scratch file for the target, writes the
 * header line at once and appends text with Write. Only Finish closes it and commits the scratch
 * in place of the target. CsvResults and StatusTable take one member per Member call and write
 * that member's lines in a single Write, reusing a string buffer. Open and close errors are
 * rethrown located at the target's name, and NetCDF results go to detail::OpenNetCdfResults.
 */
#include "study/ensembleresults.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "fileio/asciilower.h"
#include "fileio/textfile.h"
#include "model/exceptions.h"
#include "sitedata/scratchfile.h"
#include "study/studyerror.h"

namespace tesmo {

namespace {

// Compares the lowered path's tail with ext, so ext must be given in lower case; a path that is
// only ".csv" has nothing before the extension and does not match.
bool HasExtension(const std::string& path, std::string_view ext) {
    const std::string lower = AsciiLower(path);
    return lower.size() > ext.size() &&
           lower.compare(lower.size() - ext.size(), ext.size(), ext) == 0;
}

// std::to_chars without a format gives the shortest text that reads back as the same double; 32
// characters exceed the longest such text, e.g. -2.2250738585072014e-308 (24 characters).
void AppendShortest(std::string& line, double v) {
    char text[32];
    const auto [end, ec] = std::to_chars(text, text + sizeof text, v);
    line.append(text, end);
}

// Tidy results: one row per value of every completed member, with the columns given by
// ResultsCsvHeader for the layout's aggregation.
class CsvResults final : public EnsembleWriter {
  public:
    CsvResults(const std::string& path, const EnsembleLayout& layout)
        : file_(path, ResultsCsvHeader(layout.aggregate)), layout_(layout) {}

    void Member(const MemberResult& r, std::span<const double>) override {
        // Members that failed or did not run get no rows; the span of values is not used here,
        // only r.values.
        if (r.status != MemberStatus::Ok) return;
        const std::size_t width = layout_.outputs.size();
        // Members are numbered from 1 in the file, so r.member 0 is written as "1,"; the prefix is
        // built once for all of the member's rows.
        std::string member = std::to_string(r.member + 1);
        member += ',';
        text_.clear();
        // r.values holds the periods row by row with width values each: with 2 outputs, period 1's
        // second output is at 1*2+1 = 3. Rows come period by period, outputs in layout order
        // within each.
        for (std::size_t p = 0; p < r.Periods(); ++p) {
            for (std::size_t k = 0; k < width; ++k) {
                text_ += member;
                // The mean-year layout has no time column, matching the header
                // member,symbol,value.
                if (layout_.aggregate != Aggregate::Run) {
                    AppendShortest(text_, r.times[p]);
                    text_ += ',';
                }
                text_ += layout_.outputs[k].symbol;
                text_ += ',';
                AppendShortest(text_, r.values[p * width + k]);
                text_ += "\r\n";
            }
        }
        // One write per member, so the scratch file grows by whole members.
        file_.Write(text_);
    }

    void Finish() override { file_.Finish(); }

  private:
    ScratchTextFile file_;
    EnsembleLayout layout_;
    // Cleared at each member but not freed, so its capacity carries over between members.
    std::string text_;
};

// The three fixed columns, then one column per target, each symbol quoted only where CSV needs it.
std::string StatusHeader(const EnsembleLayout& layout) {
    std::string header = "member,status,message";
    for (const MemberTarget& t : layout.targets) {
        header += ',';
        header += QuotedCsvField(t.symbol);
    }
    return header;
}

class StatusTable final : public EnsembleWriter {
  public:
    StatusTable(const std::string& path, const EnsembleLayout& layout)
        : file_(path, StatusHeader(layout)) {}

    // Every member gets a line whatever its status; the message is quoted because it may hold
    // commas or line ends, and each entry of values fills the next target column in order.
    void Member(const MemberResult& r, std::span<const double> values) override {
        line_ = std::to_string(r.member + 1);
        line_ += ',';
        line_ += MemberStatusName(r.status);
        line_ += ',';
        line_ += QuotedCsvField(r.message);
        for (const double v : values) {
            line_ += ',';
            AppendShortest(line_, v);
        }
        line_ += "\r\n";
        file_.Write(line_);
    }

    void Finish() override { file_.Finish(); }

  private:
    ScratchTextFile file_;
    std::string line_;
};

}  // namespace

// scratch is built from the target path before file, in declaration order, so the constructor
// below can open file on scratch.Path().
struct ScratchTextFile::Impl {
    explicit Impl(const std::string& path) : scratch(path) {}
    ScratchFile scratch;
    TextFile file;
};

// An open failure is relocated to the target's name rather than the scratch path and rethrown; the
// header and its line end are written only once the file is open.
ScratchTextFile::ScratchTextFile(const std::string& path, const std::string& header)
    : impl_(std::make_unique<Impl>(path)) {
    try {
        impl_->file.OpenWriteNew(impl_->scratch.Path());
    } catch (Exception& e) {
        e.SetLocation(impl_->scratch.Target(), 0);
        throw;
    }
    impl_->file.Write(header);
    impl_->file.WriteLineEnd();
}

// Commit is called only by Finish, so the scratch is not committed here; closing quietly keeps the
// destructor from throwing.
ScratchTextFile::~ScratchTextFile() {
    if (impl_) impl_->file.CloseQuietly();
}

void ScratchTextFile::Write(std::string_view text) {
    impl_->file.Write(text);
}

// Close comes before Commit, so a failed close throws, located at the target, and the target is
// not replaced.
void ScratchTextFile::Finish() {
    try {
        impl_->file.Close();
    } catch (Exception& e) {
        e.SetLocation(impl_->scratch.Target(), 0);
        throw;
    }
    impl_->scratch.Commit();
}

// .csv is tested first, but a name like "x.csv.nc" ends in .nc and so is NetCDF; any other name
// throws.
ResultFormat ResultFormatOf(const std::string& path) {
    if (HasExtension(path, ".csv")) return ResultFormat::Csv;
    if (HasExtension(path, ".nc")) return ResultFormat::NetCdf;
    throw EStudyError("The results file " + path +
                      " must end in .csv (a tidy table) or .nc (NetCDF)");
}

std::unique_ptr<EnsembleWriter> OpenEnsembleResults(const std::string& path,
                                                    const EnsembleLayout& layout) {
    if (ResultFormatOf(path) == ResultFormat::NetCdf)
        return detail::OpenNetCdfResults(path, layout);
    return std::make_unique<CsvResults>(path, layout);
}

std::unique_ptr<EnsembleWriter> OpenStatusTable(const std::string& path,
                                                const EnsembleLayout& layout) {
    return std::make_unique<StatusTable>(path, layout);
}

// Only a dot after the last slash marks an extension, and any extension is dropped: "out/run.nc"
// gives "out/run.status.csv", "out.d/run" gives "out.d/run.status.csv".
std::string StatusTablePath(const std::string& results) {
    const std::size_t slash = results.find_last_of('/');
    const std::size_t dot = results.find_last_of('.');
    const bool hasExt = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return (hasExt ? results.substr(0, dot) : results) + ".status.csv";
}

std::string ResultsCsvHeader(Aggregate aggregate) {
    switch (aggregate) {
        case Aggregate::Year:
            return "member,year,symbol,value";
        case Aggregate::None:
            return "member,time,symbol,value";
        case Aggregate::Run:
            return "member,symbol,value";
    }
    // An Aggregate value outside the three cases gives an empty header.
    return {};
}

// Plain when there is no comma, quote or line end and no blank at either end. The text say "hi"
// becomes "say ""hi""", " a" becomes " a" in quotes, and empty text stays empty.
std::string QuotedCsvField(std::string_view text) {
    if (text.find_first_of(",\"\r\n") == std::string_view::npos &&
        (text.empty() || (text.front() != ' ' && text.back() != ' '))) {
        return std::string(text);
    }
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

std::string ShortestText(double v) {
    std::string text;
    AppendShortest(text, v);
    return text;
}

}  // namespace tesmo
