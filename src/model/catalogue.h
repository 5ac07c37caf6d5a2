// The catalogue of the built-in model: the name, units and symbol of every state, driver,
// process and parameter, in the order that every file layout and the equations rely on. The
// entries are written once, in catalogue_tables.h; the counts and tables here come from there.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "model/catalogue_tables.h"
#include "model/types.h"

namespace tesmo {

#define TESMO_COUNT_ENTRY(...) +1
inline constexpr int kNumStates = 0 TESMO_STATES(TESMO_COUNT_ENTRY);
inline constexpr int kNumDrivers = 0 TESMO_DRIVERS(TESMO_COUNT_ENTRY);
inline constexpr int kNumNamedProcesses = 0 TESMO_PROCESSES(TESMO_COUNT_ENTRY);
inline constexpr int kNumProcesses = kNumStates + kNumNamedProcesses;  // derivatives first
inline constexpr int kNumParameters = 0 TESMO_PARAMETERS(TESMO_COUNT_ENTRY);
inline constexpr int kFirstNamedProcess = kNumStates + 1;
#undef TESMO_COUNT_ENTRY

// The colour group of a process's page in the parameter editor (Tprocessvariable::Category).
enum class ProcessCategory : uint8_t { Plant = 0, Growth = 1, Soil = 2, Water = 3, Climate = 4 };

inline constexpr std::string_view kModelName = "Kelvra Tesmo";
inline constexpr std::string_view kModelVersion = "6.4.4.1";
inline constexpr std::string_view kTimeUnit = "days";

struct VariableEntry {
    std::string_view symbol;
    std::string_view name;
    std::string_view units;
};

struct ProcessEntry {
    std::string_view symbol;
    std::string_view name;
    std::string_view units;
    int32_t numParams;
    uint8_t category;
    uint8_t marker;
};

struct ParameterEntry {
    std::string_view symbol;
    std::string_view name;
    std::string_view units;
    std::string_view owner;  // symbol of the owning process
};

// 0-based views of the static catalogue (entry k is table index k + 1, or k + kFirstNamedProcess
// for processes).
const std::array<VariableEntry, kNumStates>& StateCatalogue();
const std::array<VariableEntry, kNumDrivers>& DriverCatalogue();
const std::array<ProcessEntry, kNumNamedProcesses>& ProcessCatalogue();
const std::array<ParameterEntry, kNumParameters>& ParameterCatalogue();

// The model's identity and its four tables with the name, units and symbol of every entry (and,
// for processes, NumParams, Category and Marker); every value 0 and every flag off. Tables of
// site values and runs start as copies of these, so that each entry carries its texts.
struct Catalogue {
    TModelDef ModelDef;
    statearray stat;
    ProcessTable proc;
    ParameterTable par;
    DriverTable drive;
};

// The one catalogue, built on first use (thread-safe) and never changed afterwards.
const Catalogue& TheCatalogue();

// Fills the model identity and the name, units and symbol of every table entry (and, for
// processes, NumParams, Category and Marker), then the derivative entries and NumParameters.
// Sets no value. TheCatalogue() is built by it.
void DefineModel(Catalogue& m);

}  // namespace tesmo
