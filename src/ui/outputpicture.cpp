/*
 * Draws chosen series of an output file into one PNG picture. The file is read into an
 * OutputTable, and each named series gets its own off-screen OutputChart, with the time column as
 * x and that series' column as y. Each chart is rendered to a pixmap and painted as one horizontal
 * band, top to bottom in the order of `series`. Only the top band carries a title. The image is
 * written through QSaveFile, so `pngFile` is replaced only when open, save and commit all succeed.
 */
#include "ui/outputpicture.h"

#include <QImage>
#include <QPainter>
#include <QSaveFile>

#include "model/catalogue.h"
#include "model/exceptions.h"
#include "ui/outputchart.h"
#include "ui/outputtable.h"

namespace tesmo {

std::vector<std::string> OverviewSeries() {
    return {"Leaf Area Index", "NPP: daily", "C: total organic soil"};
}

void SaveSeriesPicture(const Catalogue& m, const std::string& outputFile,
                       const std::vector<std::string>& series, const std::string& pngFile,
                       QSize panelSize) {
    OutputTable table = OutputTable::ForModel(m);
    ReadOutputTable(m, outputFile, table);
    if (table.RowCount() == 0) throw Exception("The output file " + outputFile + " has no rows.");

    const int panels = static_cast<int>(series.size());
    // The height has at least one band, so an empty `series` still gives a blank white picture of
    // one panel. With the default 1100x300 panel and three series, the picture is 1100x900.
    QImage picture(panelSize.width(), panelSize.height() * std::max(1, panels),
                   QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    for (int i = 0; i < panels; ++i) {
        const std::string& name = series[static_cast<std::size_t>(i)];
        const int col = table.FindColumn(name);
        // A missing series ends the call before anything is saved, so an earlier `pngFile` stays
        // as it was.
        if (col < 0) throw Exception("The output file has no series named \"" + name + "\".");
        QVector<double> keys(table.RowCount());
        QVector<double> values(table.RowCount());
        for (int row = 0; row < table.RowCount(); ++row) {
            keys[row] = table.Value(row, 0);
            values[row] = table.Value(row, col);
        }
        const QString title =
            i == 0 ? QString::fromStdString(m.ModelDef.ModelName + ": " + outputFile) : QString();
        OutputChart chart(title);
        if (i > 0) chart.Title()->setVisible(false);
        // Each panel in the marker and colour of its own series of the display.
        const int s = i % OutputChart::kSeriesCount + 1;
        chart.Series(s)->setData(keys, values);
        chart.Series(s)->setName(QString::fromStdString(name));
        chart.SetSeriesActive(s, true);
        chart.xAxis->setLabel(
            QStringLiteral("Time (%1)").arg(QString::fromStdString(table.Units(0))));
        chart.yAxis->setLabel(QString::fromStdString(table.Units(col)));
        // Each axis is scaled to this panel's own data, so every band has its own y range as well
        // as its own units label.
        chart.ScaleAxis(ChartAxis::Y, true);
        chart.ScaleAxis(ChartAxis::X, true);
        painter.drawPixmap(0, i * panelSize.height(),
                           chart.Picture(panelSize.width(), panelSize.height()));
    }
    // The painter is finished before the image is saved, so the saved picture holds every band.
    painter.end();

    QSaveFile file(QString::fromStdString(pngFile));
    if (!file.open(QIODevice::WriteOnly) || !picture.save(&file, "PNG") || !file.commit())
        throw EInOutError("Cannot write " + pngFile + ": " + file.errorString().toStdString());
}

}  // namespace tesmo
