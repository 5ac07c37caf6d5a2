/*
 * Builds a QCustomPlot chart from a title row, a body grid that holds the plot, and a side column
 * with the legend above a reserved strip. Each of the ten series has three graphs, created in
 * drawing order: the faded previous-run line, the current markers and the observed points.
 * SetPanels stacks extra axis rects below the top one; they share its left margin, follow its time
 * range and ticker, and take chosen series' graphs, while ClearSeries moves every graph back to
 * the top axes and removes the panels. The x_ and y_ states hold the automatic, increment and
 * logarithmic settings, and ApplyTicker turns them, along with any calendar, into the tick labels.
 * FormatFloatMask turns a number mask into locale text for the tickers.
 */
#include "ui/outputchart.h"

#include <QLocale>
#include <algorithm>
#include <cmath>
#include <limits>

#include "ui/chartdates.h"

namespace tesmo {

namespace {

// The marker shape, fill and outline of one series. The previous-run line uses the outline colour,
// faded.
struct SeriesLook {
    QCPScatterStyle::ScatterShape shape;
    QColor fill;
    QColor outline;
};

// Series 1 .. 10.
const SeriesLook kLooks[OutputChart::kSeriesCount] = {
    {QCPScatterStyle::ssSquare, QColor(255, 0, 0), QColor(255, 0, 0)},
    {QCPScatterStyle::ssCircle, QColor(0, 128, 0), QColor(0, 128, 0)},
    {QCPScatterStyle::ssTriangle, QColor(0, 128, 192), QColor(0, 128, 192)},
    {QCPScatterStyle::ssCross, QColor(0, 0, 255), QColor(0, 0, 255)},
    {QCPScatterStyle::ssTriangleInverted, QColor(128, 0, 64), QColor(128, 0, 64)},
    {QCPScatterStyle::ssTriangle, QColor(128, 255, 128), QColor(128, 255, 128)},
    {QCPScatterStyle::ssCircle, QColor(128, 255, 255), QColor(128, 255, 255)},
    {QCPScatterStyle::ssDiamond, QColor(128, 128, 0), QColor(128, 0, 64)},
    {QCPScatterStyle::ssSquare, QColor(255, 128, 0), QColor(255, 128, 0)},
    {QCPScatterStyle::ssTriangleInverted, QColor(128, 0, 64), QColor(64, 128, 128)},
};

// A marker reaches 2 pixels to each side of its point.
constexpr double kMarkerSize = 5.0;

// What a display mask asks for: thousands grouping, and the fewest and most decimals.
struct MaskParts {
    bool grouped = false;
    int minDecimals = 0;
    int maxDecimals = 0;
};

// Grouping comes only from a comma before the point. After the point, '0' counts as a required
// decimal and '#' as an optional one, and other characters are ignored. "#,##0.0" gives grouped, 1
// and 1; "####0.#####" gives ungrouped, 0 and 5.
MaskParts ParseMask(const QString& mask) {
    MaskParts parts;
    const qsizetype point = mask.indexOf(QLatin1Char('.'));
    const QString whole = point < 0 ? mask : mask.left(point);
    parts.grouped = whole.contains(QLatin1Char(','));
    if (point >= 0) {
        for (QChar c : mask.mid(point + 1)) {
            if (c == QLatin1Char('0')) {
                ++parts.minDecimals;
                ++parts.maxDecimals;
            } else if (c == QLatin1Char('#')) {
                ++parts.maxDecimals;
            }
        }
    }
    return parts;
}

// Labels by a display mask; a fixed increment, when set, is the step between labels.
class MaskTicker : public QCPAxisTicker {
  public:
    // An increment of 0 or less leaves the step to the base ticker.
    explicit MaskTicker(QString mask, double increment)
        : mask_(std::move(mask)), increment_(increment) {}

  protected:
    QString getTickLabel(double tick, const QLocale& locale, QChar, int) override {
        return FormatFloatMask(tick, mask_, locale);
    }
    double getTickStep(const QCPRange& range) override {
        // Thousands of labels would be drawn for a step far below the range.
        if (increment_ > 0 && range.size() / increment_ <= 1000) return increment_;
        return QCPAxisTicker::getTickStep(range);
    }

