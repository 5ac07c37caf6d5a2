/*
 * Builds the model's catalogue from the macro lists of states, drivers, processes and parameters.
 * Each list is expanded at compile time into a constant table of text entries, and DefineModel
 * copies those tables into the 1-based arrays of a Catalogue. TheCatalogue runs DefineModel once,
 * on first use. Parameters are matched to processes only by their position in the list. A
 * compile-time check keeps that position correct, and each process's count comes from counting
 * owners.
 */
#include "model/catalogue.h"

#include <algorithm>
#include <string>

#include "model/catalogue_index.h"
#include "model/symbols.h"

namespace tesmo {

namespace {

#define TESMO_VARIABLE_ENTRY(s, name, units) VariableEntry{#s, name, units},
// Each table follows the order of its list, so entry k-1 describes the item with index k in the
// catalogue arrays.
constexpr std::array<VariableEntry, kNumStates> kStates = {TESMO_STATES(TESMO_VARIABLE_ENTRY)};
constexpr std::array<VariableEntry, kNumDrivers> kDrivers = {TESMO_DRIVERS(TESMO_VARIABLE_ENTRY)};
#undef TESMO_VARIABLE_ENTRY

// The derivative entries' texts, joined at compile time from the states' literals.
#define TESMO_DERIVATIVE_ENTRY(s, name, units) \
    VariableEntry{"d" #s "dt", "d" name "dt", units "t-1"},
// A state with symbol X and units u gives the entry dXdt with units ut-1. String literal
// concatenation makes each text a compile-time constant.
constexpr std::array<VariableEntry, kNumStates> kDerivatives = {
    TESMO_STATES(TESMO_DERIVATIVE_ENTRY)};
#undef TESMO_DERIVATIVE_ENTRY

#define TESMO_PARAMETER_OWNER(s, name, units, owner) pr::owner,
constexpr std::array<int, kNumParameters> kParameterOwners = {
    TESMO_PARAMETERS(TESMO_PARAMETER_OWNER)};
#undef TESMO_PARAMETER_OWNER

// DefineModel stores each process's parameters right after those of the processes before it, so
// the list must group them by owner in process order for each to land where the list has it.
static_assert(std::is_sorted(kParameterOwners.begin(), kParameterOwners.end()));

// Counts the parameters that name this process as owner. It is constexpr, so every ProcessEntry's
// count is fixed at compile time: with owners {A, A, B}, A gets 2 and B gets 1.
constexpr int32_t NumParamsOf(int process) {
    return static_cast<int32_t>(
        std::count(kParameterOwners.begin(), kParameterOwners.end(), process));
}

#define TESMO_PROCESS_ENTRY(s, name, units, category, marker)     \
    ProcessEntry{#s,                                              \
                 name,                                            \
                 units,                                           \
                 NumParamsOf(pr::s),                              \
                 static_cast<uint8_t>(ProcessCategory::category), \
                 uint8_t{marker}},
constexpr std::array<ProcessEntry, kNumNamedProcesses> kProcesses = {
    TESMO_PROCESSES(TESMO_PROCESS_ENTRY)};
#undef TESMO_PROCESS_ENTRY

#define TESMO_PARAMETER_ENTRY(s, name, units, owner) ParameterEntry{#s, name, units, #owner},
constexpr std::array<ParameterEntry, kNumParameters> kParameters = {
    TESMO_PARAMETERS(TESMO_PARAMETER_ENTRY)};
#undef TESMO_PARAMETER_ENTRY

}  // namespace

const std::array<VariableEntry, kNumStates>& StateCatalogue() {
    return kStates;
}
const std::array<VariableEntry, kNumDrivers>& DriverCatalogue() {
    return kDrivers;
}
const std::array<ProcessEntry, kNumNamedProcesses>& ProcessCatalogue() {
    return kProcesses;
}
const std::array<ParameterEntry, kNumParameters>& ParameterCatalogue() {
    return kParameters;
}

const Catalogue& TheCatalogue() {
    // A function-local static is initialised only on the first call, and C++ makes that
    // initialisation thread-safe. Every later call returns the same object.
    static const Catalogue catalogue = [] {
        Catalogue c;
        DefineModel(c);
        return c;
    }();
    return catalogue;
}

void DefineModel(Catalogue& m) {
    TModelDef& def = m.ModelDef;
    def.ModelName = std::string(kModelName);
    def.Version = std::string(kModelVersion);
    def.TimeUnit = std::string(kTimeUnit);
    def.NumStates = kNumStates;

    for (int i = 1; i <= def.NumStates; ++i) {
        const VariableEntry& e = kStates[static_cast<std::size_t>(i - 1)];
        m.stat[i].name = e.name;
        m.stat[i].units = e.units;
        m.stat[i].symbol = e.symbol;
    }

    def.NumProcesses = def.NumStates + kNumNamedProcesses;
    // Each process's count is stored before the next one is handled, so the parameter offsets
    // come out as the running sum and the parameter table is filled densely from 1.
    std::size_t parIndex = 0;
    // Named processes follow the derivative slots, so kProcesses is indexed relative to
    // kFirstNamedProcess.
    for (int p = kFirstNamedProcess; p <= def.NumProcesses; ++p) {
        const ProcessEntry& e = kProcesses[static_cast<std::size_t>(p - kFirstNamedProcess)];
        Tprocessvariable& proc = m.proc[p];
        proc.name = e.name;
        proc.units = e.units;
        proc.symbol = e.symbol;
        proc.NumParams = e.numParams;
        proc.Category = e.category;
        proc.Marker = e.marker;
        const int offset = ParCount(m, p);
        for (int j = 1; j <= e.numParams; ++j) {
            // parIndex walks kParameters in list order. Because the owners are sorted, the entries
            // read for process p are exactly those that name it: with owners {A, A, B}, A takes
            // entries 0 and 1 and B takes entry 2.
            const ParameterEntry& pe = kParameters[parIndex++];
            Tparamvariable& par = m.par[offset + j];
            par.name = pe.name;
            par.units = pe.units;
            par.symbol = pe.symbol;
        }
    }

    def.NumDrivers = kNumDrivers;
    for (int i = 1; i <= def.NumDrivers; ++i) {
        const VariableEntry& e = kDrivers[static_cast<std::size_t>(i - 1)];
        m.drive[i].name = e.name;
        m.drive[i].units = e.units;
        m.drive[i].symbol = e.symbol;
    }

    // The first NumStates process slots hold the states' derivatives, with no parameters, category
    // or marker.
    for (int i = 1; i <= def.NumStates; ++i) {
        const VariableEntry& e = kDerivatives[static_cast<std::size_t>(i - 1)];
        m.proc[i].name = e.name;
        m.proc[i].units = e.units;
        m.proc[i].symbol = e.symbol;
        m.proc[i].NumParams = 0;
        m.proc[i].Category = 0;
        m.proc[i].Marker = 0;
    }

    // Summed over every process slot after the derivative slots have been given 0 parameters, so
    // only the named processes contribute.
    def.NumParameters = 0;
    for (int p = 1; p <= def.NumProcesses; ++p)
        def.NumParameters += m.proc[p].NumParams;
}

}  // namespace tesmo
