// Observations over the output chart: an observation file loaded from the chart menu, whose
// quantities are drawn as points on the panel and axes of the charted series of the same
// symbol. They are kept by the display, not by a run, so they stay over new runs and "Update
// Chart" until removed or replaced.
#include <QFileInfo>
#include <QLabel>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>

#include "sitedata/observationfile.h"
#include "sitedata/observedquantity.h"
#include "ui/chartdates.h"
#include "ui/desktopapp.h"
#include "ui/display.h"
#include "ui/serieslist.h"

namespace tesmo {

namespace {

const char* const kReplaceOrRemove =
    "The chart shows the observations of %1.\n\n"
    "Yes: load another file in their place.\n"
    "No: remove them from the chart.\n"
    "Cancel: keep them.";

bool SameSymbol(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// The quantities of a file, each once, in the order first observed.
std::vector<std::string> Variables(const ObservationSet& set) {
    std::vector<std::string> names;
    for (const Observation& o : set.points)
        if (std::find(names.begin(), names.end(), o.variable) == names.end())
            names.push_back(o.variable);
    return names;
}

FileDialogRequest DlgOpenObservations(const std::string& initialDir) {
    FileDialogRequest d;
    d.title = "Open Observations";
    d.defaultExt = "csv";
    d.filter = "Observation files (*.csv)|*.csv|All files|*.*";
    d.fileMustExist = true;
    d.initialDir = initialDir;
    return d;
}

}  // namespace

void TFmDisplayData::MIObservationsClick() {
    if (observations_) {
        const QString file = QFileInfo(QString::fromStdString(observations_->file)).fileName();
        const MsgResult answer = app_.Messages().ShowMessage(
            MsgKind::Confirmation, QString::fromLatin1(kReplaceOrRemove).arg(file).toStdString(),
            MsgButtons::YesNoCancel);
        if (answer == MsgResult::Cancel) return;
        if (answer == MsgResult::No) {
            SetObservations(nullptr);
            return;
        }
    }
    const std::string& drivers = app_.session().DriverFileName;
    const std::string dir =
        drivers.empty() ? std::string() : std::filesystem::path(drivers).parent_path().string();
    const std::optional<std::string> path = app_.Messages().OpenFileName(DlgOpenObservations(dir));
    if (!path) return;
    ObservationSet set;
    try {
        set = ReadObservationFile(*path, ObservationFormat::Auto, SiteCalendarOf(drivers));
    } catch (const EObservationsNeedCalendar& e) {
        throw Exception(e.Message() +
                        ": a site description (NAME.site.json beside the driver file, with its "
                        "origin date) gives it");
    }
    // A file that cannot be read leaves the observations shown before as they were.
    SetObservations(std::make_shared<const ObservationSet>(std::move(set)));
}

void TFmDisplayData::SetObservations(std::shared_ptr<const ObservationSet> observations) {
    observations_ = std::move(observations);
    if (observations_) {
        QStringList names;
        for (const std::string& v : Variables(*observations_))
            names.append(QString::fromStdString(v));
        const QString file = QFileInfo(QString::fromStdString(observations_->file)).fileName();
        LbObservations->setText(
            QStringLiteral("Observed: %1 (%2)").arg(names.join(QStringLiteral(", ")), file));
        LbObservations->setToolTip(QStringLiteral("%1 observations from %2")
                                       .arg(observations_->points.size())
                                       .arg(QString::fromStdString(observations_->file)));
    }
    LbObservations->setVisible(observations_ != nullptr);
    RedrawChart();
}

void TFmDisplayData::DrawObservations(int xcol) {
    if (!observations_ || xcol < 0 || table_.RowCount() == 0) return;
    // An observation of day d is paired with the row at time d + 1 (the end of that day's
    // step), as the comparison and the calibration pair them, and drawn at that row's x.
    const int rows = table_.RowCount();
    std::vector<double> times(static_cast<std::size_t>(rows));
    for (int p = 0; p < rows; ++p)
        times[static_cast<std::size_t>(p)] = table_.Value(p, 0);
    if (!std::is_sorted(times.begin(), times.end())) return;

    const ValueType type = PlotAs();
    QVector<double> keys;
    QVector<double> values;
    for (std::size_t k = 0; k < DependentColumns.size(); ++k) {
        const int col = DependentColumns[k];
        if (col < 0 || col >= table_.ColumnCount()) continue;
        const std::string symbol = ColumnSymbol(table_, col).toStdString();
        if (symbol.empty()) continue;
        // The same view of the values as the model's series: as they are, or against the
        // model's first value.
        const double y0 = table_.Value(0, col);
        keys.clear();
        values.clear();
        for (const Observation& o : observations_->points) {
            if (!SameSymbol(o.variable, symbol)) continue;
            const std::optional<std::size_t> row = FindRow(times, o.day + 1);
            if (!row) continue;
            double shown = o.value;
            if (type == RelativeChange) shown = y0 == 0.0 ? NAN : o.value / y0;
            if (type == CumulativeChange) shown = o.value - y0;
            if (!std::isfinite(shown)) continue;
            keys.append(table_.Value(static_cast<int>(*row), xcol));
            values.append(shown);
        }
        if (keys.isEmpty()) continue;
        const int r = static_cast<int>(k) + 1;
        QCPGraph* points = ChOutput->ObservedSeries(r);
        points->setData(keys, values, std::is_sorted(keys.cbegin(), keys.cend()));
        points->setName(QString::fromStdString(symbol) + QStringLiteral(" observed"));
        ChOutput->SetObservedActive(r, true);
    }
}

}  // namespace tesmo
