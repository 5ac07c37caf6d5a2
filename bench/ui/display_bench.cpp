// The output display on a 100-year daily output (36,500 rows of 227 columns, about 215 MB of
// text, written once into a scratch folder before the clock runs): loading the table, with the
// memory it adds, "Update Chart" with ten series on a shown, maximised-size window, the redraw
// after a run with the previous run's lines, and a keystroke in the series search.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>

#include "fileio/outputfile.h"
#include "ui/desktopapp.h"
#include "ui/desktopsession.h"
#include "ui/display.h"
#include "ui/uimessages.h"

namespace {

using namespace tesmo;

constexpr int kRows = 36500;

class QuietMessages : public IUiMessages {
  public:
    MsgResult ShowMessage(MsgKind, const std::string&, MsgButtons) override {
        return MsgResult::Ok;
    }
    std::optional<std::string> OpenFileName(const FileDialogRequest&) override { return {}; }
    std::optional<std::string> SaveFileName(const FileDialogRequest&) override { return {}; }
    std::optional<std::string> InputBox(const std::string&, const std::string&,
                                        const std::string&) override {
        return {};
    }
};

class ScratchFile {
  public:
    ScratchFile() {
        std::random_device rd;
        folder_ = std::filesystem::temp_directory_path() /
                  ("tesmo-display-bench-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(folder_);
        path_ = (folder_ / "century.out").string();
        Write();
    }
    ~ScratchFile() {
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }
    const std::string& Path() const { return path_; }

  private:
    // Seasonal values of every magnitude and sign, as a run produces them.
    void Write() {
        DesktopSession m;
        const int ns = m.ModelDef.NumStates;
        const int np = m.ModelDef.NumProcesses;
        OutputFileSink sink(path_, false);
        sink.Begin(OutputColumns());
        for (int day = 1; day <= kRows; ++day) {
            const double season = std::sin(day * 0.0172);
            for (int i = 1; i <= m.ModelDef.NumDrivers; ++i)
                m.drive[i].value = season * 20 + i;
            for (int i = 1; i <= ns; ++i)
                m.stat[i].value = std::exp(std::fmod(day * 0.001 + i, 30.0) - 10) + season;
            for (int i = ns + 1; i <= np; ++i)
                m.proc[i].value = -std::cos(day * 0.3 + i) * std::pow(10.0, i % 9 - 4);
            sink.Row(day, m.drive, m.stat, m.proc);
        }
        sink.End();
    }

    std::filesystem::path folder_;
    std::string path_;
};

const ScratchFile& Century() {
    static ScratchFile file;
    return file;
}

// Made in main() and gone before the application object: windows must not outlive it.
std::unique_ptr<DesktopApp> theApp;

DesktopApp& App() {
    if (!theApp) theApp = std::make_unique<DesktopApp>(std::make_unique<QuietMessages>());
    return *theApp;
}

TFmDisplayData& Display() {
    DesktopApp& app = App();
    if (!DisplayOf(app)) app.FmDisplayData = std::make_unique<TFmDisplayData>(app);
    return *DisplayOf(app);
}

double ResidentMB() {
    std::ifstream statm("/proc/self/statm");
    long size = 0;
    long resident = 0;
    statm >> size >> resident;
    return resident * double(sysconf(_SC_PAGESIZE)) / 1e6;
}

double PeakResidentMB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1e3;  // kB
    }
    return 0.0;
}

void ResetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

void BM_LoadOutputTable(benchmark::State& state) {
    TFmDisplayData& d = Display();
    d.OutputFileName = Century().Path();
    double added = 0.0;
    double peakAdded = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        d.ClearOutputTable();
        const double before = ResidentMB();
        ResetPeak();
        state.ResumeTiming();
        d.LoadOutputTable();
        state.PauseTiming();
        added = ResidentMB() - before;
        peakAdded = PeakResidentMB() - before;
        state.ResumeTiming();
    }
    if (d.Table().RowCount() != kRows) state.SkipWithError("wrong number of rows");
    state.counters["rows"] = d.Table().RowCount();
    state.counters["added_MB"] = added;
    state.counters["peak_added_MB"] = peakAdded;
}
BENCHMARK(BM_LoadOutputTable)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_UpdateChartTenSeries(benchmark::State& state) {
    TFmDisplayData& d = Display();
    if (d.Table().RowCount() != kRows) {
        d.OutputFileName = Century().Path();
        d.LoadOutputTable();
    }
    d.resize(1600, 1000);
    d.show();
    d.LbxSeries->clearSelection();
    // States and processes of every kind.
    for (int i = 0; i < 10; ++i)
        d.LbxSeries->item(5 + i * 21)->setSelected(true);
    for (auto _ : state) {
        d.BtnUpdateChartClick();
        QCoreApplication::processEvents();  // the repaint on the screen
    }
    int points = 0;
    for (int s = 1; s <= 10; ++s)
        points += d.ChOutput->Series(s)->dataCount();
    if (points != 10 * kRows) state.SkipWithError("not every point plotted");
    state.counters["points"] = points;
    d.hide();
}
BENCHMARK(BM_UpdateChartTenSeries)->Unit(benchmark::kMillisecond)->Iterations(5);

// The redraw that follows a run: ten series as lines with the previous run's ten faded lines
// under them (the file loaded twice, so that the first load is the previous run).
void BM_RedrawWithPreviousRun(benchmark::State& state) {
    TFmDisplayData& d = Display();
    d.OutputFileName = Century().Path();
    if (d.PreviousTable().RowCount() != kRows) {
        d.LoadOutputTable();
        d.LoadOutputTable();
    }
    d.resize(1600, 1000);
    d.show();
    d.CbPreviousRun->setChecked(true);
    d.CbDrawStyle->setCurrentIndex(static_cast<int>(DrawStyle::Lines));
    d.LbxSeries->clearSelection();
    for (int i = 0; i < 10; ++i)
        d.LbxSeries->item(5 + i * 21)->setSelected(true);
    for (auto _ : state) {
        d.RedrawChart();
        QCoreApplication::processEvents();
    }
    int points = 0;
    for (int s = 1; s <= 10; ++s)
        points += d.ChOutput->Series(s)->dataCount() + d.ChOutput->PreviousSeries(s)->dataCount();
    if (points != 20 * kRows) state.SkipWithError("not every point plotted");
    state.counters["points"] = points;
    d.CbPreviousRun->setChecked(false);
    d.hide();
}
BENCHMARK(BM_RedrawWithPreviousRun)->Unit(benchmark::kMillisecond)->Iterations(5);

// One keystroke in the series search: the list filtered and laid out again.
void BM_SeriesSearchKeystroke(benchmark::State& state) {
    TFmDisplayData& d = Display();
    d.resize(1600, 1000);
    d.show();
    const QString typed = QStringLiteral("g C m-2 day");
    int n = 0;
    for (auto _ : state) {
        d.EdSearch->setText(typed.left(n % typed.size() + 1));
        QCoreApplication::processEvents();
        ++n;
    }
    d.EdSearch->clear();
    d.hide();
}
BENCHMARK(BM_SeriesSearchKeystroke)->Unit(benchmark::kMillisecond)->Iterations(22);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    Century();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    theApp.reset();
    return 0;
}
