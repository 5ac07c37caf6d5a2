/*
 * Reads and writes parameter files over the catalogue's tables. Reading hands the file to
 * ParseParamFile, which checks it whole, and only then copies its values into the tables by
 * position. Writing builds the complete text in memory and passes it to ReplaceFileText in one
 * piece. The site-value helpers apply both to every state and parameter that the model definition
 * counts.
 */
#include "fileio/paramfile.h"

#include "fileio/numtext.h"
#include "fileio/paramreader.h"
#include "fileio/replacefile.h"
#include "model/catalogue.h"
#include "model/exceptions.h"
#include "model/fpenv.h"

namespace tesmo {

namespace {

constexpr std::size_t kNameWidth = 25;
constexpr const char* kResidualLabel = "Total Residual ";
constexpr double kResidualForZero = 999.0;

// The name is padded to 25 columns, then come the value, a blank, the units padded to 25, and a CR
// LF line end.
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
    std::vector<ParamFileNote> notes;
    return ReadParamFile(fileName, numParams, par, numStates, stat, residual, notes);
}

bool ReadParamFile(const std::string& fileName, int numParams, ParameterTable& par, int numStates,
                   statearray& stat, double& residual, std::vector<ParamFileNote>& notes) {
    const TModelDef& def = TheCatalogue().ModelDef;
    const StandardFloatingPoint environment;
    // The whole file is read before anything is stored, so a file refused half way leaves the
    // tables as they were.
    ParamFileValues file =
        ParseParamFile(fileName, def.ModelName, def.Version, numParams, par, numStates, stat);
    // The parsed lists are 0-based and the tables 1-based, so value i goes to entry i+1.
    for (std::size_t i = 0; i < file.states.size(); ++i)
        stat[static_cast<int>(i) + 1].value = file.states[i];
    for (std::size_t j = 0; j < file.params.size(); ++j)
        par[static_cast<int>(j) + 1].value = file.params[j];
    // A residual of 0 must not look like a perfect fit.
    residual = file.residual == 0.0 ? kResidualForZero : file.residual;
    notes = std::move(file.notes);
    // Always true: every failure leaves by an exception.
    return true;
}

void WriteParamFile(const std::string& fileName, int numParams, const ParameterTable& par,
                    int numStates, const statearray& stat, double residual) {
    const TModelDef& def = TheCatalogue().ModelDef;
    const StandardFloatingPoint environment;
    std::string text;
    // Reserves room for one line per state and parameter plus the header and the residual, at
    // about 80 characters each. For example, 10 states and 20 parameters reserve 32 × 80 = 2560
    // bytes.
    text.reserve(static_cast<std::size_t>(numStates + numParams + 2) * 80);
    // The name field and its blank take 26 columns, the width over which the reader compares the
    // model name.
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

SiteValues ReadSiteValues(const std::string& fileName, std::vector<ParamFileNote>* notes) {
    const TModelDef& def = TheCatalogue().ModelDef;
    SiteValues site;
    // Takes the notes when the caller passes none, so the read always has somewhere to put them.
    std::vector<ParamFileNote> ignored;
    ReadParamFile(fileName, def.NumParameters, site.par, def.NumStates, site.stat, site.residual,
                  notes ? *notes : ignored);
    return site;
}

void WriteSiteValues(const std::string& fileName, const SiteValues& site) {
    const TModelDef& def = TheCatalogue().ModelDef;
    WriteParamFile(fileName, def.NumParameters, site.par, def.NumStates, site.stat, site.residual);
}

}  // namespace tesmo
