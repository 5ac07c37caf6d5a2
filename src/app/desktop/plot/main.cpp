// tesmo-plot: a PNG picture of series of an output file, drawn offscreen by the desktop
// program's chart, one panel per series.
//
//   tesmo-plot OUTPUT.out PICTURE.png [SERIES NAME ...]
//
// Without names it draws leaf area, daily NPP and total soil carbon. Names are the column names
// of the output file (its first header line), e.g. "C: foliar".
#include <QApplication>
#include <cstdio>
#include <exception>

#include "ui/desktopsession.h"
#include "ui/outputpicture.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: tesmo-plot OUTPUT.out PICTURE.png [SERIES NAME ...]\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    std::vector<std::string> series;
    for (int i = 3; i < argc; ++i)
        series.emplace_back(argv[i]);
    if (series.empty()) series = tesmo::OverviewSeries();
    try {
        tesmo::SaveSeriesPicture(tesmo::TheCatalogue(), argv[1], series, argv[2]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tesmo-plot: %s\n", e.what());
        return 1;
    }
    std::printf("%s\n", argv[2]);
    return 0;
}