  private:
    QString mask_;
    double increment_;
};

// Keeps the base class's logarithmic tick positions and replaces only the label text.
class MaskLogTicker : public QCPAxisTickerLog {
  public:
    explicit MaskLogTicker(QString mask) : mask_(std::move(mask)) {}

  protected:
    QString getTickLabel(double tick, const QLocale& locale, QChar, int) override {
        return FormatFloatMask(tick, mask_, locale);
    }

  private:
    QString mask_;
};

}  // namespace

// Formats with the most decimals, then drops trailing zeros down to the fewest, and drops the
// point too when no decimals remain. With "####0.#####", 2.5 gives "2.50000" and then "2.5"; 3
// gives "3.00000", then "3.", then "3".
QString FormatFloatMask(double value, const QString& mask, const QLocale& locale) {
    const MaskParts parts = ParseMask(mask);
    QLocale shown = locale;
    shown.setNumberOptions(parts.grouped ? QLocale::DefaultNumberOptions
                                         : QLocale::OmitGroupSeparator);
    // The decimal point and group separator are the locale's; the mask chooses only whether
    // grouping is shown.
    QString text = shown.toString(value, 'f', parts.maxDecimals);
    if (parts.maxDecimals > parts.minDecimals) {
        const QString point = shown.decimalPoint();
        const qsizetype at = text.lastIndexOf(point);
        if (at >= 0) {
            qsizetype end = text.size();
            const qsizetype keep = at + point.size() + parts.minDecimals;
            while (end > keep && text[end - 1] == QLatin1Char('0'))
                --end;
            if (end == at + point.size()) end = at;
            text.truncate(end);
        }
    }
    // A value that rounds to zero is shown without a sign.
    const QString minus = shown.negativeSign();
    // For example, -0.000001 with five decimals gives "-0.00000", which trims to "-0" and ends as
    // "0".
    if (text.startsWith(minus)) {
        bool allZero = true;
        for (QChar c : text.mid(minus.size()))
            if (c.isDigit() && c != QLatin1Char('0')) allZero = false;
        if (allZero) text.remove(0, minus.size());
    }
    return text;
}

OutputChart::OutputChart(const QString& title, QWidget* parent) : QCustomPlot(parent) {
    // Title above; below it the plot and, at its right, the legend over free room.
    plotLayout()->insertRow(0);
    title_ = new QCPTextElement(this, title, QFont(font().family(), font().pointSize() + 2));
    plotLayout()->addElement(0, 0, title_);
    QCPAxisRect* rect = axisRect();
    // The axis rect leaves the top grid and becomes cell 0,0 of the body grid, with the side
    // column beside it.
    plotLayout()->take(rect);
    auto* body = new QCPLayoutGrid;
    body_ = body;
    plotLayout()->addElement(1, 0, body);
    body->addElement(0, 0, rect);
    auto* side = new QCPLayoutGrid;
    body->addElement(0, 1, side);
    // The side column's small stretch leaves nearly all the width to the plot.
    body->setColumnStretchFactor(1, 0.01);
    // The legend leaves its place inside the plot for the side column; the empty element below it
    // keeps kSideWidth pixels free.
    rect->insetLayout()->take(legend);
    side->addElement(0, 0, legend);
    auto* room = new QCPLayoutElement(this);
    room->setMinimumSize(kSideWidth, 0);
    side->addElement(1, 0, room);
    // The legend row's small stretch gives the leftover height to the free room.
    side->setRowStretchFactor(0, 0.01);
    side->setMargins(QMargins(0, 10, 6, 0));
    legend->setVisible(true);
    legend->setFillOrder(QCPLegend::foRowsFirst);

    xAxis->setLabel(QStringLiteral("Time (days)"));
    // The previous run's lines first, so that the current series are drawn over them.
    for (int i = 0; i < kSeriesCount; ++i) {
        QCPGraph* graph = addGraph(xAxis, yAxis);
        QColor faded = kLooks[i].outline;
        faded.setAlpha(90);
        // Solid and thin: a dashed or wide pen costs the painter seconds on a century of days.
        graph->setPen(QPen(faded, 1));
        graph->setLineStyle(QCPGraph::lsLine);
        graph->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssNone));
        graph->setAdaptiveSampling(true);
        graph->removeFromLegend();
        graph->setVisible(false);
        previous_[static_cast<std::size_t>(i)] = graph;
    }
    for (int i = 0; i < kSeriesCount; ++i) {
        QCPGraph* graph = addGraph(xAxis, yAxis);
        const SeriesLook& look = kLooks[i];
        graph->setLineStyle(QCPGraph::lsNone);
        graph->setAntialiasedScatters(false);
        graph->setScatterStyle(
            QCPScatterStyle(look.shape, QPen(look.outline), QBrush(look.fill), kMarkerSize));
        graph->setPen(QPen(look.outline));
        graph->setAdaptiveSampling(true);
        // These names, "Series1" to "Series10", are what the legend lists.
        graph->setName(QStringLiteral("Series%1").arg(i + 1));
        graphs_[static_cast<std::size_t>(i)] = graph;
    }
    // Observations last, so that they are drawn over the model: a black rim round the fill of
    // their series' colour tells them from the model's own markers and ties them to it.
    for (int i = 0; i < kSeriesCount; ++i) {
        QCPGraph* graph = addGraph(xAxis, yAxis);
        graph->setLineStyle(QCPGraph::lsNone);
        graph->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssCircle, QPen(Qt::black, 1.2),
                                               QBrush(kLooks[i].fill), kMarkerSize + 3));
        graph->setPen(QPen(Qt::black));
        graph->setAdaptiveSampling(true);
        observed_[static_cast<std::size_t>(i)] = graph;
    }
    // Leaves every graph empty, hidden and out of the legend. The tickers are then built from the
    // initial axis states (x automatic, y fixed), and the value axis starts at 0 to 1.
    ClearSeries();
    ApplyTicker(ChartAxis::X);
    ApplyTicker(ChartAxis::Y);
    yAxis->setRange(0.0, 1.0);
}

