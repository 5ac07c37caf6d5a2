// The process equations against the numbers the model is known for, the balances that the
// derivatives must close, and the split of the processes among the groups.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <string_view>

#include "model/catalogue_index.h"
#include "model/equations.h"
#include "model/process_groups.h"
#include "model/quantities.h"
#include "support/realistic_site.h"

namespace tesmo {
namespace {

constexpr double kMidYearDay = 184;

class Values : public ::testing::Test {
  protected:
    void SetUp() override { testing::FillRealisticSite(m); }
    void Calc(bool discrete = false) {
        ProcessCalcs(m.ctx, m.drive, m.par, m.stat, kMidYearDay, m.proc, discrete);
    }
    double P(int i) const { return m.proc[i].value; }
    testing::EquationTables m;
};

TEST_F(Values, DayLength) {
    struct Case {
        double latitude, day, hours, tolerance;
    };
    const Case cases[] = {
        {42.5, 172, 15.1231, 1e-4},
        {42.5, 355, 8.8773, 1e-4},
        {0, 1, 12, 1e-12},
        {0, 172, 12, 1e-12},
        {0, 355, 12, 1e-12},
        {70, 172, 24, 0},
        {70, 355, 0, 0},
        {-70, 172, 0, 0},
    };
    for (const Case& c : cases) {
        m.par[pa::Deltad].value = c.latitude;
        m.stat[st::Jday].value = c.day;
        Calc();
        EXPECT_NEAR(P(pr::Hd), c.hours, c.tolerance) << c.latitude << " deg, day " << c.day;
    }
    // The day is truncated: 171.9 is day 171.
    m.par[pa::Deltad].value = 42.5;
    m.stat[st::Jday].value = 171.9;
    Calc();
    const double fraction = P(pr::Hd);
    m.stat[st::Jday].value = 171;
    Calc();
    EXPECT_EQ(P(pr::Hd), fraction);
}

TEST_F(Values, LitterWithoutNitrogenSplitsAsTheQualityCurvesStart) {
    m.drive[drv::DlambdaCF].value = 10;  // only foliage litter, N:C = 0
    for (int i : {drv::DlambdaNF, drv::DlambdaCSW, drv::DlambdaCHW, drv::DlambdaCR, drv::DlambdaNSW,
                  drv::DlambdaNHW, drv::DlambdaNR}) {
        m.drive[i].value = 0;
    }
    Calc();
    EXPECT_NEAR(P(pr::FClambdaE), 0.038 * 10, 1e-12);
    EXPECT_NEAR(P(pr::FClambdaS), 0.79 * 10, 1e-12);
    EXPECT_NEAR(P(pr::FClambdaI), 0.172 * 10, 1e-12);
    EXPECT_EQ(P(pr::FNlambdaA), 0);
    // A prescribed foliage litter also sets translocation; a prescribed 0 stops it.
    EXPECT_GT(P(pr::tauNlambda), 0);
    m.drive[drv::DlambdaCF].value = 0;
    Calc();
    EXPECT_EQ(P(pr::tauNlambda), 0);
}

TEST_F(Values, AllocationIsEvenAtOptimumRatioOrWithoutResponsiveness) {
    // Realistic site: labile C:N 25 = qLopt, so r = 1.
    Calc();
    EXPECT_EQ(P(pr::Af), 0.5);
    EXPECT_EQ(P(pr::Ar), 0.5);
    m.stat[st::Cl].value = 400;  // carbon-rich: toward roots
    Calc();
    EXPECT_LT(P(pr::Af), 0.5);
    EXPECT_DOUBLE_EQ(P(pr::Af) + P(pr::Ar), 1);
    m.par[pa::thetaG].value = 0;
    Calc();
    EXPECT_EQ(P(pr::Af), 0.5);
    EXPECT_EQ(P(pr::Ar), 0.5);
}

TEST_F(Values, SenescenceFactorAtTheOverwinteringMinimum) {
    m.stat[st::Cf].value = m.par[pa::Cfo].value;
    m.stat[st::Nf].value = m.stat[st::Cf].value / 25;
    m.stat[st::Jdfs].value = m.stat[st::Jday].value;  // first day of the foliage litter season
    for (double sigma : {1.0, 2.0, 2.5, 4.0}) {
        m.par[pa::sigmaLambdaF].value = sigma;
        Calc();
        ASSERT_EQ(P(pr::FFall), 1);
        const double S = P(pr::lambdaCFs) / (m.par[pa::alambdaF].value * m.stat[st::Cf].value);
        EXPECT_NEAR(S, 1 - std::pow(2, -1 / sigma), 1e-14) << sigma;
    }
    // The season is over on its last day + 1.
    m.stat[st::Jdfs].value = m.stat[st::Jday].value - m.par[pa::DsensF].value;
    Calc();
    EXPECT_EQ(P(pr::FFall), 0);
}

TEST_F(Values, GuardedCases) {
    m.stat[st::Nnh4].value = 0;
    m.stat[st::Chw].value = 0;
    m.drive[drv::DlambdaNHW].value = 0.3;  // no heartwood carbon: no heartwood N litter anyway
    m.stat[st::Wr].value = 40;             // below wilting: Aw 0, PsiD floored
    Calc();
    EXPECT_EQ(P(pr::Nnh4aq), 0);
    EXPECT_EQ(P(pr::lambdaNHW), 0);
    EXPECT_EQ(P(pr::qHW), 0);
    EXPECT_EQ(P(pr::Aw), 0);
    EXPECT_EQ(P(pr::PsiD), 0.001);
    EXPECT_EQ(P(pr::UNH4), 0);  // dry soil: no uptake
}

TEST_F(Values, SnowAndMelt) {
    m.drive[drv::Tamax].value = 0;
    m.drive[drv::Tamin].value = -6;  // Ta -3, below Tas
    m.stat[st::Ws].value = 30;
    Calc(true);
    EXPECT_EQ(P(pr::Pptr), 0);
    EXPECT_EQ(P(pr::PptI), 0);
    EXPECT_EQ(P(pr::Ppts), 4);
    EXPECT_GE(P(pr::Ms), 0);
    EXPECT_LE(P(pr::Ms), 30);

    // A warm day without snow melts nothing; interception is capped by the rain.
    testing::FillRealisticSite(m);
    m.drive[drv::Ppt].value = 0.5;
    Calc(true);
    EXPECT_EQ(P(pr::Ms), 0);
    EXPECT_EQ(P(pr::PptI), 0.5);
}

// The derivatives must move carbon, nitrogen and water between the pools without creating or
// losing any beyond the exchanges with the outside.
TEST_F(Values, DerivativesCloseTheBalances) {
    // Every litter stream on, drought litter too (a drought threshold above the wet soil is not
    // realistic, but it lets one call carry every flux), and a root zone above field capacity
    // for drainage and leaching.
    m.stat[st::Jdfs].value = 180;
    m.stat[st::Jdws].value = 180;
    m.par[pa::Awd].value = 1.5;
    m.stat[st::Wr].value = 240;
    Calc();
    auto d = [this](int s) { return P(s); };
    const double plantC = d(st::Cf) + d(st::Csw) + d(st::Chw) + d(st::Cr) + d(st::Cl);
    const double soilC = d(st::Cs) + d(st::Ce) + d(st::Ci) + d(st::Ch);
    EXPECT_NEAR(plantC, P(pr::Ps) - P(pr::lambdaC) - P(pr::Rp), 1e-12);
    EXPECT_NEAR(soilC, P(pr::lambdaC) - P(pr::Rs), 1e-12);
    EXPECT_NEAR(plantC + soilC, P(pr::NEP), 1e-12);

    const double plantN = d(st::Nf) + d(st::Nsw) + d(st::Nhw) + d(st::Nr) + d(st::Nl);
    const double soilN = d(st::Na) + d(st::Nh);
    const double inorganicN = d(st::Nnh4) + d(st::Nno3);
    EXPECT_NEAR(plantN, P(pr::Un) - P(pr::lambdaN), 1e-14);
    EXPECT_NEAR(soilN, P(pr::lambdaN) + P(pr::Inn) - P(pr::Mn), 1e-14);
    EXPECT_NEAR(plantN + soilN + inorganicN, P(pr::Unfix) + P(pr::Dn) - P(pr::Qn), 1e-14);

    EXPECT_GT(P(pr::DR), 0);
    EXPECT_DOUBLE_EQ(d(st::Wr) + d(st::Wg), -P(pr::ET) - P(pr::Qg));
    EXPECT_DOUBLE_EQ(d(st::QwT), P(pr::ET) + P(pr::Qg));
    for (int s : {pr::lambdaCF, pr::lambdaCSW, pr::lambdaCHW, pr::lambdaCR, pr::lambdaCFD})
        EXPECT_GT(P(s), 0) << m.proc[s].symbol;
}

// Each group assigns exactly its own processes.
TEST(ProcessGroups, EachAssignsExactlyItsOwnProcesses) {
    testing::EquationTables m;
    testing::FillRealisticSite(m);
    Inputs v;
#define TESMO_FILL_DRIVER(s, ...) v.s = m.drive[drv::s].value;
#define TESMO_FILL_STATE(s, ...) v.s = m.stat[st::s].value;
#define TESMO_FILL_PARAMETER(s, ...) v.s = m.par[pa::s].value;
    TESMO_DRIVERS(TESMO_FILL_DRIVER)
    TESMO_STATES(TESMO_FILL_STATE)
    TESMO_PARAMETERS(TESMO_FILL_PARAMETER)
#undef TESMO_FILL_DRIVER
#undef TESMO_FILL_STATE
#undef TESMO_FILL_PARAMETER

    using Names = std::set<std::string_view>;
    struct Group {
        const char* name;
        void (*evaluate)(const Inputs&, Processes&, KeptTerms&);
        Names expected;
    };
    const Group groups[] = {
        {"basic quantities and water",
         BasicQuantitiesAndWater,
         {"Ta",     "Cw",     "Nw",    "LAI",   "qF",   "qSW",  "qHW", "qW", "qR",
          "qL",     "qSia",   "qSh",   "Aw",    "PsiD", "gcW",  "ET",  "DR", "Qg",
          "Nnh4aq", "Nno3aq", "Nnh4s", "Nno3s", "QNH4", "QNO3", "Dn",  "Qn", "Hd"}},
        {"canopy and growth",
         CanopyAndGrowth,
         {"gcC", "Ps", "deltaPs", "Cswmax", "FGrow", "WGrow", "RGrow", "Af", "Ar", "Gcf", "Gnf",
          "Gcsw", "Gnsw", "Gcr", "Gnr", "Gchw", "Gnhw"}},
        {"respiration and uptake",
         RespirationAndUptake,
         {"RFgr", "RWgr",   "RRgr",   "HR",     "RFmet",   "RWmet",  "RRmet",
          "fL",   "RfmetL", "RwmetL", "RrmetL", "RfmetS",  "RwmetS", "RrmetS",
          "RF",   "RW",     "RR",     "tauNRf", "tauNRsw", "tauNRr", "HU",
          "UNH4", "UNO3",   "Uni",    "qUn",    "Unfix",   "RUnfix", "Un"}},
        {"litterfall",
         LitterfallAndTranslocation,
         {"FFall",      "WFall",     "RFall",      "lambdaCFD", "lambdaCRD",  "lambdaNFD",
          "lambdaNRD",  "tauND",     "lambdaCFs",  "lambdaCF",  "lambdaCSWs", "lambdaCSW",
          "lambdaCHWs", "lambdaCHW", "lambdaCRs",  "lambdaCR",  "lambdaNFs",  "lambdaNF",
          "lambdaNSWs", "lambdaNSW", "lambdaNHWs", "lambdaNHW", "lambdaNRs",  "lambdaNR",
          "lambdaCW",   "lambdaNW",  "lambdaC",    "lambdaN",   "tauNlambda", "tauN"}},
        {"soil and totals",
         SoilAndTotals,
         {"FClambdaE", "FClambdaS", "FClambdaI", "FNlambdaA", "rSm", "FCSE", "FCEI", "FCIE",
          "FCIH",      "RE",        "RH",        "MNA",       "MNH", "FNAH", "INH4", "INO3",
          "Fntri",     "Mn",        "Inn",       "CTP",       "NTP", "CTS",  "CTSa", "NTS",
          "qTP",       "qTS",       "NTI",       "CTE",       "NTE", "qrs",  "Rp",   "Rs",
          "NPPf",      "NPPw",      "NPPr",      "NPP",       "NEP", "Nmin"}},
    };

    // A bit pattern no equation produces marks the processes not assigned yet.
    constexpr double kUnset = -9.87654321e-300;
    Processes p;
    for (const ProcessField& f : kProcessFields)
        p.*f.member = kUnset;
    std::size_t assigned = 0;
    for (const Group& g : groups) {
        Names changed;
        const Processes before = p;
        KeptTerms kept;
        g.evaluate(v, p, kept);
        for (const ProcessField& f : kProcessFields) {
            if (std::memcmp(&(before.*f.member), &(p.*f.member), sizeof(double)) != 0)
                changed.insert(f.symbol);
        }
        EXPECT_EQ(changed, g.expected) << g.name;
        assigned += g.expected.size();
    }
    // The rest belong to the frame (Pf, Pw, Pr) and the discrete update (rain to snowmelt).
    EXPECT_EQ(assigned + 7, kProcessFields.size());
}

}  // namespace
}  // namespace tesmo
