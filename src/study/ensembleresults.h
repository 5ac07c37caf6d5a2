// The files of an ensemble: the results of its members and the status table of every member.
// Writers take the members in order and stream them to a scratch file beside the target, which
// replaces the target when Finish() completes it, so a failed write leaves the previous file.
//
// Results, by the target's extension:
//  - CSV, tidy, one row per value: `member,year,symbol,value` (by year), `member,time,symbol,
//    value` (rows not aggregated) or `member,symbol,value` (the mean year); members numbered
//    from 1 in design order; numbers in the shortest text that reads back as the same double;
//    a member that did not complete has no rows.
//  - NetCDF-4: dimensions `member` and `year` or `time` (none for the mean year); one variable
//    per output over (member[, year|time]), NaN where a member did not complete; `status` and
//    `message` per member; the members' values in group `design`. Global attributes `outputs`
//    and `design_columns` list what the file holds, so shards can be merged.
// Status table (CSV): `member,status,message,SYMBOL...`: every member with "ok", "failed" or
// "not run", the failure's message and the member's values.
#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "study/ensemble.h"

namespace tesmo {

struct EnsembleLayout {
    Aggregate aggregate = Aggregate::Year;
    std::vector<EnsembleOutput> outputs;
    std::vector<MemberTarget> targets;
    std::size_t members = 0;  // members the file will hold
};

class EnsembleWriter {
  public:
    virtual ~EnsembleWriter() = default;  // without Finish(), the target stays as it was
    // The next member's result and its values (one per target).
    virtual void Member(const MemberResult& result, std::span<const double> values) = 0;
    // Completes the file and puts it in place of the target.
    virtual void Finish() = 0;
};

enum class ResultFormat { Csv, NetCdf };

// By extension (".csv" or ".nc", any case); EStudyError naming the file otherwise.
ResultFormat ResultFormatOf(const std::string& path);

std::unique_ptr<EnsembleWriter> OpenEnsembleResults(const std::string& path,
                                                    const EnsembleLayout& layout);
std::unique_ptr<EnsembleWriter> OpenStatusTable(const std::string& path,
                                                const EnsembleLayout& layout);

// NAME.status.csv beside NAME.csv or NAME.nc.
std::string StatusTablePath(const std::string& results);

// The header of a tidy results file for an aggregation, without the line end.
std::string ResultsCsvHeader(Aggregate aggregate);

// A CSV field: quoted (with quotes doubled) when it holds a comma, a quote, a line end or
// blanks at either end.
std::string QuotedCsvField(std::string_view text);

// The shortest text that reads back as the same double.
std::string ShortestText(double v);

// A text file written into a scratch file beside its target and put in its place by Finish().
class ScratchTextFile {
  public:
    // Writes `header` and a line end first.
    ScratchTextFile(const std::string& path, const std::string& header);
    ~ScratchTextFile();
    ScratchTextFile(const ScratchTextFile&) = delete;
    ScratchTextFile& operator=(const ScratchTextFile&) = delete;

    void Write(std::string_view text);
    void Finish();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

namespace detail {
std::unique_ptr<EnsembleWriter> OpenNetCdfResults(const std::string& path,
                                                  const EnsembleLayout& layout);
}

}  // namespace tesmo
