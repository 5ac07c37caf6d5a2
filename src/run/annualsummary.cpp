/*
 * Reads a model output file row by row, splits it into model years wherever the day counter or the
 * time falls back, and reduces each year to the figures of SummaryColumns plus a balance closure
 * per element. It can then render the result as an aligned text table or as JSON.
 * SummariseOutputFile drives the loop: ParseRow turns each non-blank line into numbers, and a
 * YearAccumulator gathers the open year's figures and element amounts through BookBalance. The
 * finish lambda closes the year with CloseBalance and appends it. The formatters only read a
 * finished AnnualSummary.
 */
#include "run/annualsummary.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <string_view>

#include "fileio/numtext.h"
#include "fileio/textfile.h"
#include "model/catalogue_index.h"
#include "model/exceptions.h"
#include "model/output_columns.h"
#include "run/balance.h"

namespace tesmo {

// With no throughput, a zero closure gives 0 and a nonzero one gives infinity with the closure's
// sign. A NaN closure (fewer than two rows) stays NaN, because NaN times infinity is NaN.
double YearBalance::Relative() const {
    if (throughput > 0) return closure / throughput;
    return closure == 0 ? 0.0 : closure * std::numeric_limits<double>::infinity();
}

const std::vector<SummaryColumn>& SummaryColumns() {
    using K = SummaryKind;
    // A function-local static, so the list is built once on first use and every summary shares it.
    static const std::vector<SummaryColumn> columns = {
        {"gpp", "Photosyn", "gC/m2/yr", "PsT", K::YearEnd, 1},
        {"npp", "NPP", "gC/m2/yr", "NPPT", K::YearEnd, 1},
        {"nep", "NEP", "gC/m2/yr", "NepT", K::YearEnd, 1},
        {"resp_plant", "Resp plant", "gC/m2/yr", "RPT", K::YearEnd, 1},
        {"resp_soil", "Resp soil", "gC/m2/yr", "RST", K::YearEnd, 1},
        {"et", "ET", "mm/yr", "EtT", K::YearEnd, 1},
        {"discharge", "Discharge", "mm/yr", "QgT", K::YearEnd, 1},
        {"net_n_min", "Net N min", "gN/m2/yr", "NminT", K::YearEnd, 3},
        {"n_uptake", "N uptake", "gN/m2/yr", "UNT", K::YearEnd, 3},
        {"n_leaching", "N leaching", "gN/m2/yr", "QnT", K::YearEnd, 4},
        {"lai_max", "LAI max", "m2/m2", "LAI", K::Maximum, 2},
        {"c_plant_mean", "C plant", "gC/m2", "CTP", K::Mean, 0},
        {"c_soil_mean", "C soil", "gC/m2", "CTS", K::Mean, 0},
    };
    return columns;
}

namespace {

// Attaches the file and line to the error so the message can point at the place in the file.
[[noreturn]] void Fail(const std::string& message, const std::string& path, long line) {
    EInOutError e(message);
    e.SetLocation(path, line);
    throw e;
}

// Splits a row into its numbers; characters of code 32 or less separate them, as everywhere.
void ParseRow(std::string_view text, std::vector<double>& out, const std::string& path, long line) {
    // Cleared first so that the caller can compare the row's count with kOutputColumns.
    out.clear();
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && static_cast<unsigned char>(text[i]) <= 32)
            ++i;
        if (i == text.size()) break;
        std::size_t j = i;
        while (j < text.size() && static_cast<unsigned char>(text[j]) > 32)
            ++j;
        // The same limit as every other reader: a longer token is no number, not two.
        std::optional<double> v =
            j - i <= kMaxNumberChars ? ParseNumber(text.substr(i, j - i)) : std::nullopt;
        if (!v) {
            EInOutError e(kInvalidNumericInput);
            // The reported field is 1-based: the numbers already parsed plus one.
            e.SetLocation(path, line, static_cast<int>(out.size()) + 1);
            throw e;
        }
        out.push_back(*v);
        i = j;
    }
}

// Also true for an empty line, so empty lines are skipped just like lines that hold only
// whitespace.
bool IsBlank(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) <= 32; });
}

// One element's amounts in one row: its pools, the cumulative totals of its inputs and of its
// losses, and its input rate from the drivers.
struct ElementAmounts {
    double pools = 0.0;
    double inputTotals = 0.0;
    double lossTotals = 0.0;
    double driverInputs = 0.0;
};