QCPAxis* OutputChart::PanelValueAxis(int panel) const {
    // A panel of 0, a negative panel or one past the last gives the top value axis.
    if (panel <= 0 || panel > static_cast<int>(panels_.size())) return yAxis;
    return panels_[static_cast<std::size_t>(panel - 1)]->axis(QCPAxis::atLeft);
}

// Panels only grow here: the panel count becomes the largest entry, so {0, 1, 2} adds rects at
// body rows 1 and 2. An entry of 0 or less leaves a series' graphs on their present axes, and
// entries past the tenth are ignored.
void OutputChart::SetPanels(const std::vector<int>& panelOf) {
    int needed = 0;
    for (int p : panelOf)
        needed = std::max(needed, p);
    while (static_cast<int>(panels_.size()) < needed) {
        auto* rect = new QCPAxisRect(this);
        // Every panel shares the top one's left margin, so their time axes line up.
        auto* group = axisRect()->marginGroup(QCP::msLeft);
        if (!group) {
            group = new QCPMarginGroup(this);
            axisRect()->setMarginGroup(QCP::msLeft, group);
        }
        rect->setMarginGroup(QCP::msLeft, group);
        // Body row 0 holds the top rect, so panel k goes in row k.
        body_->addElement(static_cast<int>(panels_.size()) + 1, 0, rect);
        QCPAxis* x = rect->axis(QCPAxis::atBottom);
        x->setTicker(xAxis->ticker());
        x->setRange(xAxis->range());
        // Panning or zooming the top time axis moves every panel; a panel's own range does not
        // feed back to the top.
        connect(xAxis, qOverload<const QCPRange&>(&QCPAxis::rangeChanged), x,
                qOverload<const QCPRange&>(&QCPAxis::setRange));
        for (QCPAxis* a : {x, rect->axis(QCPAxis::atLeft)})
            a->grid()->setVisible(true);
        panels_.push_back(rect);
    }
    for (int i = 0; i < kSeriesCount && i < static_cast<int>(panelOf.size()); ++i) {
        const int p = panelOf[static_cast<std::size_t>(i)];
        if (p <= 0) continue;
        QCPAxisRect* rect = panels_[static_cast<std::size_t>(p - 1)];
        for (QCPGraph* g :
             {graphs_[static_cast<std::size_t>(i)], previous_[static_cast<std::size_t>(i)],
              observed_[static_cast<std::size_t>(i)]}) {
            g->setKeyAxis(rect->axis(QCPAxis::atBottom));
            g->setValueAxis(rect->axis(QCPAxis::atLeft));
        }
    }
    // The time axis is labelled under the lowest panel only.
    xAxis->setTickLabels(panels_.empty());
    // Only the lowest panel keeps the tick labels and the axis title. Each panel shares the top
    // axis's ticker object.
    for (std::size_t k = 0; k < panels_.size(); ++k) {
        QCPAxis* x = panels_[k]->axis(QCPAxis::atBottom);
        x->setTickLabels(k + 1 == panels_.size());
        x->setLabel(k + 1 == panels_.size() ? xAxis->label() : QString());
        x->setTicker(xAxis->ticker());
    }
    if (!panels_.empty()) xAxis->setLabel(QString());
}

