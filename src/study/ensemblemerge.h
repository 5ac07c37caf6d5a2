// Joining the shards of an ensemble (`--shard I/N` runs, each with its results and status
// table) into the files that one run of the whole design writes, byte for byte.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace tesmo {

struct MergeSummary {
    std::size_t members = 0;
    std::size_t ok = 0;
    std::size_t failed = 0;
    std::size_t notRun = 0;
};

// `shards` are results files (all .csv or all .nc), each with its status table beside it
// (StatusTablePath); `out` is written in the same format, with its status table. Refused,
// naming the files: shards of different formats, headers, outputs or design columns; a member
// in two shards; members that no shard holds (gaps in the numbering).
MergeSummary MergeEnsembleShards(const std::vector<std::string>& shards, const std::string& out);

}  // namespace tesmo
