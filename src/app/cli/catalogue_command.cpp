/*
 * Registers the catalogue subcommand and prints the built-in model's catalogue, either as text
 * tables or as JSON written piece by piece. Both writers walk the 1-based driver, state, process
 * and parameter tables in index order. Both share ParameterOwners, which maps each parameter index
 * to the symbol of the process that owns it.
 */
#include "catalogue_command.h"

#include <CLI/CLI.hpp>
#include <string>
#include <vector>

#include "exit_codes.h"
#include "json_text.h"
#include "model/catalogue.h"
#include "model/symbols.h"
#include "text_table.h"

namespace tesmo::cli {

CLI::App* AddCatalogueCommand(CLI::App& app, CatalogueArgs& args) {
    CLI::App* cmd = app.add_subcommand(
        "catalogue",
        "List the model's drivers, state variables, process entries (1-61 are the state "
        "derivatives, 62-208 the named processes) and parameters, in the order that every file "
        "uses, with index, symbol, name and units.");
    cmd->add_flag("--json", args.json, "Write the catalogue as JSON instead of text tables");
    return cmd;
}

namespace {

// The symbol of the process that owns parameter j.
std::vector<std::string_view> ParameterOwners(const Catalogue& m) {
    // Sized NumParameters + 1 so the 1-based parameter index can be used directly. Slot 0, and any
    // parameter no process claims, keep an empty symbol. Only processes after the state
    // derivatives are visited. ParCount(p) + 1 is taken as the first parameter index of process p,
    // with its NumParams parameters following in order.
    std::vector<std::string_view> owner(static_cast<std::size_t>(m.ModelDef.NumParameters) + 1);
    for (int p = m.ModelDef.NumStates + 1; p <= m.ModelDef.NumProcesses; ++p) {
        const int first = ParCount(p) + 1;
        for (int j = 0; j < m.proc[p].NumParams; ++j) {
            owner[static_cast<std::size_t>(first + j)] = m.proc[p].symbol;
        }
    }
    return owner;
}

// Writes one JSON array of index, symbol, name and units for entries 1 to count. `last` drops the
// comma after the array; every call here leaves it false because more keys follow.
template <typename Table>
void JsonEntries(std::ostream& out, const char* key, const Table& table, int count,
                 bool last = false) {
    out << "  " << JsonString(key) << ": [\n";
    for (int i = 1; i <= count; ++i) {
        out << "    {\"index\": " << i << ", \"symbol\": " << JsonString(table[i].symbol)
            << ", \"name\": " << JsonString(table[i].name)
            << ", \"units\": " << JsonString(table[i].units) << "}" << (i < count ? ",\n" : "\n");
    }
    out << "  ]" << (last ? "\n" : ",\n");
}

void WriteJson(const Catalogue& m, std::ostream& out) {
    const TModelDef& def = m.ModelDef;
    out << "{\n";
    out << "  \"model\": {\"name\": " << JsonString(def.ModelName)
        << ", \"version\": " << JsonString(def.Version)
        << ", \"timeUnit\": " << JsonString(def.TimeUnit) << "},\n";
    JsonEntries(out, "drivers", m.drive, def.NumDrivers);
    JsonEntries(out, "states", m.stat, def.NumStates);
    out << "  \"processes\": [\n";
    for (int i = 1; i <= def.NumProcesses; ++i) {
        const Tprocessvariable& p = m.proc[i];
        // Category is written as its integer value, as in the text table.
        out << "    {\"index\": " << i << ", \"symbol\": " << JsonString(p.symbol)
            << ", \"name\": " << JsonString(p.name) << ", \"units\": " << JsonString(p.units)
            << ", \"numParams\": " << p.NumParams
            << ", \"category\": " << static_cast<int>(p.Category) << "}"
            << (i < def.NumProcesses ? ",\n" : "\n");
    }
    out << "  ],\n";
    const auto owners = ParameterOwners(m);
    out << "  \"parameters\": [\n";
    for (int i = 1; i <= def.NumParameters; ++i) {
        const Tparamvariable& p = m.par[i];
        out << "    {\"index\": " << i << ", \"symbol\": " << JsonString(p.symbol)
            << ", \"name\": " << JsonString(p.name) << ", \"units\": " << JsonString(p.units)
            << ", \"process\": " << JsonString(owners[static_cast<std::size_t>(i)]) << "}"
            << (i < def.NumParameters ? ",\n" : "\n");
    }
    out << "  ]\n}\n";
}

// The text counterpart: a title with the count, then a table whose index column is right-aligned.
template <typename Table>
void TextEntries(std::ostream& out, const char* title, const Table& table, int count) {
    out << title << " (" << count << ")\n";
    TextTable t({true, false, false, false});
    t.AddRow({"index", "symbol", "name", "units"});
    for (int i = 1; i <= count; ++i) {
        t.AddRow({std::to_string(i), std::string(table[i].symbol), std::string(table[i].name),
                  std::string(table[i].units)});
    }
    t.Print(out);
    out << '\n';
}

void WriteText(const Catalogue& m, std::ostream& out) {
    const TModelDef& def = m.ModelDef;
    out << def.ModelName << ' ' << def.Version << ", time unit " << def.TimeUnit << "\n\n";
    TextEntries(out, "Drivers", m.drive, def.NumDrivers);
    TextEntries(out, "State variables", m.stat, def.NumStates);

    out << "Processes (" << def.NumProcesses << "; 1-" << def.NumStates
        << " are the state derivatives)\n";
    TextTable processes({true, false, false, false, true, true});
    processes.AddRow({"index", "symbol", "name", "units", "params", "category"});
    for (int i = 1; i <= def.NumProcesses; ++i) {
        const Tprocessvariable& p = m.proc[i];
        processes.AddRow({std::to_string(i), std::string(p.symbol), std::string(p.name),
                          std::string(p.units), std::to_string(p.NumParams),
                          std::to_string(static_cast<int>(p.Category))});
    }
    processes.Print(out);
    out << '\n';

    const auto owners = ParameterOwners(m);
    out << "Parameters (" << def.NumParameters << ")\n";
    TextTable parameters({true, false, false, false, false});
    parameters.AddRow({"index", "symbol", "name", "units", "process"});
    for (int i = 1; i <= def.NumParameters; ++i) {
        const Tparamvariable& p = m.par[i];
        parameters.AddRow({std::to_string(i), std::string(p.symbol), std::string(p.name),
                           std::string(p.units), std::string(owners[static_cast<std::size_t>(i)])});
    }
    parameters.Print(out);
}

}  // namespace

// Always returns kExitOk.
int ExecuteCatalogue(const CatalogueArgs& args, std::ostream& out) {
    const Catalogue& m = TheCatalogue();
    if (args.json) {
        WriteJson(m, out);
    } else {
        WriteText(m, out);
    }
    return kExitOk;
}

}  // namespace tesmo::cli
