/*
 * Chooses among the three sensitivity methods. It parses and names them, builds the unit-cube
 * design for the chosen method, and lays each estimator's output out as one uniform IndexTable per
 * output column. The method stored in the design's options decides which of its three member
 * designs is filled and later read, so AnalyseSensitivity must be given the design
 * MakeSensitivityDesign built; the other two member designs stay default. RankByFirstSeries then
 * orders a table's parameters by the table's first bar series.
 */
#include "study/sensitivitystudy.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "fileio/numtext.h"
#include "study/studyerror.h"

namespace tesmo {

// Compares against each method's name from SensitivityMethodName, so the match is exact and
// case-sensitive, and an unknown name gives no value.
std::optional<SensitivityMethod> ParseSensitivityMethod(std::string_view name) {
    for (SensitivityMethod m :
         {SensitivityMethod::Morris, SensitivityMethod::Sobol, SensitivityMethod::Oat}) {
        if (SensitivityMethodName(m) == name) return m;
    }
    return std::nullopt;
}

std::string_view SensitivityMethodName(SensitivityMethod method) {
    switch (method) {
        case SensitivityMethod::Morris:
            return "morris";
        case SensitivityMethod::Sobol:
            return "sobol";
        case SensitivityMethod::Oat:
            return "oat";
    }
    // This line is reached only for a value outside the three enumerators, which falls back to the
    // Morris name.
    return "morris";
}

// Reads the design of the method in the options; MakeSensitivityDesign leaves the other two empty.
const Matrix& SensitivityDesign::Unit() const {
    switch (options.method) {
        case SensitivityMethod::Morris:
            return morris.unit;
        case SensitivityMethod::Sobol:
            return sobol.unit;
        case SensitivityMethod::Oat:
            return oat.unit;
    }
    return morris.unit;
}

SensitivityDesign MakeSensitivityDesign(std::size_t parameters, const SensitivityOptions& o) {
    // Each check throws EStudyError before any sampling, so a refused request builds no design.
    if (parameters == 0) throw EStudyError("A sensitivity analysis needs a free parameter");
    SensitivityDesign design;
    design.options = o;
    switch (o.method) {
        case SensitivityMethod::Morris:
            if (o.trajectories < 2)
                throw EStudyError("Morris screening needs 2 trajectories or more");
            design.morris = MorrisSample(parameters, o.trajectories, o.seed, o.levels);
            break;
        case SensitivityMethod::Sobol:
            if (o.baseSamples < 2) throw EStudyError("Sobol indices need 2 base samples or more");
            // The Saltelli design has N (d + 2) rows. For example, 3 parameters and 1024 base
            // samples give 5120 runs.
            design.sobol = SaltelliSample(parameters, o.baseSamples, {true, o.seed});
            break;
        case SensitivityMethod::Oat:
            // The one-at-a-time design takes no count or seed, so it has no checks here.
            design.oat = OatSample(parameters);
            break;
    }
    return design;
}

namespace {

// Builds one row per parameter in the order of `indices`. The mu* interval fills three columns and
// the count of effects is stored as a double. The single bar series carries mu* with its bounds.
IndexTable MorrisTable(const std::vector<MorrisIndex>& indices) {
    IndexTable t;
    t.columns = {"mu", "mu_star", "mu_star_low", "mu_star_high", "sigma", "effects"};
    t.values = Matrix(indices.size(), t.columns.size());
    BarSeries bars{"mu*", {}, {}, {}};
    for (std::size_t j = 0; j < indices.size(); ++j) {
        const MorrisIndex& m = indices[j];
        const double row[] = {m.mu,          m.muStar.value, m.muStar.low,
                              m.muStar.high, m.sigma,        static_cast<double>(m.effects)};
        std::copy(std::begin(row), std::end(row), t.values.Row(j).begin());
        bars.value.push_back(m.muStar.value);
        bars.low.push_back(m.muStar.low);
        bars.high.push_back(m.muStar.high);
    }
    t.bars.push_back(std::move(bars));
    t.measure = "mu*";
    return t;
}

IndexTable SobolTable(const SobolOutput& s) {
    IndexTable t;
    t.columns = {"S1", "S1_low", "S1_high", "S1_jansen", "S1_jansen_low", "S1_jansen_high",
                 "ST", "ST_low", "ST_high"};
    // Nine columns per parameter: each of the three estimates followed by its low and high bounds.
    t.values = Matrix(s.parameters.size(), t.columns.size());
    BarSeries first{"S1", {}, {}, {}};
    BarSeries total{"ST", {}, {}, {}};
    for (std::size_t j = 0; j < s.parameters.size(); ++j) {
        const SobolIndex& i = s.parameters[j];
        const double row[] = {i.firstOrder.value,
                              i.firstOrder.low,
                              i.firstOrder.high,
                              i.firstOrderJansen.value,
                              i.firstOrderJansen.low,
                              i.firstOrderJansen.high,
                              i.total.value,
                              i.total.low,
                              i.total.high};
        std::copy(std::begin(row), std::end(row), t.values.Row(j).begin());
        total.value.push_back(i.total.value);
        total.low.push_back(i.total.low);
        total.high.push_back(i.total.high);
        first.value.push_back(i.firstOrder.value);
        first.low.push_back(i.firstOrder.low);
        first.high.push_back(i.firstOrder.high);
    }
    // Ranked by the total index: a parameter that acts only through interactions matters.
    t.bars.push_back(std::move(total));
    t.bars.push_back(std::move(first));
    t.measure = "Sobol indices";
    // The notes give the output's variance and how many base samples were used or dropped because
    // a run failed.
    t.notes.push_back("variance " + FormatGeneral(s.variance, 6));
    t.notes.push_back(std::to_string(s.samples) + " base samples used, " +
                      std::to_string(s.excluded) + " left out for failed runs");
    return t;
}

// Row j takes the median of space[j], so `indices` must follow the space's parameter order. The
// bar series has values only and leaves low and high empty.
IndexTable OatTable(const std::vector<OatIndex>& indices, const ParameterSpace& space) {
    IndexTable t;
    t.columns = {"median", "sensitivity", "elasticity", "variance", "partial_variance", "cv"};
    t.values = Matrix(indices.size(), t.columns.size());
    BarSeries bars{"partial variance", {}, {}, {}};
    for (std::size_t j = 0; j < indices.size(); ++j) {
        const OatIndex& o = indices[j];
        const double row[] = {space[j].Median(), o.sensitivity,     o.elasticity,
                              o.variance,        o.partialVariance, o.parameterCv};
        std::copy(std::begin(row), std::end(row), t.values.Row(j).begin());
        bars.value.push_back(o.partialVariance);
    }
    t.bars.push_back(std::move(bars));
    t.measure = "partial variance";
    return t;
}

}  // namespace

std::vector<IndexTable> AnalyseSensitivity(const SensitivityDesign& design,
                                           const ParameterSpace& space, const Matrix& outputs,
                                           const std::vector<std::string>& outputNames) {
    std::vector<IndexTable> tables;
    const SensitivityOptions& o = design.options;
    // Each estimator returns one entry per output column, and every entry becomes one table.
    switch (o.method) {
        case SensitivityMethod::Morris: {
            for (const auto& indices : AnalyseMorris(design.morris, outputs, o.bootstrap))
                tables.push_back(MorrisTable(indices));
            break;
        }
        case SensitivityMethod::Sobol: {
            for (const SobolOutput& s : AnalyseSobol(design.sobol, outputs, o.bootstrap))
                tables.push_back(SobolTable(s));
            break;
        }
        case SensitivityMethod::Oat: {
            for (const auto& indices : AnalyseOat(design.oat, space, outputs, o.fit))
                tables.push_back(OatTable(indices, space));
            break;
        }
    }
    // Tables are matched to outputs by position: table k belongs to column k. A table past the end
    // of outputNames is named by its one-based column number, so an unnamed third output becomes
    // "3".
    for (std::size_t k = 0; k < tables.size(); ++k) {
        tables[k].output = k < outputNames.size() ? outputNames[k] : std::to_string(k + 1);
        tables[k].parameters = space.Symbols();
        std::size_t failed = 0;
        // Counts NaN and infinite entries in column k as runs that gave no value.
        for (std::size_t r = 0; r < outputs.Rows(); ++r)
            failed += std::isfinite(outputs(r, k)) ? 0 : 1;
        // The note is inserted at the front, so the run count comes before the method's own notes.
        tables[k].notes.insert(tables[k].notes.begin(),
                               std::to_string(outputs.Rows() - failed) + " of " +
                                   std::to_string(outputs.Rows()) + " runs gave a value");
    }
    return tables;
}

// The order starts as 0..n-1. With no bar series it is returned unchanged, and stable_sort keeps
// equal values in parameter order.
std::vector<std::size_t> RankByFirstSeries(const IndexTable& table) {
    std::vector<std::size_t> order(table.parameters.size());
    std::iota(order.begin(), order.end(), 0);
    if (table.bars.empty()) return order;
    const std::vector<double>& v = table.bars.front().value;
    // Finite values sort before non-finite ones, larger values come first, and two non-finite
    // values compare equal. For example, values {0.2, NaN, 0.5} give the order {2, 0, 1}.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const bool fa = std::isfinite(v[a]);
        const bool fb = std::isfinite(v[b]);
        if (fa != fb) return fa;
        return fa && v[a] > v[b];
    });
    return order;
}

}  // namespace tesmo