void OutputChart::ClearSeries() {
    // One panel again: the series back on the chart's own axes, the panels below removed.
    for (int i = 0; i < kSeriesCount; ++i) {
        for (QCPGraph* g :
             {graphs_[static_cast<std::size_t>(i)], previous_[static_cast<std::size_t>(i)],
              observed_[static_cast<std::size_t>(i)]}) {
            // Only graphs moved to a panel are put back.
            if (g->valueAxis() != yAxis) {
                g->setKeyAxis(xAxis);
                g->setValueAxis(yAxis);
            }
        }
    }
    if (!panels_.empty()) {
        // Each panel rect is removed and deleted from the body, and simplify then closes the empty
        // rows.
        for (QCPAxisRect* rect : panels_)
            body_->remove(rect);
        panels_.clear();
        body_->simplify();
        xAxis->setTickLabels(true);
    }
    for (int i = 1; i <= kSeriesCount; ++i) {
        Series(i)->data()->clear();
        SetSeriesActive(i, false);
        PreviousSeries(i)->data()->clear();
        // Previous-run lines are never in the legend, so hiding them is enough.
        PreviousSeries(i)->setVisible(false);
        ObservedSeries(i)->data()->clear();
        SetObservedActive(i, false);
    }
}

// Points gives markers only, Lines gives a line only, and Both gives both. Previous-run and
// observed graphs keep their own looks.
void OutputChart::SetDrawStyle(DrawStyle style) {
    style_ = style;
    for (int i = 0; i < kSeriesCount; ++i) {
        QCPGraph* graph = graphs_[static_cast<std::size_t>(i)];
        graph->setLineStyle(style == DrawStyle::Points ? QCPGraph::lsNone : QCPGraph::lsLine);
        const SeriesLook& look = kLooks[i];
        graph->setScatterStyle(
            style == DrawStyle::Lines
                ? QCPScatterStyle(QCPScatterStyle::ssNone)
                : QCPScatterStyle(look.shape, QPen(look.outline), QBrush(look.fill), kMarkerSize));
    }
}

void OutputChart::SetDates(std::optional<ModelCalendar> calendar) {
    dates_ = calendar;
    ApplyTicker(ChartAxis::X);
}

// Visibility doubles as the active flag: SeriesActive reads it back.
void OutputChart::SetSeriesActive(int i, bool active) {
    QCPGraph* graph = Series(i);
    graph->setVisible(active);
    if (active) {
        graph->addToLegend();
    } else {
        graph->removeFromLegend();
    }
}

void OutputChart::SetObservedActive(int i, bool active) {
    QCPGraph* graph = ObservedSeries(i);
    graph->setVisible(active);
    if (active) {
        graph->addToLegend();
    } else {
        graph->removeFromLegend();
    }
}

bool OutputChart::SeriesActive(int i) const {
    return Series(i)->visible();
}

// A logarithmic axis takes the mask log ticker first. Otherwise the x axis takes dates when a
// calendar is set, and any other case takes the mask ticker with the stored increment. Each call
// makes a new ticker.
void OutputChart::ApplyTicker(ChartAxis axis) {
    const AxisState& s = State(axis);
    const QString mask = QString::fromLatin1(axis == ChartAxis::X ? kBottomMask : kLeftMask);
    QCPAxis* a = Axis(axis);
    if (s.logarithmic) {
        a->setTicker(QSharedPointer<QCPAxisTicker>(new MaskLogTicker(mask)));
    } else if (axis == ChartAxis::X && dates_) {
        a->setTicker(QSharedPointer<QCPAxisTicker>(new DateTicker(*dates_)));
    } else {
        a->setTicker(QSharedPointer<QCPAxisTicker>(new MaskTicker(mask, s.increment)));
    }
    // The panels below share the time axis's labels.
    if (axis == ChartAxis::X) {
        for (QCPAxisRect* rect : panels_) {
            rect->axis(QCPAxis::atBottom)->setTicker(a->ticker());
            // The panels copy the scale type as well, so a logarithmic time axis is logarithmic in
            // every panel.
            rect->axis(QCPAxis::atBottom)->setScaleType(a->scaleType());
        }
    }
}

