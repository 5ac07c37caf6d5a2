// The NetCDF-4 form of an ensemble's results (CF-1.8 where it applies):
//   dimensions  member (the file's members), and year or time (unlimited) unless the file
//               holds the mean year;
//   member      the member's number in the design (1-based);
//   year        the model year (by year), or time, the row's model day (rows not aggregated);
//   years       the number of model years averaged (mean year only);
//   OUTPUT      one double variable per output over (member[, year|time]), NaN where a member
//               did not complete, with the catalogue's name, the units of the aggregated value
//               and the statistic;
//   status      0 ok, 1 failed, 2 not run; message: why a member failed;
//   design/     the members' values, one variable per parameter or state.
// Members are written one at a time, in design order, so the same members give the same file.
#include "study/ensemblenetcdf.h"

#include <netcdf.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>

#include "model/catalogue.h"
#include "model/exceptions.h"
#include "sitedata/scratchfile.h"
#include "study/studyerror.h"

namespace tesmo {

namespace {

// Used as the fill value of every output variable, so cells a member never wrote read back as NaN.
// ReadMember relies on this to find where a member's periods end.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Gives the space-separated "symbol:statistic" words, or bare symbols when nothing is aggregated.
// The reader splits this text with Words and passes each word to ParseEnsembleOutput.
std::string OutputList(const EnsembleLayout& layout) {
    std::string text;
    for (const EnsembleOutput& o : layout.outputs) {
        if (!text.empty()) text += ' ';
        text += o.symbol;
        if (layout.aggregate != Aggregate::None) {
            text += ':';
            text += StatisticName(o.statistic);
        }
    }
    return text;
}

// The design column symbols, separated by spaces, in layout order. The reader resolves them again
// with FindMemberTarget.
std::string TargetList(const EnsembleLayout& layout) {
    std::string text;
    for (const MemberTarget& t : layout.targets) {
        if (!text.empty()) text += ' ';
        text += t.symbol;
    }
    return text;
}

// Only called for Year or Run aggregation. For End, the "over" phrase is replaced, and only Run
// adds the averaging of years.
std::string StatisticText(Statistic s, Aggregate a) {
    const char* over = a == Aggregate::Year ? " over each model year"
                                            : " over each model year, "
                                              "then the mean of the years";
    switch (s) {
        case Statistic::Sum:
            return std::string("sum") + over;
        case Statistic::Mean:
            return std::string("mean") + over;
        case Statistic::End:
            return std::string("value at the end of each model year") +
                   (a == Aggregate::Run ? ", then the mean of the years" : "");
        case Statistic::Max:
            return std::string("largest value") + over;
        case Statistic::Min:
            return std::string("smallest value") + over;
    }
    return {};
}

// Closes the file however the writer ends; declared after the scratch file, so that the file
// is closed before the scratch file is removed.
struct NcHandle {
    int id = 0;
    bool open = false;
    ~NcHandle() {
        if (open) nc_close(id);
    }
};

class NetCdfResults final : public EnsembleWriter {
  public:
    // scratch_ is built before handle_, so handle_ is destroyed first. NC_NOCLOBBER refuses an
    // existing scratch path. All variables are defined before nc_enddef, because netCDF accepts
    // data only after define mode ends.
    NetCdfResults(const std::string& path, const EnsembleLayout& layout)
        : scratch_(path), layout_(layout) {
        Check(nc_create(scratch_.Path().c_str(), NC_NETCDF4 | NC_NOCLOBBER, &handle_.id));
        handle_.open = true;
        nc_ = handle_.id;
        Define();
        Check(nc_enddef(nc_));
    }

