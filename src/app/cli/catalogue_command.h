// `tesmo-cli catalogue`: every driver, state, process entry and parameter of the built-in
// model, with its index, symbol, name and units, as text or JSON.
#pragma once

#include <ostream>

namespace CLI {
class App;
}

namespace tesmo::cli {

struct CatalogueArgs {
    bool json = false;
};

CLI::App* AddCatalogueCommand(CLI::App& app, CatalogueArgs& args);
int ExecuteCatalogue(const CatalogueArgs& args, std::ostream& out);

}  // namespace tesmo::cli
