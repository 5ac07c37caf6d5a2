/*
 * Reads free parameters from text. The text is cut at code 26 and split into lines, then into
 * blank- or tab-separated fields with # comments removed. Each non-empty line becomes one
 * FreeParameter added to a ParameterSpace. Every error is an EStudyError located at the source,
 * the 1-based line and the 1-based field. The option form SYMBOL=LOWER:UPPER is parsed on its own
 * into one uniform parameter, and FormatFreeParameterText writes a space back in the file's form.
 */
#include "study/freeparamfile.h"

#include <vector>

#include "fileio/numtext.h"
#include "fileio/textfile.h"
#include "study/studyerror.h"

namespace tesmo {

namespace {

constexpr char kEndOfFileMark = 26;

// [[noreturn]] lets the number lambda and the checks below end on FailAt with no value to return.
[[noreturn]] void FailAt(const std::string& message, const std::string& source, long line,
                         int field) {
    EStudyError e(message);
    e.SetLocation(source, line, field);
    throw e;
}

// The comment is cut before splitting, even inside a field ("a#b" gives "a"), so "mF 10 50 # note"
// gives three fields; runs of blanks or tabs make no empty fields.
std::vector<std::string_view> SplitFields(std::string_view line) {
    if (const auto hash = line.find('#'); hash != std::string_view::npos) {
        line = line.substr(0, hash);
    }
    std::vector<std::string_view> fields;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t')
            ++i;
        if (i > start) fields.push_back(line.substr(start, i - start));
    }
    return fields;
}

// Splits text into lines at CR LF, LF or CR; code 26 ends the text.
std::vector<std::string_view> SplitLines(std::string_view text) {
    // Everything from the first end mark on is dropped before any line is split.
    if (const auto eof = text.find(kEndOfFileMark); eof != std::string_view::npos) {
        text = text.substr(0, eof);
    }
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            lines.push_back(text.substr(start, i - start));
            // CR LF counts as one line end, while a lone CR or LF each ends a line, so "a\r\rb"
            // gives a, an empty line and b.
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            start = i + 1;
        }
    }
    // A last line without a line end is kept; a trailing line end adds no empty line.
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

// An empty function accepts every symbol, giving the empty string.
std::string CheckSymbol(const SymbolCheck& check, std::string_view symbol) {
    return check ? check(symbol) : std::string();
}

}  // namespace

// Each line is fully checked before Add, and firstLine grows in step with space, so the index Find
// returns for a parameter also indexes the line it came from.
ParameterSpace ParseFreeParameterText(std::string_view text, const std::string& source,
                                      const SymbolCheck& check) {
    ParameterSpace space;
    std::vector<long> firstLine;  // the line of each parameter, for "given twice"
    const auto lines = SplitLines(text);
    for (std::size_t n = 0; n < lines.size(); ++n) {
        // Lines are counted over all lines, blank and comment lines included, so messages match
        // the file's own line numbers.
        const long line = static_cast<long>(n) + 1;
        const auto fields = SplitFields(lines[n]);
        if (fields.empty()) continue;

        // Errors give 1-based fields: index 1, the lower bound, is reported as field 2.
        const auto number = [&](std::size_t index) {
            if (index >= fields.size()) FailAt("Missing value", source, line, int(index) + 1);
            const auto v = ParseNumber(fields[index]);
            if (!v) FailAt(kInvalidNumericInput, source, line, int(index) + 1);
            return *v;
        };

        FreeParameter p;
        p.symbol = std::string(fields[0]);
        if (const auto message = CheckSymbol(check, p.symbol); !message.empty()) {
            FailAt(message, source, line, 1);
        }
        // Tested before the bounds, so a repeated symbol is reported even when its bounds are also
        // bad.
        if (const auto previous = space.Find(p.symbol)) {
            FailAt("Free parameter " + p.symbol + " is given twice (first on line " +
                       std::to_string(firstLine[*previous]) + ")",
                   source, line, 1);
        }
        p.lower = number(1);
        p.upper = number(2);
        // Written as !(lower < upper) so that a NaN bound fails as well.
        if (!(p.lower < p.upper)) {
            FailAt("The lower bound must be less than the upper bound", source, line, 3);
        }
        std::size_t used = 3;
        // A fourth field names the distribution: "uniform" makes 4 fields, "normal MEAN SD" makes
        // 6, so "k 0 1 normal 0.5 0.2" sets mean 0.5 and sd 0.2.
        if (fields.size() > 3) {
            if (fields[3] == "uniform") {
                used = 4;
            } else if (fields[3] == "normal") {
                p.distribution = Distribution::Normal;
                p.mean = number(4);
                p.sd = number(5);
                if (!(p.sd > 0.0)) {
                    FailAt("The standard deviation must be positive", source, line, 6);
                }
                used = 6;
            } else {
                FailAt("Unknown distribution '" + std::string(fields[3]) +
                           "' (uniform or normal MEAN SD)",
                       source, line, 4);
            }
        }
        // used is how many fields the line may have: "k 0 1 uniform 3" fails at field 5, "k 0 1 2"
        // at field 4 as an unknown distribution.
        if (fields.size() > used) FailAt("Extra value", source, line, int(used) + 1);
        // Add's own checks, such as a normal with no probability between the bounds, are rethrown
        // at this line and field 1.
        try {
            space.Add(p);
        } catch (const EStudyError& e) {
            FailAt(e.Message(), source, line, 1);
        }
        firstLine.push_back(line);
    }
    if (space.Empty()) FailAt("No free parameters", source, 0, 0);
    return space;
}

