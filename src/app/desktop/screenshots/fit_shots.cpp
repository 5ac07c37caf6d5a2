// Observations on the output chart and the calibration panel's fit, on a year of the example
// site: the observed leaf area index is a twin made by the model with the example's foliage
// density and a deterministic scatter of a few per cent; the fit starts from another density.
#include <QCoreApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QThread>
#include <cmath>
#include <cstdio>
#include <fstream>

#include "fileio/numtext.h"
#include "model/catalogue_index.h"
#include "screenshots/shots.h"
#include "sitedata/observationfile.h"
#include "ui/calibrate.h"
#include "ui/chartdates.h"
#include "ui/desktopapp.h"
#include "ui/display.h"
#include "ui/errorhandler.h"
#include "ui/fitdialog.h"
#include "ui/mainform.h"
#include "ui/paramlist.h"

namespace tesmo {

namespace {

constexpr const char* kLai = "Leaf Area Index";

// A year of the example site on the chart, leaf area index and photosynthesis charted, mF in
// slot 1, and the leaf area index of every fifth day as observations.
TFmDisplayData& ChartWithObservations(DesktopApp& app) {
    // Static, so the run's output and the observation file last for the whole program, and each
    // call writes into the same folder.
    static QTemporaryDir folder;
    TMainForm& main = *app.MainForm;
    TFmDisplayData& display = *DisplayOf(app);
    // Any failure in this setup is printed, and the display is shown anyway in whatever state it
    // reached.
    try {
        main.ParamBox->setText(QStringLiteral("examples/newyork.par"));
        main.ChooseParamFile(main.ParamBox);
        main.DriverBox->setText(QStringLiteral("examples/newyork.drr"));
        main.ChooseDriver(main.DriverBox);
        main.OutputBox->setText(folder.filePath(QStringLiteral("fit.out")));
        main.ChooseOutputFile(main.OutputBox);
        main.MEStopTime->setText(QStringLiteral("366"));
        // Marks the field as edited, as typing would, before its exit handler is called.
        main.MEStopTime->setModified(true);
        main.MEStopTimeExit();
        main.BtnRunClick();
        display.TableMode = false;
        display.resize(1100, 760);
        display.FormShow();
        for (const char* name : {kLai, "Photosynthesis: daily"}) {
            const auto items =
                display.LbxSeries->findItems(QString::fromLatin1(name), Qt::MatchExactly);
            if (!items.isEmpty()) items.first()->setSelected(true);
        }
        display.BtnUpdateChartClick();

        const OutputTable& table = display.Table();
        const int col = display.FindSeriesColumn(kLai);
        const std::string obs = folder.filePath(QStringLiteral("lai.csv")).toStdString();
        std::ofstream file(obs, std::ios::binary);
        file << "time,LAI\n";
        // Every fifth output row, starting at row 1: rows 1, 6, 11 and so on.
        for (int r = 1; r < table.RowCount(); r += 5) {
            // The scatter stays within 1 ± 0.06 and is the same on every run. For r=1 it is 1 +
            // 0.04·0.992 + 0.02·0.554 ≈ 1.051.
            const double scatter = 1.0 + 0.04 * std::sin(1.7 * r) + 0.02 * std::cos(5.3 * r);
            file << static_cast<int>(table.Value(r, 0)) - 1 << ','
                 << FormatGeneral(table.Value(r, col) * scatter) << '\n';
        }
        // Closing flushes the file before ReadObservationFile reads it back.
        file.close();
        // The driver file's calendar is passed so the reader can place the observation times on
        // the site's dates.
        display.SetObservations(std::make_shared<const ObservationSet>(ReadObservationFile(
            obs, ObservationFormat::Auto, SiteCalendarOf(app.session().DriverFileName))));

        TFmParamList& chooser = *ParamListOf(app);
        chooser.Slot = 1;
        chooser.SelectIndex(pa::mF - 1);
        chooser.btnSelectClick();
        TCalibratePanel& panel = *display.pnCalibrate;
        // With "Parameters" unchecked, foliage density is set from the example's value to 30 and
        // the calibration is run. The fit then has a gap to close towards the density that made
        // the observations.
        panel.cbParams->setChecked(false);
        panel.Field(1)->setText(QStringLiteral("30"));
        panel.Field(1)->setModified(true);
        panel.meParExit(panel.Field(1));
        panel.BtnRunCalibrateClick();
        display.BtnUpdateChartClick();
    } catch (...) {
        std::fprintf(stderr, "screenshots: fit: %s\n",
                     ExceptionText(std::current_exception()).c_str());
    }
    display.show();
    return display;
}

QWidget* Fit(DesktopApp& app, bool run) {
    TFmDisplayData& display = ChartWithObservations(app);
    TFmFit& fit = display.pnCalibrate->FitDialog();
    fit.show();
    // Two starts and at most 300 runs.
    fit.SeStarts->setValue(2);
    fit.SeMaxRuns->setValue(300);
    if (run) {
        // Guarded routes any exception from starting the fit to the application's messages instead
        // of letting it escape.
        Guarded(app.Messages(), [&fit] { fit.BtnStartClick(); });
        // Waits for the fit job, handling events every 5 ms so its updates reach the window. The
        // last processEvents delivers what the final step posted before the picture is taken.
        while (fit.Job().Running()) {
            QCoreApplication::processEvents();
            QThread::msleep(5);
        }
        QCoreApplication::processEvents();
    }
    return &fit;
}

}  // namespace

void AddFitShots(std::vector<Shot>& shots) {
    shots.push_back({"TFmDisplayData-Observations",
                     [](DesktopApp& app) -> QWidget* { return &ChartWithObservations(app); }});
    shots.push_back({"TFmFit", [](DesktopApp& app) { return Fit(app, false); }});
    shots.push_back({"TFmFit-Result", [](DesktopApp& app) { return Fit(app, true); }});
    shots.push_back({"TFmDisplayData-Fitted", [](DesktopApp& app) -> QWidget* {
                         // Runs the fit, then hides its dialog so that only the display, with the
                         // fitted chart, is captured.
                         Fit(app, true)->hide();
                         return DisplayOf(app);
                     }});
}

}  // namespace tesmo