    // `at` is this member's position in the file, counted in call order and not taken from the
    // member number. Status, message and design values are written for every member, but outputs
    // only for members that are ok, so the others keep the NaN fill.
    void Member(const MemberResult& r, std::span<const double> values) override {
        const std::size_t at = position_++;
        // The stored number is 1-based. The reader subtracts one again.
        const int member = static_cast<int>(r.member + 1);
        Check(nc_put_var1_int(nc_, memberVar_, &at, &member));
        // ReadMember maps the stored byte back as 0 to ok, 1 to failed and anything else to not
        // run.
        const signed char status = static_cast<signed char>(r.status);
        Check(nc_put_var1_schar(nc_, statusVar_, &at, &status));
        const char* message = r.message.c_str();
        Check(nc_put_var1_string(nc_, messageVar_, &at, &message));
        for (std::size_t k = 0; k < designVars_.size() && k < values.size(); ++k)
            Check(nc_put_var1_double(design_, designVars_[k], &at, &values[k]));
        if (r.status != MemberStatus::Ok) return;

        const std::size_t width = layout_.outputs.size();
        const std::size_t periods = r.Periods();
        // For the mean year, times[0] carries the number of years averaged, and the first `width`
        // values are the outputs.
        if (layout_.aggregate == Aggregate::Run) {
            const int years = periods > 0 ? static_cast<int>(r.times[0]) : 0;
            Check(nc_put_var1_int(nc_, yearsVar_, &at, &years));
            for (std::size_t k = 0; k < width && periods > 0; ++k)
                Check(nc_put_var1_double(nc_, outputVars_[k], &at, &r.values[k]));
            return;
        }
        // The coordinate grows with the first member that reaches a period.
        if (periods > coordinates_) {
            const std::size_t start = coordinates_;
            const std::size_t count = periods - coordinates_;
            Check(nc_put_vara_double(nc_, timeVar_, &start, &count, r.times.data() + start));
            coordinates_ = periods;
        }
        column_.resize(periods);
        const std::size_t start[2] = {at, 0};
        const std::size_t count[2] = {1, periods};
        // r.values is period-major, at index p * width + k. Each output is gathered into one
        // contiguous column. With width 2 and 3 periods, [a0 b0 a1 b1 a2 b2] gives the column a0
        // a1 a2 for k = 0.
        for (std::size_t k = 0; k < width; ++k) {
            for (std::size_t p = 0; p < periods; ++p)
                column_[p] = r.values[p * width + k];
            Check(nc_put_vara_double(nc_, outputVars_[k], start, count, column_.data()));
        }
    }

    void Finish() override {
        // The flag is cleared before nc_close, so NcHandle never closes the file a second time,
        // even when nc_close reports an error. The scratch file is committed only after a
        // successful close.
        handle_.open = false;
        Check(nc_close(nc_));
        scratch_.Commit();
    }

  private:
    void Check(int status) const {
        if (status == NC_NOERR) return;
        EInOutError e(nc_strerror(status));
        e.SetLocation(scratch_.Target(), 0);
        throw e;
    }

    void Text(int group, int var, const char* name, std::string_view text) {
        Check(nc_put_att_text(group, var, name, text.size(), text.data()));
    }