// Lines are joined again with LF, which SplitLines accepts.
ParameterSpace ReadFreeParameterFile(const std::string& path, const SymbolCheck& check) {
    TextFile file;
    file.OpenRead(path);
    std::string text;
    while (!file.Eof()) {
        text += file.ReadLine();
        text += '\n';
    }
    file.Close();
    return ParseFreeParameterText(text, path, check);
}

// The symbol is everything before the first '=', the lower bound runs to the first ':' after it,
// and the upper bound is the rest, so "mF=10:50" gives mF, 10 and 50. An empty symbol (eq == 0) is
// refused.
FreeParameter ParseFreeParameterOption(std::string_view text, const SymbolCheck& check) {
    // Declared to return FreeParameter only so that it can stand in return statements; it always
    // throws.
    const auto fail = [&](const std::string& why) -> FreeParameter {
        throw EStudyError("Free parameter '" + std::string(text) + "': " + why);
    };
    const auto eq = text.find('=');
    // The colon is looked for only after '=', so a colon in the symbol is not taken as the
    // separator.
    const auto colon = eq == std::string_view::npos ? eq : text.find(':', eq + 1);
    if (eq == std::string_view::npos || colon == std::string_view::npos || eq == 0) {
        return fail("expected SYMBOL=LOWER:UPPER");
    }
    FreeParameter p;
    p.symbol = std::string(text.substr(0, eq));
    if (const auto message = CheckSymbol(check, p.symbol); !message.empty()) return fail(message);
    const auto lower = ParseNumber(text.substr(eq + 1, colon - eq - 1));
    const auto upper = ParseNumber(text.substr(colon + 1));
    if (!lower || !upper) return fail(kInvalidNumericInput);
    p.lower = *lower;
    p.upper = *upper;
    if (!(p.lower < p.upper)) return fail("the lower bound must be less than the upper bound");
    return p;
}

// Uniform parameters are written without a distribution word, which the reader takes as uniform,
// so the text parses back through ParseFreeParameterText.
std::string FormatFreeParameterText(const ParameterSpace& space) {
    std::string text = "# symbol lower upper [distribution]\n";
    for (const auto& p : space.Parameters()) {
        text += p.symbol + ' ' + FormatGeneral(p.lower, 15) + ' ' + FormatGeneral(p.upper, 15);
        if (p.distribution == Distribution::Normal) {
            text += " normal " + FormatGeneral(p.mean, 15) + ' ' + FormatGeneral(p.sd, 15);
        }
        text += '\n';
    }
    return text;
}

}  // namespace tesmo
