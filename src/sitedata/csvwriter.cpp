/*
 * Writes a table as CSV through a ScratchFile. The constructor checks the column names, opens the
 * scratch file and writes the header: time, then date when the table has an origin, then each
 * column's symbol. Row writes one CR LF line per call, and Finish closes the file and commits it
 * to its target; the destructor only closes quietly. OpenTableByExtension picks the CSV or NetCDF
 * writer by extension, and OutputTableColumns turns the output catalogue into table columns.
 */
#include <cctype>
#include <charconv>
#include <set>

#include "fileio/textfile.h"
#include "model/exceptions.h"
#include "sitedata/outputcolumns.h"
#include "sitedata/scratchfile.h"
#include "sitedata/tablewriter.h"

namespace tesmo {

namespace {

// A heading in CSV form: quoted when it holds a comma, a quote or a blank at either end.
std::string CsvHeading(const std::string& text) {
    // An empty heading is quoted as "", and line breaks also force quotes. Only a space is checked
    // at either end.
    if (text.find_first_of(",\"\r\n") == std::string::npos && !text.empty() &&
        text.front() != ' ' && text.back() != ' ') {
        return text;
    }
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

// The shortest text that reads back as the same double, as AppendNumber writes in the comparison
// CSV.
void AppendShortest(std::string& line, double v) {
    char text[32];
    const auto [end, ec] = std::to_chars(text, text + sizeof text, v);
    line.append(text, end);
}

class CsvTableWriter final : public TableWriter {
  public:
    CsvTableWriter(const std::string& path, const TableInfo& info)
        : scratch_(path), width_(info.columns.size()) {
        if (info.origin) calendar_.emplace(*info.origin);
        // time and date are reserved from the start, so no column may take them, even when the
        // table has no date column.
        std::set<std::string> seen{"time", "date"};
        std::string header = "time";
        if (calendar_) header += ",date";
        for (const TableColumn& c : info.columns) {
            // A repeated symbol throws before any file is opened.
            if (!seen.insert(c.symbol).second) {
                throw Exception("Two columns of the table are named " + c.symbol);
            }
            header += ',';
            header += CsvHeading(c.symbol);
        }
        try {
            file_.OpenWriteNew(scratch_.Path());
        } catch (Exception& e) {
            // Errors name the target path, not the scratch file's.
            e.SetLocation(scratch_.Target(), 0);
            throw;
        }
        file_.Write(header);
        file_.WriteLineEnd();
    }

    ~CsvTableWriter() override { file_.CloseQuietly(); }

    // values must hold one entry per column given to the constructor (width_).
    void Row(double time, const double* values) override {
        line_.clear();
        AppendShortest(line_, time);
        if (calendar_) {
            line_ += ',';
            // The date follows the time only when the table has an origin, as in the header.
            line_ += calendar_->Format(time);
        }
        for (std::size_t k = 0; k < width_; ++k) {
            line_ += ',';
            AppendShortest(line_, values[k]);
        }
        line_ += "\r\n";
        file_.Write(line_);
    }

    void Finish() override {
        try {
            file_.Close();
        } catch (Exception& e) {
            e.SetLocation(scratch_.Target(), 0);
            throw;
        }
        // Only after a successful close is the scratch file committed.
        scratch_.Commit();
    }

  private:
    ScratchFile scratch_;
    std::size_t width_;
    std::optional<ModelCalendar> calendar_;
    TextFile file_;
    std::string line_;
};

}  // namespace

std::vector<TableColumn> OutputTableColumns() {
    std::vector<TableColumn> columns;
    for (const OutputColumn& c : CatalogueColumns()) {
        std::string_view name = c.name;
        // Trailing blanks are dropped from catalogue names; the symbol and units are taken as they
        // stand.
        while (!name.empty() && name.back() == ' ')
            name.remove_suffix(1);
        columns.push_back({std::string(c.symbol), std::string(name), std::string(c.units)});
    }
    return columns;
}

std::unique_ptr<TableWriter> OpenCsvTable(const std::string& path, const TableInfo& info) {
    return std::make_unique<CsvTableWriter>(path, info);
}

std::unique_ptr<TableWriter> OpenTableByExtension(const std::string& path, const TableInfo& info) {
    // Compares the path's tail, lowered, with a lower-case extension, so "RUN.CSV" picks the CSV
    // writer.
    auto endsWith = [&](std::string_view ext) {
        if (path.size() < ext.size()) return false;
        for (std::size_t i = 0; i < ext.size(); ++i) {
            const char c = path[path.size() - ext.size() + i];
            if (std::tolower(static_cast<unsigned char>(c)) != ext[i]) return false;
        }
        return true;
    };
    if (endsWith(".csv")) return OpenCsvTable(path, info);
    if (endsWith(".nc")) return OpenNetCdfTable(path, info);
    // Any other extension gives no writer, so callers must check for null.
    return nullptr;
}

}  // namespace tesmo
