// The symbol -> index constants, the catalogue's tables and the symbol lookup come from one list
// each; what can still go wrong is DefineModel putting an entry elsewhere than its position in
// the list (the parameters above all, which it places through the owners' counts).
#include <gtest/gtest.h>

#include "model/catalogue_index.h"
#include "model/model.h"
#include "model/symbols.h"

namespace tesmo {
namespace {

TEST(CatalogueIndex, EveryConstantIsWhereTheTableAndTheLookupHaveTheSymbol) {
    Model m;
#define TESMO_CHECK(table, kind, index, s)   \
    EXPECT_EQ(m.table[index::s].symbol, #s); \
    EXPECT_EQ(GetArrayIndex(m, kind, #s), index::s) << #s;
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

}  // namespace
}  // namespace tesmo
