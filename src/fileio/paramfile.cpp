#include "fileio/paramfile.h"

#include <algorithm>
#include <cctype>

#include "fileio/numtext.h"
#include "fileio/replacefile.h"
#include "fileio/textfile.h"
#include "model/catalogue.h"
#include "model/exceptions.h"
#include "model/fpenv.h"

namespace tesmo {

namespace {

constexpr std::size_t kNameWidth = 25;
constexpr std::size_t kHeaderNameColumns = 26;  // the name field and the blank after it
constexpr const char* kResidualLabel = "Total Residual ";
constexpr const char* kIncompatible =
    "The parameter file selected is not compatible with this model. No parameters read.";
constexpr double kResidualForZero = 999.0;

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
std::string HeaderVersion(const std::string& header, const std::string& modelName) {
    const std::string_view line(header);
    const std::string_view name = line.substr(0, std::min(line.size(), kHeaderNameColumns));
    if (WithoutBlanksLower(name) != WithoutBlanksLower(modelName)) return "Unknown";
    const std::string_view rest = line.substr(name.size());
    return std::string(rest.substr(0, rest.find(' ')));
}

// One data line: the name by width (so a "-" right after a 25-character name still belongs to
// the value), the value, the units by width, then on to the next line.
double ReadValueLine(TextFile& f) {
    f.ReadChars(kNameWidth);
    const double value = f.ReadNumber(1);
    f.ReadChars(kNameWidth);
    f.SkipLine();
    return value;
}

void AppendDataLine(std::string& text, std::string_view name, double value,
                    std::string_view units) {
    text += PadRight(name, kNameWidth);
    text += FormatParValue(value);
    text += ' ';
    text += PadRight(units, kNameWidth);
    text += "\r\n";
}

}  // namespace

bool ReadParamFile(const std::string& fileName, int numParams, ParameterTable& par, int numStates,
                   statearray& stat, double& residual) {
    const TModelDef& def = TheCatalogue().ModelDef;
    const StandardFloatingPoint environment;
    TextFile f;
    f.OpenRead(fileName);
    const std::string header = f.ReadLine();
    if (HeaderVersion(header, def.ModelName) != def.Version) {
        EInvalidParFile e(kIncompatible);
        e.SetLocation(fileName, 1);
        throw e;
    }
    // Each value is stored as soon as it is read: a bad number further down leaves the earlier
    // ones in place, as callers that read into scratch tables expect.
    for (int i = 1; i <= numStates; ++i)
        stat[i].value = ReadValueLine(f);
    for (int j = 1; j <= numParams; ++j)
        par[j].value = ReadValueLine(f);
    f.ReadChars(kNameWidth);
    double total = f.ReadNumber(1);
    f.SkipLine();
    f.Close();
    // A residual of 0 is what a file that ends early gives; it must not look like a perfect fit.
    if (total == 0.0) total = kResidualForZero;
    residual = total;
    return true;
}

void WriteParamFile(const std::string& fileName, int numParams, const ParameterTable& par,
                    int numStates, const statearray& stat, double residual) {
    const TModelDef& def = TheCatalogue().ModelDef;
    const StandardFloatingPoint environment;
    std::string text;
    text.reserve(static_cast<std::size_t>(numStates + numParams + 2) * 80);
    text += PadRight(def.ModelName, kNameWidth);
    text += ' ';
    text += PadRight(def.Version, kNameWidth);
    text += "\r\n";
    for (int i = 1; i <= numStates; ++i)
        AppendDataLine(text, stat[i].name, stat[i].value, stat[i].units);
    for (int j = 1; j <= numParams; ++j)
        AppendDataLine(text, par[j].name, par[j].value, par[j].units);
    text += PadRight(kResidualLabel, kNameWidth);
    text += FormatParValue(residual);
    text += "\r\n";
    ReplaceFileText(fileName, text);
}

SiteValues ReadSiteValues(const std::string& fileName) {
    const TModelDef& def = TheCatalogue().ModelDef;
    SiteValues site;
    ReadParamFile(fileName, def.NumParameters, site.par, def.NumStates, site.stat, site.residual);
    return site;
}

void WriteSiteValues(const std::string& fileName, const SiteValues& site) {
    const TModelDef& def = TheCatalogue().ModelDef;
    WriteParamFile(fileName, def.NumParameters, site.par, def.NumStates, site.stat, site.residual);
}

}  // namespace tesmo
