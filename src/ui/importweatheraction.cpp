/*
 * Puts "Import Weather..." on a menu and, when it is chosen, runs the kept import dialog modally;
 * only an accepted dialog that holds a report goes on to make the new file the main window's
 * driver file and then show what was imported. Trigger runs inside Guarded, so anything it throws
 * goes to the application's messages.
 */
#include "ui/importweatheraction.h"

#include <QAction>
#include <QDir>
#include <QLineEdit>
#include <QMenu>

#include "ui/desktopapp.h"
#include "ui/errorhandler.h"
#include "ui/importweather.h"
#include "ui/mainform.h"

namespace tesmo {

ImportWeatherAction::ImportWeatherAction(DesktopApp& app, QMenu* menu)
    : QObject(menu), app_(app), item_(menu->addAction(QStringLiteral("Import &Weather..."))) {
    item_->setObjectName(QStringLiteral("MIImportWeather"));
    item_->setStatusTip(
        QStringLiteral("Make a driver file from a Daymet or daily CSV weather file"));
    item_->setToolTip(item_->statusTip());
    connect(item_, &QAction::triggered, this,
            [this] { Guarded(app_.Messages(), [this] { Trigger(); }); });
}

ImportWeatherAction::~ImportWeatherAction() = default;

TFmImportWeather& ImportWeatherAction::Dialog() {
    if (!dialog_) {
        // The starting directory is the working directory at first use and stays so for the
        // dialog's life.
        dialog_ = std::make_unique<TFmImportWeather>(
            app_.Messages(), QDir::currentPath().toStdString(), app_.MainForm.get());
    }
    return *dialog_;
}

void ImportWeatherAction::Trigger() {
    TFmImportWeather& dialog = Dialog();
    // Cancelling does nothing further; the dialog and its entries are kept for the next use.
    if (dialog.exec() != QDialog::Accepted || !dialog.Report()) return;
    const WeatherImportReport report = *dialog.Report();
    // The driver file is taken before the report is shown.
    TakeDriverFile(report.driverFile);
    ShowReport(report);
}

void ImportWeatherAction::ShowReport(const WeatherImportReport& r) {
    std::string text = "Imported " + std::to_string(r.days) + " days (" + FormatIsoDate(r.first) +
                       " to " + FormatIsoDate(r.last) + ") of " + r.source + " into " +
                       r.driverFile + ", now the driver file; the site description is in " +
                       r.siteFile + ".";
    for (const std::string& note : r.notes)
        text += "\n\n" + note;
    // Notes follow as paragraphs and warnings as a list; any warning turns the message into a
    // warning.
    if (!r.warnings.empty()) {
        text += "\n\nPlease check:";
        for (const std::string& w : r.warnings)
            text += "\n- " + w;
    }
    app_.Messages().ShowMessage(r.warnings.empty() ? MsgKind::Information : MsgKind::Warning, text,
                                MsgButtons::Ok);
}

void ImportWeatherAction::TakeDriverFile(const std::string& fileName) {
    if (!app_.MainForm) return;
    TMainForm& main = *app_.MainForm;
    DesktopSession& session = app_.session();
    // Compared before the box is set and ChooseDriver runs.
    const bool same = session.DriverFileName == fileName;
    main.DriverBox->setText(QString::fromStdString(fileName));
    main.ChooseDriver(main.DriverBox);
    if (same) {
        // The name stays, the drivers changed: the output no longer shows them.
        session.OutputCurrent = false;
        session.Refresh();
    }
}

}  // namespace tesmo