    void Define() {
        const Aggregate a = layout_.aggregate;
        Text(nc_, NC_GLOBAL, "Conventions", "CF-1.8");
        Text(nc_, NC_GLOBAL, "title", "Tesmo ensemble results");
        Text(nc_, NC_GLOBAL, "source",
             "Tesmo 6.4.4.1, a daily model of the carbon, nitrogen and water cycles of a forest "
             "stand");
        Text(nc_, NC_GLOBAL, "aggregate", AggregateName(a));
        Text(nc_, NC_GLOBAL, "outputs", OutputList(layout_));
        Text(nc_, NC_GLOBAL, "design_columns", TargetList(layout_));

        // The member dimension has a fixed length, layout_.members. The year or time dimension is
        // unlimited and grows as members are written.
        Check(nc_def_dim(nc_, "member", layout_.members, &memberDim_));
        Check(nc_def_var(nc_, "member", NC_INT, 1, &memberDim_, &memberVar_));
        Text(nc_, memberVar_, "long_name", "member number in the design (from 1)");

        int dims[2] = {memberDim_, 0};
        int rank = 1;
        if (a != Aggregate::Run) {
            const char* name = a == Aggregate::Year ? "year" : "time";
            Check(nc_def_dim(nc_, name, NC_UNLIMITED, &dims[1]));
            Check(nc_def_var(nc_, name, NC_DOUBLE, 1, &dims[1], &timeVar_));
            // One chunk holds 64 years or 1024 days. Output variables use the same length along
            // time, with one member per chunk, which matches the one-member writes in Member.
            const std::size_t chunk = a == Aggregate::Year ? 64 : 1024;
            Check(nc_def_var_chunking(nc_, timeVar_, NC_CHUNKED, &chunk));
            if (a == Aggregate::Year) {
                Text(nc_, timeVar_, "long_name",
                     "model year (from 1; a year ends where the day "
                     "counter Jday falls back)");
            } else {
                Text(nc_, timeVar_, "long_name", "model time");
                Text(nc_, timeVar_, "units", "days");
                Text(nc_, timeVar_, "axis", "T");
            }
            rank = 2;
        } else {
            Check(nc_def_var(nc_, "years", NC_INT, 1, &memberDim_, &yearsVar_));
            Text(nc_, yearsVar_, "long_name", "model years averaged");
        }

        for (const EnsembleOutput& o : layout_.outputs) {
            int var = 0;
            Check(nc_def_var(nc_, o.symbol.c_str(), NC_DOUBLE, rank, dims, &var));
            if (rank == 2) {
                const std::size_t chunk[2] = {
                    1, a == Aggregate::Year ? std::size_t{64} : std::size_t{1024}};
                Check(nc_def_var_chunking(nc_, var, NC_CHUNKED, chunk));
            }
            // Each output is stored with shuffle and deflate at level 1. A no_fill argument of 0
            // turns filling on, with NaN as the fill value.
            Check(nc_def_var_deflate(nc_, var, 1, 1, 1));
            Check(nc_def_var_fill(nc_, var, 0, &kNaN));
            Text(nc_, var, "long_name", o.name);
            Text(nc_, var, "units", o.units);
            if (a != Aggregate::None) {
                Text(nc_, var, "statistic", StatisticName(o.statistic));
                Text(nc_, var, "comment", StatisticText(o.statistic, a));
            }
            outputVars_.push_back(var);
        }

        Check(nc_def_var(nc_, "status", NC_BYTE, 1, &memberDim_, &statusVar_));
        Text(nc_, statusVar_, "long_name", "status of the member's run");
        // flag_values and flag_meanings pair up by position: 0 ok, 1 failed, 2 not_run.
        const signed char flags[3] = {0, 1, 2};
        Check(nc_put_att_schar(nc_, statusVar_, "flag_values", NC_BYTE, 3, flags));
        Text(nc_, statusVar_, "flag_meanings", "ok failed not_run");
        Check(nc_def_var(nc_, "message", NC_STRING, 1, &memberDim_, &messageVar_));
        Text(nc_, messageVar_, "long_name", "why the member's run failed");

        // Design variables go in a child group and are indexed by member only. Their names and
        // units come from the catalogue's parameter or state entry at the target's index.
        Check(nc_def_grp(nc_, "design", &design_));
        Text(design_, NC_GLOBAL, "comment",
             "The values each member set: parameters, and the initial values of states.");
        const Catalogue& c = TheCatalogue();
        for (const MemberTarget& t : layout_.targets) {
            int var = 0;
            Check(nc_def_var(design_, t.symbol.c_str(), NC_DOUBLE, 1, &memberDim_, &var));
            const bool par = t.kind == TargetKind::Parameter;
            const std::string_view name = par ? c.par[t.index].name : c.stat[t.index].name;
            const std::string_view units = par ? c.par[t.index].units : c.stat[t.index].units;
            Text(design_, var, "long_name",
                 par ? std::string(name) : "initial value of " + std::string(name));
            Text(design_, var, "units", units);
            Text(design_, var, "kind", par ? "parameter" : "initial state");
            designVars_.push_back(var);
        }
    }

