// Comma-separated text as weather stations, Daymet, FLUXNET and spreadsheets write it: one
// record per line (CR LF, LF or CR), fields separated by commas, a field in double quotes may
// hold commas and doubled quotes. Blank lines are skipped, a UTF-8 byte-order mark at the start
// is ignored and a character of code 26 ends the text, as in every file of the system.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tesmo {

class CsvText {
  public:
    // `name` names the file in messages. The text is not copied: it must outlive the reader.
    CsvText(std::string_view text, std::string name);

    // The next line as it stands, without its line end; false at the end of the text. For the
    // free-form lines that come before a table.
    bool NextLine(std::string_view& line);
    // The next record that is not blank, split into fields; blanks around an unquoted field are
    // dropped. False at the end of the text.
    bool NextRecord(std::vector<std::string>& fields);

    // 1-based line of the line or record returned last.
    long Line() const { return line_; }
    const std::string& Name() const { return name_; }

    // ESiteDataError located at the current line and the 1-based field (0: the whole line).
    [[noreturn]] void Fail(int field, const std::string& message) const;

  private:
    std::string_view text_;
    std::size_t pos_ = 0;
    long line_ = 0;
    long nextLine_ = 1;
    std::string name_;
};

// Splits one line into fields by the rules above; nullopt (with `error`) when a quoted field is
// not closed on the line or text follows its closing quote.
std::optional<std::vector<std::string>> SplitCsvLine(std::string_view line, std::string& error);

// How the data files mark a missing value: an empty field, "NA" or the number -9999.
bool IsMissingValue(std::string_view field);

// The number in a field: nullopt for a missing value; a field that is neither a number (by the
// files' strict rule) nor missing fails at the reader's line and `field`, naming the column.
std::optional<double> ValueField(const CsvText& csv, std::string_view text, int field,
                                 std::string_view column);

// A field's text in quotes for a message, cut to its first 40 characters.
std::string Quoted(std::string_view text);

// Index of the heading `name` in `headings` (exact match), or -1.
int FindHeading(const std::vector<std::string>& headings, std::string_view name);

}  // namespace tesmo
