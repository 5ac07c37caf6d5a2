// Symbol lookup and parameter offsets in the catalogue.
#pragma once

#include <cstdint>
#include <string_view>

namespace tesmo {

struct Catalogue;

// Which table GetArrayIndex searches.
enum TVarType : uint8_t { vtDriver = 0, vtState = 1, vtParameter = 2, vtProcess = 3 };

// 1-based index of the entry of the chosen table of the catalogue whose symbol equals `symbol`
// exactly (case-sensitive); vtProcess searches the named processes only. Raises Exception
// "Could not find symbol, <symbol> in array." when there is none.
int GetArrayIndex(TVarType kind, std::string_view symbol);

// Number of parameters owned by the named processes before process entry p: process p's
// parameters are par[ParCount(p) + 1 .. ParCount(p) + proc[p].NumParams]. The first form
// counts in a catalogue being built.
int ParCount(const Catalogue& c, int p);
int ParCount(int p);

}  // namespace tesmo
