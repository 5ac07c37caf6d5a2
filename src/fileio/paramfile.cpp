#include "fileio/paramfile.h"

#include "fileio/numtext.h"
#include "fileio/paramreader.h"
#include "fileio/replacefile.h"
#include "model/exceptions.h"
#include "model/model.h"

namespace tesmo {

namespace {

constexpr std::size_t kNameWidth = 25;
constexpr const char* kResidualLabel = "Total Residual ";
constexpr double kResidualForZero = 999.0;

void AppendDataLine(std::string& text, std::string_view name, double value,
                    std::string_view units) {
    text += PadRight(name, kNameWidth);
    text += FormatParValue(value);
    text += ' ';
    text += PadRight(units, kNameWidth);
    text += "\r\n";
}

}  // namespace

bool ReadParamFile(Model& m, const std::string& fileName, int numParams, ParameterTable& par,
                   int numStates, statearray& stat, double& residual) {
    std::vector<ParamFileNote> notes;
    return ReadParamFile(m, fileName, numParams, par, numStates, stat, residual, notes);
}

bool ReadParamFile(Model& m, const std::string& fileName, int numParams, ParameterTable& par,
                   int numStates, statearray& stat, double& residual,
                   std::vector<ParamFileNote>& notes) {
    m.ParamsModified = false;
    // The whole file is read before anything is stored, so a file refused half way leaves the
    // tables as they were.
    ParamFileValues file = ParseParamFile(fileName, m.ModelDef.ModelName, m.ModelDef.Version,
                                          numParams, par, numStates, stat);
    for (std::size_t i = 0; i < file.states.size(); ++i)
        stat[static_cast<int>(i) + 1].value = file.states[i];
    for (std::size_t j = 0; j < file.params.size(); ++j)
        par[static_cast<int>(j) + 1].value = file.params[j];
    // A residual of 0 must not look like a perfect fit.
    residual = file.residual == 0.0 ? kResidualForZero : file.residual;
    notes = std::move(file.notes);
    return true;
}

void WriteParamFile(Model& m, const std::string& fileName, int numParams, const ParameterTable& par,
                    int numStates, const statearray& stat, double residual) {
    std::string text;
    text.reserve(static_cast<std::size_t>(numStates + numParams + 2) * 80);
    text += PadRight(m.ModelDef.ModelName, kNameWidth);
    text += ' ';
    text += PadRight(m.ModelDef.Version, kNameWidth);
    text += "\r\n";
    for (int i = 1; i <= numStates; ++i)
        AppendDataLine(text, stat[i].name, stat[i].value, stat[i].units);
    for (int j = 1; j <= numParams; ++j)
        AppendDataLine(text, par[j].name, par[j].value, par[j].units);
    text += PadRight(kResidualLabel, kNameWidth);
    text += FormatParValue(residual);
    text += "\r\n";
    ReplaceFileText(fileName, text);
    m.ParamsModified = false;
}

}  // namespace tesmo