void OutputChart::ScaleAxis(ChartAxis axis, bool automatic, double min, double max,
                            double increment) {
    AxisState& s = State(axis);
    // The ticker is rebuilt so that the new increment takes effect before the range is set.
    if (!automatic) {
        s.automatic = false;
        s.increment = increment;
        ApplyTicker(axis);
        Axis(axis)->setRange(min, max);
    } else if (axis == ChartAxis::X) {
        s.automatic = true;
        RecomputeAutomaticRange();
    } else {
        // An automatic value axis is fitted once to the points now plotted, on every panel.
        ScaleValueAxisToPoints();
    }
}

// Only visible current series with data count; previous-run and observed points do not. A
// logarithmic axis counts only positive keys. With nothing found, the range stays as it is.
void OutputChart::RecomputeAutomaticRange() {
    if (!x_.automatic) return;
    bool found = false;
    double lo = std::numeric_limits<double>::infinity();
    double hi = -lo;
    for (QCPGraph* graph : graphs_) {
        if (!graph->visible() || graph->data()->isEmpty()) continue;
        bool ok = false;
        const QCPRange r = graph->getKeyRange(ok, x_.logarithmic ? QCP::sdPositive : QCP::sdBoth);
        if (!ok) continue;
        found = true;
        lo = std::min(lo, r.lower);
        hi = std::max(hi, r.upper);
    }
    if (!found) return;
    if (hi <= lo) {
        // A single x value still needs a range around it.
        const double half = lo == 0.0 ? 1.0 : std::fabs(lo) * 0.05;
        lo -= half;
        hi += half;
    }
    xAxis->setRange(lo, hi);
}

void OutputChart::ScaleValueAxisToPoints() {
    for (int p = 0; p < PanelCount(); ++p)
        ScalePanelToPoints(PanelValueAxis(p));
}

// Counts every visible graph on this axis, including previous-run and observed points. Values 3 to
// 8 give 0 to 8; -2 to 5 give -2 to 5; only 4s give 0 to 4; nothing gives 0 to 1; only -5s give -5
// to -4.
void OutputChart::ScalePanelToPoints(QCPAxis* axis) {
    double lo = std::numeric_limits<double>::infinity();
    double hi = -lo;
    for (const auto* graphs : {&graphs_, &previous_, &observed_}) {
        for (QCPGraph* graph : *graphs) {
            if (!graph->visible() || graph->valueAxis() != axis) continue;
            for (const QCPGraphData& point : *graph->data()) {
                lo = std::min(lo, point.value);
                hi = std::max(hi, point.value);
            }
        }
    }
    if (lo > hi) lo = hi = 0.0;  // nothing plotted
    if (lo > 0) lo = 0.0;
    if (hi <= lo) hi = lo + std::max(1.0, std::fabs(lo) * 0.1);
    axis->setRange(lo, hi);
}

void OutputChart::SetAxisLogarithmic(ChartAxis axis, bool on) {
    // The scale type is set before the ticker is rebuilt, and ApplyTicker then passes both to the
    // panels for the x axis.
    State(axis).logarithmic = on;
    Axis(axis)->setScaleType(on ? QCPAxis::stLogarithmic : QCPAxis::stLinear);
    ApplyTicker(axis);
}

bool OutputChart::AxisLogarithmic(ChartAxis axis) const {
    return State(axis).logarithmic;
}

bool OutputChart::AxisAutomatic(ChartAxis axis) const {
    return State(axis).automatic;
}

double OutputChart::AxisIncrement(ChartAxis axis) const {
    return State(axis).increment;
}

QPixmap OutputChart::Picture(int width, int height) {
    return toPixmap(width, height);
}

}  // namespace tesmo
