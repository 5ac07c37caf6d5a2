// NetCDF-4 output, CF-1.8, in two parts:
//  - the root group: the coordinates time, lat and lon, and the PEcAn standard variables in
//    their standard units, which is what PEcAn's and other CF tools read;
//  - the group "tesmo": every column of the table under its symbol, with its name as
//    long_name and the catalogue's units, as the output file holds them. A group of its own,
//    because two symbols (LAI, NPP) are also standard names, NPP in other units.
// Time is "days since ORIGIN" (time t is t - 1 days after the origin's midnight) on the
// proleptic Gregorian calendar when the origin is known, and the model's day number otherwise.
// Values are doubles, compressed without loss (shuffle and deflate); rows are written in
// blocks so that a long table costs a few calls per variable.
#include <netcdf.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "fileio/numtext.h"
#include "model/exceptions.h"
#include "sitedata/scratchfile.h"
#include "sitedata/standardvariables.h"
#include "sitedata/tablewriter.h"

namespace tesmo {

namespace {

constexpr std::size_t kBlockRows = 4096;

// Closes the file however the writer ends; declared after the scratch file, so that the file is
// closed before the scratch file is removed.
struct NcHandle {
    int id = 0;
    bool open = false;
    ~NcHandle() {
        if (open) nc_close(id);
    }
};

class NetCdfTableWriter final : public TableWriter {
  public:
    NetCdfTableWriter(const std::string& path, const TableInfo& info)
        : scratch_(path), width_(info.columns.size()), withOrigin_(info.origin.has_value()) {
        Check(nc_create(scratch_.Path().c_str(), NC_NETCDF4 | NC_NOCLOBBER, &handle_.id));
        handle_.open = true;
        nc_ = handle_.id;
        Check(nc_set_fill(nc_, NC_NOFILL, nullptr));
        Define(info);
        Check(nc_enddef(nc_));
        if (info.latitude) PutScalar(latVar_, *info.latitude);
        if (info.longitude) PutScalar(lonVar_, *info.longitude);
        blockTime_.reserve(kBlockRows);
        columnBlocks_.assign(width_, {});
        standardBlocks_.assign(standard_.size(), {});
    }

    void Row(double time, const double* values) override {
        // A CF coordinate increases strictly; runs appended to one output file start again.
        if (rows_ > 0 && !(time > lastTime_)) {
            EInOutError e("The times do not increase at row " + std::to_string(rows_ + 1) +
                          " (time " + FormatGeneral(time) + " after " + FormatGeneral(lastTime_) +
                          "; runs appended to one file?): a NetCDF time axis must; export such "
                          "a file to CSV");
            e.SetLocation(scratch_.Target(), 0);
            throw e;
        }
        lastTime_ = time;
        ++rows_;
        blockTime_.push_back(withOrigin_ ? time - 1.0 : time);
        for (std::size_t k = 0; k < width_; ++k)
            columnBlocks_[k].push_back(values[k]);
        for (std::size_t s = 0; s < standard_.size(); ++s) {
            const Standard& v = standard_[s];
            double sum = v.terms.front().second * values[v.terms.front().first];
            for (std::size_t i = 1; i < v.terms.size(); ++i)
                sum += v.terms[i].second * values[v.terms[i].first];
            standardBlocks_[s].push_back(sum / v.divisor);
        }
        if (blockTime_.size() == kBlockRows) WriteBlock();
    }

    void Finish() override {
        WriteBlock();
        handle_.open = false;
        Check(nc_close(nc_));
        scratch_.Commit();
    }

  private:
    struct Standard {
        int var = 0;
        std::vector<std::pair<std::size_t, double>> terms;
        double divisor = 1.0;
    };

    void Check(int status) const {
        if (status == NC_NOERR) return;
        EInOutError e(nc_strerror(status));  // "NetCDF: ..."
        e.SetLocation(scratch_.Target(), 0);
        throw e;
    }

    void Text(int var, const char* name, std::string_view text) {
        Check(nc_put_att_text(nc_, var, name, text.size(), text.data()));
    }

    int DefineSeries(int group, const std::string& name) {
        int var = 0;
        Check(nc_def_var(group, name.c_str(), NC_DOUBLE, 1, &timeDim_, &var));
        const std::size_t chunk = kBlockRows;
        Check(nc_def_var_chunking(group, var, NC_CHUNKED, &chunk));
        Check(nc_def_var_deflate(group, var, 1, 1, 1));
        return var;
    }

