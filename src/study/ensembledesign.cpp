/*
 * Builds an ensemble design, a list of member targets plus a matrix with one row of values per
 * member, either by parsing CSV text or by sampling a parameter space. ParseDesignText treats the
 * first record as the header and resolves each symbol to a target. It then reads every later
 * record into a row of exactly the header's width. ReadDesignFile only loads the file and hands
 * the text over. SampleDesign resolves the space's parameters through TargetsOf and maps the
 * design that MakeDesign returns through the space's FromUnit.
 */
#include "study/ensembledesign.h"

#include <set>

#include "sitedata/csvtext.h"
#include "sitedata/sitedataerror.h"
#include "study/studyerror.h"

namespace tesmo {

EnsembleDesign ReadDesignFile(const std::string& path) {
    const std::string text = ReadWholeFile(path);
    return ParseDesignText(text, path);
}

EnsembleDesign ParseDesignText(std::string_view text, const std::string& name) {
    CsvText csv(text, name);
    std::vector<std::string> fields;
    if (!csv.NextRecord(fields)) FailAt(name, 0, 0, "The design file is empty");
    EnsembleDesign design;
    std::set<std::string> seen;
    // Field numbers given to csv.Fail are 1-based. The set catches a repeated symbol, so a header
    // "a,b,a" is refused at field 3.
    for (std::size_t k = 0; k < fields.size(); ++k) {
        const int field = static_cast<int>(k) + 1;
        const std::optional<MemberTarget> target = FindMemberTarget(fields[k]);
        if (!target) csv.Fail(field, CheckMemberTargetSymbol(fields[k]));
        if (!seen.insert(fields[k]).second) csv.Fail(field, "Column " + fields[k] + " comes twice");
        design.targets.push_back(*target);
    }
    const std::size_t width = design.targets.size();
    design.values = Matrix(0, width);
    std::vector<double> row(width);
    while (csv.NextRecord(fields)) {
        // A row may not be longer than the header. A shorter row is refused at its first absent
        // field, so with three columns the row "1,2" fails at field 3.
        if (fields.size() > width) {
            csv.Fail(static_cast<int>(width) + 1,
                     "Extra value: the header names " + std::to_string(width) + " columns");
        }
        for (std::size_t k = 0; k < width; ++k) {
            const int field = static_cast<int>(k) + 1;
            if (k >= fields.size()) csv.Fail(field, "Missing value of " + design.targets[k].symbol);
            const std::optional<double> v =
                ValueField(csv, fields[k], field, design.targets[k].symbol);
            if (!v) csv.Fail(field, "Missing value of " + design.targets[k].symbol);
            row[k] = *v;
        }
        design.values.AppendRow(row);
    }
    // A header alone, or a header followed only by blank lines, gives zero rows and is refused.
    if (design.values.Rows() == 0) FailAt(name, 0, 0, "The design file holds no members");
    return design;
}

std::vector<MemberTarget> TargetsOf(const ParameterSpace& space) {
    std::vector<MemberTarget> targets;
    for (const FreeParameter& p : space.Parameters()) {
        const std::optional<MemberTarget> t = FindMemberTarget(p.symbol);
        if (!t) throw EStudyError(CheckMemberTargetSymbol(p.symbol));
        targets.push_back(*t);
    }
    return targets;
}

EnsembleDesign SampleDesign(const ParameterSpace& space, DesignKind kind, std::size_t n,
                            std::uint64_t seed) {
    EnsembleDesign design;
    design.targets = TargetsOf(space);
    design.values = space.FromUnit(MakeDesign(kind, n, space.Size(), seed));
    return design;
}

}  // namespace tesmo
