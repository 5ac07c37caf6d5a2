// The sinks that keep a run's rows in memory: chosen columns, or the last row.
#include "fileio/outputsink.h"

#include <gtest/gtest.h>

#include "model/catalogue.h"
#include "model/catalogue_index.h"
#include "model/exceptions.h"
#include "support/realistic_site.h"

namespace tesmo {
namespace {

// Rows whose every value tells its table, entry and row: driver i of row r holds 1000 r + i,
// state i holds 1000 r + 100 + i, process p holds 1000 r + 300 + p.
class Rows {
  public:
    // Runs a full sink cycle: Begin with every output column, one Row per r at time r + 0.5, then
    // End. Every slot up to each table's capacity is filled from the pattern.
    void Into(OutputSink& sink, int rows) {
        sink.Begin(OutputColumns());
        for (int r = 1; r <= rows; ++r) {
            for (int i = 1; i <= kDriverCapacity; ++i)
                m.drive[i].value = 1000 * r + i;
            for (int i = 1; i <= kStateCapacity; ++i)
                m.stat[i].value = 1000 * r + 100 + i;
            for (int p = 1; p <= kProcessCapacity; ++p)
                m.proc[p].value = 1000 * r + 300 + p;
            sink.Row(r + 0.5, m.drive, m.stat, m.proc);
        }
        sink.End();
    }

  private:
    testing::EquationTables m;
};

// There are 227 columns: time at index 0, drivers from index 1, then states at 18 + i and named
// processes at 18 + p.
TEST(OutputColumns, TimeDriversStatesAndNamedProcessesInFileOrder) {
    const auto columns = OutputColumns();
    ASSERT_EQ(columns.size(), 227u);
    EXPECT_EQ(columns[0].symbol, "Time");
    EXPECT_EQ(columns[0].units, "days");
    EXPECT_EQ(columns[drv::Ca].symbol, "Ca");
    EXPECT_EQ(columns[18 + st::Cf].symbol, "Cf");
    EXPECT_EQ(columns[18 + pr::Ta].symbol, "Ta");  // process 62, the first named one
    EXPECT_EQ(columns[226].symbol, TheCatalogue().proc[208].symbol);
}

// With pr::Ta being 62, row 2 gives 2000 + 300 + 62 = 2362 in the first chosen column.
TEST(MemorySink, KeepsTheChosenColumnsInTheOrderChosen) {
    MemorySink sink({"Ta", "Ca", "Cf"});
    Rows().Into(sink, 3);
    const OutputSeries& s = sink.Series();
    EXPECT_EQ(s.symbols, (std::vector<std::string>{"Ta", "Ca", "Cf"}));
    EXPECT_EQ(s.times, (std::vector<double>{1.5, 2.5, 3.5}));
    ASSERT_EQ(s.columns.size(), 3u);
    EXPECT_EQ(s.columns[0], (std::vector<double>{1000 + 300 + pr::Ta, 2362, 3362}));
    EXPECT_EQ(s.columns[1], (std::vector<double>{1001, 2001, 3001}));
    EXPECT_EQ(s.columns[2], (std::vector<double>{1101, 2101, 3101}));
}

// With no choice, every column but Time is kept, 226 in all. The second Begin drops the first
// cycle's two rows, so the last column holds process 208 of row 1: 1508.
TEST(MemorySink, NoChoiceKeepsEveryColumnAndABeginStartsAfresh) {
    MemorySink sink;
    Rows().Into(sink, 2);
    Rows().Into(sink, 1);
    const OutputSeries& s = sink.Series();
    ASSERT_EQ(s.symbols.size(), 226u);
    EXPECT_EQ(s.times.size(), 1u);
    EXPECT_EQ(s.columns[225], (std::vector<double>{1000 + 300 + 208}));
}

// Every chosen symbol must name a kept column. Unknown names, derivatives and Time throw at Begin,
// not at construction.
TEST(MemorySink, AnUnknownOrDerivativeSymbolIsRefusedAtBegin) {
    for (const char* symbol : {"nothing", "dCfdt", "Time"}) {
        MemorySink sink({"Cf", symbol});
        EXPECT_THROW(sink.Begin(OutputColumns()), Exception) << symbol;
    }
}

// Only row 4 remains. Jdrs reads 4161, which in the value pattern is state 61, and an unknown
// symbol throws.
TEST(LastRowSink, KeepsOnlyTheLastRow) {
    LastRowSink sink;
    EXPECT_FALSE(sink.HasRow());
    Rows().Into(sink, 4);
    ASSERT_TRUE(sink.HasRow());
    EXPECT_EQ(sink.Time(), 4.5);
    EXPECT_EQ(sink.Values().size(), 226u);
    EXPECT_EQ(sink.Value("Ca"), 4001);
    EXPECT_EQ(sink.Value("Jdrs"), 4161);
    EXPECT_EQ(sink.Value("Ta"), 4000 + 300 + pr::Ta);
    EXPECT_THROW(sink.Value("nothing"), Exception);
}

}  // namespace
}  // namespace tesmo