    void Define(const TableInfo& info) {
        Text(NC_GLOBAL, "Conventions", "CF-1.8");
        if (!info.title.empty()) Text(NC_GLOBAL, "title", info.title);
        Text(NC_GLOBAL, "source",
             "Tesmo 6.4.4.1, a daily model of the carbon, nitrogen and "
             "water cycles of a forest stand");
        if (!info.history.empty()) Text(NC_GLOBAL, "history", info.history);
        Text(NC_GLOBAL, "comment",
             "The row at time t holds the states at the start of its day, that is at the end "
             "of the previous day's step, and the drivers and process rates of that previous "
             "day. Group 'tesmo' holds every output column under its symbol, in the model's "
             "own units.");

        Check(nc_def_dim(nc_, "time", NC_UNLIMITED, &timeDim_));
        Check(nc_def_var(nc_, "time", NC_DOUBLE, 1, &timeDim_, &timeVar_));
        const std::size_t chunk = kBlockRows;
        Check(nc_def_var_chunking(nc_, timeVar_, NC_CHUNKED, &chunk));
        if (info.origin) {
            Text(timeVar_, "standard_name", "time");
            Text(timeVar_, "long_name", "time");
            Text(timeVar_, "units", "days since " + FormatIsoDate(*info.origin) + " 00:00:00");
            Text(timeVar_, "calendar", "proleptic_gregorian");
        } else {
            Text(timeVar_, "long_name", "model time (the calendar date of day 1 is not known)");
            Text(timeVar_, "units", "days");
        }
        Text(timeVar_, "axis", "T");

        std::string coordinates;
        if (info.latitude) {
            Check(nc_def_var(nc_, "lat", NC_DOUBLE, 0, nullptr, &latVar_));
            Text(latVar_, "standard_name", "latitude");
            Text(latVar_, "long_name", "Latitude");
            Text(latVar_, "units", "degrees_north");
            coordinates = "lat";
        }
        if (info.longitude) {
            Check(nc_def_var(nc_, "lon", NC_DOUBLE, 0, nullptr, &lonVar_));
            Text(lonVar_, "standard_name", "longitude");
            Text(lonVar_, "long_name", "Longitude");
            Text(lonVar_, "units", "degrees_east");
            coordinates += coordinates.empty() ? "lon" : " lon";
        }

        // Standard variables whose every term is a column of the table.
        for (const StandardVariable& s : StandardVariables()) {
            Standard made;
            made.divisor = s.divisor;
            for (const auto& [symbol, sign] : s.terms) {
                for (std::size_t k = 0; k < info.columns.size(); ++k) {
                    if (info.columns[k].symbol == symbol) made.terms.emplace_back(k, sign);
                }
            }
            if (made.terms.size() != s.terms.size()) continue;
            made.var = DefineSeries(nc_, std::string(s.name));
            Text(made.var, "long_name", s.longName);
            Text(made.var, "units", s.units);
            if (!s.standardName.empty()) Text(made.var, "standard_name", s.standardName);
            if (!coordinates.empty()) Text(made.var, "coordinates", coordinates);
            Text(made.var, "comment", s.comment);
            standard_.push_back(std::move(made));
        }

        Check(nc_def_grp(nc_, "tesmo", &group_));
        const std::string_view comment =
            "Every column of the model's output under its symbol, with the model's name "
            "(long_name) and units.";
        Check(nc_put_att_text(group_, NC_GLOBAL, "comment", comment.size(), comment.data()));
        columnVars_.resize(width_);
        for (std::size_t k = 0; k < width_; ++k) {
            const TableColumn& c = info.columns[k];
            columnVars_[k] = DefineSeries(group_, c.symbol);
            Check(
                nc_put_att_text(group_, columnVars_[k], "long_name", c.name.size(), c.name.data()));
            Check(nc_put_att_text(group_, columnVars_[k], "units", c.units.size(), c.units.data()));
        }
    }

    void PutScalar(int var, double value) { Check(nc_put_var_double(nc_, var, &value)); }

    void WriteBlock() {
        const std::size_t n = blockTime_.size();
        if (n == 0) return;
        const std::size_t start = written_;
        Check(nc_put_vara_double(nc_, timeVar_, &start, &n, blockTime_.data()));
        for (std::size_t k = 0; k < width_; ++k) {
            Check(nc_put_vara_double(group_, columnVars_[k], &start, &n, columnBlocks_[k].data()));
            columnBlocks_[k].clear();
        }
        for (std::size_t s = 0; s < standard_.size(); ++s) {
            Check(nc_put_vara_double(nc_, standard_[s].var, &start, &n, standardBlocks_[s].data()));
            standardBlocks_[s].clear();
        }
        written_ += n;
        blockTime_.clear();
    }

    ScratchFile scratch_;
    NcHandle handle_;
    std::size_t width_;
    bool withOrigin_;
    int nc_ = 0;
    int group_ = 0;
    int timeDim_ = 0;
    int timeVar_ = 0;
    int latVar_ = 0;
    int lonVar_ = 0;
    std::vector<int> columnVars_;
    std::vector<Standard> standard_;
    std::size_t written_ = 0;
    std::size_t rows_ = 0;
    double lastTime_ = 0;
    std::vector<double> blockTime_;
    std::vector<std::vector<double>> columnBlocks_;
    std::vector<std::vector<double>> standardBlocks_;
};

}  // namespace

std::unique_ptr<TableWriter> OpenNetCdfTable(const std::string& path, const TableInfo& info) {
    return std::make_unique<NetCdfTableWriter>(path, info);
}

}  // namespace tesmo