// Sums the row's columns for each listed state (via StateColumn) and driver (via DriverColumn).
// Discrete input and loss totals are added to the ordinary totals, so each budget yields a single
// input figure and a single loss figure.
ElementAmounts AmountsOf(const ElementBudget& b, const std::vector<double>& row) {
    auto sum = [&row](std::span<const int> states) {
        double total = 0.0;
        for (int i : states)
            total += row[static_cast<std::size_t>(StateColumn(i))];
        return total;
    };
    ElementAmounts a;
    a.pools = sum(b.pools);
    a.inputTotals = sum(b.inputTotals) + sum(b.discreteInputTotals);
    a.lossTotals = sum(b.lossTotals) + sum(b.discreteLossTotals);
    for (int d : b.inputDrivers)
        a.driverInputs += row[static_cast<std::size_t>(DriverColumn(d))];
    return a;
}

struct YearAccumulator {
    AnnualRow row;
    std::vector<double> means;  // running means of the Mean columns
    // By element: the amounts of the year's first row and of its latest, and the driver inputs
    // since the first row.
    std::array<ElementAmounts, kNumElements> first{};
    std::array<ElementAmounts, kNumElements> latest{};
    std::array<double, kNumElements> driverInputs{};

    // Called once per row after rows has been incremented, so rows == 1 marks the year's first
    // row: its amounts become the baseline and driver inputs restart at 0. Each later row adds its
    // driver rate times the time since the previous row; for example, 0.002 per day over a 1-day
    // step adds 0.002.
    void BookBalance(const std::vector<double>& values, double time, double previousTime) {
        for (const ElementBudget& b : Budgets()) {
            const auto e = static_cast<std::size_t>(b.element);
            latest[e] = AmountsOf(b, values);
            if (row.rows == 1) {
                first[e] = latest[e];
                driverInputs[e] = 0.0;
            } else {
                // The drivers of a row are those of the step that ends on it.
                driverInputs[e] += latest[e].driverInputs * (time - previousTime);
            }
        }
    }

    void CloseBalance() {
        // With one row there is nothing to compare, so the balance keeps its NaN defaults.
        if (row.rows < 2) return;
        for (std::size_t e = 0; e < kNumElements; ++e) {
            const double inputs = latest[e].inputTotals - first[e].inputTotals + driverInputs[e];
            const double losses = latest[e].lossTotals - first[e].lossTotals;
            YearBalance& y = row.balance[e];
            // Closure is the change of the pools less net inputs. For example, pools 100→103,
            // input totals 0→10 plus driver inputs 1, and loss totals 0→8 give 3 − (11 − 8) = 0.
            y.closure = (latest[e].pools - first[e].pools) - (inputs - losses);
            y.throughput = std::fabs(inputs) + std::fabs(losses);
        }
    }
};

// The mean of `count` values after `mean` of the first count - 1 and then v. A running mean
// stays within the values' range, where a sum of values near the largest double would overflow.
double RunningMean(double mean, double v, long count) {
    // For count 1 the mean starts at 0 and becomes v. For values 2 and 4 the mean goes 2, then 2 +
    // (4 − 2)/2 = 3.
    const auto n = static_cast<double>(count);
    const double delta = v - mean;
    // The difference is infinite only when v and mean lie far apart near the largest double.
    if (std::isfinite(delta)) return mean + delta / n;
    return mean + (v / n - mean / n);  // v and mean of opposite signs near the largest double
}

}  // namespace