    ScratchFile scratch_;
    NcHandle handle_;
    EnsembleLayout layout_;
    int nc_ = 0;
    int design_ = 0;
    int memberDim_ = 0;
    int memberVar_ = 0;
    int timeVar_ = 0;
    int yearsVar_ = 0;
    int statusVar_ = 0;
    int messageVar_ = 0;
    std::vector<int> outputVars_;
    std::vector<int> designVars_;
    std::size_t position_ = 0;
    std::size_t coordinates_ = 0;
    std::vector<double> column_;
};

// Splits on any run of whitespace and drops empty words, so an empty attribute gives no words.
std::vector<std::string> Words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string w; in >> w;)
        words.push_back(w);
    return words;
}

}  // namespace

namespace detail {
// Exposes the NetCDF writer through the EnsembleWriter interface without making the class visible
// outside this file.
std::unique_ptr<EnsembleWriter> OpenNetCdfResults(const std::string& path,
                                                  const EnsembleLayout& layout) {
    return std::make_unique<NetCdfResults>(path, layout);
}
}  // namespace detail

// Works like the writer's Check, but names the file that was read.
void NetCdfResultsReader::Check(int status) const {
    if (status == NC_NOERR) return;
    EInOutError e(nc_strerror(status));
    e.SetLocation(path_, 0);
    throw e;
}

NetCdfResultsReader::NetCdfResultsReader(const std::string& path) : path_(path) {
    Check(nc_open(path.c_str(), NC_NOWRITE, &nc_));
    // Reads a text attribute of exactly its stored length, with no terminator. A missing attribute
    // marks the file as not an ensemble's results.
    const auto text = [&](int group, int var, const char* name) {
        std::size_t length = 0;
        if (nc_inq_attlen(group, var, name, &length) != NC_NOERR) {
            EStudyError e(std::string("This is no ensemble's results: it has no attribute ") +
                          name);
            e.SetLocation(path_, 0);
            throw e;
        }
        std::string value(length, '\0');
        Check(nc_get_att_text(group, var, name, value.data()));
        return value;
    };
    const std::optional<Aggregate> aggregate = ParseAggregate(text(nc_, NC_GLOBAL, "aggregate"));
    if (!aggregate) {
        EStudyError e("Unknown aggregate attribute");
        e.SetLocation(path_, 0);
        throw e;
    }
    layout_.aggregate = *aggregate;
    try {
        for (const std::string& w : Words(text(nc_, NC_GLOBAL, "outputs")))
            layout_.outputs.push_back(ParseEnsembleOutput(w, layout_.aggregate));
        for (const std::string& w : Words(text(nc_, NC_GLOBAL, "design_columns"))) {
            const std::optional<MemberTarget> t = FindMemberTarget(w);
            if (!t) throw EStudyError(CheckMemberTargetSymbol(w));
            layout_.targets.push_back(*t);
        }
    } catch (EStudyError& e) {
        e.SetLocation(path_, 0);
        throw;
    }

    int dim = 0;
    Check(nc_inq_dimid(nc_, "member", &dim));
    Check(nc_inq_dimlen(nc_, dim, &layout_.members));
    int var = 0;
    Check(nc_inq_varid(nc_, "member", &var));
    std::vector<int> numbers(layout_.members);
    if (!numbers.empty()) Check(nc_get_var_int(nc_, var, numbers.data()));
    // Converts the stored 1-based numbers to the 0-based design rows that Members() returns.
    for (const int n : numbers)
        members_.push_back(static_cast<std::size_t>(n - 1));

    if (layout_.aggregate != Aggregate::Run) {
        const char* name = layout_.aggregate == Aggregate::Year ? "year" : "time";
        Check(nc_inq_dimid(nc_, name, &dim));
        std::size_t n = 0;
        Check(nc_inq_dimlen(nc_, dim, &n));
        // times_ holds the whole coordinate, which is as long as the longest member written.
        times_.resize(n);
        Check(nc_inq_varid(nc_, name, &var));
        if (n > 0) Check(nc_get_var_double(nc_, var, times_.data()));
    } else {
        Check(nc_inq_varid(nc_, "years", &yearsVar_));
    }
    for (const EnsembleOutput& o : layout_.outputs) {
        Check(nc_inq_varid(nc_, o.symbol.c_str(), &var));
        outputVars_.push_back(var);
    }
    Check(nc_inq_varid(nc_, "status", &statusVar_));
    Check(nc_inq_varid(nc_, "message", &messageVar_));
    Check(nc_inq_grp_ncid(nc_, "design", &design_));
    for (const MemberTarget& t : layout_.targets) {
        Check(nc_inq_varid(design_, t.symbol.c_str(), &var));
        designVars_.push_back(var);
    }
}

