// tesmo-plot: PNG pictures drawn offscreen by the desktop program's chart.
//
//   tesmo-plot OUTPUT.out PICTURE.png [SERIES NAME ...]
//       Series of an output file, one panel per series. Without names it draws leaf area,
//       daily NPP and total soil carbon. Names are the column names of the output file (its
//       first header line), e.g. "C: foliar".
//   tesmo-plot --pairs PAIRS.csv PICTURE.png [--origin YYYY-MM-DD] [--title TEXT]
//              [--before PAIRS0.csv]
//       A model-data comparison as `tesmo-cli compare --pairs` writes it: one panel per
//       quantity, the model as a line and the observations as points, against dates when the
//       date of day 1 is given. `tesmo-cli compare --plot` runs this. With --before, the
//       model of a second comparison of the same quantities (a calibration's start) is drawn
//       as a grey dashed line: `tesmo-cli calibrate --plot` runs this.
//   tesmo-plot --spinup REPORT.csv PICTURE.png [--title TEXT]
//       A spin-up report as `tesmo-cli spinup --report` writes it: each pool's drift per cycle
//       against its tolerance on a log axis. `tesmo-cli spinup --plot` runs this.
//   tesmo-plot --bars BARS.csv PICTURE.png [--title TEXT] [--ylabel TEXT]
//       Bars of sensitivity indices (parameter,series,value,low,high), one per parameter and
//       series, with their intervals. `tesmo-cli sensitivity` runs this.
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstring>
#include <exception>
#include <optional>
#include <string>

#include "model/catalogue.h"
#include "sitedata/comparison.h"
#include "sitedata/sitedataerror.h"
#include "study/barchart.h"
#include "study/spinupreport.h"
#include "ui/barchartpicture.h"
#include "ui/comparisonpicture.h"
#include "ui/outputpicture.h"
#include "ui/spinuppicture.h"

namespace {

constexpr const char* kUsage =
    "usage: tesmo-plot OUTPUT.out PICTURE.png [SERIES NAME ...]\n"
    "       tesmo-plot --pairs PAIRS.csv PICTURE.png [--origin YYYY-MM-DD] [--title TEXT]\n"
    "                  [--before PAIRS0.csv]\n"
    "       tesmo-plot --spinup REPORT.csv PICTURE.png [--title TEXT]\n"
    "       tesmo-plot --bars BARS.csv PICTURE.png [--title TEXT] [--ylabel TEXT]\n";

int DrawPairs(int argc, char** argv) {
    if (argc < 4) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const std::string pairs = argv[2];
    const std::string png = argv[3];
    std::optional<tesmo::CivilDate> origin;
    std::string title = pairs;
    std::string beforePairs;
    for (int i = 4; i < argc; i += 2) {
        if (i + 1 >= argc) {
            std::fputs(kUsage, stderr);
            return 2;
        }
        if (std::strcmp(argv[i], "--origin") == 0) {
            origin = tesmo::ParseIsoDate(argv[i + 1]);
            if (!origin) {
                std::fprintf(stderr, "tesmo-plot: --origin: '%s' is not a date YYYY-MM-DD\n",
                             argv[i + 1]);
                return 2;
            }
        } else if (std::strcmp(argv[i], "--title") == 0) {
            title = argv[i + 1];
        } else if (std::strcmp(argv[i], "--before") == 0) {
            beforePairs = argv[i + 1];
        } else {
            std::fputs(kUsage, stderr);
            return 2;
        }
    }
    const tesmo::Comparison comparison =
        tesmo::ParseComparisonPairs(tesmo::ReadWholeFile(pairs), pairs);
    if (beforePairs.empty()) {
        tesmo::SaveComparisonPicture(comparison, origin, title, png);
    } else {
        const tesmo::Comparison before =
            tesmo::ParseComparisonPairs(tesmo::ReadWholeFile(beforePairs), beforePairs);
        tesmo::SaveComparisonPicture(comparison, origin, title, png, QSize(1100, 300), &before);
    }
    return 0;
}

int DrawSpinup(int argc, char** argv) {
    if (argc != 4 && !(argc == 6 && std::strcmp(argv[4], "--title") == 0)) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const std::string report = argv[2];
    const std::string title = argc == 6 ? argv[5] : report;
    const tesmo::SpinupReportData data =
        tesmo::ParseSpinupReport(tesmo::ReadWholeFile(report), report);
    std::vector<tesmo::DriftSeries> pools;
    for (const tesmo::SpinupReportPool& p : data.pools)
        pools.push_back({p.symbol, p.driftShares});
    tesmo::SaveSpinupPicture(data.years, pools, data.humusSetYears,
                             title + (data.converged ? " (converged)" : " (not converged)"),
                             argv[3]);
    return 0;
}

int DrawBars(int argc, char** argv) {
    if (argc < 4 || argc % 2 != 0) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const std::string bars = argv[2];
    std::string title = bars;
    std::string valueLabel;
    for (int i = 4; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--title") == 0) {
            title = argv[i + 1];
        } else if (std::strcmp(argv[i], "--ylabel") == 0) {
            valueLabel = argv[i + 1];
        } else {
            std::fputs(kUsage, stderr);
            return 2;
        }
    }
    const tesmo::BarChart chart = tesmo::ParseBarsCsv(tesmo::ReadWholeFile(bars), bars);
    tesmo::SaveBarChartPicture(chart, title, valueLabel, argv[3]);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt wants a private runtime folder even offscreen; give it one rather than a warning.
    QTemporaryDir runtime;
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR") && runtime.isValid()) {
        QFile::setPermissions(runtime.path(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    }
    QApplication application(argc, argv);
    try {
        const std::string mode = argv[1];
        if (mode == "--pairs" || mode == "--spinup" || mode == "--bars") {
            const int status = mode == "--pairs"    ? DrawPairs(argc, argv)
                               : mode == "--spinup" ? DrawSpinup(argc, argv)
                                                    : DrawBars(argc, argv);
            if (status == 0) std::printf("%s\n", argv[3]);
            return status;
        }
        std::vector<std::string> series;
        for (int i = 3; i < argc; ++i)
            series.emplace_back(argv[i]);
        if (series.empty()) series = tesmo::OverviewSeries();
        tesmo::SaveSeriesPicture(tesmo::TheCatalogue(), argv[1], series, argv[2]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tesmo-plot: %s\n", e.what());
        return 1;
    }
    std::printf("%s\n", argv[2]);
    return 0;
}
