// Reading an ensemble's NetCDF results back, member by member: what `ensemble merge` needs to
// join the shards of a run into the file one run would have written.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "study/ensemble.h"
#include "study/ensembleresults.h"

namespace tesmo {

class NetCdfResultsReader {
  public:
    // Opens a file written by OpenEnsembleResults; EInOutError or EStudyError naming the file
    // when it cannot be read or is not an ensemble's results.
    explicit NetCdfResultsReader(const std::string& path);
    ~NetCdfResultsReader();
    NetCdfResultsReader(const NetCdfResultsReader&) = delete;
    NetCdfResultsReader& operator=(const NetCdfResultsReader&) = delete;

    // The layout (its `members` is this file's count).
    const EnsembleLayout& Layout() const { return layout_; }
    // The 0-based design rows of the file's members, in file order.
    const std::vector<std::size_t>& Members() const { return members_; }
    // The result and the design values of the member at file position `position`.
    MemberResult ReadMember(std::size_t position, std::vector<double>& values) const;

  private:
    void Check(int status) const;

    std::string path_;
    int nc_ = -1;
    int design_ = -1;
    EnsembleLayout layout_;
    std::vector<std::size_t> members_;
    std::vector<double> times_;
    std::vector<int> outputVars_;
    std::vector<int> designVars_;
    int statusVar_ = -1;
    int messageVar_ = -1;
    int yearsVar_ = -1;
};

}  // namespace tesmo
