/*
 * Reads an output file that follows a strict layout. The heading line is checked slot by slot
 * against the model's column names, the units line is skipped, and each following line must hold
 * exactly the time plus every catalogue value. Each row is passed to the callback from one reused
 * buffer. Any departure from this layout raises a located error naming the file, line and field.
 */
#include "sitedata/outputreader.h"

#include <algorithm>
#include <vector>

#include "fileio/numtext.h"
#include "fileio/textfile.h"
#include "model/exceptions.h"
#include "sitedata/outputcolumns.h"
#include "sitedata/sitedataerror.h"

namespace tesmo {

namespace {

// Headings sit in fixed 26-character slots, so heading k starts at k * 26.
constexpr std::size_t kFieldColumns = 26;  // a 25-character field and its blank

// Treats every byte up to 32, that is the space and the control characters, as blank.
std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= 32)
        text.remove_prefix(1);
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= 32)
        text.remove_suffix(1);
    return text;
}

// The names line must be this model's: a driver file or another table read by position would
// otherwise pass as numbers.
void CheckNames(const std::string& path, const std::string& line) {
    const std::span<const OutputColumn> columns = CatalogueColumns();
    const std::size_t fields = columns.size() + 1;
    // Slot k is read as its first 25 characters, trimmed. A slot starting past the end of the line
    // reads as empty, so a short heading line fails at its first missing heading.
    auto name = [&](std::size_t k) {
        const std::size_t at = k * kFieldColumns;
        return at < line.size() ? Trimmed(std::string_view(line).substr(at, kFieldColumns - 1))
                                : std::string_view();
    };
    if (name(0) != "Time") {
        FailAt(path, 1, 1,
               "This is not an output file of the model: its first heading is '" +
                   std::string(name(0).substr(0, 40)) + "', not 'Time'");
    }
    for (std::size_t k = 1; k < fields; ++k) {
        // Expected names are cut to 25 characters, as the slot that holds them would cut them.
        const std::string_view expected = Trimmed(columns[k - 1].name.substr(0, kFieldColumns - 1));
        if (name(k) != expected) {
            FailAt(path, 1, static_cast<int>(k) + 1,
                   "This is not an output file of the model: heading " + std::to_string(k + 1) +
                       " is '" + std::string(name(k).substr(0, 40)) + "', expected '" +
                       std::string(expected) + "'");
        }
    }
    // Text past the last slot means extra headings. For example, with 227 fields any trimmed line
    // longer than 227 * 26 = 5902 characters is refused.
    if (Trimmed(line).size() > fields * kFieldColumns) {
        FailAt(path, 1, static_cast<int>(fields) + 1,
               "The output file has more headings than the model's " + std::to_string(fields));
    }
}

}  // namespace

long ReadOutputRows(const std::string& path,
                    const std::function<void(double time, const double* values)>& row) {
    // fields counts the time as well as the catalogue values.
    const std::size_t fields = CatalogueColumns().size() + 1;
    TextFile file;
    file.OpenRead(path);
    if (file.Eof()) FailAt(path, 0, 0, "The output file is empty");
    CheckNames(path, file.ReadLine());
    if (file.Eof()) FailAt(path, 2, 0, "The output file has no units line");
    file.SkipLine();

    // The buffer is reused for every row, so the pointer passed to `row` is only good during that
    // call.
    std::vector<double> values(fields);
    long rows = 0;
    while (!file.Eof()) {
        const long line = file.LineNumber();
        const std::string text = file.ReadLine();
        const char* p = text.data();
        const char* const end = p + text.size();
        std::size_t n = 0;
        for (;;) {
            while (p < end && static_cast<unsigned char>(*p) <= 32)
                ++p;
            if (p == end) break;
            const char* stop = p;
            while (stop<end&& static_cast<unsigned char>(*stop)> 32)
                ++stop;
            // Checked before storing, so values is never written past its end.
            if (n == fields) {
                FailAt(path, line, static_cast<int>(n) + 1,
                       "The row has more than its " + std::to_string(fields) + " numbers");
            }
            double v = 0;
            // The fast parser is tried first. When it stops short of the token, the general parser
            // is tried, but only on tokens of at most 64 characters; longer tokens are refused as
            // invalid numbers.
            if (ParseUsualNumber(p, stop, v) != stop) {
                const std::optional<double> parsed =
                    stop - p <= 64
                        ? ParseNumber(std::string_view(p, static_cast<std::size_t>(stop - p)))
                        : std::nullopt;
                if (!parsed) {
                    EInOutError e(kInvalidNumericInput);
                    e.SetLocation(path, line, static_cast<int>(n) + 1);
                    throw e;
                }
                v = *parsed;
            }
            values[n++] = v;
            p = stop;
        }
        // A line with nothing but blanks is skipped, although it still advances the line numbering
        // used in errors.
        if (n == 0) continue;
        if (n < fields) {
            FailAt(path, line, static_cast<int>(n) + 1,
                   "The row ends after " + std::to_string(n) + " of its " + std::to_string(fields) +
                       " numbers");
        }
        // values[0] is the time, and the pointer past it gives the catalogue values in column
        // order.
        row(values[0], values.data() + 1);
        ++rows;
    }
    return rows;
}

}  // namespace tesmo
