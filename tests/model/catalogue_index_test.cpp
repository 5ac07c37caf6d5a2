// The symbol -> index constants, the catalogue's tables and the symbol lookup come from one list
// each; what can still go wrong is DefineModel putting an entry elsewhere than its position in
// the list (the parameters above all, which it places through the owners' counts), and the
// output-column arithmetic.
#include <gtest/gtest.h>

#include <string>

#include "model/catalogue.h"
#include "model/catalogue_index.h"
#include "model/exceptions.h"
#include "model/output_columns.h"
#include "model/symbols.h"

namespace tesmo {
namespace {

TEST(CatalogueIndex, EveryConstantIsWhereTheTableAndTheLookupHaveTheSymbol) {
    const Catalogue& m = TheCatalogue();
#define TESMO_CHECK(table, kind, index, s)   \
    EXPECT_EQ(m.table[index::s].symbol, #s); \
    EXPECT_EQ(GetArrayIndex(kind, #s), index::s) << #s;
#define TESMO_CHECK_DRIVER(s, ...) TESMO_CHECK(drive, vtDriver, drv, s)
#define TESMO_CHECK_STATE(s, ...) TESMO_CHECK(stat, vtState, st, s)
#define TESMO_CHECK_PROCESS(s, ...) TESMO_CHECK(proc, vtProcess, pr, s)
#define TESMO_CHECK_PARAMETER(s, ...) TESMO_CHECK(par, vtParameter, pa, s)
    TESMO_DRIVERS(TESMO_CHECK_DRIVER)
    TESMO_STATES(TESMO_CHECK_STATE)
    TESMO_PROCESSES(TESMO_CHECK_PROCESS)
    TESMO_PARAMETERS(TESMO_CHECK_PARAMETER)
#undef TESMO_CHECK_DRIVER
#undef TESMO_CHECK_STATE
#undef TESMO_CHECK_PROCESS
#undef TESMO_CHECK_PARAMETER
#undef TESMO_CHECK
    // Fixed points of the file layouts.
    EXPECT_EQ(st::Jdrs, 61);
    EXPECT_EQ(pr::Ta, 62);
    EXPECT_EQ(pr::Qn, 208);
    EXPECT_EQ(pa::Tas, 2);
    EXPECT_EQ(pa::aNtri, 112);
    EXPECT_EQ(drv::DNno3, 18);
}

TEST(OutputColumn, DriversThenStatesThenNamedProcessesAfterTheTime) {
    const struct {
        const char* symbol;
        int column;
    } cases[] = {
        {"Ca", 1}, {"DNno3", 18}, {"Cf", 19}, {"Jdrs", 79}, {"Ta", 80}, {"CTP", 197}, {"Qn", 226},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OutputColumnOf(c.symbol), c.column) << c.symbol;
    EXPECT_EQ(kOutputColumns, 227);
    static_assert(DriverColumn(drv::II) == 6);
    static_assert(StateColumn(st::Cf) == 19);
    static_assert(ProcessColumn(pr::Qn) == kOutputColumns - 1);
}

TEST(OutputColumn, OnlyDriversStatesAndNamedProcessesHaveOne) {
    // A parameter, a state derivative, another letter case, nothing.
    for (const char* symbol : {"Deltad", "dCfdt", "cf", "Time", ""}) {
        try {
            OutputColumnOf(symbol);
            ADD_FAILURE() << symbol << ": no exception";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), "No output column has the symbol " + std::string(symbol));
        }
    }
}

}  // namespace
}  // namespace tesmo
