// Spin-up: the stopping rule, the states it hands back, and the humus equilibrium of the
// accelerated mode, on the example site with one-year cycles (fast) or on cases with known
// answers.
#include "study/spinup.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <string>

#include "fileio/driverseries.h"
#include "fileio/outputsink.h"
#include "fileio/paramfile.h"
#include "model/catalogue_index.h"
#include "run/runmodel.h"
#include "study/humusequilibrium.h"
#include "study/spinupreport.h"
#include "study/studyerror.h"

namespace tesmo::testing {
namespace {

// An output sink whose overrides do nothing, so RunModel writes no rows; only the end states it
// returns are used.
class NoRows : public OutputSink {
  public:
    void Begin(std::span<const OutputColumn>) override {}
    void Row(double, const DriverTable&, const statearray&, const ProcessTable&) override {}
    void End() override {}
};

// Each test gets its own copy of the example site and its driver record, read from the source
// tree. perturbed lowers six carbon and nitrogen states so that a spin-up has drift to remove, and
// yearly uses one-year cycles to keep the runs short.
class SpinupTest : public ::testing::Test {
  protected:
    SpinupTest() {
        // The body runs after the member initialisers, so site is already read when it is copied
        // here.
        perturbed = site;
        // Each of these states is cut to 70 %, for example 1000 becomes 700.
        for (int s : {st::Cs, st::Ce, st::Ci, st::Ch, st::Na, st::Nh})
            perturbed.stat[s].value *= 0.7;
        // One cycle is then 365 days, or 365 / 365.25 = 0.99932 years, the factor used in the
        // expectations below.
        yearly.cycleDays = 365;
    }

    // The states after `cycles` runs of days 1..366, each from the end of the one before.
    statearray Chain(SiteValues s, int cycles) const {
        RunSettings runSettings;
        // Days 1 to 366 span one 365-day cycle starting on day 1, the stretch a yearly spin-up
        // runs, so the results can be compared exactly.
        runSettings.StartTime = 1;
        runSettings.StopTime = 366;
        runSettings.RunOptions.OutputEndOnly = true;
        for (int n = 0; n < cycles; ++n) {
            NoRows none;
            const RunResult r = RunModel(s, runSettings, *drivers, none);
            // A failed run throws here instead of feeding its states into the next cycle.
            r.ThrowIfFailed();
            // States are numbered from 1; only the values are carried over, so the other fields of
            // each state stay as in the site.
            for (int i = 1; i <= TheCatalogue().ModelDef.NumStates; ++i)
                s.stat[i].value = r.states[i].value;
        }
        return s.stat;
    }

    // Exact equality: the spin-up must hand back the same bits as a plain chain of runs, and a
    // mismatch is named by its catalogue symbol.
    static void ExpectSameStates(const statearray& a, const statearray& b) {
        for (int i = 1; i <= TheCatalogue().ModelDef.NumStates; ++i)
            EXPECT_EQ(a[i].value, b[i].value) << TheCatalogue().stat[i].symbol;
    }

