/*
 * Reads comma-separated text line by line over a view of the caller's buffer. The constructor
 * drops a leading byte-order mark and cuts the text at the first code 26. NextLine then advances
 * pos_ one line at a time, numbering lines from 1. NextRecord skips blank lines and splits the
 * rest with SplitCsvLine, and a split error fails at that line. The free helpers recognise
 * missing-value markers, turn fields into numbers with located errors, quote text for messages and
 * find headings.
 */
#include "sitedata/csvtext.h"

#include <algorithm>

#include "fileio/numtext.h"
#include "sitedata/sitedataerror.h"

namespace tesmo {

namespace {

// Only spaces and tabs are trimmed, unlike IsBlank, which counts every code up to 32.
std::string_view Trim(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

// An empty line counts as blank too.
bool IsBlank(std::string_view line) {
    return std::all_of(line.begin(), line.end(),
                       [](char c) { return static_cast<unsigned char>(c) <= 32; });
}

}  // namespace

CsvText::CsvText(std::string_view text, std::string name) : name_(std::move(name)) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    const std::size_t eof = text.find('\x1A');
    if (eof != std::string_view::npos) text = text.substr(0, eof);
    text_ = text;
}

bool CsvText::NextLine(std::string_view& line) {
    // A line end at the very end of the text leaves pos_ at the size, so it yields no extra empty
    // line.
    if (pos_ >= text_.size()) return false;
    const std::size_t end = text_.find_first_of("\r\n", pos_);
    // line_ is the number of the line being returned, which Fail reports.
    line_ = nextLine_++;
    if (end == std::string_view::npos) {
        line = text_.substr(pos_);
        pos_ = text_.size();
        return true;
    }
    line = text_.substr(pos_, end - pos_);
    // CR LF counts as one line end, a lone CR or LF as one. For "a\r\nb" the next line starts at
    // 3. A CR as the last character consumes just itself.
    pos_ = end + (text_[end] == '\r' && end + 1 < text_.size() && text_[end + 1] == '\n' ? 2 : 1);
    return true;
}

bool CsvText::NextRecord(std::vector<std::string>& fields) {
    std::string_view line;
    while (NextLine(line)) {
        if (IsBlank(line)) continue;
        std::string error;
        std::optional<std::vector<std::string>> split = SplitCsvLine(line, error);
        if (!split) Fail(0, error);
        fields = std::move(*split);
        return true;
    }
    return false;
}

void CsvText::Fail(int field, const std::string& message) const {
    FailAt(name_, line_, field, message);
}

std::optional<std::vector<std::string>> SplitCsvLine(std::string_view line, std::string& error) {
    std::vector<std::string> fields;
    std::size_t i = 0;
    for (;;) {
        // Blanks before a quoted field are allowed, as spreadsheets write "a, "b"".
        std::size_t start = i;
        // These skipped blanks matter only when a quote follows. An unquoted field is cut from i
        // and trimmed instead.
        while (start < line.size() && (line[start] == ' ' || line[start] == '\t'))
            ++start;
        if (start < line.size() && line[start] == '"') {
            std::string field;
            std::size_t j = start + 1;
            for (;;) {
                if (j >= line.size()) {
                    error = "A quoted field is not closed on its line (field " +
                            std::to_string(fields.size() + 1) + ")";
                    return std::nullopt;
                }
                if (line[j] == '"') {
                    // A doubled quote inside a quoted field is one literal quote, and the field
                    // continues.
                    if (j + 1 < line.size() && line[j + 1] == '"') {
                        field += '"';
                        j += 2;
                        continue;
                    }
                    ++j;
                    break;
                }
                field += line[j++];
            }
            while (j < line.size() && (line[j] == ' ' || line[j] == '\t'))
                ++j;
            // After the closing quote, only blanks may come before the comma or the line's end.
            if (j < line.size() && line[j] != ',') {
                error =
                    "Text after the closing quote of field " + std::to_string(fields.size() + 1);
                return std::nullopt;
            }
            fields.push_back(std::move(field));
            // "x", gives ["x", ""]: the comma moves i to the end, and the next pass adds an empty
            // field.
            if (j >= line.size()) return fields;
            i = j + 1;
            continue;
        }
        const std::size_t comma = line.find(',', i);
        const std::size_t end = comma == std::string_view::npos ? line.size() : comma;
        // "a," gives ["a", ""], and an empty line gives one empty field.
        fields.emplace_back(Trim(line.substr(i, end - i)));
        if (comma == std::string_view::npos) return fields;
        i = comma + 1;
    }
}

bool IsMissingValue(std::string_view field) {
    // -9999 is compared as a number, so "-9999.0" is missing too.
    if (field.empty() || field == "NA") return true;
    const std::optional<double> v = ParseNumber(field);
    return v && *v == -9999.0;
}

std::optional<double> ValueField(const CsvText& csv, std::string_view text, int field,
                                 std::string_view column) {
    if (IsMissingValue(text)) return std::nullopt;
    const std::optional<double> v = ParseNumber(text);
    if (!v) {
        csv.Fail(field, Quoted(text) + " in column " + std::string(column) + " is not a number");
    }
    return v;
}

std::string Quoted(std::string_view text) {
    std::string quoted(1, '\'');
    // The first 40 bytes, then "..." when the text is longer.
    quoted.append(text.substr(0, 40));
    if (text.size() > 40) quoted += "...";
    quoted += '\'';
    return quoted;
}

int FindHeading(const std::vector<std::string>& headings, std::string_view name) {
    for (std::size_t i = 0; i < headings.size(); ++i) {
        // The first exact match wins when a heading repeats.
        if (headings[i] == name) return static_cast<int>(i);
    }
    return -1;
}

}  // namespace tesmo