AnnualSummary SummariseOutputFile(const std::string& path) {
    AnnualSummary summary;
    summary.columns = SummaryColumns();
    const std::size_t ncol = summary.columns.size();
    // Column positions are looked up once by symbol, before the file is opened.
    std::vector<int> where(ncol);
    for (std::size_t k = 0; k < ncol; ++k)
        where[k] = OutputColumnOf(summary.columns[k].symbol);
    const int jdayCol = StateColumn(st::Jday);
    const std::size_t fields = kOutputColumns;

    TextFile file;
    file.OpenRead(path);
    if (file.Eof()) Fail("The output file is empty", path, 1);
    file.SkipLine();
    if (file.Eof()) Fail("The output file has no units line", path, 2);
    file.SkipLine();

    std::vector<double> values;
    YearAccumulator year;
    // open tells whether a year is being accumulated. lastTime and lastJday hold the previous
    // row's values, used for the year-break test and for the driver step length.
    bool open = false;
    double lastTime = 0.0;
    double lastJday = 0.0;

    // Copies the running means into the Mean columns, closes the balance and appends the year. It
    // returns at once when no year is open, so a file with no data rows yields no years.
    auto finish = [&]() {
        if (!open) return;
        for (std::size_t k = 0; k < ncol; ++k) {
            if (summary.columns[k].kind == SummaryKind::Mean) year.row.values[k] = year.means[k];
        }
        year.CloseBalance();
        summary.years.push_back(year.row);
        open = false;
    };

    while (!file.Eof()) {
        const long line = file.LineNumber();
        const std::string text = file.ReadLine();
        if (IsBlank(text)) continue;
        ParseRow(text, values, path, line);
        // Each row must hold exactly kOutputColumns numbers; the message gives both counts.
        if (values.size() != fields) {
            Fail("Expected " + std::to_string(fields) + " values in a row, found " +
                     std::to_string(values.size()),
                 path, line);
        }
        const double time = values[0];
        const double jday = values[static_cast<std::size_t>(jdayCol)];
        // The day counter falls back when the model resets its yearly totals; an appended run
        // starts its own times again.
        if (open && (jday < lastJday || time < lastTime)) finish();
        // A new year's from is the time at which its day counter began: a first row at time 400
        // with jday 36 gives from = 400 − 35 = 365.
        if (!open) {
            year.row = AnnualRow{};
            year.row.year = static_cast<int>(summary.years.size()) + 1;
            year.row.from = time - (jday - 1.0);
            year.row.values.assign(ncol, 0.0);
            year.means.assign(ncol, 0.0);
            for (std::size_t k = 0; k < ncol; ++k) {
                if (summary.columns[k].kind == SummaryKind::Maximum) {
                    // Maximum columns start at −infinity, so the first row's value replaces it.
                    year.row.values[k] = -HUGE_VAL;
                }
            }
            open = true;
        }
        year.row.to = time;
        // Incremented before BookBalance and RunningMean, which both rely on rows counting the
        // current row.
        ++year.row.rows;
        // lastTime still holds the previous row's time here. On a year's first row the difference
        // is not used.
        year.BookBalance(values, time, lastTime);
        for (std::size_t k = 0; k < ncol; ++k) {
            const double v = values[static_cast<std::size_t>(where[k])];
            switch (summary.columns[k].kind) {
                case SummaryKind::YearEnd:
                    // Overwritten on every row, so the year's last row wins: these are the
                    // cumulative totals at the year's end.
                    year.row.values[k] = v;
                    break;
                case SummaryKind::Maximum:
                    year.row.values[k] = std::max(year.row.values[k], v);
                    break;
                case SummaryKind::Mean:
                    year.means[k] = RunningMean(year.means[k], v, year.row.rows);
                    break;
            }
        }
        lastTime = time;
        lastJday = jday;
    }
    // Closes the last year, since no fall-back of the day counter ends it.
    finish();
    file.Close();
    return summary;
}

namespace {

// Prints v with a fixed number of decimals. When to_chars reports an error, for example because
// the value's fixed form does not fit in 64 characters, it falls back to FormatGeneral with 6
// digits.
std::string Fixed(double v, int decimals) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
    if (r.ec != std::errc()) return FormatGeneral(v, 6);
    std::string s(buf, r.ptr);
    // Drops the sign of results that round to zero: −0.004 with 2 decimals gives "-0.00", which
    // becomes "0.00".
    if (s.find_first_not_of("-0.") == std::string::npos && s[0] == '-') s.erase(0, 1);
    return s;
}

