/*
 * Joins the shards of an ensemble run into one results file and one status table, ordered by
 * member number. MergeEnsembleShards first checks the file formats, then ReadStatusTables reads
 * every shard's status table, records which shard owns each member and fails on duplicates or
 * gaps. That owner vector then drives MergeCsvResults or MergeNetCdfResults, which copy each
 * member's results from its owning shard in member order. Finally, the status lines kept in each
 * Shard are written out in the same order.
 */
#include "study/ensemblemerge.h"

#include <charconv>
#include <memory>
#include <optional>

#include "fileio/textfile.h"
#include "study/ensemblenetcdf.h"
#include "study/ensembleresults.h"
#include "study/studyerror.h"

namespace tesmo {

namespace {

[[noreturn]] void Fail(const std::string& message, const std::string& file = {}, long line = 0) {
    EStudyError e(message);
    if (!file.empty()) e.SetLocation(file, line);
    throw e;
}

// The member number that starts a line ("12,..."); nullopt when there is none.
std::optional<std::size_t> MemberOfLine(std::string_view line) {
    std::size_t n = 0;
    const auto [end, ec] = std::from_chars(line.data(), line.data() + line.size(), n);
    if (ec != std::errc() || end == line.data() || n == 0 ||
        (end != line.data() + line.size() && *end != ',')) {
        return std::nullopt;
    }
    return n;
}

// Returns the second comma-separated field: "12,ok,3" gives "ok" (a=2, b=5, substr(3, 2)), "12,ok"
// gives "ok", and a line with no comma gives an empty string.
std::string StatusOfLine(std::string_view line) {
    const std::size_t a = line.find(',');
    const std::size_t b = line.find(',', a + 1);
    if (a == std::string_view::npos) return {};
    return std::string(line.substr(a + 1, b == std::string_view::npos ? b : b - a - 1));
}

// `results` and `status` are the two paths. statusLines holds the shard's member lines in file
// order, which is increasing member order, and `next` walks them while the merged table is
// written.
struct Shard {
    std::string results;
    std::string status;
    std::vector<std::string> statusLines;
    std::size_t next = 0;  // next status line to copy
};

// The status tables of the shards: every member in exactly one, the numbers without gaps.
// Returns the shard of each member (index m - 1).
std::vector<std::size_t> ReadStatusTables(std::vector<Shard>& shards, std::string& header,
                                          MergeSummary& summary) {
    std::vector<std::size_t> owner;
    constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    for (std::size_t s = 0; s < shards.size(); ++s) {
        Shard& shard = shards[s];
        TextFile file;
        file.OpenRead(shard.status);
        const std::string first = file.Eof() ? std::string() : file.ReadLine();
        if (s == 0) {
            header = first;
        } else if (first != header) {
            Fail("Its header differs from that of " + shards[0].status +
                     ": the shards come from different designs",
                 shard.status, 1);
        }
        // Within one shard, member numbers must rise strictly. Blank lines are skipped.
        std::size_t last = 0;
        while (!file.Eof()) {
            const long line = file.LineNumber();
            std::string text = file.ReadLine();
            if (text.empty()) continue;
            const std::optional<std::size_t> m = MemberOfLine(text);
            if (!m || *m <= last)
                Fail("No member number, or members out of order", shard.status, line);
            last = *m;
            // owner grows to the highest member number seen so far. New slots are kNone until a
            // shard claims them.
            if (owner.size() < *m) owner.resize(*m, kNone);
            if (owner[*m - 1] != kNone) {
                Fail("Member " + std::to_string(*m) + " is also in " + shards[owner[*m - 1]].status,
                     shard.status, line);
            }
            owner[*m - 1] = s;
            // Any status other than "ok" or "failed" counts as not run.
            const std::string status = StatusOfLine(text);
            if (status == "ok") {
                ++summary.ok;
            } else if (status == "failed") {
                ++summary.failed;
            } else {
                ++summary.notRun;
            }
            shard.statusLines.push_back(std::move(text));
        }
        file.Close();
    }
    // Only the first ten missing numbers are named. For example, with 15 members and 3 and 7
    // absent, the message reads "No shard holds members 3, 7: give every shard of the run".
    std::string missing;
    std::size_t count = 0;
    for (std::size_t m = 0; m < owner.size(); ++m) {
        if (owner[m] != kNone) continue;
        if (++count <= 10) missing += (missing.empty() ? "" : ", ") + std::to_string(m + 1);
    }
    if (count > 0) {
        Fail("No shard holds member" + std::string(count > 1 ? "s " : " ") + missing +
             (count > 10 ? " and " + std::to_string(count - 10) + " more" : "") +
             ": give every shard of the run");
    }
    // The member count is the highest member number found. If no shard lists any member, owner
    // stays empty and the count is 0.
    summary.members = owner.size();
    return owner;
}

void MergeCsvResults(const std::vector<Shard>& shards, const std::vector<std::size_t>& owner,
                     const std::string& out) {
    struct Reader {
        TextFile file;
        std::string line;
        long lineNumber = 0;
        std::optional<std::size_t> member;  // of `line`; nullopt at the end
    };
    std::vector<std::unique_ptr<Reader>> readers;
    std::string header;
    // Moves a reader to its next non-blank line and records that line's member number. At end of
    // file, member is left empty.
    const auto advance = [&](Reader& r, const std::string& name) {
        r.member.reset();
        while (!r.file.Eof()) {
            r.lineNumber = r.file.LineNumber();
            r.line = r.file.ReadLine();
            if (r.line.empty()) continue;
            r.member = MemberOfLine(r.line);
            if (!r.member) Fail("No member number", name, r.lineNumber);
            return;
        }
    };
    for (std::size_t s = 0; s < shards.size(); ++s) {
        auto r = std::make_unique<Reader>();
        r->file.OpenRead(shards[s].results);
        const std::string first = r->file.Eof() ? std::string() : r->file.ReadLine();
        // Only the first shard's header is checked against the three known ensemble headers. Every
        // other shard must match it exactly.
        if (s == 0) {
            header = first;
            if (header != ResultsCsvHeader(Aggregate::Year) &&
                header != ResultsCsvHeader(Aggregate::Run) &&
                header != ResultsCsvHeader(Aggregate::None)) {
                Fail("This is no ensemble's results: the header is " + header, shards[s].results,
                     1);
            }
        } else if (first != header) {
            Fail("Its header differs from that of " + shards[0].results, shards[s].results, 1);
        }
        advance(*r, shards[s].results);
        readers.push_back(std::move(r));
    }
    ScratchTextFile file(out, header);
    // Walks the members in design order and drains each member's consecutive rows from its owner's
    // reader, so a member may have many rows or none. If a reader still sits on a number below m,
    // its rows are out of order, or they belong to a member that its status table does not give
    // it. For example, a shard with rows for member 5 while another shard owns 5 trips this check
    // at the next member it does own.
    for (std::size_t m = 1; m <= owner.size(); ++m) {
        Reader& r = *readers[owner[m - 1]];
        while (r.member && *r.member == m) {
            r.line += "\r\n";
            file.Write(r.line);
            advance(r, shards[owner[m - 1]].results);
        }
        if (r.member && *r.member < m) {
            Fail("Its rows of member " + std::to_string(*r.member) +
                     " are out of order or not in its status table",
                 shards[owner[m - 1]].results, r.lineNumber);
        }
    }
    // Rows left after the last member belong to numbers beyond any status table. Finish is only
    // reached once no reader has rows left.
    for (std::size_t s = 0; s < shards.size(); ++s) {
        if (readers[s]->member) {
            Fail("Member " + std::to_string(*readers[s]->member) +
                     " has rows but is not in the shard's status table",
                 shards[s].results, readers[s]->lineNumber);
        }
    }
    file.Finish();
}

// The member count is deliberately left out of the comparison, because each shard holds a
// different number of members.
bool SameLayout(const EnsembleLayout& a, const EnsembleLayout& b) {
    if (a.aggregate != b.aggregate || a.outputs.size() != b.outputs.size() ||
        a.targets.size() != b.targets.size()) {
        return false;
    }
    for (std::size_t k = 0; k < a.outputs.size(); ++k) {
        if (a.outputs[k].symbol != b.outputs[k].symbol ||
            a.outputs[k].statistic != b.outputs[k].statistic) {
            return false;
        }
    }
    for (std::size_t k = 0; k < a.targets.size(); ++k) {
        if (a.targets[k].symbol != b.targets[k].symbol) return false;
    }
    return true;
}

void MergeNetCdfResults(const std::vector<Shard>& shards, const std::vector<std::size_t>& owner,
                        const std::string& out) {
    std::vector<std::unique_ptr<NetCdfResultsReader>> readers;
    for (const Shard& s : shards) {
        readers.push_back(std::make_unique<NetCdfResultsReader>(s.results));
        // The first reader is also compared with itself, which always matches.
        if (!SameLayout(readers.front()->Layout(), readers.back()->Layout())) {
            Fail("Its outputs, aggregation or design columns differ from those of " +
                     shards[0].results,
                 s.results);
        }
    }
    EnsembleLayout layout = readers.front()->Layout();
    layout.members = owner.size();
    // position[s] is the next file position to read in shard s. A shard's file members must list,
    // in order, exactly the members its status table gives it.
    std::vector<std::size_t> position(shards.size(), 0);
    const std::unique_ptr<EnsembleWriter> writer = OpenEnsembleResults(out, layout);
    std::vector<double> values;
    for (std::size_t m = 0; m < owner.size(); ++m) {
        const std::size_t s = owner[m];
        const NetCdfResultsReader& r = *readers[s];
        if (position[s] >= r.Members().size() || r.Members()[position[s]] != m) {
            Fail("Its members differ from those of its status table", shards[s].results);
        }
        const MemberResult result = r.ReadMember(position[s]++, values);
        writer->Member(result, values);
    }
    writer->Finish();
}

}  // namespace

MergeSummary MergeEnsembleShards(const std::vector<std::string>& shardFiles,
                                 const std::string& out) {
    if (shardFiles.empty()) Fail("No shard is given");
    const ResultFormat format = ResultFormatOf(out);
    std::vector<Shard> shards;
    for (const std::string& f : shardFiles) {
        // The comparison is on the path text only.
        if (f == out) Fail("The merged file must not be one of the shards", f);
        if (ResultFormatOf(f) != format) {
            Fail("The shards and the merged file must all be CSV or all NetCDF", f);
        }
        shards.push_back(Shard{f, StatusTablePath(f), {}, 0});
    }
    MergeSummary summary;
    std::string header;
    // Status tables are read before any results, so ownership, gaps and duplicates are refused
    // before the output is started.
    const std::vector<std::size_t> owner = ReadStatusTables(shards, header, summary);

    if (format == ResultFormat::Csv) {
        MergeCsvResults(shards, owner, out);
    } else {
        MergeNetCdfResults(shards, owner, out);
    }
    // Writes each member's status line from its owner. Because each shard's statusLines rise by
    // member and owner is walked in member order, s.next always points at member m's line. The
    // header is the first shard's.
    ScratchTextFile status(StatusTablePath(out), header);
    for (std::size_t m = 0; m < owner.size(); ++m) {
        Shard& s = shards[owner[m]];
        status.Write(s.statusLines[s.next++]);
        status.Write("\r\n");
    }
    status.Finish();
    return summary;
}

}  // namespace tesmo
