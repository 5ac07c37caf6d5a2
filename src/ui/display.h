// The output display: one output file as a chart of up to ten series against a chosen
// independent series (with the previous run's lines under them when asked), as a table of every
// column, or as its annual summary. A modal window, opened maximised from the main window's
// output menu and after a run; the axis dialog and the series chooser work on it.
//
// The chart is drawn by RedrawChart from the table, always after the table is (re)loaded; what
// else goes on the chart (an overlay of observations, say) belongs in a step of RedrawChart
// after the series are set and before the axes are scaled, with its controls in PnOptions.
#pragma once

#include <QDialog>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "sitedata/observations.h"
#include "ui/outputchart.h"
#include "ui/outputdisplay.h"
#include "ui/outputtable.h"

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QTableWidget;
class QLabel;
class QListWidget;
class QMenu;
class QMenuBar;
class QPushButton;
class QRadioButton;
class QTableView;

namespace tesmo {

class DesktopApp;
class OutputTableModel;
class TCalibratePanel;

class TFmDisplayData : public QDialog, public IOutputDisplay {
    Q_OBJECT

  public:
    static constexpr int kMaxSeries = 10;
    // "Plot as": the values, their ratio to the first value, their difference from it.
    enum ValueType { ActualValues = 0, RelativeChange = 1, CumulativeChange = 2 };

    // FormCreate: the table's header, the series list and the defaults.
    explicit TFmDisplayData(DesktopApp& app);
    ~TFmDisplayData() override;

    // --- what the main window and a run use --------------------------------------------
    QWidget* Window() override { return this; }
    void SetOutputFileName(const std::string& fileName) override { OutputFileName = fileName; }
    void SetNeedsReload(bool needsReload) override { NeedsReload = needsReload; }
    bool ShowAfterRun() const override { return showAfterRun_; }
    void SetShowAfterRun(bool show) override { showAfterRun_ = show; }
    void ShowModal(bool tableMode) override;

    // --- window state ------------------------------------------------------------------
    std::string OutputFileName;
    std::string IndependentSeries = "Time";
    std::vector<std::string> DependentSeries;  // at most kMaxSeries, in list order
    std::vector<int> DependentColumns;         // their table columns
    bool DefiningX = false;  // the series chooser and the axis dialog act on the x axis
    bool TableMode = false;
    bool AnnualMode = false;  // the annual summary is shown (in place of chart and table)
    bool NeedsReload = true;
    std::array<bool, 4> SlotAssigned{};  // calibration slots

    // Run after "Update Chart" has redrawn the chart; the calibration panel refreshes its
    // fields here.
    std::function<void()> AfterUpdateChart;

    // --- used by the axis dialog, the series chooser and the calibration panel ------------
    void FillListBox(QListWidget* list) const;
    std::string GetIndependentSeries() const { return IndependentSeries; }
    void SetIndependentSeries(const std::string& name) { IndependentSeries = name; }
    void ClearSeriesSelection(QListWidget* list);
    // Columns of a list: one per 200 pixels of the width it has, at least one. Returns them.
    int FitListColumns(QListWidget* list);
    void ScaleAxis(ChartAxis axis, bool automatic, double min = 0.0, double max = 0.0,
                   double increment = 0.0);
    void SetAxisLogarithmic(ChartAxis axis, bool on);
    // Reads OutputFileName into the table and redraws the chart from it. When the same file
    // was loaded before (a new run into it), the rows loaded before become the previous run's.
    // A read error goes on to the caller, after the rows read before it are in the table and
    // on the chart.
    void LoadOutputTable();
    // The previous run's rows of the file now loaded (no rows when there is none).
    const OutputTable& PreviousTable() const { return previous_; }
    // The annual summary of OutputFileName into TbAnnual; a read error goes on to the caller.
    void LoadAnnualSummary();
    // Shows the chart, the table or the annual summary.
    void ShowView(bool tableMode, bool annualMode);
    void ClearOutputTable();

    // --- chart -----------------------------------------------------------------------------
    void RedrawChart();
    // The last column whose name is `name`, or -1.
    int FindSeriesColumn(const std::string& name) const;
    ValueType PlotAs() const;
    const OutputTable& Table() const { return table_; }
    OutputTableModel* TableModel() const { return tableModel_; }

