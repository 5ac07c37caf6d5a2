#include "fileio/paramreader.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "fileio/numtext.h"
#include "fileio/textfile.h"
#include "model/exceptions.h"

namespace tesmo {

namespace {

constexpr std::size_t kNameFieldWidth = 25;
constexpr std::size_t kHeaderNameColumns = 26;  // the name field and the blank after it
constexpr std::string_view kResidualEntryName = "Total Residual";
constexpr const char* kIncompatible =
    "The parameter file selected is not compatible with this model. No parameters read.";
constexpr const char* kFileEndsEarly = "File ends early";
constexpr const char* kMissingValue = "Missing value";
// How far from its place a line may be found and still be recognised as out of place: one
// line covers a deleted, doubled or swapped line, two a pair of them.
constexpr std::ptrdiff_t kPlaceReach = 2;

bool IsBlank(char c) {
    return static_cast<unsigned char>(c) <= 32;
}

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// A catalogue text as a file holds it: cut to its field, without the padding.
std::string_view AsWritten(std::string_view text) {
    return Trimmed(text.substr(0, std::min(text.size(), kNameFieldWidth)));
}

std::string WithoutBlanksLower(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c != ' ') out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

// The version a header line announces, or "Unknown" when it names another model. Hand-edited
// headers may change the case and the blanks of the name, but the version must start in the
// column where it is written.
std::string HeaderVersion(std::string_view line, std::string_view modelName) {
    const std::string_view name = line.substr(0, std::min(line.size(), kHeaderNameColumns));
    if (WithoutBlanksLower(name) != WithoutBlanksLower(modelName)) return "Unknown";
    const std::string_view rest = line.substr(name.size());
    return std::string(rest.substr(0, rest.find(' ')));
}

struct Entry {
    std::string_view name;
    std::string_view units;
    bool checkUnits = true;
};

// One data line, split by the file's layout: the name by width (so that a "-" right after a
// 25-character name belongs to the value), the value, and whatever follows it.
struct DataLine {
    std::string_view name;
    std::string_view value;
    std::string_view rest;
};

DataLine Split(std::string_view line) {
    DataLine d;
    d.name = line.substr(0, std::min(line.size(), kNameFieldWidth));
    std::string_view after = line.substr(d.name.size());
    std::size_t start = 0;
    while (start < after.size() && IsBlank(after[start]))
        ++start;
    std::size_t stop = start;
    while (stop < after.size() && !IsBlank(after[stop]))
        ++stop;
    d.value = after.substr(start, stop - start);
    d.rest = after.substr(stop);
    return d;
}

class Reader {
  public:
    Reader(const std::string& fileName, std::vector<Entry> entries)
        : fileName_(fileName), entries_(std::move(entries)) {}

    // Reads the header, then one value per entry.
    std::vector<double> Read(std::string_view modelName, std::string_view version,
                             std::vector<ParamFileNote>& notes) {
        file_.OpenRead(fileName_);
        const std::string header = file_.ReadLine();
        if (HeaderVersion(header, modelName) != version) {
            EInvalidParFile e(kIncompatible);
            e.SetLocation(fileName_, 1);
            throw e;
        }
        std::vector<double> values;
        values.reserve(entries_.size());
        for (std::size_t k = 0; k < entries_.size(); ++k)
            values.push_back(ReadEntry(k, notes));
        file_.Close();
        return values;
    }

  private:
    double ReadEntry(std::size_t k, std::vector<ParamFileNote>& notes) {
        const long line = static_cast<long>(k) + 2;  // the header is line 1
        // Values past the end would read as 0 and then be taken for real ones.
        if (file_.Eof()) Fail<EInOutError>(kFileEndsEarly, line);
        const std::string text = file_.ReadLine();
        const DataLine d = Split(text);
        CheckName(k, Trimmed(d.name), line, notes);
        if (d.value.empty()) Fail<EInOutError>(kMissingValue, line, 1);
        const auto value = d.value.size() <= kMaxNumberChars ? ParseNumber(d.value) : std::nullopt;
        if (!value) Fail<EInOutError>(kInvalidNumericInput, line, 1);
        const Entry& e = entries_[k];
        if (e.checkUnits && Trimmed(d.rest) != AsWritten(e.units)) {
            notes.push_back(
                {line, true, std::string(AsWritten(e.units)), std::string(Trimmed(d.rest))});
        }
        return *value;
    }

    // A name that belongs to an entry nearby shows the line to be out of place: every value
    // from there on would go to the wrong entry. Any other name is only noted.
    void CheckName(std::size_t k, std::string_view found, long line,
                   std::vector<ParamFileNote>& notes) const {
        const std::string_view expected = AsWritten(entries_[k].name);
        if (found == expected) return;
        if (!found.empty()) {
            const auto here = static_cast<std::ptrdiff_t>(k);
            const auto count = static_cast<std::ptrdiff_t>(entries_.size());
            for (std::ptrdiff_t j = std::max<std::ptrdiff_t>(0, here - kPlaceReach);
                 j <= std::min(count - 1, here + kPlaceReach); ++j) {
                if (j == here || AsWritten(entries_[static_cast<std::size_t>(j)].name) != found)
                    continue;
                Fail<EInvalidParFile>("expected '" + std::string(expected) + "' at line " +
                                          std::to_string(line) + ", found '" + std::string(found) +
                                          "'; a line of the file is missing, doubled or moved",
                                      line);
            }
        }
        notes.push_back({line, false, std::string(expected), std::string(found)});
    }

    template <typename E>
    [[noreturn]] void Fail(const std::string& message, long line, int field = 0) const {
        E e(message);
        e.SetLocation(fileName_, line, field);
        throw e;
    }

    const std::string& fileName_;
    std::vector<Entry> entries_;
    TextFile file_;
};

}  // namespace

std::string DescribeParamFileNote(const ParamFileNote& note) {
    return "line " + std::to_string(note.line) + ": " + (note.units ? "units" : "name") + " '" +
           note.found + "', expected '" + note.expected + "'";
}

ParamFileValues ParseParamFile(const std::string& fileName, std::string_view modelName,
                               std::string_view version, int numParams, const ParameterTable& par,
                               int numStates, const statearray& stat) {
    const int states = std::clamp(numStates, 0, kStateCapacity);
    const int params = std::clamp(numParams, 0, kParameterCapacity);
    std::vector<Entry> entries;
    entries.reserve(static_cast<std::size_t>(states + params + 1));
    for (int i = 1; i <= states; ++i)
        entries.push_back({stat[i].name, stat[i].units});
    for (int j = 1; j <= params; ++j)
        entries.push_back({par[j].name, par[j].units});
    entries.push_back({kResidualEntryName, {}, false});  // what follows the residual is free

    ParamFileValues out;
    Reader reader(fileName, std::move(entries));
    std::vector<double> values = reader.Read(modelName, version, out.notes);
    const auto s = static_cast<std::size_t>(states);
    out.states.assign(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(s));
    out.params.assign(values.begin() + static_cast<std::ptrdiff_t>(s), values.end() - 1);
    out.residual = values.back();
    return out;
}

}  // namespace tesmo