// The shortest text that reads back as v; JSON has no infinity or NaN, so those are null.
std::string Shortest(double v) {
    if (!std::isfinite(v)) return "null";
    char buf[64];
    // Without a precision, to_chars writes the shortest text that reads back to the same double.
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

// A year's relative closure for the table; "-" when the year has no closure.
std::string RelativeText(const YearBalance& b) {
    const double r = b.Relative();
    return std::isnan(r) ? "-" : FormatGeneral(r, 2);
}

// The short names of the elements in the table's headings and the JSON's keys.
constexpr const char* kBalanceTitles[kNumElements] = {"C closure", "N closure", "W closure"};
constexpr const char* kBalanceKeys[kNumElements] = {"carbon", "nitrogen", "water"};

// Escapes only quotes and backslashes; every other character is copied unchanged.
std::string JsonString(std::string_view s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

}  // namespace

// Builds every cell first so that the column widths are known, then right-aligns them. The three
// balance columns follow the figures.
std::string FormatSummaryTable(const AnnualSummary& summary) {
    // Each column is as wide as its widest cell; the year and time columns lead.
    std::vector<std::vector<std::string>> cells;
    std::vector<std::string> titles = {"Year", "From", "To"};
    std::vector<std::string> units = {"", "day", "day"};
    for (const SummaryColumn& c : summary.columns) {
        titles.push_back(c.title);
        units.push_back(c.units);
    }
    for (const char* title : kBalanceTitles) {
        titles.push_back(title);
        units.push_back("rel.");
    }
    for (const AnnualRow& y : summary.years) {
        std::vector<std::string> row = {std::to_string(y.year), FormatGeneral(y.from, 15),
                                        FormatGeneral(y.to, 15)};
        for (std::size_t k = 0; k < summary.columns.size(); ++k) {
            row.push_back(Fixed(y.values[k], summary.columns[k].decimals));
        }
        for (const YearBalance& b : y.balance)
            row.push_back(RelativeText(b));
        cells.push_back(std::move(row));
    }
    std::vector<std::size_t> width(titles.size());
    for (std::size_t k = 0; k < titles.size(); ++k) {
        // A column is as wide as the widest of its title, units and cells: title "NPP" (3), units
        // "gC/m2/yr" (8) and 6-character cells give 8.
        width[k] = std::max(titles[k].size(), units[k].size());
        for (const auto& row : cells)
            width[k] = std::max(width[k], row[k].size());
    }
    auto line = [&](const std::vector<std::string>& row) {
        std::string out;
        for (std::size_t k = 0; k < row.size(); ++k) {
            if (k > 0) out += "  ";
            // Pads on the left to right-align each cell; columns are separated by two spaces.
            out += std::string(width[k] - row[k].size(), ' ') + row[k];
        }
        return out + "\n";
    };
    std::string out = line(titles) + line(units);
    for (const auto& row : cells)
        out += line(row);
    return out;
}

// Assembled by hand. Shortest writes non-finite numbers as null, so the NaN balances of one-row
// years still give valid JSON.
std::string FormatSummaryJson(const AnnualSummary& summary) {
    std::string out = "{\n  \"columns\": [\n";
    for (std::size_t k = 0; k < summary.columns.size(); ++k) {
        const SummaryColumn& c = summary.columns[k];
        out += "    {\"key\": " + JsonString(c.key) + ", \"title\": " + JsonString(c.title) +
               ", \"units\": " + JsonString(c.units) + ", \"symbol\": " + JsonString(c.symbol) +
               "}";
        out += k + 1 < summary.columns.size() ? ",\n" : "\n";
    }
    out += "  ],\n  \"years\": [";
    for (std::size_t i = 0; i < summary.years.size(); ++i) {
        const AnnualRow& y = summary.years[i];
        // The comma goes before every year except the first, so no trailing comma appears.
        out += i == 0 ? "\n" : ",\n";
        out += "    {\"year\": " + std::to_string(y.year) + ", \"from\": " + Shortest(y.from) +
               ", \"to\": " + Shortest(y.to) + ", \"rows\": " + std::to_string(y.rows);
        for (std::size_t k = 0; k < summary.columns.size(); ++k) {
            out += ", " + JsonString(summary.columns[k].key) + ": " + Shortest(y.values[k]);
        }
        out += ", \"balance\": {";
        for (std::size_t e = 0; e < kNumElements; ++e) {
            const YearBalance& b = y.balance[e];
            out += std::string(e > 0 ? ", " : "") + JsonString(kBalanceKeys[e]) +
                   ": {\"closure\": " + Shortest(b.closure) +
                   ", \"throughput\": " + Shortest(b.throughput) +
                   ", \"relative\": " + Shortest(b.Relative()) + "}";
        }
        out += "}}";
    }
    // With no years the array closes on the same line, as [].
    out += summary.years.empty() ? "]\n}\n" : "\n  ]\n}\n";
    return out;
}

}  // namespace tesmo
