// tesmo-plot: PNG pictures drawn offscreen by the desktop program's chart.
//
//   tesmo-plot OUTPUT.out PICTURE.png [SERIES NAME ...]
//       Series of an output file, one panel per series. Without names it draws leaf area,
//       daily NPP and total soil carbon. Names are the column names of the output file (its
//       first header line), e.g. "C: foliar".
//   tesmo-plot --pairs PAIRS.csv PICTURE.png [--origin YYYY-MM-DD] [--title TEXT]
//       A model-data comparison as `tesmo-cli compare --pairs` writes it: one panel per
//       quantity, the model as a line and the observations as points, against dates when the
//       date of day 1 is given. `tesmo-cli compare --plot` runs this.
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
#include "ui/barchartpicture.h"
#include "ui/comparisonpicture.h"
#include "ui/outputpicture.h"

namespace {

constexpr const char* kUsage =
    "usage: tesmo-plot OUTPUT.out PICTURE.png [SERIES NAME ...]\n"
    "       tesmo-plot --pairs PAIRS.csv PICTURE.png [--origin YYYY-MM-DD] [--title TEXT]\n"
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
        } else {
            std::fputs(kUsage, stderr);
            return 2;
        }
    }
    const tesmo::Comparison comparison =
        tesmo::ParseComparisonPairs(tesmo::ReadWholeFile(pairs), pairs);
    tesmo::SaveComparisonPicture(comparison, origin, title, png);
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
        if (std::strcmp(argv[1], "--pairs") == 0 || std::strcmp(argv[1], "--bars") == 0) {
            const int status = argv[1][2] == 'p' ? DrawPairs(argc, argv) : DrawBars(argc, argv);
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
