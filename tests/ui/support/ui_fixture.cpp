/*
 * Builds the fixtures the window tests share. TestApp constructs the application with a
 * ScriptedMessages that the application owns and the fixture keeps a raw pointer to. OnNextModal
 * polls for a modal dialog from a timer, and WriteSiteFiles writes realistic parameter and driver
 * files. NameRunFiles fills the main window's boxes and then runs their handlers.
 */
#include "support/ui_fixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QTimer>
#include <utility>

#include "fileio/numtext.h"
#include "fileio/paramfile.h"
#include "support/realistic_site.h"
#include "support/test_support.h"
#include "ui/desktopsession.h"
#include "ui/mainform.h"

namespace tesmo::testing {

namespace {

std::unique_ptr<IUiMessages> MakeScripted(ScriptedMessages*& out) {
    auto scripted = std::make_unique<ScriptedMessages>();
    // The raw pointer is taken before ownership moves into the application, so it stays valid only
    // for as long as that application lives.
    out = scripted.get();
    return scripted;
}

}  // namespace

// messages is declared before app, so it is initialised first and then set by MakeScripted while
// app is being constructed.
TestApp::TestApp() : messages(nullptr), app(MakeScripted(messages)) {}

void OnNextModal(std::function<void(QDialog*)> act) {
    auto* timer = new QTimer;
    timer->setInterval(5);
    // Gives up after a while, so a dialog that never came cannot be acted on by a later test.
    auto ticksLeft = std::make_shared<int>(2000);
    QObject::connect(timer, &QTimer::timeout, [timer, ticksLeft, act = std::move(act)] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        // Polls every 5 ms, so 2000 ticks give about ten seconds. A dialog that is not yet visible
        // counts as none.
        if ((!dialog || !dialog->isVisible()) && --*ticksLeft > 0) return;
        timer->stop();
        timer->deleteLater();
        if (dialog && dialog->isVisible()) act(dialog);
    });
    timer->start();
}

void WriteSiteFiles(const std::string& parFile, const std::string& driverFile, int firstDay,
                    int lastDay, int badDay) {
    SiteValues values;
    FillRealisticStates(values.stat);
    FillRealisticParameters(values.par);
    values.residual = 1.0;
    WriteSiteValues(parFile, values);
    EquationTables site;
    FillRealisticDrivers(site.drive);
    // Two header lines come first, then one CRLF-ended row per day, from firstDay to lastDay: the
    // day number, then each driver written with FormatSci13.
    std::string text = "Time header line\r\ndays units line\r\n";
    for (int day = firstDay; day <= lastDay; ++day) {
        text += std::to_string(day);
        for (int i = 1; i <= site.ModelDef.NumDrivers; ++i) {
            text += ' ';
            // On badDay the third driver is written as a word, so reading that line fails. The
            // default badDay 0 spoils no row when the days start at 1.
            text +=
                (day == badDay && i == 3) ? std::string("warm") : FormatSci13(site.drive[i].value);
        }
        text += "\r\n";
    }
    WriteBytes(driverFile, text);
}

std::string Problems(const ScriptedMessages& messages) {
    std::string all;
    for (const auto& p : messages.problems)
        all += p + "; ";
    return all;
}

void NameRunFiles(TMainForm& main, const std::string& parFile, const std::string& driverFile,
                  const std::string& outputFile, int stopTime) {
    for (auto [box, name] :
         {std::pair{main.ParamBox, parFile}, std::pair{main.DriverBox, driverFile},
          std::pair{main.OutputBox, outputFile}}) {
        box->setText(QString::fromStdString(name));
    }
    // After all three texts are set, each Choose handler is called with its box, as leaving the
    // box would do.
    main.ChooseParamFile(main.ParamBox);
    main.ChooseDriver(main.DriverBox);
    main.ChooseOutputFile(main.OutputBox);
    main.MEStopTime->setText(QString::number(stopTime));
    // The stop time is marked modified, as typing would leave it, before its exit handler runs.
    main.MEStopTime->setModified(true);
    main.MEStopTimeExit();
}

}  // namespace tesmo::testing