    // --- observations on the chart (display_observations.cpp) ---------------------------
    // The observation file on the chart, or null. It stays over new runs and "Update Chart"
    // until "Observations..." removes or replaces it.
    std::shared_ptr<const ObservationSet> Observations() const { return observations_; }
    // Puts observations on the chart (null: removes them) and redraws it.
    void SetObservations(std::shared_ptr<const ObservationSet> observations);
    // Loads an observation file, or removes or replaces the one on the chart.
    void MIObservationsClick();

    // --- handlers --------------------------------------------------------------------------
    void FormShow();
    void FormResize();
    void BtnUpdateChartClick();
    void BtnClearSeriesClick();
    void BtnCloseDisplayClick();
    void ChooseSeries(QObject* sender);
    void ScaleClick(QObject* sender);
    void MINewFileClick();
    void MIPrintChartClick();
    void MIExportClick();
    void SearchChanged(const QString& text);

    // --- controls --------------------------------------------------------------------------
    OutputChart* ChOutput = nullptr;
    TCalibratePanel* pnCalibrate = nullptr;  // on the chart, anchored to its bottom right
    QTableView* SgModelOutput = nullptr;
    QWidget* PnBottom = nullptr;
    QWidget* PnBottomLeft = nullptr;
    QWidget* PnBottomRight = nullptr;
    QLabel* LbDirections = nullptr;
    QListWidget* LbxSeries = nullptr;
    QWidget* PnOptions = nullptr;  // above the list: search, previous run, drawing style
    QLineEdit* EdSearch = nullptr;
    QCheckBox* CbPreviousRun = nullptr;
    QCheckBox* CbPanels = nullptr;  // a panel per unit, over one time axis
    QComboBox* CbDrawStyle = nullptr;
    QLabel* LbObservations = nullptr;  // which observations are on the chart
    QTableWidget* TbAnnual = nullptr;
    QGroupBox* RgValueType = nullptr;
    std::array<QRadioButton*, 3> RbValueType{};
    QPushButton* BtnUpdateChart = nullptr;
    QPushButton* BtnClearSeries = nullptr;
    QPushButton* BtnCloseDisplay = nullptr;

    QMenuBar* DisplayMenu = nullptr;
    QMenu* MIWindow = nullptr;
    QAction* MINewFile = nullptr;
    QAction* MIViewChart = nullptr;
    QAction* MIViewTable = nullptr;
    QAction* MIViewAnnual = nullptr;
    QAction* MICloseDisplay = nullptr;
    QMenu* MIChart = nullptr;
    QMenu* MIXAxis = nullptr;
    QAction* MIDefineX = nullptr;
    QAction* MIScaleX = nullptr;
    QMenu* MIYAxis = nullptr;
    QAction* MIDefineY = nullptr;
    QAction* MIScaleY = nullptr;
    QAction* MIUpdateChart = nullptr;
    QAction* MIObservations = nullptr;
    QAction* MIPrintChart = nullptr;
    QAction* MIExport = nullptr;

  protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void BuildControls();
    void BuildMenu();
    void ConnectHandlers();
    void Handle(const std::function<void()>& handler);
    void AddDependentSeries(const std::string& name, int col);
    void LayOutBottomPanel();
    void ExportChartPicture(const std::string& fileName, bool pdf);
    void ExportTable(const std::string& fileName);
    void ExportAnnualSummary(const std::string& fileName);
    void ShowChartTitles(int xcol);
    // Series of different units into panels of their own (when CbPanels is checked).
    void SplitIntoPanels();
    // The observations of each charted series' quantity as points on its panel (after
    // SplitIntoPanels, before the axes are scaled).
    void DrawObservations(int xcol);

    DesktopApp& app_;
    OutputTable table_;
    OutputTable previous_;
    std::shared_ptr<const ObservationSet> observations_;
    std::string loadedFile_;  // the file whose rows table_ holds
    OutputTableModel* tableModel_ = nullptr;
    bool showAfterRun_ = false;
};

// The output display of the application, or null while there is none.
TFmDisplayData* DisplayOf(DesktopApp& app);

}  // namespace tesmo
