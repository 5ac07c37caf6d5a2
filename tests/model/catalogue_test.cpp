/*
 * Checks the catalogue returned by TheCatalogue against fixed numbers and texts, and checks the
 * two lookups that use it, GetArrayIndex by symbol and ParCount by process. Every table is read
 * from index 1 up to its count in ModelDef, or up to its capacity for the zeroed values. The first
 * NumStates process entries are derivatives that mirror the states; the named processes follow
 * them and own consecutive blocks of the parameter table.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>
#include <type_traits>

#include "model/catalogue.h"
#include "model/exceptions.h"
#include "model/symbols.h"

namespace tesmo {
namespace {

// Builds an expected string from a head, a text and a tail, e.g. Wrap("d", "Cf", "dt") gives
// "dCfdt"; it also builds the lookup failure message.
std::string Wrap(std::string_view head, std::string_view text, std::string_view tail) {
    std::string out;
    out.append(head).append(text).append(tail);
    return out;
}

// Passing each char through unsigned char keeps std::tolower's argument in range for negative char
// values.
std::string Lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

TEST(Catalogue, IdentityAndCounts) {
    const Catalogue& m = TheCatalogue();
    EXPECT_EQ(m.ModelDef.ModelName, "Kelvra Tesmo");
    EXPECT_EQ(m.ModelDef.Version, "6.4.4.1");
    EXPECT_EQ(m.ModelDef.TimeUnit, "days");
    EXPECT_EQ(m.ModelDef.NumDrivers, 18);
    EXPECT_EQ(m.ModelDef.NumStates, 61);
    EXPECT_EQ(m.ModelDef.NumProcesses, 208);
    EXPECT_EQ(m.ModelDef.NumParameters, 112);
}

// Symbols are lowered before insertion, so "Cf" in one table and "cf" in another would collide;
// insert reports false on a duplicate and the failure names the symbol.
TEST(Catalogue, SymbolsAreUniqueAcrossAllTablesIgnoringCase) {
    const Catalogue& m = TheCatalogue();
    std::set<std::string> seen;
    auto add = [&](std::string_view s) { EXPECT_TRUE(seen.insert(Lower(s)).second) << s; };
    for (int i = 1; i <= m.ModelDef.NumDrivers; ++i)
        add(m.drive[i].symbol);
    for (int i = 1; i <= m.ModelDef.NumStates; ++i)
        add(m.stat[i].symbol);
    for (int i = 1; i <= m.ModelDef.NumProcesses; ++i)
        add(m.proc[i].symbol);
    for (int i = 1; i <= m.ModelDef.NumParameters; ++i)
        add(m.par[i].symbol);
    // 18 + 61 + 208 + 112 = 399 distinct symbols, one per entry.
    EXPECT_EQ(seen.size(), 18u + 61u + 208u + 112u);
}

// Process i mirrors state i: its name and symbol are wrapped in "d"…"dt", its units get "t-1"
// appended, and it owns no parameters and has category 0; proc[1] shows that state 1 is named "C:
// foliar".
TEST(Catalogue, DerivativeEntriesFollowTheirStates) {
    const Catalogue& m = TheCatalogue();
    for (int i = 1; i <= m.ModelDef.NumStates; ++i) {
        EXPECT_EQ(m.proc[i].name, Wrap("d", m.stat[i].name, "dt"));
        EXPECT_EQ(m.proc[i].units, Wrap("", m.stat[i].units, "t-1"));
        EXPECT_EQ(m.proc[i].symbol, Wrap("d", m.stat[i].symbol, "dt"));
        EXPECT_EQ(m.proc[i].NumParams, 0);
        EXPECT_EQ(m.proc[i].Category, 0);
    }
    EXPECT_EQ(m.proc[1].name, "dC: foliardt");
    EXPECT_EQ(m.proc[1].units, "g C m-2 groundt-1");
    EXPECT_EQ(m.proc[19].symbol, "dWrdt");
    EXPECT_EQ(m.proc[19].units, "mm H2Ot-1");
}

// The expected names are 23 characters long, cut mid-word or ending in a blank, so distinct
// entries such as drivers 10 and 14 carry the same text.
TEST(Catalogue, SpotChecksKeepCutNamesAndTrailingBlanks) {
    const Catalogue& m = TheCatalogue();
    EXPECT_EQ(m.stat[22].symbol, "Laieos");
    EXPECT_EQ(m.stat[22].units, "m2 leaf m-2 grd");
    EXPECT_EQ(m.stat[55].name, "Cum. gross mineralizati");
    EXPECT_EQ(m.drive[6].symbol, "II");
    EXPECT_EQ(m.drive[10].name, "Driver: Sapwood Litter ");
    EXPECT_EQ(m.drive[14].name, "Driver: Sapwood Litter ");
    EXPECT_EQ(m.drive[11].name, "Driver: Heartwood Litte");
    EXPECT_EQ(m.drive[15].name, m.drive[11].name);
    EXPECT_EQ(m.proc[135].name, "Litter: Sens Heartwood ");
    EXPECT_EQ(m.proc[139].name, m.proc[135].name);
    EXPECT_EQ(m.proc[202].name, "N: Total translocation ");
    EXPECT_EQ(m.proc[178].symbol, "qrs");
    EXPECT_EQ(m.proc[178].Category, 2);
    EXPECT_EQ(m.par[79].name, "Sapwood growth sensitivity");
    EXPECT_EQ(m.par[112].units, "gN LH2O umol-1N m-2 day-1");
}

TEST(Catalogue, ProcessCountsCategoriesAndMarkers) {
    const Catalogue& m = TheCatalogue();
    int withParams = 0;
    int markers = 0;
    int perCategory[5] = {};
    int largest = 0;
    std::string_view largestOwner;
    // Only the named processes are counted; the derivative entries before them are skipped.
    for (int p = kFirstNamedProcess; p <= m.ModelDef.NumProcesses; ++p) {
        const auto& e = m.proc[p];
        // The assertion stops the test before perCategory, with five slots, is indexed by a larger
        // category.
        ASSERT_LE(e.Category, 4);
        ++perCategory[e.Category];
        markers += e.Marker;
        if (e.NumParams > 0) ++withParams;
        // The strict comparison keeps the first process that reaches the largest count as its
        // owner.
        if (e.NumParams > largest) {
            largest = e.NumParams;
            largestOwner = e.symbol;
        }
    }
    EXPECT_EQ(withParams, 53);
    EXPECT_EQ(markers, 12);
    EXPECT_EQ(largest, 6);
    EXPECT_EQ(largestOwner, "Pf");
    // The five category counts add up to 147, the 208 processes less the 61 derivatives.
    EXPECT_EQ(perCategory[0], 84);
    EXPECT_EQ(perCategory[1], 10);
    EXPECT_EQ(perCategory[2], 27);
    EXPECT_EQ(perCategory[3], 16);
    EXPECT_EQ(perCategory[4], 10);
    EXPECT_EQ(m.proc[63].symbol, "Hd");
    EXPECT_EQ(m.proc[63].Marker, 1);
    EXPECT_EQ(m.proc[62].Marker, 0);
}

TEST(Catalogue, ParametersBelongToTheirProcesses) {
    const Catalogue& m = TheCatalogue();
    // ParCount(p) reads as the number of parameters owned by the processes before p, so p's block
    // starts at ParCount(p) + 1: ParCount(64) is 1, which puts Tas at par[2].
    EXPECT_EQ(ParCount(62), 0);
    EXPECT_EQ(ParCount(64), 1);
    EXPECT_EQ(m.par[ParCount(64) + 1].symbol, "Tas");
    EXPECT_EQ(ParCount(208), 112);
    EXPECT_EQ(ParCount(m.ModelDef.NumProcesses + 1), m.ModelDef.NumParameters);
    EXPECT_EQ(ParCount(m.ModelDef.NumStates + 1), 0);
    EXPECT_EQ(ParCount(1), 0);
    // lambdaCFD owns all three drought-litter parameters, lambdaCRD none.
    const int cfd = GetArrayIndex(vtProcess, "lambdaCFD");
    EXPECT_EQ(m.proc[cfd].NumParams, 3);
    EXPECT_EQ(m.par[ParCount(cfd) + 2].symbol, "alambdaRD");
    EXPECT_EQ(m.proc[GetArrayIndex(vtProcess, "lambdaCRD")].NumParams, 0);
    // Each parameter sits inside its owner's block.
    for (std::size_t k = 0; k < ParameterCatalogue().size(); ++k) {
        const int idx = static_cast<int>(k) + 1;
        const int owner = GetArrayIndex(vtProcess, ParameterCatalogue()[k].owner);
        EXPECT_GT(idx, ParCount(owner));
        EXPECT_LE(idx, ParCount(owner) + m.proc[owner].NumParams);
    }
}

TEST(Catalogue, EveryValueStartsAtZero) {
    const Catalogue& m = TheCatalogue();
    // These loops run to the capacities rather than the counts, so the unused slots are checked as
    // well.
    for (int i = 1; i <= kStateCapacity; ++i)
        EXPECT_EQ(m.stat[i].value, 0.0);
    for (int i = 1; i <= kProcessCapacity; ++i)
        EXPECT_EQ(m.proc[i].value, 0.0);
    for (int i = 1; i <= kParameterCapacity; ++i)
        EXPECT_EQ(m.par[i].value, 0.0);
    for (int i = 1; i <= kDriverCapacity; ++i) {
        EXPECT_EQ(m.drive[i].value, 0.0);
    }
}

TEST(Catalogue, TablesAreTriviallyCopyable) {
    static_assert(std::is_trivially_copyable_v<statearray>);
    static_assert(std::is_trivially_copyable_v<ProcessTable>);
    static_assert(std::is_trivially_copyable_v<ParameterTable>);
    static_assert(std::is_trivially_copyable_v<DriverTable>);
    const Catalogue& m = TheCatalogue();
    statearray copy = m.stat;
    // Equal data() pointers show that copying a table copies only the symbol views, not the
    // characters they point to.
    EXPECT_EQ(copy[1].symbol.data(), m.stat[1].symbol.data());  // views, not copies of text
}

struct LookupCase {
    TVarType kind;
    const char* symbol;
    int expected;  // 0: must fail
};

TEST(GetArrayIndex, SearchesOnlyTheChosenTableCaseSensitively) {
    // The failing cases cover a wrong letter case, a derivative symbol, a state symbol looked up
    // among processes, an empty symbol and a kind value outside the enumeration.
    const LookupCase cases[] = {
        {vtState, "Cf", 1},
        {vtState, "cf", 0},
        {vtState, "Jdrs", 61},
        {vtDriver, "II", 6},
        {vtDriver, "DNno3", 18},
        {vtParameter, "Deltad", 1},
        {vtParameter, "aNtri", 112},
        {vtParameter, "Ca", 0},
        {vtProcess, "Ta", 62},
        {vtProcess, "Qn", 208},
        {vtProcess, "dCfdt", 0},
        {vtProcess, "Cf", 0},
        {vtState, "", 0},
        {static_cast<TVarType>(7), "Cf", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.symbol);
        if (c.expected > 0) {
            EXPECT_EQ(GetArrayIndex(c.kind, c.symbol), c.expected);
        } else {
            try {
                GetArrayIndex(c.kind, c.symbol);
                ADD_FAILURE() << "no exception";
            } catch (const Exception& e) {
                // The message embeds the symbol exactly as it was passed.
                EXPECT_EQ(e.Message(), Wrap("Could not find symbol, ", c.symbol, " in array."));
            }
        }
    }
}

}  // namespace
}  // namespace tesmo