    // The macro fixes the source directory at build time, so the examples are found from any
    // working directory.
    const std::string examples = std::string(TESMO_SOURCE_DIR) + "/examples/";
    const SiteValues site = ReadSiteValues(examples + "newyork.par");
    const std::shared_ptr<const DriverSeries> drivers = ReadDriverSeries(examples + "newyork.drr");
    SiteValues perturbed;
    SpinupOptions yearly;
};

// With default options the example, already near its equilibrium, settles in both of its first two
// cycles.
TEST_F(SpinupTest, TheExampleFromItsOwnStatesConvergesInTwoWholeRecordCycles) {
    EXPECT_EQ(SpinupStartDay(*drivers), 1);
    // Without options one cycle is the whole record, 1461 days here.
    EXPECT_EQ(SpinupCycleDays(*drivers, {}), 1461);
    const SpinupResult r = RunSpinup(site, *drivers, {});
    ASSERT_EQ(r.end, SpinupEnd::Converged);
    ASSERT_EQ(r.cycles.size(), 2u);
    // Two cycles of 1461 days are 2922 / 365.25 = 8 years.
    EXPECT_DOUBLE_EQ(r.years, 2 * 1461 / 365.25);
    for (const SpinupCycle& c : r.cycles) {
        EXPECT_TRUE(c.settled);
        for (double d : c.drifts)
            EXPECT_LT(std::fabs(d), 0.05);
    }
}

TEST_F(SpinupTest, StopsOnlyAfterEnoughSettledCyclesInARowOrAtTheLimitOrOnRequest) {
    struct Case {
        const char* what;
        double tolerance;
        double maxYears;
        int inARow;
        // The number of the progress report at which the callback sets the cancel flag.
        int cancelAfter;  // 0: never
        SpinupEnd end;
        std::size_t cycles;
    };
    // A tolerance of 1e9 settles every cycle, and 1e-9 settles none. Four cycles end at 3.997
    // years, within both limits. A fifth would end at 4.997 years, past 4.9, so it never begins.
    // In the cancel cases the flag is set at the second report, after cycle 2 has ended.
    const Case cases[] = {
        {"every drift below a loose tolerance: the first two cycles", 1e9, 50, 2, 0,
         SpinupEnd::Converged, 2},
        {"three in a row asked for", 1e9, 50, 3, 0, SpinupEnd::Converged, 3},
        {"a strict tolerance is never met", 1e-9, 4, 2, 0, SpinupEnd::YearLimit, 4},
        {"no cycle begins that would end beyond the limit", 1e-9, 4.9, 2, 0, SpinupEnd::YearLimit,
         4},
        {"a cancel ends after the cycle in progress", 1e-9, 50, 2, 2, SpinupEnd::Cancelled, 2},
        {"converging wins over a cancel in the same cycle", 1e9, 50, 2, 2, SpinupEnd::Converged, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SpinupOptions o = yearly;
        for (SpinupPool& p : o.pools)
            p.tolerance = c.tolerance;
        o.maxYears = c.maxYears;
        o.cyclesInARow = c.inARow;
        // A fresh flag for each case; the options only hold its address, and it outlives the call.
        std::atomic<bool> cancel{false};
        o.cancel = &cancel;
        int reports = 0;
        const SpinupResult r = RunSpinup(perturbed, *drivers, o, [&](const SpinupProgress& p) {
            ++reports;
            // Progress is reported once per cycle, numbered from 1.
            EXPECT_EQ(p.cycle.number, reports);
            if (reports == c.cancelAfter) cancel = true;
        });
        EXPECT_EQ(r.end, c.end);
        ASSERT_EQ(r.cycles.size(), c.cycles);
        EXPECT_EQ(reports, static_cast<int>(c.cycles));
        // Four cycles give 4 × 365 / 365.25 = 3.99726 years.
        EXPECT_NEAR(r.years, c.cycles * 365 / 365.25, 1e-12);
        // The states handed back are the end of the last cycle, however it stopped.
        ExpectSameStates(r.site.stat, Chain(perturbed, static_cast<int>(c.cycles)));
        // Parameters pass unchanged.
        for (int i = 1; i <= TheCatalogue().ModelDef.NumParameters; ++i)
            ASSERT_EQ(r.site.par[i].value, perturbed.par[i].value);
    }
}

TEST_F(SpinupTest, DriftIsTheChangePerYearBetweenCycleEnds) {
    SpinupOptions o = yearly;
    // Two cycles end at 1.9986 years, within the limit of 2.
    o.maxYears = 2;
    o.pools = {FindSpinupPool("Ch"), FindSpinupPool("CTS")};
    const SpinupResult r = RunSpinup(perturbed, *drivers, o);
    ASSERT_EQ(r.cycles.size(), 2u);
    const double years = 365 / 365.25;
    EXPECT_EQ(r.initialValues[0], perturbed.stat[st::Ch].value);
    // The first cycle's drift is measured from the initial values; each later one is measured from
    // the end of the cycle before.
    EXPECT_DOUBLE_EQ(r.cycles[0].drifts[0], (r.cycles[0].values[0] - r.initialValues[0]) / years);
    EXPECT_DOUBLE_EQ(r.cycles[1].drifts[1],
                     (r.cycles[1].values[1] - r.cycles[0].values[1]) / years);
    // The soil 30 % below its equilibrium gains carbon.
    EXPECT_GT(r.cycles[0].drifts[1], 10);

    // One row per cycle after the initial values; the last one of a spin-up stopped at its
    // limit is not marked converged.
    const std::string report = FormatSpinupReport(o.pools, r);
    // Rows end with \r\n. Each pool has a value, drift and tolerance column, followed by three
    // flags.
    EXPECT_EQ(report.substr(0, report.find('\r')),
              "cycle,years,Ch,Ch_drift,Ch_tolerance,CTS,CTS_drift,CTS_tolerance,settled,"
              "converged,humus_set");
    // The second row is cycle 2 at 2 × 365 / 365.25 = 1.998631074606434 years.
    EXPECT_NE(report.find("\r\n2,1.998631074606434,"), std::string::npos) << report;
    // The last eight characters are the three flags of the final row, all 0.
    EXPECT_EQ(report.substr(report.size() - 8), ",0,0,0\r\n");
}

// With this acceleration setting the humus is set once, after the second cycle.
TEST_F(SpinupTest, AcceleratedSetsTheHumusOnScheduleAndMeasuresDriftFromTheSetting) {
    SpinupOptions o = yearly;
    // A strict tolerance lets no cycle settle, so all five cycles within 5 years run.
    for (SpinupPool& p : o.pools)
        p.tolerance = 1e-9;
    // Ch is added after the default pools and is read below at index 4.
    o.pools.push_back(FindSpinupPool("Ch"));
    o.pools.back().tolerance = 1e-9;
    o.maxYears = 5;
    o.acceleration = {true, 2, 1};
    const SpinupResult r = RunSpinup(perturbed, *drivers, o);
    ASSERT_EQ(r.cycles.size(), 5u);
    for (std::size_t n = 0; n < 5; ++n)
        EXPECT_EQ(r.cycles[n].humusSet.has_value(), n == 1) << n;  // once, after cycle 2
    const HumusSetting& set = *r.cycles[1].humusSet;
    // The humus 30 % low is raised towards its equilibrium, and the cycle after measures its
    // drift from there.
    EXPECT_GT(set.carbonAfter, set.carbonBefore + 200);
    EXPECT_GT(set.nitrogenAfter, set.nitrogenBefore);
    // values holds the end of the cycle before the setting, valuesAfterSetting holds it after, and
    // the next drift starts from the setting.
    EXPECT_EQ(r.cycles[1].values[4], set.carbonBefore);
    EXPECT_EQ(r.cycles[1].valuesAfterSetting[4], set.carbonAfter);
    EXPECT_DOUBLE_EQ(r.cycles[2].drifts[4],
                     (r.cycles[2].values[4] - set.carbonAfter) / (365 / 365.25));
    // Brute force from the same start stays far below.
    SpinupOptions brute = o;
    // Empty acceleration runs the same cycles without setting the humus.
    brute.acceleration = {};
    EXPECT_LT(RunSpinup(perturbed, *drivers, brute).site.stat[st::Ch].value,
              r.site.stat[st::Ch].value - 200);
}

// The drift of -0.25 is read back as the share 0.5 of its tolerance, a NaN drift stays NaN, and a
// cycle with a humus setting is listed by its years.
TEST(SpinupReport, ReadsBackTheSharesOfTheTolerancesAndTheMarks) {
    std::vector<SpinupPool> pools = {FindSpinupPool("CTS"), FindSpinupPool("NTS")};
    SpinupResult r;
    r.end = SpinupEnd::Converged;
    r.initialValues = {100, 10};
    SpinupCycle c;
    c.number = 1;
    c.years = 4;
    c.values = {102, 10.1};
    c.drifts = {-0.25, std::nan("")};
    c.humusSet = HumusSetting{};
    r.cycles.push_back(c);
    const SpinupReportData data = ParseSpinupReport(FormatSpinupReport(pools, r), "r.csv");
    EXPECT_EQ(data.years, std::vector<double>{4});
    ASSERT_EQ(data.pools.size(), 2u);
    EXPECT_EQ(data.pools[0].symbol, "CTS");
    EXPECT_EQ(data.pools[0].driftShares, std::vector<double>{0.5});
    EXPECT_TRUE(std::isnan(data.pools[1].driftShares[0]));
    EXPECT_EQ(data.humusSetYears, std::vector<double>{4});
    EXPECT_TRUE(data.converged);

    const std::string header =
        "cycle,years,CTS,CTS_drift,CTS_tolerance,settled,converged,humus_set\r\n";
    try {
        ParseSpinupReport(header + "1,4,100,x,0.5,0,0,0\r\n", "r.csv");
        FAIL();
    } catch (const EStudyError& e) {
        EXPECT_STREQ(e.what(), "r.csv, line 2: field 4 ('x') is not a number");
    }
    // A row with fewer fields than the header, an unknown header and an empty text are all
    // refused.
    EXPECT_THROW(ParseSpinupReport(header + "1,4,100\r\n", "r.csv"), EStudyError);
    EXPECT_THROW(ParseSpinupReport("a,b\r\n", "r.csv"), EStudyError);
    EXPECT_THROW(ParseSpinupReport("", "r.csv"), EStudyError);
}

// The report count of 0 shows that each bad option is refused before any cycle runs.
TEST_F(SpinupTest, RefusesOptionsItCannotUseBeforeAnyRun) {
    struct Case {
        const char* what;
        void (*change)(SpinupOptions&);
    };
    const Case cases[] = {
        {"no pools", [](SpinupOptions& o) { o.pools.clear(); }},
        {"a pool without a tolerance",
         [](SpinupOptions& o) { o.pools.push_back(FindSpinupPool("LAI")); }},
        {"a cycle longer than the record", [](SpinupOptions& o) { o.cycleDays = 1462; }},
        {"a limit below two cycles", [](SpinupOptions& o) { o.maxYears = 1.5; }},
        {"acceleration without cycles before it",
         [](SpinupOptions& o) {
             o.acceleration = {true, 0, 1};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SpinupOptions o = yearly;
        c.change(o);
        int reports = 0;
        EXPECT_THROW(RunSpinup(site, *drivers, o, [&](const SpinupProgress&) { ++reports; }),
                     EStudyError);
        EXPECT_EQ(reports, 0);
    }
    EXPECT_THROW(FindSpinupPool("NoSuchPool"), EStudyError);
}

TEST_F(SpinupTest, ARunThatFailsEndsTheSpinupWithItsReason) {
    SiteValues broken = site;
    // A NaN state makes the first run fail, so no cycle is recorded and the failure is kept.
    broken.stat[st::Cf].value = std::numeric_limits<double>::quiet_NaN();
    const SpinupResult r = RunSpinup(broken, *drivers, yearly);
    EXPECT_EQ(r.end, SpinupEnd::Failed);
    EXPECT_TRUE(r.failure);
    EXPECT_TRUE(r.cycles.empty());
}

// Each helper cycle has one drift and counts as settled when that drift is below the tolerance of
// 0.1.
TEST(SpinupEstimate, ExtrapolatesTheDriftsGeometricDeclineToTheTolerance) {
    SpinupPool pool;
    pool.tolerance = 0.1;
    auto cycles = [](std::initializer_list<double> drifts) {
        std::vector<SpinupCycle> list;
        for (double d : drifts) {
            SpinupCycle c;
            c.drifts = {d};
            c.settled = std::fabs(d) < 0.1;
            list.push_back(c);
        }
        return list;
    };
    // Halving each cycle from 1: 4 more cycles to 0.0625, and one more in a row.
    EXPECT_EQ(EstimateCyclesLeft(cycles({8, -4, 2, 1}), {pool}, 2), 5);
    EXPECT_EQ(EstimateCyclesLeft(cycles({1, 0.05}), {pool}, 2), 1);
    EXPECT_EQ(EstimateCyclesLeft(cycles({0.05, 0.05}), {pool}, 2), 0);
    EXPECT_EQ(EstimateCyclesLeft(cycles({1, 2}), {pool}, 2), std::nullopt);
    EXPECT_EQ(EstimateCyclesLeft(cycles({1}), {pool}, 2), std::nullopt);
}

TEST(HumusEquilibrium, IsTheFixedPointOfConstantInputAndTurnover) {
    // dX/dt = I - k X over a cycle of T: X(T) = X0 e^-kT + I/k (1 - e^-kT), fixed point I/k.
    const double I = 2.0, k = 1.7e-5, T = 1461, K = k * T;
    statearray start = TheCatalogue().stat, end = start;
    start[st::Ch].value = 5000;
    start[st::Nh].value = 300;
    end[st::Ch].value = 5000 * std::exp(-K) + I / k * -std::expm1(-K);
    end[st::Nh].value = 300 * std::exp(-K) + I / 20 / k * -std::expm1(-K);
    const auto s = HumusEquilibrium(start, end, K);
    ASSERT_TRUE(s);
    EXPECT_NEAR(s->carbonAfter, I / k, 1e-6 * I / k);
    EXPECT_NEAR(s->nitrogenAfter, I / 20 / k, 1e-6 * I / 20 / k);
    EXPECT_EQ(s->carbonBefore, end[st::Ch].value);
    // The setting writes its values into the state array.
    ApplyHumusSetting(*s, end);
    EXPECT_EQ(end[st::Ch].value, s->carbonAfter);

    // A zero or NaN turnover gives no setting.
    EXPECT_FALSE(HumusEquilibrium(start, end, 0));
    EXPECT_FALSE(HumusEquilibrium(start, end, std::numeric_limits<double>::quiet_NaN()));
    statearray losing = end;
    losing[st::Ch].value = 0;  // less than the decay of the start alone: a negative input
    EXPECT_FALSE(HumusEquilibrium(start, losing, K));
    statearray held = start;
    // A nitrogen state held constant gives no setting either.
    held[st::Nh].HoldConstant = true;
    EXPECT_FALSE(HumusEquilibrium(held, end, K));
}

}  // namespace
}  // namespace tesmo::testing
