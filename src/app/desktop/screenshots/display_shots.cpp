// The output display in chart and table mode, the axis dialog and the series chooser, on four
// years of the example site (run here into a scratch folder from examples/, so the pictures
// show a real run; the program is started from the source folder).
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>
#include <cstdio>
#include <exception>

#include "fileio/driverseries.h"
#include "fileio/outputfile.h"
#include "fileio/paramfile.h"
#include "run/runmodel.h"
#include "screenshots/shots.h"
#include "ui/desktopapp.h"
#include "ui/display.h"
#include "ui/scaledlg.h"
#include "ui/seriesform.h"

namespace tesmo {

namespace {

// Written once for all shots; empty when the example site is not there.
const std::string& ExampleOutput() {
    static QTemporaryDir folder;
    static const std::string file = [] {
        const std::string out = folder.filePath(QStringLiteral("newyork.out")).toStdString();
        try {
            const SiteValues site = ReadSiteValues("examples/newyork.par");
            RunSettings runSettings;
            runSettings.StartTime = 1;
            runSettings.StopTime = 1462;
            OutputFileSink sink(out, false);
            RunModel(site, runSettings, *ReadDriverSeries("examples/newyork.drr"), sink)
                .ThrowIfFailed();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "screenshots: no example run: %s\n", e.what());
        }
        return out;
    }();
    return file;
}

// The display with three series of similar size plotted, not yet shown.
TFmDisplayData& PlottedDisplay(DesktopApp& app) {
    TFmDisplayData& display = *DisplayOf(app);
    // The example's site description gives the dates of the time axis.
    app.session().DriverFileName = "examples/newyork.drr";
    display.OutputFileName = ExampleOutput();
    display.TableMode = false;
    display.AnnualMode = false;
    display.resize(1100, 760);
    display.FormShow();
    for (const char* name : {"Leaf Area Index", "NPP: daily", "Temp. Soil mean daily"}) {
        const auto items =
            display.LbxSeries->findItems(QString::fromLatin1(name), Qt::MatchExactly);
        if (!items.isEmpty()) items.first()->setSelected(true);
    }
    display.BtnUpdateChartClick();
    return display;
}

QWidget* Chart(DesktopApp& app) {
    TFmDisplayData& display = PlottedDisplay(app);
    display.show();
    return &display;
}

QWidget* Table(DesktopApp& app) {
    TFmDisplayData& display = *DisplayOf(app);
    display.OutputFileName = ExampleOutput();
    display.TableMode = true;
    display.resize(1100, 760);
    display.show();
    return &display;
}

QWidget* Annual(DesktopApp& app) {
    TFmDisplayData& display = *DisplayOf(app);
    display.OutputFileName = ExampleOutput();
    display.TableMode = false;
    display.AnnualMode = true;
    display.resize(1100, 500);
    display.show();
    return &display;
}

// The list narrowed by a search, the chart as lines and points.
QWidget* Search(DesktopApp& app) {
    TFmDisplayData& display = PlottedDisplay(app);
    display.EdSearch->setText(QStringLiteral("g C m-2 day"));
    display.CbDrawStyle->setCurrentIndex(static_cast<int>(DrawStyle::Both));
    display.ScaleAxis(ChartAxis::X, false, 90, 300);
    display.show();
    return &display;
}

QWidget* AxisDialog(DesktopApp& app) {
    PlottedDisplay(app).DefiningX = false;
    app.DlgScale->show();
    return app.DlgScale.get();
}

QWidget* SeriesChooser(DesktopApp& app, bool x) {
    PlottedDisplay(app).DefiningX = x;
    app.FmSeries->show();
    return app.FmSeries.get();
}

}  // namespace

void AddDisplayShots(std::vector<Shot>& shots) {
    shots.push_back({"TFmDisplayData-Chart", Chart});
    shots.push_back({"TFmDisplayData-Table", Table});
    shots.push_back({"TFmDisplayData-Annual", Annual});
    shots.push_back({"TFmDisplayData-Search", Search});
    shots.push_back({"TDlgScale", AxisDialog});
    shots.push_back({"TFmSeries-X", [](DesktopApp& app) { return SeriesChooser(app, true); }});
    shots.push_back({"TFmSeries-Y", [](DesktopApp& app) { return SeriesChooser(app, false); }});
}

}  // namespace tesmo
