// The chart of the output display: ten series with their own markers and colours (drawn as
// points, lines or both), under each a faded line for the previous run's values, a title, a
// legend, observed points over any series, titled axes with number masks or dates, and the axis
// settings that the axis dialog reads and writes (automatic or fixed range, increment, linear or
// logarithmic).
#pragma once

#include <qcustomplot.h>
#include <QString>
#include <optional>
#include <vector>

#include "sitedata/civildate.h"

class QLocale;

namespace tesmo {

enum class ChartAxis { X, Y };
// How each series is drawn.
enum class DrawStyle { Points = 0, Lines = 1, Both = 2 };

// A number as a display mask shows it: "#,##0.0" (thousands grouped, one decimal) or
// "####0.#####" (up to five decimals, trailing zeros dropped), with the user's separators.
QString FormatFloatMask(double value, const QString& mask, const QLocale& locale);

class OutputChart : public QCustomPlot {
    Q_OBJECT

  public:
    static constexpr int kSeriesCount = 10;
    // The masks of the axis labels.
    static constexpr const char* kBottomMask = "#,##0.0";
    static constexpr const char* kLeftMask = "####0.#####";
    // Width kept free at the right of the chart, below the legend, for a panel of controls
    // that sits on the chart.
    static constexpr int kSideWidth = 125;

    explicit OutputChart(const QString& title, QWidget* parent = nullptr);

    // Series 1 .. kSeriesCount.
    QCPGraph* Series(int i) const { return graphs_[static_cast<std::size_t>(i - 1)]; }
    // The previous run's line under series i; not in the legend, not part of the x range.
    QCPGraph* PreviousSeries(int i) const { return previous_[static_cast<std::size_t>(i - 1)]; }
    // The observations of series i's quantity: points over the series, on its panel and axes;
    // not in the legend until made active.
    QCPGraph* ObservedSeries(int i) const { return observed_[static_cast<std::size_t>(i - 1)]; }
    void SetObservedActive(int i, bool active);
    // Empties every series and every previous-run line and leaves them out of the plot and the
    // legend.
    void ClearSeries();
    void SetDrawStyle(DrawStyle style);
    DrawStyle Style() const { return style_; }
    // With a calendar, the x axis (when linear) is labelled with dates; without, with numbers.
    void SetDates(std::optional<ModelCalendar> calendar);

    // Panels: series i is drawn in panel panelOf[i - 1] (0 is the top, the chart's own axes;
    // 1, 2, ... are stacked below it over the same time axis, each with its own value axis).
    // Call after ClearSeries, which puts every series back into panel 0 alone.
    void SetPanels(const std::vector<int>& panelOf);
    int PanelCount() const { return 1 + static_cast<int>(panels_.size()); }
    // The value axis of a panel (0 is yAxis).
    QCPAxis* PanelValueAxis(int panel) const;
    bool ShowsDates() const { return dates_.has_value() && !x_.logarithmic; }
    // An active series is drawn and listed in the legend.
    void SetSeriesActive(int i, bool active);
    bool SeriesActive(int i) const;

    QCPTextElement* Title() const { return title_; }
    QCPAxis* Axis(ChartAxis axis) const { return axis == ChartAxis::X ? xAxis : yAxis; }

    // Not automatic: the range becomes min .. max and `increment` the step between labels
    // (0 lets the chart choose). Automatic, x axis: the axis follows the points plotted.
    // Automatic, y axis: the range runs from the smaller of 0 and the smallest plotted value
    // to the largest; the axis itself stays fixed to that range.
    void ScaleAxis(ChartAxis axis, bool automatic, double min = 0.0, double max = 0.0,
                   double increment = 0.0);
    void SetAxisLogarithmic(ChartAxis axis, bool on);
    bool AxisLogarithmic(ChartAxis axis) const;
    bool AxisAutomatic(ChartAxis axis) const;
    double AxisIncrement(ChartAxis axis) const;
    // For an automatic x axis: its range from the points now plotted.
    void RecomputeAutomaticRange();

    // The chart drawn at the given size (its present size when 0), for pictures and printing.
    QPixmap Picture(int width = 0, int height = 0);

  private:
    struct AxisState {
        bool automatic = false;
        double increment = 0.0;
        bool logarithmic = false;
    };
    AxisState& State(ChartAxis axis) { return axis == ChartAxis::X ? x_ : y_; }
    const AxisState& State(ChartAxis axis) const { return axis == ChartAxis::X ? x_ : y_; }
    void ApplyTicker(ChartAxis axis);
    void ScaleValueAxisToPoints();
    void ScalePanelToPoints(QCPAxis* axis);

    std::array<QCPGraph*, kSeriesCount> graphs_{};
    std::array<QCPGraph*, kSeriesCount> previous_{};
    std::array<QCPGraph*, kSeriesCount> observed_{};
    std::vector<QCPAxisRect*> panels_;  // below the top one
    QCPLayoutGrid* body_ = nullptr;
    DrawStyle style_ = DrawStyle::Points;
    std::optional<ModelCalendar> dates_;
    QCPTextElement* title_ = nullptr;
    AxisState x_{true, 0.0, false};
    AxisState y_{false, 0.0, false};
};

}  // namespace tesmo