NetCdfResultsReader::~NetCdfResultsReader() {
    // nc_ starts at -1, so the file is closed only when nc_open has set a valid id.
    if (nc_ >= 0) nc_close(nc_);
}

MemberResult NetCdfResultsReader::ReadMember(std::size_t position,
                                             std::vector<double>& values) const {
    MemberResult r;
    // at() throws std::out_of_range for a position beyond the file's members.
    r.member = members_.at(position);
    signed char status = 0;
    Check(nc_get_var1_schar(nc_, statusVar_, &position, &status));
    r.status = status == 0   ? MemberStatus::Ok
               : status == 1 ? MemberStatus::Failed
                             : MemberStatus::NotRun;
    char* message = nullptr;
    // The library allocates the string, and nc_free_string releases it once it has been copied.
    Check(nc_get_var1_string(nc_, messageVar_, &position, &message));
    r.message = message ? message : "";
    nc_free_string(1, &message);
    values.resize(designVars_.size());
    for (std::size_t k = 0; k < designVars_.size(); ++k)
        Check(nc_get_var1_double(design_, designVars_[k], &position, &values[k]));
    if (r.status != MemberStatus::Ok) return r;

    const std::size_t width = layout_.outputs.size();
    // This mirrors the writer: the years averaged become the single time value, followed by one
    // value per output.
    if (layout_.aggregate == Aggregate::Run) {
        int years = 0;
        Check(nc_get_var1_int(nc_, yearsVar_, &position, &years));
        r.times.assign(1, years);
        r.values.resize(width);
        for (std::size_t k = 0; k < width; ++k)
            Check(nc_get_var1_double(nc_, outputVars_[k], &position, &r.values[k]));
        return r;
    }
    // A member's periods end where its first output turns to the fill value.
    const std::size_t n = times_.size();
    std::vector<std::vector<double>> columns(width, std::vector<double>(n));
    const std::size_t start[2] = {position, 0};
    const std::size_t count[2] = {1, n};
    for (std::size_t k = 0; k < width && n > 0; ++k)
        Check(nc_get_vara_double(nc_, outputVars_[k], start, count, columns[k].data()));
    std::size_t periods = 0;
    // Counts the leading non-NaN cells of the first output. For example, with 5 times and a first
    // output of [1, 2, NaN, NaN, NaN], there are 2 periods. With no outputs, periods stays 0.
    while (periods < n && width > 0 && !std::isnan(columns[0][periods]))
        ++periods;
    r.times.assign(times_.begin(), times_.begin() + static_cast<std::ptrdiff_t>(periods));
    r.values.resize(periods * width);
    // Interleaves the columns back into the period-major order, p * width + k, that the writer
    // read from.
    for (std::size_t p = 0; p < periods; ++p)
        for (std::size_t k = 0; k < width; ++k)
            r.values[p * width + k] = columns[k][p];
    return r;
}

}  // namespace tesmo
