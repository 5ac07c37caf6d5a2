// What leaves the output display: the chart on paper, as a PNG picture or a PDF document, and
// the table as CSV; and "New File", which shows another output file.
#include <QFileInfo>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSaveFile>

#include "fileio/numtext.h"
#include "run/annualsummary.h"
#include "ui/csvexport.h"
#include "ui/desktopapp.h"
#include "ui/display.h"
#include "ui/errorhandler.h"
#include "ui/mainform.h"
#include "ui/waitcursor.h"

namespace tesmo {

namespace {

const char* const kPrintQuestion = "Print chart to the default printer?";
const char* const kNoPrinter =
    "There is no printer on this computer. Use \"Export...\" in the Chart menu to save the "
    "chart as a PNG picture or a PDF document.";
const char* const kExportFilter =
    "PNG picture (*.png)|*.png|PDF document (*.pdf)|*.pdf|CSV table (*.csv)|*.csv";
// The same kinds with the table's first, for an export from table mode.
const char* const kTableExportFilter =
    "CSV table (*.csv)|*.csv|PNG picture (*.png)|*.png|PDF document (*.pdf)|*.pdf";
const char* const kUnknownExportKind =
    "Choose a file name ending in .png or .pdf for the chart, or .csv for the table.";

// A chart too small to be seen (the window was never shown) is drawn at a useful size.
QSize ExportSize(const QWidget* chart) {
    if (chart->width() >= 400 && chart->height() >= 300) return chart->size();
    return QSize(1200, 800);
}

// Draws the chart into `rect` of an open painter, scaled from `size` so that text and markers
// keep their proportions on any device.
void PaintChart(OutputChart& chart, QCPPainter& painter, const QRect& rect, const QSize& size) {
    const double scale =
        std::min(rect.width() / double(size.width()), rect.height() / double(size.height()));
    painter.setMode(QCPPainter::pmVectorized);
    painter.setMode(QCPPainter::pmNoCaching);
    painter.translate(rect.topLeft());
    painter.scale(scale, scale);
    chart.toPainter(&painter, size.width(), size.height());
}

}  // namespace

void TFmDisplayData::MIPrintChartClick() {
    IUiMessages& messages = app_.Messages();
    const QPrinterInfo printerInfo = QPrinterInfo::defaultPrinter();
    if (printerInfo.isNull()) {
        messages.ShowMessage(MsgKind::Information, kNoPrinter, MsgButtons::Ok);
        return;
    }
    if (messages.ShowMessage(MsgKind::Information, kPrintQuestion, MsgButtons::OkCancel) !=
        MsgResult::Ok)
        return;
    QPrinter printer(printerInfo, QPrinter::HighResolution);
    const QPageLayout::Orientation previous = printer.pageLayout().orientation();
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setDocName(windowTitle());
    QCPPainter painter;
    const bool started = painter.begin(&printer);
    if (started) {
        PaintChart(*ChOutput, painter, printer.pageLayout().paintRectPixels(printer.resolution()),
                   ExportSize(ChOutput));
        painter.end();
    }
    printer.setPageOrientation(previous);
    if (!started)
        messages.ShowMessage(
            MsgKind::Error,
            "The printer " + printerInfo.printerName().toStdString() + " could not be started.",
            MsgButtons::Ok);
}

void TFmDisplayData::MIExportClick() {
    FileDialogRequest dialog;
    dialog.title = "Export Chart or Table";
    // A table is exported as CSV, a chart as a picture, unless the user names another kind.
    const bool table = TableMode || AnnualMode;
    const char* const ext = table ? "csv" : "png";
    dialog.defaultExt = ext;
    dialog.filter = table ? kTableExportFilter : kExportFilter;
    dialog.confirmOverwrite = true;
    dialog.pathMustExist = true;
    if (!OutputFileName.empty()) {
        const QFileInfo output(QString::fromStdString(OutputFileName));
        dialog.initialDir = output.absolutePath().toStdString();
        dialog.initialName =
            output.completeBaseName().toStdString() + (AnnualMode ? "-annual." : ".") + ext;
    }
    const auto chosen = app_.Messages().SaveFileName(dialog);
    if (!chosen) return;
    const QString suffix = QFileInfo(QString::fromStdString(*chosen)).suffix().toLower();
    if (suffix == QLatin1String("png")) {
        ExportChartPicture(*chosen, false);
    } else if (suffix == QLatin1String("pdf")) {
        ExportChartPicture(*chosen, true);
    } else if (suffix == QLatin1String("csv") && AnnualMode) {
        ExportAnnualSummary(*chosen);
    } else if (suffix == QLatin1String("csv")) {
        ExportTable(*chosen);
    } else {
        app_.Messages().ShowMessage(MsgKind::Warning, kUnknownExportKind, MsgButtons::Ok);
    }
}

// Through a scratch file that replaces the target only when complete, so a failed export never
// costs the user a file that was there.
void TFmDisplayData::ExportChartPicture(const std::string& fileName, bool pdf) {
    QSaveFile file(QString::fromStdString(fileName));
    bool ok = file.open(QIODevice::WriteOnly);
    if (ok) {
        const QSize size = ExportSize(ChOutput);
        if (pdf) {
            QPdfWriter writer(&file);
            writer.setCreator(QStringLiteral("Tesmo"));
            writer.setTitle(windowTitle());
            writer.setPageLayout(QPageLayout(QPageSize(QSizeF(size), QPageSize::Point),
                                             QPageLayout::Portrait, QMarginsF()));
            QCPPainter painter;
            ok = painter.begin(&writer);
            if (ok) {
                PaintChart(*ChOutput, painter, QRect(0, 0, writer.width(), writer.height()), size);
                painter.end();
            }
        } else {
            ok = ChOutput->Picture(size.width(), size.height()).save(&file, "PNG");
        }
    }
    if (ok) ok = file.commit();
    if (!ok)
        app_.Messages().ShowMessage(
            MsgKind::Error, "Cannot write " + fileName + ": " + file.errorString().toStdString(),
            MsgButtons::Ok);
}

void TFmDisplayData::ExportTable(const std::string& fileName) {
    WaitCursor wait;
    try {
        // The dates of the main window's run, when this is its output.
        const DesktopSession& session = app_.session();
        const std::optional<CivilDate> origin = session.OutFileName == OutputFileName
                                                    ? OriginBesideDriverFile(session.DriverFileName)
                                                    : std::nullopt;
        ExportOutputCsv(OutputFileName, fileName, origin);
    } catch (...) {
        app_.Messages().ShowMessage(MsgKind::Error,
                                    "Cannot export the table to " + fileName + ": " +
                                        ExceptionText(std::current_exception()),
                                    MsgButtons::Ok);
    }
}

// The annual summary as shown: a heading of titles with units, then a row per model year.
void TFmDisplayData::ExportAnnualSummary(const std::string& fileName) {
    WaitCursor wait;
    const AnnualSummary summary = SummariseOutputFile(OutputFileName);
    // Appended piece by piece: GCC 12 takes chains of + on strings for overlapping copies.
    std::string text = "year,from,to,rows";
    for (const SummaryColumn& c : summary.columns) {
        text += ',';
        text += c.key;
        text += " (";
        text += c.units;
        text += ')';
    }
    text += "\r\n";
    for (const AnnualRow& year : summary.years) {
        text += std::to_string(year.year);
        for (double v : {year.from, year.to}) {
            text += ',';
            text += FormatGeneral(v, 15);
        }
        text += ',';
        text += std::to_string(year.rows);
        for (double v : year.values) {
            text += ',';
            text += FormatGeneral(v, 15);
        }
        text += "\r\n";
    }
    QSaveFile file(QString::fromStdString(fileName));
    bool ok = file.open(QIODevice::WriteOnly);
    if (ok)
        ok = file.write(text.data(), static_cast<qint64>(text.size())) ==
             static_cast<qint64>(text.size());
    if (ok) ok = file.commit();
    if (!ok)
        app_.Messages().ShowMessage(
            MsgKind::Error, "Cannot write " + fileName + ": " + file.errorString().toStdString(),
            MsgButtons::Ok);
}

void TFmDisplayData::MINewFileClick() {
    if (app_.MainForm) app_.MainForm->MIViewOutFileClick();
    FormShow();
    BtnUpdateChartClick();
}

}  // namespace tesmo
